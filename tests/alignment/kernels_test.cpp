#include "alignment/detail/kernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "random_cases.h"
#include "reference_aligner.h"
#include "testing/test_paths.h"

namespace tesselo::alignment::detail {
namespace {

using testing::ReferenceAligner;
using testing::WeightKind;
using testing::Weights;

struct PairSet {
    std::vector<std::vector<std::int32_t>> seqs;  // A, B, A, B, ...
    std::vector<SequencePair> pairs;
};

// Pairs whose lengths are drawn up to maxA and maxB (a few empty); some B are A mutated,
// so that long alignments with long runs of gaps occur.
PairSet RandomPairs(std::mt19937& rng, int count, int maxA, int maxB, int n) {
    PairSet set;
    set.seqs.reserve(2 * static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        const int a = static_cast<int>(rng() % static_cast<unsigned>(maxA + 1));
        const int b = static_cast<int>(rng() % static_cast<unsigned>(maxB + 1));
        set.seqs.push_back(testing::RandomSequence(rng, a, n));
        if (k % 4 == 0) {
            auto m = testing::Mutated(rng, set.seqs.back(), n);
            m.resize(std::min(m.size(), static_cast<std::size_t>(maxB)));
            set.seqs.push_back(std::move(m));
        } else {
            set.seqs.push_back(testing::RandomSequence(rng, b, n));
        }
    }
    for (std::size_t k = 0; k + 1 < set.seqs.size(); k += 2) {
        set.pairs.push_back({set.seqs[k], set.seqs[k + 1]});
    }
    return set;
}

struct Path {
    ScorePath path;
    SimdLevel level;
    std::string name;
};

// Every path this processor runs.
std::vector<Path> PathsHere() {
    std::vector<Path> paths{{ScorePath::Scalar, SimdLevel::Scalar, "scalar"}};
    if (HasAvx2()) {
        paths.push_back({ScorePath::Striped, SimdLevel::Avx2, "striped avx2"});
        paths.push_back({ScorePath::Lanes, SimdLevel::Avx2, "lanes avx2"});
        paths.push_back({ScorePath::StripedWhole16, SimdLevel::Avx2, "whole16 avx2"});
        paths.push_back({ScorePath::StripedWhole32, SimdLevel::Avx2, "whole32 avx2"});
        paths.push_back({ScorePath::LanesWhole16, SimdLevel::Avx2, "whole lanes avx2"});
    }
    if (HasAvx512()) {
        paths.push_back({ScorePath::Striped, SimdLevel::Avx512, "striped avx512"});
        paths.push_back({ScorePath::Lanes, SimdLevel::Avx512, "lanes avx512"});
        paths.push_back({ScorePath::StripedWhole16, SimdLevel::Avx512, "whole16 avx512"});
        paths.push_back({ScorePath::StripedWhole32, SimdLevel::Avx512, "whole32 avx512"});
        paths.push_back({ScorePath::LanesWhole16, SimdLevel::Avx512, "whole lanes avx512"});
    }
    return paths;
}

// The lanes a whole-number path needs, 0 for the others.
int WholeBitsOf(ScorePath path) {
    return path == ScorePath::StripedWhole16 || path == ScorePath::LanesWhole16 ? 16
           : path == ScorePath::StripedWhole32                                  ? 32
                                                                                : 0;
}

// Scores the pairs on a path; a whole-number path takes only the pairs that fit its lanes
// and leaves the others at NaN. Returns how many pairs it scored.
std::size_t ScoreWhereItFits(const Path& path, const Scoring& scoring, AlignmentMode mode,
                             std::span<const SequencePair> pairs, std::span<double> got,
                             ScoreWork& work) {
    const int bits = WholeBitsOf(path.path);
    if (bits == 0) {
        ScoreOnPath(path.path, path.level, scoring, mode, pairs, got, work);
        return pairs.size();
    }
    std::size_t scored = 0;
    if (path.path == ScorePath::LanesWhole16) {
        // The pairs that fit, side by side.
        std::vector<SequencePair> fitting;
        std::vector<std::size_t> at;
        for (std::size_t k = 0; k < pairs.size(); ++k) {
            got[k] = std::nan("");
            if (FitsWholeLanes(scoring, mode, pairs[k].A.size(), pairs[k].B.size())) {
                fitting.push_back(pairs[k]);
                at.push_back(k);
            }
        }
        std::vector<double> scores(fitting.size());
        ScoreOnPath(path.path, path.level, scoring, mode, fitting, scores, work);
        for (std::size_t q = 0; q < at.size(); ++q) {
            got[at[q]] = scores[q];
        }
        return fitting.size();
    }
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        got[k] = std::nan("");
        const int fits = WholeLaneBits(scoring, mode, pairs[k].A.size(), pairs[k].B.size());
        if (fits != 0 && fits <= bits) {
            ScoreOnPath(path.path, path.level, scoring, mode, pairs.subspan(k, 1),
                        got.subspan(k, 1), work);
            ++scored;
        }
    }
    return scored;
}

std::vector<SimdLevel> VectorLevelsHere() {
    std::vector<SimdLevel> levels;
    if (HasAvx2()) {
        levels.push_back(SimdLevel::Avx2);
    }
    if (HasAvx512()) {
        levels.push_back(SimdLevel::Avx512);
    }
    return levels;
}

struct Shape {
    int count;
    int maxA;
    int maxB;
};

// Every path, on pairs from empty to a few hundred neumes (striped A of every length modulo
// the lanes, lane groups mixing lengths), in every mode and kind of weights, gives exactly
// the reference's best score. The last round has more types than the scoring's tables of two
// rows or two costs at once serve, so the lane groups look up one row at a time.
TEST(ScorePaths, EveryPathEqualsTheReference) {
    std::mt19937 rng(424242);
    const WeightKind kinds[] = {WeightKind::Derived, WeightKind::Whole, WeightKind::Real,
                                WeightKind::NegativeCost};
    const Shape shapes[] = {{.count = 40, .maxA = 3, .maxB = 3},
                            {.count = 60, .maxA = 24, .maxB = 24},
                            {.count = 30, .maxA = 70, .maxB = 40},
                            {.count = 6, .maxA = 260, .maxB = 90},
                            {.count = 12, .maxA = 9, .maxB = 200}};
    ScoreWork work;
    for (int round = 0; round < 6; ++round) {
        for (const WeightKind kind : kinds) {
            const int n = round == 5 ? 45 : 1 + static_cast<int>(rng() % 12);
            const Weights w = testing::RandomWeights(rng, n, kind);
            const Scoring scoring = testing::MakeScoring(w);
            ASSERT_TRUE(!scoring.IsWhole() || (scoring.WholeRowPairs() == nullptr) == (round == 5));
            for (const Shape& shape : shapes) {
                const PairSet set = RandomPairs(rng, shape.count, shape.maxA, shape.maxB, n);
                for (const AlignmentMode mode : testing::kAllModes) {
                    std::vector<double> want(set.pairs.size());
                    for (std::size_t k = 0; k < set.pairs.size(); ++k) {
                        ReferenceAligner ref(w, set.seqs[2 * k], set.seqs[2 * k + 1], mode);
                        want[k] = ref.First().score;
                    }
                    for (const Path& path : PathsHere()) {
                        std::vector<double> got(set.pairs.size(), 12345.0);
                        // Every kind but the real weights is whole, and its small pairs fit
                        // 16-bit lanes.
                        const std::size_t scored =
                            ScoreWhereItFits(path, scoring, mode, set.pairs, got, work);
                        ASSERT_TRUE(scored > 0 || kind == WeightKind::Real ||
                                    path.path == ScorePath::LanesWhole16)
                            << path.name;
                        for (std::size_t k = 0; k < set.pairs.size(); ++k) {
                            if (std::isnan(got[k]) && WholeBitsOf(path.path) != 0) {
                                continue;
                            }
                            ASSERT_EQ(got[k], want[k])
                                << path.name << " mode " << static_cast<int>(mode) << " kind "
                                << static_cast<int>(kind) << " pair " << k << " lengths "
                                << set.pairs[k].A.size() << "x" << set.pairs[k].B.size();
                        }
                    }
                }
            }
        }
    }
}

// Long vertical runs of gaps cross from lane to lane in the striped layout: free and
// negative costs, and A much longer than B, make the cross-lane pass do real work.
TEST(ScorePaths, StripedCarriesGapsAcrossLanes) {
    if (VectorLevelsHere().empty()) {
        GTEST_SKIP() << "no vector instructions";
    }
    std::mt19937 rng(8);
    ScoreWork work;
    for (int round = 0; round < 60; ++round) {
        Weights w = testing::RandomWeights(rng, 3, WeightKind::Whole);
        w.costs = {0.0, round % 2 == 0 ? 0.5 : -0.25, 3.0};
        const Scoring scoring = testing::MakeScoring(w);
        const auto A = testing::RandomSequence(rng, 30 + static_cast<int>(rng() % 200), 3);
        const auto B = testing::RandomSequence(rng, 1 + static_cast<int>(rng() % 12), 3);
        const SequencePair pair{A, B};
        for (const AlignmentMode mode : testing::kAllModes) {
            ReferenceAligner ref(w, A, B, mode);
            for (const SimdLevel level : VectorLevelsHere()) {
                for (const ScorePath path : {ScorePath::Striped, ScorePath::StripedWhole16}) {
                    double got = 0;
                    ScoreOnPath(path, level, scoring, mode, {&pair, 1}, {&got, 1}, work);
                    ASSERT_EQ(got, ref.First().score)
                        << "round " << round << " a " << A.size() << " " << SimdLevelName(level);
                }
            }
        }
    }
}

// At the edges of the whole-number lanes: weights so large that pairs of a few dozen neumes
// reach the largest value 16 bits hold, or a few hundred the 32-bit limit. Pairs that score
// close to the limit (a sequence against itself in local mode, against a sequence of the
// worst type in the others) give the reference's score on each path they fit, and the
// engine chooses the narrowest lanes they fit.
TEST(ScorePaths, WholeLanesHoldTheirLargestValues) {
    if (VectorLevelsHere().empty()) {
        GTEST_SKIP() << "no vector instructions";
    }
    struct Edge {
        double match;     // the best similarity, of type 1 with itself
        double mismatch;  // every other similarity
        double cost;
        int lowBits;   // the lanes up to the edge ...
        int highBits;  // ... and just after it
    };
    const Edge edges[] = {
        {.match = 398, .mismatch = -201, .cost = 103, .lowBits = 16, .highBits = 32},
        {.match = 0.5 * 301,
         .mismatch = -0.5 * 133,
         .cost = 0.5 * 27,
         .lowBits = 16,
         .highBits = 32},
        {.match = 1048572, .mismatch = -1048571, .cost = 524287, .lowBits = 32, .highBits = 0},
    };
    std::mt19937 rng(77);
    ScoreWork work;
    for (const Edge& e : edges) {
        testing::Weights w;
        w.n = 3;
        w.costs.assign(3, e.cost);
        w.sim.assign(9, e.mismatch);
        w.sim[0] = e.match;
        w.sim[4] = e.match / 2;
        const Scoring scoring = testing::MakeScoring(w);
        for (const AlignmentMode mode : testing::kAllModes) {
            // The longest square pair that fits the low lanes.
            int edge = 1;
            while (WholeLaneBits(scoring, mode, static_cast<std::size_t>(edge + 1),
                                 static_cast<std::size_t>(edge + 1)) == e.lowBits) {
                ++edge;
            }
            ASSERT_GT(edge, 20) << "too short to fill the lanes " << e.match << " mode "
                                << static_cast<int>(mode);
            for (const int n : {edge - 1, edge, edge + 1}) {
                const auto un = static_cast<std::size_t>(n);
                const int bits = WholeLaneBits(scoring, mode, un, un);
                ASSERT_EQ(bits, n <= edge ? e.lowBits : e.highBits) << n;
                std::vector<std::int32_t> A(un, 1);
                A[un / 2] = 2;
                const std::vector<std::int32_t> B =
                    mode == AlignmentMode::Subsequences ? A : std::vector<std::int32_t>(un, 3);
                const std::vector<std::int32_t> C = testing::Mutated(rng, A, 3);
                for (const auto& other : {B, C}) {
                    const SequencePair pair{A, other};
                    const double want = ReferenceAligner(w, A, other, mode).First().score;
                    AlignmentEngine engine;
                    EXPECT_EQ(engine.Score(A, other, scoring, mode), want) << n;
                    for (const SimdLevel level : VectorLevelsHere()) {
                        for (const ScorePath path :
                             {ScorePath::StripedWhole16, ScorePath::StripedWhole32}) {
                            const int need = path == ScorePath::StripedWhole16 ? 16 : 32;
                            double got = 0;
                            if (bits == 0 || bits > need) {
                                EXPECT_THROW(ScoreOnPath(path, level, scoring, mode, {&pair, 1},
                                                         {&got, 1}, work),
                                             std::logic_error);
                                continue;
                            }
                            ScoreOnPath(path, level, scoring, mode, {&pair, 1}, {&got, 1}, work);
                            EXPECT_EQ(got, want)
                                << n << " bits " << need << " mode " << static_cast<int>(mode);
                        }
                    }
                }
            }
        }
    }
}

// The bundled tables: the insertion costs one a line, then the rows of the matrix.
testing::Weights BundledWeights(const std::string& name) {
    std::ifstream in(tesselo::testing::SourceDir() / "data" / name);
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
    testing::Weights w;
    std::size_t n = 0;
    while (n < lines.size() && lines[n].size() == 1) {
        ++n;
    }
    w.n = static_cast<int>(n);
    for (std::size_t k = 0; k < n; ++k) {
        w.costs.push_back(lines[k][0]);
    }
    w.sim.resize(n * n);
    for (std::size_t r = 0; r < n && n + r < lines.size(); ++r) {
        for (std::size_t c = 0; c < n && c < lines[n + r].size(); ++c) {
            w.sim[r + c * n] = lines[n + r][c];
        }
    }
    return w;
}

// The bundled tables are whole multiples of a step; on pairs up to a thousand neumes (the
// 16-bit, 32-bit and striped double paths all take part) every path gives the scalar score.
TEST(ScorePaths, BundledTablesScoreAlikeOnEveryPath) {
    std::mt19937 rng(2026);
    ScoreWork work;
    for (const char* name : {"contour.csv", "length1.csv"}) {
        const testing::Weights w = BundledWeights(name);
        ASSERT_GT(w.n, 10) << name;
        const Scoring scoring = testing::MakeScoring(w);
        ASSERT_TRUE(scoring.IsWhole()) << name;
        const PairSet set = RandomPairs(rng, 24, 1000, 1000, w.n);
        for (const AlignmentMode mode : testing::kAllModes) {
            std::vector<double> want(set.pairs.size());
            ScoreOnPath(ScorePath::Scalar, SimdLevel::Scalar, scoring, mode, set.pairs, want, work);
            for (const Path& path : PathsHere()) {
                if (path.path == ScorePath::Lanes) {
                    continue;
                }
                std::vector<double> got(set.pairs.size());
                ScoreWhereItFits(path, scoring, mode, set.pairs, got, work);
                for (std::size_t k = 0; k < set.pairs.size(); ++k) {
                    if (!std::isnan(got[k]) || WholeBitsOf(path.path) == 0) {
                        ASSERT_EQ(got[k], want[k]) << name << " " << path.name << " pair " << k;
                    }
                }
            }
            AlignmentEngine engine;
            std::vector<double> batch(set.pairs.size());
            engine.ScoreBatch(set.pairs, scoring, mode, batch);
            EXPECT_EQ(batch, want) << name;
        }
    }
}

// The engine's own choice of paths (batches mixing small and long pairs, and single pairs)
// gives the scalar engine's scores and compS's best score.
TEST(ScorePaths, EngineBatchAndSingleScoresAgree) {
    std::mt19937 rng(31);
    AlignmentEngine scalar(SimdLevel::Scalar);
    for (int round = 0; round < 8; ++round) {
        const int n = 2 + static_cast<int>(rng() % 20);
        const Weights w = testing::RandomWeights(
            rng, n, round % 2 == 0 ? WeightKind::Real : WeightKind::NegativeCost);
        const Scoring scoring = testing::MakeScoring(w);
        const PairSet set = RandomPairs(rng, 150, round % 3 == 0 ? 300 : 40, 120, n);
        for (const AlignmentMode mode : testing::kAllModes) {
            std::vector<double> full(set.pairs.size());
            for (std::size_t k = 0; k < set.pairs.size(); ++k) {
                full[k] = scalar.compS(set.pairs[k].A, set.pairs[k].B, scoring, mode).score;
            }
            for (const SimdLevel level : {SimdLevel::Scalar, SimdLevel::Avx2, SimdLevel::Avx512}) {
                AlignmentEngine engine(level);
                std::vector<double> batch(set.pairs.size());
                engine.ScoreBatch(set.pairs, scoring, mode, batch);
                for (std::size_t k = 0; k < set.pairs.size(); ++k) {
                    const SequencePair& p = set.pairs[k];
                    ASSERT_EQ(batch[k], full[k]) << k << " " << SimdLevelName(engine.Level());
                    ASSERT_EQ(engine.Score(p.A, p.B, scoring, mode), full[k])
                        << k << " " << SimdLevelName(engine.Level());
                }
            }
        }
    }
}

}  // namespace
}  // namespace tesselo::alignment::detail
