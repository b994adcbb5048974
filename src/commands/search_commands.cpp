#include "commands/search_commands.h"

#include "commands/parameter_commands.h"
#include "corpus/chant_list.h"
#include "notation/highlighting.h"
#include "search/match_report.h"
#include "search/pattern_search.h"
#include "search/search_pattern.h"

namespace tesselo::commands {
namespace {

void DisablePrintMatches(Workspace& ws, Ui& ui) {
    ws.menus.PrintMatches = false;
    ui.MenusChanged();
}

void ShowPattern(const Workspace& ws, notation::Canvas& picture2) {
    int y = 100;
    search::DrawPattern(ws.search.SearchPattern, ws.catalogue, picture2, y);
}

}  // namespace

void ReadSearchPattern(Workspace& ws, Ui& ui, notation::Canvas& picture2) {
    DisablePrintMatches(ws, ui);
    std::vector<corpus::NeumeRecord> neumes = notation::ReadHighlightedNeumes(ws.chantWindow);
    if (neumes.empty()) {
        ui.Message(search::kNoNeumesHighlighted);
        return;
    }
    ws.search.SearchPattern = std::move(neumes);
    ShowPattern(ws, picture2);
    ws.search.PatternDefined = true;
}

void FinishEnterSearchPattern(Workspace& ws, Ui& ui, notation::Canvas& picture2) {
    DisablePrintMatches(ws, ui);
    if (ws.search.PatternDefined) {
        ShowPattern(ws, picture2);
    } else {
        picture2.Cls();
    }
}

void SearchSelectedChants(Workspace& ws, Ui& ui, const PanelSettings& panel,
                          notation::WindowPort& matchReportWindow, search::KeptChants kept) {
    if (!ws.search.PatternDefined) {
        ui.Message(kEnterPatternFirst);
        return;
    }
    const BusyScope busy(ui);
    corpus::ReadChantSelection(ws.corpus, panel.selectedRows);
    TakeParametersFromGrids(ws, ui);
    // The search runs on a copy of the pattern off the window's thread; its results
    // replace the last search's only when it was not cancelled.
    search::SearchState next;
    next.SearchPattern = ws.search.SearchPattern;
    bool found = false;
    const bool finished = ui.RunWork("Search", {}, [&](const Progress& progress) {
        found = search::SearchSelectedChants(next, ws.corpus, ws.parameters, panel.FindCutoff,
                                             panel.MatchPhrases, progress, kept);
    });
    if (!finished) {
        return;  // cancelled: the last search's results and report stay
    }
    ws.search.MatchFound = std::move(next.MatchFound);
    ws.search.ChantMatches = std::move(next.ChantMatches);
    ws.search.MatchScores = std::move(next.MatchScores);
    ws.search.SearchedChants = std::move(next.SearchedChants);
    ws.search.PatternBase = next.PatternBase;
    if (!found) {
        ui.Message(kNoMatchesFound);
        ws.menus.PrintMatches = false;
    } else {
        if (panel.matches) {
            search::WriteMatchReport(ws.search, ws.catalogue,
                                     notation::Destination::OnWindow(matchReportWindow));
        }
        ws.menus.PrintMatches = true;
    }
    ui.MenusChanged();
    ui.CascadeWindows();
}

void PrintMatches(const Workspace& ws, Ui& ui, notation::Canvas& printer) {
    const BusyScope busy(ui);
    search::WriteMatchReport(ws.search, ws.catalogue, notation::Destination::OnPrinter(printer));
}

}  // namespace tesselo::commands
