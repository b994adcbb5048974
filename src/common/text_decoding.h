#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tesselo {

// Files are decoded as UTF-8 when they are valid UTF-8 (a byte-order mark is
// dropped), else as Windows-1252. The result is UTF-8.
std::string DecodeFileText(std::string_view bytes);
// The same, taking the bytes: valid UTF-8 comes back in the same buffer, uncopied.
std::string DecodeFileTextInPlace(std::string&& bytes);

// Code points of a UTF-8 text (invalid sequences never occur after decoding).
std::u32string ToCodePoints(std::string_view utf8);
std::string FromCodePoint(char32_t codePoint);

// Reads a whole regular file as bytes; false when it cannot be opened or read, or
// is not a regular file (a folder, a FIFO, a device: these are never read, so that
// a pipe cannot block the reader). The second form says why in a phrase.
bool ReadFileBytes(const std::string& path, std::string& bytes);
bool ReadFileBytes(const std::string& path, std::string& bytes, std::string& problem);

// True when the bytes are well-formed UTF-8 (a sequence cut off at the end is not).
bool IsValidUtf8(std::string_view bytes);

// A regular file read from its start in pieces, refused as ReadFileBytes refuses what
// is not a regular file, so that a large file need not be held whole.
class FileInPieces {
public:
    FileInPieces() = default;
    FileInPieces(const FileInPieces&) = delete;
    FileInPieces& operator=(const FileInPieces&) = delete;
    ~FileInPieces();

    // Opens the file; false with the problem in a phrase.
    bool Open(const std::string& path, std::string& problem);
    // The file's size when it was opened.
    std::size_t Size() const { return size_; }
    // Appends the next `bytes` bytes of the file to `out`, fewer only where the file
    // ends; false with the problem when reading fails.
    bool ReadMore(std::string& out, std::size_t bytes, std::string& problem);
    // True once a read has met the end of the file.
    bool AtEnd() const { return atEnd_; }

private:
    int fd_ = -1;
    std::size_t size_ = 0;
    bool atEnd_ = false;
};

}  // namespace tesselo
