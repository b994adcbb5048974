#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/analysis_state.h"
#include "common/panel_settings.h"
#include "common/progress.h"
#include "corpus/records.h"
#include "parameters/matching_parameters.h"

namespace tesselo::analysis {

// The most matching subsequences kept for one pair of units.
inline constexpr int kMaxMatchesPerPair = 100;
// The longest unit the comparison takes, in neumes (in steps on the Melody basis): a
// pair of such units needs about 1 GB of alignment tables in each worker.
inline constexpr int kMaxUnitNeumes = 10000;

// The phases the comparisons report their progress under.
inline constexpr std::string_view kComparisonPhase = "comparison";
inline constexpr std::string_view kSecondComparisonPhase = "second comparison";

// How a comparison ended. Unless it is Done, the state's tables are as they were.
enum class ComparisonStatus { Done, Cancelled, OutOfMemory, TooLong };
struct ComparisonOutcome {
    ComparisonStatus status = ComparisonStatus::Done;
    std::string message;  // what the user is told when it is not Done
    bool Done() const { return status == ComparisonStatus::Done; }
};

// Aligns every unit of the UnitTable with itself and with every later unit and keeps
// the best score of each pair in PairScores (the upper triangle with its diagonal).
// Under Subsequences it also extracts, for each pair, up to 100 matching subsequences,
// best first, while their score reaches similarCut, into PairMatches and MatchScores;
// under the other metrics those two tables are left as they are.
//
// The pairs are independent and are spread over `threads` threads (0: one per core),
// each with its own engine; every result lands in its pair's own cell, so the tables
// are the same whatever the number of threads. The new tables replace the old ones
// only when every pair is done: a unit longer than kMaxUnitNeumes is refused before
// anything is allocated, a lack of memory in any worker stops them all, and a cancel
// stops them within a chunk of pairs. Progress is reported under `phase` in pairs
// aligned. Under Align all and Free end with similarities alike both ways, units whose
// stretches hold the same types share their scores, so each pair of distinct stretches
// is aligned once (the scores are those of aligning every pair).
//
// On the Melody basis a unit's stretch is the steps between the notes of its neumes
// (its chant's MelodySeq, built beforehand: corpus::BuildMelodicSequences), aligned under
// `parameters`, the melodic weights; the matches are then given as the neumes that hold their notes
// (search::NeumePairsOfSteps), so that stretches and reports stay in neume positions.
ComparisonOutcome ComparePairs(AnalysisState& state, const corpus::Corpus& corpus,
                               const parameters::MatchingParameters& parameters, Metric metric,
                               int similarCut, int threads = 0, const Progress& progress = {},
                               std::string_view phase = kComparisonPhase,
                               Basis basis = Basis::Neumes);

// Shards are cut at multiples of this many pairs, where the chunks of pairs that the
// comparison hands to its threads end on every path.
inline constexpr std::size_t kPairChunk = 256;

// A run of pairs by their stored index in a PairTable (column K, then I = 1..K):
// indexes first..last - 1.
struct PairRange {
    std::size_t first = 0;
    std::size_t last = 0;
    bool operator==(const PairRange&) const = default;
};

// The results of the pairs of one PairRange, cell p - first holding pair p. The match
// tables are filled only under Subsequences.
struct PairBlock {
    int U = 0;
    std::size_t first = 0;
    Cells<double> scores;
    Cells<std::vector<alignment::AlignmentPairs>> matches;
    Cells<std::vector<double>> matchScores;
};

// Block `shard` (1..shards) of the pairs of `units` units: the stored pairs cut into
// `shards` runs of about the same number of pairs, at multiples of kPairChunk, so the
// split depends on nothing but the three numbers and the shards' scores are those of
// one whole comparison.
PairRange ShardRange(int units, int shard, int shards);

// ComparePairs on the pairs of `range` only, into `block` (replaced only when Done),
// sharing scores between like stretches as ComparePairs does, within the block.
ComparisonOutcome ComparePairBlock(PairBlock& block, const std::vector<Unit>& unitTable,
                                   const corpus::Corpus& corpus,
                                   const parameters::MatchingParameters& parameters, Metric metric,
                                   int similarCut, PairRange range, int threads = 0,
                                   const Progress& progress = {},
                                   std::string_view phase = kComparisonPhase,
                                   Basis basis = Basis::Neumes);

// Puts blocks that together cover every pair of their units once into PairScores
// (and, withMatches, PairMatches and MatchScores), as ComparePairs would have left
// them; a problem, and the state as it was, when they do not.
std::optional<std::string> PutBlocks(AnalysisState& state, std::vector<PairBlock> blocks,
                                     bool withMatches);

}  // namespace tesselo::analysis
