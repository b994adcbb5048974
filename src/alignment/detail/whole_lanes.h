// Pairs side by side on the whole weights: one pair in each 16-bit lane of a vector (16 on
// AVX2, 32 on AVX-512), in every mode (local mode without negative costs), for pairs whose
// values fit 16 bits (the dispatcher checks WholeLaneBits for the group's longest A and B).
// The sweep is written once over the lane operations of an instruction set (Ops: the 16-bit
// vector V and the 32-bit index vector I of half its lanes); whole_lanes_avx2.h and
// whole_lanes_avx512.h give them. Include only from a file compiled for AVX2 or above.
//
// Rows are swept one by one as in the lane groups on doubles, two at a time where the
// scoring's table of row pairs gives both rows' similarities of a cell in one gathered entry.
// At this size the set-up of a group costs as much as a third of its sweep, so it runs on
// vectors too: each side is mapped with vector loads and turned lane by lane in 8 x 8 blocks,
// and the costs come two neumes to a gathered entry. Padded rows and columns take the pad
// weights (the sums saturate) and never feed a real cell. In local mode a padded cell never
// exceeds a real one or 0, so the best of all cells is the best of the real ones; the other
// modes take their end cells lane by lane (LaneEnds).
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "alignment/detail/simd_kernels.h"

