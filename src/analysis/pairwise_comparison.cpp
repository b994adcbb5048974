#include "analysis/pairwise_comparison.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <iterator>
#include <mutex>
#include <new>
#include <span>
#include <thread>

#include "alignment/engine.h"
#include "alignment/next_best.h"
#include "alignment/scoring.h"
#include "search/melodic_matches.h"

namespace tesselo::analysis {
namespace {

alignment::AlignmentMode ModeOf(Metric metric) {
    switch (metric) {
        case Metric::AlignAll:
            return alignment::AlignmentMode::AlignAll;
        case Metric::FreeEnd:
            return alignment::AlignmentMode::FreeEnd;
        case Metric::Subsequences:
            break;
    }
    return alignment::AlignmentMode::Subsequences;
}

// The unit's stretch of its chant's TypeIndexes.
std::span<const std::int32_t> NeumeStretch(const corpus::Corpus& corpus, const Unit& unit) {
    const auto& types = corpus.Chant(unit.chantIndex).NeumeSeq.TypeIndexes;
    const auto size = static_cast<std::int64_t>(types.size());
    const std::int64_t begin = std::clamp<std::int64_t>(unit.start, 0, size);
    const std::int64_t end =
        std::clamp<std::int64_t>(static_cast<std::int64_t>(unit.start) + unit.length, begin, size);
    return {types.data() + begin, static_cast<std::size_t>(end - begin)};
}

// The steps between the notes of the unit's neumes, and the chant's step before the
// first of them.
struct StepStretch {
    std::span<const std::int32_t> steps;
    std::size_t firstStep = 0;
};

StepStretch MelodicStretch(const corpus::Corpus& corpus, const Unit& unit) {
    const corpus::ChantRecord& chant = corpus.Chant(unit.chantIndex);
    const auto& noteNeumes = chant.MelodySeq.NoteNeumes;
    const auto& steps = chant.MelodySeq.Steps;
    const std::int64_t firstNeume = static_cast<std::int64_t>(unit.start) + 1;
    const std::int64_t lastNeume = static_cast<std::int64_t>(unit.start) + unit.length;
    // The notes of neumes firstNeume..lastNeume (NoteNeumes runs in reading order).
    const auto from = static_cast<std::size_t>(
        std::lower_bound(noteNeumes.begin(), noteNeumes.end(), firstNeume) - noteNeumes.begin());
    const auto to = static_cast<std::size_t>(
        std::upper_bound(noteNeumes.begin(), noteNeumes.end(), lastNeume) - noteNeumes.begin());
    // Notes from + 1 .. to (1-based) hold the steps from + 1 .. to - 1.
    if (to <= from + 1 || from >= steps.size()) {
        return {{}, from};
    }
    return {{steps.data() + from, std::min(to - 1, steps.size()) - from}, from};
}

struct PairIndex {
    int I;
    int K;
};

// The pair of the p-th stored cell of a PairTable (column K, then I = 1..K).
PairIndex PairAt(std::size_t p) {
    auto k = static_cast<std::size_t>((std::sqrt(8.0 * static_cast<double>(p) + 1.0) - 1.0) / 2.0);
    while (k * (k + 1) / 2 > p) {
        --k;
    }
    while ((k + 1) * (k + 2) / 2 <= p) {
        ++k;
    }
    return {static_cast<int>(p - k * (k + 1) / 2) + 1, static_cast<int>(k) + 1};
}

// The next pair in stored order.
void Advance(PairIndex& pair) {
    if (pair.I < pair.K) {
        ++pair.I;
    } else {
        pair = {1, pair.K + 1};
    }
}

// Pairs handed to a thread at a time: small enough to balance uneven pairs, large
// enough for the batched score-only path.
constexpr std::size_t kChunk = 32;
// Under the score-only metrics every pair costs about the same, so a thread takes more.
constexpr std::size_t kScoreChunk = 256;
static_assert(kPairChunk % kChunk == 0 && kPairChunk % kScoreChunk == 0,
              "shards are cut where the chunks of every path end");

// How often the calling thread reports progress and looks for a cancel.
constexpr std::chrono::milliseconds kReportInterval{50};

// A unit too long to compare: its neumes, or on the Melody basis its steps.
std::string TooLongMessage(const std::vector<Unit>& units, const corpus::Corpus& corpus,
                           std::size_t u, std::size_t length, const char* elements) {
    const Unit& unit = units[u];
    return "unit " + std::to_string(u + 1) + " (" + corpus.Chant(unit.chantIndex).FullName +
           ") has " + std::to_string(length) + " " + elements +
           "; the comparison takes units of up to " + std::to_string(kMaxUnitNeumes) + " " +
           elements;
}

enum class RunStatus { Done, Cancelled, OutOfMemory };

// Runs work(engine, scratch, first, last) over 0..total in chunks on `threads` threads
// (0: one per core), each thread with its own engine and Scratch, reporting progress under `phase`
// from the calling thread. A lack of memory in any worker, or a cancel, stops them all; any other
// exception is rethrown here once every thread has ended.
template <typename Scratch, typename Work>
RunStatus RunInParallel(std::size_t total, std::size_t chunk, int threads, const Progress& progress,
                        std::string_view phase, Work work) {
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> done{0};
    std::atomic<bool> stop{false};
    std::atomic<bool> lackedMemory{false};
    std::exception_ptr failure;
    std::mutex mutex;
    std::condition_variable finished;
    unsigned running = 0;

    // Every worker catches what it meets, so that no exception ends the program; the
    // first failure stops the others.
    auto worker = [&] {
        try {
            alignment::AlignmentEngine engine;
            Scratch scratch;
            while (!stop.load(std::memory_order_relaxed)) {
                const std::size_t first = next.fetch_add(chunk);
                if (first >= total) {
                    break;
                }
                const std::size_t last = std::min(total, first + chunk);
                work(engine, scratch, first, last);
                done.fetch_add(last - first, std::memory_order_relaxed);
            }
        } catch (const std::bad_alloc&) {
            lackedMemory = true;
            stop = true;
        } catch (...) {
            stop = true;
            const std::lock_guard lock(mutex);
            if (!failure) {
                failure = std::current_exception();
            }
        }
        const std::lock_guard lock(mutex);
        --running;
        finished.notify_all();
    };

    // The first report comes before any work, so that a cancel made as the comparison
    // begins stops it before it changes anything.
    progress.Report(phase, 0, total);
    if (progress.Cancelled()) {
        return RunStatus::Cancelled;
    }
    const unsigned wanted = threads > 0 ? static_cast<unsigned>(threads)
                                        : std::max(1u, std::thread::hardware_concurrency());
    const unsigned count =
        static_cast<unsigned>(std::clamp<std::size_t>((total + chunk - 1) / chunk, 1, wanted));
    std::vector<std::thread> pool;
    try {
        pool.reserve(count);
        for (unsigned t = 0; t < count; ++t) {
            {
                const std::lock_guard lock(mutex);
                ++running;
            }
            try {
                pool.emplace_back(worker);
            } catch (...) {
                const std::lock_guard lock(mutex);
                --running;
                throw;
            }
        }
    } catch (...) {
        // Threads that could not start leave the work to those that did.
        if (pool.empty()) {
            return RunStatus::OutOfMemory;
        }
    }
    bool cancelled = false;
    {
        std::unique_lock lock(mutex);
        while (running > 0) {
            finished.wait_for(lock, kReportInterval);
            lock.unlock();
            if (progress.Cancelled()) {
                cancelled = true;
                stop = true;
            }
            progress.Report(phase, done.load(std::memory_order_relaxed), total);
            lock.lock();
        }
    }
    for (auto& t : pool) {
        t.join();
    }
    // The workers may all have finished before the loop above reported anything: the
    // last report always gives the final count.
    progress.Report(phase, done.load(), total);
    if (failure) {
        std::rethrow_exception(failure);
    }
    if (lackedMemory) {
        return RunStatus::OutOfMemory;
    }
    if (cancelled && done.load() < total) {
        return RunStatus::Cancelled;
    }
    return RunStatus::Done;
}

// Whether every pair of types scores alike in either order, so that aligning A with B
// gives the score of B with A, bit for bit (the same sums meet in every cell).
bool Symmetric(const alignment::Scoring& scoring) {
    for (int r = 0; r <= scoring.TypeCount(); ++r) {
        for (int c = 0; c < r; ++c) {
            if (scoring.Similarity(r, c) != scoring.Similarity(c, r)) {
                return false;
            }
        }
    }
    return true;
}

// The stretches that differ in their types, shortest first (so that pairs of like
// sizes follow one another in the lanes of the engine), and for each unit the 1-based
// number of its stretch among them.
struct DistinctStretches {
    std::vector<std::span<const std::int32_t>> stretches;
    std::vector<int> of;
};

DistinctStretches Distinct(const std::vector<std::span<const std::int32_t>>& stretches) {
    using Span = std::span<const std::int32_t>;
    const auto shorterOrBefore = [](Span x, Span y) {
        return x.size() != y.size()
                   ? x.size() < y.size()
                   : std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
    };
    std::vector<std::size_t> order(stretches.size());
    for (std::size_t u = 0; u < order.size(); ++u) {
        order[u] = u;
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
        return shorterOrBefore(stretches[x], stretches[y]);
    });
    DistinctStretches d;
    d.of.resize(stretches.size());
    for (const std::size_t u : order) {
        const Span s = stretches[u];
        if (d.stretches.empty() || shorterOrBefore(d.stretches.back(), s)) {
            d.stretches.push_back(s);
        }
        d.of[u] = static_cast<int>(d.stretches.size());
    }
    return d;
}

// The cells of a PairTable of `units` units row by row: row d (from 1) holds the cells
// (d, e) for e = d..units, the rows one after another, from RowStart(units, d).
std::size_t RowStart(int units, int d) {
    const auto r = static_cast<std::size_t>(d - 1);
    return r * static_cast<std::size_t>(units + 1) - r * (r + 1) / 2;
}

// Rows taken by a thread at a time when a table is turned into rows: each block reads
// the runs of the columns that cross it and writes as many rows as it has, in order.
constexpr int kRowBlock = 64;

// `table` row by row (RowStart), on `threads` threads, each the first to touch the rows
// it writes.
RunStatus TableRows(const PairTable<double>& table, Cells<double>& rows, int threads,
                    std::string_view phase) {
    const int units = table.U;
    rows.resize(table.cells.size());
    const auto blocks = static_cast<std::size_t>((units + kRowBlock - 1) / kRowBlock);
    return RunInParallel<int>(
        blocks, 1, threads, {}, phase,
        [&](alignment::AlignmentEngine&, int&, std::size_t first, std::size_t last) {
            std::size_t start[kRowBlock];
            for (std::size_t block = first; block < last; ++block) {
                const int d0 = static_cast<int>(block) * kRowBlock + 1;
                const int d1 = std::min(units, d0 + kRowBlock - 1);
                for (int d = d0; d <= d1; ++d) {
                    start[d - d0] = RowStart(units, d);
                }
                for (int e = d0; e <= units; ++e) {
                    const double* column = table.Column(e).data();  // (1..e, e)
                    for (int d = d0; d <= std::min(d1, e); ++d) {
                        rows[start[d - d0] + static_cast<std::size_t>(e - d)] = column[d - 1];
                    }
                }
            }
        });
}

// Which stretch of a pair (I, K) the engine takes as A: I, or, where the scores are
// alike both ways and the stretches come shortest first, K, the longer one, on which
// the engine's striped path serves pairs too long for its lanes.
enum class SideA { First, Longer };

// The scores of the stored pairs first..last - 1 of `stretches` into `out`.
void ScoreChunk(alignment::AlignmentEngine& engine,
                const std::vector<std::span<const std::int32_t>>& stretches,
                const alignment::Scoring& scoring, alignment::AlignmentMode mode, std::size_t first,
                std::size_t last, SideA sideA, std::vector<alignment::SequencePair>& batch,
                std::span<double> out) {
    batch.clear();
    PairIndex pair = PairAt(first);
    for (std::size_t p = first; p < last; ++p, Advance(pair)) {
        const auto i = stretches[static_cast<std::size_t>(pair.I - 1)];
        const auto k = stretches[static_cast<std::size_t>(pair.K - 1)];
        batch.push_back(sideA == SideA::First ? alignment::SequencePair{i, k}
                                              : alignment::SequencePair{k, i});
    }
    engine.ScoreBatch(batch, scoring, mode, out.subspan(0, last - first));
}

}  // namespace

