#pragma once

#include <string>
#include <string_view>

#include "analysis/analysis_state.h"
#include "common/panel_settings.h"
#include "common/progress.h"
#include "corpus/records.h"
#include "parameters/matching_parameters.h"

namespace tesselo::analysis {

// The most matching subsequences kept for one pair of units.
inline constexpr int kMaxMatchesPerPair = 100;
// The longest unit the comparison takes: a pair of such units needs about 1 GB of
// alignment tables in each worker.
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
ComparisonOutcome ComparePairs(AnalysisState& state, const corpus::Corpus& corpus,
                               const parameters::MatchingParameters& parameters, Metric metric,
                               int similarCut, int threads = 0, const Progress& progress = {},
                               std::string_view phase = kComparisonPhase);

}  // namespace tesselo::analysis
