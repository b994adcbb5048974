#include <gtest/gtest.h>

#include <algorithm>

#include "analysis/pairwise_comparison.h"
#include "analysis_fixtures.h"
#include "commands/analysis_commands.h"
#include "corpus/chant_structure.h"
#include "corpus/melodic_sequence.h"
#include "notation/recording_canvas.h"

namespace tesselo::analysis {
namespace {

using commands::PrintAnalysis;
using commands::Request;

using notation::RecordingCanvas;
using testing::MakeChant;
using testing::MakeWorkspace;

class RequestTest : public testing::RTest {
protected:
    Workspace ws = MakeWorkspace(
        3, {MakeChant("First", "F", {{"a", true, true, {1, 2, 3}}, {"b", true, true, {1, 2, 3}}}),
            MakeChant("Second", "S", {{"a", true, true, {1, 2, 3}}})});
    RecordingCanvas aligned = RecordingCanvas::Window(9924, 9636);
    RecordingCanvas all = RecordingCanvas::Window(9924, 9636);
    RecordingCanvas representatives = RecordingCanvas::Window(9924, 9636);

    void Run(const PanelSettings& settings) {
        ws.folders = folders;
        Request(ws, ui, *server, settings, {aligned, all, representatives}, {.threads = 2});
    }
};

TEST_F(RequestTest, SubsequencesShowsTheThreeReportsAndEnablesPrintAnalysis) {
    PanelSettings settings;
    settings.SimilarCut = 2;
    Run(settings);
    EXPECT_TRUE(ui.messages.empty()) << ui.messages[0].text;
    EXPECT_EQ(ui.events.front(), "busy");
    // The busy state is left last, after the menus changed.
    ASSERT_GE(ui.events.size(), 2u);
    EXPECT_EQ(ui.events[ui.events.size() - 2], "menus");
    EXPECT_EQ(ui.events.back(), "idle");
    EXPECT_TRUE(aligned.Visible());
    EXPECT_EQ(aligned.Caption(), "Matching subsequences: Aligned print ");
    EXPECT_TRUE(all.Visible());
    EXPECT_EQ(all.Caption(), "Clusters of matching subsequences ");
    EXPECT_TRUE(representatives.Visible());
    EXPECT_EQ(representatives.Caption(), "Representative matching subsequences ");
    EXPECT_TRUE(ws.menus.PrintAnalysis);
    // The chants share the formula 1 2 3 three times: three stretches, one group.
    ASSERT_TRUE(ws.analysis.ClusterResults.allMembers.has_value());
    EXPECT_EQ(ws.analysis.ClusterLabels, (std::vector<std::string>{"F/1-3", "F/4-6", "S/1-3"}));
    EXPECT_EQ(ws.analysis.ClusterResults.allMembers->size(), 3u);
}

// A request whose comparison cannot run says why, names the step and leaves the last
// analysis whole; a request cancelled at its first report does the same.
TEST_F(RequestTest, AComparisonThatCannotRunLeavesTheLastAnalysis) {
    PanelSettings settings;
    settings.SimilarCut = 2;
    Run(settings);
    ASSERT_TRUE(ws.analysis.ClusterResults.allMembers.has_value());
    const AnalysisState before = ws.analysis;
    ws.corpus.Chant(2).NeumeSeq.TypeIndexes.assign(kMaxUnitNeumes + 1, 1);
    ws.folders = folders;
    const auto outcome = Request(ws, ui, *server, settings, {aligned, all, representatives});
    EXPECT_EQ(outcome.failedStep, "comparison");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("up to 10000 neumes"), std::string::npos);
    EXPECT_EQ(ws.analysis.UnitTable, before.UnitTable);
    EXPECT_EQ(ws.analysis.PairScores.cells, before.PairScores.cells);
    EXPECT_EQ(ws.analysis.ClusterLabels, before.ClusterLabels);
    EXPECT_EQ(ui.events.back(), "idle");
}

// Chants load without their melodic sequences: a request on Melody builds them, also for
// a chant added after the last request, and keeps them.
TEST_F(RequestTest, AMelodyRequestBuildsTheMelodicSequencesOfEveryChant) {
    const auto built = [&] {
        return std::all_of(
            ws.corpus.Chants.begin(), ws.corpus.Chants.end(), [](const corpus::ChantRecord& c) {
                return corpus::HasMelodicSequence(c) && c.MelodySeq == corpus::MelodicSequenceOf(c);
            });
    };
    ASSERT_FALSE(built());
    PanelSettings settings;
    settings.metric = Metric::AlignAll;
    settings.basis = Basis::Neumes;
    Run(settings);
    EXPECT_FALSE(built()) << "the Neumes basis reads none";
    settings.basis = Basis::Melody;
    Run(settings);
    EXPECT_TRUE(ui.messages.empty()) << ui.messages[0].text;
    EXPECT_TRUE(built());
    ws.corpus.Chants.push_back(MakeChant("Third", "T", {{"a", true, true, {3, 2, 1}}}));
    ASSERT_FALSE(built());
    Run(settings);
    EXPECT_TRUE(built());
    EXPECT_EQ(ws.analysis.UnitTable.size(), 3u);
}

TEST_F(RequestTest, AlignAllMakesNoAlignedPrint) {
    PanelSettings settings;
    settings.metric = Metric::AlignAll;
    settings.units = Units::Verse;
    Run(settings);
    EXPECT_FALSE(aligned.Visible());
    EXPECT_TRUE(all.Visible());
    EXPECT_EQ(all.Caption(), "Clusters of verses/phrases/chants ");
    EXPECT_EQ(ws.analysis.ClusterLabels, (std::vector<std::string>{"F/1", "F/2", "S/1"}));
}

TEST_F(RequestTest, WithEveryReportClearedNothingIsShownAndNothingPrinted) {
    PanelSettings settings;
    settings.allsub = settings.repsub = settings.Alignprint = false;
    settings.SimilarCut = 2;
    Run(settings);
    EXPECT_FALSE(aligned.Visible() || all.Visible() || representatives.Visible());
    EXPECT_TRUE(ws.analysis.ClusterResults.allMembers.has_value());  // computed all the same
    ui.ExpectPrinterSetup(false);
    RecordingCanvas printer = RecordingCanvas::Printer();
    int jobs = 0;
    PrintAnalysis(ws, ui, settings, [&]() -> notation::Canvas& {
        ++jobs;
        return printer;
    });
    EXPECT_EQ(jobs, 0);
}

TEST_F(RequestTest, PrintAnalysisPrintsEachReportAsAJobOfItsOwnEvenAfterACancel) {
    PanelSettings settings;
    settings.SimilarCut = 2;
    Run(settings);
    ui.ExpectPrinterSetup(false);
    std::vector<std::unique_ptr<RecordingCanvas>> made;
    PrintAnalysis(ws, ui, settings, [&]() -> notation::Canvas& {
        made.push_back(std::make_unique<RecordingCanvas>(RecordingCanvas::Kind::Printer,
                                                         notation::kPdfPrintableWidth, 0.0f));
        return *made.back();
    });
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[0]->Texts()[0].text, "Matching subsequences: Aligned print ");
    EXPECT_EQ(made[1]->Texts()[0].text, "Clusters of matching subsequences ");
    EXPECT_EQ(made[2]->Texts()[0].text, "Representative matching subsequences ");
    for (const auto& job : made) {
        EXPECT_EQ(job->EndedJobs(), 1);
    }
}

TEST_F(RequestTest, AnAlignAllRequestDoesNotPrintAnEarlierRequestsMatches) {
    PanelSettings settings;
    settings.SimilarCut = 2;
    Run(settings);
    settings.metric = Metric::AlignAll;
    Run(settings);
    settings.metric = Metric::Subsequences;
    settings.allsub = settings.repsub = false;
    ui.ExpectPrinterSetup(true);
    RecordingCanvas job = RecordingCanvas::Printer();
    PrintAnalysis(ws, ui, settings, [&]() -> notation::Canvas& { return job; });
    EXPECT_EQ(job.EndedJobs(), 1);
    for (const auto& item : job.Texts()) {
        EXPECT_NE(item.text, "Similarity score: ");
    }
}

}  // namespace
}  // namespace tesselo::analysis
