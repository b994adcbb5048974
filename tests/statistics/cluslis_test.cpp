// cluslis.r, the grouping script of the ProgramFolder, run in the embedded R the way
// the program runs it: sourced by OpenStatisticsServer, called on assigned values.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "statistics/r_statistics_server.h"
#include "statistics/server_connection.h"
#include "testing/scripted_ui.h"
#include "testing/test_paths.h"

namespace tesselo::statistics {
namespace {

using Row = std::array<double, 3>;  // group, member, height

std::vector<Row> Rows(const RValue& m) {
    EXPECT_EQ(m.kind, RValue::Kind::Reals);
    EXPECT_TRUE(m.IsMatrix());
    EXPECT_EQ(m.cols, 3);
    std::vector<Row> rows;
    for (int r = 0; r < m.rows && m.cols == 3; ++r) {
        rows.push_back({m.At(r, 0), m.At(r, 1), m.At(r, 2)});
    }
    return rows;
}

void ExpectRows(const std::vector<Row>& actual, const std::vector<Row>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(actual[i][0], expected[i][0]) << "row " << i;
        EXPECT_EQ(actual[i][1], expected[i][1]) << "row " << i;
        EXPECT_NEAR(actual[i][2], expected[i][2], 1e-12) << "row " << i;
    }
}

class Cluslis : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(OpenStatisticsServer(server, folders, ui)) << server.LastErrorText();
    }

    // Runs cluslis on scores given row by row (the entries below the diagonal are the
    // zeros the program leaves there) and keeps the result as `res`.
    bool Run(const std::vector<std::vector<double>>& scores, double lim) {
        const int n = static_cast<int>(scores.size());
        std::vector<double> columnMajor(static_cast<std::size_t>(n * n));
        std::vector<std::string> labels;
        for (int r = 0; r < n; ++r) {
            labels.push_back("u" + std::to_string(r + 1));
            for (int c = 0; c < n; ++c) {
                columnMajor[static_cast<std::size_t>(r + c * n)] = scores[r][c];
            }
        }
        return server.Assign("xx", RValue::RealMatrix(columnMajor, n, n)) &&
               server.Assign("phr", RValue::TextVector(labels)) &&
               server.Assign("shortname", RValue::Text("")) &&
               server.Assign("lim", RValue::Real(lim)) &&
               server.EvalStatement("res <- cluslis(xx,phr,shortname,lim,returnall=TRUE)");
    }
    RValue Eval(const std::string& expression) {
        auto value = server.EvalValue(expression);
        EXPECT_TRUE(value.has_value()) << expression << ": " << server.LastErrorText();
        return value.value_or(RValue{});
    }
    // Every group's members must be listed in the order of the dendrogram's leaves.
    void ExpectMembersInTreeOrder(const std::vector<Row>& arr) {
        const auto order = Eval("res$tree$order").numbers;
        const auto grouping = Eval("unname(res$grouping)").numbers;
        for (double group = 1; group <= (arr.empty() ? 0 : arr.back()[0]); ++group) {
            std::vector<double> listed, inTree;
            for (const auto& row : arr) {
                if (row[0] == group) listed.push_back(row[1]);
            }
            for (const double leaf : order) {
                if (grouping[static_cast<std::size_t>(leaf) - 1] == group) inTree.push_back(leaf);
            }
            EXPECT_EQ(listed, inTree) << "group " << group;
        }
    }

    testing::TempDir documents;
    Folders folders{documents.path().string(), testing::ProgramFolder().string()};
    RStatisticsServer server;
    testing::ScriptedUi ui;
};

