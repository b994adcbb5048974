// tesselo-cli search: reads chant files as File > Open does when every earlier chant
// is retained, searches the chosen chants (all when none are chosen) for a pattern of
// catalogue neume types as Search selected chants does, and prints the matches; with
// --pdf it prints the match report as Print matches does.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <iostream>

#include "cli/console.h"
#include "cli/terminal_progress.h"
#include "commands/search_commands.h"
#include "common/trim.h"
#include "corpus/melodic_sequence.h"
#include "corpus/text_export.h"
#include "notation/qt/offscreen_printing.h"
#include "notation/qt/pdf_file.h"
#include "notation/qt/printer_canvas.h"
#include "notation/recording_canvas.h"
#include "search/match_csv.h"
#include "search/match_report.h"
#include "search/melodic_matches.h"

namespace tesselo::cli {
namespace {

// The pattern of --pattern: catalogue type names separated by commas, each a copy of
// its type's template.
std::vector<corpus::NeumeRecord> PatternOption(const std::string& names,
                                               const corpus::NeumeCatalogue& catalogue) {
    std::vector<corpus::NeumeRecord> pattern;
    for (std::size_t from = 0; from <= names.size();) {
        const std::size_t comma = std::min(names.find(',', from), names.size());
        const std::string name(Trim(std::string_view(names).substr(from, comma - from)));
        from = comma + 1;
        int type = 0;
        for (int t = 1; t <= catalogue.TypeCount && type == 0; ++t) {
            type = catalogue.Name(t) == name ? t : 0;
        }
        if (type == 0) {
            throw UsageError("--pattern: the catalogue has no neume type \"" + name + "\"");
        }
        pattern.push_back(catalogue.Types[static_cast<std::size_t>(type)]);
    }
    return pattern;
}

void PrintMatchesJson(const Workspace& ws) {
    const search::SearchState& s = ws.search;
    QJsonArray chants;
    for (std::size_t c = 0; c < s.MatchFound.size(); ++c) {
        if (!s.MatchFound[c]) {
            continue;
        }
        QJsonArray matches;
        for (std::size_t k = 0; k < s.ChantMatches[c].size(); ++k) {
            QJsonArray pairs;
            for (const alignment::AlignedPair& pair : s.ChantMatches[c][k]) {
                pairs.append(QJsonArray{pair.a, pair.b});
            }
            QJsonObject match;
            match["pairs"] = pairs;
            match["score"] = s.MatchScores[c][k];
            const search::NoteRange notes = c < s.MatchNotes.size() && k < s.MatchNotes[c].size()
                                                ? s.MatchNotes[c][k]
                                                : search::NoteRange{};
            match["notes"] = QJsonArray{notes.first, notes.last};
            matches.append(match);
        }
        QJsonObject chant;
        chant["chant"] = static_cast<int>(c + 1);
        chant["FullName"] = QString::fromStdString(s.SearchedChants[c].FullName);
        chant["matches"] = matches;
        chants.append(chant);
    }
    QJsonObject root;
    root["chants"] = chants;
    PrintJson(QJsonDocument(root));
}

void PrintMatchesText(const Workspace& ws) {
    const search::SearchState& s = ws.search;
    for (std::size_t c = 0; c < s.MatchFound.size(); ++c) {
        if (!s.MatchFound[c]) {
            continue;
        }
        std::cout << "Chant " << c + 1 << ": " << s.SearchedChants[c].FullName << "\n";
        for (std::size_t k = 0; k < s.ChantMatches[c].size(); ++k) {
            // The chant's neumes left to right, as the report draws them.
            std::string positions;
            const auto& pairs = s.ChantMatches[c][k];
            for (auto pair = pairs.rbegin(); pair != pairs.rend(); ++pair) {
                if (pair->b > 0) {
                    positions += (positions.empty() ? "" : " ") + std::to_string(pair->b);
                }
            }
            std::cout << "  match " << k + 1 << ": neumes " << positions;
            if (s.NotesShown && c < s.MatchNotes.size() && k < s.MatchNotes[c].size()) {
                std::cout << "  notes " << s.MatchNotes[c][k].first << "-"
                          << s.MatchNotes[c][k].last;
            }
            std::cout << "  score " << s.MatchScores[c][k] << "\n";
        }
    }
}

int RunSearch(const std::vector<std::string>& argv) {
    const Arguments args(
        argv,
        {"--catalogue", "--parameters", "--pattern", "--cutoff", "--chants", "--pdf", "--csv",
         "--basis", "--melody", "--clef", "--text", "--melody-parameters"},
        {"--phrase-ends", "--json", "--quiet"});
    if (args.Positionals().empty()) {
        throw UsageError("no chant file given");
    }
    const std::optional<std::string> names = args.Value("--pattern");
    const std::optional<std::string> notes = args.Value("--melody");
    const std::optional<std::string> text = args.Value("--text");
    if (!names && !notes && !text) {
        throw UsageError("--pattern NAMES is required (or --melody NOTES, or --text WORDS)");
    }
    if (names && notes) {
        throw UsageError("--pattern and --melody are two patterns; give one");
    }
    const std::string basis = args.Value("--basis", notes ? "melody" : "neumes");
    if (basis != "neumes" && basis != "melody") {
        throw UsageError("--basis takes neumes or melody, not " + basis);
    }
    if (notes && basis != "melody") {
        throw UsageError("--melody NOTES searches on the melody basis");
    }
    if (names && basis == "melody") {
        throw UsageError(
            "--basis melody searches for --melody NOTES: catalogue types carry no pitches");
    }
    if (args.Value("--clef") && !notes) {
        throw UsageError("--clef goes with --melody NOTES");
    }
    const std::optional<std::string> pdf = args.Value("--pdf");
    if (pdf && pdf->empty()) {
        throw UsageError("--pdf needs a file name");
    }
    PanelSettings panel;
    panel.FindCutoff = args.Integer("--cutoff", panel.FindCutoff, 0, 100);
    panel.MatchPhrases = args.Flag("--phrase-ends");
    panel.matches = false;  // no report window here; --pdf prints the report
    panel.basis = basis == "melody" ? Basis::Melody : Basis::Neumes;
    panel.text = text.value_or("");

    Workspace ws;
    ws.folders = CommandFolders();
    ws.catalogue = LoadCatalogueOption(args);
    if (names) {
        ws.search.SearchPattern = PatternOption(*names, ws.catalogue);
        ws.search.PatternDefined = true;
    } else if (notes) {
        try {
            ws.search.MelodicPattern =
                corpus::StepsOfGabcPitches(*notes, args.Value("--clef", "c4"), ws.catalogue);
        } catch (const std::invalid_argument& e) {
            throw UsageError(std::string("--melody: ") + e.what());
        }
        if (ws.search.MelodicPattern.empty()) {
            throw UsageError("--melody: give at least two notes (a melody of one step or more)");
        }
        ws.search.PatternDefined = true;
    }
    ConsoleUi ui;
    ws.parameters = LoadParametersOption(args, ws.catalogue, ui);
    if (panel.basis == Basis::Melody) {
        ws.melody = LoadMelodicWeightsOption(args, ui);
    }
    LoadChantFiles(ws, ui, args.Positionals());
    if (const auto rows = args.Value("--chants")) {
        panel.selectedRows = ChantRowsOption("--chants", *rows, ws.corpus.ChantCount());
    }

    notation::RecordingCanvas noWindow = notation::RecordingCanvas::Window();
    {
        TerminalProgress terminal(args.Flag("--quiet"));
        ui.progress = terminal.ForCommand();
        // Nothing here opens a chant from the report: only what it prints is kept.
        commands::SearchSelectedChants(ws, ui, panel, noWindow, search::KeptChants::MatchedNeumes);
        ui.progress = {};
    }

    if (args.Flag("--json")) {
        PrintMatchesJson(ws);
    } else {
        PrintMatchesText(ws);
    }
    if (const auto csv = args.Value("--csv")) {
        corpus::WriteExportFile(*csv, search::MatchCsv(ws.search, ws.parameters));
    }
    if (pdf) {
        if (!ws.menus.PrintMatches) {
            std::cerr << *pdf << " not written: there is no match to report\n";
            return kOk;
        }
        notation::qt::PrepareOffscreenPrinting(ws.folders.ProgramFolder);
        bool printed = false;
        notation::qt::PdfFile file(*pdf, search::kMatchReportTitle);
        if (file.Open()) {
            notation::qt::PrinterCanvas printer(*file.Writer());
            commands::PrintMatches(ws, ui, printer);
            printed = printer.Ok() && printer.EndedJobs() == 1;
        }
        if (!file.Save(printed)) {
            throw std::runtime_error(file.Failure());
        }
    }
    return kOk;
}

const Registration kRegistration{
    {"search",
     "(--pattern NAMES | [--basis melody] --melody NOTES [--clef c4]) "
     "[--text WORDS] [--cutoff PERCENT] [--phrase-ends] [--chants 1,3] [--pdf OUT.pdf] [--csv "
     "OUT.csv] [--json] [--quiet] "
     "[--catalogue FILE] [--parameters FILE] [--melody-parameters FILE] FILE...",
     "Searches the chosen chants of the files (all when none are chosen) for a pattern of neume "
     "type names and prints the matches; --pdf prints the match report, --csv writes one row a "
     "match. On a terminal, standard error shows how far the search has come; --quiet "
     "silences it. --basis melody searches for the steps from note to note (transposition and "
     "neume grouping aside) under the melodic weights (the bundled melody.csv, or "
     "--melody-parameters FILE): the steps of --melody NOTES, GABC "
     "pitch letters a to m (blanks ignored, ixi a flattened i) read under --clef (c4 unless "
     "given); each match then gives its notes too (first and last, 1-based; --json gives them "
     "on every basis). "
     "--text WORDS keeps to the matches under those words (case and accents aside); alone it "
     "finds where the words stand.",
     RunSearch}};

}  // namespace
}  // namespace tesselo::cli