namespace tesselo::alignment::detail {
namespace {

inline int RoundUp8(int x) { return (x + 7) / 8 * 8; }

// The work space: each pair's A and B mapped (16 rows of a8 + b8), B's types and A's type
// offsets lane by lane (32-bit, pair order), and the 16-bit costs and row of the sweep (lane
// order, below).
template <int W>
std::size_t LaneWholeBytes(int amax, int bmax) {
    const auto a8 = static_cast<std::size_t>(RoundUp8(amax));
    const auto b8 = static_cast<std::size_t>(RoundUp8(bmax));
    const std::size_t ints = W * (a8 + b8) + (b8 + 1 + a8 + 1) * W;
    const std::size_t shorts = (2 * (b8 + 1) + (a8 + 1)) * W;
    return ints * sizeof(std::int32_t) + shorts * sizeof(std::int16_t) + 64;
}

// Rows r[0..7] of 8 values become columns: r[c] holds entry c of every row.
inline void Transpose8(__m256i r[8]) {
    const __m256i t0 = _mm256_unpacklo_epi32(r[0], r[1]);
    const __m256i t1 = _mm256_unpackhi_epi32(r[0], r[1]);
    const __m256i t2 = _mm256_unpacklo_epi32(r[2], r[3]);
    const __m256i t3 = _mm256_unpackhi_epi32(r[2], r[3]);
    const __m256i t4 = _mm256_unpacklo_epi32(r[4], r[5]);
    const __m256i t5 = _mm256_unpackhi_epi32(r[4], r[5]);
    const __m256i t6 = _mm256_unpacklo_epi32(r[6], r[7]);
    const __m256i t7 = _mm256_unpackhi_epi32(r[6], r[7]);
    const __m256i u0 = _mm256_unpacklo_epi64(t0, t2);
    const __m256i u1 = _mm256_unpackhi_epi64(t0, t2);
    const __m256i u2 = _mm256_unpacklo_epi64(t1, t3);
    const __m256i u3 = _mm256_unpackhi_epi64(t1, t3);
    const __m256i u4 = _mm256_unpacklo_epi64(t4, t6);
    const __m256i u5 = _mm256_unpackhi_epi64(t4, t6);
    const __m256i u6 = _mm256_unpacklo_epi64(t5, t7);
    const __m256i u7 = _mm256_unpackhi_epi64(t5, t7);
    r[0] = _mm256_permute2x128_si256(u0, u4, 0x20);
    r[1] = _mm256_permute2x128_si256(u1, u5, 0x20);
    r[2] = _mm256_permute2x128_si256(u2, u6, 0x20);
    r[3] = _mm256_permute2x128_si256(u3, u7, 0x20);
    r[4] = _mm256_permute2x128_si256(u0, u4, 0x31);
    r[5] = _mm256_permute2x128_si256(u1, u5, 0x31);
    r[6] = _mm256_permute2x128_si256(u2, u6, 0x31);
    r[7] = _mm256_permute2x128_si256(u3, u7, 0x31);
}

// One side of the group lane by lane: out[(k + 1) x W + L] is the internal type of neume k
// of pair L's sequence, the pad type past its end (length rounded up to 8, rows 1..len8).
// Each sequence is mapped with vector loads into a row of `stage`, then 8 x 8 blocks turn.
template <int W>
void LaneTypes(const std::int32_t* const* seqs, const int* lengths, int count, int len8, int n,
               int pad, std::int32_t* stage, std::int32_t* out) {
    const __m256i iota = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i padV = _mm256_set1_epi32(pad);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i past = _mm256_set1_epi32(n + 1);
    for (int L = 0; L < W; ++L) {
        const int len = L < count ? lengths[L] : 0;
        std::int32_t* row = stage + static_cast<std::size_t>(L) * static_cast<std::size_t>(len8);
        for (int k = 0; k < len8; k += 8) {
            const int left = len - k;
            __m256i v = padV;
            if (left > 0) {
                const __m256i real = _mm256_cmpgt_epi32(_mm256_set1_epi32(left), iota);
                const __m256i t =
                    left >= 8 ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(seqs[L] + k))
                              : _mm256_maskload_epi32(seqs[L] + k, real);
                // Types outside 1..n are the unknown type 0.
                const __m256i known =
                    _mm256_and_si256(_mm256_cmpgt_epi32(t, zero), _mm256_cmpgt_epi32(past, t));
                v = _mm256_blendv_epi8(padV, _mm256_and_si256(t, known), real);
            }
            _mm256_store_si256(reinterpret_cast<__m256i*>(row + k), v);
        }
    }
    for (int k = 0; k < len8; k += 8) {
        for (int block = 0; block < W / 8; ++block) {
            __m256i r[8];
            for (int q = 0; q < 8; ++q) {
                r[q] = _mm256_load_si256(reinterpret_cast<const __m256i*>(
                    stage +
                    static_cast<std::size_t>(8 * block + q) * static_cast<std::size_t>(len8) + k));
            }
            Transpose8(r);
            for (int c = 0; c < 8; ++c) {
                _mm256_store_si256(reinterpret_cast<__m256i*>(
                                       out + static_cast<std::size_t>(k + c + 1) * W + 8 * block),
                                   r[c]);
            }
        }
    }
}

// The sweep keeps pair L in 16-bit lane 2L for L < W / 2 and 2(L - W / 2) + 1 above: the
// halves of two gathers of W / 2 lanes then merge with one blend, within each 128-bit part.
template <int W>
int LaneOfPair(int L) {
    return L < W / 2 ? 2 * L : 2 * (L - W / 2) + 1;
}

// The costs of W types (two index vectors, pair order) in the sweep's lane order; the
// pad's cost saturates. Costs are never negative on this path.
template <class Ops>
typename Ops::V LaneCosts(const std::int32_t* costs, const std::int32_t* types) {
    const auto top = Ops::Set1I(32767);
    const auto c0 = Ops::MinI(Ops::GatherI(costs, Ops::LoadI(types)), top);
    const auto c1 = Ops::MinI(Ops::GatherI(costs, Ops::LoadI(types + Ops::kHalf)), top);
    return Ops::MergeLow(c0, c1);
}

// What a mode takes from the cells of a lane group as they are computed. Local mode: the
// best of all cells. Free end: the best of column b over rows 0..a and of row a over columns
// 0..b. Align all: cell (a, b). Each row keeps, lane by lane, its cell in column b (from the
// start of the row, column 0) and, for free end, its best over columns 0..b; the row of a
// lane's a hands them on.
template <class Ops, AlignmentMode kMode>
struct LaneEnds {
    using V = typename Ops::V;
    V a;       // each lane's a, in the sweep's lane order
    V b;       // ... and b
    V bNext;   // b + 1
    V best;    // what the lanes have found so far
    V colEnd;  // the current row's cell in column b
    V rowTop;  // free end: the current row's best over columns 0..b

