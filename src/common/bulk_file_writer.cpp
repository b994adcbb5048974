#include "common/bulk_file_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace tesselo {

namespace {

// The most bytes given to one buffered write: far larger writes fill the page cache
// several times more slowly (seen on ext4).
constexpr std::size_t kWriteChunk = 1u << 20;
// Direct I/O wants offsets, sizes and memory aligned to the device's block; a page
// covers every device's.
constexpr std::size_t kAlignment = 4096;
constexpr std::size_t kBufferBytes = 8u << 20;
// Two writes in flight keep the disk busier than one (a quarter faster here).
constexpr std::size_t kWriters = 2;
// Buffers in all: one being filled while the others are written.
constexpr std::size_t kBuffers = kWriters + 2;

struct FreeAligned {
    void operator()(char* p) const { std::free(p); }
};
using Buffer = std::unique_ptr<char, FreeAligned>;

}  // namespace

int WriteAllAt(int fd, const char* data, std::uint64_t size, std::uint64_t offset) {
    while (size > 0) {
        const ssize_t wrote =
            pwrite(fd, data, static_cast<std::size_t>(std::min<std::uint64_t>(size, kWriteChunk)),
                   static_cast<off_t>(offset));
        if (wrote < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (wrote == 0) {
            return EIO;
        }
        data += wrote;
        size -= static_cast<std::uint64_t>(wrote);
        offset += static_cast<std::uint64_t>(wrote);
    }
    return 0;
}

struct BulkFileWriter::State {
    int fd = -1;
    Buffer filling;
    std::size_t filled = 0;
    std::uint64_t appended = 0;  // the stream's bytes so far

    struct Job {
        Buffer buffer;
        std::size_t bytes;  // a multiple of kAlignment
        std::uint64_t at;
    };
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Job> jobs;
    std::vector<Buffer> spare;  // buffers free to be filled
    bool closing = false;
    int error = 0;
    std::vector<std::thread> writers;

    void Write() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return closing || !jobs.empty(); });
            if (jobs.empty()) {
                return;
            }
            Job job = std::move(jobs.front());
            jobs.pop_front();
            const bool failed = error != 0;
            lock.unlock();
            const int e = failed ? 0 : WriteAllAt(fd, job.buffer.get(), job.bytes, job.at);
            lock.lock();
            if (e != 0 && error == 0) {
                error = e;
            }
            spare.push_back(std::move(job.buffer));
            changed.notify_all();
        }
    }

    // Hands the buffer being filled to the writing threads, padded to a whole block, and
    // takes a spare one (waiting for one to be written when there is none).
    void Hand(bool last) {
        const std::size_t bytes = (filled + kAlignment - 1) / kAlignment * kAlignment;
        std::memset(filling.get() + filled, 0, bytes - filled);
        std::unique_lock<std::mutex> lock(mutex);
        jobs.push_back({std::move(filling), bytes, appended - filled});
        changed.notify_all();
        filled = 0;
        if (last) {
            return;
        }
        changed.wait(lock, [&] { return !spare.empty(); });
        filling = std::move(spare.back());
        spare.pop_back();
    }
};

BulkFileWriter::BulkFileWriter(std::unique_ptr<State> state) : state_(std::move(state)) {}

std::unique_ptr<BulkFileWriter> BulkFileWriter::Open(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_DIRECT | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    auto state = std::make_unique<State>();
    state->fd = fd;
    for (std::size_t i = 0; i < kBuffers; ++i) {
        void* memory = std::aligned_alloc(kAlignment, kBufferBytes);
        if (memory == nullptr) {
            close(fd);
            return nullptr;
        }
        state->spare.emplace_back(static_cast<char*>(memory));
    }
    state->filling = std::move(state->spare.back());
    state->spare.pop_back();
    State* s = state.get();
    try {
        for (std::size_t i = 0; i < kWriters; ++i) {
            s->writers.emplace_back([s] { s->Write(); });
        }
    } catch (...) {
        {
            std::lock_guard<std::mutex> lock(s->mutex);
            s->closing = true;
        }
        s->changed.notify_all();
        for (std::thread& w : s->writers) {
            w.join();
        }
        close(fd);
        return nullptr;
    }
    return std::unique_ptr<BulkFileWriter>(new BulkFileWriter(std::move(state)));
}

BulkFileWriter::~BulkFileWriter() {
    if (!state_->writers.empty()) {
        Finish();
    }
}

void BulkFileWriter::Append(const char* data, std::uint64_t size) {
    State& s = *state_;
    while (size > 0) {
        const auto n =
            static_cast<std::size_t>(std::min<std::uint64_t>(size, kBufferBytes - s.filled));
        std::memcpy(s.filling.get() + s.filled, data, n);
        s.filled += n;
        s.appended += n;
        data += n;
        size -= n;
        if (s.filled == kBufferBytes) {
            s.Hand(false);
        }
    }
}

int BulkFileWriter::Finish() {
    State& s = *state_;
    if (s.writers.empty()) {
        return s.error;
    }
    if (s.filled > 0) {
        s.Hand(true);
    }
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.closing = true;
    }
    s.changed.notify_all();
    for (std::thread& w : s.writers) {
        w.join();
    }
    s.writers.clear();
    // The last block was padded: the file ends where the stream does.
    if (s.error == 0 && ftruncate(s.fd, static_cast<off_t>(s.appended)) != 0) {
        s.error = errno;
    }
    if (close(s.fd) != 0 && s.error == 0) {
        s.error = errno;
    }
    return s.error;
}

}  // namespace tesselo
