// The only translation unit that includes the Rcpp and RInside headers (they are slow
// to compile); everything R-facing lives here, but for the writing of workspace images
// (r_image_writer.cpp, on R's C interface alone).
#include "statistics/r_statistics_server.h"

#include <RInside.h>
// RInsideCommon.h defines CSTACK_DEFNS, which makes R_CStackLimit visible here.
#include <R_ext/Parse.h>
#include <R_ext/Rdynload.h>
#include <Rinterface.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "common/file_replacement.h"
#include "common/trim.h"
#include "statistics/r_image_writer.h"

namespace tesselo::statistics {
namespace {

// R code of the two entry points every call goes through. They live in a private
// environment (not the workspace, so save.image() leaves them out) and turn every R
// error into a reply list(FALSE, message, NULL); a success is list(TRUE, value, dims).
// A returned value is reduced to what the program reads: NULL, an integer or double
// vector, or UTF-8 texts, with its dimensions when it is a matrix.
constexpr const char* kHelpers = R"R(
local({
    ours <- list(quote(eval(e, .GlobalEnv)), quote(parse(text = text, keep.source = FALSE)))
    # The message as R's console would print it, with the warnings met on the way
    # (they often say what really went wrong, such as the file that was not found).
    failure <- function(cond, warned) {
        call <- conditionCall(cond)
        where <- if (is.null(call) || any(vapply(ours, identical, NA, call))) {
            "Error: "
        } else {
            paste0("Error in ", paste(deparse(call, nlines = 1L), collapse = ""), " : ")
        }
        text <- paste0(where, conditionMessage(cond))
        if (length(warned) > 0L) {
            text <- paste0(text, "\nIn addition: Warning message",
                           if (length(warned) > 1L) "s" else "", ":\n",
                           paste(warned, collapse = "\n"))
        }
        list(FALSE, enc2utf8(text), NULL)
    }
    guarded <- function(expr) {
        warned <- character(0)
        tryCatch(withCallingHandlers(expr, warning = function(w) {
            warned <<- c(warned, conditionMessage(w))
        }), error = function(cond) failure(cond, warned))
    }
    readable <- function(value) {
        if (is.null(value)) return(list(TRUE, NULL, NULL))
        if (is.factor(value)) value <- as.character(value)
        dims <- dim(value)
        if (!is.null(dims) && length(dims) != 2L) {
            stop("an array of more than two dimensions cannot be read back", call. = FALSE)
        }
        if (is.logical(value)) storage.mode(value) <- "integer"
        if (is.character(value)) {
            value <- enc2utf8(value)
        } else if (!is.integer(value) && !is.double(value)) {
            stop(paste0("a value of type ", typeof(value), " cannot be read back"), call. = FALSE)
        }
        list(TRUE, value, if (is.null(dims)) NULL else as.integer(dims))
    }
    evaluate <- function(text, wantValue) guarded({
        value <- NULL
        for (e in parse(text = text, keep.source = FALSE)) value <- eval(e, .GlobalEnv)
        if (wantValue) readable(value) else list(TRUE, NULL, NULL)
    })
    assignValue <- function(name, value) guarded({
        assign(name, value, envir = .GlobalEnv)
        list(TRUE, NULL, NULL)
    })
    list(evaluate, assignValue)
}, envir = new.env(parent = baseenv()))
)R";

// The one R of the process. RInside can be constructed only once, so it is kept
// until the process ends; its destructor shuts R down and removes R's temporary folder.
struct EmbeddedR {
    std::unique_ptr<RInside> inside;
    SEXP evaluate = nullptr;  // preserved closures of kHelpers
    SEXP assign = nullptr;
    std::thread::id thread;
    std::uint64_t jobs = 0;  // every job run in R, whatever it did
    std::string startError;  // why R could not be started, when it could not

