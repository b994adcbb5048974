#include <QLabel>
#include <QRadioButton>
#include <QStatusBar>
#include <QTableView>

#include "corpus/chant_file.h"
#include "shell/settings_panel.h"
#include "shell/status_summary.h"
#include "shell_fixture.h"

namespace tesselo::shell {
namespace {

corpus::Corpus CorpusOf(int chants) {
    corpus::Corpus corpus;
    corpus.Chants.resize(static_cast<std::size_t>(chants));
    return corpus;
}

TEST(StatusSummary, SaysInAFewWordsWhatIsLoadedChosenAndFound) {
    EXPECT_EQ(ChantsStatus(CorpusOf(0), 0), "no chants loaded");
    EXPECT_EQ(ChantsStatus(CorpusOf(1), 0), "1 chant, all selected");
    EXPECT_EQ(ChantsStatus(CorpusOf(424), 0), "424 chants, all selected");
    EXPECT_EQ(ChantsStatus(CorpusOf(424), 3), "424 chants, 3 selected");
    EXPECT_EQ(ChantsStatus(CorpusOf(4), 4), "4 chants, all selected");

    PanelSettings panel;
    EXPECT_EQ(MetricStatus(panel), "Subseqences, chant units");
    panel.metric = Metric::FreeEnd;
    panel.units = Units::Phrase;
    EXPECT_EQ(MetricStatus(panel), "Free end, phrase units");
    panel.basis = Basis::Melody;
    EXPECT_EQ(MetricStatus(panel), "Free end, phrase units, melody");

    search::SearchState search;
    EXPECT_EQ(SearchStatus(search), "no matches");
    search.MatchFound = {true, false, true};
    search.ChantMatches = {{{{1, 1}}}, {}, {{{1, 2}}, {{1, 5}}}};
    EXPECT_EQ(SearchStatus(search), "2 chants with matches (3 matches)");

    analysis::AnalysisState analysis;
    EXPECT_EQ(AnalysisStatus(analysis), "no clusters");
    analysis.ClusterLabels = {"a", "b", "c", "d", "e"};
    analysis.ClusterResults.allMembers =
        analysis::ClusterTable{{1, 1, 0}, {1, 2, 0}, {2, 4, 0.1}, {2, 5, 0.2}};
    EXPECT_EQ(AnalysisStatus(analysis), "2 clusters of 5 items");
}

TEST_F(ShellTest, TheStatusBarFollowsTheChantsTheSelectionAndTheMetric) {
    MainWindow& w = Window();
    ASSERT_TRUE(w.Startup());
    auto* chants = w.statusBar()->findChild<QLabel*>("ChantsStatus");
    auto* metric = w.statusBar()->findChild<QLabel*>("MetricStatus");
    auto* file = w.statusBar()->findChild<QLabel*>("FileStatus");
    ASSERT_TRUE(chants && metric && file);
    EXPECT_EQ(chants->text(), "no chants loaded");
    EXPECT_EQ(metric->text(), "Subseqences, chant units");

    const std::string sample = (program.path() / "samples" / "antiphons.cht").string();
    ui.ExpectOpenFile(corpus::kChantFileFilter, sample);
    w.Action("MnuOpen")->trigger();
    EXPECT_EQ(chants->text(), "4 chants, all selected");
    EXPECT_EQ(file->text(), "antiphons.cht");

    w.chantList()->selectRow(1);
    EXPECT_EQ(chants->text(), "4 chants, 1 selected");
    w.panel()->Verse->setChecked(true);
    EXPECT_EQ(metric->text(), "Subseqences, verse units");
}

}  // namespace
}  // namespace tesselo::shell
