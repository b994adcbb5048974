#pragma once

#include <cstddef>
#include <cstdint>

#include "alignment/alignment_mode.h"

// The vector kernels of the score-only paths, compiled once per instruction set in files of
// their own. Only plain data crosses this boundary, so that nothing compiled for AVX2 or
// AVX-512 is shared with the code that runs on every processor.
namespace tesselo::alignment::detail {

// A Scoring as plain data: the (stride x stride) table by internal index, row-major, the
// costs, the number of types (indices outside 1..n are the unknown type 0) and the pad
// index that never aligns and costs plus infinity.
struct RawScoring {
    const double* table;
    int stride;
    const double* costs;
    int n;
    int pad;
    bool negativeCost;
    // The whole weights (Scoring::WholeTable, WholeCosts), when the weights are whole.
    const std::int32_t* wholeTable;
    const std::int32_t* wholeCosts;
    const std::int32_t* wholeRowPairs;   // Scoring::WholeRowPairs, or null
    const std::int32_t* wholeCostPairs;  // Scoring::WholeCostPairs, or null
    const std::int16_t* wholeColumns16;  // Scoring::WholeColumns16 and 32
    const std::int32_t* wholeColumns32;
};

// The most pairs a lane group holds, whatever the instruction set.
inline constexpr int kMaxLaneGroup = 32;

// Pairs scored side by side, one pair per vector lane; sequences as they come (type numbers).
struct LaneGroup {
    int count = 0;
    const std::int32_t* A[kMaxLaneGroup] = {};
    int a[kMaxLaneGroup] = {};
    const std::int32_t* B[kMaxLaneGroup] = {};
    int b[kMaxLaneGroup] = {};
};

// One pair with A striped across the lanes; sequences as internal type indices. B's neumes
// come as slots into the list of the distinct types of B (types[slot]), for the profile of A
// against each.
struct StripedPair {
    const std::int32_t* aIdx;
    int a;
    const std::int32_t* bIdx;
    const std::int32_t* bSlot;
    int b;
    const std::int32_t* types;
    int typeCount;
};

// One row i of compS's tables on the whole weights, the rows of M itself. The rows carry 16
// readable entries past b (their values do not matter).
struct WholeRow {
    const std::int32_t* up;     // row i - 1 of M, whole values, 0..b
    std::int32_t* cur;          // row i: cur[0] given, 1..b written
    const std::int32_t* prof;   // 1..b: whole similarity of A's neume i with B's neume j
    const std::int32_t* cb;     // 1..b: whole cost of B's neume j
    const std::int32_t* cbSum;  // 1..b: cb[1] + ... + cb[j]
    std::int32_t ca;            // whole cost of A's neume i
    int b;
    bool local;
    double step;
    std::uint8_t* from;  // row i of T: 1..b written
    double* rowMax;      // local mode: the row's best value (columns 0..b), times the step ...
    int* rowArg;         // ... and its first column; both null in a run of recompS
    // The columns computed: from `first` (1 + a multiple of the step: 8 cells here, 16 in
    // 16-bit lanes) at least through `last`, and past it while the last cell of a step
    // changes (compS: 1 and b). bar: null, or bar[j - 1] nonzero where the diagonal into
    // column j is barred (16 readable bytes past b). changed: null, or receives the columns
    // whose value changed, counted in changedCount.
    int first;
    int last;
    const std::uint8_t* bar;
    int* changed;
    int* changedCount;
};

// The same in 16-bit lanes, for pairs whose values and cost sums over 16 columns fit them:
// the cost sums come as windows, win[k][j] the costs of B's neumes j - 2^k + 1 .. j and
// win[4][j] those from the start of j's step of 16 columns to j.
struct WholeRow16 {
    const std::int16_t* up;
    std::int16_t* cur;
    const std::int16_t* prof;
    const std::int16_t* cb;
    const std::int16_t* win[5];
    std::int16_t ca;
    int b;
    bool local;
    double step;
    std::uint8_t* from;
    double* rowMax;
    int* rowArg;
    int first;
    int last;
    const std::uint8_t* bar;
    int* changed;
    int* changedCount;
};

// The kernels of one instruction set. Work space comes from the caller, aligned to 64 bytes.
struct VectorKernels {
    int laneGroup;      // pairs per lane group
    int laneMaxLength;  // longer pairs score faster striped
    std::size_t (*laneWorkDoubles)(int amax, int bmax);
    std::size_t (*laneWorkInts)(int amax, int bmax);
    void (*scoreLanes)(const RawScoring& scoring, AlignmentMode mode, const LaneGroup& group,
                       double* scores, double* work, std::int32_t* workInts);
    std::size_t (*stripedWorkDoubles)(int a, int typeCount);
    double (*scoreStriped)(const RawScoring& scoring, AlignmentMode mode, const StripedPair& pair,
                           double* work);
    // Striped on the whole weights, [0] in 16-bit lanes, [1] in 32-bit lanes: the score as a
    // whole number (times the step it is the score).
    std::size_t (*stripedWholeBytes[2])(int a, int typeCount);
    std::int64_t (*scoreStripedWhole[2])(const RawScoring& scoring, AlignmentMode mode,
                                         const StripedPair& pair, void* work);
    // Lane groups of laneWholeGroup pairs on the whole weights in 16-bit lanes (local mode
    // without negative costs, or the other modes): the scores as whole numbers.
    int laneWholeGroup;
    std::size_t (*laneWholeBytes)(int amax, int bmax);
    void (*scoreLanesWhole16)(const RawScoring& scoring, AlignmentMode mode, const LaneGroup& group,
                              std::int64_t* scores, void* work);
    void (*fillWholeRow)(const WholeRow& row);
    void (*fillWholeRow16)(const WholeRow16& row);
};

const VectorKernels& Avx2Kernels();
const VectorKernels& Avx512Kernels();

}  // namespace tesselo::alignment::detail
