#include "statistics/r_image_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/bulk_file_writer.h"

namespace tesselo::statistics {
namespace {

// What every image begins with, before R's serialization of its objects.
constexpr char kMagic[] = "RDB3\n";
constexpr std::uint64_t kMagicBytes = sizeof kMagic - 1;
// The word that ends R's serialization of a list (NILVALUE_SXP), in the native order.
constexpr std::int32_t kEndOfList = 254;
// Small pieces of the stream are gathered into chunks this large before they are
// written; larger pieces are written where they stand.
constexpr std::size_t kGathered = 1u << 20;
constexpr std::uint64_t kDirectBytes = 1u << 14;
// Numeric vectors this large are known by identity, and their numbers not hashed.
constexpr std::uint64_t kLargeVectorBytes = 1u << 20;
// A continued image may hold superseded objects of at most this share of its size.
constexpr std::uint64_t kSupersededShare = 16;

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

// The numbers of a large numeric vector.
struct Numbers {
    const char* begin;
    const char* end;
};

// Where R's serialization goes. The bytes before `resumeAt` are only hashed (those of
// the known numbers not even that); the rest is written into the file at the stream's
// offsets, small pieces gathered into chunks. A continuation expects the bytes before
// `resumeAt` to hash to `expected`, and the piece there to be the word that begins the
// objects added: that word is kept back, to be written last.
struct Sink {
    int fd = -1;
    std::uint64_t offset = kMagicBytes;  // the stream's bytes follow the magic
    std::uint64_t resumeAt = kMagicBytes;
    std::vector<Numbers> known;
    bool hashing = true;
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    std::optional<std::uint64_t> expected;
    bool diverged = false;
    std::optional<std::int32_t> firstWord;  // the word at resumeAt, in a continuation
    // The stream's last piece, when it was one word, and the hash before it.
    std::optional<std::int32_t> lastWord;
    std::uint64_t hashBeforeLast = 0;
    std::vector<char> buffer;
    std::uint64_t bufferAt = 0;
    BulkFileWriter* bulk = nullptr;  // a whole image's bytes go there, when it is open
    int error = 0;
    bool unserializable = false;  // R failed to serialize the objects

