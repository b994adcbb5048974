#include <algorithm>

#include "alignment/detail/kernels.h"
#include "alignment/detail/simd_kernels.h"

namespace tesselo::alignment::detail {
namespace {

const VectorKernels& KernelsOf(SimdLevel level) {
    return level == SimdLevel::Avx512 && HasAvx512() ? Avx512Kernels() : Avx2Kernels();
}

// B's whole costs and their running sums, and the slots of A's distinct types. Returns the
// width of the rows: b + 1 and 16 more for the vector reads.
std::size_t WholeSums(const Scoring& scoring, const std::int32_t* aIdx, int a,
                      const std::int32_t* bIdx, int b, WholeTablesWork& w) {
    const auto width = static_cast<std::size_t>(b) + 1 + 16;
    const std::int32_t* costs = scoring.WholeCosts();
    w.cb.assign(width, 0);
    w.cbSum.assign(width, 0);
    for (int j = 1; j <= b; ++j) {
        w.cb[static_cast<std::size_t>(j)] = costs[bIdx[j]];
        w.cbSum[static_cast<std::size_t>(j)] =
            w.cbSum[static_cast<std::size_t>(j) - 1] + costs[bIdx[j]];
    }
    w.slotOfType.assign(scoring.Stride(), -1);
    w.slots = 0;
    for (int i = 1; i <= a; ++i) {
        std::int32_t& slot = w.slotOfType[static_cast<std::size_t>(aIdx[i])];
        if (slot < 0) {
            slot = w.slots++;
        }
    }
    return width;
}

// A profile row of similarities against B for each distinct type of A (in T: the 16-bit
// rows take the whole weights as they are, which WholeTableBits has checked fit).
template <class T>
void WholeProfile(const Scoring& scoring, const std::int32_t* bIdx, int b, std::size_t width,
                  const WholeTablesWork& w, std::vector<T>& prof) {
    const std::int32_t* table = scoring.WholeTable();
    prof.resize(static_cast<std::size_t>(w.slots) * width);
    for (std::size_t type = 0; type < w.slotOfType.size(); ++type) {
        const std::int32_t slot = w.slotOfType[type];
        if (slot < 0) {
            continue;
        }
        T* row = prof.data() + static_cast<std::size_t>(slot) * width;
        const std::int32_t* sim = table + type * scoring.Stride();
        for (int j = 1; j <= b; ++j) {
            row[j] = static_cast<T>(sim[bIdx[j]]);
        }
    }
}

std::size_t SlotOf(const WholeTablesWork& w, std::int32_t type) {
    return static_cast<std::size_t>(w.slotOfType[static_cast<std::size_t>(type)]);
}

}  // namespace

bool TriesWhole16(const Scoring& scoring, AlignmentMode mode) {
    return mode == AlignmentMode::Subsequences && scoring.IsWhole() && !scoring.HasNegativeCost() &&
           32 * scoring.WholeMaxMagnitude() <= 16000;
}

std::int64_t Whole16Top(const Scoring& scoring) { return 32767 - 2 * scoring.WholeMaxMagnitude(); }

int WholeTableBits(SimdLevel level, const Scoring& scoring, AlignmentMode mode, int a, int b) {
    if (level == SimdLevel::Scalar || !HasAvx2() || b == 0) {
        return 0;
    }
    const int bits =
        WholeLaneBits(scoring, mode, static_cast<std::size_t>(a), static_cast<std::size_t>(b));
    if (bits == 16 && 32 * scoring.WholeMaxMagnitude() > 16000) {
        return 32;
    }
    return bits;
}

std::int32_t FillTablesWhole16(SimdLevel level, const Scoring& scoring, AlignmentMode mode,
                               const std::int32_t* aIdx, int a, const std::int32_t* bIdx, int b,
                               std::int16_t* m, std::uint8_t* t, double* rowMax, int* rowArg,
                               WholeTablesWork& w) {
    const VectorKernels& k = KernelsOf(level);
    const std::size_t width = WholeSums(scoring, aIdx, a, bIdx, b, w);
    WholeProfile(scoring, bIdx, b, width, w, w.prof16);
    const std::int32_t* costs = scoring.WholeCosts();
    const auto narrow = [](std::int32_t x) { return static_cast<std::int16_t>(x); };
    w.cb16.assign(width, 0);
    w.win16.assign(5 * width, 0);
    for (int j = 1; j <= b; ++j) {
        const auto uj = static_cast<std::size_t>(j);
        w.cb16[uj] = narrow(w.cb[uj]);
        for (int s = 0; s < 4; ++s) {
            const int from = std::max(0, j - (1 << s));
            w.win16[static_cast<std::size_t>(s) * width + uj] =
                narrow(w.cbSum[uj] - w.cbSum[static_cast<std::size_t>(from)]);
        }
        const int start = (j - 1) / 16 * 16 + 1;
        w.win16[4 * width + uj] =
            narrow(w.cbSum[uj] - w.cbSum[static_cast<std::size_t>(start) - 1]);
    }
    const auto cells = static_cast<std::size_t>(b) + 1;
    std::int32_t top = 0;
    for (int i = 1; i <= a; ++i) {
        const std::size_t at = static_cast<std::size_t>(i) * cells;
        const WholeRow16 row{m + at - cells,
                             m + at,
                             w.prof16.data() + SlotOf(w, aIdx[i]) * width,
                             w.cb16.data(),
                             {w.win16.data(), w.win16.data() + width, w.win16.data() + 2 * width,
                              w.win16.data() + 3 * width, w.win16.data() + 4 * width},
                             narrow(costs[aIdx[i]]),
                             b,
                             mode == AlignmentMode::Subsequences,
                             scoring.WholeStep(),
                             t + at,
                             rowMax + i,
                             rowArg + i,
                             1,
                             b,
                             nullptr,
                             nullptr,
                             nullptr};
        k.fillWholeRow16(row);
        if (mode == AlignmentMode::Subsequences) {
            top = std::max(top,
                           static_cast<std::int32_t>(m[at + static_cast<std::size_t>(rowArg[i])]));
        }
    }
    return top;
}

void FillTablesWhole32(SimdLevel level, const Scoring& scoring, AlignmentMode mode,
                       const std::int32_t* aIdx, int a, const std::int32_t* bIdx, int b,
                       std::int32_t* m, std::uint8_t* t, double* rowMax, int* rowArg,
                       WholeTablesWork& w) {
    const VectorKernels& k = KernelsOf(level);
    const std::size_t width = WholeSums(scoring, aIdx, a, bIdx, b, w);
    WholeProfile(scoring, bIdx, b, width, w, w.prof);
    const std::int32_t* costs = scoring.WholeCosts();
    const auto cells = static_cast<std::size_t>(b) + 1;
    for (int i = 1; i <= a; ++i) {
        const std::size_t at = static_cast<std::size_t>(i) * cells;
        const WholeRow row{m + at - cells,
                           m + at,
                           w.prof.data() + SlotOf(w, aIdx[i]) * width,
                           w.cb.data(),
                           w.cbSum.data(),
                           costs[aIdx[i]],
                           b,
                           mode == AlignmentMode::Subsequences,
                           scoring.WholeStep(),
                           t + at,
                           rowMax + i,
                           rowArg + i,
                           1,
                           b,
                           nullptr,
                           nullptr,
                           nullptr};
        k.fillWholeRow(row);
    }
}

void FillWholeRun16(SimdLevel level, const Scoring& scoring, AlignmentMode mode,
                    const WholeRowRun& run, std::int16_t* m, const WholeTablesWork& w) {
    const auto width = static_cast<std::size_t>(run.b) + 1 + 16;
    const auto cells = static_cast<std::size_t>(run.b) + 1;
    const std::size_t at = static_cast<std::size_t>(run.i) * cells;
    const WholeRow16 row{m + at - cells,
                         m + at,
                         w.prof16.data() + SlotOf(w, run.type) * width,
                         w.cb16.data(),
                         {w.win16.data(), w.win16.data() + width, w.win16.data() + 2 * width,
                          w.win16.data() + 3 * width, w.win16.data() + 4 * width},
                         static_cast<std::int16_t>(scoring.WholeCosts()[run.type]),
                         run.b,
                         mode == AlignmentMode::Subsequences,
                         scoring.WholeStep(),
                         run.t + at,
                         run.rowMax,
                         run.rowArg,
                         run.first,
                         run.last,
                         run.bar,
                         run.changed,
                         run.changedCount};
    KernelsOf(level).fillWholeRow16(row);
}

void FillWholeRun32(SimdLevel level, const Scoring& scoring, AlignmentMode mode,
                    const WholeRowRun& run, std::int32_t* m, const WholeTablesWork& w) {
    const auto width = static_cast<std::size_t>(run.b) + 1 + 16;
    const auto cells = static_cast<std::size_t>(run.b) + 1;
    const std::size_t at = static_cast<std::size_t>(run.i) * cells;
    const WholeRow row{m + at - cells,
                       m + at,
                       w.prof.data() + SlotOf(w, run.type) * width,
                       w.cb.data(),
                       w.cbSum.data(),
                       scoring.WholeCosts()[run.type],
                       run.b,
                       mode == AlignmentMode::Subsequences,
                       scoring.WholeStep(),
                       run.t + at,
                       run.rowMax,
                       run.rowArg,
                       run.first,
                       run.last,
                       run.bar,
                       run.changed,
                       run.changedCount};
    KernelsOf(level).fillWholeRow(row);
}

}  // namespace tesselo::alignment::detail
