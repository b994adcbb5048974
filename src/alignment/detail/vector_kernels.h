// The vector kernels, written once over a set of vector operations (Ops) and compiled in one
// file per instruction set. Include only from those files: everything here has internal
// linkage, and nothing from the standard library is used, so that no code compiled for one
// instruction set can be shared with another.
//
// Every cell is computed from the same three moves as in the scalar path, with the same
// operations: d = diagonal + similarity, u = above - cost of A's neume, l = left - cost of
// B's neume, the value the largest of them (and of 0 in local mode). The maximum is exact,
// so the order in which the three meet does not change the value, and every kernel gives
// the scalar path's scores bit for bit.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "alignment/detail/simd_kernels.h"

namespace tesselo::alignment::detail {
namespace {

constexpr double kInf = __builtin_inf();

inline double AllBits() {
    const std::uint64_t ones = ~std::uint64_t{0};
    double d;
    __builtin_memcpy(&d, &ones, sizeof d);
    return d;
}

inline int TypeOf(std::int32_t t, int n) { return t >= 1 && t <= n ? t : 0; }

// K vectors of Ops::kLanes lanes taken as one.
template <class Ops, int K>
struct Wide {
    using V = typename Ops::V;
    static constexpr int kWidth = Ops::kLanes * K;
    V r[K];

    static Wide Load(const double* p) {
        Wide x;
        for (int v = 0; v < K; ++v) {
            x.r[v] = Ops::Load(p + Ops::kLanes * v);
        }
        return x;
    }
    void Store(double* p) const {
        for (int v = 0; v < K; ++v) {
            Ops::Store(p + Ops::kLanes * v, r[v]);
        }
    }
    static Wide Set1(double x) {
        Wide w;
        for (int v = 0; v < K; ++v) {
            w.r[v] = Ops::Set1(x);
        }
        return w;
    }
    // Lane L takes lane L - 1; lane 0 takes `in`.
    Wide ShiftIn(double in) const {
        Wide y;
        const V first = Ops::Set1(in);
        for (int v = 0; v < K; ++v) {
            y.r[v] = Ops::ShiftIn(r[v], v == 0 ? first : r[v - 1]);
        }
        return y;
    }
};

// ---------------------------------------------------------------------------------------
// Pairs side by side: lane L of the K vectors holds pair L, rows and columns padded to the
// longest of the group with the pad type (never aligned, infinite cost), so that padded
// cells never feed a real one. Rows are swept one by one; the K vectors of a step are
// independent, which hides the latency of the chain along the row. With costs of 0 or more
// the padded cells of local mode stay 0; with negative costs they can grow, and the best is
// then taken through masks of the real cells.

// The most rows a band of a lane group sweeps at once.
constexpr int kMaxBand = 4;

template <int W>
struct LaneLayout {
    double* h;             // (bmax + 1) x W: the current row
    double* band;          // kMaxBand x (bmax + 1) x W: the rows of a band, outside local mode
    double* cb;            // (bmax + 1) x W: cost of B's neume j
    double* colValid;      // (bmax + 1) x W: all bits set where j <= b of the lane
    double* ca;            // amax x W: cost of A's neume i
    double* rowValid;      // amax x W
    std::int32_t* colIdx;  // (bmax + 1) x W: B's type
    std::int32_t* rowOff;  // amax x W: A's type times the stride
    std::int32_t* stage;   // W x (bmax + amax): each lane's B and A, mapped