TEST_F(Cluslis, TwoGroupsBySizeWithHeightsAndRepresentatives) {
    // 1 and 2 alike (.9); 3, 4, 5 alike (3-4 .9, 3-5 .95, 4-5 .85); 6 alone. The larger
    // group holds the higher indexes, so numbering by size is not numbering by index,
    // and 4 joins 3 and 5 last, so the dendrogram does not list it between them.
    ASSERT_TRUE(Run({{10, 9, 1, 0, 0, 0},
                     {0, 10, 0, 0, 0, 0},
                     {0, 0, 10, 9, 9.5, 0},
                     {0, 0, 0, 10, 8.5, 2},
                     {0, 0, 0, 0, 10, 0},
                     {0, 0, 0, 0, 0, 10}},
                    0.8))
        << server.LastErrorText();
    const auto arr = Rows(Eval("res$arr"));
    ASSERT_EQ(arr.size(), 5u);
    std::vector<double> members;
    for (const auto& row : arr) {
        members.push_back(row[1]);
    }
    // The larger group first; members in dendrogram order.
    std::vector<double> firstGroup(members.begin(), members.begin() + 3);
    std::sort(firstGroup.begin(), firstGroup.end());
    EXPECT_EQ(firstGroup, (std::vector<double>{3, 4, 5}));
    ExpectMembersInTreeOrder(arr);
    // 3 and 5 join at 1 - .95; 4 joins them at the mean of .1 and .15; 1 and 2 at .1.
    const std::vector<double> heightOf{0.1, 0.1, 0.05, 0.125, 0.05};
    for (std::size_t i = 0; i < arr.size(); ++i) {
        EXPECT_EQ(arr[i][0], i < 3 ? 1.0 : 2.0);
        EXPECT_NEAR(arr[i][2], heightOf[static_cast<std::size_t>(arr[i][1]) - 1], 1e-12);
    }
    // Representatives: 3 has the highest mean similarity (.925); 1 and 2 tie, the
    // first in dendrogram order wins.
    ExpectRows(Rows(Eval("res$arr2")), {{1, 3, 0.05}, {2, members[3], 0.1}});
    EXPECT_EQ(Eval("unname(res$grouping)").numbers, (std::vector<double>{2, 2, 1, 1, 1, 0}));
    EXPECT_EQ(Eval("res$tree$labels").texts,
              (std::vector<std::string>{"u1", "u2", "u3", "u4", "u5", "u6"}));
}

TEST_F(Cluslis, AMergeAtTheCutLevelJoinsDespiteRounding) {
    // 3 joins 1 and 2 at the mean of .1 and .3, which in floating point lies a hair
    // above 1 - .8.
    ASSERT_TRUE(Run({{10, 9, 9}, {0, 10, 7}, {0, 0, 10}}, 0.8));
    EXPECT_EQ(Eval("unname(res$grouping)").numbers, (std::vector<double>{1, 1, 1}));
}

TEST_F(Cluslis, ScoresAreNormalisedByTheSelfScoresAndClamped) {
    // Self-scores 4, 16, 9, 1: 7.2 / sqrt(4 * 16) = .9 for 1-2; 5 / sqrt(9 * 1) is
    // above 1 and counts as 1 for 3-4; the other pairs are .1 or less.
    ASSERT_TRUE(Run({{4, 7.2, 0.6, 0.2}, {0, 16, 1.2, 0.4}, {0, 0, 9, 5}, {0, 0, 0, 1}}, 0.8));
    const auto arr = Rows(Eval("res$arr"));
    ASSERT_EQ(arr.size(), 4u);
    for (const auto& row : arr) {
        const bool firstPair = row[1] == 1 || row[1] == 2;
        EXPECT_NEAR(row[2], firstPair ? 0.1 : 0.0, 1e-12) << "member " << row[1];
    }
    ExpectMembersInTreeOrder(arr);
    // Two groups of equal size are numbered in dendrogram order.
    const auto order = Eval("res$tree$order").numbers;
    const double firstLeaf = order[0];
    EXPECT_EQ(arr[0][1] == firstLeaf || arr[1][1] == firstLeaf, true);
    EXPECT_EQ(arr[0][0], 1.0);
    EXPECT_EQ(arr[2][0], 2.0);
}

struct CutCase {
    double lim;
    std::vector<double> grouping;
    std::vector<double> heightsByMember;  // of the grouped members, by member index
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << "lim " << c.lim; }

class CluslisCut : public Cluslis, public ::testing::WithParamInterface<CutCase> {};

