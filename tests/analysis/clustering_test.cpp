#include "analysis/clustering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "analysis/comparison_units.h"
#include "analysis/pairwise_comparison.h"
#include "analysis_fixtures.h"
#include "commands/analysis_commands.h"
#include "common/log.h"
#include "testing/test_paths.h"

namespace tesselo::analysis {
namespace {

using commands::ClusterMatches;

using testing::MakeChant;
using testing::MakeWorkspace;

// Runs the analysis steps of a request up to the clustering.
class ClusterMatchesTest : public testing::RTest {
protected:
    commands::AnalysisOutcome Analyse(Workspace& ws, const PanelSettings& settings,
                                      KeepScores keep = KeepScores::No) {
        ws.folders = folders;
        BuildComparisonUnits(ws.analysis, ws.corpus, settings.units);
        ComparePairs(ws.analysis, ws.corpus, ws.parameters, settings.metric, settings.SimilarCut);
        return ClusterMatches(ws, ui, *server, settings, {.keepScores = keep});
    }
    double RNumber(const std::string& expression) {
        const auto v = server->EvalValue(expression);
        return v && v->numbers.size() == 1 ? v->numbers[0] : -1;
    }
};

PanelSettings Settings(Metric metric, int similarCut = 2) {
    PanelSettings s;
    s.metric = metric;
    s.SimilarCut = similarCut;
    return s;
}

corpus::ChantRecord Formula(const std::string& name, const std::string& shortName) {
    return MakeChant(name, shortName, {{"a", true, true, {1, 2, 3}}});
}

TEST_F(ClusterMatchesTest, AlignAllWithTwoUnitsDoesNotClusterOrComplain) {
    Workspace ws = MakeWorkspace(3, {Formula("A", "a"), Formula("B", "b")});
    Analyse(ws, Settings(Metric::AlignAll));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_FALSE(ws.analysis.ClusterResults.allMembers.has_value());
    EXPECT_FALSE(ws.analysis.ClusterResults.representatives.has_value());
}

TEST_F(ClusterMatchesTest, AlignAllClustersTheUnitsWithShortNameLabels) {
    Workspace ws = MakeWorkspace(3, {Formula("A", "a"), Formula("B", "b"), Formula("C", "c")});
    Analyse(ws, Settings(Metric::AlignAll));
    EXPECT_TRUE(ui.messages.empty()) << ui.messages[0].text;
    EXPECT_EQ(ws.analysis.ClusterLabels, (std::vector<std::string>{"a/", "b/", "c/"}));
    ASSERT_TRUE(ws.analysis.ClusterResults.allMembers.has_value());
    EXPECT_EQ(ws.analysis.ClusterResults.allMembers->size(),
              3u);  // one group of three equal chants
    ASSERT_TRUE(ws.analysis.ClusterResults.representatives.has_value());
    EXPECT_EQ(ws.analysis.ClusterResults.representatives->size(), 1u);
    EXPECT_TRUE(RHas("mm"));
}

TEST_F(ClusterMatchesTest, OnlySelfPairsMatchingMeansNoMatches) {
    Workspace ws = MakeWorkspace(3, {MakeChant("A", "a", {{"x", true, true, {1}}}),
                                     MakeChant("B", "b", {{"x", true, true, {2}}})});
    Analyse(ws, Settings(Metric::Subsequences, 1));
    EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{"No matches found"});
    EXPECT_FALSE(ws.analysis.ClusterResults.allMembers.has_value());
}

TEST_F(ClusterMatchesTest, AStretchFoundInSeveralPairsIsClusteredOnce) {
    Workspace ws = MakeWorkspace(3, {Formula("A", "a"), Formula("B", "b"), Formula("C", "c")});
    Analyse(ws, Settings(Metric::Subsequences));
    EXPECT_TRUE(ui.messages.empty()) << ui.messages[0].text;
    EXPECT_EQ(ws.analysis.ClusterLabels, (std::vector<std::string>{"a/1-3", "b/1-3", "c/1-3"}));
    EXPECT_EQ(ws.analysis.UnitTable,
              (std::vector<Unit>{{1, 0, 3, 0, 0}, {2, 0, 3, 0, 0}, {3, 0, 3, 0, 0}}));
    // The stretches were compared with one another under Free end; R holds the scores
    // (zeros below the diagonal) and the C++ table is released.
    EXPECT_EQ(RNumber("xx[1, 2]"), 6);
    EXPECT_EQ(RNumber("xx[2, 1]"), 0);
    EXPECT_EQ(RNumber("identical(dim(xx), c(3L, 3L))"), 1);
    EXPECT_EQ(ws.analysis.PairScores.U, 0);
    EXPECT_TRUE(ws.analysis.PairScores.cells.empty());
    ASSERT_TRUE(ws.analysis.ClusterResults.allMembers.has_value());
    EXPECT_EQ(ws.analysis.ClusterResults.allMembers->size(), 3u);
}

TEST_F(ClusterMatchesTest, KeptScoresStayInTheTable) {
    Workspace ws = MakeWorkspace(3, {Formula("A", "a"), Formula("B", "b"), Formula("C", "c")});
    EXPECT_TRUE(Analyse(ws, Settings(Metric::Subsequences), KeepScores::Yes).Ok());
    EXPECT_EQ(ws.analysis.PairScores.U, 3);
    EXPECT_EQ(ws.analysis.PairScores.at(1, 2), 6);
}

// Under every metric the panel's Cluster Limit is the cut: two equal chants and a
// third that differs from them group apart at 100 and all together at 0.
TEST_F(ClusterMatchesTest, TheClusterLimitAppliesUnderEveryMetric) {
    for (const Metric metric : {Metric::AlignAll, Metric::FreeEnd, Metric::Subsequences}) {
        for (const int limit : {100, 0}) {
            Workspace ws =
                MakeWorkspace(3, {MakeChant("A", "a", {{"x", true, true, {1, 2, 3, 3, 2, 1}}}),
                                  MakeChant("B", "b", {{"x", true, true, {1, 2, 3, 3, 2, 1}}}),
                                  MakeChant("C", "c", {{"x", true, true, {1, 2, 3, 1, 1, 1}}})});
            PanelSettings settings = Settings(metric);
            settings.ClusterLim = limit;
            ASSERT_TRUE(Analyse(ws, settings).Ok()) << ui.MessageTexts().front();
            EXPECT_DOUBLE_EQ(RNumber("lim"), limit / 100.0);
            if (metric == Metric::Subsequences) {
                continue;  // its stretches differ from the units; the cut is what counts
            }
            ASSERT_TRUE(ws.analysis.ClusterResults.allMembers.has_value());
            EXPECT_EQ(ws.analysis.ClusterResults.allMembers->size(), limit == 100 ? 2u : 3u)
                << static_cast<int>(metric) << " at " << limit;
        }
    }
}

TEST_F(ClusterMatchesTest, AFailedClusteringSaysSo) {
    std::filesystem::create_directories(documents.path() / ".RData" / "x");
    Workspace ws = MakeWorkspace(3, {Formula("A", "a"), Formula("B", "b"), Formula("C", "c")});
    const auto outcome = Analyse(ws, Settings(Metric::AlignAll));
    EXPECT_EQ(outcome.failedStep, "clustering");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "R Server Error Clustering");
    EXPECT_FALSE(ws.analysis.ClusterResults.allMembers.has_value());
}

