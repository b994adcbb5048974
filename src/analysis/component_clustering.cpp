#include "analysis/component_clustering.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "analysis/cluster_plots.h"
#include "common/log.h"
#include "statistics/server_connection.h"

namespace tesselo::analysis {
namespace {

using statistics::RValue;

// Whether items i and k (1-based) have a positive normalised similarity.
bool Linked(const PairTable<double>& scores, int i, int k) {
    const double self = scores.at(i, i) * scores.at(k, k);
    const double s = scores.at(std::min(i, k), std::max(i, k));
    return scores.at(i, i) > 0 && scores.at(k, k) > 0 && std::isfinite(self) && std::isfinite(s) &&
           s > 0;
}

int Root(std::vector<int>& parent, int x) {
    while (parent[static_cast<std::size_t>(x)] != x) {
        parent[static_cast<std::size_t>(x)] =
            parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(x)])];
        x = parent[static_cast<std::size_t>(x)];
    }
    return x;
}

// A cluster table of a component, its members made indexes of the whole matrix.
std::optional<ClusterTable> ReadTable(statistics::StatisticsServer& server,
                                      const std::string& expression,
                                      const std::vector<int>& members) {
    const auto value = server.EvalValue(expression);
    if (!value) {
        return std::nullopt;
    }
    ClusterTable table;
    if (value->kind == RValue::Kind::Texts || !value->IsMatrix() || value->cols < 3) {
        return table;
    }
    for (int r = 0; r < value->rows; ++r) {
        const auto member = static_cast<std::size_t>(value->At(r, 1));
        if (member < 1 || member > members.size()) {
            return ClusterTable{};
        }
        table.push_back(
            {value->At(r, 0), static_cast<double>(members[member - 1]), value->At(r, 2)});
    }
    return table;
}

// One group of a component: its rows of all members and its representative's row.
struct Group {
    std::size_t component = 0;
    double number = 0;
    std::vector<ClusterRow> members;
    ClusterRow representative;
};

// The plot data of a clustering by components, gathered as each component is
// clustered: the components' trees, largest component first, joined at the top
// dissimilarity 1, and the heat map's items spread over that order, whose scores are
// read from each component's matrix while R holds it (items of different components
// score 0).
class PlotParts {
public:
    PlotParts(const std::vector<std::vector<int>>& components, int items)
        : components_(components), parts_(components.size()), offsets_(components.size()) {
        std::vector<std::size_t> bySize(components.size());
        std::iota(bySize.begin(), bySize.end(), 0);
        std::stable_sort(bySize.begin(), bySize.end(), [&](std::size_t a, std::size_t b) {
            return components[a].size() > components[b].size();
        });
        int offset = 0;
        for (const std::size_t c : bySize) {
            offsets_[c] = offset;
            offset += static_cast<int>(components[c].size());
        }
        order_ = bySize;
        picks_ = SpreadPositions(items, kHeatMapItems);
        heat_.assign(picks_.size() * picks_.size(), 0.0);
    }

    void AddSingle(std::size_t c) {
        parts_[c] = {ClusterTree{1, {}, {}}, components_[c]};
        for (const std::size_t k : PicksOf(c)) {
            heat_[k * picks_.size() + k] = 1;
        }
    }

    // Reads the tree of component c's result and its share of the heat map.
    bool Add(statistics::StatisticsServer& server, std::size_t c, std::string& problem) {
        const std::vector<int>& members = components_[c];
        auto tree = ReadResultTree(server, static_cast<int>(members.size()), problem);
        if (!tree) {
            return false;
        }
        const std::vector<int> order = LeafOrder(*tree);
        const std::vector<std::size_t> picks = PicksOf(c);
        std::vector<int> local;
        for (const std::size_t k : picks) {
            local.push_back(order[static_cast<std::size_t>(picks_[k] - offsets_[c])]);
        }
        parts_[c] = {std::move(*tree), members};
        if (local.empty()) {
            return true;
        }
        const auto block = ReadNormalisedScores(server, local, problem);
        if (!block) {
            return false;
        }
        for (std::size_t j = 0; j < picks.size(); ++j) {
            for (std::size_t i = 0; i < picks.size(); ++i) {
                heat_[picks[j] * picks_.size() + picks[i]] = (*block)[j * picks.size() + i];
            }
        }
        return true;
    }

    ClusterPlotData Joined(double lim) {
        std::vector<TreePart> parts;
        for (const std::size_t c : order_) {
            parts.push_back(std::move(parts_[c]));
        }
        ClusterPlotData plots;
        plots.lim = lim;
        int items = 0;
        for (const auto& members : components_) {
            items += static_cast<int>(members.size());
        }
        plots.tree = JoinTrees(parts, items, 1.0);
        const std::vector<int> order = LeafOrder(plots.tree);
        for (const int position : picks_) {
            plots.heatItems.push_back(order[static_cast<std::size_t>(position)]);
        }
        plots.heat = std::move(heat_);
        return plots;
    }

private:
    // The places in the heat map of component c's items.
    std::vector<std::size_t> PicksOf(std::size_t c) const {
        std::vector<std::size_t> out;
        const int begin = offsets_[c];
        const int end = begin + static_cast<int>(components_[c].size());
        for (std::size_t k = 0; k < picks_.size(); ++k) {
            if (picks_[k] >= begin && picks_[k] < end) {
                out.push_back(k);
            }
        }
        return out;
    }

