#include "alignment/engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "alignment/detail/kernels.h"
#include "alignment/next_best.h"
#include "random_cases.h"
#include "reference_aligner.h"

namespace tesselo::alignment {
namespace {

using testing::ReferenceAligner;
using testing::Weights;

constexpr double kMinusInfinity = -std::numeric_limits<double>::infinity();

// Costs 1, 2, 3 with the derived similarities: (1, -3, -4), (-3, 2, -5), (-4, -5, 3).
Weights Derived123() { return {3, {1, -3, -4, -3, 2, -5, -4, -5, 3}, {1, 2, 3}}; }
// Two types of cost 1 that match for 2 and mismatch for -5.
Weights Uniform() { return {2, {2, -5, -5, 2}, {1, 1}}; }
// One type whose insertion cost is negative, so that gaps gain.
Weights NegativeCost() { return {1, {1}, {-1}}; }

// One alignment of a pair: its score, end cell and pairs (A's position, B's position, with
// the offsets), from the end back.
struct Pass {
    double score = 0;
    int endA = 0;
    int endB = 0;
    AlignmentPairs pairs;
};

// recompS's answer when no alignment with an aligned pair is left.
const Pass kNoMore{.score = kMinusInfinity, .endA = 0, .endB = 0, .pairs = {}};

struct Case {
    std::string name;
    Weights (*weights)();
    AlignmentMode mode;
    MaskRule rule;
    std::vector<std::int32_t> A;
    std::vector<std::int32_t> B;
    int offsetA = 0;
    int offsetB = 0;
    // compS, then one recompS per further entry; kNoMore ends the passes.
    std::vector<Pass> passes;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const AlignmentMode kAll = AlignmentMode::AlignAll;
const AlignmentMode kFree = AlignmentMode::FreeEnd;
const AlignmentMode kLocal = AlignmentMode::Subsequences;
const MaskRule kCells = MaskRule::BarAlignedCells;
const MaskRule kColumns = MaskRule::BarMaskedColumns;
const MaskRule kBothRules[] = {kCells, kColumns};

std::string RuleName(MaskRule rule) {
    return rule == kCells ? "BarAlignedCells" : "BarMaskedColumns";
}

const std::vector<Case>& HandWorkedCases() {
    static const std::vector<Case> cases = {
        {.name = "GlobalIdentical",
         .weights = Derived123,
         .mode = kAll,
         .rule = kCells,
         .A = {1, 2, 3},
         .B = {1, 2, 3},
         .passes = {{.score = 6, .endA = 3, .endB = 3, .pairs = {{3, 3}, {2, 2}, {1, 1}}}}},
        {.name = "LocalIdentical",
         .weights = Derived123,
         .mode = kLocal,
         .rule = kCells,
         .A = {1, 2, 3},
         .B = {1, 2, 3},
         .passes = {{.score = 6, .endA = 3, .endB = 3, .pairs = {{3, 3}, {2, 2}, {1, 1}}}}},
        {.name = "FreeEndInsideWithOffsets",
         .weights = Derived123,
         .mode = kFree,
         .rule = kCells,
         .A = {2, 3},
         .B = {1, 2, 3, 1},
         .offsetA = 10,
         .offsetB = 20,
         .passes = {{.score = 5, .endA = 2, .endB = 3, .pairs = {{12, 23}, {11, 22}}}}},
        {.name = "LocalWithOffsets",
         .weights = Derived123,
         .mode = kLocal,
         .rule = kCells,
         .A = {2, 3},
         .B = {1, 2, 3},
         .offsetA = 5,
         .offsetB = 7,
         .passes = {{.score = 5, .endA = 2, .endB = 3, .pairs = {{7, 10}, {6, 9}}}}},
        {.name = "TieDiagonalBeforeGapInB",
         .weights = Derived123,
         .mode = kAll,
         .rule = kCells,
         .A = {1, 1},
         .B = {1},
         .passes = {{.score = 0, .endA = 2, .endB = 1, .pairs = {{2, 1}, {1, 0}}}}},
        {.name = "TieGapInBBeforeGapInA",
         .weights = Uniform,
         .mode = kAll,
         .rule = kCells,
         .A = {1},
         .B = {2},
         .passes = {{.score = -2, .endA = 1, .endB = 1, .pairs = {{1, 0}, {0, 1}}}}},
        {.name = "TieEndCellsRowMajorBarCells",
         .weights = Derived123,
         .mode = kLocal,
         .rule = kCells,
         .A = {1, 3, 1},
         .B = {1},
         .passes = {{.score = 1, .endA = 1, .endB = 1, .pairs = {{1, 1}}},
                    {.score = 1, .endA = 3, .endB = 1, .pairs = {{3, 1}}},
                    kNoMore}},
        {.name = "TieEndCellsRowMajorBarColumns",
         .weights = Derived123,
         .mode = kLocal,
         .rule = kColumns,
         .A = {1, 3, 1},
         .B = {1},
         .passes = {{.score = 1, .endA = 1, .endB = 1, .pairs = {{1, 1}}}, kNoMore}},
        {.name = "LocalPassesBarCells",
         .weights = Derived123,
         .mode = kLocal,
         .rule = kCells,
         .A = {3, 1, 3},
         .B = {3, 3},
         .passes = {{.score = 5, .endA = 3, .endB = 2, .pairs = {{3, 2}, {2, 0}, {1, 1}}},
                    {.score = 3, .endA = 1, .endB = 2, .pairs = {{1, 2}}},
                    {.score = 3, .endA = 3, .endB = 1, .pairs = {{3, 1}}},
                    kNoMore}},
        {.name = "LocalPassesBarColumns",
         .weights = Derived123,
         .mode = kLocal,
         .rule = kColumns,
         .A = {3, 1, 3},
         .B = {3, 3},
         .passes = {{.score = 5, .endA = 3, .endB = 2, .pairs = {{3, 2}, {2, 0}, {1, 1}}},
                    kNoMore}},
        {.name = "SearchReusesChantNeumeBarCells",
         .weights = Derived123,
         .mode = kFree,
         .rule = kCells,
         .A = {1, 1},
         .B = {1},
         .passes = {{.score = 1, .endA = 1, .endB = 1, .pairs = {{1, 1}}},
                    {.score = 1, .endA = 2, .endB = 1, .pairs = {{2, 1}}},
                    kNoMore}},
        {.name = "SearchNeverReusesChantNeumeBarColumns",
         .weights = Derived123,
         .mode = kFree,
         .rule = kColumns,
         .A = {1, 1},
         .B = {1},
         .passes = {{.score = 1, .endA = 1, .endB = 1, .pairs = {{1, 1}}}, kNoMore}},
        {.name = "SearchColumnsOneByOneBarColumns",
         .weights = Derived123,
         .mode = kFree,
         .rule = kColumns,
         .A = {1},
         .B = {1, 2, 1},
         .passes = {{.score = 1, .endA = 1, .endB = 1, .pairs = {{1, 1}}},
                    {.score = 1, .endA = 1, .endB = 3, .pairs = {{1, 3}}},
                    kNoMore}},
        {.name = "EmptyAGlobal",
         .weights = Derived123,
         .mode = kAll,
         .rule = kCells,
         .A = {},
         .B = {1, 2},
         .passes = {{.score = -3, .endA = 0, .endB = 2, .pairs = {{0, 2}, {0, 1}}}, kNoMore}},
        {.name = "EmptyAFreeEnd",
         .weights = Derived123,
         .mode = kFree,
         .rule = kCells,
         .A = {},
         .B = {1, 2},
         .passes = {{.score = 0, .endA = 0, .endB = 0, .pairs = {}}, kNoMore}},
        {.name = "EmptyALocal",
         .weights = Derived123,
         .mode = kLocal,
         .rule = kCells,
         .A = {},
         .B = {1, 2},
         .passes = {{.score = 0, .endA = 0, .endB = 0, .pairs = {}}, kNoMore}},
        {.name = "EmptyBGlobal",
         .weights = Derived123,
         .mode = kAll,
         .rule = kColumns,
         .A = {1, 2},
         .B = {},
         .offsetA = 4,
         .offsetB = 4,
         .passes = {{.score = -3, .endA = 2, .endB = 0, .pairs = {{6, 0}, {5, 0}}}, kNoMore}},
        {.name = "EmptyBFreeEnd",
         .weights = Derived123,
         .mode = kFree,
         .rule = kColumns,
         .A = {1, 2},
         .B = {},
         .passes = {{.score = 0, .endA = 0, .endB = 0, .pairs = {}}}},
        {.name = "EmptyBLocal",
         .weights = Derived123,
         .mode = kLocal,
         .rule = kColumns,
         .A = {1, 2},
         .B = {},
         .passes = {{.score = 0, .endA = 0, .endB = 0, .pairs = {}}}},
        {.name = "BothEmpty",
         .weights = Derived123,
         .mode = kAll,
         .rule = kCells,
         .A = {},
         .B = {},
         .passes = {{.score = 0, .endA = 0, .endB = 0, .pairs = {}}, kNoMore}},
        {.name = "UnknownTypeLeftOutForFree",
         .weights = Derived123,
         .mode = kAll,
         .rule = kCells,
         .A = {1, 0, 2},
         .B = {1, 2},
         .passes = {{.score = 3, .endA = 3, .endB = 2, .pairs = {{3, 2}, {2, 0}, {1, 1}}}}},
        {.name = "TypeOutOfRangeIsUnknown",
         .weights = Derived123,
         .mode = kAll,
         .rule = kCells,
         .A = {1, 9, 2},
         .B = {1, 2},
         .passes = {{.score = 3, .endA = 3, .endB = 2, .pairs = {{3, 2}, {2, 0}, {1, 1}}}}},
        {.name = "NegativeTypeIsUnknown",
         .weights = Derived123,
         .mode = kAll,
         .rule = kCells,
         .A = {1, -4, 2},
         .B = {1, 2},
         .passes = {{.score = 3, .endA = 3, .endB = 2, .pairs = {{3, 2}, {2, 0}, {1, 1}}}}},
        {.name = "UnknownAlignedLosesPartnersCost",
         .weights = Derived123,
         .mode = kAll,
         .rule = kCells,
         .A = {0},
         .B = {3},
         .passes = {{.score = -3, .endA = 1, .endB = 1, .pairs = {{1, 1}}}}},
        {.name = "UnknownWithUnknown",
         .weights = Derived123,
         .mode = kAll,
         .rule = kCells,
         .A = {0},
         .B = {0},
         .passes = {{.score = 0, .endA = 1, .endB = 1, .pairs = {{1, 1}}}}},
        {.name = "NegativeCostsEnd",
         .weights = NegativeCost,
         .mode = kLocal,
         .rule = kCells,
         .A = {1, 1},
         .B = {1, 1},
         .passes = {{.score = 3, .endA = 2, .endB = 2, .pairs = {{2, 0}, {0, 2}, {1, 1}}},
                    kNoMore}},
    };
    return cases;
}

class HandWorked : public ::testing::TestWithParam<Case> {};

TEST_P(HandWorked, EngineGivesTheWorkedPasses) {
    const Case& c = GetParam();
    const Weights w = c.weights();
    const Scoring scoring = testing::MakeScoring(w);
    for (SimdLevel level : {SimdLevel::Scalar, SimdLevel::Auto}) {
        AlignmentEngine engine(level);
        engine.SizeMatrices(static_cast<int>(c.A.size()), static_cast<int>(c.B.size()));
        BestAlignment best = engine.compS(c.A, c.B, scoring, c.mode);
        AlignmentPairs pairs;
        for (std::size_t p = 0; p < c.passes.size(); ++p) {
            SCOPED_TRACE("pass " + std::to_string(p + 1));
            const Pass& want = c.passes[p];
            ASSERT_EQ(best.score, want.score);
            if (std::isinf(want.score)) {
                break;
            }
            EXPECT_EQ(best.endA, want.endA);
            EXPECT_EQ(best.endB, want.endB);
            const UnravelResult u =
                engine.unravel(best.endA, best.endB, pairs, c.offsetA, c.offsetB);
            EXPECT_EQ(pairs, want.pairs);
            EXPECT_EQ(u.count, static_cast<int>(want.pairs.size()));
            best = engine.recompS(u.r1, u.r2, c.rule);
        }
    }
}

TEST_P(HandWorked, ReferenceGivesTheWorkedPasses) {
    const Case& c = GetParam();
    const Weights w = c.weights();
    ReferenceAligner ref(w, c.A, c.B, c.mode);
    ReferenceAligner::Best best = ref.First();
    for (std::size_t p = 0; p < c.passes.size(); ++p) {
        SCOPED_TRACE("pass " + std::to_string(p + 1));
        const Pass& want = c.passes[p];
        ASSERT_EQ(best.score, want.score);
        if (std::isinf(want.score)) {
            break;
        }
        EXPECT_EQ(best.endA, want.endA);
        EXPECT_EQ(best.endB, want.endB);
        int r1 = 0;
        int r2 = 0;
        EXPECT_EQ(ref.Trace(best.endA, best.endB, c.offsetA, c.offsetB, r1, r2), want.pairs);
        best = ref.Next(c.rule);
    }
}

// The iterator gives the worked passes one by one. It ends where the passes end: at
// kNoMore, or after an alignment without an aligned pair; after that Next stays false and
// no pairs are left to read.
TEST_P(HandWorked, NextBestAlignmentsGivesTheWorkedPasses) {
    const Case& c = GetParam();
    const Weights w = c.weights();
    const Scoring scoring = testing::MakeScoring(w);
    AlignmentEngine engine;
    NextBestAlignments alignments(engine, c.A, c.B, scoring, c.mode, c.rule, c.offsetA, c.offsetB);
    bool lastHasAlignedPair = true;
    for (std::size_t p = 0; p < c.passes.size(); ++p) {
        SCOPED_TRACE("pass " + std::to_string(p + 1));
        const Pass& want = c.passes[p];
        if (p > 0) {
            ASSERT_EQ(alignments.Next(), !std::isinf(want.score));
        }
        ASSERT_EQ(alignments.Score(), want.score);
        ASSERT_EQ(alignments.Ended(), std::isinf(want.score));
        if (alignments.Ended()) {
            break;
        }
        EXPECT_EQ(alignments.Best().endA, want.endA);
        EXPECT_EQ(alignments.Best().endB, want.endB);
        EXPECT_EQ(alignments.Pairs(), want.pairs);
        lastHasAlignedPair = std::any_of(want.pairs.begin(), want.pairs.end(),
                                         [](AlignedPair x) { return x.a > 0 && x.b > 0; });
        EXPECT_EQ(alignments.HasAlignedPair(), lastHasAlignedPair);
    }
    if (!lastHasAlignedPair) {
        EXPECT_FALSE(alignments.Next());
    }
    if (alignments.Ended()) {
        EXPECT_EQ(alignments.Score(), kMinusInfinity);
        EXPECT_FALSE(alignments.Next());
        EXPECT_THROW(alignments.Pairs(), std::logic_error);
        EXPECT_THROW(alignments.HasAlignedPair(), std::logic_error);
    }
}

TEST_P(HandWorked, ScoreOnlyPathsGiveTheBestScore) {
    const Case& c = GetParam();
    const Weights w = c.weights();
    const Scoring scoring = testing::MakeScoring(w);
    const double want = c.passes.front().score;
    for (SimdLevel level : {SimdLevel::Scalar, SimdLevel::Auto}) {
        AlignmentEngine engine(level);
        EXPECT_EQ(engine.Score(c.A, c.B, scoring, c.mode), want);
    }
    // Every path on its own, the lane groups with the case in every lane position beside
    // pairs of other sizes.
    const std::vector<std::int32_t> other{1, 1, 2, 1};
    std::vector<SequencePair> pairs;
    for (int k = 0; k < 11; ++k) {
        pairs.push_back(k % 3 == 1 ? SequencePair{c.A, c.B} : SequencePair{other, c.B});
    }
    const std::pair<detail::ScorePath, SimdLevel> paths[] = {
        {detail::ScorePath::Scalar, SimdLevel::Scalar},
        {detail::ScorePath::Striped, SimdLevel::Avx2},
        {detail::ScorePath::Lanes, SimdLevel::Avx2},
        {detail::ScorePath::Striped, SimdLevel::Avx512},
        {detail::ScorePath::Lanes, SimdLevel::Avx512}};
    detail::ScoreWork work;
    for (const auto& [path, level] : paths) {
        if ((level == SimdLevel::Avx2 && !detail::HasAvx2()) ||
            (level == SimdLevel::Avx512 && !detail::HasAvx512())) {
            continue;
        }
        std::vector<double> scores(pairs.size(), 99);
        detail::ScoreOnPath(path, level, scoring, c.mode, pairs, scores, work);
        for (std::size_t k = 1; k < pairs.size(); k += 3) {
            EXPECT_EQ(scores[k], want) << static_cast<int>(path) << " " << SimdLevelName(level);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HandWorked, ::testing::ValuesIn(HandWorkedCases()),
                         [](const auto& testInfo) { return testInfo.param.name; });

// Random pairs in every mode, weight kind and mask rule: the engine's scores, end cells, pairs,
// r1 and r2, and its whole tables after every one of 20 passes, equal those of the reference,
// which recomputes everything from scratch under the same mask.
// On every instruction set this processor has, compS and the masked passes give the
// reference's tables to the bit (on whole weights the vector kernels fill them).
class EngineAgainstReference : public ::testing::TestWithParam<SimdLevel> {};

TEST_P(EngineAgainstReference, TwentyMaskedPassesEqual) {
    if (std::min(GetParam(), SupportedSimdLevel()) != GetParam()) {
        GTEST_SKIP() << "this processor lacks " << SimdLevelName(GetParam());
    }
    std::mt19937 rng(20240511);
    const testing::WeightKind kinds[] = {testing::WeightKind::Derived, testing::WeightKind::Whole,
                                         testing::WeightKind::Real,
                                         testing::WeightKind::NegativeCost};
    AlignmentEngine engine(GetParam());  // reused across all pairs and sizes
    for (int round = 0; round < 60; ++round) {
        for (const auto kind : kinds) {
            const int n = 1 + static_cast<int>(rng() % 6);
            const Weights w = testing::RandomWeights(rng, n, kind);
            const Scoring scoring = testing::MakeScoring(w);
            // Every tenth pair longer, for strips of rows and their remainders.
            const int a = static_cast<int>(rng() % (round % 10 == 0 ? 40 : 14));
            const int b = static_cast<int>(rng() % (round % 10 == 0 ? 40 : 18));
            const auto A = testing::RandomSequence(rng, a, n);
            const auto B =
                round % 3 == 0 ? testing::Mutated(rng, A, n) : testing::RandomSequence(rng, b, n);
            for (const AlignmentMode mode : testing::kAllModes) {
                for (const MaskRule rule : kBothRules) {
                    SCOPED_TRACE("round " + std::to_string(round) + " mode " +
                                 std::to_string(static_cast<int>(mode)) + " rule " +
                                 RuleName(rule));
                    ReferenceAligner ref(w, A, B, mode);
                    ReferenceAligner::Best want = ref.First();
                    BestAlignment got = engine.compS(A, B, scoring, mode);
                    AlignmentPairs pairs;
                    for (int pass = 0; pass < 20; ++pass) {
                        SCOPED_TRACE("pass " + std::to_string(pass));
                        ASSERT_EQ(got.score, want.score);
                        for (int i = 0; i <= static_cast<int>(A.size()); ++i) {
                            for (int j = 0; j <= static_cast<int>(B.size()); ++j) {
                                ASSERT_EQ(engine.M(i, j), ref.H(i, j)) << i << "," << j;
                                ASSERT_EQ(engine.T(i, j), ref.From(i, j)) << i << "," << j;
                            }
                        }
                        if (std::isinf(want.score)) {
                            break;
                        }
                        ASSERT_EQ(got.endA, want.endA);
                        ASSERT_EQ(got.endB, want.endB);
                        int r1 = 0;
                        int r2 = 0;
                        const AlignmentPairs wantPairs =
                            ref.Trace(want.endA, want.endB, 3, 5, r1, r2);
                        const UnravelResult u = engine.unravel(got.endA, got.endB, pairs, 3, 5);
                        ASSERT_EQ(pairs, wantPairs);
                        ASSERT_EQ(u.r1, r1);
                        ASSERT_EQ(u.r2, r2);
                        ASSERT_LE(u.count, static_cast<int>(A.size() + B.size()));
                        got = engine.recompS(u.r1, u.r2, rule);
                        want = ref.Next(rule);
                    }
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, EngineAgainstReference,
                         ::testing::Values(SimdLevel::Scalar, SimdLevel::Avx2, SimdLevel::Avx512),
                         [](const auto& level) { return std::string(SimdLevelName(level.param)); });

// The pairs unravel writes score exactly what compS or recompS reported, and no pass aligns
// a cell (BarAlignedCells) or a column of B (BarMaskedColumns) that an earlier pass aligned.
TEST(EngineInvariants, PairsScoreTheScoreAndMaskedCellsStayUnaligned) {
    std::mt19937 rng(77);
    AlignmentEngine engine;
    for (int round = 0; round < 200; ++round) {
        const int n = 1 + static_cast<int>(rng() % 5);
        const Weights w = testing::RandomWeights(rng, n, testing::WeightKind::Whole);
        const Scoring scoring = testing::MakeScoring(w);
        const auto A = testing::RandomSequence(rng, static_cast<int>(rng() % 12), n);
        const auto B = testing::RandomSequence(rng, static_cast<int>(rng() % 30), n);
        for (const AlignmentMode mode : testing::kAllModes) {
            for (const MaskRule rule : kBothRules) {
                BestAlignment best = engine.compS(A, B, scoring, mode);
                std::vector<std::vector<bool>> used(A.size() + 1, std::vector<bool>(B.size() + 1));
                std::vector<bool> usedColumn(B.size() + 1);
                AlignmentPairs pairs;
                for (int pass = 0; pass < 40 && !std::isinf(best.score); ++pass) {
                    engine.unravel(best.endA, best.endB, pairs, 0, 0);
                    ASSERT_EQ(testing::ScoreOfPairs(w, A, B, pairs), best.score);
                    if (pass > 0) {
                        ASSERT_TRUE(std::any_of(pairs.begin(), pairs.end(),
                                                [](AlignedPair p) { return p.a > 0 && p.b > 0; }));
                    }
                    for (const AlignedPair p : pairs) {
                        if (p.a > 0 && p.b > 0) {
                            ASSERT_FALSE(rule == kCells && used[p.a][p.b]);
                            ASSERT_FALSE(rule == kColumns && usedColumn[p.b]);
                            ASSERT_TRUE(engine.Masked(p.a, p.b));
                        }
                    }
                    for (const AlignedPair p : pairs) {
                        if (p.a > 0 && p.b > 0) {
                            used[p.a][p.b] = true;
                            usedColumn[p.b] = true;
                        }
                    }
                    best = engine.recompS(0, 0, rule);
                }
            }
        }
    }
}

// However negative the costs, the passes end: each pass takes at least one new cell
// (BarAlignedCells) or column (BarMaskedColumns), and a best alignment without an aligned
// pair ends them.
TEST(EngineInvariants, PassesEndWhateverTheCosts) {
    std::mt19937 rng(5);
    AlignmentEngine engine;
    for (int round = 0; round < 40; ++round) {
        const int n = 1 + static_cast<int>(rng() % 4);
        Weights w = testing::RandomWeights(rng, n, testing::WeightKind::NegativeCost);
        for (double& c : w.costs) {
            c = -std::abs(c) - 0.5;
        }
        const Scoring scoring = testing::MakeScoring(w);
        const auto A = testing::RandomSequence(rng, 1 + static_cast<int>(rng() % 8), n);
        const auto B = testing::RandomSequence(rng, 1 + static_cast<int>(rng() % 8), n);
        for (const AlignmentMode mode : testing::kAllModes) {
            for (const MaskRule rule : kBothRules) {
                BestAlignment best = engine.compS(A, B, scoring, mode);
                AlignmentPairs pairs;
                int passes = 0;
                const int bound = rule == kCells ? static_cast<int>(A.size() * B.size())
                                                 : static_cast<int>(B.size());
                while (!std::isinf(best.score)) {
                    ASSERT_LE(passes, bound);
                    const UnravelResult u = engine.unravel(best.endA, best.endB, pairs, 0, 0);
                    best = engine.recompS(u.r1, u.r2, rule);
                    ++passes;
                }
            }
        }
    }
}

// One engine aligning pairs of changing sizes gives what a fresh engine gives for each.
TEST(EngineReuse, TablesReusedAcrossPairsOfChangingSize) {
    std::mt19937 rng(11);
    const Weights w = testing::RandomWeights(rng, 5, testing::WeightKind::Real);
    const Scoring scoring = testing::MakeScoring(w);
    AlignmentEngine reused;
    for (int round = 0; round < 50; ++round) {
        const auto A = testing::RandomSequence(rng, static_cast<int>(rng() % 40), 5);
        const auto B = testing::RandomSequence(rng, static_cast<int>(rng() % 40), 5);
        for (const AlignmentMode mode : testing::kAllModes) {
            AlignmentEngine fresh;
            AlignmentPairs p1;
            AlignmentPairs p2;
            BestAlignment x = reused.compS(A, B, scoring, mode);
            BestAlignment y = fresh.compS(A, B, scoring, mode);
            for (int pass = 0; pass < 3 && !std::isinf(y.score); ++pass) {
                ASSERT_EQ(x, y);
                const UnravelResult ux = reused.unravel(x.endA, x.endB, p1, 0, 0);
                const UnravelResult uy = fresh.unravel(y.endA, y.endB, p2, 0, 0);
                ASSERT_EQ(p1, p2);
                x = reused.recompS(ux.r1, ux.r2, kCells);
                y = fresh.recompS(uy.r1, uy.r2, kCells);
            }
            ASSERT_EQ(x, y);
        }
    }
}

// Switching the mask rule between passes of one pair recomputes under the new rule.
TEST(EngineMaskRules, SwitchingRuleEqualsReference) {
    std::mt19937 rng(3);
    AlignmentEngine engine;
    for (int round = 0; round < 100; ++round) {
        const int n = 3;
        const Weights w = testing::RandomWeights(rng, n, testing::WeightKind::Whole);
        const Scoring scoring = testing::MakeScoring(w);
        const auto A = testing::RandomSequence(rng, 1 + static_cast<int>(rng() % 9), n);
        const auto B = testing::RandomSequence(rng, 1 + static_cast<int>(rng() % 9), n);
        ReferenceAligner ref(w, A, B, AlignmentMode::Subsequences);
        ReferenceAligner::Best want = ref.First();
        BestAlignment got = engine.compS(A, B, scoring, AlignmentMode::Subsequences);
        AlignmentPairs pairs;
        for (int pass = 0; pass < 6 && !std::isinf(want.score); ++pass) {
            ASSERT_EQ(got.score, want.score);
            int r1 = 0;
            int r2 = 0;
            ref.Trace(want.endA, want.endB, 0, 0, r1, r2);
            engine.unravel(got.endA, got.endB, pairs, 0, 0);
            const MaskRule rule = pass % 2 == 0 ? kColumns : kCells;
            got = engine.recompS(r1, r2, rule);
            want = ref.Next(rule);
        }
        ASSERT_EQ(got.score, want.score);
    }
}

TEST(EngineErrors, MisuseIsRefused) {
    const Weights w = Derived123();
    const Scoring scoring = testing::MakeScoring(w);
    AlignmentEngine engine;
    AlignmentPairs pairs;
    EXPECT_THROW(engine.unravel(0, 0, pairs, 0, 0), std::logic_error);
    EXPECT_THROW(engine.recompS(0, 0, kCells), std::logic_error);
    EXPECT_THROW(engine.SizeMatrices(-1, 2), std::invalid_argument);
    const std::vector<std::int32_t> A{1, 2};
    const std::vector<std::int32_t> B{2, 3, 1};
    engine.compS(A, B, scoring, AlignmentMode::Subsequences);
    EXPECT_THROW(engine.unravel(3, 0, pairs, 0, 0), std::out_of_range);
    EXPECT_THROW(engine.unravel(0, 4, pairs, 0, 0), std::out_of_range);
    EXPECT_THROW(engine.unravel(-1, 0, pairs, 0, 0), std::out_of_range);
    EXPECT_THROW(engine.recompS(0, 0, static_cast<MaskRule>(2)), std::invalid_argument);
    engine.SizeMatrices(2, 3);
    EXPECT_THROW(engine.unravel(0, 0, pairs, 0, 0), std::logic_error);
    const SequencePair pair{A, B};
    std::vector<double> none;
    EXPECT_THROW(engine.ScoreBatch({&pair, 1}, scoring, AlignmentMode::FreeEnd, none),
                 std::invalid_argument);
}

}  // namespace
}  // namespace tesselo::alignment

namespace tesselo::alignment {
namespace {

// compS on whole weights fills its tables on the vector kernels (16-bit or 32-bit rows);
// every cell of M and T, the best alignment and the passes after it equal the scalar
// engine's, for lengths around the 8-cell and 16-cell steps, in every mode, with ties (small
// whole weights) and negative costs.
TEST(EngineVectorTables, WholeWeightsFillTheSameTables) {
    if (!detail::HasAvx2()) {
        GTEST_SKIP() << "no vector instructions";
    }
    std::mt19937 rng(99);
    AlignmentEngine scalar(SimdLevel::Scalar);
    AlignmentEngine vector;
    AlignmentPairs scalarPairs;
    AlignmentPairs vectorPairs;
    const testing::WeightKind kinds[] = {testing::WeightKind::Whole, testing::WeightKind::Derived,
                                         testing::WeightKind::NegativeCost};
    for (int round = 0; round < 90; ++round) {
        const int n = 1 + static_cast<int>(rng() % 9);
        Weights w = testing::RandomWeights(rng, n, kinds[round % 3]);
        if (round % 2 == 1) {
            // Weights too large for the 16-bit rows: the 32-bit rows fill the tables.
            for (double& x : w.sim) {
                x *= 1001;
            }
            for (double& x : w.costs) {
                x *= 1001;
            }
            w.costs[0] += 1;  // so that 1001 is no common divisor
        }
        const Scoring scoring = testing::MakeScoring(w);
        ASSERT_TRUE(scoring.IsWhole());
        const int a = static_cast<int>(rng() % 40);
        const int b = 1 + static_cast<int>(rng() % (round < 60 ? 20 : 300));
        const auto A = testing::RandomSequence(rng, a, n);
        auto B = testing::RandomSequence(rng, b, n);
        if (round % 4 == 0 && a > 0) {
            B = testing::Mutated(rng, A, n);
        }
        for (const AlignmentMode mode : testing::kAllModes) {
            SCOPED_TRACE("round " + std::to_string(round) + " mode " +
                         std::to_string(static_cast<int>(mode)));
            BestAlignment want = scalar.compS(A, B, scoring, mode);
            BestAlignment got = vector.compS(A, B, scoring, mode);
            ASSERT_EQ(got, want);
            for (int i = 0; i <= vector.LengthA(); ++i) {
                for (int j = 0; j <= vector.LengthB(); ++j) {
                    ASSERT_EQ(vector.M(i, j), scalar.M(i, j)) << i << "," << j;
                    ASSERT_EQ(vector.T(i, j), scalar.T(i, j)) << i << "," << j;
                }
            }
            for (int pass = 0; pass < 5 && !std::isinf(want.score); ++pass) {
                const UnravelResult u = scalar.unravel(want.endA, want.endB, scalarPairs, 0, 0);
                ASSERT_EQ(vector.unravel(got.endA, got.endB, vectorPairs, 0, 0), u);
                ASSERT_EQ(vectorPairs, scalarPairs);
                want = scalar.recompS(u.r1, u.r2, MaskRule::BarAlignedCells);
                got = vector.recompS(u.r1, u.r2, MaskRule::BarAlignedCells);
                ASSERT_EQ(got, want) << "pass " << pass;
            }
        }
    }
}

}  // namespace
}  // namespace tesselo::alignment

namespace tesselo::alignment {
namespace {

// Local pairs that could leave 16 bits only in the worst case are scored and tabled in 16 bits
// first, and in 32 bits when the best comes near the top of 16 bits. Two types that match for
// 400 and mismatch for -400: a sequence of L neumes against a copy of itself scores 400 L, so
// lengths 76 to 86 take the 16-bit lanes for certain (up to 79), tried and kept (copies with
// changes), tried and given up (from 80, near the top) and saturated (from 82). Scores, every
// cell of M and T, and three passes equal the scalar engine's.
TEST(EngineVectorTables, TriedSixteenBitsGiveWayNearTheirTop) {
    if (!detail::HasAvx2()) {
        GTEST_SKIP() << "no vector instructions";
    }
    const Weights w{2, {400, -400, -400, 400}, {1, 3}};
    const Scoring scoring = testing::MakeScoring(w);
    ASSERT_TRUE(detail::TriesWhole16(scoring, AlignmentMode::Subsequences));
    std::mt19937 rng(16);
    AlignmentEngine scalar(SimdLevel::Scalar);
    AlignmentEngine vector;
    AlignmentPairs scalarPairs;
    AlignmentPairs vectorPairs;
    int tried = 0;
    int givenUp = 0;
    for (int length = 76; length <= 86; ++length) {
        const auto A = testing::RandomSequence(rng, length, 2);
        for (const auto& B : {A, testing::Mutated(rng, A, 2)}) {
            SCOPED_TRACE("length " + std::to_string(length));
            const int bits =
                detail::WholeLaneBits(scoring, AlignmentMode::Subsequences, A.size(), B.size());
            BestAlignment want = scalar.compS(A, B, scoring, AlignmentMode::Subsequences);
            tried += bits == 32 ? 1 : 0;
            givenUp += bits == 32 && want.score / scoring.WholeStep() >
                                         static_cast<double>(detail::Whole16Top(scoring))
                           ? 1
                           : 0;
            EXPECT_EQ(vector.Score(A, B, scoring, AlignmentMode::Subsequences), want.score);
            BestAlignment got = vector.compS(A, B, scoring, AlignmentMode::Subsequences);
            ASSERT_EQ(got, want);
            for (int i = 0; i <= vector.LengthA(); ++i) {
                for (int j = 0; j <= vector.LengthB(); ++j) {
                    ASSERT_EQ(vector.M(i, j), scalar.M(i, j)) << i << "," << j;
                    ASSERT_EQ(vector.T(i, j), scalar.T(i, j)) << i << "," << j;
                }
            }
            for (int pass = 0; pass < 3 && !std::isinf(want.score); ++pass) {
                const UnravelResult u = scalar.unravel(want.endA, want.endB, scalarPairs, 0, 0);
                ASSERT_EQ(vector.unravel(got.endA, got.endB, vectorPairs, 0, 0), u);
                ASSERT_EQ(vectorPairs, scalarPairs);
                want = scalar.recompS(u.r1, u.r2, MaskRule::BarAlignedCells);
                got = vector.recompS(u.r1, u.r2, MaskRule::BarAlignedCells);
                ASSERT_EQ(got, want) << "pass " << pass;
            }
        }
    }
    EXPECT_GT(tried, givenUp);
    EXPECT_GT(givenUp, 2);
}

}  // namespace
}  // namespace tesselo::alignment
