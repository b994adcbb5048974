#include "analysis/analysis_reports.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "analysis_fixtures.h"
#include "notation/recording_canvas.h"

namespace tesselo::analysis {
namespace {

using alignment::AlignmentPairs;
using notation::RecordedItem;
using notation::RecordingCanvas;
using testing::MakeChant;
using testing::MakeWorkspace;

std::vector<std::string> TextsOf(const RecordingCanvas& canvas) {
    std::vector<std::string> out;
    for (const RecordedItem& item : canvas.Texts()) {
        out.push_back(item.text);
    }
    return out;
}

int Count(const std::vector<std::string>& texts, const std::string& text) {
    return static_cast<int>(std::count(texts.begin(), texts.end(), text));
}

// Two units over one chant of six neumes, with the given match tables.
Workspace WithMatches(const std::vector<AlignmentPairs>& self,
                      const std::vector<AlignmentPairs>& pair) {
    Workspace ws = MakeWorkspace(
        3, {MakeChant("One", "O", {{"la", true, true, {1, 2, 3}}, {"le", true, true, {1, 2, 3}}})});
    AnalysisState& a = ws.analysis;
    a.UnitTable = {{1, 0, 3, 1, 0}, {1, 3, 3, 2, 0}};
    a.UnitLabels = {"Verse 1", "Verse 2"};
    a.AlignedUnitChants = {1, 1};
    a.PairMatches.Reset(2);
    a.MatchScores.Reset(2);
    a.MatchTablesMade = true;
    a.PairMatches.at(1, 1) = self;
    a.MatchScores.at(1, 1) = std::vector<double>(self.size(), 6);
    a.PairMatches.at(1, 2) = pair;
    a.MatchScores.at(1, 2) = std::vector<double>(pair.size(), 4.5);
    return ws;
}

TEST(PrintAlignedMatches, ASelfPairWithOnlyItsFirstMatchPrintsNothing) {
    Workspace ws = WithMatches({{{3, 3}, {2, 2}, {1, 1}}}, {});
    RecordingCanvas canvas = RecordingCanvas::Window();
    PrintAlignedMatches(ws.analysis, {ws.corpus, ws.catalogue},
                        notation::Destination::OnWindow(canvas), AlignedReportTitle("O"));
    EXPECT_EQ(canvas.Caption(), "Matching subsequences: Aligned print O");
    EXPECT_TRUE(canvas.Texts().empty());
}

TEST(PrintAlignedMatches, PrintsThePairLabelsScoresAndBothSides) {
    Workspace ws = WithMatches({}, {{{3, 6}, {2, 5}}});
    RecordingCanvas canvas = RecordingCanvas::Window();
    PrintAlignedMatches(ws.analysis, {ws.corpus, ws.catalogue},
                        notation::Destination::OnWindow(canvas), "t");
    const auto texts = canvas.Texts();
    ASSERT_GE(texts.size(), 4u);
    // The pair's line stands 300 above the pair's y (300 at the start).
    EXPECT_EQ(texts[0].text, "Verse 1");
    EXPECT_EQ(texts[0].y, 0);
    EXPECT_EQ(texts[1].text, "  compared with  ");
    EXPECT_EQ(texts[2].text, "Verse 2");
    const auto all = TextsOf(canvas);
    EXPECT_EQ(Count(all, "Similarity score: "), 1);
    EXPECT_EQ(Count(all, " 4.5 "), 1);
    // Side A: record 1 and position 2 in the margin; side B: record 2 and position 5.
    EXPECT_EQ(Count(all, " 2 "), 2);  // position 2 of side A, record 2 of side B
    EXPECT_EQ(Count(all, " 5 "), 1);
    EXPECT_EQ(Count(all, "la"), 1);
    EXPECT_EQ(Count(all, "le"), 1);
}

TEST(PrintAlignedMatches, OnThePrinterThePairsFollowTheTitle) {
    Workspace ws = WithMatches({}, {{{3, 6}, {2, 5}}});
    RecordingCanvas printer = RecordingCanvas::Printer();
    PrintAlignedMatches(ws.analysis, {ws.corpus, ws.catalogue},
                        notation::Destination::OnPrinter(printer), "the title");
    const auto texts = printer.Texts();
    const auto at = [&texts](const std::string& text) {
        const auto it = std::find_if(texts.begin(), texts.end(),
                                     [&text](const RecordedItem& t) { return t.text == text; });
        EXPECT_NE(it, texts.end()) << text;
        return it == texts.end() ? -1.0f : it->y;
    };
    const float title = at("the title");
    const float heading = at("  compared with  ");
    const float score = at("Similarity score: ");
    // Title, heading and score each on a line of their own, in this order down the page.
    const float line = printer.LineHeight();
    EXPECT_GE(heading, title + line) << "the heading stands above or on the title";
    EXPECT_GE(score, heading + line) << "the score overprints the heading";
    for (const RecordedItem& t : texts) {
        if (t.text != "the title") {
            EXPECT_GE(t.y, title + line) << t.text << " stands above or on the title";
        }
    }
}

TEST(PrintPairMatches, PrintsAMirroredMatchOnceAndAStartOnce) {
    // Matches 2 and 3 of the unit with itself are mirror images; 4 starts where 2 starts.
    Workspace ws = WithMatches(
        {{{3, 3}, {2, 2}, {1, 1}}, {{2, 3}, {1, 2}}, {{3, 2}, {2, 1}}, {{3, 3}, {1, 2}}}, {});
    RecordingCanvas canvas = RecordingCanvas::Window();
    float y = 300;
    PrintPairMatches({ws.corpus, ws.catalogue}, canvas, y, ws.analysis.PairMatches.at(1, 1), 1, 1,
                     ws.analysis.MatchScores.at(1, 1), true);
    EXPECT_EQ(Count(TextsOf(canvas), "Similarity score: "), 1);
    EXPECT_EQ(y, 300 + 1400 + 100 + canvas.LineHeight() * 2);
}

TEST(PrintPairMatches, StartsANewPageLowOnThePrinter) {
    Workspace ws = WithMatches({}, {{{3, 6}}});
    RecordingCanvas canvas = RecordingCanvas::Printer();
    canvas.CurrentY = 14801;
    float y = 14801;
    PrintPairMatches({ws.corpus, ws.catalogue}, canvas, y, ws.analysis.PairMatches.at(1, 2), 1, 1,
                     ws.analysis.MatchScores.at(1, 2), false);
    EXPECT_EQ(canvas.Page(), 2);
    const auto texts = canvas.Texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0].text, "Similarity score: ");
    EXPECT_EQ(texts[0].y, 500);
}

