#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/analysis_state.h"
#include "common/folders.h"
#include "common/panel_settings.h"
#include "common/progress.h"
#include "common/ui.h"
#include "corpus/records.h"
#include "statistics/statistics_server.h"

namespace tesselo::analysis {

// One side of a matching subsequence: its chant and its first and last positions in
// the chant's NeumeSeq.
struct Stretch {
    int chant = 0;
    int first = 0;
    int last = 0;
    bool operator==(const Stretch&) const = default;
};

// The stretches of every match held in PairMatches (the first match of a unit with
// itself skipped), two per match, in pair order.
std::vector<Stretch> CollectStretches(const AnalysisState& state);

// Under "Merge overlapping stretches": each stretch that overlaps another of the same
// chant by at least half of the shorter of the two is replaced by their union, taken
// in order of first position, so that near-copies of one place become one stretch
// (and then duplicates).
void MergeOverlappingStretches(std::vector<Stretch>& rows);

// The marks of the server's duplicate test: 1 for the first row with given (chant,
// first, last), 0 for each later one. nullopt when the server failed (its message has
// been shown, titled "R Server Error sort").
std::optional<std::vector<int>> MarkDuplicates(statistics::StatisticsServer& server,
                                               const std::vector<Stretch>& rows,
                                               const PairTable<double>& scores, Ui& ui);

// Whether the C++ score table is kept once R holds it (only to print it later).
enum class KeepScores { No, Yes };

enum class ClusterStatus { Done, TooFewItems, Failed };

// Has the server cluster the items of a score matrix: fills both results and the plot
// data (the tree read back, the heat map's scores read from xx), or leaves them empty
// after a message ("not enough sequences to cluster" for fewer than
// three labels; the server's error titled "R Server Error Clustering"). The scores
// reach R once, as the matrix xx; unless kept, the table is released then, before the
// items are clustered. The workspace is saved once, after the clustering, whether it
// succeeded or not; a failed save leaves both results empty.
ClusterStatus ClusterWithServer(statistics::StatisticsServer& server, const Folders& folders,
                                PairTable<double>& scores, KeepScores keep,
                                const std::vector<std::string>& labels,
                                ClusterResultTables& results, const std::string& name, double lim,
                                Ui& ui, const Progress& progress = {});

// The phases ClusterWithServer reports (each as 0 of 1 when it begins).
inline constexpr std::string_view kTransferPhase = "R transfer";
inline constexpr std::string_view kSavesPhase = "saves";
inline constexpr std::string_view kClusteringPhase = "clustering";
inline constexpr std::string_view kStretchesPhase = "stretches";

// The R name under which the clustering result is kept: "mm" + name, every blank
// made a full stop.
std::string ResultName(const std::string& name);

// The cluster labels of the units themselves (Align all and Free end): "verse/phrase"
// under Phrase units, the verse under Verse units, empty under Chant units; with
// chantPrefix, the chant's ShortName and "/" before.
std::vector<std::string> UnitClusterLabels(const std::vector<Unit>& units,
                                           const corpus::Corpus& corpus, Units kind,
                                           bool chantPrefix);

// Under Subsequences: makes the stretches marked 1 the new units, in order, each
// labelled "first-last" (with chantPrefix, the chant's ShortName and "/" before), as
// ClusterLabels.
void StretchesToUnits(AnalysisState& state, const std::vector<Stretch>& rows,
                      const std::vector<int>& marks, const corpus::Corpus& corpus,
                      bool chantPrefix);

}  // namespace tesselo::analysis
