// tesselo-cli analyze: the comparative analysis of Analysis > Request on chant files,
// with its results as text or JSON and its reports optionally printed to PDF.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "analysis/analysis_reports.h"
#include "analysis/cluster_csv.h"
#include "cli/console.h"
#include "cli/terminal_progress.h"
#include "commands/analysis_commands.h"
#include "corpus/text_export.h"
#include "notation/qt/offscreen_printing.h"
#include "notation/qt/pdf_file.h"
#include "notation/qt/printer_canvas.h"
#include "notation/recording_canvas.h"
#include "statistics/r_statistics_server.h"
#include "statistics/server_connection.h"

namespace tesselo::cli {
namespace {

Metric MetricOption(const Arguments& args) {
    const std::string v = args.Value("--metric", "subsequences");
    if (v == "subsequences") {
        return Metric::Subsequences;
    }
    if (v == "align-all") {
        return Metric::AlignAll;
    }
    if (v == "free-end") {
        return Metric::FreeEnd;
    }
    throw UsageError("--metric must be subsequences, align-all or free-end");
}

Units UnitsOption(const Arguments& args) {
    const std::string v = args.Value("--units", "chant");
    if (v == "chant") {
        return Units::Chant;
    }
    if (v == "verse") {
        return Units::Verse;
    }
    if (v == "phrase") {
        return Units::Phrase;
    }
    throw UsageError("--units must be chant, verse or phrase");
}

void ReportsOption(const Arguments& args, PanelSettings& s) {
    const auto v = args.Value("--reports");
    if (!v) {
        return;
    }
    s.Alignprint = s.allsub = s.repsub = false;
    std::stringstream items(*v);
    std::string item;
    while (std::getline(items, item, ',')) {
        if (item == "aligned") {
            s.Alignprint = true;
        } else if (item == "all") {
            s.allsub = true;
        } else if (item == "representative") {
            s.repsub = true;
        } else if (!item.empty()) {
            throw UsageError(
                "--reports takes aligned, all and representative, separated by commas");
        }
    }
}

QJsonArray PairsJson(const alignment::AlignmentPairs& pairs) {
    QJsonArray out;
    for (const auto& p : pairs) {
        out.append(QJsonArray{p.a, p.b});
    }
    return out;
}

QJsonValue ClusterJson(const std::optional<analysis::ClusterTable>& table) {
    if (!table) {
        return QJsonValue::Null;
    }
    QJsonArray rows;
    for (const auto& r : *table) {
        rows.append(QJsonArray{r.group, r.member, r.height});
    }
    return rows;
}

QJsonArray Texts(const std::vector<std::string>& texts) {
    QJsonArray out;
    for (const auto& t : texts) {
        out.append(QString::fromStdString(t));
    }
    return out;
}

// Above this many units the PairScores are printed as a sparse list.
constexpr int kDenseScoreUnits = 2000;

// PairScores as rows of the full table, or, for many units, as [I, K, score] for the
// scores above zero.
QJsonArray PairScoresJson(const analysis::PairTable<double>& table) {
    QJsonArray scores;
    if (table.U > kDenseScoreUnits) {
        for (int k = 1; k <= table.U; ++k) {
            for (int i = 1; i <= k; ++i) {
                const double v = table.at(i, k);
                if (v > 0) {
                    scores.append(QJsonArray{i, k, v});
                }
            }
        }
        return scores;
    }
    for (int i = 1; i <= table.U; ++i) {
        QJsonArray row;
        for (int k = 1; k <= table.U; ++k) {
            row.append(table.at(i, k));
        }
        scores.append(row);
    }
    return scores;
}

QJsonObject ResultsJson(const analysis::AnalysisState& a, bool pairScores) {
    QJsonObject root;
    QJsonArray units;
    for (const auto& u : a.UnitTable) {
        units.append(QJsonObject{{"chantIndex", u.chantIndex},
                                 {"start", u.start},
                                 {"length", u.length},
                                 {"verseNumber", u.verseNumber},
                                 {"phraseNumber", u.phraseNumber}});
    }
    root["UnitTable"] = units;
    root["UnitLabels"] = Texts(a.UnitLabels);
    QJsonArray chants;
    for (auto c : a.AlignedUnitChants) {
        chants.append(c);
    }
    root["AlignedUnitChants"] = chants;
    root["SingleChantName"] = QString::fromStdString(a.SingleChantName);
    if (pairScores) {
        root["PairScores"] = PairScoresJson(a.PairScores);
    }
    QJsonArray matches;
    QJsonArray matchScores;
    if (a.MatchTablesMade) {
        for (int i = 1; i <= a.PairMatches.U; ++i) {
            for (int k = i; k <= a.PairMatches.U; ++k) {
                const auto& entry = a.PairMatches.at(i, k);
                if (entry.empty()) {
                    continue;
                }
                QJsonArray list;
                for (const auto& m : entry) {
                    list.append(PairsJson(m));
                }
                matches.append(QJsonObject{{"I", i}, {"K", k}, {"matches", list}});
                QJsonArray values;
                for (double v : a.MatchScores.at(i, k)) {
                    values.append(v);
                }
                matchScores.append(QJsonObject{{"I", i}, {"K", k}, {"matches", values}});
            }
        }
    }
    root["PairMatches"] = matches;
    root["MatchScores"] = matchScores;
    root["ClusterLabels"] = Texts(a.ClusterLabels);
    root["ClusterResults"] = QJsonArray{ClusterJson(a.ClusterResults.allMembers),
                                        ClusterJson(a.ClusterResults.representatives)};
    return root;
}

void PrintText(const analysis::AnalysisState& a) {
    std::cout << a.UnitTable.size() << " unit(s)";
    if (!a.SingleChantName.empty()) {
        std::cout << " of " << a.SingleChantName;
    }
    std::cout << "\n";
    for (const analysis::ClusterSlot slot :
         {analysis::ClusterSlot::AllMembers, analysis::ClusterSlot::Representatives}) {
        std::cout << (slot == analysis::ClusterSlot::AllMembers ? "All cluster members"
                                                                : "Representative members")
                  << ":\n";
        if (!a.ClusterResults[slot]) {
            std::cout << "  (none)\n";
            continue;
        }
        for (const auto& row : *a.ClusterResults[slot]) {
            const auto member = static_cast<std::size_t>(row.member);
            const std::string label =
                member >= 1 && member <= a.ClusterLabels.size() ? a.ClusterLabels[member - 1] : "?";
            std::cout << "  group " << row.group << "\t" << label << "\theight " << row.height
                      << "\n";
        }
    }
}

// The file of the n-th print job: the given name first, then name-2.pdf, name-3.pdf, ...
std::string JobFile(const std::string& pdf, int job) {
    if (job == 1) {
        return pdf;
    }
    const std::filesystem::path p(pdf);
    return (p.parent_path() /
            (p.stem().string() + "-" + std::to_string(job) + p.extension().string()))
        .string();
}

// Progress on standard error, when it is a terminal, and the time spent in each phase.
class PhaseClock {
public:
    PhaseClock(bool showTimes, bool quiet) : showTimes_(showTimes), terminal_(quiet) {}

