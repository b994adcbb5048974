// Pairs side by side on the whole weights: 16 pairs in the 16-bit lanes of a 256-bit vector,
// in every mode (local mode without negative costs), for pairs whose values fit 16 bits (the
// dispatcher checks WholeLaneBits for the group's longest A and B). Include only from a file
// compiled for AVX2 or above.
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

constexpr int kWholeLanes = 16;

inline int RoundUp8(int x) { return (x + 7) / 8 * 8; }

// The work space: each pair's A and B mapped (16 rows of a8 + b8), B's types and A's type
// offsets lane by lane (32-bit, pair order), and the 16-bit costs and row of the sweep (lane
// order, below).
inline std::size_t LaneWholeBytes(int amax, int bmax) {
    const auto a8 = static_cast<std::size_t>(RoundUp8(amax));
    const auto b8 = static_cast<std::size_t>(RoundUp8(bmax));
    const std::size_t ints = kWholeLanes * (a8 + b8) + (b8 + 1 + a8 + 1) * kWholeLanes;
    const std::size_t shorts = (2 * (b8 + 1) + (a8 + 1)) * kWholeLanes;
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

// One side of the group lane by lane: out[(k + 1) x 16 + L] is the internal type of neume k
// of pair L's sequence, the pad type past its end (length rounded up to 8, rows 1..len8).
// Each sequence is mapped with vector loads into a row of `stage`, then 8 x 8 blocks turn.
inline void LaneTypes(const std::int32_t* const* seqs, const int* lengths, int count, int len8,
                      int n, int pad, std::int32_t* stage, std::int32_t* out) {
    const __m256i iota = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i padV = _mm256_set1_epi32(pad);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i past = _mm256_set1_epi32(n + 1);
    for (int L = 0; L < kWholeLanes; ++L) {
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
        for (int half = 0; half < 2; ++half) {
            __m256i r[8];
            for (int q = 0; q < 8; ++q) {
                r[q] = _mm256_load_si256(reinterpret_cast<const __m256i*>(
                    stage +
                    static_cast<std::size_t>(8 * half + q) * static_cast<std::size_t>(len8) + k));
            }
            Transpose8(r);
            for (int c = 0; c < 8; ++c) {
                _mm256_store_si256(
                    reinterpret_cast<__m256i*>(
                        out + static_cast<std::size_t>(k + c + 1) * kWholeLanes + 8 * half),
                    r[c]);
            }
        }
    }
}

// The sweep keeps pair L in 16-bit lane 2L for L < 8 and 2(L - 8) + 1 above: the halves of
// two 8-lane gathers then merge with one blend, without crossing the 128-bit halves.
inline int LaneOfPair(int L) { return L < 8 ? 2 * L : 2 * (L - 8) + 1; }

// The low 16 bits of the eight 32-bit lanes of lo and of hi, in the sweep's lane order.
inline __m256i MergeLow(__m256i lo, __m256i hi) {
    return _mm256_blend_epi16(lo, _mm256_slli_epi32(hi, 16), 0xAA);
}

// The costs of 16 types (two vectors of 8, pair order) in the sweep's lane order; the pad's
// cost saturates. Costs are never negative on this path.
inline __m256i LaneCosts(const std::int32_t* costs, const std::int32_t* types) {
    const __m256i top = _mm256_set1_epi32(32767);
    const __m256i c0 =
        _mm256_min_epi32(_mm256_i32gather_epi32(
                             costs, _mm256_load_si256(reinterpret_cast<const __m256i*>(types)), 4),
                         top);
    const __m256i c1 = _mm256_min_epi32(
        _mm256_i32gather_epi32(costs,
                               _mm256_load_si256(reinterpret_cast<const __m256i*>(types + 8)), 4),
        top);
    return MergeLow(c0, c1);
}

// What a mode takes from the cells of a lane group as they are computed. Local mode: the
// best of all cells. Free end: the best of column b over rows 0..a and of row a over columns
// 0..b. Align all: cell (a, b). Each row keeps, lane by lane, its cell in column b (from the
// start of the row, column 0) and, for free end, its best over columns 0..b; the row of a
// lane's a hands them on.
template <AlignmentMode kMode>
struct LaneEnds {
    __m256i a;       // each lane's a, in the sweep's lane order
    __m256i b;       // ... and b
    __m256i bNext;   // b + 1
    __m256i best;    // what the lanes have found so far
    __m256i colEnd;  // the current row's cell in column b
    __m256i rowTop;  // free end: the current row's best over columns 0..b

    void StartRow(__m256i first) {
        colEnd = first;
        rowTop = first;
    }
    // Cell c of the current row in column j (all lanes: jv).
    void Cell(__m256i c, __m256i jv) {
        if constexpr (kMode != AlignmentMode::Subsequences) {
            colEnd = _mm256_blendv_epi8(colEnd, c, _mm256_cmpeq_epi16(jv, b));
        }
        if constexpr (kMode == AlignmentMode::FreeEnd) {
            rowTop = _mm256_max_epi16(rowTop, _mm256_blendv_epi8(_mm256_set1_epi16(-32768), c,
                                                                 _mm256_cmpgt_epi16(bNext, jv)));
        }
        if constexpr (kMode == AlignmentMode::Subsequences) {
            best = _mm256_max_epi16(best, c);
        }
    }
    void EndRow(int i) {
        const __m256i iv = _mm256_set1_epi16(static_cast<short>(i));
        const __m256i last = _mm256_cmpeq_epi16(iv, a);
        if constexpr (kMode == AlignmentMode::AlignAll) {
            best = _mm256_blendv_epi8(best, colEnd, last);
        } else if constexpr (kMode == AlignmentMode::FreeEnd) {
            // Column b in the rows up to a, and row a.
            const __m256i inside =
                _mm256_cmpgt_epi16(_mm256_add_epi16(a, _mm256_set1_epi16(1)), iv);
            best = _mm256_max_epi16(best,
                                    _mm256_blendv_epi8(_mm256_set1_epi16(-32768), colEnd, inside));
            best =
                _mm256_max_epi16(best, _mm256_blendv_epi8(_mm256_set1_epi16(-32768), rowTop, last));
        }
    }
};

template <AlignmentMode kMode>
void LanesWhole16(const RawScoring& s, const LaneGroup& g, std::int64_t* scores, void* work) {
    constexpr int W = kWholeLanes;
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
    const auto load = [](const void* p) {
        return _mm256_load_si256(static_cast<const __m256i*>(p));
    };
    const auto store = [](void* p, __m256i x) { _mm256_store_si256(static_cast<__m256i*>(p), x); };
    LaneTypes(g.B, g.b, g.count, b8, s.n, s.pad, stage, colIdx);
    LaneTypes(g.A, g.a, g.count, a8, s.n, s.pad, stage, rowOff);
    const __m256i stride = _mm256_set1_epi32(s.stride);
    const __m256i zero = _mm256_setzero_si256();
    // The costs of two neumes of each lane from one gather per 8 lanes where the table of
    // cost pairs is there; the sides are padded to 8, so the second neume is always there.
    const auto costs = [&](std::int32_t* types, std::int16_t* out, int count) {
        const int* pairs = s.wholeCostPairs;
        int k = 1;
        if (pairs != nullptr) {
            for (; k <= count; k += 2) {
                const std::size_t at = static_cast<std::size_t>(k) * W;
                __m256i c[2];
                for (int half = 0; half < 2; ++half) {
                    const __m256i idx =
                        _mm256_add_epi32(_mm256_mullo_epi32(load(types + at + 8 * half), stride),
                                         load(types + at + W + 8 * half));
                    c[half] = _mm256_i32gather_epi32(pairs, idx, 4);
                }
                store(out + at, MergeLow(c[0], c[1]));
                store(out + at + W, _mm256_blend_epi16(_mm256_srli_epi32(c[0], 16), c[1], 0xAA));
            }
        }
        for (; k <= count; ++k) {
            const std::size_t at = static_cast<std::size_t>(k) * W;
            store(out + at, LaneCosts(s.wholeCosts, types + at));
        }
    };
    costs(colIdx, cb, bmax);
    costs(rowOff, ca, amax);
    for (int i = 1; i <= amax; ++i) {
        const std::size_t at = static_cast<std::size_t>(i) * W;
        store(rowOff + at, _mm256_mullo_epi32(load(rowOff + at), stride));
        store(rowOff + at + 8, _mm256_mullo_epi32(load(rowOff + at + 8), stride));
    }
    alignas(32) std::int16_t lengthsA[W] = {};
    alignas(32) std::int16_t lengthsB[W] = {};
    for (int L = 0; L < g.count; ++L) {
        lengthsA[LaneOfPair(L)] = static_cast<std::int16_t>(g.a[L]);
        lengthsB[LaneOfPair(L)] = static_cast<std::int16_t>(g.b[L]);
    }
    LaneEnds<kMode> ends;
    ends.a = load(lengthsA);
    ends.b = load(lengthsB);
    ends.bNext = _mm256_add_epi16(ends.b, _mm256_set1_epi16(1));
    ends.best = zero;
    // Row 0, and column 0 of each row as it comes (the borders: 0 but in align all, where
    // they lose the costs of the neumes left out).
    __m256i col0 = zero;
    store(h, zero);
    ends.StartRow(zero);
    for (int j = 1; j <= bmax; ++j) {
        const std::size_t cj = static_cast<std::size_t>(j) * W;
        __m256i x = zero;
        if constexpr (kMode == AlignmentMode::AlignAll) {
            x = _mm256_subs_epi16(load(h + cj - W), load(cb + cj));
        }
        store(h + cj, x);
        ends.Cell(x, _mm256_set1_epi16(static_cast<short>(j)));
    }
    ends.EndRow(0);
    const auto nextCol0 = [&](int i) {
        if constexpr (kMode == AlignmentMode::AlignAll) {
            col0 = _mm256_subs_epi16(col0, load(ca + static_cast<std::size_t>(i) * W));
        }
        return col0;
    };
    const __m256i one = _mm256_set1_epi16(1);
    const int* table = s.wholeTable;
    int i = 1;
    // Two rows at a time where the table of row pairs serves both with one gather per half.
    if (s.wholeRowPairs != nullptr) {
        const int* pairs = s.wholeRowPairs;
        for (; i + 1 <= amax; i += 2) {
            const std::size_t at = static_cast<std::size_t>(i) * W;
            const std::size_t next = at + W;
            // (t1 stride + t2) stride = t1 stride stride + t2 stride, from the row offsets.
            const __m256i off0 = _mm256_add_epi32(_mm256_mullo_epi32(load(rowOff + at), stride),
                                                  load(rowOff + next));
            const __m256i off1 = _mm256_add_epi32(_mm256_mullo_epi32(load(rowOff + at + 8), stride),
                                                  load(rowOff + next + 8));
            const __m256i cost1 = load(ca + at);
            const __m256i cost2 = load(ca + next);
            __m256i diag1 = col0;
            __m256i left1 = nextCol0(i);
            __m256i diag2 = left1;
            __m256i left2 = nextCol0(i + 1);
            LaneEnds<kMode> second = ends;
            ends.StartRow(left1);
            second.StartRow(left2);
            __m256i jv = zero;
            for (int j = 1; j <= bmax; ++j) {
                const std::size_t cj = static_cast<std::size_t>(j) * W;
                jv = _mm256_add_epi16(jv, one);
                const __m256i g0 =
                    _mm256_i32gather_epi32(pairs, _mm256_add_epi32(off0, load(colIdx + cj)), 4);
                const __m256i g1 =
                    _mm256_i32gather_epi32(pairs, _mm256_add_epi32(off1, load(colIdx + cj + 8)), 4);
                const __m256i sim1 = MergeLow(g0, g1);
                const __m256i sim2 = _mm256_blend_epi16(_mm256_srli_epi32(g0, 16), g1, 0xAA);
                const __m256i cbj = load(cb + cj);
                const __m256i above = load(h + cj);
                __m256i x = _mm256_max_epi16(_mm256_adds_epi16(diag1, sim1),
                                             _mm256_subs_epi16(above, cost1));
                if constexpr (kLocal) {
                    x = _mm256_max_epi16(x, zero);
                }
                const __m256i c1 = _mm256_max_epi16(x, _mm256_subs_epi16(left1, cbj));
                diag1 = above;
                left1 = c1;
                __m256i y =
                    _mm256_max_epi16(_mm256_adds_epi16(diag2, sim2), _mm256_subs_epi16(c1, cost2));
                if constexpr (kLocal) {
                    y = _mm256_max_epi16(y, zero);
                }
                const __m256i c2 = _mm256_max_epi16(y, _mm256_subs_epi16(left2, cbj));
                diag2 = c1;
                left2 = c2;
                store(h + cj, c2);
                if constexpr (kLocal) {
                    ends.best = _mm256_max_epi16(ends.best, _mm256_max_epi16(c1, c2));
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
    const __m256i low = _mm256_set1_epi32(-32768);
    const __m256i high = _mm256_set1_epi32(32767);
    for (; i <= amax; ++i) {
        const std::size_t at = static_cast<std::size_t>(i) * W;
        const __m256i off0 = load(rowOff + at);
        const __m256i off1 = load(rowOff + at + 8);
        const __m256i cost = load(ca + at);
        __m256i diag = col0;
        __m256i left = nextCol0(i);
        ends.StartRow(left);
        __m256i jv = zero;
        for (int j = 1; j <= bmax; ++j) {
            const std::size_t cj = static_cast<std::size_t>(j) * W;
            jv = _mm256_add_epi16(jv, one);
            // The whole table's pad entries lie beyond 16 bits: clamped before they merge.
            const __m256i s0 = _mm256_max_epi32(
                _mm256_min_epi32(
                    _mm256_i32gather_epi32(table, _mm256_add_epi32(off0, load(colIdx + cj)), 4),
                    high),
                low);
            const __m256i s1 = _mm256_max_epi32(
                _mm256_min_epi32(
                    _mm256_i32gather_epi32(table, _mm256_add_epi32(off1, load(colIdx + cj + 8)), 4),
                    high),
                low);
            const __m256i sim = MergeLow(s0, s1);
            const __m256i above = load(h + cj);
            __m256i x =
                _mm256_max_epi16(_mm256_adds_epi16(diag, sim), _mm256_subs_epi16(above, cost));
            if constexpr (kLocal) {
                x = _mm256_max_epi16(x, zero);
            }
            const __m256i c = _mm256_max_epi16(x, _mm256_subs_epi16(left, load(cb + cj)));
            store(h + cj, c);
            diag = above;
            left = c;
            ends.Cell(c, jv);
        }
        ends.EndRow(i);
    }
    alignas(32) std::int16_t lanes[W];
    store(lanes, ends.best);
    for (int L = 0; L < g.count; ++L) {
        scores[L] = lanes[LaneOfPair(L)];
    }
}

inline void ScoreLanesWhole16(const RawScoring& s, AlignmentMode mode, const LaneGroup& g,
                              std::int64_t* scores, void* work) {
    switch (mode) {
        case AlignmentMode::AlignAll:
            LanesWhole16<AlignmentMode::AlignAll>(s, g, scores, work);
            return;
        case AlignmentMode::FreeEnd:
            LanesWhole16<AlignmentMode::FreeEnd>(s, g, scores, work);
            return;
        case AlignmentMode::Subsequences:
            break;
    }
    LanesWhole16<AlignmentMode::Subsequences>(s, g, scores, work);
}

}  // namespace
}  // namespace tesselo::alignment::detail
