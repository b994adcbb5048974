#include "commands/plot_commands.h"

#include <filesystem>

#include "common/safe_save.h"

namespace tesselo::commands {

std::string PlotCaption(analysis::ClusterPlot plot) {
    return plot == analysis::ClusterPlot::Dendrogram ? "Dendrogram" : "Heat map";
}

void ShowClusterPlot(const Workspace& ws, Ui& ui, statistics::StatisticsServer& server,
                     analysis::ClusterPlot plot, PlotWindowPort& window) {
    if (!analysis::HasClusterPlots(ws.analysis)) {
        ui.Message("The last analysis made no clustering to plot.");
        return;
    }
    if (!server.IsConnected()) {
        ui.Message("The plots are drawn by R, which is not running.");
        return;
    }
    std::string problem;
    const auto png = analysis::DrawClusterPlots(server, ws.analysis, {plot},
                                                analysis::PlotFormat::Png, kPlotPage, problem);
    if (!png) {
        ui.Message(problem, "R Server Error plot");
        return;
    }
    window.ShowPlot(PlotCaption(plot), *png);
}

std::string HeatMapFile(const std::string& png) {
    const std::filesystem::path p(png);
    return (p.parent_path() / (p.stem().string() + "-heatmap" + p.extension().string())).string();
}

SavedPlots SaveClusterPlots(const Workspace& ws, statistics::StatisticsServer& server,
                            const std::string& path) {
    SavedPlots saved;
    const auto format = analysis::PlotFormatOf(path);
    if (!format) {
        saved.problem = path + ": a plot is saved as .pdf or .png";
        return saved;
    }
    using analysis::ClusterPlot;
    std::vector<std::pair<std::string, std::vector<ClusterPlot>>> files;
    if (*format == analysis::PlotFormat::Pdf) {
        files.push_back({path, {ClusterPlot::Dendrogram, ClusterPlot::HeatMap}});
    } else {
        files.push_back({path, {ClusterPlot::Dendrogram}});
        files.push_back({HeatMapFile(path), {ClusterPlot::HeatMap}});
    }
    for (const auto& [file, pages] : files) {
        std::string problem;
        const auto bytes =
            analysis::DrawClusterPlots(server, ws.analysis, pages, *format, kPlotPage, problem);
        if (!bytes) {
            saved.problem = file + ": " + problem;
            return saved;
        }
        if (const auto failed = SaveFileBytes(file, *bytes)) {
            saved.problem = file + ": " + *failed;
            return saved;
        }
        saved.files.push_back(file);
    }
    return saved;
}

void PrintPicture(const std::string& encoded, int pixelWidth, int pixelHeight,
                  notation::Canvas& printer) {
    const float width = printer.Width();
    const float height =
        pixelWidth > 0 ? width * static_cast<float>(pixelHeight) / static_cast<float>(pixelWidth)
                       : width;
    printer.DrawPicture(0, 0, width, height, encoded);
    printer.EndDoc();
}

}  // namespace tesselo::commands
