#include "shell/status_summary.h"

#include <set>

namespace tesselo::shell {
namespace {

// "1 chant", "3 chants".
std::string Count(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::string ChantsStatus(const corpus::Corpus& corpus, int selectedRows) {
    const auto chants = static_cast<std::size_t>(corpus.ChantCount());
    if (chants == 0) {
        return "no chants loaded";
    }
    const std::string loaded = Count(chants, "chant", "chants");
    if (selectedRows <= 0 || static_cast<std::size_t>(selectedRows) >= chants) {
        return loaded + ", all selected";
    }
    return loaded + ", " + std::to_string(selectedRows) + " selected";
}

std::string MetricStatus(const PanelSettings& settings) {
    const char* metric = settings.metric == Metric::AlignAll  ? "Align all"
                         : settings.metric == Metric::FreeEnd ? "Free end"
                                                              : "Subseqences";
    const char* units = settings.units == Units::Verse    ? "verse units"
                        : settings.units == Units::Phrase ? "phrase units"
                                                          : "chant units";
    // The basis is named only when it is not the usual one.
    return std::string(metric) + ", " + units + (settings.basis == Basis::Melody ? ", melody" : "");
}

std::string SearchStatus(const search::SearchState& state) {
    std::size_t chants = 0;
    std::size_t matches = 0;
    for (std::size_t c = 0; c < state.MatchFound.size(); ++c) {
        if (state.MatchFound[c]) {
            ++chants;
            matches += c < state.ChantMatches.size() ? state.ChantMatches[c].size() : 0;
        }
    }
    if (chants == 0) {
        return "no matches";
    }
    return Count(chants, "chant", "chants") + " with matches (" +
           Count(matches, "match", "matches") + ")";
}

std::string AnalysisStatus(const analysis::AnalysisState& state) {
    const auto& members = state.ClusterResults.allMembers;
    if (!members || members->empty()) {
        return "no clusters";
    }
    std::set<double> groups;
    for (const analysis::ClusterRow& row : *members) {
        groups.insert(row.group);
    }
    return Count(groups.size(), "cluster", "clusters") + " of " +
           Count(state.ClusterLabels.size(), "item", "items");
}

}  // namespace tesselo::shell
