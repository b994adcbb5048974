#include <algorithm>
#include <limits>
#include <stdexcept>

#include "alignment/detail/kernels.h"
#include "alignment/detail/simd_kernels.h"

namespace tesselo::alignment::detail {
namespace {

// Pairs up to the kernels' laneMaxLength go into lane groups when there are enough of them
// to fill most of a group; the others are striped when A is long enough to fill the lanes,
// else scalar.
constexpr std::size_t kStripedMinA = 24;

void CheckLength(std::size_t size) {
    if (size > static_cast<std::size_t>(std::numeric_limits<int>::max() / 2)) {
        throw std::length_error("sequence too long to align");
    }
}

RawScoring Raw(const Scoring& s) {
    return {s.Table(),
            static_cast<int>(s.Stride()),
            s.Costs(),
            s.TypeCount(),
            s.PadIndex(),
            s.HasNegativeCost(),
            s.IsWhole() ? s.WholeTable() : nullptr,
            s.IsWhole() ? s.WholeCosts() : nullptr,
            s.IsWhole() ? s.WholeRowPairs() : nullptr,
            s.IsWhole() ? s.WholeCostPairs() : nullptr,
            s.IsWhole() ? s.WholeColumns16() : nullptr,
            s.IsWhole() ? s.WholeColumns32() : nullptr};
}

// The gather of the lane kernels takes 32-bit indices into the table.
bool TableFitsLanes(const Scoring& s) {
    return s.Stride() * s.Stride() <
           static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
}

const VectorKernels* KernelsFor(SimdLevel level) {
    if (level == SimdLevel::Avx512 && HasAvx512()) {
        return &Avx512Kernels();
    }
    if ((level == SimdLevel::Avx512 || level == SimdLevel::Avx2) && HasAvx2()) {
        return &Avx2Kernels();
    }
    return nullptr;
}

template <typename T>
T* Aligned(std::vector<T>& v, std::size_t count) {
    constexpr std::size_t kAlign = 64;
    if (v.size() < count + kAlign / sizeof(T)) {
        v.resize(count + kAlign / sizeof(T));
    }
    auto p = reinterpret_cast<std::uintptr_t>(v.data());
    p = (p + kAlign - 1) & ~(kAlign - 1);
    return reinterpret_cast<T*>(p);
}

// One pair's A and B as internal type indices.
struct Mapped {
    const std::int32_t* aIdx;
    int a;
    const std::int32_t* bIdx;
    int b;
};

Mapped Map(const Scoring& scoring, const SequencePair& p, ScoreWork& w) {
    w.indices.resize(p.A.size() + p.B.size());
    std::int32_t* out = w.indices.data();
    for (const std::int32_t t : p.A) {
        *out++ = scoring.Index(t);
    }
    for (const std::int32_t t : p.B) {
        *out++ = scoring.Index(t);
    }
    return {w.indices.data(), static_cast<int>(p.A.size()), w.indices.data() + p.A.size(),
            static_cast<int>(p.B.size())};
}

double Scalar(const Scoring& scoring, AlignmentMode mode, const SequencePair& p, ScoreWork& w) {
    const Mapped m = Map(scoring, p, w);
    return ScoreScalar(scoring, mode, m.aIdx, m.a, m.bIdx, m.b, w.doubles);
}

// B's neumes as slots into the list of its distinct types.
StripedPair Slots(const Scoring& scoring, const Mapped& m, ScoreWork& w) {
    w.slotOfType.resize(scoring.Stride(), -1);
    w.types.clear();
    w.slots.resize(static_cast<std::size_t>(m.b));
    for (int j = 0; j < m.b; ++j) {
        std::int32_t& slot = w.slotOfType[static_cast<std::size_t>(m.bIdx[j])];
        if (slot < 0) {
            slot = static_cast<std::int32_t>(w.types.size());
            w.types.push_back(m.bIdx[j]);
        }
        w.slots[static_cast<std::size_t>(j)] = slot;
    }
    for (const std::int32_t t : w.types) {
        w.slotOfType[static_cast<std::size_t>(t)] = -1;
    }
    return {
        m.aIdx, m.a, m.bIdx, w.slots.data(), m.b, w.types.data(), static_cast<int>(w.types.size())};
}

double Striped(const VectorKernels& k, const Scoring& scoring, AlignmentMode mode,
               const SequencePair& pair, ScoreWork& w) {
    if (pair.A.empty()) {
        return Scalar(scoring, mode, pair, w);
    }
    const StripedPair p = Slots(scoring, Map(scoring, pair, w), w);
    double* work = Aligned(w.doubles, k.stripedWorkDoubles(p.a, p.typeCount));
    return k.scoreStriped(Raw(scoring), mode, p, work);
}

// Striped on the whole weights in lanes of `bits` (16 or 32), which the pair fits; A is not
// empty. The score as a whole number.
std::int64_t StripedWholeValue(const VectorKernels& k, int bits, const Scoring& scoring,
                               AlignmentMode mode, const SequencePair& pair, ScoreWork& w) {
    const StripedPair p = Slots(scoring, Map(scoring, pair, w), w);
    const int wide = bits == 16 ? 0 : 1;
    const std::size_t bytes = k.stripedWholeBytes[wide](p.a, p.typeCount);
    void* work = Aligned(w.wholes, (bytes + sizeof(std::int64_t) - 1) / sizeof(std::int64_t));
    return k.scoreStripedWhole[wide](Raw(scoring), mode, p, work);
}

double StripedWhole(const VectorKernels& k, int bits, const Scoring& scoring, AlignmentMode mode,
                    const SequencePair& pair, ScoreWork& w) {
    if (pair.A.empty()) {
        return Scalar(scoring, mode, pair, w);
    }
    return static_cast<double>(StripedWholeValue(k, bits, scoring, mode, pair, w)) *
           scoring.WholeStep();
}

// The engine's choice for one pair too long for a lane group: striped (on whole numbers
// where they fit, 16-bit lanes first where they are likely to) when A fills the lanes, else
// scalar.
double Single(const VectorKernels* k, const Scoring& scoring, AlignmentMode mode,
              const SequencePair& p, ScoreWork& w) {
    if (k == nullptr || p.A.size() < kStripedMinA) {
        return Scalar(scoring, mode, p, w);
    }
    const int bits = WholeLaneBits(scoring, mode, p.A.size(), p.B.size());
    if (bits == 32 && TriesWhole16(scoring, mode)) {
        const std::int64_t narrow = StripedWholeValue(*k, 16, scoring, mode, p, w);
        if (narrow <= Whole16Top(scoring)) {
            return static_cast<double>(narrow) * scoring.WholeStep();
        }
    }
    return bits != 0 ? StripedWhole(*k, bits, scoring, mode, p, w)
                     : Striped(*k, scoring, mode, p, w);
}

// Scores the pairs listed in order, lane group by lane group, on the whole weights in
// 16-bit lanes when `whole`, else on doubles.
void Lanes(const VectorKernels& k, const Scoring& scoring, AlignmentMode mode,
           std::span<const SequencePair> pairs, std::span<const std::size_t> order,
           std::span<double> scores, ScoreWork& w, bool whole) {
    const RawScoring raw = Raw(scoring);
    const auto width = static_cast<std::size_t>(whole ? k.laneWholeGroup : k.laneGroup);
    for (std::size_t g = 0; g < order.size(); g += width) {
        LaneGroup group;
        int amax = 0;
        int bmax = 0;
        const std::size_t end = std::min(order.size(), g + width);
        for (std::size_t q = g; q < end; ++q) {
            const SequencePair& p = pairs[order[q]];
            const int L = group.count++;
            group.A[L] = p.A.data();
            group.a[L] = static_cast<int>(p.A.size());
            group.B[L] = p.B.data();
            group.b[L] = static_cast<int>(p.B.size());
            amax = std::max(amax, group.a[L]);
            bmax = std::max(bmax, group.b[L]);
        }
        if (whole) {
            const std::size_t bytes = k.laneWholeBytes(amax, bmax);
            void* work = Aligned(w.wholes, (bytes + 7) / 8);
            std::int64_t wholeScores[kMaxLaneGroup];
            k.scoreLanesWhole16(raw, mode, group, wholeScores, work);
            for (int L = 0; L < group.count; ++L) {
                scores[order[g + static_cast<std::size_t>(L)]] =
                    static_cast<double>(wholeScores[L]) * scoring.WholeStep();
            }
            continue;
        }
        double* work = Aligned(w.doubles, k.laneWorkDoubles(amax, bmax));
        std::int32_t* ints = Aligned(w.ints, k.laneWorkInts(amax, bmax));
        double groupScores[kMaxLaneGroup];
        k.scoreLanes(raw, mode, group, groupScores, work, ints);
        for (int L = 0; L < group.count; ++L) {
            scores[order[g + static_cast<std::size_t>(L)]] = groupScores[L];
        }
    }
}

// w.order by A's length, then B's, both at most maxLength, keeping the order of equals: two
// passes of a counting sort, B's lengths first.
void SortBySize(std::span<const SequencePair> pairs, std::size_t maxLength, ScoreWork& w) {
    const auto pass = [&](bool sideA) {
        w.counts.assign(maxLength + 2, 0);
        const auto length = [&](std::size_t q) {
            return sideA ? pairs[q].A.size() : pairs[q].B.size();
        };
        for (const std::size_t q : w.order) {
            ++w.counts[length(q) + 1];
        }
        for (std::size_t k = 1; k < w.counts.size(); ++k) {
            w.counts[k] += w.counts[k - 1];
        }
        w.sorted.resize(w.order.size());
        for (const std::size_t q : w.order) {
            w.sorted[w.counts[length(q)]++] = q;
        }
        std::swap(w.order, w.sorted);
    };
    pass(false);
    pass(true);
}

}  // namespace

int WholeLaneBits(const Scoring& s, AlignmentMode mode, std::size_t a, std::size_t b) {
    if (!s.IsWhole()) {
        return 0;
    }
    // The largest magnitude of any value or sum: local values lie between 0 and what the
    // moves can gain (without negative costs only the aligned pairs gain, at most min(a, b)
    // of them); elsewhere every move of a path changes the value by at most the largest
    // weight. One weight more covers the sums before the maximum.
    const auto mag = static_cast<double>(s.WholeMaxMagnitude());
    const auto gain = static_cast<double>(s.WholeMaxGain());
    const auto da = static_cast<double>(a);
    const auto db = static_cast<double>(b);
    double top = 0.0;
    if (mode == AlignmentMode::Subsequences && !s.HasNegativeCost()) {
        top = std::min(da, db) * gain + mag;
    } else {
        top = (da + db + 1.0) * mag;
    }
    if (top <= 32000.0) {
        return 16;
    }
    return top <= static_cast<double>(1 << 28) ? 32 : 0;
}

bool FitsWholeLanes(const Scoring& scoring, AlignmentMode mode, std::size_t amax,
                    std::size_t bmax) {
    // Padded cells of local mode take part in the best, which negative costs could raise.
    return (mode != AlignmentMode::Subsequences || !scoring.HasNegativeCost()) &&
           WholeLaneBits(scoring, mode, amax, bmax) == 16;
}

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

bool HasAvx512() {
    static const bool has =
        __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && HasAvx2();
    return has;
}

void ScoreOnPath(ScorePath path, SimdLevel level, const Scoring& scoring, AlignmentMode mode,
                 std::span<const SequencePair> pairs, std::span<double> scores, ScoreWork& w) {
    for (const SequencePair& p : pairs) {
        CheckLength(p.A.size());
        CheckLength(p.B.size());
    }
    const VectorKernels* k = KernelsFor(level);
    if (path != ScorePath::Scalar &&
        (k == nullptr || (level == SimdLevel::Avx512 && !HasAvx512()))) {
        throw std::logic_error("this processor lacks the instructions of that path");
    }
    if (path == ScorePath::Lanes || path == ScorePath::LanesWhole16) {
        if (!TableFitsLanes(scoring)) {
            throw std::logic_error("too many neume types for the lane path");
        }
        const bool whole = path == ScorePath::LanesWhole16;
        w.order.resize(pairs.size());
        for (std::size_t q = 0; q < pairs.size(); ++q) {
            w.order[q] = q;
            if (whole && !FitsWholeLanes(scoring, mode, pairs[q].A.size(), pairs[q].B.size())) {
                throw std::logic_error("the pair's values do not fit the lanes of that path");
            }
        }
        Lanes(*k, scoring, mode, pairs, w.order, scores, w, whole);
        return;
    }
    for (std::size_t q = 0; q < pairs.size(); ++q) {
        const SequencePair& p = pairs[q];
        switch (path) {
            case ScorePath::Striped:
                scores[q] = Striped(*k, scoring, mode, p, w);
                break;
            case ScorePath::StripedWhole16:
            case ScorePath::StripedWhole32: {
                const int bits = path == ScorePath::StripedWhole16 ? 16 : 32;
                const int fits = WholeLaneBits(scoring, mode, p.A.size(), p.B.size());
                if (fits == 0 || fits > bits) {
                    throw std::logic_error("the pair's values do not fit the lanes of that path");
                }
                scores[q] = StripedWhole(*k, bits, scoring, mode, p, w);
                break;
            }
            default:
                scores[q] = Scalar(scoring, mode, p, w);
                break;
        }
    }
}

void ScoreManyPairs(SimdLevel level, const Scoring& scoring, AlignmentMode mode,
                    std::span<const SequencePair> pairs, std::span<double> scores, ScoreWork& w) {
    const VectorKernels* k = KernelsFor(level);
    const auto single = [&](std::size_t q) { scores[q] = Single(k, scoring, mode, pairs[q], w); };
    const bool lanes = k != nullptr && TableFitsLanes(scoring);
    w.order.clear();
    for (std::size_t q = 0; q < pairs.size(); ++q) {
        const SequencePair& p = pairs[q];
        CheckLength(p.A.size());
        CheckLength(p.B.size());
        const auto laneMax = static_cast<std::size_t>(lanes ? k->laneMaxLength : 0);
        if (p.A.size() <= laneMax && p.B.size() <= laneMax) {
            w.order.push_back(q);
        } else {
            single(q);
        }
    }
    if (k == nullptr || 2 * w.order.size() < static_cast<std::size_t>(k->laneGroup)) {
        for (const std::size_t q : w.order) {
            single(q);
        }
        return;
    }
    // Pairs of like sizes share a group, so that little of a group is padding.
    SortBySize(pairs, static_cast<std::size_t>(k->laneMaxLength), w);
    std::size_t amax = 0;
    std::size_t bmax = 0;
    for (const std::size_t q : w.order) {
        amax = std::max(amax, pairs[q].A.size());
        bmax = std::max(bmax, pairs[q].B.size());
    }
    Lanes(*k, scoring, mode, pairs, w.order, scores, w, FitsWholeLanes(scoring, mode, amax, bmax));
}

}  // namespace tesselo::alignment::detail
