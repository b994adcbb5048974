// The striped kernel on whole numbers: the weights scaled to whole numbers (Scoring's whole
// weights) in 16-bit or 32-bit lanes, compiled with the other vector kernels of an
// instruction set (include only from those files, after vector_kernels.h).
//
// The layout and the sweep are those of the striped kernel on doubles (see there). The
// dispatcher takes this path only when every value of the pair's table and every sum formed
// on the way to one lies within the lanes (WholeLaneBits), so each whole value times the
// step is the double the other paths compute, bit for bit. Padded rows (after row a) take
// the pad weights: in 16-bit lanes the additions saturate, in 32-bit lanes the pad weights
// are small enough (2^26) that the few padded rows cannot overflow; either way they feed no
// real cell.
#pragma once

#include <cstddef>
#include <cstdint>

#include "alignment/detail/simd_kernels.h"
#include "alignment/detail/whole_lanes_avx2.h"
#include "alignment/detail/whole_rows_avx2.h"

namespace tesselo::alignment::detail {
namespace {

template <class Ops>
typename Ops::T WholeLane(std::int32_t x) {
    using T = typename Ops::T;
    return static_cast<T>(x < Ops::kLow ? Ops::kLow : (x > Ops::kHigh ? Ops::kHigh : x));
}

template <class Ops>
std::size_t StripedWholeBytes(int a, int typeCount) {
    constexpr int W = Ops::kLanes;
    const std::size_t seg = static_cast<std::size_t>((a + W - 1) / W);
    return ((static_cast<std::size_t>(typeCount) + 3) * seg * W + W) * sizeof(typename Ops::T) +
           seg * W * sizeof(std::int32_t);
}

template <class Ops>
const typename Ops::T* WholeColumns(const RawScoring& s) {
    if constexpr (sizeof(typename Ops::T) == 2) {
        return s.wholeColumns16;
    } else {
        return s.wholeColumns32;
    }
}

template <class Ops, AlignmentMode kMode>
std::int64_t StripedWhole(const RawScoring& s, const StripedPair& p, void* workBytes) {
    using T = typename Ops::T;
    using V = typename Ops::V;
    constexpr int W = Ops::kLanes;
    constexpr bool kLocal = kMode == AlignmentMode::Subsequences;
    const std::int32_t* costs = s.wholeCosts;
    const int a = p.a;
    const int seg = (a + W - 1) / W;
    const std::size_t segCells = static_cast<std::size_t>(seg) * W;
    T* prof = static_cast<T*>(workBytes);  // typeCount x seg x W
    T* hPrev = prof + segCells * static_cast<std::size_t>(p.typeCount);
    T* hCur = hPrev + segCells;
    T* caS = hCur + segCells;  // (seg + 1) x W
    // A's types in the striped order (the pad past a), then the profile column by column from
    // the table by columns, so that each profile row is written in order.
    auto* typeAt = reinterpret_cast<std::int32_t*>(caS + segCells + W);
    for (int k = 0; k < seg; ++k) {
        for (int L = 0; L < W; ++L) {
            const int i = L * seg + k + 1;
            const std::size_t at = static_cast<std::size_t>(k) * W + L;
            const int t = i <= a ? p.aIdx[i - 1] : s.pad;
            typeAt[at] = t;
            caS[at] = WholeLane<Ops>(costs[t]);
        }
    }
    const T* columns = WholeColumns<Ops>(s);
    for (int c = 0; c < p.typeCount; ++c) {
        const T* column = columns + static_cast<std::size_t>(p.types[c]) * s.stride;
        T* row = prof + segCells * static_cast<std::size_t>(c);
        for (std::size_t q = 0; q < segCells; ++q) {
            row[q] = column[typeAt[q]];
        }
    }
    for (int L = 0; L < W; ++L) {
        caS[segCells + L] = Ops::kHigh;
    }
    std::int32_t down = 0;
    for (int L = 0; L < W; ++L) {
        for (int k = 0; k < seg; ++k) {
            const std::size_t at = static_cast<std::size_t>(k) * W + L;
            if (kMode == AlignmentMode::AlignAll) {
                down = down - caS[at];
                down = down < Ops::kLow ? Ops::kLow : down;
                hPrev[at] = static_cast<T>(down);
            } else {
                hPrev[at] = 0;
            }
        }
    }
    const int lastLane = (a - 1) / seg;
    const std::size_t lastAt = static_cast<std::size_t>((a - 1) % seg) * W + lastLane;
    const V zero = Ops::Zero();
    const V minusInf = Ops::Set1(Ops::kLow);
    const V ca0 = Ops::Load(caS);
    V best = zero;
    std::int64_t freeBest = 0;
    std::int32_t top = 0;  // H(0, j - 1)
    for (int j = 1; j <= p.b; ++j) {
        const std::int32_t cbj = costs[p.bIdx[j - 1]];
        const std::int32_t newTop = kMode == AlignmentMode::AlignAll ? top - cbj : 0;
        const T* pr = prof + segCells * static_cast<std::size_t>(p.bSlot[j - 1]);
        const V cb = Ops::Set1(cbj);
        V diag = Ops::ShiftIn(Ops::Load(hPrev + segCells - W), Ops::Set1(top));
        V f = Ops::Sub(Ops::ShiftIn(minusInf, Ops::Set1(newTop)), ca0);
        for (int k = 0; k < seg; ++k) {
            const std::size_t at = static_cast<std::size_t>(k) * W;
            const V hp = Ops::Load(hPrev + at);
            V x = Ops::Max(Ops::Add(diag, Ops::Load(pr + at)), Ops::Sub(hp, cb));
            if constexpr (kLocal) {
                x = Ops::Max(x, zero);
            }
            const V c = Ops::Max(x, f);
            Ops::Store(hCur + at, c);
            diag = hp;
            f = Ops::Sub(c, Ops::Load(caS + at + W));
            if constexpr (kLocal) {
                best = Ops::Max(best, c);
            }
        }
        // The lazy pass.
        f = Ops::Sub(Ops::ShiftIn(Ops::Load(hCur + segCells - W), minusInf), ca0);
        for (int k = 0;;) {
            const std::size_t at = static_cast<std::size_t>(k) * W;
            V c = Ops::Load(hCur + at);
            if (!Ops::AnyGreater(f, c)) {
                break;
            }
            c = Ops::Max(c, f);
            if constexpr (kLocal) {
                best = Ops::Max(best, c);
            }
            Ops::Store(hCur + at, c);
            if (++k == seg) {
                k = 0;
                f = Ops::Sub(Ops::ShiftIn(c, minusInf), ca0);
            } else {
                f = Ops::Sub(c, Ops::Load(caS + static_cast<std::size_t>(k) * W));
            }
        }
        if constexpr (kMode == AlignmentMode::FreeEnd) {
            const std::int64_t x = hCur[lastAt];
            freeBest = x > freeBest ? x : freeBest;
        }
        top = newTop;
        T* t = hPrev;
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
                const std::int64_t x = hPrev[static_cast<std::size_t>(k) * W + L];
                freeBest = x > freeBest ? x : freeBest;
            }
        }
        return freeBest;
    }
    alignas(64) T lanes[W];
    Ops::Store(lanes, best);
    std::int64_t m = 0;
    for (int L = 0; L < W; ++L) {
        m = lanes[L] > m ? lanes[L] : m;
    }
    return m;
}