    void Report(std::string_view phase, std::size_t done, std::size_t total) {
        // The drawing of each report is timed as the one phase "reports", as before the
        // reports told their own progress.
        const bool drawing =
            phase == analysis::kAlignedReportPhase || phase == analysis::kClusterReportPhase;
        Enter(drawing ? std::string("reports") : std::string(phase));
        terminal_.Report(phase, done, total);
    }
    // Ends the last phase and, when asked, prints the table of phases.
    void Finish() {
        Enter("");
        terminal_.Clear();
        if (!showTimes_) {
            return;
        }
        double sum = 0;
        for (const auto& [name, seconds] : order_) {
            sum += seconds;
        }
        for (const auto& [name, seconds] : order_) {
            std::cerr << "phase\t" << name << "\t" << std::fixed << std::setprecision(3) << seconds
                      << " s\t" << std::setprecision(1) << (sum > 0 ? 100 * seconds / sum : 0)
                      << " %\n";
        }
    }

private:
    void Enter(const std::string& phase) {
        const auto now = std::chrono::steady_clock::now();
        if (phase == current_) {
            return;
        }
        if (!current_.empty()) {
            const double seconds = std::chrono::duration<double>(now - since_).count();
            auto it = std::find_if(order_.begin(), order_.end(),
                                   [&](const auto& entry) { return entry.first == current_; });
            if (it == order_.end()) {
                order_.emplace_back(current_, seconds);
            } else {
                it->second += seconds;
            }
        }
        current_ = phase;
        since_ = now;
    }

