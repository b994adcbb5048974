#include "alignment/scoring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace tesselo::alignment {
namespace {

TEST(ModeFromCodes, TheThreeMetrics) {
    EXPECT_EQ(ModeFromCodes(1, 0), AlignmentMode::AlignAll);
    EXPECT_EQ(ModeFromCodes(1, 2), AlignmentMode::FreeEnd);
    EXPECT_EQ(ModeFromCodes(0, 1), AlignmentMode::Subsequences);
    for (const auto& [c1, c2] : {std::pair{0, 0}, {1, 1}, {0, 2}, {2, 1}, {-1, 0}}) {
        EXPECT_THROW(ModeFromCodes(c1, c2), std::invalid_argument) << c1 << "," << c2;
    }
}

// A non-symmetric matrix shows which index is the row: element (r, c) at (r-1) + (c-1)*n.
TEST(Scoring, ReadsTheTablesFirstIndexFastest) {
    const std::vector<double> sim{1, 2, 3, 4};  // (1,1)=1 (2,1)=2 (1,2)=3 (2,2)=4
    const std::vector<double> costs{0.5, 7};
    const Scoring s(sim, costs, 2);
    EXPECT_EQ(s.Similarity(1, 1), 1);
    EXPECT_EQ(s.Similarity(2, 1), 2);
    EXPECT_EQ(s.Similarity(1, 2), 3);
    EXPECT_EQ(s.Similarity(2, 2), 4);
    EXPECT_EQ(s.Row(2)[1], 2);
    EXPECT_EQ(s.Cost(1), 0.5);
    EXPECT_EQ(s.Cost(2), 7);
}

// The unknown type: cost 0, with itself 0, with another type minus that type's cost.
TEST(Scoring, UnknownTypeFollowsTheDerivationRule) {
    const std::vector<double> sim{1, -9, -9, 4};
    const std::vector<double> costs{1.5, 4};
    const Scoring s(sim, costs, 2);
    struct Row {
        std::int32_t type;
        int index;
    };
    const Row rows[] = {{.type = 0, .index = 0},  {.type = 1, .index = 1},
                        {.type = 2, .index = 2},  {.type = 3, .index = 0},
                        {.type = -1, .index = 0}, {.type = 32767, .index = 0}};
    for (const Row r : rows) {
        EXPECT_EQ(s.Index(r.type), r.index) << r.type;
    }
    EXPECT_EQ(s.Cost(0), 0);
    EXPECT_EQ(s.Similarity(0, 0), 0);
    EXPECT_EQ(s.Similarity(0, 1), -1.5);
    EXPECT_EQ(s.Similarity(2, 0), -4);
}

TEST(Scoring, NoTypesAtAll) {
    const Scoring s({}, {}, 0);
    EXPECT_EQ(s.Index(1), 0);
    EXPECT_EQ(s.Similarity(0, 0), 0);
    EXPECT_EQ(s.Cost(0), 0);
}

TEST(Scoring, RefusesShortTablesAndValuesThatAreNotNumbers) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Bad {
        std::vector<double> sim;
        std::vector<double> costs;
        int n;
    };
    const Bad bad[] = {
        {.sim = {1, 2, 3}, .costs = {1, 1}, .n = 2},
        {.sim = {1, 2, 3, 4}, .costs = {1}, .n = 2},
        {.sim = {1, 2, 3, 4}, .costs = {1, nan}, .n = 2},
        {.sim = {1, inf, 3, 4}, .costs = {1, 1}, .n = 2},
        {.sim = {1, 2, 3, -inf}, .costs = {1, 1}, .n = 2},
        {.sim = {}, .costs = {}, .n = -1},
    };
    for (const Bad& b : bad) {
        EXPECT_THROW(Scoring(b.sim, b.costs, b.n), std::invalid_argument);
    }
}

