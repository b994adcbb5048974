#pragma once

#include <string>

#include "analysis/analysis_state.h"
#include "common/panel_settings.h"
#include "corpus/records.h"
#include "search/search_state.h"

namespace tesselo::shell {

// The few words of each field of the main window's status bar.

// "no chants loaded", "424 chants, all selected", "424 chants, 3 selected".
std::string ChantsStatus(const corpus::Corpus& corpus, int selectedRows);
// The metric and units of the panel: "Subseqences, chant units", and ", melody" on
// the Melody basis.
std::string MetricStatus(const PanelSettings& settings);
// The result of the last search: "83 chants with matches (211 matches)", "no matches".
std::string SearchStatus(const search::SearchState& state);
// The result of the last analysis: "12 clusters of 35 items", "no clusters".
std::string AnalysisStatus(const analysis::AnalysisState& state);

}  // namespace tesselo::shell