Workspace WithClusters(std::optional<ClusterTable> table) {
    Workspace ws = MakeWorkspace(3, {MakeChant("One", "O", {{"la", true, true, {1, 2, 3}}})});
    ws.analysis.UnitTable = {{1, 0, 2, 0, 0}, {1, 1, 2, 0, 0}};
    ws.analysis.ClusterResults.allMembers = std::move(table);
    return ws;
}

TEST(PrintClusters, PrintsTheTitleRuleAndHelveticaOnThePrinter) {
    Workspace ws = WithClusters(ClusterTable{{1, 1, 0.125}, {1, 2, 0.5}});
    RecordingCanvas canvas = RecordingCanvas::Printer();
    canvas.Font.Name = "Times New Roman";
    PrintClusters(ws.analysis, {ws.corpus, ws.catalogue}, notation::Destination::OnPrinter(canvas),
                  ClusterSlot::AllMembers, {"1-2", "2-3"}, "Clusters of matching subsequences O");
    const auto texts = canvas.Texts();
    ASSERT_GE(texts.size(), 7u);
    EXPECT_EQ(texts[0].text, "Clusters of matching subsequences O");
    EXPECT_EQ(texts[1].text, "============================");
    EXPECT_EQ(texts[2].text, kClusterHeightNote);  // under the two blank title lines
    EXPECT_EQ(texts[2].y, texts[1].y + 3 * canvas.LineHeight());
    EXPECT_EQ(texts[3].text, "Group no: ");
    EXPECT_EQ(texts[3].font.Name, "Helvetica");
    EXPECT_EQ(texts[3].y, texts[2].y + 2 * canvas.LineHeight());
    EXPECT_EQ(texts[4].text, " 1 ");
    EXPECT_EQ(texts[4].x, 14 * canvas.AverageCharWidth());  // the next print zone
    const auto all = TextsOf(canvas);
    EXPECT_EQ(Count(all, " .12 "), 1);  // one eighth, the half to the even digit
    EXPECT_EQ(Count(all, " .5 "), 1);
    EXPECT_EQ(Count(all, " height "), 2);
    EXPECT_EQ(canvas.EndedJobs(), 1);
}