    bool Known(const char* bytes, std::uint64_t n) const {
        return std::any_of(known.begin(), known.end(), [&](const Numbers& k) {
            return bytes >= k.begin && bytes + n <= k.end;
        });
    }
    void Hash(const char* bytes, std::uint64_t n) {
        for (std::uint64_t i = 0; i < n; ++i) {
            hash = (hash ^ static_cast<unsigned char>(bytes[i])) * 1099511628211ull;
        }
    }
    void Flush() {
        if (!buffer.empty() && error == 0) {
            error = WriteAllAt(fd, buffer.data(), buffer.size(), bufferAt);
        }
        buffer.clear();
    }
    void Put(const char* bytes, std::uint64_t n) {
        const std::uint64_t at = offset;
        offset += n;
        if (expected && !diverged && at <= resumeAt && at + n > resumeAt) {
            std::int32_t word = 0;
            if (at != resumeAt || n != sizeof word || hash != *expected) {
                diverged = true;
            } else {
                std::memcpy(&word, bytes, sizeof word);
                firstWord = word;
            }
            return;
        }
        hashBeforeLast = hash;
        lastWord.reset();
        if (n == sizeof(std::int32_t)) {
            std::int32_t word = 0;
            std::memcpy(&word, bytes, sizeof word);
            lastWord = word;
        }
        if (hashing && !Known(bytes, n)) {
            Hash(bytes, n);
        }
        if (diverged || at + n <= resumeAt) {
            return;
        }
        if (bulk != nullptr) {
            bulk->Append(bytes, n);
            return;
        }
        if (n >= kDirectBytes) {
            // R hands a vector's numbers over in large pieces: they go straight to the file.
            Flush();
            if (error == 0) {
                error = WriteAllAt(fd, bytes, n, at);
            }
            return;
        }
        if (!buffer.empty() && bufferAt + buffer.size() != at) {
            Flush();
        }
        if (buffer.empty()) {
            bufferAt = at;
        }
        buffer.insert(buffer.end(), bytes, bytes + n);
        if (buffer.size() >= kGathered) {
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
// An R error on the way is caught, so that the writing is always ended; it fails the
// sink.
void Serialize(SEXP object, Sink& sink) {
    struct Call {
        SEXP object;
        Sink* sink;
    } call{object, &sink};
    const Rboolean done = R_ToplevelExec(
        [](void* data) {
            auto* c = static_cast<Call*>(data);
            R_outpstream_st stream{};
            R_InitOutPStream(&stream, c->sink, R_pstream_binary_format, 3, OutChar, OutBytes,
                             nullptr, R_NilValue);
            R_Serialize(c->object, &stream);
        },
        &call);
    sink.Flush();
    if (done == FALSE) {
        sink.diverged = true;
        sink.unserializable = true;
    }
}

// The numbers of the large numeric vectors among the values of the list `cells`.
std::vector<Numbers> LargeNumbers(SEXP cells) {
    std::vector<Numbers> out;
    for (SEXP cell = cells; cell != R_NilValue; cell = CDR(cell)) {
        const SEXP value = CAR(cell);
        std::uint64_t size = 0;
        switch (TYPEOF(value)) {
            case REALSXP:
                size = sizeof(double);
                break;
            case INTSXP:
            case LGLSXP:
                size = sizeof(int);
                break;
            case CPLXSXP:
                size = sizeof(Rcomplex);
                break;
            case RAWSXP:
                size = 1;
                break;
            default:
                continue;
        }
        const std::uint64_t bytes = size * static_cast<std::uint64_t>(XLENGTH(value));
        if (!ALTREP(value) && bytes >= kLargeVectorBytes) {
            const char* begin = static_cast<const char*>(DATAPTR(value));
            out.push_back({begin, begin + bytes});
        }
    }
    return out;
}

// The bytes of `object`'s serialization, counted.
std::uint64_t SerializedBytes(SEXP object) {
    Sink sink;
    sink.resumeAt = std::numeric_limits<std::uint64_t>::max();  // nothing is written
    sink.hashing = false;
    Serialize(object, sink);
    return sink.offset - kMagicBytes;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// The last image written with keep = TRUE: its file as written, the list of its
// objects (preserved), where its stream ends and the hash of its bytes before the word
// that ends it.
struct KeptImage {
    std::string target;
    struct stat file {};
    std::uint64_t end = 0;
    std::uint64_t hash = 0;
    SEXP cells = R_NilValue;
};

// At exit R may be gone: the kept list is released only by Forget.
std::unique_ptr<KeptImage>& Kept() {
    static std::unique_ptr<KeptImage> kept;
    return kept;
}

void Forget(std::unique_ptr<KeptImage>& image) {
    if (image) {
        R_ReleaseObject(image->cells);
        image.reset();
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

// Appends to the kept image what was bound since it was written (see the header);
// nothing when it cannot, and the image is then as it was.
std::optional<SEXP> Continue(const KeptImage& image, SEXP objects, SEXP names) {
    struct stat now {};
    if (stat(image.target.c_str(), &now) != 0 || !SameFile(now, image.file)) {
        return std::nullopt;
    }
    std::unordered_map<SEXP, R_xlen_t> bound;
    for (R_xlen_t i = 0; i < XLENGTH(objects); ++i) {
        bound[Rf_installTrChar(STRING_ELT(names, i))] = i;
    }
    std::vector<bool> inImage(static_cast<std::size_t>(XLENGTH(objects)), false);
    std::uint64_t superseded = 0;
    int count = 0;
    for (SEXP cell = image.cells; cell != R_NilValue; cell = CDR(cell), ++count) {
        const auto it = bound.find(TAG(cell));
        if (it == bound.end()) {
            return std::nullopt;  // unbound since: only a whole image leaves it out
        }
        if (VECTOR_ELT(objects, it->second) == CAR(cell)) {
            inImage[static_cast<std::size_t>(it->second)] = true;
        } else {
            superseded += SerializedBytes(CAR(cell));
        }
    }
    if (superseded * kSupersededShare > image.end) {
        return std::nullopt;
    }
    // The image's objects as they were, then the ones bound since.
    int added = 0;
    for (R_xlen_t i = 0; i < XLENGTH(objects); ++i) {
        added += inImage[static_cast<std::size_t>(i)] ? 0 : 1;
    }
    SEXP list = PROTECT(Rf_allocList(count + added));
    SEXP to = list;
    for (SEXP cell = image.cells; cell != R_NilValue; cell = CDR(cell), to = CDR(to)) {
        SETCAR(to, CAR(cell));
        SET_TAG(to, TAG(cell));
    }
    for (R_xlen_t i = 0; i < XLENGTH(objects); ++i) {
        if (!inImage[static_cast<std::size_t>(i)]) {
            SETCAR(to, VECTOR_ELT(objects, i));
            SET_TAG(to, Rf_installTrChar(STRING_ELT(names, i)));
            to = CDR(to);
        }
    }
    const int fd = open(image.target.c_str(), O_WRONLY | O_CLOEXEC);
    struct stat opened {};
    if (fd < 0 || fstat(fd, &opened) != 0 || !SameFile(opened, image.file)) {
        if (fd >= 0) {
            close(fd);
        }
        UNPROTECT(1);
        return std::nullopt;
    }
    Sink sink;
    sink.fd = fd;
    sink.resumeAt = image.end - sizeof(std::int32_t);
    sink.expected = image.hash;
    sink.known = LargeNumbers(list);
    Serialize(list, sink);
    UNPROTECT(1);
    bool ok = !sink.diverged && sink.firstWord && sink.error == 0;
    if (ok && *sink.firstWord != kEndOfList) {
        // The objects added stand past the image's end; the word that ended it now
        // begins them.
        ok = ftruncate(fd, static_cast<off_t>(sink.offset)) == 0 &&
             WriteAllAt(fd, reinterpret_cast<const char*>(&*sink.firstWord), sizeof(std::int32_t),
                        sink.resumeAt) == 0;
    }
    if (!ok) {
        const int restoreError = ftruncate(fd, static_cast<off_t>(image.end)) == 0 ? 0 : errno;
        close(fd);
        if (restoreError != 0) {
            return Outcome(false, std::strerror(restoreError));
        }
        return std::nullopt;
    }
    if (close(fd) != 0) {
        return Outcome(false, std::strerror(errno));
    }
    return Outcome(true, "");
}

// Writes the image whole into a new file beside `target`; with keep, remembers it.
SEXP WriteWhole(SEXP objects, SEXP names, const std::string& target, bool keep) {
    SEXP list = PROTECT(Rf_allocList(static_cast<int>(XLENGTH(objects))));
    SEXP cell = list;
    for (R_xlen_t i = 0; i < XLENGTH(objects); ++i, cell = CDR(cell)) {
        SETCAR(cell, VECTOR_ELT(objects, i));
        SET_TAG(cell, Rf_installTrChar(STRING_ELT(names, i)));
    }
    std::string tmp;
    const int fd = CreateBeside(target, tmp);
    if (fd < 0) {
        UNPROTECT(1);
        return Outcome(false, std::strerror(-fd));
    }
    // Written with direct I/O where the file system takes it, so that a large image is
    // written at the disk's speed; otherwise (the file not opened for direct I/O, or its
    // writes refused as EINVAL) buffered.
    const std::vector<Numbers> known = LargeNumbers(list);
    Sink sink;
    sink.fd = fd;
    sink.known = known;
    int error = EINVAL;
    if (const std::unique_ptr<BulkFileWriter> bulk = BulkFileWriter::Open(tmp)) {
        sink.bulk = bulk.get();
        bulk->Append(kMagic, kMagicBytes);
        Serialize(list, sink);
        error = bulk->Finish();
    }
    if (error == EINVAL && !sink.unserializable) {
        sink = Sink{};
        sink.fd = fd;
        sink.known = known;
        sink.error = ftruncate(fd, 0) == 0 ? WriteAllAt(fd, kMagic, kMagicBytes, 0) : errno;
        Serialize(list, sink);
        error = sink.error;
    }
    if (sink.unserializable) {
        close(fd);
        UNPROTECT(1);
        unlink(tmp.c_str());
        return Outcome(false, "R could not serialize the workspace");
    }
    struct stat written {};
    const bool stamped = error == 0 && fstat(fd, &written) == 0;
    if (close(fd) != 0 && error == 0) {
        error = errno;
    }
    if (error != 0) {
        UNPROTECT(1);
        unlink(tmp.c_str());
        return Outcome(false, std::strerror(error));
    }
    if (keep && stamped && sink.lastWord == kEndOfList) {
        auto image = std::make_unique<KeptImage>();
        image->target = target;
        image->file = written;
        image->end = sink.offset;
        image->hash = sink.hashBeforeLast;
        R_PreserveObject(list);
        image->cells = list;
        Kept() = std::move(image);
    }
    UNPROTECT(1);
    return Outcome(true, tmp);
}

}  // namespace

SEXP TesseloWriteImage(SEXP objects, SEXP file, SEXP keep) {
    SEXP names = Rf_getAttrib(objects, R_NamesSymbol);
    if (TYPEOF(objects) != VECSXP || TYPEOF(names) != STRSXP ||
        XLENGTH(names) != XLENGTH(objects) || !OneText(file) || TYPEOF(keep) != LGLSXP ||
        XLENGTH(keep) != 1) {
        return Outcome(false, "the objects are not a named list, or the image has no name");
    }
    const std::string target = TextOf(file);
    // Any save uses up the image kept.
    std::unique_ptr<KeptImage> kept = std::move(Kept());
    if (kept && kept->target == target) {
        const std::optional<SEXP> continued = Continue(*kept, objects, names);
        if (continued) {
            PROTECT(*continued);
            Forget(kept);
            UNPROTECT(1);
            return *continued;
        }
    }
    Forget(kept);
    return WriteWhole(objects, names, target, LOGICAL(keep)[0] == TRUE);
}

}  // namespace tesselo::statistics
