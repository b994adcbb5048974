#include "commands/search_commands.h"

#include "commands/parameter_commands.h"
#include "common/log.h"
#include "corpus/chant_list.h"
#include "corpus/chant_structure.h"
#include "notation/highlighting.h"
#include "search/match_report.h"
#include "search/pattern_search.h"
#include "search/search_pattern.h"
#include "search/text_search.h"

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
    const bool melody = panel.basis == Basis::Melody;
    const bool withText = !search::SearchWords(panel.text).empty();
    if (!ws.search.PatternDefined && !withText) {
        ui.Message(kEnterPatternFirst);
        return;
    }
    if (ws.search.PatternDefined && melody && ws.search.MelodicPattern.empty() &&
        search::FromTemplatesWithoutPitches(ws.search.SearchPattern)) {
        ui.Message(kPatternWithoutPitches);
        return;
    }
    if (ws.search.PatternDefined && melody && search::PatternSteps(ws.search).steps.empty()) {
        ui.Message(kNoMelodicStep);
        return;
    }
    // The words as they are matched, letters and digits only, so that the line stays one.
    std::string logLine = std::string("search ") + (melody ? "Melody" : "Neumes");
    if (withText) {
        logLine += " text";
        for (const std::string& word : search::SearchWords(panel.text)) {
            logLine += " " + word;
        }
    }
    WriteLog(ws.folders, logLine);
    const BusyScope busy(ui);
    corpus::ReadChantSelection(ws.corpus, panel.selectedRows);
    if (melody || withText) {
        // Chants are loaded without their melodic sequences; built once, they are kept.
        corpus::BuildMelodicSequences(ws.corpus.Chants);
    }
    if (melody) {
        TakeMelodicWeightsFromGrids(ws, ui);
    } else {
        TakeParametersFromGrids(ws, ui);
    }
    // The search runs on a copy of the pattern off the window's thread; its results
    // replace the last search's only when it was not cancelled.
    search::SearchState next;
    if (ws.search.PatternDefined) {
        next.SearchPattern = ws.search.SearchPattern;
        next.MelodicPattern = ws.search.MelodicPattern;
    }
    search::SearchRequest request;
    request.findCutoff = panel.FindCutoff;
    request.matchPhrases = panel.MatchPhrases;
    request.basis = panel.basis;
    request.melody = &ws.melody;
    request.text = panel.text;
    request.kept = kept;
    bool found = false;
    const bool finished = ui.RunWork("Search", {}, [&](const Progress& progress) {
        found = search::SearchSelectedChants(next, ws.corpus, ws.parameters, request, progress);
    });
    if (!finished) {
        return;  // cancelled: the last search's results and report stay
    }
    ws.search.MatchFound = std::move(next.MatchFound);
    ws.search.ChantMatches = std::move(next.ChantMatches);
    ws.search.MatchScores = std::move(next.MatchScores);
    ws.search.SearchedChants = std::move(next.SearchedChants);
    ws.search.SearchedBasis = next.SearchedBasis;
    ws.search.MatchNotes = std::move(next.MatchNotes);
    ws.search.NotesShown = next.NotesShown;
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
