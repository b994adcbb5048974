// Search selected chants and the match report over a generated corpus: chants of
// random neume types (34 types, as the bundled catalogue has) in records of ten.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "commands/search_commands.h"
#include "corpus/catalogue_file.h"
#include "corpus/chant_structure.h"
#include "graduale.h"
#include "notation/recording_canvas.h"
#include "parameters/derivation.h"
#include "parameters/melodic_weights.h"
#include "search/match_report.h"
#include "search/pattern_search.h"

namespace tesselo::search {
namespace {

using commands::SearchSelectedChants;

constexpr int kTypes = 34;

// A Ui that answers nothing: the search shows at most one message.
class QuietUi : public Ui {
public:
    void Message(const std::string&, const std::string&) override {}
    Answer AskYesNoCancel(const std::string&) override { return Answer::Cancel; }
    std::optional<std::string> OpenFile(const std::string&, const std::string&) override {
        return {};
    }
    std::optional<std::string> SaveFile(const std::string&) override { return {}; }
    bool PrinterSetup() override { return false; }
};

// A documents folder of the benchmarks, for the line each search writes to the log.
std::string BenchDocuments() {
    static const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / "tesselo-search-bench";
    std::filesystem::create_directories(folder);
    return folder.string();
}

Workspace MakeCorpus(int chants, int neumes) {
    Workspace ws;
    ws.folders.DocumentsFolder = BenchDocuments();
    ws.catalogue.Resize(kTypes);
    for (int t = 1; t <= kTypes; ++t) {
        ws.catalogue.Names[static_cast<std::size_t>(t)] = "type" + std::to_string(t);
        ws.catalogue.Types[static_cast<std::size_t>(t)].TypeIndex = static_cast<corpus::Integer>(t);
        ws.catalogue.Types[static_cast<std::size_t>(t)].Notes.resize(
            static_cast<std::size_t>(1 + t % 4));
    }
    parameters::FillFromNoteNumbers(ws.parameters, ws.catalogue);
    std::mt19937 random(7);
    // Common types far more often than rare ones, as in real chants.
    std::geometric_distribution<int> type(0.25);
    for (int c = 0; c < chants; ++c) {
        corpus::ChantRecord chant;
        chant.FullName = "Chant " + std::to_string(c + 1);
        for (int d = 0; d < neumes; ++d) {
            if (d % 10 == 0) {
                corpus::VerseRecord record;
                record.Label = std::to_string(d / 10 + 1);
                record.NewPhrase = d % 40 == 0;
                chant.VerseRecords.push_back(std::move(record));
            }
            corpus::NeumeRecord neume =
                ws.catalogue
                    .Types[static_cast<std::size_t>(1 + std::min(type(random), kTypes - 1))];
            neume.Position =
                static_cast<corpus::Integer>(chant.VerseRecords.back().Neumes.size() + 1);
            chant.VerseRecords.back().Neumes.push_back(std::move(neume));
        }
        corpus::BuildChantStructure(chant);
        chant.Derived = true;
        ws.corpus.Chants.push_back(std::move(chant));
    }
    // The pattern: five neumes of the first chant.
    const auto& first = ws.corpus.Chants.front().VerseRecords.front().Neumes;
    ws.search.SearchPattern.assign(first.begin() + 2, first.begin() + 7);
    ws.search.PatternDefined = true;
    return ws;
}

// Runs the search of the panel once per benchmark round; the matches of the last.
std::size_t TimeSearches(benchmark::State& state, Workspace& ws, Ui& ui,
                         const PanelSettings& panel) {
    notation::RecordingCanvas unused = notation::RecordingCanvas::Window();
    std::size_t matches = 0;
    for (auto _ : state) {
        SearchSelectedChants(ws, ui, panel, unused);
        matches = 0;
        for (const auto& chant : ws.search.ChantMatches) {
            matches += chant.size();
        }
        benchmark::DoNotOptimize(matches);
    }
    return matches;
}

// Args: chants, neumes per chant, FindCutoff.
void BM_SearchSelectedChants(benchmark::State& state) {
    Workspace ws = MakeCorpus(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    QuietUi ui;
    PanelSettings panel;
    panel.FindCutoff = static_cast<int>(state.range(2));
    panel.matches = false;
    const std::size_t matches = TimeSearches(state, ws, ui, panel);
    state.counters["matches"] = static_cast<double>(matches);
    state.counters["neumes/s"] =
        benchmark::Counter(static_cast<double>(state.range(0) * state.range(1)),
                           benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SearchSelectedChants)
    ->Args({1000, 300, 100})
    ->Args({1000, 300, 15})
    ->Args({1000, 300, 0})
    ->Unit(benchmark::kMillisecond);

void BM_WriteMatchReport(benchmark::State& state) {
    Workspace ws = MakeCorpus(200, 300);
    QuietUi ui;
    PanelSettings panel;
    panel.FindCutoff = 15;
    panel.matches = false;
    notation::RecordingCanvas unused = notation::RecordingCanvas::Window();
    SearchSelectedChants(ws, ui, panel, unused);
    for (auto _ : state) {
        notation::RecordingCanvas printer = notation::RecordingCanvas::Printer();
        WriteMatchReport(ws.search, ws.catalogue, notation::Destination::OnPrinter(printer));
        benchmark::DoNotOptimize(printer.Items().size());
    }
}
BENCHMARK(BM_WriteMatchReport)->Unit(benchmark::kMillisecond);

// The Graduale of ../shared/data imported with the bundled catalogue, with the default
// melodic weights; no chants when the data is absent.
Workspace Graduale() {
    Workspace ws;
    ws.folders.DocumentsFolder = BenchDocuments();
    ws.catalogue = bench::BundledCatalogue();
    parameters::FillFromNoteNumbers(ws.parameters, ws.catalogue);
    parameters::FillMelodicDefaults(ws.melody);
    ws.corpus.Chants = bench::ImportGraduale(ws.catalogue);
    corpus::BuildChantStructures(ws.corpus.Chants);
    return ws;
}

// Search selected chants on the Melody basis over the whole Graduale, for the melody of
// the first neumes of its first chant (as marking them would give it). Args: the number
// of neumes marked, FindCutoff.
void BM_MelodySearchGraduale(benchmark::State& state) {
    static const Workspace graduale = Graduale();
    if (graduale.corpus.Chants.empty()) {
        state.SkipWithError("../shared/data is absent");
        return;
    }
    Workspace ws = graduale;
    const corpus::ChantRecord& first = ws.corpus.Chants.front();
    for (std::size_t d = 0; d < static_cast<std::size_t>(state.range(0)); ++d) {
        const auto r = static_cast<std::size_t>(first.NeumeSeq.RecordIndexes[d]);
        const auto e = static_cast<std::size_t>(first.NeumeSeq.Positions[d]);
        ws.search.SearchPattern.push_back(first.VerseRecords[r - 1].Neumes[e - 1]);
    }
    ws.search.PatternDefined = true;
    QuietUi ui;
    PanelSettings panel;
    panel.basis = Basis::Melody;
    panel.FindCutoff = static_cast<int>(state.range(1));
    panel.matches = false;
    const std::size_t matches = TimeSearches(state, ws, ui, panel);
    std::size_t steps = 0;
    for (const corpus::ChantRecord& chant : ws.corpus.Chants) {
        steps += chant.MelodySeq.size();
    }
    state.counters["chants"] = static_cast<double>(ws.corpus.Chants.size());
    state.counters["steps"] = static_cast<double>(steps);
    state.counters["matches"] = static_cast<double>(matches);
}
BENCHMARK(BM_MelodySearchGraduale)
    ->Args({3, 100})
    ->Args({3, 15})
    ->Args({6, 100})
    ->Args({6, 60})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tesselo::search

BENCHMARK_MAIN();
