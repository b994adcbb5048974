#pragma once

#include <string>
#include <vector>

#include "analysis/analysis_state.h"
#include "common/panel_settings.h"
#include "common/progress.h"
#include "corpus/records.h"
#include "notation/canvas.h"
#include "notation/destination.h"

namespace tesselo::analysis {

// Titles of the three reports of an analysis run under `metric`.
std::string AlignedReportTitle(const std::string& singleChantName);
std::string ClustersReportTitle(Metric metric, const std::string& singleChantName);
std::string RepresentativesReportTitle(Metric metric, const std::string& singleChantName);

// What the reports draw besides the analysis results: the chants and their neume types.
struct ReportSources {
    const corpus::Corpus& corpus;
    const corpus::NeumeCatalogue& catalogue;
};

// The aligned-subsequence report: for every pair of units with matches, the pair's
// labels and each of its matching subsequences with its score, the two sides drawn as
// notation one above the other. Reports its progress in units under kAlignedReportPhase;
// a cancel ends the report where it is.
void PrintAlignedMatches(const AnalysisState& state, ReportSources sources,
                         notation::Destination to, const std::string& title,
                         const Progress& progress = {});

// The matches of one pair (chantA and chantB are the chants of its two units); y is the
// caller's y, in and out. Under a unit compared with itself the first match (the unit
// itself) is skipped and a match's mirror image is printed once; of matches that start
// at the same pair of positions only the first is printed.
void PrintPairMatches(ReportSources sources, notation::Canvas& canvas, float& y,
                      const std::vector<alignment::AlignmentPairs>& matches, int chantA, int chantB,
                      const std::vector<double>& scores, bool self);

// What a cluster report says its heights are, under its title.
inline constexpr const char* kClusterHeightNote =
    "height: 1 less the mean similarity (0 to 1) at which the member joined its group; "
    "0 is the same neumes";

// One cluster report from one of the clustering's results: kClusterHeightNote, then every
// group under its number, each member with its label, its height and its neumes. On a
// window each member's line is a link to its chant, with the member's neumes marked
// when it is a stretch of the chant.
// Rows whose member is not a label of the clustering are skipped. Reports its progress
// in rows under kClusterReportPhase; a cancel ends the report where it is.
void PrintClusters(const AnalysisState& state, ReportSources sources, notation::Destination to,
                   ClusterSlot slot, const std::vector<std::string>& labels,
                   const std::string& title, const Progress& progress = {});

inline constexpr std::string_view kAlignedReportPhase = "drawing the aligned subsequences";
inline constexpr std::string_view kClusterReportPhase = "drawing the clusters";

}  // namespace tesselo::analysis
