#include "statistics/r_image_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tesselo::statistics {
namespace {

// What every image begins with, before R's serialization of its objects.
constexpr char kMagic[] = "RDB3\n";
constexpr std::uint64_t kMagicBytes = sizeof kMagic - 1;
// The most bytes written by one call: far larger writes fill the page cache several
// times more slowly (seen on ext4), and hold the file for longer against the other
// writer.
constexpr std::size_t kWriteChunk = 1u << 20;
constexpr std::uint64_t kNowhere = std::numeric_limits<std::uint64_t>::max();

// Writes all of [data, data + size) at offset, a chunk at a time; 0, or the system's
// error number.
int WriteAt(int fd, const char* data, std::uint64_t size, std::uint64_t offset) {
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
        data += wrote;
        size -= static_cast<std::uint64_t>(wrote);
        offset += static_cast<std::uint64_t>(wrote);
    }
    return 0;
}

// A new file beside `target` (target + "Tmp", "Tmp1", ...) opened for writing; its
// name, or the error number of the last attempt.
int CreateBeside(const std::string& target, std::string& name) {
    for (int i = 0; i < 1000; ++i) {
        name = target + "Tmp" + (i == 0 ? std::string() : std::to_string(i));
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            return fd;
        }
        if (errno != EEXIST) {
            return -errno;
        }
    }
    return -EEXIST;
}

// Where R's serialization goes: into the file at the stream's offsets, gathered into
// chunks, except the bytes of `skip` where they were foreseen (they are being written
// by the image's thread). Counting only, it notes where skip's bytes begin.
struct Sink {
    int fd = -1;
    bool counting = false;
    std::uint64_t offset = kMagicBytes;  // the stream's bytes follow the magic
    const char* skip = nullptr;
    std::uint64_t skipBytes = 0;
    std::uint64_t skipAt = kNowhere;  // where skip's bytes stand in the file
    std::uint64_t skipped = 0;
    std::vector<char> buffer;
    std::uint64_t bufferAt = 0;
    int error = 0;

    void Flush() {
        if (!buffer.empty() && error == 0) {
            error = WriteAt(fd, buffer.data(), buffer.size(), bufferAt);
        }
        buffer.clear();
    }
    void Put(const char* bytes, std::uint64_t n) {
        const bool inSkip = skip != nullptr && bytes >= skip && bytes < skip + skipBytes;
        if (counting) {
            if (inSkip && bytes == skip && skipAt == kNowhere) {
                skipAt = offset;
            }
            offset += n;
            return;
        }
        if (inSkip && offset == skipAt + static_cast<std::uint64_t>(bytes - skip)) {
            Flush();
            offset += n;
            skipped += n;
            return;
        }
        if (buffer.empty()) {
            bufferAt = offset;
        }
        buffer.insert(buffer.end(), bytes, bytes + n);
        offset += n;
        if (buffer.size() >= kWriteChunk) {
            Flush();
        }
    }
};

void OutChar(R_outpstream_t stream, int c) {
    const char byte = static_cast<char>(c);
    static_cast<Sink*>(stream->data)->Put(&byte, 1);
}

void OutBytes(R_outpstream_t stream, void* bytes, int n) {
    static_cast<Sink*>(stream->data)
        ->Put(static_cast<const char*>(bytes), static_cast<std::uint64_t>(n));
}

// R's serialization of `object` into the sink, as serialize(xdr = FALSE, version = 3).
void Serialize(SEXP object, Sink& sink) {
    R_outpstream_st stream{};
    R_InitOutPStream(&stream, &sink, R_pstream_binary_format, 3, OutChar, OutBytes, nullptr,
                     R_NilValue);
    R_Serialize(object, &stream);
    sink.Flush();
}

// An image begun early: its file, and the numbers of its first object being written
// there by a thread of their own.
struct PendingImage {
    std::string target;
    std::string tmp;
    std::string symbol;
    int fd = -1;
    SEXP value = nullptr;  // preserved while its numbers are written
    const char* numbers = nullptr;
    std::uint64_t bytes = 0;
    std::uint64_t at = 0;
    std::thread writer;
    int error = 0;  // the writer's, read once it has ended

    // Ends the writing; with removal, the file goes too.
    int Finish(bool remove) {
        if (writer.joinable()) {
            writer.join();
        }
        if (fd >= 0 && close(fd) != 0 && error == 0) {
            error = errno;
        }
        fd = -1;
        if (remove) {
            unlink(tmp.c_str());
        }
        return error;
    }
    // At exit R may be gone: the value is not released then.
    ~PendingImage() {
        if (fd >= 0) {
            Finish(true);
        }
    }
};

std::unique_ptr<PendingImage>& Pending() {
    static std::unique_ptr<PendingImage> pending;
    return pending;
}

// Drops the image begun, if any, and its file.
void DropPending() {
    std::unique_ptr<PendingImage>& pending = Pending();
    if (pending) {
        pending->Finish(true);
        R_ReleaseObject(pending->value);
        pending.reset();
    }
}

bool OneText(SEXP x) {
    return TYPEOF(x) == STRSXP && XLENGTH(x) == 1 && STRING_ELT(x, 0) != NA_STRING;
}

std::string TextOf(SEXP x) { return R_ExpandFileName(Rf_translateChar(STRING_ELT(x, 0))); }