    static std::size_t Doubles(int amax, int bmax) {
        return ((3 + kMaxBand) * static_cast<std::size_t>(bmax + 1) +
                2 * static_cast<std::size_t>(amax)) *
               W;
    }
    static std::size_t Ints(int amax, int bmax) {
        return (2 * static_cast<std::size_t>(bmax + 1) + 2 * static_cast<std::size_t>(amax)) * W;
    }
    LaneLayout(int amax, int bmax, double* work, std::int32_t* ints) {
        const std::size_t cols = static_cast<std::size_t>(bmax + 1) * W;
        const std::size_t rows = static_cast<std::size_t>(amax) * W;
        h = work;
        band = h + cols;
        cb = band + kMaxBand * cols;
        colValid = cb + cols;
        ca = colValid + cols;
        rowValid = ca + rows;
        colIdx = ints;
        rowOff = ints + cols;
        stage = rowOff + rows;
    }
};

// Rows i .. i + R - 1 of a lane group, swept together column by column: each row takes the
// cell above straight from the row before it in the registers, so the band shares the
// loads of B's types and costs and stores only its last row (and, outside local mode, every
// row into the band buffer for the end cells).
template <class Ops, int K, AlignmentMode kMode, bool kMasked, int R>
void LaneBand(const double* table, const LaneLayout<Ops::kLanes * K>& l, int bmax, int i,
              typename Ops::V* best) {
    using V = typename Ops::V;
    using I = typename Ops::I;
    constexpr int N = Ops::kLanes;
    constexpr int W = N * K;
    constexpr bool kLocal = kMode == AlignmentMode::Subsequences;
    const std::size_t cols = static_cast<std::size_t>(bmax + 1) * W;
    const V zero = Ops::Zero();
    double* const h = l.h;
    V cost[R][K];
    I type[R][K];
    V diag[R][K];
    V left[R][K];
    V rowBest[R][K];
    for (int v = 0; v < K; ++v) {
        V above = Ops::Load(h + N * v);
        for (int r = 0; r < R; ++r) {
            const std::size_t at = static_cast<std::size_t>(i - 1 + r) * W + N * v;
            cost[r][v] = Ops::Load(l.ca + at);
            type[r][v] = Ops::LoadI(l.rowOff + at);
            rowBest[r][v] = zero;
            diag[r][v] = above;
            V first = zero;
            if constexpr (kMode == AlignmentMode::AlignAll) {
                first = Ops::Sub(above, cost[r][v]);
            }
            left[r][v] = first;
            if constexpr (!kLocal) {
                Ops::Store(l.band + static_cast<std::size_t>(r) * cols + N * v, first);
            }
            above = first;
        }
        Ops::Store(h + N * v, above);
    }
    for (int j = 1; j <= bmax; ++j) {
        const std::size_t at = static_cast<std::size_t>(j) * W;
        for (int v = 0; v < K; ++v) {
            const I colI = Ops::LoadI(l.colIdx + at + N * v);
            const V cb = Ops::Load(l.cb + at + N * v);
            V above = Ops::Load(h + at + N * v);
            for (int r = 0; r < R; ++r) {
                const V sim = Ops::Gather(table, Ops::AddI(type[r][v], colI));
                V x = Ops::Max(Ops::Add(diag[r][v], sim), Ops::Sub(above, cost[r][v]));
                if constexpr (kLocal) {
                    x = Ops::Max(x, zero);
                }
                const V c = Ops::Max(x, Ops::Sub(left[r][v], cb));
                diag[r][v] = above;
                above = c;
                left[r][v] = c;
                if constexpr (kLocal) {
                    if constexpr (kMasked) {
                        rowBest[r][v] = Ops::Max(rowBest[r][v],
                                                 Ops::And(c, Ops::Load(l.colValid + at + N * v)));
                    } else {
                        rowBest[r][v] = Ops::Max(rowBest[r][v], c);
                    }
                } else {
                    Ops::Store(l.band + static_cast<std::size_t>(r) * cols + at + N * v, c);
                }
            }
            Ops::Store(h + at + N * v, above);
        }
    }
    if constexpr (kLocal) {
        for (int r = 0; r < R; ++r) {
            for (int v = 0; v < K; ++v) {
                V x = rowBest[r][v];
                if constexpr (kMasked) {
                    x = Ops::And(
                        x, Ops::Load(l.rowValid + static_cast<std::size_t>(i - 1 + r) * W + N * v));
                }
                best[v] = Ops::Max(best[v], x);
            }
        }
    }
}

template <class Ops, int K, int R, AlignmentMode kMode, bool kMasked>
void LaneRows(const RawScoring& s, const LaneGroup& g, int amax, int bmax,
              const LaneLayout<Ops::kLanes * K>& l, double* scores) {
    using V = typename Ops::V;
    constexpr int N = Ops::kLanes;
    constexpr int W = N * K;
    constexpr bool kLocal = kMode == AlignmentMode::Subsequences;
    const V zero = Ops::Zero();
    double* const h = l.h;
    // Row 0.
    for (int L = 0; L < W; ++L) {
        h[L] = 0.0;
    }
    for (int j = 1; j <= bmax; ++j) {
        for (int v = 0; v < K; ++v) {
            const std::size_t at = static_cast<std::size_t>(j) * W + N * v;
            V x = zero;
            if constexpr (kMode == AlignmentMode::AlignAll) {
                x = Ops::Sub(Ops::Load(h + at - W), Ops::Load(l.cb + at));
            }
            Ops::Store(h + at, x);
        }
    }
    double laneBest[W];
    for (int L = 0; L < W; ++L) {
        laneBest[L] = 0.0;
        if (kMode == AlignmentMode::AlignAll && g.a[L] == 0) {
            laneBest[L] = h[static_cast<std::size_t>(g.b[L]) * W + L];
        }
    }
    V best[K];
    for (int v = 0; v < K; ++v) {
        best[v] = zero;
    }
    // What free end and align all take from row i (held in `row`) for each lane.
    const auto takeRow = [&](int i, const double* row) {
        for (int L = 0; L < W; ++L) {
            const int a = g.a[L];
            const int b = g.b[L];
            if (i > a) {
                continue;
            }
            const double* col = row + L;
            if constexpr (kMode == AlignmentMode::AlignAll) {
                if (i == a) {
                    laneBest[L] = col[static_cast<std::size_t>(b) * W];
                }
            } else {
                // Free end: the last column in every row, the whole last row.
                double m = laneBest[L];
                const double last = col[static_cast<std::size_t>(b) * W];
                m = last > m ? last : m;
                if (i == a) {
                    for (int j = 0; j < b; ++j) {
                        const double x = col[static_cast<std::size_t>(j) * W];
                        m = x > m ? x : m;
                    }
                }
                laneBest[L] = m;
            }
        }
    };
    // Rows R at a time, then the rest in smaller bands.
    int i = 1;
    for (; i + R - 1 <= amax; i += R) {
        LaneBand<Ops, K, kMode, kMasked, R>(s.table, l, bmax, i, best);
        if constexpr (!kLocal) {
            for (int r = 0; r < R; ++r) {
                takeRow(i + r, l.band + static_cast<std::size_t>(r) * (bmax + 1) * W);
            }
        }
    }
    if constexpr (R > 2) {
        for (; i + 1 <= amax; i += 2) {
            LaneBand<Ops, K, kMode, kMasked, 2>(s.table, l, bmax, i, best);
            if constexpr (!kLocal) {
                takeRow(i, l.band);
                takeRow(i + 1, l.band + static_cast<std::size_t>(bmax + 1) * W);
            }
        }
    }
    for (; i <= amax; ++i) {
        LaneBand<Ops, K, kMode, kMasked, 1>(s.table, l, bmax, i, best);
        if constexpr (!kLocal) {
            takeRow(i, l.band);
        }
    }
    if constexpr (kLocal) {
        for (int v = 0; v < K; ++v) {
            Ops::StoreU(laneBest + N * v, best[v]);
        }
    }
    for (int L = 0; L < g.count; ++L) {
        scores[L] = laneBest[L];
    }
}

template <class Ops, int K, int R>
void ScoreLanes(const RawScoring& s, AlignmentMode mode, const LaneGroup& g, double* scores,
                double* work, std::int32_t* workInts) {
    constexpr int N = Ops::kLanes;
    constexpr int W = Ops::kLanes * K;
    int amax = 0;
    int bmax = 0;
    LaneGroup full = g;
    for (int L = 0; L < W; ++L) {
        if (L >= g.count) {
            full.a[L] = 0;
            full.b[L] = 0;
        }
        amax = full.a[L] > amax ? full.a[L] : amax;
        bmax = full.b[L] > bmax ? full.b[L] : bmax;
    }
    const LaneLayout<W> l(amax, bmax, work, workInts);
    const bool masked = mode == AlignmentMode::Subsequences && s.negativeCost;
    // The lanes' columns and rows, padded with the pad type. (Locals, so that the stores
    // below cannot make the compiler read the scoring again.)
    const int n = s.n;
    const int pad = s.pad;
    const int stride = s.stride;
    const double* costs = s.costs;
    // Each lane's sequences first go, mapped, into rows of a staging table (plain loops the
    // compiler vectorises); gathers then turn them into the lane layout, with the costs.
    std::int32_t* stageB = l.stage;
    std::int32_t* stageA = l.stage + static_cast<std::size_t>(W) * bmax;
    for (int L = 0; L < W; ++L) {
        const std::int32_t* B = full.B[L];
        std::int32_t* rowB = stageB + static_cast<std::size_t>(L) * bmax;
        for (int j = 0; j < full.b[L]; ++j) {
            rowB[j] = TypeOf(B[j], n);
        }
        for (int j = full.b[L]; j < bmax; ++j) {
            rowB[j] = pad;
        }
        const std::int32_t* A = full.A[L];
        std::int32_t* rowA = stageA + static_cast<std::size_t>(L) * amax;
        for (int i = 0; i < full.a[L]; ++i) {
            rowA[i] = TypeOf(A[i], n);
        }
        for (int i = full.a[L]; i < amax; ++i) {
            rowA[i] = pad;
        }
    }
    alignas(64) std::int32_t laneB[W];
    alignas(64) std::int32_t laneA[W];
    for (int L = 0; L < W; ++L) {
        laneB[L] = L * bmax;
        laneA[L] = L * amax;
    }
    for (int v = 0; v < K; ++v) {
        const auto baseB = Ops::LoadI(laneB + N * v);
        const auto baseA = Ops::LoadI(laneA + N * v);
        for (int j = 0; j < bmax; ++j) {
            const auto t = Ops::GatherI(stageB, Ops::AddI(baseB, Ops::SetI(j)));
            const std::size_t at = static_cast<std::size_t>(j + 1) * W + N * v;
            Ops::StoreI(l.colIdx + at, t);
            Ops::Store(l.cb + at, Ops::Gather(costs, t));
        }
        for (int i = 0; i < amax; ++i) {
            const auto t = Ops::GatherI(stageA, Ops::AddI(baseA, Ops::SetI(i)));
            const std::size_t at = static_cast<std::size_t>(i) * W + N * v;
            Ops::StoreI(l.rowOff + at, Ops::MulI(t, stride));
            Ops::Store(l.ca + at, Ops::Gather(costs, t));
        }
    }
    if (masked) {
        const double ones = AllBits();
        for (int L = 0; L < W; ++L) {
            for (int c = 0; c <= bmax; ++c) {
                l.colValid[static_cast<std::size_t>(c) * W + L] = c <= full.b[L] ? ones : 0.0;
            }
            for (int r = 1; r <= amax; ++r) {
                l.rowValid[static_cast<std::size_t>(r - 1) * W + L] = r <= full.a[L] ? ones : 0.0;
            }
        }
    }
    switch (mode) {
        case AlignmentMode::AlignAll:
            LaneRows<Ops, K, R, AlignmentMode::AlignAll, false>(s, full, amax, bmax, l, scores);
            return;
        case AlignmentMode::FreeEnd:
            LaneRows<Ops, K, R, AlignmentMode::FreeEnd, false>(s, full, amax, bmax, l, scores);
            return;
        case AlignmentMode::Subsequences:
            break;
    }
    if (masked) {
        LaneRows<Ops, K, R, AlignmentMode::Subsequences, true>(s, full, amax, bmax, l, scores);
    } else {
        LaneRows<Ops, K, R, AlignmentMode::Subsequences, false>(s, full, amax, bmax, l, scores);
    }
}

// ---------------------------------------------------------------------------------------
// One pair, striped: with W lanes and segment length n = ceil(a / W), row i = L n + k + 1
// sits in lane L of vector k. A column of B is swept vector by vector, each vector's cells
// taking from above the cells of the previous vector; what crosses from the end of lane L to
// the start of lane L + 1 is added afterwards (the lazy pass). The lazy pass carries the
// value from above, H(i - 1) - cost(i), exactly as the scalar path computes it, and stops at
// the first vector where it improves no lane: from there on every cell was already computed
// from the values above it as they now stand. (Comparing the carry with H minus a gap cost,
// as affine-gap versions do, would stop too early here.) Values only grow in the lazy pass,
// a carry below the first pass's is never taken, and the maximum is exact, so every cell
// ends with the scalar path's value.
//
// Padded rows (after row a) never align and cost infinity to leave; in local mode they only
// collect the gaps along their own row, which every real row collects as well, so they never
// exceed the real rows and may take part in the best.

template <class Ops, int K>
std::size_t StripedWork(int a, int typeCount) {
    constexpr int W = Ops::kLanes * K;
    const std::size_t seg = static_cast<std::size_t>((a + W - 1) / W);
    return (static_cast<std::size_t>(typeCount) + 3) * seg * W + W;
}

template <class Ops, int K, AlignmentMode kMode>
double Striped(const RawScoring& s, const StripedPair& p, double* work) {
    using V = typename Ops::V;
    using X = Wide<Ops, K>;
    constexpr int W = X::kWidth;
    constexpr int N = Ops::kLanes;
    constexpr bool kLocal = kMode == AlignmentMode::Subsequences;
    const int a = p.a;
    const int seg = (a + W - 1) / W;
    const std::size_t segCells = static_cast<std::size_t>(seg) * W;
    double* prof = work;  // typeCount x seg x W
    double* hPrev = prof + segCells * static_cast<std::size_t>(p.typeCount);
    double* hCur = hPrev + segCells;
    double* caS = hCur + segCells;  // (seg + 1) x W
    // The profile, the striped costs and column 0.
    for (int k = 0; k < seg; ++k) {
        for (int L = 0; L < W; ++L) {
            const int i = L * seg + k + 1;
            const std::size_t at = static_cast<std::size_t>(k) * W + L;
            const int t = i <= a ? p.aIdx[i - 1] : s.pad;
            caS[at] = s.costs[t];
            const double* row = s.table + static_cast<std::size_t>(t) * s.stride;
            for (int c = 0; c < p.typeCount; ++c) {
                prof[segCells * c + at] = row[p.types[c]];
            }
        }
    }
    for (int L = 0; L < W; ++L) {
        caS[segCells + L] = kInf;
    }
    double down = 0.0;
    for (int L = 0; L < W; ++L) {
        for (int k = 0; k < seg; ++k) {
            const std::size_t at = static_cast<std::size_t>(k) * W + L;
            if (kMode == AlignmentMode::AlignAll) {
                down = down - caS[at];
                hPrev[at] = down;
            } else {
                hPrev[at] = 0.0;
            }
        }
    }
    const int lastLane = (a - 1) / seg;
    const std::size_t lastAt = static_cast<std::size_t>((a - 1) % seg) * W + lastLane;
    const V zero = Ops::Zero();
    X best = X::Set1(0.0);
    const X minusInf = X::Set1(-kInf);
    const X ca0 = X::Load(caS);
    double freeBest = 0.0;
    double top = 0.0;  // H(0, j - 1)
    for (int j = 1; j <= p.b; ++j) {
        const double cbj = s.costs[p.bIdx[j - 1]];
        const double newTop = kMode == AlignmentMode::AlignAll ? top - cbj : 0.0;
        const double* pr = prof + segCells * static_cast<std::size_t>(p.bSlot[j - 1]);
        const V cb = Ops::Set1(cbj);
        X diag = X::Load(hPrev + segCells - W).ShiftIn(top);
        X f = minusInf.ShiftIn(newTop);
        for (int v = 0; v < K; ++v) {
            f.r[v] = Ops::Sub(f.r[v], ca0.r[v]);
        }
        for (int k = 0; k < seg; ++k) {
            const std::size_t at = static_cast<std::size_t>(k) * W;
            for (int v = 0; v < K; ++v) {
                const V hp = Ops::Load(hPrev + at + N * v);
                V x = Ops::Max(Ops::Add(diag.r[v], Ops::Load(pr + at + N * v)), Ops::Sub(hp, cb));
                if constexpr (kLocal) {
                    x = Ops::Max(x, zero);
                }
                const V c = Ops::Max(x, f.r[v]);
                Ops::Store(hCur + at + N * v, c);
                diag.r[v] = hp;
                f.r[v] = Ops::Sub(c, Ops::Load(caS + at + W + N * v));
                if constexpr (kLocal) {
                    best.r[v] = Ops::Max(best.r[v], c);
                }
            }
        }
        // The lazy pass.
        f = X::Load(hCur + segCells - W).ShiftIn(-kInf);
        for (int v = 0; v < K; ++v) {
            f.r[v] = Ops::Sub(f.r[v], ca0.r[v]);
        }
        for (int k = 0;;) {
            const std::size_t at = static_cast<std::size_t>(k) * W;
            X c = X::Load(hCur + at);
            bool gains = false;
            for (int v = 0; v < K; ++v) {
                gains = gains || Ops::AnyGreater(f.r[v], c.r[v]);
            }
            if (!gains) {
                break;
            }
            for (int v = 0; v < K; ++v) {
                c.r[v] = Ops::Max(c.r[v], f.r[v]);
                if constexpr (kLocal) {
                    best.r[v] = Ops::Max(best.r[v], c.r[v]);
                }
            }
            c.Store(hCur + at);
            if (++k == seg) {
                k = 0;
                f = c.ShiftIn(-kInf);
                for (int v = 0; v < K; ++v) {
                    f.r[v] = Ops::Sub(f.r[v], ca0.r[v]);
                }
            } else {
                const X ca = X::Load(caS + static_cast<std::size_t>(k) * W);
                for (int v = 0; v < K; ++v) {
                    f.r[v] = Ops::Sub(c.r[v], ca.r[v]);
                }
            }
        }
        if constexpr (kMode == AlignmentMode::FreeEnd) {
            const double x = hCur[lastAt];
            freeBest = x > freeBest ? x : freeBest;
        }
        top = newTop;
        double* t = hPrev;
        hPrev = hCur;
        hCur = t;
    }
    // hPrev holds the last column.
    if constexpr (kMode == AlignmentMode::AlignAll) {
        return hPrev[lastAt];
    }
    if constexpr (kMode == AlignmentMode::FreeEnd) {
        for (int L = 0; L < W; ++L) {
            for (int k = 0; k < seg && L * seg + k + 1 <= a; ++k) {
                const double x = hPrev[static_cast<std::size_t>(k) * W + L];
                freeBest = x > freeBest ? x : freeBest;
            }
        }
        return freeBest;
    }
    double lanes[W];
    for (int v = 0; v < K; ++v) {
        Ops::StoreU(lanes + N * v, best.r[v]);
    }
    double m = 0.0;
    for (int L = 0; L < W; ++L) {
        m = lanes[L] > m ? lanes[L] : m;
    }
    return m;
}

template <class Ops, int K>
double ScoreStriped(const RawScoring& s, AlignmentMode mode, const StripedPair& p, double* work) {
    switch (mode) {
        case AlignmentMode::AlignAll:
            return Striped<Ops, K, AlignmentMode::AlignAll>(s, p, work);
        case AlignmentMode::FreeEnd:
            return Striped<Ops, K, AlignmentMode::FreeEnd>(s, p, work);
        case AlignmentMode::Subsequences:
            break;
    }
    return Striped<Ops, K, AlignmentMode::Subsequences>(s, p, work);
}

// The kernels of an instruction set: KL vectors per step and bands of R rows in the lane
// groups, KS vectors per step in the striped layout, lane groups for pairs up to laneMax
// neumes.
template <class Ops, int KL, int R, int KS>
VectorKernels MakeKernels(int laneMax) {
    static_assert(Ops::kLanes * KL <= kMaxLaneGroup && R <= kMaxBand);
    return {Ops::kLanes * KL,
            laneMax,
            &LaneLayout<Ops::kLanes * KL>::Doubles,
            &LaneLayout<Ops::kLanes * KL>::Ints,
            &ScoreLanes<Ops, KL, R>,
            &StripedWork<Ops, KS>,
            &ScoreStriped<Ops, KS>,
            {},
            {},
            0,
            nullptr,
            nullptr,
            nullptr,
            nullptr};
}

}  // namespace
}  // namespace tesselo::alignment::detail
