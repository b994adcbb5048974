// tesselo-cli analyze: the comparative analysis of Analysis > Request on chant files,
// with its results as text or JSON and its reports optionally printed to PDF.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "analysis/analysis_reports.h"
#include "analysis/cluster_csv.h"
#include "analysis/cluster_plots.h"
#include "cli/analysis_parts.h"
#include "cli/console.h"
#include "cli/terminal_progress.h"
#include "commands/analysis_commands.h"
#include "commands/plot_commands.h"
#include "common/safe_save.h"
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

PanelSettings SettingsOf(const Arguments& args) {
    PanelSettings settings;
    settings.metric = MetricOption(args);
    settings.units = UnitsOption(args);
    settings.SimilarCut = args.Integer("--similarity-cutoff", settings.SimilarCut, 0, 100);
    settings.ClusterLim = args.Integer("--cluster-limit", settings.ClusterLim, 0, 100);
    ReportsOption(args, settings);
    settings.MergeOverlaps = args.Flag("--merge-overlaps");
    return settings;
}

// Reads the catalogue, the parameters and the chant files of the arguments.
void LoadInputs(Workspace& ws, Ui& ui, const Arguments& args, PanelSettings& settings) {
    if (args.Positionals().empty()) {
        throw UsageError("no chant file given");
    }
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
}

std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// analyze --shard I/K --out PART: compares block I of K of the pairs and saves it.
int RunShard(const Arguments& args) {
    for (const auto& option : OutputValueOptions()) {
        if (option != "--threads" && args.Value(option)) {
            throw UsageError(option + " is an option of merge, not of a shard");
        }
    }
    for (const auto& flag : OutputFlags()) {
        if (flag != "--phase-times" && flag != "--quiet" && args.Flag(flag)) {
            throw UsageError(flag + " is an option of merge, not of a shard");
        }
    }
    const auto [shard, shards] = ShardOption(*args.Value("--shard"));
    const auto out = args.Value("--out");
    if (!out) {
        throw UsageError("--shard needs --out PART");
    }
    PanelSettings settings = SettingsOf(args);
    ConsoleUi ui;
    Workspace ws;
    LoadInputs(ws, ui, args, settings);
    analysis::PartFile part;
    part.header = ShardHeader(args, shard, shards);
    part.withMatches = settings.metric == Metric::Subsequences;
    PhaseClock clock(args.Flag("--phase-times"), args.Flag("--quiet"));
    commands::AnalysisRun run;
    run.threads = args.Integer("--threads", 0, 0, 1024);
    run.progress.report = [&](std::string_view phase, std::size_t done, std::size_t total) {
        clock.Report(phase, done, total);
    };
    const commands::AnalysisOutcome outcome =
        commands::CompareShard(ws, ui, settings, shard, shards, part.block, run);
    clock.Finish();
    if (!outcome.Ok()) {
        std::cerr << "analyze: the " << outcome.failedStep
                  << (outcome.cancelled ? " was cancelled" : " failed") << "\n";
        return kFailure;
    }
    if (const auto problem = SaveFileBytes(*out, analysis::EncodePart(part))) {
        throw std::runtime_error(*out + ": " + *problem);
    }
    std::cerr << "wrote " << *out << ": pairs " << part.block.first + 1 << " to "
              << part.block.first + part.block.scores.size() << " of "
              << analysis::PairTable<double>::CellCount(part.block.U) << "\n";
    return kOk;
}

int RunAnalyze(const std::vector<std::string>& argv) {
    const Arguments args(
        argv, Joined(Joined(AnalysisValueOptions(), OutputValueOptions()), {"--shard", "--out"}),
        Joined(AnalysisFlags(), OutputFlags()));
    if (args.Value("--shard")) {
        return RunShard(args);
    }
    if (args.Value("--out")) {
        throw UsageError("--out goes with --shard");
    }
    return RunAnalysis(argv, {});
}

}  // namespace

