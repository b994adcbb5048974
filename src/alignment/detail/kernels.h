#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "alignment/engine.h"
#include "alignment/scoring.h"

// The score-only paths of the engine. Every path gives exactly the scores of the plain
// scalar one.
namespace tesselo::alignment::detail {

// What the processor runs: AVX2; AVX-512 foundation with its byte and word instructions.
bool HasAvx2();
bool HasAvx512();

// The plain scalar score of one pair given as internal type indices (Scoring::Index):
// one row of b + 1 cells in row.
double ScoreScalar(const Scoring& scoring, AlignmentMode mode, const std::int32_t* aIdx, int a,
                   const std::int32_t* bIdx, int b, std::vector<double>& row);

// The ways of scoring: the scalar row; one pair striped across the vector lanes; pairs side
// by side in the lanes; striped on the whole weights in 16-bit or in 32-bit lanes; side by
// side on the whole weights in 16-bit lanes (every mode; local mode without negative costs).
// The vector paths run on AVX2 or AVX-512.
enum class ScorePath { Scalar, Striped, Lanes, StripedWhole16, StripedWhole32, LanesWhole16 };

// The narrowest whole-number lanes, 16 or 32 bits, that hold every value of the tables of a
// pair of lengths a and b and every sum formed on the way to one, so that the whole-number
// paths give the scores of the doubles exactly; 0 when the weights are not whole or the
// values could exceed 32 bits.
int WholeLaneBits(const Scoring& scoring, AlignmentMode mode, std::size_t a, std::size_t b);
// Local pairs without negative costs whose values could leave 16 bits in the worst case
// (WholeLaneBits 32) mostly stay far below it. Every value of such a pair lies between 0 and
// its best, so when 16-bit lanes, saturating, give a best of at most Whole16Top, no value or
// sum of the pair left 16 bits and every value is exact; above it the pair is scored again
// in 32-bit lanes. TriesWhole16 says whether the weights allow it (small enough for the
// 16-bit rows of compS as well).
bool TriesWhole16(const Scoring& scoring, AlignmentMode mode);
std::int64_t Whole16Top(const Scoring& scoring);
// Whether pairs up to amax x bmax can go side by side in 16-bit lanes (LanesWhole16).
bool FitsWholeLanes(const Scoring& scoring, AlignmentMode mode, std::size_t amax, std::size_t bmax);

// Work space of FillTablesWhole16 and FillTablesWhole32, kept from pair to pair.
struct WholeTablesWork {
    std::vector<std::int32_t> cb;  // B's whole costs, and their running sums
    std::vector<std::int32_t> cbSum;
    std::vector<std::int32_t> prof;  // a row of similarities per distinct type of A
    std::vector<std::int32_t> slotOfType;
    std::int32_t slots = 0;          // how many distinct types A has
    std::vector<std::int16_t> cb16;  // the same in 16 bits, with the cost windows
    std::vector<std::int16_t> win16;
    std::vector<std::int16_t> prof16;
};

// Work space kept from call to call.
struct ScoreWork {
    std::vector<std::int32_t> indices;  // internal type indices of one pair's A and B
    std::vector<std::size_t> order;     // pairs by size, for the lane groups
    std::vector<std::size_t> sorted;    // the sort's work
    std::vector<std::size_t> counts;
    std::vector<double> doubles;       // kernel work, aligned for the vector loads
    std::vector<std::int64_t> wholes;  // the same for the whole-number kernels
    std::vector<std::int32_t> ints;
    std::vector<std::int32_t> slotOfType;  // striped: slot of each type in B, or -1
    std::vector<std::int32_t> types;       // striped: the distinct types of B
    std::vector<std::int32_t> slots;       // striped: B as slots
    WholeTablesWork tables;                // compS on the whole weights
};

// Scores pairs on one path with the vector instructions of level (tests and benchmarks hold
// each path to the others with it). Throws std::logic_error when the processor lacks them,
// or, on a whole-number path, when a pair does not fit its lanes (WholeLaneBits).
void ScoreOnPath(ScorePath path, SimdLevel level, const Scoring& scoring, AlignmentMode mode,
                 std::span<const SequencePair> pairs, std::span<double> scores, ScoreWork& work);

// Scores pairs on the paths that suit them: small pairs in lane groups, long ones striped,
// the scalar path without AVX2.
void ScoreManyPairs(SimdLevel level, const Scoring& scoring, AlignmentMode mode,
                    std::span<const SequencePair> pairs, std::span<double> scores, ScoreWork& work);

// The lanes in which compS fills its tables on the whole weights with the vector
// instructions of level, for a pair of lengths a and b: 16 where the values and the cost sums
// over 16 columns fit 16 bits, 32 where the values fit WholeLaneBits' 32 bits, 0 where the
// weights are not whole, the values do not fit, B is empty or the processor lacks AVX2 (M
// then holds doubles, filled on the scalar path).
int WholeTableBits(SimdLevel level, const Scoring& scoring, AlignmentMode mode, int a, int b);

// compS's tables on the whole weights, for a pair WholeTableBits gives 16 or 32: M as whole
// numbers (m, (a + 1) x (b + 1) cells and 16 more that the kernels may read), T, and in local
// mode each row's best value (times the step) and first column, for A and B as internal type
// indices (1..a, 1..b; entry 0 unused). M's and T's borders are filled already.
// FillTablesWhole16 returns the largest value of M (after TriesWhole16, a value above
// Whole16Top means the tables are to be filled in 32 bits).
std::int32_t FillTablesWhole16(SimdLevel level, const Scoring& scoring, AlignmentMode mode,
                               const std::int32_t* aIdx, int a, const std::int32_t* bIdx, int b,
                               std::int16_t* m, std::uint8_t* t, double* rowMax, int* rowArg,
                               WholeTablesWork& work);
void FillTablesWhole32(SimdLevel level, const Scoring& scoring, AlignmentMode mode,
                       const std::int32_t* aIdx, int a, const std::int32_t* bIdx, int b,
                       std::int32_t* m, std::uint8_t* t, double* rowMax, int* rowArg,
                       WholeTablesWork& work);

// Row i of tables that FillTablesWhole16 or FillTablesWhole32 filled for the same pair (work
// still holds its profile), computed again from row i - 1 as it now stands: a run of recompS
// (rowMax and rowArg null) or the whole row under a mask (first 1, last b). See WholeRow for
// first, last, bar and changed; type is A's neume i as an internal type index, m the table.
struct WholeRowRun {
    int i;
    std::int32_t type;
    int b;
    int first;
    int last;
    const std::uint8_t* bar;
    std::uint8_t* t;
    double* rowMax;
    int* rowArg;
    int* changed;
    int* changedCount;
};
void FillWholeRun16(SimdLevel level, const Scoring& scoring, AlignmentMode mode,
                    const WholeRowRun& run, std::int16_t* m, const WholeTablesWork& work);
void FillWholeRun32(SimdLevel level, const Scoring& scoring, AlignmentMode mode,
                    const WholeRowRun& run, std::int32_t* m, const WholeTablesWork& work);

}  // namespace tesselo::alignment::detail