// The workspace is saved before the clustering (logged "after save") and after it; the
// image then holds the inputs, and the result when the clustering gave one. The second
// save appends to the first image: a result of an earlier request stays in it, before
// the new one, which is the one loaded.
TEST_F(ClusterMatchesTest, TheWorkspaceIsSavedBeforeAndAfterTheClustering) {
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "cluslis fails" : "cluslis succeeds");
        std::filesystem::remove(documents.path() / kLogFileName);
        std::filesystem::remove(documents.path() / ".RData");
        ui.messages.clear();
        if (fails) {
            ASSERT_TRUE(server->EvalStatement("cluslis <- function(...) stop('no groups today')"));
        } else {
            ASSERT_TRUE(server->EvalStatement("mm <- list(arr = 'an earlier result')"));
        }
        Workspace ws = MakeWorkspace(3, {Formula("A", "a"), Formula("B", "b"), Formula("C", "c")});
        const auto outcome = Analyse(ws, Settings(Metric::AlignAll));
        EXPECT_EQ(outcome.Ok(), !fails);
        EXPECT_EQ(ws.analysis.ClusterResults.allMembers.has_value(), !fails);
        if (fails) {
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].title, "R Server Error Clustering");
            EXPECT_NE(ui.messages[0].text.find("no groups today"), std::string::npos);
        }
        const std::string log = tesselo::testing::ReadAll(documents.path() / kLogFileName);
        const auto save = log.find("after save");
        EXPECT_NE(save, std::string::npos) << log;
        EXPECT_EQ(log.find("after save", save + 1), std::string::npos) << log;
        const auto clustered = log.find("after clus");
        EXPECT_EQ(clustered != std::string::npos && save < clustered, !fails) << log;
        ASSERT_TRUE(server->Assign(
            ".image", statistics::RValue::Text((documents.path() / ".RData").string())));
        const auto held = server->EvalValue(R"R(local({
            e <- new.env()
            loaded <- load(.image, envir = e)
            c(identical(e$xx, xx), identical(e$phr, phr), identical(e$lim, lim),
              exists("mm", envir = e, inherits = FALSE) &&
                  identical(e$mm$arr, get0("mm", .GlobalEnv)$arr),
              sum(loaded == "mm"))
        }))R");
        ASSERT_TRUE(held.has_value()) << server->LastErrorText();
        EXPECT_EQ(held->numbers,
                  (std::vector<double>{1, 1, 1, fails ? 0.0 : 1.0, fails ? 0.0 : 2.0}));
        ASSERT_TRUE(server->EvalStatement("rm(list = intersect('mm', ls()))"));
    }
}