// Similarities 1-2 .9, 1-3 .85, 2-3 .65: average linkage joins 3 at (.15 + .35) / 2 =
// .25, where single linkage would join it at .15 and complete linkage at .35.
TEST_P(CluslisCut, AverageLinkageCutAtOneMinusLim) {
    const auto& c = GetParam();
    ASSERT_TRUE(Run({{20, 18, 17}, {0, 20, 13}, {0, 0, 20}}, c.lim)) << server.LastErrorText();
    EXPECT_EQ(Eval("unname(res$grouping)").numbers, c.grouping);
    std::vector<double> heights;
    for (const auto& row : Rows(Eval("res$arr[order(res$arr[, 2]), , drop = FALSE]"))) {
        heights.push_back(row[2]);
    }
    ASSERT_EQ(heights.size(), c.heightsByMember.size());
    for (std::size_t i = 0; i < heights.size(); ++i) {
        EXPECT_NEAR(heights[i], c.heightsByMember[i], 1e-12);
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, CluslisCut,
                         ::testing::Values(CutCase{0.7, {1, 1, 1}, {0.1, 0.1, 0.25}},
                                           CutCase{
                                               0.75, {1, 1, 1}, {0.1, 0.1, 0.25}},  // at the level
                                           CutCase{0.8, {1, 1, 0}, {0.1, 0.1}},
                                           CutCase{0.9, {1, 1, 0}, {0.1, 0.1}},  // at the level
                                           CutCase{0.95, {0, 0, 0}, {}}),
                         [](const ::testing::TestParamInfo<CutCase>& c) {
                             return "Lim" + std::to_string(static_cast<int>(c.param.lim * 100));
                         });

TEST_F(Cluslis, NothingGroupsGivesEmptyThreeColumnTables) {
    for (const auto& scores : std::vector<std::vector<std::vector<double>>>{
             {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},  // all zero
             {{5, 1, 1}, {0, 5, 1}, {0, 0, 5}},                         // all apart
             {{3}}}) {                                                  // one item
        ASSERT_TRUE(Run(scores, 0.8)) << server.LastErrorText();
        for (const char* table : {"res$arr", "res$arr2"}) {
            const RValue v = Eval(table);
            EXPECT_EQ(v.kind, RValue::Kind::Reals);
            EXPECT_EQ(v.rows, 0) << table;
            EXPECT_EQ(v.cols, 3) << table;
        }
        EXPECT_EQ(Eval("sum(res$grouping)").numbers, std::vector<double>{0});
    }
}

TEST_F(Cluslis, TwoItemsAndLimZeroGroupEverything) {
    ASSERT_TRUE(Run({{4, 4}, {0, 4}}, 0.8));
    ExpectRows(Rows(Eval("res$arr[order(res$arr[, 2]), , drop = FALSE]")), {{1, 1, 0}, {1, 2, 0}});
    // At lim 0 even unrelated items form one group, joined at dissimilarity 1.
    ASSERT_TRUE(Run({{5, 0, 0}, {0, 5, 0}, {0, 0, 5}}, 0));
    EXPECT_EQ(Eval("unname(res$grouping)").numbers, (std::vector<double>{1, 1, 1}));
    EXPECT_EQ(Eval("res$arr[, 3]").numbers, (std::vector<double>{1, 1, 1}));
}

TEST_F(Cluslis, ReturnsOnlyTheTablesUnlessAllIsAsked) {
    ASSERT_TRUE(Run({{4, 4}, {0, 4}}, 0.8));
    EXPECT_EQ(Eval("names(cluslis(xx, phr, shortname, lim, returnall = FALSE))").texts,
              (std::vector<std::string>{"arr", "arr2"}));
    EXPECT_EQ(Eval("names(res)").texts,
              (std::vector<std::string>{"arr", "arr2", "tree", "grouping", "name", "lim"}));
}

TEST_F(Cluslis, RefusesLabelsThatDoNotFitTheScores) {
    ASSERT_TRUE(Run({{4, 4}, {0, 4}}, 0.8));
    EXPECT_FALSE(server.EvalStatement("cluslis(xx, c('a', 'b', 'c'), shortname, lim)"));
    EXPECT_EQ(server.LastErrorText(), "Error: cluslis: phr must hold one label for each row of xx");
}

// The program's own routine gives exactly the dissimilarities of the script's R loop,
// non-finite scores and self-scores that are not positive included.
TEST_F(Cluslis, TheNativeDissimilaritiesEqualTheRLoop) {
    ASSERT_TRUE(server.EvalStatement(R"R(
        set.seed(5); n <- 211
        s <- matrix(runif(n * n, -5, 30), n); s[lower.tri(s)] <- 0
        diag(s) <- runif(n, 10, 40); s[3, 3] <- 0; s[9, 9] <- -2; s[4, 50] <- NA; s[6, 70] <- Inf
        r <- .cluslis_roots(s)
        native <- .cluslis_dissimilarity(s, r)
        loop <- .cluslis_dissimilarity(s, r, native = FALSE)
    )R"))
        << server.LastErrorText();
    EXPECT_EQ(Eval("is.loaded('tesselo_dissimilarity', PACKAGE = '(embedding)')").numbers,
              std::vector<double>{1});
    EXPECT_EQ(Eval("identical(native, loop)").numbers, std::vector<double>{1});
    EXPECT_EQ(Eval("length(native) == n * (n - 1) / 2 && inherits(native, 'dist')").numbers,
              std::vector<double>{1});
    EXPECT_EQ(Eval("length(.cluslis_dissimilarity(s[1, 1, drop = FALSE], r[1]))").numbers,
              std::vector<double>{0});
}

// The program's own routine chooses the representatives R's own code chooses: the same
// member of every group, ties (items with equal scores) and items without a self-score
// included.
TEST_F(Cluslis, TheNativeRepresentativesEqualROwnChoice) {
    ASSERT_TRUE(server.EvalStatement(R"R(
        set.seed(3); n <- 150
        s <- matrix(runif(n * n, -5, 30), n); s[lower.tri(s)] <- 0
        diag(s) <- runif(n, 20, 40); s[3, 3] <- 0; s[5, 60] <- NA; s[7, 80] <- Inf
        s[, 12] <- s[, 11]; s[11, 12] <- s[12, 12] <- s[11, 11]  # 11 and 12 tie
        r <- .cluslis_roots(s)
        group <- sort(sample(30, n, TRUE))
        members <- sample(n)
        native <- .cluslis_representatives(s, r, members, group)
        own <- .cluslis_representatives(s, r, members, group, native = FALSE)
        tied <- .cluslis_representatives(s, r, c(12L, 11L, 1L), c(1L, 1L, 1L))
    )R"))
        << server.LastErrorText();
    EXPECT_EQ(Eval("is.loaded('tesselo_representatives', PACKAGE = '(embedding)')").numbers,
              std::vector<double>{1});
    EXPECT_EQ(Eval("length(unique(group))").numbers, Eval("length(native)").numbers);
    EXPECT_EQ(Eval("identical(native, own)").numbers, std::vector<double>{1});
    EXPECT_EQ(Eval("tied").numbers, Eval(".cluslis_representatives(s, r, c(12L, 11L, 1L), "
                                         "c(1L, 1L, 1L), native = FALSE)")
                                        .numbers);
    EXPECT_FALSE(server.EvalStatement(".cluslis_representatives(s, r, c(1L, n + 1L), c(1L, 1L))"));
    EXPECT_FALSE(server.EvalStatement(".cluslis_representatives(s, r, c(1L, 2L), c(2L, 1L))"));
}

// Items whose scores repeat an earlier item's (the same stretch found in several chants)
// are found, clustered as one item of their number, and put back into the tree: the
// groups, heights and representatives are those of clustering every item apart.
TEST_F(Cluslis, RepeatedItemsClusterAsIfEachStoodApart) {
    ASSERT_TRUE(server.EvalStatement(R"R(
        set.seed(11); k <- 80
        centre <- sample(12, k, TRUE)
        x <- matrix(rnorm(12 * 6), 12)[centre, ] + matrix(rnorm(k * 6, sd = 0.3), k)
        base <- tcrossprod(x) + 20
        idx <- c(1:k, 3, 3, 17, 25, 25, 25, 40)[sample(k + 7)]
        s <- base[idx, idx]; s[lower.tri(s)] <- 0
        n <- nrow(s)
        same <- .cluslis_same(s, .cluslis_roots(s))
        expected <- match(idx, idx)
        byH <- cluslis(s, as.character(1:n), "", 0.9)
        byA <- cluslis(s, as.character(1:n), "", 0.9, engine = "agnes")
        sets <- function(r) sort(vapply(split(r$arr[, 2], r$arr[, 1]),
                                        function(m) paste(sort(m), collapse = " "), ""))
        byMember <- function(m) m[order(m[, 2]), 2:3, drop = FALSE]
    )R"))
        << server.LastErrorText();
    EXPECT_EQ(Eval("identical(same, expected)").numbers, std::vector<double>{1});
    EXPECT_GT(Eval("nrow(byA$arr2)").numbers.at(0), 3.0);
    EXPECT_EQ(Eval("identical(unname(sets(byA)), unname(sets(byH)))").numbers,
              std::vector<double>{1});
    EXPECT_EQ(
        Eval("isTRUE(all.equal(byMember(byA$arr), byMember(byH$arr), tolerance = 1e-9))").numbers,
        std::vector<double>{1});
    EXPECT_EQ(Eval("identical(sort(byA$arr2[, 2]), sort(byH$arr2[, 2]))").numbers,
              std::vector<double>{1});
    // The tree holds every item once, its heights rise, and it cuts like the other.
    EXPECT_EQ(Eval(R"R(local({
        t <- byH$tree
        leaves <- -t$merge[t$merge < 0]
        c(nrow(t$merge) == n - 1, identical(sort(leaves), 1:n), identical(sort(t$order), 1:n),
          !is.unsorted(t$height), identical(unname(stats::cutree(t, h = 0.1)),
                                             unname(stats::cutree(byA$tree, h = 0.1))))
    }))R")
                  .numbers,
              (std::vector<double>{1, 1, 1, 1, 1}));
}

// An item with no basis for comparison (a self-score that is not positive) is never
// taken for the same as another, however alike their scores.
TEST_F(Cluslis, ItemsWithoutASelfScoreAreNeverTheSame) {
    EXPECT_EQ(Eval(R"R(local({
        s <- matrix(c(0, 0, 5,  0, 0, 5,  0, 0, 9), 3)
        s[lower.tri(s)] <- 0
        .cluslis_same(s, .cluslis_roots(s))
    }))R")
                  .numbers,
              (std::vector<double>{1, 2, 3}));
}