TEST(PrintClusters, AnEmptySlotShowsOnlyItsTitle) {
    Workspace ws = WithClusters(std::nullopt);
    RecordingCanvas window = RecordingCanvas::Window();
    PrintClusters(ws.analysis, {ws.corpus, ws.catalogue}, notation::Destination::OnWindow(window),
                  ClusterSlot::AllMembers, {}, "Representative verses/phrases/chants ");
    EXPECT_EQ(window.Caption(), "Representative verses/phrases/chants ");
    EXPECT_TRUE(window.Texts().empty());
    RecordingCanvas printer = RecordingCanvas::Printer();
    PrintClusters(ws.analysis, {ws.corpus, ws.catalogue}, notation::Destination::OnPrinter(printer),
                  ClusterSlot::AllMembers, {}, "T");
    EXPECT_EQ(TextsOf(printer), (std::vector<std::string>{"T", "============================"}));
}

TEST(PrintClusters, SkipsRowsWhoseMemberIsNoLabel) {
    Workspace ws = WithClusters(ClusterTable{{1, 7, 0.1}, {1, 0, 0.1}, {1, 2, 0.25}});
    RecordingCanvas canvas = RecordingCanvas::Window();
    PrintClusters(ws.analysis, {ws.corpus, ws.catalogue}, notation::Destination::OnWindow(canvas),
                  ClusterSlot::AllMembers, {"1-2", "2-3"}, "T");
    const auto all = TextsOf(canvas);
    EXPECT_EQ(Count(all, " height "), 1);
    EXPECT_EQ(Count(all, "2-3"), 1);
}

TEST(PrintClusters, OnAWindowSaysWhatHeightIsAndLinksEachMemberToItsChant) {
    Workspace ws = WithClusters(ClusterTable{{1, 1, 0.125}, {1, 2, 0.5}, {1, 3, 0.5}});
    ws.analysis.UnitTable.push_back({1, 0, 3, 0, 0});  // the whole chant
    RecordingCanvas window = RecordingCanvas::Window();
    window.ScrollTo(0, 8000);
    PrintClusters(ws.analysis, {ws.corpus, ws.catalogue}, notation::Destination::OnWindow(window),
                  ClusterSlot::AllMembers, {"1-2", "2-3", "One"}, "T");
    EXPECT_EQ(window.ScrolledTo(), (notation::CanvasPoint{0, 0})) << "redrawn from the top";
    const auto texts = window.Texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0].text, kClusterHeightNote);
    EXPECT_EQ(texts[0].y, 0);

    // A stretch marks its neumes; the whole chant marks none.
    const auto& links = window.Links();
    ASSERT_EQ(links.size(), 3u);
    const std::vector<std::vector<int>> neumes{{1, 2}, {2, 3}, {}};
    for (std::size_t k = 0; k < links.size(); ++k) {
        EXPECT_EQ(links[k].source, notation::ReportLink::Source::LoadedChant);
        EXPECT_EQ(links[k].chant, 1);
        EXPECT_EQ(links[k].fullName, "One");
        EXPECT_EQ(links[k].neumes, neumes[k]);
        EXPECT_LT(links[k].top, links[k].bottom);
        if (k > 0) {
            EXPECT_EQ(links[k].top, links[k - 1].bottom) << "the members' bands meet";
        }
    }
    // Each band holds its member's label line.
    const char* const labels[] = {"1-2", "2-3", "One"};
    for (std::size_t k = 0; k < 3; ++k) {
        const auto at = std::find_if(texts.begin(), texts.end(),
                                     [&](const RecordedItem& t) { return t.text == labels[k]; });
        ASSERT_NE(at, texts.end()) << labels[k];
        EXPECT_EQ(notation::LinkAt(links, at->y), &links[k]) << labels[k];
    }
    EXPECT_EQ(notation::LinkAt(links, texts[0].y), nullptr) << "the note is no member";
}

TEST(ReportTitles, NameTheMetricFamilyAndTheChant) {
    EXPECT_EQ(ClustersReportTitle(Metric::Subsequences, "K"),
              "Clusters of matching subsequences K");
    EXPECT_EQ(ClustersReportTitle(Metric::AlignAll, ""), "Clusters of verses/phrases/chants ");
    EXPECT_EQ(RepresentativesReportTitle(Metric::FreeEnd, ""),
              "Representative verses/phrases/chants ");
    EXPECT_EQ(RepresentativesReportTitle(Metric::Subsequences, ""),
              "Representative matching subsequences ");
}

}  // namespace
}  // namespace tesselo::analysis