ComparisonOutcome ComparePairBlock(PairBlock& block, const std::vector<Unit>& unitTable,
                                   const corpus::Corpus& corpus,
                                   const parameters::MatchingParameters& parameters, Metric metric,
                                   int similarCut, PairRange range, int threads,
                                   const Progress& progress, std::string_view phase, Basis basis) {
    const int units = static_cast<int>(unitTable.size());
    const bool subsequences = metric == Metric::Subsequences;
    const bool melody = basis == Basis::Melody;
    std::vector<std::span<const std::int32_t>> stretches;
    std::vector<std::size_t> firstSteps;  // Melody: each stretch's chant step before it
    stretches.reserve(static_cast<std::size_t>(units));
    for (std::size_t u = 0; u < unitTable.size(); ++u) {
        if (melody) {
            const StepStretch s = MelodicStretch(corpus, unitTable[u]);
            stretches.push_back(s.steps);
            firstSteps.push_back(s.firstStep);
        } else {
            stretches.push_back(NeumeStretch(corpus, unitTable[u]));
        }
        if (stretches.back().size() > static_cast<std::size_t>(kMaxUnitNeumes)) {
            return {ComparisonStatus::TooLong,
                    TooLongMessage(unitTable, corpus, u, stretches.back().size(),
                                   melody ? "melodic steps" : "neumes")};
        }
    }
    const ComparisonOutcome outOfMemory{
        ComparisonStatus::OutOfMemory,
        "not enough memory to compare " + std::to_string(units) + " units"};
    const ComparisonOutcome cancelled{ComparisonStatus::Cancelled, "the comparison was cancelled"};
    const alignment::Scoring scoring(parameters.SimilarityMatrix, parameters.InsertionCosts,
                                     parameters.n);
    const alignment::AlignmentMode mode = ModeOf(metric);
    using Batch = std::vector<alignment::SequencePair>;

    const std::size_t cells = PairTable<double>::CellCount(units);
    range.last = std::min(range.last, cells);
    range.first = std::min(range.first, range.last);
    const std::size_t total = range.last - range.first;
    // The block's cells: cell p - range.first holds stored pair p.
    PairBlock result;
    result.U = units;
    result.first = range.first;
    RunStatus status = RunStatus::Done;
    // Only scores are kept, and they depend on the stretches' types alone.
    const bool shareWhole = !subsequences && Symmetric(scoring) && total == cells;
    try {
        if (shareWhole) {
            // Every cell is written by the threads that share the scores out, which
            // are the first to touch the table's memory.
            result.scores.resize(total);
        } else {
            result.scores.assign(total, 0.0);
        }
        if (subsequences) {
            result.matches.resize(total);
            result.matchScores.resize(total);
        }
        // Chunks are counted from the block's first pair, a multiple of every chunk, so
        // that a shard batches its pairs as the whole comparison does.
        const auto inBlock = [&](std::size_t first, std::size_t last) {
            return std::span<double>(result.scores).subspan(first - range.first, last - first);
        };
        if (shareWhole) {
            // Each pair of distinct stretches is aligned once and its score serves every
            // pair of units that holds those two.
            const DistinctStretches distinct = Distinct(stretches);
            PairTable<double> distinctScores;
            distinctScores.U = static_cast<int>(distinct.stretches.size());
            // Every cell is scored by the threads, the first to touch it.
            distinctScores.cells.resize(PairTable<double>::CellCount(distinctScores.U));
            status = RunInParallel<Batch>(
                distinctScores.cells.size(), kScoreChunk, threads, progress, phase,
                [&](alignment::AlignmentEngine& engine, Batch& batch, std::size_t first,
                    std::size_t last) {
                    ScoreChunk(engine, distinct.stretches, scoring, mode, first, last,
                               SideA::Longer, batch,
                               std::span<double>(distinctScores.cells).subspan(first));
                });
            // A stretch's scores with every other are its column of the table up to the
            // diagonal and its row beyond: with the rows at hand too, both are read from
            // contiguous memory.
            Cells<double> rows;
            if (status == RunStatus::Done) {
                status = TableRows(distinctScores, rows, threads, phase);
            }
            if (status == RunStatus::Done) {
                // Column by column of the units' table, on the same threads.
                const int count = distinctScores.U;
                status = RunInParallel<int>(
                    static_cast<std::size_t>(units), 64, threads, {}, phase,
                    [&](alignment::AlignmentEngine&, int&, std::size_t first, std::size_t last) {
                        for (std::size_t column = first; column < last; ++column) {
                            const int k = static_cast<int>(column) + 1;
                            const int dk = distinct.of[column];
                            const double* up = distinctScores.Column(dk).data();  // (1..dk, dk)
                            const double* beyond = rows.data() + RowStart(count, dk);  // (dk, dk..)
                            double* out =
                                result.scores.data() + PairTable<double>::CellCount(k - 1);
                            for (int i = 1; i <= k; ++i) {
                                const int di = distinct.of[static_cast<std::size_t>(i - 1)];
                                out[i - 1] = di <= dk ? up[di - 1] : beyond[di - dk];
                            }
                        }
                    });
            }
        } else if (total == 0) {
            // An empty block (a shard of fewer pairs than shards) has nothing to align.
        } else if (!subsequences && Symmetric(scoring)) {
            // A block of the pairs (a shard) shares scores as the whole table does, over
            // the pairs of distinct stretches that its own pairs hold: each column's
            // stretch against the stretches of the rows above its last column, taken in
            // order of first appearance, each aligned once with the longer as A.
            const DistinctStretches distinct = Distinct(stretches);
            const PairIndex from = PairAt(range.first);
            const PairIndex to = PairAt(range.last - 1);
            const std::size_t count = distinct.stretches.size() + 1;
            // The distinct stretches of the rows 1..to.K in order of first appearance,
            // with the row at which each first appears.
            std::vector<int> rowOf(count, -1);
            std::vector<int> rowStretch;
            std::vector<int> rowFirstUnit;
            for (int u = 1; u <= to.K; ++u) {
                const int d = distinct.of[static_cast<std::size_t>(u - 1)];
                if (rowOf[static_cast<std::size_t>(d)] < 0) {
                    rowOf[static_cast<std::size_t>(d)] = static_cast<int>(rowStretch.size());
                    rowStretch.push_back(d);
                    rowFirstUnit.push_back(u);
                }
            }
            // The distinct stretches of the columns from.K..to.K, each with the last
            // column it stands in and the place of its scores.
            std::vector<int> columnOf(count, -1);
            std::vector<int> columnStretch;
            std::vector<int> lastColumn;
            for (int k = from.K; k <= to.K; ++k) {
                const int d = distinct.of[static_cast<std::size_t>(k - 1)];
                int& c = columnOf[static_cast<std::size_t>(d)];
                if (c < 0) {
                    c = static_cast<int>(columnStretch.size());
                    columnStretch.push_back(d);
                    lastColumn.push_back(k);
                } else {
                    lastColumn[static_cast<std::size_t>(c)] = k;
                }
            }
            std::vector<std::size_t> offset(columnStretch.size() + 1, 0);
            for (std::size_t c = 0; c < columnStretch.size(); ++c) {
                const auto rows = static_cast<std::size_t>(
                    std::upper_bound(rowFirstUnit.begin(), rowFirstUnit.end(), lastColumn[c]) -
                    rowFirstUnit.begin());
                offset[c + 1] = offset[c] + rows;
            }
            std::vector<double> shared(offset.back());
            status = RunInParallel<Batch>(
                shared.size(), kScoreChunk, threads, progress, phase,
                [&](alignment::AlignmentEngine& engine, Batch& batch, std::size_t first,
                    std::size_t last) {
                    batch.clear();
                    auto c = static_cast<std::size_t>(
                        std::upper_bound(offset.begin(), offset.end(), first) - offset.begin() - 1);
                    for (std::size_t n = first; n < last; ++n) {
                        while (n >= offset[c + 1]) {
                            ++c;
                        }
                        const int a = columnStretch[c];
                        const int b = rowStretch[n - offset[c]];
                        batch.push_back(
                            {distinct.stretches[static_cast<std::size_t>(std::max(a, b) - 1)],
                             distinct.stretches[static_cast<std::size_t>(std::min(a, b) - 1)]});
                    }
                    engine.ScoreBatch(batch, scoring, mode,
                                      std::span<double>(shared).subspan(first, last - first));
                });
            PairIndex pair = from;
            for (std::size_t p = 0; status == RunStatus::Done && p < total; ++p, Advance(pair)) {
                const int dk = distinct.of[static_cast<std::size_t>(pair.K - 1)];
                const int di = distinct.of[static_cast<std::size_t>(pair.I - 1)];
                const auto c = static_cast<std::size_t>(columnOf[static_cast<std::size_t>(dk)]);
                result.scores[p] = shared[offset[c] + static_cast<std::size_t>(
                                                          rowOf[static_cast<std::size_t>(di)])];
            }
        } else {
            status = RunInParallel<Batch>(
                total, subsequences ? kChunk : kScoreChunk, threads, progress, phase,
                [&](alignment::AlignmentEngine& engine, Batch& batch, std::size_t localFirst,
                    std::size_t localLast) {
                    const std::size_t first = range.first + localFirst;
                    const std::size_t last = range.first + localLast;
                    // Every pair's best score on the fast score-only path; under
                    // Subsequences only the pairs that reach the cutoff are traced for
                    // their matches.
                    ScoreChunk(engine, stretches, scoring, mode, first, last, SideA::First, batch,
                               inBlock(first, last));
                    if (!subsequences) {
                        return;
                    }
                    PairIndex pair = PairAt(first);
                    for (std::size_t p = first; p < last; ++p, Advance(pair)) {
                        if (!(result.scores[p - range.first] >= similarCut)) {
                            continue;
                        }
                        const auto [i, k] = pair;
                        const Unit& unitI = unitTable[static_cast<std::size_t>(i - 1)];
                        const Unit& unitK = unitTable[static_cast<std::size_t>(k - 1)];
                        // Steps are aligned at their own places and given as neumes.
                        alignment::NextBestAlignments alignments(
                            engine, stretches[static_cast<std::size_t>(i - 1)],
                            stretches[static_cast<std::size_t>(k - 1)], scoring, mode,
                            alignment::MaskRule::BarAlignedCells, melody ? 0 : unitI.start,
                            melody ? 0 : unitK.start);
                        auto& matches = result.matches[p - range.first];
                        auto& matchScores = result.matchScores[p - range.first];
                        for (; alignments.Score() >= similarCut &&
                               static_cast<int>(matches.size()) < kMaxMatchesPerPair;
                             alignments.Next()) {
                            if (!alignments.HasAlignedPair()) {
                                break;  // nothing more to match
                            }
                            matchScores.push_back(alignments.Score());
                            if (melody) {
                                const auto side = [&](const Unit& unit, int u) {
                                    return search::StepSide{
                                        corpus.Chant(unit.chantIndex).MelodySeq.NoteNeumes,
                                        firstSteps[static_cast<std::size_t>(u - 1)]};
                                };
                                matches.push_back(search::NeumePairsOfSteps(
                                    alignments.Pairs(), side(unitI, i), side(unitK, k)));
                            } else {
                                matches.push_back(alignments.Pairs());
                            }
                        }
                    }
                });
        }
    } catch (const std::bad_alloc&) {
        return outOfMemory;
    }
    if (status == RunStatus::OutOfMemory) {
        return outOfMemory;
    }
    if (status == RunStatus::Cancelled) {
        return cancelled;
    }
    block = std::move(result);
    return {};
}

