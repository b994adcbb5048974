// The plots of a clustering drawn by R: both kinds of dendrogram, the heat map, and
// labels and names that reach R only as values.
#include "analysis/cluster_plots.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "analysis/clustering.h"
#include "analysis_fixtures.h"

namespace tesselo::analysis {
namespace {

// Clustered makes a finished clustering on the base fixture's R server and Drawn turns it into the
// bytes of one file; both report a failure and still return.
class ClusterPlotsTest : public testing::RTest {
protected:
    // A clustering of n items in families of `family` items (i and k alike when they
    // share i % families), labelled by `label`.
    AnalysisState Clustered(int n, int families, const std::string& label,
                            const std::string& name = "") {
        AnalysisState a;
        a.PairScores.Reset(n);
        for (int k = 1; k <= n; ++k) {
            a.PairScores.at(k, k) = 20;
            for (int i = 1; i < k; ++i) {
                // Within a family the scores run from 12 to 18 against self-scores of 20, so
                // divided by the root of the two self-scores they lie between 0.6 and 0.9, above
                // the cut of 0.5 used below. With 6 families, items 1 and 7 score 12 + 8 % 7 = 13,
                // or 0.65; items of different families score 0.
                a.PairScores.at(i, k) = i % families == k % families ? 12 + (i + k) % 7 : 0;
            }
        }
        for (int i = 1; i <= n; ++i) {
            a.ClusterLabels.push_back(label + std::to_string(i));
        }
        a.SingleChantName = name;
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_EQ(ClusterWithServer(*server, folders, a.PairScores, KeepScores::No, a.ClusterLabels,
                                    a.ClusterResults, name, 0.5, ui),
                  ClusterStatus::Done);
        return a;
    }

    std::string Drawn(const AnalysisState& a, const std::vector<ClusterPlot>& pages,
                      PlotFormat format) {
        std::string problem;
        const auto bytes = DrawClusterPlots(*server, a, pages, format, {11, 8.5, 100}, problem);
        EXPECT_TRUE(bytes.has_value()) << problem;
        return bytes.value_or("");
    }
};

int Pages(const std::string& pdf) {
    // The character after Page must not be an s, or the page tree's own /Type /Pages entry would
    // count as a page.
    const std::regex page("/Type /Page[^s]");
    return static_cast<int>(
        std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()));
}

TEST_F(ClusterPlotsTest, DrawsEveryItemOrTheTreeOfTheGroupsAndTheHeatMap) {
    // 40 items are drawn leaf by leaf, 300 as the tree of their groups.
    for (const int n : {40, 300}) {
        const AnalysisState a = Clustered(n, 6, "item ");
        ASSERT_TRUE(HasClusterPlots(a));
        const std::string pdf =
            Drawn(a, {ClusterPlot::Dendrogram, ClusterPlot::HeatMap}, PlotFormat::Pdf);
        EXPECT_EQ(pdf.substr(0, 5), "%PDF-") << n;
        EXPECT_EQ(Pages(pdf), 2) << n;
        for (const ClusterPlot plot : {ClusterPlot::Dendrogram, ClusterPlot::HeatMap}) {
            const std::string png = Drawn(a, {plot}, PlotFormat::Png);
            EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n") << n;
        }
    }
}

TEST_F(ClusterPlotsTest, LabelsAndNamesReachROnlyAsValues) {
    const std::filesystem::path touched = documents.path() / "touched";
    // Pasted into a single-quoted R string, this text would close the string and the call and run
    // file.create; the quotes, backslash and newline after it try other ways to break a literal.
    const std::string attack = "x'); file.create('" + touched.string() + "'); ('\" \\ \n";
    const AnalysisState a = Clustered(12, 3, attack, attack);
    for (const ClusterPlot plot : {ClusterPlot::Dendrogram, ClusterPlot::HeatMap}) {
        EXPECT_FALSE(Drawn(a, {plot}, PlotFormat::Png).empty());
    }
    EXPECT_FALSE(std::filesystem::exists(touched));
    // The drawing's own variables are gone from the workspace.
    const auto left = server->EvalValue(
        "length(ls(.GlobalEnv, all.names = TRUE, "
        "pattern = '^[.]tesselo_plot_'))");
    ASSERT_TRUE(left.has_value());
    // ls skips names that begin with a full stop unless all.names is TRUE, so without it the count
    // would be 0 even with variables left behind.
    EXPECT_EQ(left->numbers, std::vector<double>{0});
}

TEST_F(ClusterPlotsTest, WithoutAClusteringNothingIsDrawn) {
    AnalysisState none;
    std::string problem;
    EXPECT_FALSE(
        DrawClusterPlots(*server, none, {ClusterPlot::Dendrogram}, PlotFormat::Png, {}, problem));
    EXPECT_EQ(problem, "the last analysis made no clustering to plot");
}

TEST(PlotFormat, IsNamedByTheExtensionInAnyCase) {
    struct Case {
        const char* path;
        std::optional<PlotFormat> format;
    };
    // Only the extension of the last path part counts: a directory's .png is passed over, and a
    // name that is nothing but .png has no extension.
    const Case cases[] = {
        {"a.pdf", PlotFormat::Pdf},   {"dir.png/a.PDF", PlotFormat::Pdf},
        {"a b.Png", PlotFormat::Png}, {"a.svg", std::nullopt},
        {"pdf", std::nullopt},        {"a.pdf.txt", std::nullopt},
        {".png", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlotFormatOf(c.path), c.format) << c.path;
    }
}

}  // namespace
}  // namespace tesselo::analysis