SEXP Outcome(bool ok, const std::string& text) {
    SEXP out = PROTECT(Rf_allocVector(VECSXP, 2));
    SET_VECTOR_ELT(out, 0, Rf_ScalarLogical(ok ? TRUE : FALSE));
    SET_VECTOR_ELT(out, 1, Rf_mkString(text.c_str()));
    UNPROTECT(1);
    return out;
}

}  // namespace

SEXP TesseloBeginImage(SEXP file, SEXP symbol) {
    if (!OneText(file) || !OneText(symbol)) {
        return Rf_mkString("the image and its object are not named by one text each");
    }
    DropPending();
    const std::string name = Rf_translateChar(STRING_ELT(symbol, 0));
    SEXP value = Rf_findVarInFrame(R_GlobalEnv, Rf_install(name.c_str()));
    if (TYPEOF(value) != REALSXP || ALTREP(value) || XLENGTH(value) == 0) {
        return Rf_ScalarLogical(FALSE);
    }
    // Where the numbers stand in the image whose first object this is: the
    // serialization of a one-object list, counted.
    SEXP alone = PROTECT(Rf_cons(value, R_NilValue));
    SET_TAG(alone, Rf_install(name.c_str()));
    auto sink = std::make_unique<Sink>();
    sink->counting = true;
    sink->skip = reinterpret_cast<const char*>(REAL(value));
    sink->skipBytes = static_cast<std::uint64_t>(XLENGTH(value)) * sizeof(double);
    Serialize(alone, *sink);
    UNPROTECT(1);
    if (sink->skipAt == kNowhere) {
        return Rf_ScalarLogical(FALSE);
    }
    auto pending = std::make_unique<PendingImage>();
    pending->target = TextOf(file);
    const int fd = CreateBeside(pending->target, pending->tmp);
    if (fd < 0) {
        return Rf_mkString(std::strerror(-fd));
    }
    pending->fd = fd;
    pending->symbol = name;
    pending->numbers = sink->skip;
    pending->bytes = sink->skipBytes;
    pending->at = sink->skipAt;
    R_PreserveObject(value);
    pending->value = value;
    PendingImage* image = pending.get();
    try {
        image->writer = std::thread([image] {
            image->error = WriteAt(image->fd, image->numbers, image->bytes, image->at);
        });
    } catch (...) {
        image->error = WriteAt(image->fd, image->numbers, image->bytes, image->at);
    }
    Pending() = std::move(pending);
    return Rf_ScalarLogical(TRUE);
}

SEXP TesseloWriteImage(SEXP objects, SEXP file) {
    SEXP names = Rf_getAttrib(objects, R_NamesSymbol);
    if (TYPEOF(objects) != VECSXP || TYPEOF(names) != STRSXP ||
        XLENGTH(names) != XLENGTH(objects) || !OneText(file)) {
        return Outcome(false, "the objects are not a named list, or the image has no name");
    }
    const std::string target = TextOf(file);
    std::unique_ptr<PendingImage>& pending = Pending();
    // The object of the image begun, when it is still the one bound.
    R_xlen_t first = -1;
    if (pending && pending->target == target) {
        for (R_xlen_t i = 0; i < XLENGTH(objects); ++i) {
            if (VECTOR_ELT(objects, i) == pending->value &&
                pending->symbol == Rf_translateChar(STRING_ELT(names, i))) {
                first = i;
            }
        }
    }
    if (first < 0) {
        DropPending();
    }
    // The objects as save.image lists them, tagged by their names; the object of the
    // image begun first.
    SEXP list = PROTECT(Rf_allocList(static_cast<int>(XLENGTH(objects))));
    SEXP cell = list;
    for (R_xlen_t pass = 0; pass < 2; ++pass) {
        for (R_xlen_t i = 0; i < XLENGTH(objects); ++i) {
            if ((pass == 0) != (i == first)) {
                continue;
            }
            SETCAR(cell, VECTOR_ELT(objects, i));
            SET_TAG(cell, Rf_installTrChar(STRING_ELT(names, i)));
            cell = CDR(cell);
        }
    }
    auto sink = std::make_unique<Sink>();
    std::string tmp;
    if (first >= 0) {
        sink->fd = pending->fd;
        sink->skip = pending->numbers;
        sink->skipBytes = pending->bytes;
        sink->skipAt = pending->at;
        tmp = pending->tmp;
    } else {
        sink->fd = CreateBeside(target, tmp);
        if (sink->fd < 0) {
            UNPROTECT(1);
            return Outcome(false, std::strerror(-sink->fd));
        }
    }
    sink->error = WriteAt(sink->fd, kMagic, kMagicBytes, 0);
    Serialize(list, *sink);
    UNPROTECT(1);
    int error = sink->error;
    if (first >= 0) {
        const int written = pending->Finish(false);
        error = error != 0 ? error : written;
        R_ReleaseObject(pending->value);
        const bool whole = sink->skipped == pending->bytes;
        pending.reset();
        if (!whole) {
            // The numbers did not stand where they were foreseen: the image is written
            // again, whole.
            unlink(tmp.c_str());
            return TesseloWriteImage(objects, file);
        }
    } else if (close(sink->fd) != 0 && error == 0) {
        error = errno;
    }
    if (error != 0) {
        unlink(tmp.c_str());
        return Outcome(false, std::strerror(error));
    }
    return Outcome(true, tmp);
}

}  // namespace tesselo::statistics
