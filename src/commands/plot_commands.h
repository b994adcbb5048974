#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/cluster_plots.h"
#include "analysis/plot_window_port.h"
#include "commands/workspace.h"
#include "common/ui.h"
#include "notation/canvas.h"
#include "statistics/statistics_server.h"

namespace tesselo::commands {

using analysis::PlotWindowPort;

// The caption of a plot's window: "Dendrogram" or "Heat map".
std::string PlotCaption(analysis::ClusterPlot plot);

// The page of the plots in a window and in PNG files.
inline constexpr analysis::PlotPage kPlotPage{11, 8.5, 150};

// Analysis > Dendrogram and Analysis > Heat map: R draws the plot of the last
// analysis's clustering and the window shows it. Without a clustering, or when R
// fails, the user is told and the window is left as it was.
void ShowClusterPlot(const Workspace& ws, Ui& ui, statistics::StatisticsServer& server,
                     analysis::ClusterPlot plot, PlotWindowPort& window);

// The file of the heat map beside a PNG dendrogram: "plot.png" gives "plot-heatmap.png".
std::string HeatMapFile(const std::string& png);

// Saves the plots of the last analysis: to a ".pdf", the dendrogram and then the heat
// map as its two pages; to a ".png", the dendrogram, and the heat map to HeatMapFile.
// Each file is written whole or not at all. The files written, or the problem (an
// extension of neither kind, no clustering, R's error, the file's).
struct SavedPlots {
    std::vector<std::string> files;
    std::string problem;
    bool Ok() const { return problem.empty(); }
};
SavedPlots SaveClusterPlots(const Workspace& ws, statistics::StatisticsServer& server,
                            const std::string& path);

// Prints a picture on the printer canvas as one page, as wide as the printable area
// and with its own proportions, and ends the job.
void PrintPicture(const std::string& encoded, int pixelWidth, int pixelHeight,
                  notation::Canvas& printer);

}  // namespace tesselo::commands
