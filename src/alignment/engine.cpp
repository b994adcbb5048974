#include "alignment/engine.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <type_traits>

#include "alignment/detail/cell.h"
#include "alignment/detail/kernels.h"

namespace tesselo::alignment {
namespace {

constexpr double kMinusInfinity = -std::numeric_limits<double>::infinity();
constexpr std::size_t kBarReadPast = 16;
// A row of a recomputation runs on the vector rows from this many candidate columns on.
constexpr int kWideRun = 24;

int CheckedLength(std::size_t size) {
    if (size > static_cast<std::size_t>(std::numeric_limits<int>::max() / 2)) {
        throw std::length_error("sequence too long to align");
    }
    return static_cast<int>(size);
}

// Which diagonal moves a row of the full tables bars: none (compS), those into masked
// cells, or those into columns that hold a masked cell.
enum class RowBarring { None, MaskedCells, MaskedColumns };

// The arithmetic of a table of values V: doubles, or whole numbers summed in 32 bits (every
// value and sum lies well inside them, see WholeLaneBits). Low stands for minus infinity.
template <class V>
struct Arith {
    using A = std::int32_t;
    static constexpr A kLow = -(1 << 30);
};
template <>
struct Arith<double> {
    using A = double;
    static constexpr A kLow = kMinusInfinity;
};

// One row of the full tables. Returns the row's first best cell.
template <bool kLocal, RowBarring kBarring, class V, class A = typename Arith<V>::A>
void FillRow(const V* up, V* cur, std::uint8_t* from, const A* simRow, const std::int32_t* bIdx,
             const A* cb, A ca, int b, const std::uint8_t* maskRow,
             const std::uint8_t* columnMasked, A& rowMax, int& rowArg) {
    A zero{};
    if constexpr (std::is_same_v<A, double>) {
        zero = detail::OpaqueZero();
    }
    A left = cur[0];
    A best = left;
    int arg = 0;
    for (int j = 1; j <= b; ++j) {
        A d = static_cast<A>(up[j - 1]) + simRow[bIdx[j]];
        if constexpr (kBarring == RowBarring::MaskedCells) {
            if (maskRow[j - 1] != 0) {
                d = Arith<V>::kLow;
            }
        } else if constexpr (kBarring == RowBarring::MaskedColumns) {
            if (columnMasked[j] != 0) {
                d = Arith<V>::kLow;
            }
        }
        const detail::CellValue<A> c =
            detail::BestOfThree<kLocal>(d, static_cast<A>(up[j]) - ca, left - cb[j], zero);
        cur[j] = static_cast<V>(c.value);
        from[j] = c.from;
        left = c.value;
        if constexpr (kLocal) {
            if (c.value > best) {
                best = c.value;
                arg = j;
            }
        }
    }
    rowMax = best;
    rowArg = arg;
}

// Rows i and i + 1 of compS's tables on doubles, cell j of both in one step: each cell
// takes the same operations as in FillRow, and the second row's chain of moves from the
// left runs beside the first's instead of after it, which a processor overlaps.
template <bool kLocal>
void FillTwoRows(const double* up, double* cur1, double* cur2, std::uint8_t* from1,
                 std::uint8_t* from2, const double* sim1, const double* sim2,
                 const std::int32_t* bIdx, const double* cb, double ca1, double ca2, int b,
                 double& rowMax1, int& rowArg1, double& rowMax2, int& rowArg2) {
    const double zero = detail::OpaqueZero();
    double left1 = cur1[0];
    double left2 = cur2[0];
    double best1 = left1;
    double best2 = left2;
    int arg1 = 0;
    int arg2 = 0;
    for (int j = 1; j <= b; ++j) {
        const std::int32_t t = bIdx[j];
        const double cbj = cb[j];
        const detail::CellValue<double> c1 =
            detail::BestOfThree<kLocal>(up[j - 1] + sim1[t], up[j] - ca1, left1 - cbj, zero);
        cur1[j] = c1.value;
        from1[j] = c1.from;
        const detail::CellValue<double> c2 =
            detail::BestOfThree<kLocal>(left1 + sim2[t], c1.value - ca2, left2 - cbj, zero);
        cur2[j] = c2.value;
        from2[j] = c2.from;
        left1 = c1.value;
        left2 = c2.value;
        if constexpr (kLocal) {
            if (c1.value > best1) {
                best1 = c1.value;
                arg1 = j;
            }
            if (c2.value > best2) {
                best2 = c2.value;
                arg2 = j;
            }
        }
    }
    rowMax1 = best1;
    rowArg1 = arg1;
    rowMax2 = best2;
    rowArg2 = arg2;
}

template <bool kLocal, class V, class A>
void FillRowBarring(RowBarring barring, const V* up, V* cur, std::uint8_t* from, const A* simRow,
                    const std::int32_t* bIdx, const A* cb, A ca, int b, const std::uint8_t* maskRow,
                    const std::uint8_t* columnMasked, A& rowMax, int& rowArg) {
    switch (barring) {
        case RowBarring::MaskedCells:
            FillRow<kLocal, RowBarring::MaskedCells, V>(up, cur, from, simRow, bIdx, cb, ca, b,
                                                        maskRow, columnMasked, rowMax, rowArg);
            return;
        case RowBarring::MaskedColumns:
            FillRow<kLocal, RowBarring::MaskedColumns, V>(up, cur, from, simRow, bIdx, cb, ca, b,
                                                          maskRow, columnMasked, rowMax, rowArg);
            return;
        case RowBarring::None:
            break;
    }
    FillRow<kLocal, RowBarring::None, V>(up, cur, from, simRow, bIdx, cb, ca, b, maskRow,
                                         columnMasked, rowMax, rowArg);
}

RowBarring BarringOf(std::optional<MaskRule> rule) {
    if (!rule) {
        return RowBarring::None;
    }
    return *rule == MaskRule::BarAlignedCells ? RowBarring::MaskedCells : RowBarring::MaskedColumns;
}

}  // namespace

SimdLevel SupportedSimdLevel() {
    if (detail::HasAvx512()) {
        return SimdLevel::Avx512;
    }
    return detail::HasAvx2() ? SimdLevel::Avx2 : SimdLevel::Scalar;
}

const char* SimdLevelName(SimdLevel level) {
    switch (level) {
        case SimdLevel::Scalar:
            return "scalar";
        case SimdLevel::Avx2:
            return "avx2";
        case SimdLevel::Avx512:
            return "avx512";
        case SimdLevel::Auto:
            break;
    }
    return "auto";
}

AlignmentEngine::AlignmentEngine(SimdLevel level)
    : level_(std::min(level, SupportedSimdLevel())),
      scoreWork_(std::make_unique<detail::ScoreWork>()) {}

AlignmentEngine::~AlignmentEngine() = default;
AlignmentEngine::AlignmentEngine(AlignmentEngine&&) noexcept = default;
AlignmentEngine& AlignmentEngine::operator=(AlignmentEngine&&) noexcept = default;

template <>
double* AlignmentEngine::Table<double>() {
    return m_.data();
}
template <>
std::int16_t* AlignmentEngine::Table<std::int16_t>() {
    return m16_.data();
}
template <>
std::int32_t* AlignmentEngine::Table<std::int32_t>() {
    return m32_.data();
}
template <class V>
const V* AlignmentEngine::Table() const {
    return const_cast<AlignmentEngine*>(this)->Table<V>();
}

double AlignmentEngine::M(int i, int j) const {
    switch (values_) {
        case Values::Whole16:
            return static_cast<double>(m16_[Cell(i, j)]) * scoring_->WholeStep();
        case Values::Whole32:
            return static_cast<double>(m32_[Cell(i, j)]) * scoring_->WholeStep();
        case Values::Doubles:
            break;
    }
    return m_[Cell(i, j)];
}

void AlignmentEngine::SizeMatrices(int a, int b) {
    if (a < 0 || b < 0) {
        throw std::invalid_argument("negative sequence length");
    }
    a_ = a;
    b_ = b;
    const std::size_t cells = static_cast<std::size_t>(a + 1) * static_cast<std::size_t>(b + 1);
    values_ = Values::Doubles;
    m_.assign(cells, 0.0);
    t_.assign(cells, 0);
    mask_.assign(static_cast<std::size_t>(a) * static_cast<std::size_t>(b), 0);
    columnMasked_.assign(static_cast<std::size_t>(b) + 1, 0);
    columnBarred_.assign(static_cast<std::size_t>(b) + 1, 0);
    pending_.clear();
    computed_ = false;
}

void AlignmentEngine::Prepare(std::span<const std::int32_t> A, std::span<const std::int32_t> B,
                              const Scoring& scoring, AlignmentMode mode) {
    const int a = CheckedLength(A.size());
    const int b = CheckedLength(B.size());
    a_ = a;
    b_ = b;
    scoring_ = &scoring;
    mode_ = mode;
    const auto ua = static_cast<std::size_t>(a);
    const auto ub = static_cast<std::size_t>(b);
    aIdx_.resize(ua + 1);
    ca_.resize(ua + 1);
    bIdx_.resize(ub + 1);
    cb_.resize(ub + 1);
    aIdx_[0] = bIdx_[0] = 0;
    ca_[0] = cb_[0] = 0.0;
    for (std::size_t i = 1; i <= ua; ++i) {
        aIdx_[i] = scoring.Index(A[i - 1]);
        ca_[i] = scoring.Cost(aIdx_[i]);
    }
    for (std::size_t j = 1; j <= ub; ++j) {
        bIdx_[j] = scoring.Index(B[j - 1]);
        cb_[j] = scoring.Cost(bIdx_[j]);
    }
    const std::size_t cells = (ua + 1) * (ub + 1);
    const int bits = detail::WholeTableBits(level_, scoring, mode, a, b);
    // Where the values could leave 16 bits only in the worst case, 16 bits are tried first.
    const bool narrow = bits == 16 || (bits == 32 && detail::TriesWhole16(scoring, mode));
    values_ = narrow ? Values::Whole16 : bits == 32 ? Values::Whole32 : Values::Doubles;
    if (values_ != Values::Doubles) {
        const std::int32_t* costs = scoring.WholeCosts();
        caWhole_.resize(ua + 1);
        cbWhole_.resize(ub + 1);
        caWhole_[0] = cbWhole_[0] = 0;
        for (std::size_t i = 1; i <= ua; ++i) {
            caWhole_[i] = costs[aIdx_[i]];
        }
        for (std::size_t j = 1; j <= ub; ++j) {
            cbWhole_[j] = costs[bIdx_[j]];
        }
    }
    SizeValues();
    // The vector rows read and write whole steps of 16 cells.
    t_.resize(cells + kBarReadPast);
    // The vector rows read the bars 16 bytes at a time.
    mask_.assign(ua * ub + kBarReadPast, 0);
    columnMasked_.assign(ub + 1 + kBarReadPast, 0);
    columnBarred_.assign(ub + 1 + kBarReadPast, 0);
    rowMax_.resize(ua + 1);
    rowArg_.resize(ua + 1);
    pending_.clear();
    tablesRule_.reset();
    computed_ = true;
}

void AlignmentEngine::SizeValues() {
    const std::size_t cells = static_cast<std::size_t>(a_ + 1) * static_cast<std::size_t>(b_ + 1);
    // The vector kernels read up to 16 entries past a row's last cell.
    constexpr std::size_t kReadPast = 16;
    switch (values_) {
        case Values::Whole16:
            m16_.resize(cells + kReadPast);
            return;
        case Values::Whole32:
            m32_.resize(cells + kReadPast);
            return;
        case Values::Doubles:
            break;
    }
    m_.resize(cells);
}

template <class V>
void AlignmentEngine::ComputeBorders() {
    using A = typename Arith<V>::A;
    const bool global = mode_ == AlignmentMode::AlignAll;
    V* m = Table<V>();
    const auto cost = [this](bool sideA, int k) -> A {
        const auto u = static_cast<std::size_t>(k);
        if constexpr (std::is_same_v<A, double>) {
            return sideA ? ca_[u] : cb_[u];
        } else {
            return sideA ? caWhole_[u] : cbWhole_[u];
        }
    };
    m[0] = 0;
    t_[0] = kStart;
    for (int j = 1; j <= b_; ++j) {
        m[Cell(0, j)] =
            global ? static_cast<V>(static_cast<A>(m[Cell(0, j - 1)]) - cost(false, j)) : V{};
        t_[Cell(0, j)] = global ? kGapInA : kStart;
    }
    for (int i = 1; i <= a_; ++i) {
        m[Cell(i, 0)] =
            global ? static_cast<V>(static_cast<A>(m[Cell(i - 1, 0)]) - cost(true, i)) : V{};
        t_[Cell(i, 0)] = global ? kGapInB : kStart;
    }
    rowMax_[0] = 0.0;
    rowArg_[0] = 0;
}

void AlignmentEngine::ComputeAll(std::optional<MaskRule> rule) {
    switch (values_) {
        case Values::Whole16:
            ComputeBorders<std::int16_t>();
            // Without a mask the rows fill on the vector kernels.
            if (!rule) {
                const std::int32_t top = detail::FillTablesWhole16(
                    level_, *scoring_, mode_, aIdx_.data(), a_, bIdx_.data(), b_, m16_.data(),
                    t_.data(), rowMax_.data(), rowArg_.data(), scoreWork_->tables);
                if (top <= detail::Whole16Top(*scoring_) ||
                    detail::WholeTableBits(level_, *scoring_, mode_, a_, b_) != 32) {
                    return;
                }
                // Tried in 16 bits, the values came near their top: 32 bits.
                values_ = Values::Whole32;
                SizeValues();
                ComputeAll(rule);
                return;
            }
            ComputeRows<std::int16_t>(rule);
            return;
        case Values::Whole32:
            ComputeBorders<std::int32_t>();
            if (!rule) {
                detail::FillTablesWhole32(level_, *scoring_, mode_, aIdx_.data(), a_, bIdx_.data(),
                                          b_, m32_.data(), t_.data(), rowMax_.data(),
                                          rowArg_.data(), scoreWork_->tables);
                return;
            }
            ComputeRows<std::int32_t>(rule);
            return;
        case Values::Doubles:
            break;
    }
    ComputeBorders<double>();
    ComputeRows<double>(rule);
}

// The rows on the scalar path, under the mask rule if any.
template <class V>
void AlignmentEngine::ComputeRows(std::optional<MaskRule> rule) {
    using A = typename Arith<V>::A;
    const bool local = mode_ == AlignmentMode::Subsequences;
    const RowBarring barring = BarringOf(rule);
    V* m = Table<V>();
    int i = 1;
    if constexpr (std::is_same_v<V, double>) {
        if (!rule) {
            auto two = local ? FillTwoRows<true> : FillTwoRows<false>;
            for (; i + 1 <= a_; i += 2) {
                const auto ui = static_cast<std::size_t>(i);
                two(m + Cell(i - 1, 0), m + Cell(i, 0), m + Cell(i + 1, 0), t_.data() + Cell(i, 0),
                    t_.data() + Cell(i + 1, 0), scoring_->Row(aIdx_[ui]),
                    scoring_->Row(aIdx_[ui + 1]), bIdx_.data(), cb_.data(), ca_[ui], ca_[ui + 1],
                    b_, rowMax_[ui], rowArg_[ui], rowMax_[ui + 1], rowArg_[ui + 1]);
            }
        }
    }
    for (; i <= a_; ++i) {
        const auto ui = static_cast<std::size_t>(i);
        const std::uint8_t* maskRow = b_ > 0 ? mask_.data() + MaskCell(i, 1) : nullptr;
        auto fill = local ? FillRowBarring<true, V, A> : FillRowBarring<false, V, A>;
        A rowMax{};
        if constexpr (std::is_same_v<A, double>) {
            fill(barring, m + Cell(i - 1, 0), m + Cell(i, 0), t_.data() + Cell(i, 0),
                 scoring_->Row(aIdx_[ui]), bIdx_.data(), cb_.data(), ca_[ui], b_, maskRow,
                 columnMasked_.data(), rowMax, rowArg_[ui]);
            rowMax_[ui] = rowMax;
        } else if (!(rule && b_ > 0)) {
            const std::int32_t* simRow =
                scoring_->WholeTable() + static_cast<std::size_t>(aIdx_[ui]) * scoring_->Stride();
            fill(barring, m + Cell(i - 1, 0), m + Cell(i, 0), t_.data() + Cell(i, 0), simRow,
                 bIdx_.data(), cbWhole_.data(), caWhole_[ui], b_, maskRow, columnMasked_.data(),
                 rowMax, rowArg_[ui]);
            rowMax_[ui] = static_cast<double>(rowMax) * scoring_->WholeStep();
        } else {
            // Under a mask the whole rows run on the vector kernels, with the bars.
            const detail::WholeRowRun run{i,
                                          aIdx_[ui],
                                          b_,
                                          1,
                                          b_,
                                          BarsOf(*rule, i),
                                          t_.data(),
                                          rowMax_.data() + ui,
                                          rowArg_.data() + ui,
                                          nullptr,
                                          nullptr};
            if constexpr (std::is_same_v<V, std::int16_t>) {
                detail::FillWholeRun16(level_, *scoring_, mode_, run, m, scoreWork_->tables);
            } else {
                detail::FillWholeRun32(level_, *scoring_, mode_, run, m, scoreWork_->tables);
            }
        }
    }
}

const std::uint8_t* AlignmentEngine::BarsOf(MaskRule rule, int i) const {
    return rule == MaskRule::BarAlignedCells ? mask_.data() + MaskCell(i, 1)
                                             : columnMasked_.data() + 1;
}

BestAlignment AlignmentEngine::compS(std::span<const std::int32_t> A,
                                     std::span<const std::int32_t> B, const Scoring& scoring,
                                     AlignmentMode mode) {
    Prepare(A, B, scoring, mode);
    ComputeAll(std::nullopt);
    return FindBest();
}

UnravelResult AlignmentEngine::unravel(int endA, int endB, AlignmentPairs& pairs, int offsetA,
                                       int offsetB) {
    if (!computed_) {
        throw std::logic_error("unravel before compS");
    }
    if (endA < 0 || endA > a_ || endB < 0 || endB > b_) {
        throw std::out_of_range("the end cell lies outside the tables");
    }
    pairs.clear();
    pairs.reserve(static_cast<std::size_t>(a_) + static_cast<std::size_t>(b_));
    UnravelResult result;
    int i = endA;
    int j = endB;
    for (;;) {
        const std::uint8_t from = t_[Cell(i, j)];
        if (from == kDiagonal) {
            pairs.push_back({i + offsetA, j + offsetB});
            std::uint8_t& m = mask_[MaskCell(i, j)];
            if (m == 0) {
                m = 1;
                columnMasked_[static_cast<std::size_t>(j)] = 1;
                pending_.push_back({i, j});
            }
            result.r1 = i;
            result.r2 = j;
            --i;
            --j;
        } else if (from == kGapInB) {
            pairs.push_back({i + offsetA, 0});
            --i;
        } else if (from == kGapInA) {
            pairs.push_back({0, j + offsetB});
            --j;
        } else {
            break;
        }
    }
    result.count = static_cast<int>(pairs.size());
    return result;
}

BestAlignment AlignmentEngine::recompS(int r1, int r2, MaskRule rule) {
    // (r1, r2) is where the cells masked by the last unravel begin; the pending list holds
    // them all (and any masked by earlier unravels since the last computation), so the
    // recomputation starts from the list.
    static_cast<void>(r1);
    static_cast<void>(r2);
    if (!computed_) {
        throw std::logic_error("recompS before compS");
    }
    if (rule != MaskRule::BarAlignedCells && rule != MaskRule::BarMaskedColumns) {
        throw std::invalid_argument("recompS: unknown mask rule");
    }
    if (tablesRule_ && *tablesRule_ != rule) {
        ComputeAll(rule);
    } else {
        RecomputeChanged(rule);
    }
    tablesRule_ = rule;
    columnBarred_ = columnMasked_;
    pending_.clear();
    BestAlignment best = FindBest();
    if (!HasAlignedPair(best.endA, best.endB)) {
        best.score = kMinusInfinity;
    }
    return best;
}

template <class V>
bool AlignmentEngine::RecomputeCell(int i, int j, MaskRule rule) {
    using A = typename Arith<V>::A;
    const auto ui = static_cast<std::size_t>(i);
    const auto uj = static_cast<std::size_t>(j);
    V* m = Table<V>();
    const bool barred =
        rule == MaskRule::BarAlignedCells ? mask_[MaskCell(i, j)] != 0 : columnMasked_[uj] != 0;
    A sim{};
    A ca{};
    A cb{};
    if constexpr (std::is_same_v<A, double>) {
        sim = scoring_->Row(aIdx_[ui])[bIdx_[uj]];
        ca = ca_[ui];
        cb = cb_[uj];
    } else {
        sim = scoring_->WholeTable()[static_cast<std::size_t>(aIdx_[ui]) * scoring_->Stride() +
                                     static_cast<std::size_t>(bIdx_[uj])];
        ca = caWhole_[ui];
        cb = cbWhole_[uj];
    }
    const A d = barred ? Arith<V>::kLow : static_cast<A>(m[Cell(i - 1, j - 1)]) + sim;
    const A u = static_cast<A>(m[Cell(i - 1, j)]) - ca;
    const A l = static_cast<A>(m[Cell(i, j - 1)]) - cb;
    const detail::CellValue<A> c = mode_ == AlignmentMode::Subsequences
                                       ? detail::BestOfThree<true>(d, u, l, A{})
                                       : detail::BestOfThree<false>(d, u, l, A{});
    V& cell = m[Cell(i, j)];
    const auto value = static_cast<V>(c.value);
    const bool changed = cell != value;
    cell = value;
    t_[Cell(i, j)] = c.from;
    return changed;
}

void AlignmentEngine::RecomputeChanged(MaskRule rule) {
    switch (values_) {
        case Values::Whole16:
            RecomputeChangedOf<std::int16_t>(rule);
            return;
        case Values::Whole32:
            RecomputeChangedOf<std::int32_t>(rule);
            return;
        case Values::Doubles:
            break;
    }
    RecomputeChangedOf<double>(rule);
}

// The recomputation sweeps the rows from the first masked cell down. A cell can change only
// when the mask changed its diagonal move (a seed) or when one of its three predecessors
// changed, so each row recomputes the seeds of the row, the cells below and below-right of
// the previous row's changed cells, and then to the right for as long as values change.
// The sweep of a row ends where the recomputed values meet the old ones; the rows end when
// no cell changed and no seed is left.
template <class V>
void AlignmentEngine::RecomputeChangedOf(MaskRule rule) {
    seeds_.clear();
    if (rule == MaskRule::BarAlignedCells) {
        seeds_ = pending_;
    } else {
        // A newly barred column changes only the cells that took the diagonal.
        for (const CellRef& p : pending_) {
            auto& barred = columnBarred_[static_cast<std::size_t>(p.j)];
            if (barred != 0) {
                continue;
            }
            barred = 1;
            for (int i = 1; i <= a_; ++i) {
                if (t_[Cell(i, p.j)] == kDiagonal) {
                    seeds_.push_back({i, p.j});
                }
            }
        }
    }
    if (seeds_.empty()) {
        return;
    }
    std::sort(seeds_.begin(), seeds_.end(), [](const CellRef& x, const CellRef& y) {
        return x.i != y.i ? x.i < y.i : x.j < y.j;
    });
    const bool local = mode_ == AlignmentMode::Subsequences;
    candidate_.assign(static_cast<std::size_t>(b_) + 2, 0);
    changedPrev_.clear();
    std::size_t nextSeed = 0;
    for (int i = seeds_.front().i; i <= a_; ++i) {
        if (changedPrev_.empty()) {
            if (nextSeed == seeds_.size()) {
                break;
            }
            i = std::max(i, seeds_[nextSeed].i);
        }
        int lo = b_ + 1;
        int hi = 0;
        const auto mark = [&](int j) {
            if (j <= b_) {
                candidate_[static_cast<std::size_t>(j)] = 1;
                lo = std::min(lo, j);
                hi = std::max(hi, j);
            }
        };
        for (int c : changedPrev_) {
            mark(c);
            mark(c + 1);
        }
        for (; nextSeed < seeds_.size() && seeds_[nextSeed].i == i; ++nextSeed) {
            mark(seeds_[nextSeed].j);
        }
        changedCur_.clear();
        bool rowMaxChanged = false;
        if constexpr (!std::is_same_v<V, double>) {
            if (hi - lo + 1 >= kWideRun) {
                // A wide run on the vector rows, from the start of the step that holds lo.
                constexpr int kStep = std::is_same_v<V, std::int16_t> ? 16 : 8;
                std::fill(candidate_.begin() + lo, candidate_.begin() + hi + 1, 0);
                changedCur_.resize(static_cast<std::size_t>(b_) + 1);
                int count = 0;
                const detail::WholeRowRun run{i,         aIdx_[static_cast<std::size_t>(i)],
                                              b_,        (lo - 1) / kStep * kStep + 1,
                                              hi,        BarsOf(rule, i),
                                              t_.data(), nullptr,
                                              nullptr,   changedCur_.data(),
                                              &count};
                if constexpr (std::is_same_v<V, std::int16_t>) {
                    detail::FillWholeRun16(level_, *scoring_, mode_, run, Table<V>(),
                                           scoreWork_->tables);
                } else {
                    detail::FillWholeRun32(level_, *scoring_, mode_, run, Table<V>(),
                                           scoreWork_->tables);
                }
                changedCur_.resize(static_cast<std::size_t>(count));
                const int arg = rowArg_[static_cast<std::size_t>(i)];
                if (local &&
                    std::find(changedCur_.begin(), changedCur_.end(), arg) != changedCur_.end()) {
                    RescanRow<V>(i);
                }
                std::swap(changedPrev_, changedCur_);
                continue;
            }
        }
        bool leftChanged = false;
        for (int j = lo; j <= b_; ++j) {
            std::uint8_t& isCandidate = candidate_[static_cast<std::size_t>(j)];
            if (isCandidate == 0 && !leftChanged) {
                if (j > hi) {
                    break;
                }
                continue;
            }
            isCandidate = 0;
            leftChanged = RecomputeCell<V>(i, j, rule);
            if (leftChanged) {
                changedCur_.push_back(j);
                if (local && j == rowArg_[static_cast<std::size_t>(i)]) {
                    rowMaxChanged = true;
                }
            }
        }
        if (rowMaxChanged) {
            RescanRow<V>(i);
        }
        std::swap(changedPrev_, changedCur_);
    }
}

template <class V>
void AlignmentEngine::RescanRow(int i) {
    const V* row = Table<V>() + Cell(i, 0);
    V best = row[0];
    int arg = 0;
    for (int j = 1; j <= b_; ++j) {
        if (row[j] > best) {
            best = row[j];
            arg = j;
        }
    }
    rowMax_[static_cast<std::size_t>(i)] = std::is_same_v<V, double>
                                               ? static_cast<double>(best)
                                               : static_cast<double>(best) * scoring_->WholeStep();
    rowArg_[static_cast<std::size_t>(i)] = arg;
}

BestAlignment AlignmentEngine::FindBest() const {
    if (mode_ == AlignmentMode::AlignAll) {
        return {b_, a_, M(a_, b_)};
    }
    BestAlignment best{0, 0, kMinusInfinity};
    const auto consider = [&best](int i, int j, double v) {
        if (v > best.score) {
            best = {j, i, v};
        }
    };
    if (mode_ == AlignmentMode::FreeEnd) {
        // The last column above the last row, then the last row, in row-major order.
        for (int i = 0; i < a_; ++i) {
            consider(i, b_, M(i, b_));
        }
        for (int j = 0; j <= b_; ++j) {
            consider(a_, j, M(a_, j));
        }
        return best;
    }
    for (int i = 0; i <= a_; ++i) {
        consider(i, rowArg_[static_cast<std::size_t>(i)], rowMax_[static_cast<std::size_t>(i)]);
    }
    return best;
}

bool AlignmentEngine::HasAlignedPair(int endA, int endB) const {
    int i = endA;
    int j = endB;
    for (;;) {
        const std::uint8_t from = t_[Cell(i, j)];
        if (from == kDiagonal) {
            return true;
        }
        if (from == kGapInB) {
            --i;
        } else if (from == kGapInA) {
            --j;
        } else {
            return false;
        }
    }
}

double AlignmentEngine::Score(std::span<const std::int32_t> A, std::span<const std::int32_t> B,
                              const Scoring& scoring, AlignmentMode mode) {
    const SequencePair pair{A, B};
    double score = 0.0;
    detail::ScoreManyPairs(level_, scoring, mode, {&pair, 1}, {&score, 1}, *scoreWork_);
    return score;
}

void AlignmentEngine::ScoreBatch(std::span<const SequencePair> pairs, const Scoring& scoring,
                                 AlignmentMode mode, std::span<double> scores) {
    if (scores.size() < pairs.size()) {
        throw std::invalid_argument("fewer scores than pairs");
    }
    detail::ScoreManyPairs(level_, scoring, mode, pairs, scores, *scoreWork_);
}

}  // namespace tesselo::alignment
