#pragma once

// Writing gigabytes into a new file quickly. Buffered writes of that size are held back
// by the kernel's limit on unwritten pages (on this kind of machine they ran at a fifth
// of the disk's speed); direct I/O, through aligned buffers handed to a thread of its
// own, writes at the disk's speed and leaves the page cache alone.
#include <cstdint>
#include <memory>
#include <string>

namespace tesselo {

// Writes all of [data, data + size) at offset; 0, or the system's error number.
int WriteAllAt(int fd, const char* data, std::uint64_t size, std::uint64_t offset);

// Appends a stream of bytes to a new, empty file with direct I/O. Every call but the
// constructor's runs on the calling thread; the writing goes on on a thread of its own.
class BulkFileWriter {
public:
    // nullptr when the file cannot be opened for direct I/O (some file systems refuse
    // it); the caller then writes as usual.
    static std::unique_ptr<BulkFileWriter> Open(const std::string& path);
    ~BulkFileWriter();
    BulkFileWriter(const BulkFileWriter&) = delete;
    BulkFileWriter& operator=(const BulkFileWriter&) = delete;

    // Adds bytes at the stream's end (once an error has been met they are dropped).
    void Append(const char* data, std::uint64_t size);
    // Writes what is left, waits for the thread and sets the file's size to the bytes
    // appended; 0, or the first error number met.
    int Finish();

private:
    struct State;
    explicit BulkFileWriter(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace tesselo
