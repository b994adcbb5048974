// The chant window's drawing follows the window: a resize or a zoom draws the chants
// shown again at the new width, and marking goes on working on the new layout.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include "../notation_fixtures.h"
#include "commands/chant_commands.h"
#include "commands/report_link_commands.h"
#include "corpus/chant_structure.h"
#include "notation/ui/canvas_zoom.h"
#include "notation/ui/chant_window.h"
#include "notation/ui/text_report_window.h"
#include "testing/scripted_ui.h"

namespace tesselo::notation::ui {
namespace {

using notation::testing::Chant;
using notation::testing::Record;

// A chant window wired to a workspace as the main window wires it, showing a chant
// of 60 neumes in two verse records.
class ShownChant : public ::testing::Test {
protected:
    ShownChant()
        : ws(notation::testing::WorkspaceWith(
              {Chant("Long", {Record("la", 30, true), Record("lo", 30, false, true)})})) {
        window.hooks.canRedraw = [this] { return commands::CanRedrawChantWindow(ws); };
        window.hooks.redraw = [this] { commands::RedrawChantWindow(ws, window); };
        window.AttachHighlighting(ws.chantWindow);
        window.SetZoom(1);
        window.resize(700, 500);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.FitCanvas();
        commands::DisplayChant(ws, ui, PanelSettings{}, window);
    }

    const std::vector<DisplayedNeume>& Neumes() const { return ws.chantWindow.DisplayedNeumes; }

    // The neumes on the first line of the drawing.
    int FirstLine() const {
        int n = 0;
        for (const DisplayedNeume& e : Neumes()) {
            n += e.Y == Neumes().front().Y;
        }
        return n;
    }

    // The middle of entry e's box, in the canvas widget's pixels.
    QPoint Middle(int e) const {
        const NeumeBox& box = Neumes()[static_cast<std::size_t>(e - 1)].Box;
        return window.Strip().ToPixels(box.x + box.w / 2, box.y + box.h / 2).toPoint();
    }

    void Click(int e) {
        window.ScrollArea().ensureVisible(Middle(e).x(), Middle(e).y());
        QTest::mouseClick(&window.Strip(), Qt::LeftButton, Qt::NoModifier, Middle(e));
    }

    // Whether the corner of entry e's box, where its glyph does not reach, is inverted.
    bool BoxInverted(int e) const {
        const NeumeBox& box = Neumes()[static_cast<std::size_t>(e - 1)].Box;
        const double s = window.Canvas().PixelsPerTwip();
        const QImage image = window.Canvas().Image();
        return qGray(image.pixel(static_cast<int>((box.x + 10) * s),
                                 static_cast<int>((box.y + 10) * s))) < 128;
    }

