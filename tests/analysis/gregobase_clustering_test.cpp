// Clustering real chants: the first chants of the GregoBase Graduale (../shared/data),
// converted with the GABC importer over the bundled catalogue; skipped when the data is
// absent.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>
#include <utility>

#include "analysis/comparison_units.h"
#include "analysis/pairwise_comparison.h"
#include "analysis_fixtures.h"
#include "commands/analysis_commands.h"
#include "corpus/catalogue_file.h"
#include "corpus/chant_structure.h"
#include "corpus/gabc_import.h"
#include "parameters/derivation.h"

namespace tesselo::analysis {
namespace {

class GradualeClustering : public testing::RTest {
protected:
    // The first `count` chants of the Graduale, all selected; false when absent.
    bool Load(Workspace& ws, std::size_t count) {
        std::vector<std::string> files = tesselo::testing::GradualeFiles();
        if (files.empty()) {
            return false;
        }
        ws.catalogue = corpus::ReadNeumeCatalogueFile(
            (tesselo::testing::ProgramFolder() / "neumes.dat").string());
        parameters::FillFromNoteNumbers(ws.parameters, ws.catalogue);
        files.resize(std::min(files.size(), count));
        std::set<std::string> taken;
        ws.corpus.Chants = corpus::ImportGabcFiles(files, ws.catalogue, taken, 32767).chants;
        for (auto& chant : ws.corpus.Chants) {
            corpus::BuildChantStructure(chant);
            chant.Derived = true;
        }
        ws.corpus.Selected.assign(ws.corpus.Chants.size(), true);
        ws.corpus.SelectedCount = static_cast<int>(ws.corpus.Chants.size());
        ws.folders = folders;
        return true;
    }
};

// The clusters of the default request are those the cluster package's agnes gives on
// the same scores: the same groups of stretches (fastcluster and agnes may break ties
// between equal merges apart, which changes heights and order only).
TEST_F(GradualeClustering, FastclusterGivesTheGroupsOfAgnes) {
    Workspace ws;
    if (!Load(ws, 40)) {
        GTEST_SKIP() << "../shared/data is absent";
    }
    const PanelSettings settings;  // Subsequences, Chant units, cutoff 15, limit 80
    BuildComparisonUnits(ws.analysis, ws.corpus, settings.units);
    ASSERT_TRUE(
        ComparePairs(ws.analysis, ws.corpus, ws.parameters, settings.metric, settings.SimilarCut)
            .Done());
    ASSERT_TRUE(commands::ClusterMatches(ws, ui, *server, settings).Ok());
    ASSERT_TRUE(ws.analysis.ClusterResults.allMembers.has_value());
    EXPECT_GT(ws.analysis.ClusterResults.allMembers->size(), 20u);
    EXPECT_GT(ws.analysis.ClusterLabels.size(), 200u);
    // Every group but those of tied merges is the same: with the ties broken by a
    // jitter far below any score step, the two give the same groups; without it, at most
    // one group in twenty differs.
    const auto compared = server->EvalValue(R"R(local({
        sets <- function(arr) sort(vapply(split(arr[, 2], arr[, 1]),
                                          function(m) paste(sort(m), collapse = " "), ""))
        ours <- sets(get(.tesselo_result_name)$arr)
        byAgnes <- sets(cluslis(xx, phr, shortname, lim, engine = "agnes")$arr)
        set.seed(3)
        xj <- xx
        up <- upper.tri(xj)
        xj[up] <- xj[up] + runif(sum(up), 0, 1e-6)
        jitterA <- sets(cluslis(xj, phr, shortname, lim, engine = "agnes")$arr)
        jitterF <- sets(cluslis(xj, phr, shortname, lim)$arr)
        c(identical(unname(jitterA), unname(jitterF)), length(ours),
          length(setdiff(ours, byAgnes)))
    }))R");
    ASSERT_TRUE(compared.has_value()) << server->LastErrorText();
    ASSERT_EQ(compared->numbers.size(), 3u);
    EXPECT_EQ(compared->numbers[0], 1) << "the tie-free groups differ";
    EXPECT_LE(compared->numbers[2] * 20, compared->numbers[1]);
}

// Ties between equal merges are broken the same way every time: the scores do not
// depend on how the pairs were spread over threads, and the tree builder takes equal
// input to the same tree, so one thread and every core give the same clusters.
TEST_F(GradualeClustering, TheClustersAreTheSameOnOneThreadAndOnEveryCore) {
    Workspace one;
    if (!Load(one, 40)) {
        GTEST_SKIP() << "../shared/data is absent";
    }
    Workspace every = one;
    const PanelSettings settings;
    std::vector<ClusterResultTables> results;
    for (auto [ws, threads] : {std::pair{&one, 1}, std::pair{&every, 0}}) {
        BuildComparisonUnits(ws->analysis, ws->corpus, settings.units);
        ASSERT_TRUE(ComparePairs(ws->analysis, ws->corpus, ws->parameters, settings.metric,
                                 settings.SimilarCut, threads)
                        .Done());
        ASSERT_TRUE(
            commands::ClusterMatches(*ws, ui, *server, settings, {.threads = threads}).Ok());
        ASSERT_TRUE(ws->analysis.ClusterResults.allMembers.has_value());
    }
    EXPECT_EQ(one.analysis.ClusterLabels, every.analysis.ClusterLabels);
    const auto rows = [](const ClusterTable& t) {
        std::vector<std::tuple<double, double, double>> out;
        for (const ClusterRow& r : t) {
            out.emplace_back(r.group, r.member, r.height);
        }
        return out;
    };
    EXPECT_EQ(rows(*one.analysis.ClusterResults.allMembers),
              rows(*every.analysis.ClusterResults.allMembers));
    EXPECT_EQ(rows(*one.analysis.ClusterResults.representatives),
              rows(*every.analysis.ClusterResults.representatives));
}

}  // namespace
}  // namespace tesselo::analysis