    void StartRow(V first) {
        colEnd = first;
        rowTop = first;
    }
    // Cell c of the current row in column j (all lanes: jv).
    void Cell(V c, V jv) {
        if constexpr (kMode != AlignmentMode::Subsequences) {
            colEnd = Ops::SelectEq(colEnd, c, jv, b);
        }
        if constexpr (kMode == AlignmentMode::FreeEnd) {
            rowTop = Ops::Max(rowTop, Ops::SelectGt(Ops::Set1(-32768), c, bNext, jv));
        }
        if constexpr (kMode == AlignmentMode::Subsequences) {
            best = Ops::Max(best, c);
        }
    }
    void EndRow(int i) {
        const V iv = Ops::Set1(static_cast<short>(i));
        if constexpr (kMode == AlignmentMode::AlignAll) {
            best = Ops::SelectEq(best, colEnd, iv, a);
        } else if constexpr (kMode == AlignmentMode::FreeEnd) {
            // Column b in the rows up to a, and row a.
            const V none = Ops::Set1(-32768);
            best = Ops::Max(best, Ops::SelectGt(none, colEnd, Ops::Adds(a, Ops::Set1(1)), iv));
            best = Ops::Max(best, Ops::SelectEq(none, rowTop, iv, a));
        }
    }
};

template <class Ops, AlignmentMode kMode>
void LanesWhole16(const RawScoring& s, const LaneGroup& g, std::int64_t* scores, void* work) {
    using V = typename Ops::V;
    constexpr int W = Ops::kLanes;
    constexpr int H = Ops::kHalf;
    constexpr bool kLocal = kMode == AlignmentMode::Subsequences;
    int amax = 0;
    int bmax = 0;
    for (int L = 0; L < g.count; ++L) {
        amax = g.a[L] > amax ? g.a[L] : amax;
        bmax = g.b[L] > bmax ? g.b[L] : bmax;
    }
    const int a8 = RoundUp8(amax);
    const int b8 = RoundUp8(bmax);
    auto* stage = static_cast<std::int32_t*>(work);  // 16 x (a8 + b8)
    std::int32_t* colIdx = stage + static_cast<std::size_t>(W) * static_cast<std::size_t>(a8 + b8);
    std::int32_t* rowOff = colIdx + static_cast<std::size_t>(b8 + 1) * W;  // A's type x stride
    auto* cb = reinterpret_cast<std::int16_t*>(rowOff + static_cast<std::size_t>(a8 + 1) * W);
    std::int16_t* h = cb + static_cast<std::size_t>(b8 + 1) * W;
    std::int16_t* ca = h + static_cast<std::size_t>(b8 + 1) * W;
    LaneTypes<W>(g.B, g.b, g.count, b8, s.n, s.pad, stage, colIdx);
    LaneTypes<W>(g.A, g.a, g.count, a8, s.n, s.pad, stage, rowOff);
    const auto stride = Ops::Set1I(s.stride);
    const V zero = Ops::Zero();
    // The costs of two neumes of each lane from one gather per 8 lanes where the table of
    // cost pairs is there; the sides are padded to 8, so the second neume is always there.
    const auto costs = [&](std::int32_t* types, std::int16_t* out, int count) {
        const int* pairs = s.wholeCostPairs;
        int k = 1;
        if (pairs != nullptr) {
            for (; k <= count; k += 2) {
                const std::size_t at = static_cast<std::size_t>(k) * W;
                typename Ops::I c[2];
                for (int half = 0; half < 2; ++half) {
                    const auto idx = Ops::AddI(Ops::MulI(Ops::LoadI(types + at + H * half), stride),
                                               Ops::LoadI(types + at + W + H * half));
                    c[half] = Ops::GatherI(pairs, idx);
                }
                Ops::Store(out + at, Ops::MergeLow(c[0], c[1]));
                Ops::Store(out + at + W, Ops::MergeHigh(c[0], c[1]));
            }
        }
        for (; k <= count; ++k) {
            const std::size_t at = static_cast<std::size_t>(k) * W;
            Ops::Store(out + at, LaneCosts<Ops>(s.wholeCosts, types + at));
        }
    };
    costs(colIdx, cb, bmax);
    costs(rowOff, ca, amax);
    for (int i = 1; i <= amax; ++i) {
        const std::size_t at = static_cast<std::size_t>(i) * W;
        Ops::StoreI(rowOff + at, Ops::MulI(Ops::LoadI(rowOff + at), stride));
        Ops::StoreI(rowOff + at + H, Ops::MulI(Ops::LoadI(rowOff + at + H), stride));
    }
    alignas(64) std::int16_t lengthsA[W] = {};
    alignas(64) std::int16_t lengthsB[W] = {};
    for (int L = 0; L < g.count; ++L) {
        lengthsA[LaneOfPair<W>(L)] = static_cast<std::int16_t>(g.a[L]);
        lengthsB[LaneOfPair<W>(L)] = static_cast<std::int16_t>(g.b[L]);
    }
    LaneEnds<Ops, kMode> ends;
    ends.a = Ops::Load(lengthsA);
    ends.b = Ops::Load(lengthsB);
    ends.bNext = Ops::Adds(ends.b, Ops::Set1(1));
    ends.best = zero;
    // Row 0, and column 0 of each row as it comes (the borders: 0 but in align all, where
    // they lose the costs of the neumes left out).
    V col0 = zero;
    Ops::Store(h, zero);
    ends.StartRow(zero);
    for (int j = 1; j <= bmax; ++j) {
        const std::size_t cj = static_cast<std::size_t>(j) * W;
        V x = zero;
        if constexpr (kMode == AlignmentMode::AlignAll) {
            x = Ops::Subs(Ops::Load(h + cj - W), Ops::Load(cb + cj));
        }
        Ops::Store(h + cj, x);
        ends.Cell(x, Ops::Set1(static_cast<short>(j)));
    }
    ends.EndRow(0);
    const auto nextCol0 = [&](int i) {
        if constexpr (kMode == AlignmentMode::AlignAll) {
            col0 = Ops::Subs(col0, Ops::Load(ca + static_cast<std::size_t>(i) * W));
        }
        return col0;
    };
    const V one = Ops::Set1(1);
    const int* table = s.wholeTable;
    int i = 1;
    // Two rows at a time where the table of row pairs serves both with one gather per half.
    if (s.wholeRowPairs != nullptr) {
        const int* pairs = s.wholeRowPairs;
        for (; i + 1 <= amax; i += 2) {
            const std::size_t at = static_cast<std::size_t>(i) * W;
            const std::size_t next = at + W;
            // (t1 stride + t2) stride = t1 stride stride + t2 stride, from the row offsets.
            const auto off0 =
                Ops::AddI(Ops::MulI(Ops::LoadI(rowOff + at), stride), Ops::LoadI(rowOff + next));
            const auto off1 = Ops::AddI(Ops::MulI(Ops::LoadI(rowOff + at + H), stride),
                                        Ops::LoadI(rowOff + next + H));
            const V cost1 = Ops::Load(ca + at);
            const V cost2 = Ops::Load(ca + next);
            V diag1 = col0;
            V left1 = nextCol0(i);
            V diag2 = left1;
            V left2 = nextCol0(i + 1);
            LaneEnds<Ops, kMode> second = ends;
            ends.StartRow(left1);
            second.StartRow(left2);
            V jv = zero;
            for (int j = 1; j <= bmax; ++j) {
                const std::size_t cj = static_cast<std::size_t>(j) * W;
                jv = Ops::Adds(jv, one);
                const auto g0 = Ops::GatherI(pairs, Ops::AddI(off0, Ops::LoadI(colIdx + cj)));
                const auto g1 = Ops::GatherI(pairs, Ops::AddI(off1, Ops::LoadI(colIdx + cj + H)));
                const V sim1 = Ops::MergeLow(g0, g1);
                const V sim2 = Ops::MergeHigh(g0, g1);
                const V cbj = Ops::Load(cb + cj);
                const V above = Ops::Load(h + cj);
                V x = Ops::Max(Ops::Adds(diag1, sim1), Ops::Subs(above, cost1));
                if constexpr (kLocal) {
                    x = Ops::Max(x, zero);
                }
                const V c1 = Ops::Max(x, Ops::Subs(left1, cbj));
                diag1 = above;
                left1 = c1;
                V y = Ops::Max(Ops::Adds(diag2, sim2), Ops::Subs(c1, cost2));
                if constexpr (kLocal) {
                    y = Ops::Max(y, zero);
                }
                const V c2 = Ops::Max(y, Ops::Subs(left2, cbj));
                diag2 = c1;
                left2 = c2;
                Ops::Store(h + cj, c2);
                if constexpr (kLocal) {
                    ends.best = Ops::Max(ends.best, Ops::Max(c1, c2));
                } else {
                    ends.Cell(c1, jv);
                    second.Cell(c2, jv);
                }
            }
            if constexpr (!kLocal) {
                ends.EndRow(i);
                second.best = ends.best;
                second.EndRow(i + 1);
                ends.best = second.best;
            }
        }
    }
    const auto low = Ops::Set1I(-32768);
    const auto high = Ops::Set1I(32767);
    for (; i <= amax; ++i) {
        const std::size_t at = static_cast<std::size_t>(i) * W;
        const auto off0 = Ops::LoadI(rowOff + at);
        const auto off1 = Ops::LoadI(rowOff + at + H);
        const V cost = Ops::Load(ca + at);
        V diag = col0;
        V left = nextCol0(i);
        ends.StartRow(left);
        V jv = zero;
        for (int j = 1; j <= bmax; ++j) {
            const std::size_t cj = static_cast<std::size_t>(j) * W;
            jv = Ops::Adds(jv, one);
            // The whole table's pad entries lie beyond 16 bits: clamped before they merge.
            const auto s0 = Ops::MaxI(
                Ops::MinI(Ops::GatherI(table, Ops::AddI(off0, Ops::LoadI(colIdx + cj))), high),
                low);
            const auto s1 = Ops::MaxI(
                Ops::MinI(Ops::GatherI(table, Ops::AddI(off1, Ops::LoadI(colIdx + cj + H))), high),
                low);
            const V sim = Ops::MergeLow(s0, s1);
            const V above = Ops::Load(h + cj);
            V x = Ops::Max(Ops::Adds(diag, sim), Ops::Subs(above, cost));
            if constexpr (kLocal) {
                x = Ops::Max(x, zero);
            }
            const V c = Ops::Max(x, Ops::Subs(left, Ops::Load(cb + cj)));
            Ops::Store(h + cj, c);
            diag = above;
            left = c;
            ends.Cell(c, jv);
        }
        ends.EndRow(i);
    }
    alignas(64) std::int16_t lanes[W];
    Ops::Store(lanes, ends.best);
    for (int L = 0; L < g.count; ++L) {
        scores[L] = lanes[LaneOfPair<W>(L)];
    }
}

template <class Ops>
void ScoreLanesWhole16(const RawScoring& s, AlignmentMode mode, const LaneGroup& g,
                       std::int64_t* scores, void* work) {
    switch (mode) {
        case AlignmentMode::AlignAll:
            LanesWhole16<Ops, AlignmentMode::AlignAll>(s, g, scores, work);
            return;
        case AlignmentMode::FreeEnd:
            LanesWhole16<Ops, AlignmentMode::FreeEnd>(s, g, scores, work);
            return;
        case AlignmentMode::Subsequences:
            break;
    }
    LanesWhole16<Ops, AlignmentMode::Subsequences>(s, g, scores, work);
}

}  // namespace
}  // namespace tesselo::alignment::detail
