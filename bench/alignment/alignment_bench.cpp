// The alignment engine's throughput, in cells (a x b per pair) per second: compS with and
// without the trace table in each mode, batches of pairs on the score-only path, and 100
// masked passes after one compS.
//
// Run: alignment_bench [--benchmark_filter=...]. The weights are a general matrix of doubles
// over 34 types with one insertion cost for all (as for a comparison with other aligners),
// and for compS also the bundled contour table; tools/alignment_vs_peers.py sets the figures
// beside Biopython's and parasail's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "alignment/engine.h"
#include "alignment/scoring.h"

namespace tesselo::alignment {
namespace {

constexpr int kTypes = 34;

// wholeSteps: the weights rounded to quarters, whole multiples of one step as the bundled
// tables are (the engine then scores in whole-number lanes).
Scoring BenchScoring(bool wholeSteps = false) {
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> same(1.0, 4.0);
    std::uniform_real_distribution<double> other(-4.0, 1.0);
    std::vector<double> sim(kTypes * kTypes);
    for (int r = 0; r < kTypes; ++r) {
        for (int c = 0; c < kTypes; ++c) {
            double x = r == c ? same(rng) : other(rng);
            if (wholeSteps) {
                x = std::round(4.0 * x) / 4.0;
            }
            sim[static_cast<std::size_t>(r + c * kTypes)] = x;
        }
    }
    const std::vector<double> costs(kTypes, 1.5);
    return Scoring(sim, costs, kTypes);
}

// The bundled contour table (data/contour.csv): the insertion costs one a line, then the
// rows of the similarity matrix.
Scoring BundledScoring() {
    std::ifstream in(std::filesystem::path(TESSELO_SOURCE_DIR) / "data" / "contour.csv");
    std::vector<std::vector<double>> lines;
    for (std::string line; std::getline(in, line);) {
        std::vector<double> values;
        std::stringstream fields(line);
        for (std::string field; std::getline(fields, field, ',');) {
            if (field.find_first_not_of(" \r") != std::string::npos) {
                values.push_back(std::stod(field));
            }
        }
        lines.push_back(std::move(values));
    }
    std::size_t n = 0;
    while (n < lines.size() && lines[n].size() == 1) {
        ++n;
    }
    std::vector<double> costs;
    std::vector<double> sim(n * n, 0.0);
    for (std::size_t k = 0; k < n; ++k) {
        costs.push_back(lines[k][0]);
    }
    for (std::size_t r = 0; r < n && n + r < lines.size(); ++r) {
        for (std::size_t c = 0; c < n && c < lines[n + r].size(); ++c) {
            sim[r + c * n] = lines[n + r][c];
        }
    }
    return Scoring(sim, costs, static_cast<int>(n));
}

std::vector<std::int32_t> RandomSequence(std::mt19937& rng, int length) {
    std::uniform_int_distribution<int> type(1, kTypes);
    std::vector<std::int32_t> s(static_cast<std::size_t>(length));
    for (auto& t : s) {
        t = type(rng);
    }
    return s;
}

AlignmentMode Mode(std::int64_t m) { return static_cast<AlignmentMode>(m); }

// The argument "simd": 0 scalar, 1 AVX2, 2 AVX-512.
SimdLevel Level(std::int64_t simd) {
    return simd == 0 ? SimdLevel::Scalar : simd == 1 ? SimdLevel::Avx2 : SimdLevel::Avx512;
}

void SetCells(benchmark::State& state, double cellsPerIteration) {
    state.counters["cells/s"] =
        benchmark::Counter(cellsPerIteration, benchmark::Counter::kIsIterationInvariantRate);
}

// Distinct pairs taken in turn, so that the branch predictor cannot learn one pair's cells.
struct PairRing {
    std::vector<std::vector<std::int32_t>> seqs;
    std::size_t next = 0;
    PairRing(std::mt19937& rng, int a, int b, int count = 16) {
        for (int k = 0; k < count; ++k) {
            seqs.push_back(RandomSequence(rng, a));
            seqs.push_back(RandomSequence(rng, b));
        }
    }
    SequencePair Next() {
        const std::size_t k = next;
        next = (next + 2) % seqs.size();
        return {seqs[k], seqs[k + 1]};
    }
};

// compS: the full score and trace tables of one pair; "whole" 1 takes weights in quarters
// (the vector kernels fill the tables).
void BM_compS(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const AlignmentMode mode = Mode(state.range(1));
    const Scoring scoring = BenchScoring(state.range(2) != 0);
    std::mt19937 rng(2);
    PairRing ring(rng, n, n);
    AlignmentEngine engine;
    for (auto _ : state) {
        const SequencePair p = ring.Next();
        benchmark::DoNotOptimize(engine.compS(p.A, p.B, scoring, mode));
    }
    SetCells(state, static_cast<double>(n) * n);
}

// compS with the bundled contour table, whose weights are whole multiples of a quarter.
void BM_compSBundled(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const AlignmentMode mode = Mode(state.range(1));
    const Scoring scoring = BundledScoring();
    std::mt19937 rng(7);
    PairRing ring(rng, n, n);
    AlignmentEngine engine;
    for (auto _ : state) {
        const SequencePair p = ring.Next();
        benchmark::DoNotOptimize(engine.compS(p.A, p.B, scoring, mode));
    }
    SetCells(state, static_cast<double>(n) * n);
}

// The score of one pair without a trace table.
void BM_ScoreOnly(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const AlignmentMode mode = Mode(state.range(1));
    const Scoring scoring = BenchScoring();
    std::mt19937 rng(3);
    PairRing ring(rng, n, n);
    AlignmentEngine engine(Level(state.range(2)));
    if (engine.Level() != Level(state.range(2))) {
        state.SkipWithError("this processor lacks the instructions");
        return;
    }
    for (auto _ : state) {
        const SequencePair p = ring.Next();
        benchmark::DoNotOptimize(engine.Score(p.A, p.B, scoring, mode));
    }
    SetCells(state, static_cast<double>(n) * n);
    state.SetLabel(SimdLevelName(engine.Level()));
}

// A batch of pairs of one size, about four million cells, scored at once; the argument
// "whole" 1 takes weights in quarters.
void BM_ScoreBatch(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const AlignmentMode mode = Mode(state.range(1));
    const Scoring scoring = BenchScoring(state.range(3) != 0);
    std::mt19937 rng(4);
    const int count = std::max(2, 4'000'000 / (n * n));
    PairRing ring(rng, n, n, count);
    std::vector<SequencePair> pairs;
    for (int k = 0; k < count; ++k) {
        pairs.push_back(ring.Next());
    }
    std::vector<double> scores(pairs.size());
    AlignmentEngine engine(Level(state.range(2)));
    if (engine.Level() != Level(state.range(2))) {
        state.SkipWithError("this processor lacks the instructions");
        return;
    }
    for (auto _ : state) {
        engine.ScoreBatch(pairs, scoring, mode, scores);
        benchmark::DoNotOptimize(scores.data());
    }
    SetCells(state, static_cast<double>(n) * n * count);
    state.SetLabel(SimdLevelName(engine.Level()));
}

// compS and then up to 100 passes of unravel and recompS on one random pair, local with
// the aligned cells barred, as the pairwise comparison runs it; "whole" 1 takes weights in
// quarters (the tables hold whole numbers). Counters: the passes made, and what the passes
// cost in units of the compS before them ("passes/compS").
void BM_HundredPasses(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const Scoring scoring = BenchScoring(state.range(1) != 0);
    std::mt19937 rng(5);
    PairRing ring(rng, n, n, 4);
    AlignmentEngine engine;
    AlignmentPairs pairs;
    int passes = 0;
    std::chrono::duration<double> first{};
    std::chrono::duration<double> rest{};
    for (auto _ : state) {
        const SequencePair p = ring.Next();
        const auto t0 = std::chrono::steady_clock::now();
        BestAlignment best = engine.compS(p.A, p.B, scoring, AlignmentMode::Subsequences);
        const auto t1 = std::chrono::steady_clock::now();
        passes = 0;
        for (; passes < 100 && !std::isinf(best.score); ++passes) {
            const UnravelResult u = engine.unravel(best.endA, best.endB, pairs, 0, 0);
            best = engine.recompS(u.r1, u.r2, MaskRule::BarAlignedCells);
        }
        benchmark::DoNotOptimize(best);
        first += t1 - t0;
        rest += std::chrono::steady_clock::now() - t1;
    }
    state.counters["passes"] = passes;
    state.counters["passes/compS"] = rest.count() / first.count();
    SetCells(state, static_cast<double>(n) * n);
}

// The pattern search: a pattern of 12 neumes against a chant of n neumes that holds copies
// of it with changes, free end with the masked columns barred, up to 100 passes.
void BM_SearchPasses(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const Scoring scoring = BenchScoring(state.range(1) != 0);
    std::mt19937 rng(6);
    const auto pattern = RandomSequence(rng, 12);
    auto chant = RandomSequence(rng, n);
    for (int at = 0; at + 12 <= n; at += 15) {
        for (int k = 0; k < 12; ++k) {
            chant[static_cast<std::size_t>(at + k)] =
                rng() % 6 == 0 ? RandomSequence(rng, 1)[0] : pattern[static_cast<std::size_t>(k)];
        }
    }
    AlignmentEngine engine;
    AlignmentPairs pairs;
    int passes = 0;
    std::chrono::duration<double> first{};
    std::chrono::duration<double> rest{};
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        BestAlignment best = engine.compS(pattern, chant, scoring, AlignmentMode::FreeEnd);
        const auto t1 = std::chrono::steady_clock::now();
        passes = 0;
        for (; passes < 100 && best.score > 0; ++passes) {
            const UnravelResult u = engine.unravel(best.endA, best.endB, pairs, 0, 0);
            best = engine.recompS(u.r1, u.r2, MaskRule::BarMaskedColumns);
        }
        benchmark::DoNotOptimize(best);
        first += t1 - t0;
        rest += std::chrono::steady_clock::now() - t1;
    }
    state.counters["passes"] = passes;
    state.counters["passes/compS"] = rest.count() / first.count();
    SetCells(state, 12.0 * n);
}

constexpr std::int64_t kAll = static_cast<std::int64_t>(AlignmentMode::AlignAll);
constexpr std::int64_t kFree = static_cast<std::int64_t>(AlignmentMode::FreeEnd);
constexpr std::int64_t kLocal = static_cast<std::int64_t>(AlignmentMode::Subsequences);

void Sizes(benchmark::internal::Benchmark* b, bool withLevel) {
    for (const std::int64_t mode : {kAll, kFree, kLocal}) {
        for (const std::int64_t n : {20, 150, 1000}) {
            if (withLevel) {
                for (const std::int64_t simd : {0, 1, 2}) {
                    b->Args({n, mode, simd});
                }
            } else {
                b->Args({n, mode});
            }
        }
    }
    b->ArgNames(withLevel ? std::vector<std::string>{"n", "mode", "simd"}
                          : std::vector<std::string>{"n", "mode"});
}

BENCHMARK(BM_compS)->Apply([](auto* b) {
    for (const std::int64_t whole : {0, 1}) {
        for (const std::int64_t mode : {kAll, kFree, kLocal}) {
            for (const std::int64_t n : {20, 150, 1000}) {
                b->Args({n, mode, whole});
            }
        }
    }
    b->ArgNames({"n", "mode", "whole"});
});
BENCHMARK(BM_compSBundled)->Apply([](auto* b) { Sizes(b, false); });
BENCHMARK(BM_ScoreOnly)->Apply([](auto* b) { Sizes(b, true); });
BENCHMARK(BM_ScoreBatch)->Apply([](auto* b) {
    for (const std::int64_t whole : {0, 1}) {
        for (const std::int64_t mode : {kAll, kFree, kLocal}) {
            for (const std::int64_t n : {20, 150, 1000}) {
                for (const std::int64_t simd : {0, 1, 2}) {
                    b->Args({n, mode, simd, whole});
                }
            }
        }
    }
    b->ArgNames({"n", "mode", "simd", "whole"});
});
BENCHMARK(BM_HundredPasses)->ArgsProduct({{150, 1000}, {0, 1}})->ArgNames({"n", "whole"});
BENCHMARK(BM_SearchPasses)->ArgsProduct({{150, 1000}, {0, 1}})->ArgNames({"n", "whole"});

}  // namespace
}  // namespace tesselo::alignment

BENCHMARK_MAIN();
