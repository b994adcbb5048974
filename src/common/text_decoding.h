#pragma once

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

}  // namespace tesselo
