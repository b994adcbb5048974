// Results one can act on: a click on a match or a cluster member opens its chant with
// its neumes marked, in the view the chant window last showed; the staff view marks
// the neume under a press.
#include <QAction>
#include <QCheckBox>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "commands/report_link_commands.h"
#include "commands/search_commands.h"
#include "corpus/chant_file.h"
#include "corpus/gabc_import.h"
#include "notation/ui/chant_window.h"
#include "notation/ui/text_report_window.h"
#include "shell/settings_panel.h"
#include "shell_fixture.h"
#include "statistics/r_statistics_server.h"

namespace tesselo::shell {
namespace {

using notation::ReportLink;

QPoint PixelOf(notation::ui::CanvasWindow& window, float xTwips, float yTwips) {
    const double s = window.Canvas().PixelsPerTwip() / window.Strip().devicePixelRatioF();
    return {static_cast<int>(std::lround(xTwips * s)), static_cast<int>(std::lround(yTwips * s))};
}

// A click in the middle of a link's band, as the user clicks a report line.
void Click(notation::ui::CanvasWindow& report, const ReportLink& link) {
    QTest::mouseClick(&report.Strip(), Qt::LeftButton, Qt::NoModifier,
                      PixelOf(report, 2000, (link.top + link.bottom) / 2));
}

// The numbers (from 1) of the chant window's marked entries.
std::vector<int> Marked(const Workspace& ws) {
    std::vector<int> marked;
    const auto& table = ws.chantWindow.DisplayedNeumes;
    for (std::size_t e = 0; e < table.size(); ++e) {
        if (table[e].Highlighted) {
            marked.push_back(static_cast<int>(e) + 1);
        }
    }
    return marked;
}

// The first link of a report whose band holds one match (the heading holds them all).
const ReportLink* FirstLine(const std::vector<ReportLink>& links) {
    return links.size() < 2 ? nullptr : &links[1];
}

class ReportLinksTest : public ShellTest {
protected:
    MainWindow& Started(std::unique_ptr<statistics::StatisticsServer> server = nullptr) {
        window = std::make_unique<MainWindow>(
            Folders{documents.path().string(), program.path().string()}, &ui, std::move(server));
        EXPECT_TRUE(window->Startup());
        return *window;
    }
    void OpenSample(const std::string& name, bool replace = false) {
        if (window->workspace().corpus.ChantCount() > 0) {
            ui.ExpectQuestion(corpus::kRetainQuestion, replace ? Answer::No : Answer::Yes);
        }
        ui.ExpectOpenFile(corpus::kChantFileFilter, (program.path() / "samples" / name).string());
        window->Action("MnuOpen")->trigger();
    }
    // Searches for neumes from..to of loaded chant c (their types), the report shown.
    void SearchFor(int c, int from, int to) {
        Workspace& ws = window->workspace();
        const corpus::ChantRecord& chant = ws.corpus.Chant(c);
        ws.search.SearchPattern.clear();
        for (int d = from; d <= to; ++d) {
            const auto type = chant.NeumeSeq.TypeIndexes[static_cast<std::size_t>(d - 1)];
            ws.search.SearchPattern.push_back(ws.catalogue.Types[static_cast<std::size_t>(type)]);
        }
        ws.search.PatternDefined = true;
        window->Action("MnuSearchPatt")->trigger();
    }
    notation::ui::TextReportWindow& MatchReport() { return *window->reportWindow(3); }
};

TEST_F(ReportLinksTest, ClickingAMatchOpensTheChantAsSearchedWithTheMatchMarked) {
    MainWindow& w = Started();
    OpenSample("antiphons.cht");
    ASSERT_TRUE(w.panel()->matches->isChecked());
    SearchFor(1, 2, 4);
    const auto& links = MatchReport().Links();
    const ReportLink* line = FirstLine(links);
    ASSERT_NE(line, nullptr) << "the search found the pattern where it came from";
    const std::size_t messages = ui.messages.size();

    const ReportLink clicked = *line;
    Click(MatchReport(), clicked);
    const Workspace& ws = w.workspace();
    EXPECT_EQ(Marked(ws), clicked.neumes);
    EXPECT_TRUE(w.chantWindow()->isVisible());
    EXPECT_EQ(w.chantWindow()->windowTitle().toStdString(), clicked.fullName);
    // The entries marked are the match's neumes of the chant as it was searched.
    const auto& kept = ws.search.SearchedChants[static_cast<std::size_t>(clicked.chant - 1)];
    ASSERT_NE(kept.whole, nullptr);  // the window keeps the chants its report opens
    const corpus::ChantRecord& searched = *kept.whole;
    for (const int d : clicked.neumes) {
        EXPECT_EQ(ws.chantWindow.DisplayedNeumes[static_cast<std::size_t>(d - 1)].Neume.TypeIndex,
                  searched.NeumeSeq.TypeIndexes[static_cast<std::size_t>(d - 1)]);
    }
    EXPECT_EQ(ui.messages.size(), messages);
    EXPECT_TRUE(w.Action("MnuReadPattern")->isEnabled());

    // The chant's heading marks all its matches.
    const ReportLink heading = links[0];
    Click(MatchReport(), heading);
    std::vector<int> all = heading.neumes;
    std::sort(all.begin(), all.end());
    EXPECT_EQ(Marked(ws), all);
    EXPECT_EQ(w.chantWindow()->Links().size(), 0u) << "the chant window has no links";

    // A search whose report is not drawn (here one that finds nothing) leaves the old
    // report on the window: its lines name chants the new results no longer hold, and
    // a click says so instead of opening another chant.
    w.panel()->matches->setChecked(false);
    Workspace& state = w.workspace();
    int unused = 0;
    for (int t = 1; t <= state.catalogue.TypeCount && unused == 0; ++t) {
        bool used = false;
        for (const corpus::ChantRecord& chant : state.corpus.Chants) {
            const auto& types = chant.NeumeSeq.TypeIndexes;
            used = used || std::find(types.begin(), types.end(), t) != types.end();
        }
        unused = used ? 0 : t;
    }
    ASSERT_NE(unused, 0) << "a neume type that no sample chant has";
    state.search.SearchPattern = {state.catalogue.Types[static_cast<std::size_t>(unused)]};
    w.Action("MnuSearchPatt")->trigger();
    ASSERT_EQ(ui.messages.back().text, commands::kNoMatchesFound);
    ASSERT_EQ(MatchReport().Links().size(), links.size()) << "the old report stays";
    const std::vector<int> before = Marked(ws);
    Click(MatchReport(), clicked);
    EXPECT_EQ(ui.messages.back().text,
              "The chant \"" + clicked.fullName +
                  "\" of this report is no longer at hand; run the report again to open it.");
    EXPECT_EQ(Marked(ws), before) << "the chant window stays as it was";
}

TEST_F(ReportLinksTest, OnStaffAPressMarksTheNoteUnderItAndAMatchOpensOnStaff) {
    MainWindow& w = Started();
    const std::string gabc = documents.Write(
        "signs.gabc",
        "name:Signs;\n%%\n(c4) Ad(f)te(fg) le(hg)va(ixhi)vi(h.) (;) Ky(hvGF)ri(fgwh)e(ho) "
        "lé(g~)i(f) (::)");
    ui.ExpectOpenFiles(corpus::kGabcFilter, {gabc});
    w.Action("MnuImportGabc")->trigger();
    w.Action("MnuDisplayStaff")->trigger();
    Workspace& ws = w.workspace();
    auto& table = ws.chantWindow.DisplayedNeumes;
    ASSERT_EQ(table.size(), ws.corpus.Chant(1).NeumeSeq.size());
    const std::vector<notation::DisplayedNeume> onStaff = table;

    // A press on the third neume's heads marks it; a second press unmarks it.
    notation::ui::ChantWindow& report = *w.chantWindow();
    const notation::NeumeBox box = table[2].Box;
    const QPoint inside = PixelOf(report, box.x + box.w / 2, box.y + box.h / 2);
    QTest::mouseClick(&report.Strip(), Qt::LeftButton, Qt::NoModifier, inside);
    EXPECT_EQ(Marked(ws), std::vector<int>{3});
    w.Action("MnuReadPattern")->trigger();
    ASSERT_EQ(ws.search.SearchPattern.size(), 1u);
    EXPECT_EQ(ws.search.SearchPattern[0].TypeIndex, ws.corpus.Chant(1).NeumeSeq.TypeIndexes[2]);
    QTest::mouseClick(&report.Strip(), Qt::LeftButton, Qt::NoModifier, inside);
    EXPECT_TRUE(Marked(ws).empty());
    // A drag from the second neume to the fourth marks the three.
    const auto centre = [&](std::size_t e) {
        const notation::NeumeBox& b = table[e].Box;
        return PixelOf(report, b.x + b.w / 2, b.y + b.h / 2);
    };
    QTest::mousePress(&report.Strip(), Qt::LeftButton, Qt::NoModifier, centre(1));
    QTest::mouseRelease(&report.Strip(), Qt::LeftButton, Qt::NoModifier, centre(3));
    EXPECT_EQ(Marked(ws), (std::vector<int>{2, 3, 4}));

    // The chant window last showed the staff view: a match opens there, its notes marked.
    SearchFor(1, 3, 5);
    const ReportLink* line = FirstLine(MatchReport().Links());
    ASSERT_NE(line, nullptr);
    const ReportLink clicked = *line;
    Click(MatchReport(), clicked);
    EXPECT_EQ(Marked(ws), clicked.neumes);
    for (std::size_t e = 0; e < table.size(); ++e) {
        EXPECT_EQ(table[e].Box, onStaff[e].Box) << "entry " << e + 1 << " drawn on staff";
    }
    EXPECT_EQ(ws.chantWindow.LastView, notation::ChantView::Staff);

    // After Display (the neume view) a match opens in the neume view.
    w.Action("MnuDisplay")->trigger();
    Click(MatchReport(), clicked);
    EXPECT_EQ(Marked(ws), clicked.neumes);
    // The neume view's boxes are the 400-twip squares of its glyphs.
    const notation::NeumeBox glyph = table[static_cast<std::size_t>(clicked.neumes[0] - 1)].Box;
    EXPECT_EQ(glyph.w, 400);
    EXPECT_EQ(glyph.h, 400);
    EXPECT_NE(glyph, onStaff[static_cast<std::size_t>(clicked.neumes[0] - 1)].Box);
    EXPECT_EQ(ws.chantWindow.LastView, notation::ChantView::Neumes);
}

TEST_F(ReportLinksTest, ClickingAClusterMemberOpensItsChantWithTheStretchMarked) {
    MainWindow& w = Started(statistics::MakeEmbeddedR());
    for (const char* sample : {"antiphons.cht", "hymns.cht", "psalms.cht"}) {
        OpenSample(sample);
    }
    w.panel()->Subseq->setChecked(true);
    w.panel()->allsub->setChecked(true);
    w.Action("MnuRequest")->trigger();
    notation::ui::TextReportWindow& clusters = *w.reportWindow(1);
    ASSERT_FALSE(clusters.Links().empty()) << ::testing::PrintToString(ui.MessageTexts());
    const ReportLink member = clusters.Links().front();
    EXPECT_EQ(member.source, ReportLink::Source::LoadedChant);
    ASSERT_FALSE(member.neumes.empty()) << "a matching subsequence is a stretch of its chant";
    const std::size_t messages = ui.messages.size();

    Click(clusters, member);
    const Workspace& ws = w.workspace();
    EXPECT_EQ(Marked(ws), member.neumes);
    EXPECT_EQ(w.chantWindow()->windowTitle().toStdString(), member.fullName);
    EXPECT_EQ(ui.messages.size(), messages);

    // Once other chants replace them, the member's chant is not there to open.
    OpenSample("psalms.cht", /*replace=*/true);
    if (ws.corpus.ChantCount() >= member.chant &&
        ws.corpus.Chant(member.chant).FullName == member.fullName) {
        GTEST_SKIP() << "the member's chant is at the same place in the other file";
    }
    Click(clusters, member);
    ASSERT_EQ(ui.messages.size(), messages + 1);
    EXPECT_NE(ui.messages.back().text.find(member.fullName), std::string::npos);
}

}  // namespace
}  // namespace tesselo::shell
