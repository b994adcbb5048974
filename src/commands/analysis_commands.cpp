#include "commands/analysis_commands.h"

#include <new>
#include <optional>

#include "analysis/analysis_reports.h"
#include "analysis/clustering.h"
#include "analysis/comparison_units.h"
#include "analysis/component_clustering.h"
#include "analysis/pair_block_file.h"
#include "analysis/pairwise_comparison.h"
#include "commands/parameter_commands.h"
#include "corpus/chant_list.h"
#include "corpus/chant_structure.h"

namespace tesselo::commands {
namespace {

// The phase of drawing the report windows.
constexpr std::string_view kReportsPhase = "reports";

analysis::ReportSources SourcesOf(const Workspace& ws) { return {ws.corpus, ws.catalogue}; }

// The outcome of a comparison that did not finish, told to the user.
AnalysisOutcome Stopped(Ui& ui, const analysis::ComparisonOutcome& comparison,
                        const std::string& step) {
    ui.Message(comparison.message);
    return {step, comparison.status == analysis::ComparisonStatus::Cancelled};
}

// Runs the steps of `body`, which names the step it is in; a lack of memory in any of
// them is told to the user as that step's failure, never a crash.
template <typename Body>
AnalysisOutcome GuardMemory(Ui& ui, Body body) {
    std::string step;
    try {
        return body(step);
    } catch (const std::bad_alloc&) {
        ui.Message("not enough memory for the " + step);
        return {step};
    }
}

// The comparison of `units` (built on a copy) off the window's thread; a Done outcome
// unless it could not finish.
// The weights of a basis: the neume tables, or the melodic weights.
const parameters::MatchingParameters& WeightsOf(const Workspace& ws, Basis basis) {
    return basis == Basis::Melody ? ws.melody : ws.parameters;
}

// Chants load without their melodic sequences: a comparison on Melody builds those not
// built yet (they are kept).
void BuildSequencesOfBasis(Workspace& ws, Basis basis) {
    if (basis == Basis::Melody) {
        corpus::BuildMelodicSequences(ws.corpus.Chants);
    }
}

// Takes the grids of the basis's weights back before they are used, and builds what the
// basis compares.
void PrepareBasis(Workspace& ws, Ui& ui, Basis basis) {
    BuildSequencesOfBasis(ws, basis);
    if (basis == Basis::Melody) {
        TakeMelodicWeightsFromGrids(ws, ui);
    } else {
        TakeParametersFromGrids(ws, ui);
    }
}

analysis::ComparisonOutcome CompareOffThread(Workspace& ws, Ui& ui, analysis::AnalysisState& units,
                                             Metric metric, int similarCut, Basis basis,
                                             const AnalysisRun& run, std::string_view phase) {
    analysis::ComparisonOutcome compared;
    ui.RunWork("Request", run.progress, [&](const Progress& progress) {
        compared = analysis::ComparePairs(units, ws.corpus, WeightsOf(ws, basis), metric,
                                          similarCut, run.threads, progress, phase, basis);
    });
    return compared;
}

// A cancel that arrived as a step ended, or in a step that cannot stop part-way (the
// server's), ends the request before the next step, with the tables as they were.
AnalysisOutcome CancelledAfter(Ui& ui, const std::string& step) {
    ui.Message("the analysis was cancelled");
    return {step, true};
}

AnalysisOutcome ClusterSteps(Workspace& ws, analysis::AnalysisState& a, Ui& ui,
                             statistics::StatisticsServer& server, const PanelSettings& settings,
                             const AnalysisRun& run, std::string& step);

AnalysisOutcome RequestSteps(Workspace& ws, Ui& ui, statistics::StatisticsServer& server,
                             const PanelSettings& settings, AnalysisWindows windows,
                             const AnalysisRun& run, std::string& step) {
    step = "comparison";
    corpus::ReadChantSelection(ws.corpus, settings.selectedRows);
    // Every step works on a new analysis that replaces the last one only when no step was
    // cancelled, so that a cancel leaves every table as it was.
    analysis::AnalysisState next;
    analysis::BuildComparisonUnits(next, ws.corpus, settings.units);
    if (run.firstBlocks != nullptr) {
        const int units = static_cast<int>(next.UnitTable.size());
        const bool fits = run.firstBlocks->empty() || run.firstBlocks->front().U == units;
        const auto problem =
            fits ? analysis::PutBlocks(next, std::move(*run.firstBlocks),
                                       settings.metric == Metric::Subsequences)
                 : std::optional<std::string>("the blocks are not of the " + std::to_string(units) +
                                              " units of the chants");
        if (problem) {
            ui.Message(*problem);
            return {"comparison"};
        }
    } else {
        const analysis::ComparisonOutcome compared =
            CompareOffThread(ws, ui, next, settings.metric, settings.SimilarCut, settings.basis,
                             run, analysis::kComparisonPhase);
        if (!compared.Done()) {
            return Stopped(ui, compared, "comparison");
        }
    }
    if (run.progress.Cancelled()) {
        return CancelledAfter(ui, "comparison");
    }
    next.MatchTablesMade = settings.metric == Metric::Subsequences;
    const AnalysisOutcome clustered = ClusterSteps(ws, next, ui, server, settings, run, step);
    if (clustered.cancelled) {
        return clustered;
    }
    if (run.progress.Cancelled()) {
        return CancelledAfter(ui, step);
    }
    analysis::AnalysisState& a = ws.analysis;
    if (!next.MatchTablesMade) {
        // Under the other metrics the match tables held belong to an earlier request.
        next.PairMatches = std::move(a.PairMatches);
        next.MatchScores = std::move(a.MatchScores);
    }
    a = std::move(next);
    // The analysis is whole from here on; the reports are drawn on their windows, on the
    // window's thread, and a cancel now only stops the drawing.
    windows.aligned.Hide();
    windows.allMembers.Hide();
    windows.representatives.Hide();
    const std::string name = a.SingleChantName;
    ui.RunWorkHere("Request", run.progress, [&](const Progress& progress) {
        step = "aligned report";
        progress.Report(kReportsPhase, 0, 1);
        if (settings.metric == Metric::Subsequences && settings.Alignprint) {
            analysis::PrintAlignedMatches(a, SourcesOf(ws),
                                          notation::Destination::OnWindow(windows.aligned),
                                          analysis::AlignedReportTitle(name), progress);
        }
        step = "cluster reports";
        if (settings.allsub && !progress.Cancelled()) {
            analysis::PrintClusters(a, SourcesOf(ws),
                                    notation::Destination::OnWindow(windows.allMembers),
                                    analysis::ClusterSlot::AllMembers, a.ClusterLabels,
                                    analysis::ClustersReportTitle(settings.metric, name), progress);
        }
        if (settings.repsub && !progress.Cancelled()) {
            analysis::PrintClusters(
                a, SourcesOf(ws), notation::Destination::OnWindow(windows.representatives),
                analysis::ClusterSlot::Representatives, a.ClusterLabels,
                analysis::RepresentativesReportTitle(settings.metric, name), progress);
        }
    });
    ui.CascadeWindows();
    ws.menus.PrintAnalysis = true;
    ws.menus.Plots = true;
    ui.MenusChanged();
    return clustered;
}

AnalysisOutcome ClusterSteps(Workspace& ws, analysis::AnalysisState& a, Ui& ui,
                             statistics::StatisticsServer& server, const PanelSettings& settings,
                             const AnalysisRun& run, std::string& step) {
    a.ClusterResults.Reset();
    a.ClusterLabels.clear();
    const bool chantPrefix = a.SingleChantName.empty();
    const double lim = settings.ClusterLim / 100.0;
    // The server's steps run on the window's thread, on which R was made.
    auto cluster = [&]() -> AnalysisOutcome {
        step = "clustering";
        const auto clusterWith =
            run.clusterComponents ? analysis::ClusterByComponents : analysis::ClusterWithServer;
        const auto status =
            clusterWith(server, ws.folders, a.PairScores, run.keepScores, a.ClusterLabels,
                        a.ClusterResults, a.SingleChantName, lim, ui, run.progress);
        return status == analysis::ClusterStatus::Failed ? AnalysisOutcome{"clustering"}
                                                         : AnalysisOutcome{};
    };
    if (settings.metric != Metric::Subsequences) {
        if (a.UnitTable.size() < 3) {
            return {};
        }
        a.ClusterLabels =
            analysis::UnitClusterLabels(a.UnitTable, ws.corpus, settings.units, chantPrefix);
        return cluster();
    }
    step = "duplicate marking";
    run.progress.Report(analysis::kStretchesPhase, 0, 1);
    std::vector<analysis::Stretch> rows = analysis::CollectStretches(a);
    if (rows.empty()) {
        ui.Message("No matches found");
        return {};
    }
    if (settings.MergeOverlaps) {
        analysis::MergeOverlappingStretches(rows);
    }
    const auto marks = analysis::MarkDuplicates(server, rows, a.PairScores, ui);
    if (!marks) {
        return {"duplicate marking"};
    }
    if (run.progress.Cancelled()) {
        return CancelledAfter(ui, step);
    }
    // The stretches are compared on a copy, so that a comparison that does not finish
    // leaves the tables as they were.
    step = "second comparison";
    analysis::AnalysisState stretches;
    analysis::StretchesToUnits(stretches, rows, *marks, ws.corpus, chantPrefix);
    if (run.secondShard != nullptr) {
        AnalysisRun::SecondShard& shard = *run.secondShard;
        shard.units = analysis::UnitsDigest(stretches.UnitTable);
        const analysis::ComparisonOutcome compared = analysis::ComparePairBlock(
            shard.block, stretches.UnitTable, ws.corpus, WeightsOf(ws, settings.basis),
            Metric::FreeEnd, settings.SimilarCut,
            analysis::ShardRange(static_cast<int>(stretches.UnitTable.size()), shard.shard,
                                 shard.shards),
            run.threads, run.progress, analysis::kSecondComparisonPhase, settings.basis);
        return compared.Done() ? AnalysisOutcome{} : Stopped(ui, compared, "second comparison");
    }
    if (run.secondBlocks != nullptr) {
        const auto problem =
            analysis::UnitsDigest(stretches.UnitTable) == run.secondUnits
                ? analysis::PutBlocks(stretches, std::move(*run.secondBlocks), false)
                : std::optional<std::string>(
                      "the parts of the second comparison are of other stretches");
        if (problem) {
            ui.Message(*problem);
            return {"second comparison"};
        }
    } else {
        const analysis::ComparisonOutcome compared =
            CompareOffThread(ws, ui, stretches, Metric::FreeEnd, settings.SimilarCut,
                             settings.basis, run, analysis::kSecondComparisonPhase);
        if (!compared.Done()) {
            return Stopped(ui, compared, "second comparison");
        }
    }
    if (run.progress.Cancelled()) {
        return CancelledAfter(ui, "second comparison");
    }
    a.UnitTable = std::move(stretches.UnitTable);
    a.ClusterLabels = std::move(stretches.ClusterLabels);
    a.PairScores = std::move(stretches.PairScores);
    return cluster();
}

}  // namespace

AnalysisOutcome Request(Workspace& ws, Ui& ui, statistics::StatisticsServer& server,
                        const PanelSettings& settings, AnalysisWindows windows,
                        const AnalysisRun& run) {
    const BusyScope busy(ui);
    PrepareBasis(ws, ui, settings.basis);
    return GuardMemory(ui, [&](std::string& step) {
        return RequestSteps(ws, ui, server, settings, windows, run, step);
    });
}

AnalysisOutcome CompareShard(Workspace& ws, Ui& ui, const PanelSettings& settings, int shard,
                             int shards, analysis::PairBlock& block, const AnalysisRun& run) {
    const BusyScope busy(ui);
    PrepareBasis(ws, ui, settings.basis);
    return GuardMemory(ui, [&](std::string& step) -> AnalysisOutcome {
        step = "comparison";
        corpus::ReadChantSelection(ws.corpus, settings.selectedRows);
        analysis::AnalysisState units;
        analysis::BuildComparisonUnits(units, ws.corpus, settings.units);
        const analysis::ComparisonOutcome compared = analysis::ComparePairBlock(
            block, units.UnitTable, ws.corpus, WeightsOf(ws, settings.basis), settings.metric,
            settings.SimilarCut,
            analysis::ShardRange(static_cast<int>(units.UnitTable.size()), shard, shards),
            run.threads, run.progress, analysis::kComparisonPhase, settings.basis);
        if (!compared.Done()) {
            return Stopped(ui, compared, "comparison");
        }
        return {};
    });
}

AnalysisOutcome ClusterMatches(Workspace& ws, Ui& ui, statistics::StatisticsServer& server,
                               const PanelSettings& settings, const AnalysisRun& run) {
    BuildSequencesOfBasis(ws, settings.basis);  // the stretches are compared again
    return GuardMemory(ui, [&](std::string& step) {
        return ClusterSteps(ws, ws.analysis, ui, server, settings, run, step);
    });
}

void PrintAnalysis(const Workspace& ws, Ui& ui, const PanelSettings& settings,
                   const PrintJobFactory& printer) {
    const BusyScope busy(ui);
    ui.PrinterSetup();  // the reports are printed whether the dialog was confirmed or not
    const analysis::AnalysisState& a = ws.analysis;
    const std::string& name = a.SingleChantName;
    // Printing draws with Qt on the window's thread; a cancel ends the report being
    // printed where it is and prints no further report (the caller drops that job).
    ui.RunWorkHere("PrintAnalysis", {}, [&](const Progress& progress) {
        if (settings.metric == Metric::Subsequences && settings.Alignprint) {
            analysis::PrintAlignedMatches(a, SourcesOf(ws),
                                          notation::Destination::OnPrinter(printer()),
                                          analysis::AlignedReportTitle(name), progress);
        }
        if (settings.allsub && !progress.Cancelled()) {
            analysis::PrintClusters(a, SourcesOf(ws), notation::Destination::OnPrinter(printer()),
                                    analysis::ClusterSlot::AllMembers, a.ClusterLabels,
                                    analysis::ClustersReportTitle(settings.metric, name), progress);
        }
        if (settings.repsub && !progress.Cancelled()) {
            analysis::PrintClusters(a, SourcesOf(ws), notation::Destination::OnPrinter(printer()),
                                    analysis::ClusterSlot::Representatives, a.ClusterLabels,
                                    analysis::RepresentativesReportTitle(settings.metric, name),
                                    progress);
        }
    });
}

}  // namespace tesselo::commands