TEST(MergeOverlappingStretches, JoinsStretchesOfAChantThatOverlapByHalfTheShorter) {
    struct Case {
        const char* name;
        std::vector<Stretch> rows;
        std::vector<Stretch> merged;
    };
    const Case cases[] = {
        {.name = "near copies of one place become their union",
         .rows = {{1, 47, 65}, {2, 1, 9}, {1, 48, 66}, {1, 47, 64}},
         .merged = {{1, 47, 66}, {2, 1, 9}, {1, 47, 66}, {1, 47, 66}}},
        {.name = "an overlap of exactly half the shorter joins",
         .rows = {{1, 1, 4}, {1, 3, 10}},
         .merged = {{1, 1, 10}, {1, 1, 10}}},
        {.name = "an overlap below half stays apart",
         .rows = {{1, 1, 5}, {1, 5, 12}},
         .merged = {{1, 1, 5}, {1, 5, 12}}},
        {.name = "the same places in two chants stay apart",
         .rows = {{1, 1, 5}, {2, 1, 5}},
         .merged = {{1, 1, 5}, {2, 1, 5}}},
        {.name = "a chain joins through its union",
         .rows = {{3, 10, 18}, {3, 1, 10}, {3, 5, 14}},
         .merged = {{3, 1, 18}, {3, 1, 18}, {3, 1, 18}}},
    };
    for (const Case& c : cases) {
        std::vector<Stretch> rows = c.rows;
        MergeOverlappingStretches(rows);
        EXPECT_EQ(rows, c.merged) << c.name;
    }
}

TEST_F(ClusterMatchesTest, MergingOverlapsLeavesOneStretchPerPlace) {
    // 1 2 3 4 repeated with a shift: the matches of the repeats overlap one another.
    Workspace ws = MakeWorkspace(
        4, {MakeChant("R", "r", {{"x", true, true, {1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4}}})});
    PanelSettings settings = Settings(Metric::Subsequences, 3);
    Analyse(ws, settings);
    const std::size_t apart = ws.analysis.ClusterLabels.size();
    settings.MergeOverlaps = true;
    Analyse(ws, settings);
    const std::vector<std::string> merged = ws.analysis.ClusterLabels;
    EXPECT_LT(merged.size(), apart);
    for (std::size_t x = 0; x < ws.analysis.UnitTable.size(); ++x) {
        for (std::size_t y = x + 1; y < ws.analysis.UnitTable.size(); ++y) {
            const Unit& a = ws.analysis.UnitTable[x];
            const Unit& b = ws.analysis.UnitTable[y];
            const int overlap =
                std::min(a.start + a.length, b.start + b.length) - std::max(a.start, b.start);
            EXPECT_LT(2 * overlap, std::min(a.length, b.length)) << merged[x] << " " << merged[y];
        }
    }
}

TEST_F(ClusterMatchesTest, TwoStretchesAreNotEnoughToCluster) {
    Workspace ws = MakeWorkspace(3, {Formula("A", "a"), Formula("B", "b")});
    Analyse(ws, Settings(Metric::Subsequences));
    EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{"not enough sequences to cluster"});
    EXPECT_EQ(ws.analysis.ClusterLabels.size(), 2u);
}

TEST_F(ClusterMatchesTest, OneChantsRepeatsAreLabelledByPositionAndKeptUnderItsName) {
    Workspace ws = MakeWorkspace(
        3, {MakeChant("Repeats", "A B", {{"x", true, true, {1, 2, 3, 1, 2, 3, 1, 2, 3}}})});
    Analyse(ws, Settings(Metric::Subsequences));
    EXPECT_TRUE(ui.messages.empty()) << ui.messages[0].text;
    EXPECT_EQ(ws.analysis.ClusterLabels, (std::vector<std::string>{"1-6", "4-9", "1-3", "7-9"}));
    EXPECT_TRUE(RHas("mmA.B"));
    EXPECT_TRUE(ws.analysis.ClusterResults.allMembers.has_value());
}

TEST_F(ClusterMatchesTest, AShortNameIsNeverRunAsRCode) {
    const std::string target = (documents.path() / "owned").string();
    const std::string hostile = "x'); file.create('" + target + "'); ('";
    Workspace ws = MakeWorkspace(
        3, {MakeChant("Hostile", hostile, {{"x", true, true, {1, 2, 3, 1, 2, 3, 1, 2, 3}}})});
    Analyse(ws, Settings(Metric::Subsequences));
    EXPECT_TRUE(ui.messages.empty()) << ui.messages[0].text;
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_TRUE(RHas(ResultName(hostile)));
    EXPECT_TRUE(ws.analysis.ClusterResults.allMembers.has_value());
}

TEST(ResultName, TurnsBlanksIntoFullStops) {
    EXPECT_EQ(ResultName("A B"), "mmA.B");
    EXPECT_EQ(ResultName(""), "mm");
    EXPECT_EQ(ResultName(" a  b"), "mm.a..b");
}

}  // namespace
}  // namespace tesselo::analysis
