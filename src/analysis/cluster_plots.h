#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/analysis_state.h"
#include "statistics/statistics_server.h"

namespace tesselo::analysis {

// The most items a heat map shows; a larger clustering shows a spread of its items.
inline constexpr int kHeatMapItems = 600;
// Up to this many leaves the dendrogram shows every item with its label; above it, the
// tree of the groups.
inline constexpr int kLabelledTreeLeaves = 120;

// --- Read back while the server holds a clustering (its scores as xx) ---------------

// The tree of `leaves` items of the result that R holds under the name in
// .tesselo_result_name. nullopt, with the reason in `problem`, when R failed or the
// tree is not sound.
std::optional<ClusterTree> ReadResultTree(statistics::StatisticsServer& server, int leaves,
                                          std::string& problem);

// The normalised scores among `items` (rows of xx, from 1), as the clustering script
// normalises them: items.size() squared, column-major, 1 on the diagonal.
std::optional<std::vector<double>> ReadNormalisedScores(statistics::StatisticsServer& server,
                                                        const std::vector<int>& items,
                                                        std::string& problem);

// The plot data of a clustering of the whole matrix xx of `leaves` items: its tree and
// the scores of at most kHeatMapItems items spread over the tree's leaf order.
std::optional<ClusterPlotData> ReadPlotData(statistics::StatisticsServer& server, int leaves,
                                            double lim, std::string& problem);

// --- Drawing ---------------------------------------------------------------------

enum class ClusterPlot { Dendrogram, HeatMap };
enum class PlotFormat { Png, Pdf };

// The size of a page of the plots; a PNG has dpi pixels to the inch.
struct PlotPage {
    double widthInches = 11;
    double heightInches = 8.5;
    int dpi = 150;
};

// The format that a file's extension names (".pdf" or ".png", in any case).
std::optional<PlotFormat> PlotFormatOf(const std::string& path);

// Whether the analysis holds a clustering to plot.
bool HasClusterPlots(const AnalysisState& a);

// The group of every clustered item (0 for none), from the all-members table.
std::vector<int> GroupOfItems(const AnalysisState& a);

// Has R draw the plots, one page each, into a file of its own in a temporary folder
// and returns the file's bytes (a PNG holds one plot). Every value reaches R by
// assignment. nullopt, with the reason in `problem`, when R or the file failed.
std::optional<std::string> DrawClusterPlots(statistics::StatisticsServer& server,
                                            const AnalysisState& a,
                                            const std::vector<ClusterPlot>& pages,
                                            PlotFormat format, const PlotPage& page,
                                            std::string& problem);

}  // namespace tesselo::analysis