    bool showTimes_;
    TerminalProgress terminal_;
    std::string current_;
    std::chrono::steady_clock::time_point since_;
    std::vector<std::pair<std::string, double>> order_;
};

int RunAnalyze(const std::vector<std::string>& argv) {
    const Arguments args(
        argv,
        {"--catalogue", "--parameters", "--units", "--metric", "--similarity-cutoff",
         "--cluster-limit", "--chants", "--reports", "--pdf", "--threads", "--csv"},
        {"--json", "--pair-scores", "--merge-overlaps", "--phase-times", "--quiet"});
    if (args.Positionals().empty()) {
        throw UsageError("no chant file given");
    }
    PanelSettings settings;
    settings.metric = MetricOption(args);
    settings.units = UnitsOption(args);
    settings.SimilarCut = args.Integer("--similarity-cutoff", settings.SimilarCut, 0, 100);
    settings.ClusterLim = args.Integer("--cluster-limit", settings.ClusterLim, 0, 100);
    ReportsOption(args, settings);
    settings.MergeOverlaps = args.Flag("--merge-overlaps");
    const int threads = args.Integer("--threads", 0, 0, 1024);

    ConsoleUi ui;
    Workspace ws;
    ws.folders = CommandFolders();
    ws.catalogue = LoadCatalogueOption(args);
    ws.parameters = LoadParametersOption(args, ws.catalogue, ui);
    LoadChantFiles(ws, ui, args.Positionals());
    if (ws.corpus.ChantCount() == 0) {
        throw std::runtime_error("the files hold no chant");
    }
    if (const auto rows = args.Value("--chants")) {
        settings.selectedRows = ChantRowsOption("--chants", *rows, ws.corpus.ChantCount());
    }
    notation::qt::PrepareOffscreenPrinting(ws.folders.ProgramFolder);

    const std::unique_ptr<statistics::StatisticsServer> server = statistics::MakeEmbeddedR();
    statistics::OpenStatisticsServer(*server, ws.folders, ui);
    // The report windows of a run without windows.
    notation::RecordingCanvas aligned = notation::RecordingCanvas::Window(9924, 9636);
    notation::RecordingCanvas all = notation::RecordingCanvas::Window(9924, 9636);
    notation::RecordingCanvas representatives = notation::RecordingCanvas::Window(9924, 9636);
    PhaseClock clock(args.Flag("--phase-times"), args.Flag("--quiet"));
    commands::AnalysisRun run;
    run.threads = threads;
    run.progress.report = [&](std::string_view phase, std::size_t done, std::size_t total) {
        clock.Report(phase, done, total);
    };
    run.keepScores =
        args.Flag("--pair-scores") ? analysis::KeepScores::Yes : analysis::KeepScores::No;
    const commands::AnalysisOutcome outcome =
        commands::Request(ws, ui, *server, settings, {aligned, all, representatives}, run);

    if (const auto pdf = outcome.Ok() ? args.Value("--pdf") : std::nullopt) {
        // One file per report; a file that cannot be opened gets a canvas that draws
        // nowhere, and its failure is reported with the others once all are printed.
        std::vector<std::unique_ptr<notation::qt::PdfFile>> files;
        std::vector<std::unique_ptr<notation::Canvas>> jobs;
        ui.progress = run.progress;  // the printing tells its progress as the request did
        commands::PrintAnalysis(ws, ui, settings, [&]() -> notation::Canvas& {
            files.push_back(std::make_unique<notation::qt::PdfFile>(
                JobFile(*pdf, static_cast<int>(files.size()) + 1)));
            if (files.back()->Open()) {
                jobs.push_back(
                    std::make_unique<notation::qt::PrinterCanvas>(*files.back()->Writer()));
            } else {
                jobs.push_back(std::make_unique<notation::RecordingCanvas>(
                    notation::RecordingCanvas::Kind::Printer, notation::kPdfPrintableWidth,
                    notation::kPdfPrintableHeight));
            }
            return *jobs.back();
        });
        std::string failures;
        for (std::size_t j = 0; j < files.size(); ++j) {
            const auto* printer = dynamic_cast<notation::qt::PrinterCanvas*>(jobs[j].get());
            const bool printed = printer != nullptr && printer->Ok();
            jobs[j].reset();  // ends the print job before the file is saved
            if (files[j]->Save(printed)) {
                std::cerr << "printed " << files[j]->Path() << "\n";
            } else {
                failures += (failures.empty() ? "" : "; ") + files[j]->Failure();
            }
        }
        if (!failures.empty()) {
            throw std::runtime_error(failures);
        }
    }
    clock.Report("shutdown save", 0, 1);
    statistics::CloseStatisticsServer(*server, ws.folders, ui);
    clock.Finish();
    if (const auto csv = outcome.Ok() ? args.Value("--csv") : std::nullopt) {
        corpus::WriteExportFile(
            *csv, analysis::ClusterCsv(ws.analysis, ws.corpus, analysis::ClusterSlot::AllMembers));
    }
    if (args.Flag("--json")) {
        PrintJson(QJsonDocument(ResultsJson(ws.analysis, args.Flag("--pair-scores"))));
    } else {
        PrintText(ws.analysis);
    }
    if (!outcome.Ok()) {
        std::cerr << "analyze: the " << outcome.failedStep
                  << (outcome.cancelled ? " was cancelled" : " failed") << "\n";
        return kFailure;
    }
    return kOk;
}

const Registration kRegistration{
    {"analyze",
     "[--units chant|verse|phrase] [--metric subsequences|align-all|free-end] [--similarity-cutoff "
     "N] "
     "[--cluster-limit N] [--chants 1,3] [--reports aligned,all,representative] [--pdf OUT.pdf] "
     "[--threads N] [--merge-overlaps] [--phase-times] [--quiet] [--csv OUT.csv] "
     "[--json [--pair-scores]] [--catalogue FILE] [--parameters FILE] FILE...",
     "Runs the comparative analysis of the chosen chants (all when none are chosen) and prints its "
     "results; "
     "--pdf prints the chosen reports, one file per report (OUT.pdf, OUT-2.pdf, ...); --csv writes "
     "one row a cluster member; "
     "--merge-overlaps merges stretches of a chant that overlap by half the shorter before "
     "clustering; --json prints PairScores only with --pair-scores (as [I, K, score] above "
     "2000 units); --phase-times prints the time of each phase on standard error. On a terminal, "
     "standard error shows what the analysis is doing and how far it has come; --quiet "
     "silences it. A run "
     "that fails at any step exits 1 and says which step.",
     RunAnalyze}};

}  // namespace
}  // namespace tesselo::cli
