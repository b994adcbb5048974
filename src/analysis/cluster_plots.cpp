#include "analysis/cluster_plots.h"

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

#include "common/text_decoding.h"

namespace tesselo::analysis {
namespace {

using statistics::RValue;

// The variables of one drawing; all are removed when it ends.
constexpr const char* kDrawExpression =
    "cluslis_plot_file(.tesselo_plot_file, .tesselo_plot_format, .tesselo_plot_size, "
    ".tesselo_plot_pages, "
    "list(merge = .tesselo_plot_merge, height = .tesselo_plot_height, "
    "order = .tesselo_plot_order, labels = .tesselo_plot_labels, cut = .tesselo_plot_cut, "
    "main = .tesselo_plot_tree_main, sub = .tesselo_plot_tree_sub, "
    "groups = .tesselo_plot_tree_groups), "
    "list(sim = .tesselo_plot_sim, groups = .tesselo_plot_groups, "
    "labels = .tesselo_plot_heat_labels, main = .tesselo_plot_heat_main, "
    "sub = .tesselo_plot_heat_sub))";
constexpr const char* kCleanUp =
    "rm(list = ls(all.names = TRUE, pattern = '^[.]tesselo_plot_'), envir = .GlobalEnv)";

RValue Integers(const std::vector<int>& values) {
    RValue v;
    v.kind = RValue::Kind::Integers;
    v.numbers.assign(values.begin(), values.end());
    v.rows = static_cast<int>(values.size());
    return v;
}

RValue Reals(const std::vector<double>& values) {
    RValue v;
    v.kind = RValue::Kind::Reals;
    v.numbers = values;
    v.rows = static_cast<int>(values.size());
    return v;
}

RValue MergeMatrix(const ClusterTree& tree) {
    RValue v;
    v.kind = RValue::Kind::Integers;
    v.rows = static_cast<int>(tree.merge.size());
    v.cols = 2;
    for (int c = 0; c < 2; ++c) {
        for (const auto& row : tree.merge) {
            v.numbers.push_back(row[static_cast<std::size_t>(c)]);
        }
    }
    return v;
}

std::string Count(std::size_t n, const std::string& what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

std::string LabelOf(const AnalysisState& a, int item) {
    const auto at = static_cast<std::size_t>(item);
    return at >= 1 && at <= a.ClusterLabels.size() ? a.ClusterLabels[at - 1] : std::to_string(item);
}

int GroupCount(const std::vector<int>& groupOf) {
    return groupOf.empty() ? 0 : *std::max_element(groupOf.begin(), groupOf.end());
}

// The values of the dendrogram page: every item under kLabelledTreeLeaves, else the
// tree of the groups.
bool AssignTree(statistics::StatisticsServer& server, const AnalysisState& a) {
    const ClusterPlotData& p = a.ClusterResults.plots;
    const std::vector<int> groupOf = GroupOfItems(a);
    const int groups = GroupCount(groupOf);
    const auto grouped = static_cast<std::size_t>(
        std::count_if(groupOf.begin(), groupOf.end(), [](int g) { return g > 0; }));
    const std::string limit = std::to_string(static_cast<int>(p.lim * 100 + 0.5)) + " %";
    ClusterTree tree = p.tree;
    std::vector<std::string> labels;
    std::string sub = Count(static_cast<std::size_t>(p.tree.leaves), "item") + ", " +
                      Count(static_cast<std::size_t>(groups), "group") +
                      " of two or more at the cluster limit " + limit;
    if (p.tree.leaves <= kLabelledTreeLeaves) {
        for (int item = 1; item <= p.tree.leaves; ++item) {
            labels.push_back(LabelOf(a, item));
        }
    } else {
        GroupsTree g = TreeOfGroups(p.tree, groupOf);
        tree = std::move(g.tree);
        for (std::size_t j = 0; j < g.leafGroup.size(); ++j) {
            labels.push_back(std::to_string(g.leafGroup[j]) + " (" + std::to_string(g.leafSize[j]) +
                             ")");
        }
        sub += std::string("; each group is a leaf") +
               (tree.leaves <= kLabelledTreeLeaves ? " (its number and size)" : "") + ", the " +
               Count(static_cast<std::size_t>(p.tree.leaves) - grouped, "item") +
               " of no group are left out";
    }
    const std::string name = a.SingleChantName.empty() ? "" : " of " + a.SingleChantName;
    return server.Assign(".tesselo_plot_merge", MergeMatrix(tree)) &&
           server.Assign(".tesselo_plot_height", Reals(tree.height)) &&
           server.Assign(".tesselo_plot_order", Integers(LeafOrder(tree))) &&
           server.Assign(".tesselo_plot_labels", RValue::TextVector(labels)) &&
           server.Assign(".tesselo_plot_cut", RValue::Real(1 - p.lim)) &&
           server.Assign(".tesselo_plot_tree_main", RValue::Text("Dendrogram" + name)) &&
           server.Assign(".tesselo_plot_tree_sub", RValue::Text(sub)) &&
           server.Assign(".tesselo_plot_tree_groups",
                         Integers({p.tree.leaves > kLabelledTreeLeaves ? 1 : 0}));
}

bool AssignHeat(statistics::StatisticsServer& server, const AnalysisState& a) {
    const ClusterPlotData& p = a.ClusterResults.plots;
    const std::vector<int> groupOf = GroupOfItems(a);
    std::vector<int> groups;
    std::vector<std::string> labels;
    for (const int item : p.heatItems) {
        const auto at = static_cast<std::size_t>(item);
        groups.push_back(at >= 1 && at <= groupOf.size() ? groupOf[at - 1] : 0);
        labels.push_back(LabelOf(a, item));
    }
    const auto k = static_cast<int>(p.heatItems.size());
    const std::string sub =
        k == p.tree.leaves
            ? Count(static_cast<std::size_t>(k), "item") + " in the dendrogram's order"
            : std::to_string(k) + " of the " + std::to_string(p.tree.leaves) +
                  " items, spread evenly over the dendrogram's order";
    const std::string name = a.SingleChantName.empty() ? "" : " of " + a.SingleChantName;
    return server.Assign(".tesselo_plot_sim", RValue::RealMatrix(p.heat, k, k)) &&
           server.Assign(".tesselo_plot_groups", Integers(groups)) &&
           server.Assign(".tesselo_plot_heat_labels", RValue::TextVector(labels)) &&
           server.Assign(".tesselo_plot_heat_main",
                         RValue::Text("Normalised pair scores" + name)) &&
           server.Assign(".tesselo_plot_heat_sub", RValue::Text(sub + "; boxes mark the groups"));
}

}  // namespace

std::optional<ClusterTree> ReadResultTree(statistics::StatisticsServer& server, int leaves,
                                          std::string& problem) {
    const auto merge = server.EvalValue("get(.tesselo_result_name)$tree$merge");
    const auto height =
        merge ? server.EvalValue("as.double(get(.tesselo_result_name)$tree$height)") : std::nullopt;
    if (!merge || !height) {
        problem = server.LastErrorText();
        return std::nullopt;
    }
    ClusterTree tree;
    tree.leaves = leaves;
    const bool shaped = merge->kind != RValue::Kind::Texts &&
                        (leaves < 2 || (merge->IsMatrix() && merge->cols == 2));
    // A node that is not a whole number of the int range becomes 0, which no tree holds.
    auto node = [&](int r, int c) {
        const double v = merge->At(r, c);
        return std::isfinite(v) && v == std::floor(v) && std::abs(v) < 2147483647.0
                   ? static_cast<int>(v)
                   : 0;
    };
    if (shaped && merge->IsMatrix()) {
        for (int r = 0; r < merge->rows; ++r) {
            tree.merge.push_back({node(r, 0), node(r, 1)});
        }
    }
    if (height->kind != RValue::Kind::Texts) {
        tree.height = height->numbers;
    }
    const auto unsound = shaped ? TreeProblem(tree) : std::optional<std::string>("no tree");
    if (unsound) {
        problem = "the clustering's tree cannot be read back: " + *unsound;
        return std::nullopt;
    }
    return tree;
}

std::optional<std::vector<double>> ReadNormalisedScores(statistics::StatisticsServer& server,
                                                        const std::vector<int>& items,
                                                        std::string& problem) {
    const auto block = server.Assign(".tesselo_plot_items", Integers(items))
                           ? server.EvalValue(
                                 "local({ m <- .tesselo_plot_items; rm(.tesselo_plot_items, "
                                 "envir = .GlobalEnv); .cluslis_block(xx, .cluslis_roots(xx), m) "
                                 "})")
                           : std::nullopt;
    if (!block) {
        problem = server.LastErrorText();
        return std::nullopt;
    }
    const auto k = static_cast<int>(items.size());
    if (block->kind == RValue::Kind::Texts || block->rows != k || block->cols != k) {
        problem = "the normalised scores came back in another shape";
        return std::nullopt;
    }
    return block->numbers;
}

std::optional<ClusterPlotData> ReadPlotData(statistics::StatisticsServer& server, int leaves,
                                            double lim, std::string& problem) {
    ClusterPlotData plots;
    plots.lim = lim;
    auto tree = ReadResultTree(server, leaves, problem);
    if (!tree) {
        return std::nullopt;
    }
    plots.tree = std::move(*tree);
    const std::vector<int> order = LeafOrder(plots.tree);
    for (const int position : SpreadPositions(leaves, kHeatMapItems)) {
        plots.heatItems.push_back(order[static_cast<std::size_t>(position)]);
    }
    auto heat = ReadNormalisedScores(server, plots.heatItems, problem);
    if (!heat) {
        return std::nullopt;
    }
    plots.heat = std::move(*heat);
    return plots;
}

std::optional<PlotFormat> PlotFormatOf(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".pdf") {
        return PlotFormat::Pdf;
    }
    if (extension == ".png") {
        return PlotFormat::Png;
    }
    return std::nullopt;
}

bool HasClusterPlots(const AnalysisState& a) { return a.ClusterResults.plots.tree.leaves > 0; }

std::vector<int> GroupOfItems(const AnalysisState& a) {
    std::vector<int> groupOf(static_cast<std::size_t>(a.ClusterResults.plots.tree.leaves), 0);
    if (a.ClusterResults.allMembers) {
        for (const ClusterRow& row : *a.ClusterResults.allMembers) {
            const auto member = static_cast<std::size_t>(row.member);
            if (member >= 1 && member <= groupOf.size()) {
                groupOf[member - 1] = static_cast<int>(row.group);
            }
        }
    }
    return groupOf;
}

std::optional<std::string> DrawClusterPlots(statistics::StatisticsServer& server,
                                            const AnalysisState& a,
                                            const std::vector<ClusterPlot>& pages,
                                            PlotFormat format, const PlotPage& page,
                                            std::string& problem) {
    if (!HasClusterPlots(a)) {
        problem = "the last analysis made no clustering to plot";
        return std::nullopt;
    }
    const QTemporaryDir folder;
    if (!folder.isValid()) {
        problem = "no temporary folder for the plot: " + folder.errorString().toStdString();
        return std::nullopt;
    }
    const bool pdf = format == PlotFormat::Pdf;
    const std::string file =
        QDir(folder.path()).filePath(pdf ? "plot.pdf" : "plot.png").toStdString();
    std::vector<std::string> names;
    for (const ClusterPlot p : pages) {
        names.push_back(p == ClusterPlot::Dendrogram ? "tree" : "heat");
    }
    const bool drawn =
        server.Assign(".tesselo_plot_file", RValue::Text(file)) &&
        server.Assign(".tesselo_plot_format", RValue::Text(pdf ? "pdf" : "png")) &&
        server.Assign(".tesselo_plot_size", Reals({page.widthInches, page.heightInches,
                                                   static_cast<double>(page.dpi)})) &&
        server.Assign(".tesselo_plot_pages", RValue::TextVector(names)) && AssignTree(server, a) &&
        AssignHeat(server, a) && server.EvalStatement(kDrawExpression);
    if (!drawn) {
        problem = server.LastErrorText();
    }
    server.EvalStatement(kCleanUp);
    if (!drawn) {
        return std::nullopt;
    }
    std::string bytes;
    if (!ReadFileBytes(file, bytes, problem)) {
        return std::nullopt;
    }
    return bytes;
}

}  // namespace tesselo::analysis