    const std::vector<std::vector<int>>& components_;
    std::vector<TreePart> parts_;
    std::vector<int> offsets_;
    std::vector<std::size_t> order_;
    std::vector<int> picks_;
    std::vector<double> heat_;
};

}  // namespace

std::vector<std::vector<int>> SimilarityComponents(const PairTable<double>& scores) {
    const int n = scores.U;
    std::vector<int> parent(static_cast<std::size_t>(n) + 1);
    std::iota(parent.begin(), parent.end(), 0);
    for (int k = 2; k <= n; ++k) {
        for (int i = 1; i < k; ++i) {
            if (Linked(scores, i, k)) {
                const int a = Root(parent, i);
                const int b = Root(parent, k);
                parent[static_cast<std::size_t>(std::max(a, b))] = std::min(a, b);
            }
        }
    }
    // Every root is its component's first member, so the components come in order.
    std::vector<std::vector<int>> components;
    std::vector<int> componentOf(static_cast<std::size_t>(n) + 1, -1);
    for (int item = 1; item <= n; ++item) {
        const int root = Root(parent, item);
        int& c = componentOf[static_cast<std::size_t>(root)];
        if (c < 0) {
            c = static_cast<int>(components.size());
            components.emplace_back();
        }
        components[static_cast<std::size_t>(c)].push_back(item);
    }
    return components;
}

ClusterStatus ClusterByComponents(statistics::StatisticsServer& server, const Folders& folders,
                                  PairTable<double>& scores, KeepScores keep,
                                  const std::vector<std::string>& labels,
                                  ClusterResultTables& results, const std::string& name, double lim,
                                  Ui& ui, const Progress& progress) {
    if (labels.size() < 3 || !(lim > 0)) {
        return ClusterWithServer(server, folders, scores, keep, labels, results, name, lim, ui,
                                 progress);
    }
    auto fail = [&] {
        ui.Message(server.LastErrorText(), "R Server Error Clustering");
        return ClusterStatus::Failed;
    };
    progress.Report(kTransferPhase, 0, 1);
    const std::vector<std::vector<int>> components = SimilarityComponents(scores);
    // Each component's sub-matrix, made before the table is released.
    std::vector<PairTable<double>> blocks;
    for (const auto& members : components) {
        PairTable<double> block;
        if (members.size() >= 2) {
            const int m = static_cast<int>(members.size());
            block.Reset(m);
            for (int k = 1; k <= m; ++k) {
                for (int i = 1; i <= k; ++i) {
                    block.at(i, k) = scores.at(members[static_cast<std::size_t>(i - 1)],
                                               members[static_cast<std::size_t>(k - 1)]);
                }
            }
        }
        blocks.push_back(std::move(block));
    }
    if (keep == KeepScores::No) {
        scores.Release();
    }
    if (!server.Assign("shortname", RValue::Text(name)) ||
        !server.Assign("lim", RValue::Real(lim))) {
        return fail();
    }
    progress.Report(kSavesPhase, 0, 1);
    if (!statistics::SaveServerWorkspace(server, folders, folders.DocumentsFolder)) {
        return fail();
    }
    WriteLog(folders, "after save");
    progress.Report(kClusteringPhase, 0, components.size());
    const std::string result = ResultName(name);
    std::vector<Group> groups;
    PlotParts plot(components, static_cast<int>(labels.size()));
    std::string problem;
    for (std::size_t c = 0; c < components.size(); ++c) {
        const std::vector<int>& members = components[c];
        if (members.size() < 2) {
            plot.AddSingle(c);
            continue;
        }
        std::vector<std::string> phr;
        for (int m : members) {
            phr.push_back(labels[static_cast<std::size_t>(m - 1)]);
        }
        if (!server.AssignUpperTriangle("xx", blocks[c].cells, blocks[c].U) ||
            !server.Assign("phr", RValue::TextVector(phr)) ||
            !server.Assign(".tesselo_result_name", RValue::Text(result)) ||
            !server.EvalStatement(
                "assign(.tesselo_result_name, cluslis(xx,phr,shortname,lim,returnall=TRUE))")) {
            return fail();
        }
        blocks[c].Release();
        const auto all = ReadTable(server, "get(.tesselo_result_name)$arr", members);
        const auto representatives = ReadTable(server, "get(.tesselo_result_name)$arr2", members);
        if (!all || !representatives) {
            return fail();
        }
        if (!plot.Add(server, c, problem)) {
            ui.Message(problem, "R Server Error Clustering");
            return ClusterStatus::Failed;
        }
        for (const ClusterRow& row : *representatives) {
            Group g{c, row.group, {}, row};
            for (const ClusterRow& r : *all) {
                if (r.group == row.group) {
                    g.members.push_back(r);
                }
            }
            groups.push_back(std::move(g));
        }
        progress.Report(kClusteringPhase, c + 1, components.size());
    }
    WriteLog(folders, "after clus");
    std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
        return a.members.size() > b.members.size();
    });
    ClusterTable all;
    ClusterTable representatives;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const auto number = static_cast<double>(g + 1);
        for (ClusterRow r : groups[g].members) {
            r.group = number;
            all.push_back(r);
        }
        ClusterRow r = groups[g].representative;
        r.group = number;
        representatives.push_back(r);
    }
    results.allMembers = std::move(all);
    results.representatives = std::move(representatives);
    results.plots = plot.Joined(lim);
    progress.Report(kSavesPhase, 0, 1);
    if (!statistics::SaveServerWorkspace(server, folders, folders.DocumentsFolder)) {
        return fail();
    }
    return ClusterStatus::Done;
}

}  // namespace tesselo::analysis
