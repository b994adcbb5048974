#include "common/text_decoding.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace tesselo {
namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;

// Windows-1252 code points of the bytes 0x80..0x9F; the five undefined bytes map
// to themselves (as Windows does for C1 controls).
constexpr std::array<char32_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Opens a regular file for reading; -1 with the problem in a phrase otherwise.
int OpenRegularFile(const std::string& path, std::string& problem) {
    // Opened without blocking, so that a FIFO with no writer cannot hold the reader;
    // anything but a regular file is then refused before a byte is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        problem = "the file cannot be opened";
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        problem = S_ISDIR(info.st_mode)    ? "the file cannot be opened: it is a folder"
                  : S_ISFIFO(info.st_mode) ? "the file cannot be opened: it is a pipe (FIFO), "
                                             "not a regular file"
                                           : "the file cannot be opened: it is not a regular file";
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

// Well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF; a
// sequence cut off at the end is an error too), checked without making a copy.
bool IsValidUtf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = p + bytes.size();
    while (p < end) {
        // Eight ASCII bytes at a time: most of a chant file is ASCII.
        if (end - p >= 8) {
            std::uint64_t block = 0;
            std::memcpy(&block, p, 8);
            if ((block & 0x8080808080808080ULL) == 0) {
                p += 8;
                continue;
            }
        }
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int extra = 0;
        unsigned char low = 0x80;  // the range of the second byte
        unsigned char high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            low = c == 0xE0 ? 0xA0 : 0x80;
            high = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            low = c == 0xF0 ? 0x90 : 0x80;
            high = c == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (end - p <= extra || p[1] < low || p[1] > high) {
            return false;
        }
        for (int k = 2; k <= extra; ++k) {
            if ((p[k] & 0xC0) != 0x80) {
                return false;
            }
        }
        p += extra + 1;
    }
    return true;
}

std::string FromCodePoint(char32_t cp) {
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

std::string DecodeFileText(std::string_view bytes) {
    return DecodeFileTextInPlace(std::string(bytes));
}

std::string DecodeFileTextInPlace(std::string&& bytes) {
    const std::size_t mark = std::string_view(bytes).substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    if (IsValidUtf8(std::string_view(bytes).substr(mark))) {
        bytes.erase(0, mark);
        return std::move(bytes);
    }
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (const char ch : std::string_view(bytes).substr(mark)) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else if (c < 0xA0) {
            out += FromCodePoint(kCp1252High[c - 0x80]);
        } else {
            out += FromCodePoint(c);
        }
    }
    return out;
}

std::u32string ToCodePoints(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        char32_t cp = extra == 0   ? c
                      : extra == 1 ? (c & 0x1F)
                      : extra == 2 ? (c & 0x0F)
                                   : (c & 0x07);
        if (i + static_cast<size_t>(extra) >= s.size() && extra > 0) {
            out += U'\uFFFD';
            break;
        }
        for (int k = 1; k <= extra; ++k) {
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0x3F);
        }
        out += cp;
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

bool ReadFileBytes(const std::string& path, std::string& bytes) {
    std::string problem;
    return ReadFileBytes(path, bytes, problem);
}

bool ReadFileBytes(const std::string& path, std::string& bytes, std::string& problem) {
    bytes.clear();
    const int fd = OpenRegularFile(path, problem);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    ::fstat(fd, &info);
    // Read straight into the buffer, sized from the file; a file that grows meanwhile
    // is read on to its end.
    std::size_t size = 0;
    const std::size_t expected =
        std::max<std::size_t>(static_cast<std::size_t>(info.st_size), 1) + 1;
    bytes.reserve(expected);
    // A large buffer in huge pages takes far fewer page faults to fill; only a hint.
    if (expected >= kHugePage * 4) {
        const auto begin = reinterpret_cast<std::uintptr_t>(bytes.data());
        const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
        const std::uintptr_t last = (begin + expected) & ~(kHugePage - 1);
        if (last > first) {
            ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
        }
    }
    bytes.resize(expected);
    while (true) {
        if (size == bytes.size()) {
            bytes.resize(bytes.size() * 2);
        }
        const ssize_t got = ::read(fd, bytes.data() + size, bytes.size() - size);
        if (got == 0) {
            break;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            problem = "the file cannot be read (" + std::string(std::strerror(errno)) + ")";
            bytes.clear();
            ::close(fd);
            return false;
        }
        size += static_cast<std::size_t>(got);
    }
    bytes.resize(size);
    ::close(fd);
    return true;
}

FileInPieces::~FileInPieces() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool FileInPieces::Open(const std::string& path, std::string& problem) {
    fd_ = OpenRegularFile(path, problem);
    if (fd_ < 0) {
        return false;
    }
    struct stat info {};
    ::fstat(fd_, &info);
    size_ = static_cast<std::size_t>(info.st_size);
    atEnd_ = false;
    return true;
}

bool FileInPieces::ReadMore(std::string& out, std::size_t bytes, std::string& problem) {
    const std::size_t from = out.size();
    out.resize(from + bytes);
    std::size_t size = from;
    while (size < out.size() && !atEnd_) {
        const ssize_t got = ::read(fd_, out.data() + size, out.size() - size);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            problem = "the file cannot be read (" + std::string(std::strerror(errno)) + ")";
            out.resize(from);
            return false;
        }
        atEnd_ = got == 0;
        size += static_cast<std::size_t>(got);
    }
    out.resize(size);
    return true;
}

}  // namespace tesselo