    ~EmbeddedR() {
        if (inside) {
            if (evaluate != nullptr) R_ReleaseObject(evaluate);
            if (assign != nullptr) R_ReleaseObject(assign);
            inside.reset();
        }
    }
};

// RInside turns R's C stack check off, so a runaway recursion in R would overflow the
// stack and end the process. Put the check back the way R sets it up for itself: 95%
// of the stack's soft limit, measured from the top of the main thread's stack, which R
// found during start-up. Only on the main thread, where that measure holds.
void RestoreStackCheck() {
    struct rlimit limit {};
    if (getpid() != static_cast<pid_t>(syscall(SYS_gettid)) ||
        R_CStackStart == static_cast<uintptr_t>(-1) || getrlimit(RLIMIT_STACK, &limit) != 0 ||
        limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > 100000000U) {
        return;
    }
    R_CStackLimit = static_cast<uintptr_t>(0.95 * static_cast<double>(limit.rlim_cur));
}

EmbeddedR& Embedded() {
    static EmbeddedR r;
    return r;
}

// --- Work done inside R_ToplevelExec ------------------------------------------------
// An R error inside these callbacks jumps back to R_ToplevelExec, skipping only the
// callback's own frame, so they hold no C++ object with a destructor and touch the
// inputs only through plain pointers.

struct Job {
    const std::string* text = nullptr;  // expression, or the symbol to assign
    const RValue* value = nullptr;      // value to assign
    const double* packed = nullptr;     // or the packed upper triangle to assign
    R_xlen_t order = 0;                 // of an order x order matrix
    bool releasePacked = false;         // give packed's pages back as they are copied
    bool wantValue = false;
    SEXP reply = nullptr;  // preserved by the callback; released by the caller
};

SEXP Utf8Text(const std::string* text) {
    SEXP out = PROTECT(Rf_allocVector(STRSXP, 1));
    SET_STRING_ELT(out, 0, Rf_mkCharLenCE(text->data(), static_cast<int>(text->size()), CE_UTF8));
    UNPROTECT(1);
    return out;
}

SEXP BuildValue(const RValue* v) {
    if (v->kind == RValue::Kind::Null) {
        return R_NilValue;
    }
    const R_xlen_t n = static_cast<R_xlen_t>(v->size());
    SEXP out = R_NilValue;
    if (v->kind == RValue::Kind::Texts) {
        out = PROTECT(Rf_allocVector(STRSXP, n));
        for (R_xlen_t i = 0; i < n; ++i) {
            const std::string* s = &v->texts[static_cast<std::size_t>(i)];
            SET_STRING_ELT(out, i, Rf_mkCharLenCE(s->data(), static_cast<int>(s->size()), CE_UTF8));
        }
    } else if (v->kind == RValue::Kind::Integers) {
        out = PROTECT(Rf_allocVector(INTSXP, n));
        int* cells = INTEGER(out);
        for (R_xlen_t i = 0; i < n; ++i) {
            const double x = v->numbers[static_cast<std::size_t>(i)];
            const bool fits = std::isfinite(x) && x >= -2147483647.0 && x <= 2147483647.0;
            cells[i] = fits ? static_cast<int>(x) : NA_INTEGER;
        }
    } else {
        out = PROTECT(Rf_allocVector(REALSXP, n));
        double* cells = REAL(out);
        for (R_xlen_t i = 0; i < n; ++i) {
            cells[i] = v->numbers[static_cast<std::size_t>(i)];
        }
    }
    if (v->IsMatrix()) {
        SEXP dims = PROTECT(Rf_allocVector(INTSXP, 2));
        INTEGER(dims)[0] = v->rows;
        INTEGER(dims)[1] = v->cols;
        Rf_setAttrib(out, R_DimSymbol, dims);
        UNPROTECT(1);
    }
    UNPROTECT(1);
    return out;
}

void Keep(Job* job, SEXP reply) {
    PROTECT(reply);
    R_PreserveObject(reply);
    job->reply = reply;
    UNPROTECT(1);
}

void RunEvaluate(void* data) {
    Job* job = static_cast<Job*>(data);
    SEXP text = PROTECT(Utf8Text(job->text));
    SEXP want = PROTECT(Rf_ScalarLogical(job->wantValue ? TRUE : FALSE));
    SEXP call = PROTECT(Rf_lang3(Embedded().evaluate, text, want));
    Keep(job, Rf_eval(call, R_GlobalEnv));
    UNPROTECT(3);
}

void RunAssign(void* data) {
    Job* job = static_cast<Job*>(data);
    SEXP name = PROTECT(Utf8Text(job->text));
    SEXP value = PROTECT(BuildValue(job->value));
    SEXP call = PROTECT(Rf_lang3(Embedded().assign, name, value));
    Keep(job, Rf_eval(call, R_GlobalEnv));
    UNPROTECT(3);
}

// Gives the whole pages that lie in [from, to) back to the system; they read as zeros
// afterwards. Returns where the next such run begins (the page boundary at or before
// `to`), so that a caller moving forward through its own memory can release behind it.
std::uintptr_t ReleasePages(std::uintptr_t from, std::uintptr_t to) {
    static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t first = (from + page - 1) / page * page;
    const std::uintptr_t last = to / page * page;
    if (last > first) {
        madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
    }
    return std::max(first, last);
}

// Columns k0..k1 (from 0) of an n x n matrix from the packed upper triangle: each
// column's run copied into its top and the rest of the column zeroed. With release,
// the whole pages of the runs copied are given back every few megabytes; only pages
// wholly within this range's runs are, so that the neighbouring ranges of other
// threads are never touched.
void FillUpperColumns(const double* packed, double* cells, R_xlen_t n, R_xlen_t k0, R_xlen_t k1,
                      bool release) {
    constexpr std::uintptr_t kReleaseStep = 4u << 20;
    const double* from = packed + k0 * (k0 + 1) / 2;
    auto released = reinterpret_cast<std::uintptr_t>(from);
    for (R_xlen_t k = k0; k < k1; ++k) {
        double* column = cells + k * n;
        std::memcpy(column, from, static_cast<std::size_t>(k + 1) * sizeof(double));
        std::memset(column + k + 1, 0, static_cast<std::size_t>(n - k - 1) * sizeof(double));
        from += k + 1;
        const auto copied = reinterpret_cast<std::uintptr_t>(from);
        if (release && (copied - released >= kReleaseStep || k + 1 == k1)) {
            released = ReleasePages(released, copied);
        }
    }
}

// Runs work(j0, j1) over 0..n on every core, in ranges of equal `weight` (the work of
// index j is weight(j)), and on this thread for what no other thread could take. The
// work touches plain memory only, never R.
template <typename Weight, typename Work>
void OnEveryCore(R_xlen_t n, Weight weight, Work work) {
    const unsigned threads = std::max(1u, std::min(std::thread::hardware_concurrency(), 64u));
    double total = 0;
    for (R_xlen_t j = 0; j < n; ++j) {
        total += weight(j);
    }
    std::vector<R_xlen_t> bounds{0};
    double done = 0;
    for (R_xlen_t j = 0; j < n; ++j) {
        done += weight(j);
        if (done >= total * static_cast<double>(bounds.size()) / threads && j + 1 < n) {
            bounds.push_back(j + 1);
        }
    }
    bounds.push_back(n);
    std::vector<std::thread> pool;
    std::size_t next = 0;
    try {
        for (; next + 1 < bounds.size(); ++next) {
            pool.emplace_back(work, bounds[next], bounds[next + 1]);
        }
    } catch (...) {
        // The ranges no thread could take are done here.
    }
    for (; next + 1 < bounds.size(); ++next) {
        work(bounds[next], bounds[next + 1]);
    }
    for (auto& t : pool) {
        t.join();
    }
}

// The packed upper triangle as an order x order matrix, the columns filled on every core.
SEXP BuildUpperTriangle(const double* packed, R_xlen_t n, bool release) {
    SEXP out = PROTECT(Rf_allocMatrix(REALSXP, static_cast<int>(n), static_cast<int>(n)));
    double* cells = REAL(out);
    OnEveryCore(
        n, [n](R_xlen_t) { return static_cast<double>(n); },
        [=](R_xlen_t k0, R_xlen_t k1) { FillUpperColumns(packed, cells, n, k0, k1, release); });
    UNPROTECT(1);
    return out;
}

void RunAssignUpperTriangle(void* data) {
    Job* job = static_cast<Job*>(data);
    SEXP name = PROTECT(Utf8Text(job->text));
    SEXP value = PROTECT(BuildUpperTriangle(job->packed, job->order, job->releasePacked));
    SEXP call = PROTECT(Rf_lang3(Embedded().assign, name, value));
    Keep(job, Rf_eval(call, R_GlobalEnv));
    UNPROTECT(3);
}

void RunStartup(void* data) {
    Job* job = static_cast<Job*>(data);
    SEXP text = PROTECT(Utf8Text(job->text));
    ParseStatus status = PARSE_NULL;
    SEXP parsed = PROTECT(R_ParseVector(text, -1, &status, R_NilValue));
    if (status == PARSE_OK && Rf_length(parsed) == 1) {
        Keep(job, Rf_eval(VECTOR_ELT(parsed, 0), R_GlobalEnv));
    }
    UNPROTECT(2);
}

// --- A native routine for cluslis.r ------------------------------------------------

// Rows j0..j1 (from 0) of the dissimilarities of cluslis.r's "Method" among the m
// items `keep` (ascending 0-based indices into the n x n matrix): for a < b,
// 1 - clamp(xx[ka, kb] / (root[ka] root[kb]), 0, 1), a value that is not finite taken
// as similarity 0, written in "dist" order (row a's pairs after those of rows 0..a-1).
// The similarity of two distinct items in 0..1 as cluslis.r's "Method" gives it: their
// score over the product of the roots of their self-scores, 0 when that is not finite.
inline double Similarity(double score, double rootA, double rootB) {
    double sim = score / (rootA * rootB);
    if (!std::isfinite(sim)) {
        sim = 0;
    }
    return std::min(std::max(sim, 0.0), 1.0);
}

void DissimilarityRows(const double* xx, const double* root, const int* keep, R_xlen_t n,
                       R_xlen_t m, double* d, R_xlen_t j0, R_xlen_t j1) {
    for (R_xlen_t a = j0; a < j1; ++a) {
        double* out = d + a * m - a * (a + 1) / 2;
        const R_xlen_t ka = keep[a];
        for (R_xlen_t b = a + 1; b < m; ++b) {
            const R_xlen_t kb = keep[b];
            *out++ = 1 - Similarity(xx[ka + kb * n], root[ka], root[kb]);
        }
    }
}

// .Call("tesselo_dissimilarity", xx, root, keep, PACKAGE = "(embedding)"): the "dist"
// values among the items `keep` (1-based, ascending; NULL for all) of an n x n double
// matrix of upper-triangle scores and the n roots of its self-scores, computed on every
// core. cluslis.r checks the arguments; R's own loop does the same where this routine
// is not there.
SEXP TesseloDissimilarity(SEXP xx, SEXP root, SEXP keep) {
    const R_xlen_t n = Rf_nrows(xx);
    std::vector<int> items;
    if (keep == R_NilValue) {
        items.resize(static_cast<std::size_t>(n));
        for (R_xlen_t i = 0; i < n; ++i) {
            items[static_cast<std::size_t>(i)] = static_cast<int>(i);
        }
    } else {
        // cluslis.r passes only ascending numbers of items.
        for (R_xlen_t i = 0; i < XLENGTH(keep); ++i) {
            items.push_back(INTEGER(keep)[i] - 1);
        }
    }
    const auto m = static_cast<R_xlen_t>(items.size());
    SEXP d = PROTECT(Rf_allocVector(REALSXP, m > 1 ? m * (m - 1) / 2 : 0));
    const double* cells = REAL(xx);
    const double* roots = REAL(root);
    const int* kept = items.data();
    double* out = REAL(d);
    // Row a holds m - 1 - a pairs.
    OnEveryCore(
        m > 0 ? m - 1 : 0, [m](R_xlen_t a) { return static_cast<double>(m - 1 - a); },
        [=](R_xlen_t j0, R_xlen_t j1) {
            DissimilarityRows(cells, roots, kept, n, m, out, j0, j1);
        });
    UNPROTECT(1);
    return d;
}

// Entry (i, k) of the symmetric scores that the upper triangle of xx holds.
inline double Symmetric(const double* xx, R_xlen_t n, R_xlen_t i, R_xlen_t k) {
    return i <= k ? xx[i + k * n] : xx[k + i * n];
}

// .Call("tesselo_representatives", xx, root, members, group, PACKAGE = "(embedding)"):
// the representative of each group of cluslis.r, the groups being the runs of equal
// numbers in `group` (ascending, as split() orders them) and their members the matching
// entries of `members` (1-based items of the n x n matrix xx of upper-triangle scores,
// with the n roots of its self-scores). A group's representative is its member whose
// similarities to the group's members, its own counted as 1, sum highest, less that 1;
// the first such member when several tie. The sums are taken as R's rowSums takes them,
// in long double and in the members' order, so that the choice is R's own to the last
// bit. cluslis.r checks the arguments; R's own code does the same where this routine is
// not there.
SEXP TesseloRepresentatives(SEXP xx, SEXP root, SEXP members, SEXP group) {
    const R_xlen_t n = Rf_nrows(xx);
    const double* cells = REAL(xx);
    const double* roots = REAL(root);
    const int* items = INTEGER(members);
    const int* groups = INTEGER(group);
    const R_xlen_t count = XLENGTH(members);
    R_xlen_t runs = 0;
    for (R_xlen_t r = 0; r < count; ++r) {
        runs += r == 0 || groups[r] != groups[r - 1] ? 1 : 0;
    }
    SEXP out = PROTECT(Rf_allocVector(INTSXP, runs));
    int* chosen = INTEGER(out);
    for (R_xlen_t begin = 0; begin < count;) {
        R_xlen_t end = begin + 1;
        while (end < count && groups[end] == groups[begin]) {
            ++end;
        }
        double best = 0;
        int bestItem = items[begin];
        for (R_xlen_t a = begin; a < end; ++a) {
            const R_xlen_t ia = items[a] - 1;
            long double sum = 0;
            for (R_xlen_t b = begin; b < end; ++b) {
                const R_xlen_t ib = items[b] - 1;
                sum +=
                    ia == ib ? 1.0 : Similarity(Symmetric(cells, n, ia, ib), roots[ia], roots[ib]);
            }
            const double value = static_cast<double>(sum) - 1.0;
            if (a == begin || value > best) {
                best = value;
                bestItem = items[a];
            }
        }
        *chosen++ = bestItem;
        begin = end;
    }
    UNPROTECT(1);
    return out;
}

// A 64-bit mix of a position and a value (the finaliser of splitmix64).
inline std::uint64_t Mix(R_xlen_t position, double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    std::uint64_t x = bits ^ (static_cast<std::uint64_t>(position) * 0x9E3779B97F4A7C15ULL);
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// .Call("tesselo_same_items", xx, root, PACKAGE = "(embedding)"): for each item of an
// n x n matrix of upper-triangle scores, the first item (1-based) whose row of the
// symmetric scores is the same as its own, value for value, or the item itself. Items
// whose root is not finite (no basis for comparison) are never the same as another.
// Rows are compared through a hash of every entry, found on every core, and the
// candidates then entry by entry.
SEXP TesseloSameItems(SEXP xx, SEXP root) {
    const R_xlen_t n = Rf_nrows(xx);
    const double* cells = REAL(xx);
    const double* roots = REAL(root);
    std::vector<std::uint64_t> hash(static_cast<std::size_t>(n), 0);
    std::mutex mutex;
    // Column k holds k + 1 entries: entry (i, k) is in row i at k and in row k at i.
    OnEveryCore(
        n, [](R_xlen_t k) { return static_cast<double>(k + 1); },
        [&](R_xlen_t k0, R_xlen_t k1) {
            std::vector<std::uint64_t> part(static_cast<std::size_t>(n), 0);
            for (R_xlen_t k = k0; k < k1; ++k) {
                for (R_xlen_t i = 0; i <= k; ++i) {
                    const double v = cells[i + k * n];
                    part[static_cast<std::size_t>(i)] += Mix(k, v);
                    if (i != k) {
                        part[static_cast<std::size_t>(k)] += Mix(i, v);
                    }
                }
            }
            const std::lock_guard lock(mutex);
            for (std::size_t i = 0; i < part.size(); ++i) {
                hash[i] += part[i];
            }
        });
    std::vector<R_xlen_t> order;
    for (R_xlen_t i = 0; i < n; ++i) {
        if (std::isfinite(roots[i])) {
            order.push_back(i);
        }
    }
    std::stable_sort(order.begin(), order.end(), [&](R_xlen_t x, R_xlen_t y) {
        return hash[static_cast<std::size_t>(x)] < hash[static_cast<std::size_t>(y)];
    });
    SEXP out = PROTECT(Rf_allocVector(INTSXP, n));
    int* first = INTEGER(out);
    for (R_xlen_t i = 0; i < n; ++i) {
        first[i] = static_cast<int>(i) + 1;
    }
    // Each item after the first of a run of equal hashes, with that first item, the
    // run's lowest (the sort keeps the items of equal hashes in their order).
    std::vector<std::pair<R_xlen_t, R_xlen_t>> candidates;
    for (std::size_t r = 0; r < order.size();) {
        std::size_t end = r + 1;
        while (end < order.size() && hash[static_cast<std::size_t>(order[end])] ==
                                         hash[static_cast<std::size_t>(order[r])]) {
            candidates.emplace_back(order[end], order[r]);
            ++end;
        }
        r = end;
    }
    std::vector<char> same(candidates.size(), 0);
    OnEveryCore(
        static_cast<R_xlen_t>(candidates.size()), [](R_xlen_t) { return 1.0; },
        [&](R_xlen_t c0, R_xlen_t c1) {
            for (R_xlen_t c = c0; c < c1; ++c) {
                const auto [item, model] = candidates[static_cast<std::size_t>(c)];
                bool equal = true;
                for (R_xlen_t k = 0; k < n && equal; ++k) {
                    equal = Symmetric(cells, n, item, k) == Symmetric(cells, n, model, k);
                }
                same[static_cast<std::size_t>(c)] = equal ? 1 : 0;
            }
        });
    for (std::size_t c = 0; c < candidates.size(); ++c) {
        if (same[c] != 0) {
            const auto [item, model] = candidates[c];
            first[item] = static_cast<int>(model) + 1;
        }
    }
    UNPROTECT(1);
    return out;
}

// .Call("tesselo_replace_file", from, to, PACKAGE = "(embedding)"): ReplaceFile for
// two file names, one text each, their "~" expanded as file.rename expands it; TRUE
// when the file was moved, else why not, as a text.
SEXP TesseloReplaceFile(SEXP from, SEXP to) {
    const auto oneText = [](SEXP x) {
        return TYPEOF(x) == STRSXP && XLENGTH(x) == 1 && STRING_ELT(x, 0) != NA_STRING;
    };
    if (!oneText(from) || !oneText(to)) {
        return Rf_mkString("the files are not named by one text each");
    }
    const char* fromName = Rf_translateChar(STRING_ELT(from, 0));
    const char* toName = Rf_translateChar(STRING_ELT(to, 0));
    // R_ExpandFileName answers in one buffer of its own.
    const std::string source = R_ExpandFileName(fromName);
    const std::string target = R_ExpandFileName(toName);
    const std::optional<std::string> problem = ReplaceFile(source, target);
    return problem ? Rf_mkString(problem->c_str()) : Rf_ScalarLogical(TRUE);
}

void RegisterNativeRoutines() {
    static const R_CallMethodDef calls[] = {
        {"tesselo_dissimilarity",
         reinterpret_cast<DL_FUNC>(reinterpret_cast<void (*)()>(&TesseloDissimilarity)), 3},
        {"tesselo_same_items",
         reinterpret_cast<DL_FUNC>(reinterpret_cast<void (*)()>(&TesseloSameItems)), 2},
        {"tesselo_representatives",
         reinterpret_cast<DL_FUNC>(reinterpret_cast<void (*)()>(&TesseloRepresentatives)), 4},
        {"tesselo_replace_file",
         reinterpret_cast<DL_FUNC>(reinterpret_cast<void (*)()>(&TesseloReplaceFile)), 2},
        {"tesselo_write_image",
         reinterpret_cast<DL_FUNC>(reinterpret_cast<void (*)()>(&TesseloWriteImage)), 3},
        {nullptr, nullptr, 0}};
    R_registerRoutines(R_getEmbeddingDllInfo(), nullptr, calls, nullptr, nullptr);
}

// --- Plain C++ again ----------------------------------------------------------------

// A preserved reply of the helpers, list(ok, value or message, dims), released when
// the reading is done.
class Reply {
public:
    explicit Reply(SEXP reply) : reply_(reply) {}
    ~Reply() { R_ReleaseObject(reply_); }
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;

    bool WellFormed() const {
        if (TYPEOF(reply_) != VECSXP || XLENGTH(reply_) != 3) {
            return false;
        }
        SEXP ok = VECTOR_ELT(reply_, 0);
        if (TYPEOF(ok) != LGLSXP || XLENGTH(ok) != 1) {
            return false;
        }
        return Ok() || (TYPEOF(Payload()) == STRSXP && XLENGTH(Payload()) == 1);
    }
    bool Ok() const { return LOGICAL(VECTOR_ELT(reply_, 0))[0] == TRUE; }
    SEXP Payload() const { return VECTOR_ELT(reply_, 1); }
    SEXP Dims() const { return VECTOR_ELT(reply_, 2); }

private:
    SEXP reply_;
};

std::string CharText(SEXP charsxp) {
    return std::string(CHAR(charsxp), static_cast<std::size_t>(LENGTH(charsxp)));
}

std::string ErrorBuffer() {
    const std::string text(TrimEnd(R_curErrorBuf(), "\r\n"));
    return text.empty() ? "R stopped the evaluation" : text;
}

bool HoldsNul(const std::string& text) { return text.find('\0') != std::string::npos; }

// Runs a job under R's top-level error handling; on failure returns the message.
std::optional<std::string> Run(void (*work)(void*), Job& job) {
    job.reply = nullptr;
    ++Embedded().jobs;
    if (R_ToplevelExec(work, &job) == FALSE || job.reply == nullptr) {
        if (job.reply != nullptr) {
            R_ReleaseObject(job.reply);
            job.reply = nullptr;
        }
        return ErrorBuffer();
    }
    return std::nullopt;
}

// Runs a job of the helpers: a successful reply, or the text of the failure.
struct Outcome {
    std::unique_ptr<Reply> reply;
    std::string error;
};

Outcome Exchange(void (*work)(void*), Job& job) {
    Outcome out;
    if (auto error = Run(work, job)) {
        out.error = *error;
        return out;
    }
    auto reply = std::make_unique<Reply>(job.reply);
    if (!reply->WellFormed()) {
        out.error = "unexpected reply from R";
    } else if (!reply->Ok()) {
        out.error = CharText(STRING_ELT(reply->Payload(), 0));
    } else {
        out.reply = std::move(reply);
    }
    return out;
}

std::optional<RValue> ReadValue(SEXP value, SEXP dims, std::string& error) {
    RValue out;
    if (value == R_NilValue) {
        return out;
    }
    const R_xlen_t n = XLENGTH(value);
    if (n > INT_MAX) {
        error = "the value is too long to be read back";
        return std::nullopt;
    }
    switch (TYPEOF(value)) {
        case INTSXP: {
            out.kind = RValue::Kind::Integers;
            const int* cells = INTEGER(value);
            out.numbers.reserve(static_cast<std::size_t>(n));
            for (R_xlen_t i = 0; i < n; ++i) {
                out.numbers.push_back(cells[i] == NA_INTEGER ? std::nan("")
                                                             : static_cast<double>(cells[i]));
            }
            break;
        }
        case REALSXP: {
            out.kind = RValue::Kind::Reals;
            const double* cells = REAL(value);
            out.numbers.assign(cells, cells + n);
            break;
        }
        case STRSXP: {
            out.kind = RValue::Kind::Texts;
            out.texts.reserve(static_cast<std::size_t>(n));
            for (R_xlen_t i = 0; i < n; ++i) {
                out.texts.push_back(CharText(STRING_ELT(value, i)));
            }
            break;
        }
        default:
            error = "the value cannot be read back";
            return std::nullopt;
    }
    out.rows = static_cast<int>(n);
    if (TYPEOF(dims) == INTSXP && XLENGTH(dims) == 2) {
        out.rows = INTEGER(dims)[0];
        out.cols = INTEGER(dims)[1];
        if (out.cols == 0) {
            // An r x 0 matrix holds nothing; it reads as an empty vector.
            out.rows = 0;
        }
    }
    return out;
}

// Checks a value to assign before R sees it, so that R has nothing to refuse.
std::optional<std::string> CheckValue(const RValue& v) {
    if (v.size() > static_cast<std::size_t>(INT_MAX)) {
        return "the value is too long for R";
    }
    if (v.kind == RValue::Kind::Texts) {
        for (const auto& t : v.texts) {
            if (t.size() > static_cast<std::size_t>(INT_MAX) || HoldsNul(t)) {
                return "a text for R holds a NUL character or is too long";
            }
        }
    }
    if (v.IsMatrix()) {
        if (v.rows < 0 ||
            static_cast<std::size_t>(v.rows) * static_cast<std::size_t>(v.cols) != v.size()) {
            return "the matrix has " + std::to_string(v.size()) + " elements, not " +
                   std::to_string(v.rows) + " x " + std::to_string(v.cols);
        }
    }
    return std::nullopt;
}

}  // namespace

bool RStatisticsServer::Fail(std::string text) {
    lastError_ = std::move(text);
    return false;
}

bool RStatisticsServer::CheckUsable() {
    if (!connected_) {
        return Fail("not connected to the statistics server");
    }
    if (Embedded().thread != std::this_thread::get_id()) {
        return Fail("R can be used only from the thread that started it");
    }
    return true;
}

bool RStatisticsServer::CheckExpression(const std::string& expression) {
    if (HoldsNul(expression) || expression.size() > static_cast<std::size_t>(INT_MAX)) {
        return Fail("the R expression holds a NUL character or is too long");
    }
    return true;
}

bool RStatisticsServer::Connect(const std::string& name) {
    if (name != "R") {
        return Fail("unknown statistics server: " + name);
    }
    EmbeddedR& r = Embedded();
    if (!r.inside) {
        if (!r.startError.empty()) {
            return Fail(r.startError);
        }
        try {
            r.inside = std::make_unique<RInside>();
        } catch (const std::exception& e) {
            r.startError = std::string("R could not be started: ") + e.what();
            return Fail(r.startError);
        }
        r.thread = std::this_thread::get_id();
        RestoreStackCheck();
        RegisterNativeRoutines();
        const std::string helpers = kHelpers;
        Job job;
        job.text = &helpers;
        if (auto error = Run(RunStartup, job)) {
            r.startError = "R could not be prepared: " + *error;
            return Fail(r.startError);
        }
        const Reply reply(job.reply);
        SEXP fns = job.reply;
        if (TYPEOF(fns) != VECSXP || XLENGTH(fns) != 2) {
            r.startError = "R could not be prepared";
            return Fail(r.startError);
        }
        r.evaluate = VECTOR_ELT(fns, 0);
        r.assign = VECTOR_ELT(fns, 1);
        R_PreserveObject(r.evaluate);
        R_PreserveObject(r.assign);
    } else if (r.thread != std::this_thread::get_id()) {
        return Fail("R can be used only from the thread that started it");
    } else if (r.evaluate == nullptr) {
        return Fail(r.startError);
    }
    connected_ = true;
    return true;
}

void RStatisticsServer::Disconnect() { connected_ = false; }

bool RStatisticsServer::Assign(const std::string& symbol, const RValue& value) {
    if (!CheckUsable()) {
        return false;
    }
    if (HoldsNul(symbol) || symbol.size() > static_cast<std::size_t>(INT_MAX)) {
        return Fail("invalid R variable name");
    }
    if (auto problem = CheckValue(value)) {
        return Fail(*problem);
    }
    try {
        Job job;
        job.text = &symbol;
        job.value = &value;
        const Outcome out = Exchange(RunAssign, job);
        return out.reply ? true : Fail(out.error);
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
}

bool RStatisticsServer::AssignUpperTriangle(const std::string& symbol,
                                            std::span<const double> packed, int n) {
    return AssignTriangle(symbol, packed, n, false);
}

bool RStatisticsServer::AssignUpperTriangleReleasing(const std::string& symbol,
                                                     std::span<double> packed, int n) {
    return AssignTriangle(symbol, packed, n, true);
}

bool RStatisticsServer::AssignTriangle(const std::string& symbol, std::span<const double> packed,
                                       int n, bool release) {
    if (!CheckUsable()) {
        return false;
    }
    if (HoldsNul(symbol) || symbol.size() > static_cast<std::size_t>(INT_MAX)) {
        return Fail("invalid R variable name");
    }
    const auto order = static_cast<std::size_t>(n < 0 ? 0 : n);
    if (n < 0 || packed.size() != order * (order + 1) / 2) {
        return Fail("the triangle has " + std::to_string(packed.size()) +
                    " elements, not those of a " + std::to_string(n) + " x " + std::to_string(n) +
                    " matrix");
    }
    try {
        Job job;
        job.text = &symbol;
        job.packed = packed.data();
        job.order = static_cast<R_xlen_t>(n);
        job.releasePacked = release;
        const Outcome out = Exchange(RunAssignUpperTriangle, job);
        return out.reply ? true : Fail(out.error);
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
}

std::optional<RValue> RStatisticsServer::EvalValue(const std::string& expression) {
    if (!CheckUsable() || !CheckExpression(expression)) {
        return std::nullopt;
    }
    try {
        Job job;
        job.text = &expression;
        job.wantValue = true;
        const Outcome out = Exchange(RunEvaluate, job);
        if (!out.reply) {
            Fail(out.error);
            return std::nullopt;
        }
        std::string error;
        auto value = ReadValue(out.reply->Payload(), out.reply->Dims(), error);
        if (!value) {
            Fail(error);
        }
        return value;
    } catch (const std::exception& e) {
        Fail(e.what());
        return std::nullopt;
    }
}

bool RStatisticsServer::EvalStatement(const std::string& expression) {
    if (!CheckUsable() || !CheckExpression(expression)) {
        return false;
    }
    try {
        Job job;
        job.text = &expression;
        const Outcome out = Exchange(RunEvaluate, job);
        return out.reply ? true : Fail(out.error);
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
}

std::optional<std::uint64_t> RStatisticsServer::WorkspaceVersion() const { return Embedded().jobs; }

std::unique_ptr<StatisticsServer> MakeEmbeddedR() { return std::make_unique<RStatisticsServer>(); }

}  // namespace tesselo::statistics