PairRange ShardRange(int units, int shard, int shards) {
    const std::size_t total = PairTable<double>::CellCount(units);
    const std::size_t chunks = (total + kPairChunk - 1) / kPairChunk;
    auto boundary = [&](int s) {
        const std::size_t chunk =
            chunks * static_cast<std::size_t>(s) / static_cast<std::size_t>(shards);
        return std::min(total, chunk * kPairChunk);
    };
    return {boundary(shard - 1), boundary(shard)};
}

ComparisonOutcome ComparePairs(AnalysisState& state, const corpus::Corpus& corpus,
                               const parameters::MatchingParameters& parameters, Metric metric,
                               int similarCut, int threads, const Progress& progress,
                               std::string_view phase, Basis basis) {
    PairBlock block;
    const ComparisonOutcome outcome = ComparePairBlock(
        block, state.UnitTable, corpus, parameters, metric, similarCut,
        {0, PairTable<double>::CellCount(static_cast<int>(state.UnitTable.size()))}, threads,
        progress, phase, basis);
    if (!outcome.Done()) {
        return outcome;
    }
    std::vector<PairBlock> blocks;
    blocks.push_back(std::move(block));
    PutBlocks(state, std::move(blocks), metric == Metric::Subsequences);
    return {};
}

std::optional<std::string> PutBlocks(AnalysisState& state, std::vector<PairBlock> blocks,
                                     bool withMatches) {
    std::sort(blocks.begin(), blocks.end(),
              [](const PairBlock& x, const PairBlock& y) { return x.first < y.first; });
    const int units = blocks.empty() ? 0 : blocks.front().U;
    const std::size_t total = PairTable<double>::CellCount(units);
    std::size_t covered = 0;
    for (const PairBlock& b : blocks) {
        if (b.U != units || b.first != covered ||
            (withMatches &&
             (b.matches.size() != b.scores.size() || b.matchScores.size() != b.scores.size()))) {
            return "the blocks do not cover the pairs of " + std::to_string(units) +
                   " units once each";
        }
        covered += b.scores.size();
    }
    if (covered != total) {
        return "the blocks do not cover the pairs of " + std::to_string(units) + " units once each";
    }
    // One block is moved in whole; several are appended in order.
    PairTable<double> scores;
    PairTable<std::vector<alignment::AlignmentPairs>> matches;
    PairTable<std::vector<double>> matchScores;
    scores.U = matches.U = matchScores.U = units;
    if (blocks.size() == 1) {
        scores.cells = std::move(blocks.front().scores);
        matches.cells = std::move(blocks.front().matches);
        matchScores.cells = std::move(blocks.front().matchScores);
    } else {
        scores.cells.reserve(total);
        if (withMatches) {
            matches.cells.reserve(total);
            matchScores.cells.reserve(total);
        }
        for (PairBlock& b : blocks) {
            scores.cells.insert(scores.cells.end(), b.scores.begin(), b.scores.end());
            Cells<double>().swap(b.scores);
            if (withMatches) {
                std::move(b.matches.begin(), b.matches.end(), std::back_inserter(matches.cells));
                std::move(b.matchScores.begin(), b.matchScores.end(),
                          std::back_inserter(matchScores.cells));
                b.matches.clear();
                b.matchScores.clear();
            }
        }
    }
    state.PairScores = std::move(scores);
    if (withMatches) {
        state.PairMatches = std::move(matches);
        state.MatchScores = std::move(matchScores);
        state.MatchTablesMade = true;
    }
    return std::nullopt;
}

}  // namespace tesselo::analysis