template <class Ops>
std::int64_t ScoreStripedWhole(const RawScoring& s, AlignmentMode mode, const StripedPair& p,
                               void* work) {
    switch (mode) {
        case AlignmentMode::AlignAll:
            return StripedWhole<Ops, AlignmentMode::AlignAll>(s, p, work);
        case AlignmentMode::FreeEnd:
            return StripedWhole<Ops, AlignmentMode::FreeEnd>(s, p, work);
        case AlignmentMode::Subsequences:
            break;
    }
    return StripedWhole<Ops, AlignmentMode::Subsequences>(s, p, work);
}

// Kernels with the whole-number striped kernels of 16-bit lanes (O16) and 32-bit lanes (O32).
template <class O16, class O32>
VectorKernels WithWholeKernels(VectorKernels k) {
    k.stripedWholeBytes[0] = &StripedWholeBytes<O16>;
    k.stripedWholeBytes[1] = &StripedWholeBytes<O32>;
    k.scoreStripedWhole[0] = &ScoreStripedWhole<O16>;
    k.scoreStripedWhole[1] = &ScoreStripedWhole<O32>;
    k.laneWholeGroup = Avx2LaneOps::kLanes;
    k.laneWholeBytes = &LaneWholeBytes<Avx2LaneOps::kLanes>;
    k.scoreLanesWhole16 = &ScoreLanesWhole16<Avx2LaneOps>;
    k.fillWholeRow = &FillWholeRow;
    k.fillWholeRow16 = &FillWholeRow16;
    return k;
}

}  // namespace
}  // namespace tesselo::alignment::detail