int RunAnalysis(const std::vector<std::string>& argv, const ShardedRun& sharded) {
    const Arguments args(argv, Joined(AnalysisValueOptions(), OutputValueOptions()),
                         Joined(AnalysisFlags(), OutputFlags()));
    PanelSettings settings = SettingsOf(args);
    const int threads = args.Integer("--threads", 0, 0, 1024);
    const auto plot = args.Value("--plot");
    if (plot && !analysis::PlotFormatOf(*plot)) {
        throw UsageError("--plot takes a file ending in .pdf or .png, not " + *plot);
    }
    ConsoleUi ui;
    Workspace ws;
    LoadInputs(ws, ui, args, settings);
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
    run.clusterComponents = args.Flag("--cluster-components");
    run.firstBlocks = sharded.firstBlocks;
    run.secondBlocks = sharded.secondBlocks;
    run.secondUnits = sharded.secondUnits;
    run.secondShard = sharded.secondShard;
    const commands::AnalysisOutcome outcome =
        commands::Request(ws, ui, *server, settings, {aligned, all, representatives}, run);
    if (sharded.secondShard != nullptr) {
        // A shard of the stretches prints nothing and leaves the workspace to the merge.
        clock.Finish();
        if (!outcome.Ok()) {
            std::cerr << "merge: the " << outcome.failedStep
                      << (outcome.cancelled ? " was cancelled" : " failed") << "\n";
        }
        return outcome.Ok() ? kOk : kFailure;
    }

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
    std::string plotProblem;
    if (plot && outcome.Ok()) {
        clock.Report("plots", 0, 1);
        const commands::SavedPlots saved = commands::SaveClusterPlots(ws, *server, *plot);
        for (const std::string& file : saved.files) {
            std::cerr << "wrote " << file << "\n";
        }
        plotProblem = saved.problem;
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
    if (!plotProblem.empty()) {
        std::cerr << "analyze: no plot: " << plotProblem << "\n";
        return kFailure;
    }
    return kOk;
}

namespace {

const Registration kRegistration{
    {"analyze",
     "[--units chant|verse|phrase] [--metric subsequences|align-all|free-end] [--similarity-cutoff "
     "N] "
     "[--cluster-limit N] [--chants 1,3] [--reports aligned,all,representative] [--pdf OUT.pdf] "
     "[--plot OUT.pdf|OUT.png] "
     "[--threads N] [--merge-overlaps] [--cluster-components] [--phase-times] [--quiet] "
     "[--csv OUT.csv] [--json [--pair-scores]] [--catalogue FILE] [--parameters FILE] "
     "[--shard I/K --out PART] FILE...",
     "Runs the comparative analysis of the chosen chants (all when none are chosen) and prints its "
     "results; "
     "--pdf prints the chosen reports, one file per report (OUT.pdf, OUT-2.pdf, ...); --csv writes "
     "one row a cluster member; "
     "--plot draws the clustering's dendrogram and a heat map of the normalised pair scores "
     "with R: to OUT.pdf as its two pages, or to OUT.png and OUT-heatmap.png (for many items the "
     "dendrogram shows the tree of the groups and the heat map a spread of at most 600 items "
     "in the dendrogram's order); "
     "--merge-overlaps merges stretches of a chant that overlap by half the shorter before "
     "clustering; --cluster-components clusters each connected component of positive "
     "similarities on its own (the same groups, heights and representatives, with R holding "
     "only the largest component; groups of equal size may come in another order); --json "
     "prints PairScores only with --pair-scores (as [I, K, score] above "
     "2000 units); --phase-times prints the time of each phase on standard error. On a terminal, "
     "standard error shows what the analysis is doing and how far it has come; --quiet "
     "silences it. A run "
     "that fails at any step exits 1 and says which step. --shard I/K --out PART compares only "
     "block I of K of the pairs (the same split on every machine) and saves it to PART, for "
     "merge; a shard takes the options that decide the results, merge those that decide what "
     "is printed.",
     RunAnalyze}};

}  // namespace
}  // namespace tesselo::cli