// Weights that are whole multiples of one step become whole numbers: the step is the power of
// two that makes them whole times their common divisor; any other weight keeps the doubles.
TEST(Scoring, FindsTheStepOfWholeWeights) {
    struct Case {
        std::vector<double> sim;
        std::vector<double> costs;
        bool whole;
        double step;
    };
    const Case cases[] = {
        {.sim = {1, -3, 0.25, 5}, .costs = {1.5, 2}, .whole = true, .step = 0.25},
        {.sim = {6, -3, -9, 12}, .costs = {3, 6}, .whole = true, .step = 3},
        {.sim = {1, -1, -1, 1}, .costs = {0, 0}, .whole = true, .step = 1},
        {.sim = {0, 0, 0, 0}, .costs = {0, 0}, .whole = true, .step = 1},
        {.sim = {1, -1, -1, 0.1}, .costs = {1, 1}, .whole = false, .step = 0},
        {.sim = {1, -1, -1, 1}, .costs = {1.0 / 3, 1}, .whole = false, .step = 0},
        {.sim = {1e9, -1, -1, 1}, .costs = {1, 1}, .whole = false, .step = 0},
    };
    for (const Case& c : cases) {
        const Scoring s(c.sim, c.costs, 2);
        ASSERT_EQ(s.IsWhole(), c.whole) << c.sim[3] << " " << c.costs[0];
        if (!c.whole) {
            continue;
        }
        EXPECT_EQ(s.WholeStep(), c.step);
        const std::size_t stride = s.Stride();
        std::int64_t magnitude = 0;
        for (int r = 0; r <= 2; ++r) {
            EXPECT_EQ(s.WholeCosts()[r] * s.WholeStep(), s.Cost(r)) << r;
            magnitude = std::max<std::int64_t>(magnitude, std::abs(s.WholeCosts()[r]));
            for (int col = 0; col <= 2; ++col) {
                const std::int32_t w = s.WholeTable()[static_cast<std::size_t>(r) * stride +
                                                      static_cast<std::size_t>(col)];
                EXPECT_EQ(w * s.WholeStep(), s.Similarity(r, col)) << r << "," << col;
                magnitude = std::max<std::int64_t>(magnitude, std::abs(w));
            }
        }
        EXPECT_EQ(s.WholeMaxMagnitude(), magnitude);
        // Two rows' similarities in one entry, the first row's in the low half.
        const std::int32_t* pairs = s.WholeRowPairs();
        ASSERT_NE(pairs, nullptr);
        for (std::size_t r1 = 0; r1 <= 2; ++r1) {
            for (std::size_t r2 = 0; r2 <= 2; ++r2) {
                for (std::size_t col = 0; col <= 2; ++col) {
                    const std::int32_t both = pairs[(r1 * stride + r2) * stride + col];
                    EXPECT_EQ(static_cast<std::int16_t>(both & 0xFFFF),
                              s.WholeTable()[r1 * stride + col]);
                    EXPECT_EQ(static_cast<std::int16_t>(both >> 16),
                              s.WholeTable()[r2 * stride + col]);
                }
            }
        }
        // Two costs in one entry likewise; the pad's saturates at the top of 16 bits.
        const std::int32_t* costPairs = s.WholeCostPairs();
        ASSERT_NE(costPairs, nullptr);
        for (std::size_t c1 = 0; c1 < stride; ++c1) {
            for (std::size_t c2 = 0; c2 < stride; ++c2) {
                const std::int32_t both = costPairs[c1 * stride + c2];
                EXPECT_EQ(static_cast<std::int16_t>(both & 0xFFFF),
                          std::min(s.WholeCosts()[c1], 32767));
                EXPECT_EQ(static_cast<std::int16_t>(both >> 16),
                          std::min(s.WholeCosts()[c2], 32767));
            }
        }
        // The pad type never aligns and costs more than any real move.
        EXPECT_LT(s.WholeTable()[stride * stride - 1], -(1 << 20));
        EXPECT_GT(s.WholeCosts()[stride - 1], 1 << 20);
    }
}

}  // namespace
}  // namespace tesselo::alignment