// fastcluster builds the tree in n^2 time, agnes in n^3; both must give the same
// groups, heights and representatives.
TEST_F(Cluslis, BothTreeBuildersAgree) {
    ASSERT_TRUE(server.EvalStatement(R"R(
        set.seed(7); n <- 300
        centre <- sample(25, n, TRUE)
        x <- matrix(rnorm(25 * 6), 25)[centre, ] + matrix(rnorm(n * 6, sd = 0.3), n)
        s <- tcrossprod(x) + 20; s[lower.tri(s)] <- 0
        byA <- cluslis(s, as.character(1:n), "", 0.9, engine = "agnes")
        byH <- cluslis(s, as.character(1:n), "", 0.9, engine = "fastcluster")
        sets <- function(r) sort(vapply(split(r$arr[, 2], r$arr[, 1]),
                                        function(m) paste(sort(m), collapse = " "), ""))
        byMember <- function(m) m[order(m[, 2]), 2:3, drop = FALSE]
    )R"))
        << server.LastErrorText();
    EXPECT_GT(Eval("nrow(byA$arr2)").numbers.at(0), 5.0);
    EXPECT_EQ(Eval("identical(unname(sets(byA)), unname(sets(byH)))").numbers,
              std::vector<double>{1});
    EXPECT_EQ(Eval("isTRUE(all.equal(byMember(byA$arr), byMember(byH$arr)))").numbers,
              std::vector<double>{1});
    EXPECT_EQ(Eval("identical(sort(byA$arr2[, 2]), sort(byH$arr2[, 2]))").numbers,
              std::vector<double>{1});
}

}  // namespace
}  // namespace tesselo::statistics
