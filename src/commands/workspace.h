#pragma once

#include <memory>

#include "analysis/analysis_state.h"
#include "commands/menu_state.h"
#include "common/folders.h"
#include "corpus/records.h"
#include "notation/displayed_neumes.h"
#include "parameters/matching_parameters.h"
#include "search/search_state.h"

namespace tesselo::corpus {
class MySSS;
}

namespace tesselo {

// All program-wide state of one run, one member per owning subsystem. The main
// window owns the one Workspace of a run; every test makes its own.
struct Workspace {
    Folders folders;
    corpus::NeumeCatalogue catalogue;
    corpus::Corpus corpus;
    // The data source of the chant list, replaced by every opening command.
    std::shared_ptr<corpus::MySSS> chantList;
    parameters::MatchingParameters parameters;
    // The melodic weights: the same tables over the melodic step symbols.
    parameters::MatchingParameters melody;
    search::SearchState search;
    analysis::AnalysisState analysis;
    notation::ChantWindowState chantWindow;
    MenuState menus;
};

}  // namespace tesselo