    Workspace ws;
    tesselo::testing::ScriptedUi ui;
    ChantWindow window;
};

TEST_F(ShownChant, TheLinesFollowTheWindowWidthAfterAPauseAndTheMarksStay) {
    ASSERT_EQ(Neumes().size(), 60u);
    EXPECT_EQ(window.Canvas().Width(), window.FittingWidth());
    const int narrow = FirstLine();
    Click(3);
    ASSERT_TRUE(Neumes()[2].Highlighted);

    window.resize(1400, 500);
    QApplication::processEvents();
    EXPECT_EQ(FirstLine(), narrow) << "a drag is drawn once, after the pause";
    QTest::qWait(ChantWindow::kReflowPause + 200);
    EXPECT_EQ(window.Canvas().Width(), window.FittingWidth());
    EXPECT_GT(FirstLine(), narrow);
    ASSERT_EQ(Neumes().size(), 60u);
    EXPECT_TRUE(Neumes()[2].Highlighted) << "a mark survives the new layout";
    EXPECT_TRUE(BoxInverted(3));
    EXPECT_FALSE(BoxInverted(4));
    // Every neume stands inside the drawing's width.
    for (const DisplayedNeume& e : Neumes()) {
        EXPECT_LE(e.Box.x + e.Box.w, window.Canvas().Width());
    }

    // A press on the new layout marks the neume under it, also one that moved lines.
    Click(40);
    EXPECT_EQ(ws.chantWindow.PressedIndex, 40);
    EXPECT_TRUE(Neumes()[39].Highlighted);
    EXPECT_EQ(commands::CanRedrawChantWindow(ws), true);

    // A window narrower than the margins allow gets the narrowest drawing and scrolls.
    window.resize(150, 500);
    window.Reflow();
    EXPECT_EQ(window.Canvas().Width(), ChantWindow::kMinimumWidth);
    EXPECT_TRUE(Neumes()[39].Highlighted);
}

TEST_F(ShownChant, ChantsThatNoLongerStandInTheCorpusAreNotDrawnAgain) {
    const int before = FirstLine();
    const float width = window.Canvas().Width();
    commands::ForgetChantWindowContent(ws);
    window.resize(1400, 500);
    window.Reflow();
    EXPECT_EQ(window.Canvas().Width(), width) << "the drawing stays as it is";
    EXPECT_EQ(FirstLine(), before);
    Click(2);
    EXPECT_TRUE(Neumes()[1].Highlighted) << "and its marking too";
}

// A chant opened from a cluster report is one of the corpus: it re-flows with its marks.
// One opened from the match report is the copy the search kept, which the window does
// not draw again.
TEST_F(ShownChant, AChantOpenedFromAReportReflowsOnlyWhenItIsAChantOfTheCorpus) {
    corpus::BuildChantStructure(ws.corpus.Chants[0]);  // a link's neumes are chant positions
    notation::ReportLink link{.source = notation::ReportLink::Source::LoadedChant,
                              .chant = 1,
                              .fullName = ws.corpus.Chant(1).FullName,
                              .neumes = {5, 6}};
    commands::OpenLinkedChant(ws, ui, link, window);
    ASSERT_TRUE(Neumes()[4].Highlighted);
    const int narrow = FirstLine();
    window.resize(1400, 500);
    window.Reflow();
    EXPECT_GT(FirstLine(), narrow);
    EXPECT_TRUE(Neumes()[4].Highlighted && Neumes()[5].Highlighted);
    EXPECT_TRUE(BoxInverted(5));

    ws.search.SearchedChants = {
        search::KeepSearchedChant(ws.corpus.Chant(1), {}, search::KeptChants::Whole)};
    ws.search.MatchFound = {true};
    link.source = notation::ReportLink::Source::SearchedChant;
    commands::OpenLinkedChant(ws, ui, link, window);
    ASSERT_TRUE(Neumes()[4].Highlighted);
    EXPECT_FALSE(commands::CanRedrawChantWindow(ws));
}

TEST_F(ShownChant, ZoomKeysAndCtrlWheelChangeTheScaleCtrl0RestoresItAndMarkingStillHits) {
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.setFocus();
    ASSERT_TRUE(window.ScrollArea().hasFocus()) << "the canvas takes the focus for its window";
    QSignalSpy changes(&window, &CanvasWindow::zoomChanged);
    const double pixels = window.Strip().PixelsPerTwip();
    const int line = FirstLine();

    QTest::keyClick(&window, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(window.Zoom(), 1.25);
    EXPECT_DOUBLE_EQ(window.Strip().PixelsPerTwip(), pixels * 1.25);
    EXPECT_LT(FirstLine(), line) << "larger neumes, fewer to a line";
    EXPECT_EQ(window.Canvas().Width(), window.FittingWidth());
    QTest::keyClick(&window, Qt::Key_Minus, Qt::ControlModifier);
    QTest::keyClick(&window, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(window.Zoom(), 0.75);
    EXPECT_GT(FirstLine(), line);

    QWheelEvent up(QPointF(50, 50), window.ScrollArea().viewport()->mapToGlobal(QPointF(50, 50)),
                   QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase,
                   false);
    QApplication::sendEvent(window.ScrollArea().viewport(), &up);
    EXPECT_DOUBLE_EQ(window.Zoom(), 1);

    QTest::keyClick(&window, Qt::Key_0, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(window.Zoom(), window.DefaultZoom());
    ASSERT_EQ(changes.size(), 5);
    EXPECT_DOUBLE_EQ(changes.back().at(0).toDouble(), window.DefaultZoom());

    Click(17);
    EXPECT_EQ(ws.chantWindow.PressedIndex, 17);
    EXPECT_TRUE(Neumes()[16].Highlighted);
    EXPECT_TRUE(BoxInverted(17));
}

TEST(ReportWindowZoom, ScalesTheDrawingAndKeepsItsWidthInTwips) {
    TextReportWindow window;
    window.SetZoom(1);
    window.Canvas().CurrentY = 500;
    window.Canvas().PrintItems({"Search for pattern matches"});
    const QImage small = window.Canvas().Image();
    window.SetZoom(2);
    EXPECT_EQ(window.Canvas().Width(), kTextReportWidth);
    EXPECT_NEAR(window.Canvas().Image().width(), 2 * small.width(), 1);
    window.SetZoom(1);
    EXPECT_EQ(window.Canvas().Image(), small) << "the same drawing at the same zoom";
    window.SetZoom(100);
    EXPECT_EQ(window.Zoom(), kLargestZoom);
}

TEST(SteppedZoom, GoesToTheNextStepOnEitherSide) {
    struct Case {
        double zoom;
        int steps;
        double expected;
    };
    for (const Case& c : {Case{1, 1, 1.25}, Case{1, -1, 0.75}, Case{1.1, 1, 1.25}, Case{1.1, -1, 1},
                          Case{2.25, 2, 2.75}, Case{6, 1, 6}, Case{0.5, -1, 0.5}, Case{0.1, 1, 0.5},
                          Case{9, -1, 6}}) {
        EXPECT_DOUBLE_EQ(SteppedZoom(c.zoom, c.steps), c.expected) << c.zoom << " " << c.steps;
    }
}

TEST(DefaultZoom, MakesTheGivenHeightAsTallAsALineOfText) {
    QFont font = QApplication::font();
    font.setPixelSize(16);
    const double line = QFontMetricsF(font).height();
    // 15 twips are a pixel at 96 dpi (the offscreen screen's).
    EXPECT_DOUBLE_EQ(DefaultZoom(font, static_cast<float>(line * 15)), 1);
    EXPECT_DOUBLE_EQ(DefaultZoom(font, static_cast<float>(line * 15 / 2)), 2);
    EXPECT_DOUBLE_EQ(DefaultZoom(font, 1), 4) << "within the steps";
}

}  // namespace
}  // namespace tesselo::notation::ui
