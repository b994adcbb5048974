// ComparePairs on real chants: the first 100 chants of the GregoBase Graduale (imported
// from ../shared/data) as Chant units under Subsequences, at 1, 2 and all threads; and
// the whole Analysis > Request with R, on 100, 200 and all 424 chants, with the share
// of each phase (comparison, stretches, second comparison, R transfer, saves,
// clustering) as counters; the first comparison in 1, 8 and 64 shards on one thread
// (the shards' total work). Run by hand: build/rel/bin/analysis_bench
// (tools/analysis_phases.py times the command-line program the same way, with its
// peak memory).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "analysis/comparison_units.h"
#include "analysis/pairwise_comparison.h"
#include "commands/analysis_commands.h"
#include "commands/workspace.h"
#include "common/ui.h"
#include "corpus/chant_structure.h"
#include "graduale.h"
#include "notation/recording_canvas.h"
#include "parameters/derivation.h"
#include "statistics/r_statistics_server.h"
#include "statistics/server_connection.h"

namespace {

using namespace tesselo;

// The first `count` chants of the Graduale, or nullptr when the shared data is absent.
const Workspace* Graduale(std::size_t count) {
    count = std::max<std::size_t>(count, 424);  // loaded once; callers take the first ones
    static Workspace ws;
    static bool loaded = false;
    if (!loaded) {
        loaded = true;
        ws.catalogue = bench::BundledCatalogue();
        parameters::FillFromNoteNumbers(ws.parameters, ws.catalogue);
        ws.corpus.Chants = bench::ImportGraduale(ws.catalogue, count);
        for (auto& chant : ws.corpus.Chants) {
            corpus::BuildChantStructure(chant);
            chant.Derived = true;
        }
        ws.corpus.Selected.assign(ws.corpus.Chants.size(), true);
        ws.corpus.SelectedCount = static_cast<int>(ws.corpus.Chants.size());
    }
    return ws.corpus.Chants.empty() ? nullptr : &ws;
}

// A copy of the workspace with its first `count` chants, all selected.
Workspace FirstChants(const Workspace& source, std::size_t count) {
    Workspace ws = source;
    ws.corpus.Chants.resize(std::min(ws.corpus.Chants.size(), count));
    ws.corpus.Selected.assign(ws.corpus.Chants.size(), true);
    ws.corpus.SelectedCount = static_cast<int>(ws.corpus.Chants.size());
    return ws;
}

void ComparePairsOnTheGraduale(benchmark::State& state, Metric metric) {
    const Workspace* source = Graduale(100);
    if (source == nullptr) {
        state.SkipWithError("../shared/data is absent");
        return;
    }
    Workspace ws = FirstChants(*source, 100);
    analysis::BuildComparisonUnits(ws.analysis, ws.corpus, Units::Chant);
    const int threads = static_cast<int>(state.range(0));
    double cells = 0;
    for (const auto& a : ws.analysis.UnitTable) {
        for (const auto& b : ws.analysis.UnitTable) {
            cells += static_cast<double>(a.length + 1) * (b.length + 1);
        }
    }
    cells /= 2;
    for (auto _ : state) {
        analysis::ComparePairs(ws.analysis, ws.corpus, ws.parameters, metric, 15, threads);
        benchmark::DoNotOptimize(ws.analysis.PairScores.cells.data());
    }
    state.counters["units"] = static_cast<double>(ws.analysis.UnitTable.size());
    state.counters["cells/s"] =
        benchmark::Counter(cells, benchmark::Counter::kIsIterationInvariantRate);
}

// A Ui that answers nothing and shows nothing.
class SilentUi : public Ui {
public:
    void Message(const std::string&, const std::string&) override {}
    Answer AskYesNoCancel(const std::string&) override { return Answer::Cancel; }
    std::optional<std::string> OpenFile(const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::string> SaveFile(const std::string&) override { return std::nullopt; }
    bool PrinterSetup() override { return false; }
};

void RequestOnTheGraduale(benchmark::State& state) {
    const Workspace* source = Graduale(static_cast<std::size_t>(state.range(0)));
    if (source == nullptr) {
        state.SkipWithError("../shared/data is absent");
        return;
    }
    const auto documents = std::filesystem::temp_directory_path() / "tesselo-analysis-bench";
    std::filesystem::create_directories(documents);
    Workspace ws = FirstChants(*source, static_cast<std::size_t>(state.range(0)));
    ws.folders.ProgramFolder = (std::filesystem::path(TESSELO_SOURCE_DIR) / "data").string();
    ws.folders.DocumentsFolder = documents.string();
    SilentUi ui;
    static const std::unique_ptr<statistics::StatisticsServer> server = statistics::MakeEmbeddedR();
    if (!statistics::OpenStatisticsServer(*server, ws.folders, ui)) {
        state.SkipWithError("R cannot be started");
        return;
    }
    auto aligned = notation::RecordingCanvas::Window(9924, 9636);
    auto all = notation::RecordingCanvas::Window(9924, 9636);
    auto representatives = notation::RecordingCanvas::Window(9924, 9636);
    std::map<std::string, double> seconds;
    std::string phase;
    auto since = std::chrono::steady_clock::now();
    auto enter = [&](std::string next) {
        const auto now = std::chrono::steady_clock::now();
        if (!phase.empty()) {
            seconds[phase] += std::chrono::duration<double>(now - since).count();
        }
        phase = std::move(next);
        since = now;
    };
    commands::AnalysisRun run;
    run.progress.report = [&](std::string_view p, std::size_t, std::size_t) {
        if (p != phase) {
            enter(std::string(p));
        }
    };
    PanelSettings settings;
    settings.Alignprint = settings.allsub = settings.repsub = false;
    for (auto _ : state) {
        enter("comparison");
        commands::Request(ws, ui, *server, settings, {aligned, all, representatives}, run);
        enter("");
    }
    double total = 0;
    for (const auto& [name, s] : seconds) {
        total += s;
    }
    for (const auto& [name, s] : seconds) {
        state.counters[name + " %"] = total > 0 ? 100 * s / total : 0;
    }
    state.counters["units"] = static_cast<double>(ws.analysis.UnitTable.size());
}
BENCHMARK(RequestOnTheGraduale)
    ->Arg(100)
    ->Arg(200)
    ->Arg(424)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

void ThreadCounts(benchmark::internal::Benchmark* b) {
    b->Arg(1)->Arg(2)->Arg(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK_CAPTURE(ComparePairsOnTheGraduale, subsequences, Metric::Subsequences)
    ->Apply(ThreadCounts);
BENCHMARK_CAPTURE(ComparePairsOnTheGraduale, free_end, Metric::FreeEnd)->Apply(ThreadCounts);

}  // namespace

// The first comparison of all 424 chants in K shards one after the other on one thread:
// the CPU time of the process per iteration is the shards' total work, to be set
// beside K = 1 (on a loaded machine the wall time says more about the others).
void ShardsOnTheGraduale(benchmark::State& state, Metric metric, Units units) {
    const Workspace* source = Graduale(424);
    if (source == nullptr) {
        state.SkipWithError("../shared/data is absent");
        return;
    }
    Workspace ws = FirstChants(*source, 424);
    analysis::BuildComparisonUnits(ws.analysis, ws.corpus, units);
    const int count = static_cast<int>(ws.analysis.UnitTable.size());
    const int shards = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (int s = 1; s <= shards; ++s) {
            analysis::PairBlock block;
            analysis::ComparePairBlock(block, ws.analysis.UnitTable, ws.corpus, ws.parameters,
                                       metric, 15, analysis::ShardRange(count, s, shards), 1);
            benchmark::DoNotOptimize(block.scores.data());
        }
    }
    state.counters["units"] = count;
    state.counters["pairs/s"] =
        benchmark::Counter(static_cast<double>(analysis::PairTable<double>::CellCount(count)),
                           benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK_CAPTURE(ShardsOnTheGraduale, subsequences_chant, Metric::Subsequences, Units::Chant)
    ->Arg(1)
    ->Arg(8)
    ->Arg(64)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(ShardsOnTheGraduale, align_all_phrase, Metric::AlignAll, Units::Phrase)
    ->Arg(1)
    ->Arg(8)
    ->Arg(64)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(ShardsOnTheGraduale, subsequences_phrase, Metric::Subsequences, Units::Phrase)
    ->Arg(1)
    ->Arg(8)
    ->Arg(64)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

BENCHMARK_MAIN();
