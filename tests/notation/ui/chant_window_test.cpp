#include "notation/ui/chant_window.h"

#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "notation/canvas_sizes.h"
#include "notation/page_flow.h"
#include "notation/report_frame.h"
#include "notation/ui/text_report_window.h"

namespace tesselo::notation::ui {
namespace {

QPoint PixelOf(CanvasWindow& window, float xTwips, float yTwips) {
    const double s = window.Canvas().PixelsPerTwip() / window.Strip().devicePixelRatioF();
    return {static_cast<int>(std::lround(xTwips * s)), static_cast<int>(std::lround(yTwips * s))};
}

TEST(ChantWindow, MarksNeumesUnderPressAndDragAndInvertsTheirBoxes) {
    ChantWindow window;
    ChantWindowState state;
    for (int k = 0; k < 4; ++k) {
        DisplayedNeume entry;
        entry.X = 400.0f + 400.0f * static_cast<float>(k);
        entry.Y = 750;
        state.DisplayedNeumes.push_back(entry);
    }
    window.AttachHighlighting(state);
    const QImage blank = window.Canvas().Image().copy();

    QTest::mousePress(&window.Strip(), Qt::LeftButton, Qt::NoModifier, PixelOf(window, 810, 760));
    EXPECT_EQ(state.PressedIndex, 2);
    EXPECT_TRUE(state.DisplayedNeumes[1].Highlighted);
    QTest::mouseRelease(&window.Strip(), Qt::LeftButton, Qt::NoModifier,
                        PixelOf(window, 1590, 740));
    EXPECT_FALSE(state.DisplayedNeumes[0].Highlighted);
    EXPECT_TRUE(state.DisplayedNeumes[2].Highlighted);
    EXPECT_TRUE(state.DisplayedNeumes[3].Highlighted);
    // The box of neume 3 (drawn at 1200, 750) is inverted: white turned black.
    const QImage& image = window.Canvas().Image();
    const double s = window.Canvas().PixelsPerTwip();
    EXPECT_EQ(qGray(image.pixel(static_cast<int>(1300 * s), static_cast<int>(800 * s))), 0);
    EXPECT_EQ(qGray(image.pixel(static_cast<int>(200 * s), static_cast<int>(800 * s))), 255);
    EXPECT_NE(image, blank);
}

TEST(ChantWindow, ScrollsOverTheWholeCanvasAsItGrows) {
    ChantWindow window;
    window.show();
    EXPECT_EQ(window.objectName(), "report");
    EXPECT_EQ(window.Canvas().Width(), kChantWindowWidth);
    EXPECT_EQ(window.Canvas().Height(), kChantWindowHeight);
    QScrollBar* bar = window.ScrollArea().verticalScrollBar();
    QCoreApplication::processEvents();
    const int before = bar->maximum();
    EXPECT_GT(before, 0) << "the chant window is taller than its view from the start";
    GrowCanvas(window.Canvas(), 60000);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.Strip().height(),
              window.Canvas().Image().height() / window.Strip().devicePixelRatioF());
    EXPECT_GT(bar->maximum(), before);
    EXPECT_GE(bar->maximum() + window.ScrollArea().viewport()->height(), window.Strip().height());
}

TEST(TextReportWindow, ARedrawnReportStartsAtTheTopAndItsLinksAnswerClicks) {
    TextReportWindow window;
    window.resize(600, 400);
    window.show();
    GrowCanvas(window.Canvas(), 60000);
    QCoreApplication::processEvents();
    QScrollBar* bar = window.ScrollArea().verticalScrollBar();
    bar->setValue(bar->maximum());
    ASSERT_GT(bar->value(), 0);
    BeginReport(Destination::OnWindow(window), "Again", {});
    EXPECT_EQ(bar->value(), 0);

    // A press in a link's band reports that link; one outside reports nothing.
    window.SetLinks({{.chant = 2, .fullName = "Two", .neumes = {3}, .top = 300, .bottom = 900}});
    std::vector<ReportLink> clicked;
    QObject::connect(&window, &CanvasWindow::linkClicked,
                     [&](const ReportLink& link) { clicked.push_back(link); });
    QTest::mouseClick(&window.Strip(), Qt::LeftButton, Qt::NoModifier, PixelOf(window, 500, 1000));
    EXPECT_TRUE(clicked.empty());
    QTest::mouseClick(&window.Strip(), Qt::LeftButton, Qt::NoModifier, PixelOf(window, 500, 600));
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0].fullName, "Two");
    // The pointer is a hand over the band only.
    QTest::mouseMove(&window.Strip(), PixelOf(window, 500, 600));
    EXPECT_EQ(window.Strip().cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(&window.Strip(), PixelOf(window, 500, 1000));
    EXPECT_EQ(window.Strip().cursor().shape(), Qt::ArrowCursor);
    QTest::mouseMove(&window.Strip(), PixelOf(window, 500, 600));
    window.SetLinks({});
    EXPECT_EQ(window.Strip().cursor().shape(), Qt::ArrowCursor);
}

TEST(CanvasWindows, LiveInTheAreaWithAFixedBorderAndFollowTheirCanvas) {
    QMdiArea area;
    area.resize(1200, 900);
    area.show();
    auto* report = new ChantWindow;
    auto* report1 = new TextReportWindow;
    QMdiSubWindow* chantFrame = AddCanvasSubWindow(area, report);
    QMdiSubWindow* reportFrame = AddCanvasSubWindow(area, report1);
    EXPECT_FALSE(chantFrame->isVisible()) << "made hidden";
    EXPECT_EQ(report1->objectName(), "report1");
    EXPECT_EQ(report1->Canvas().Width(), kTextReportWidth);
    EXPECT_EQ(report1->Canvas().Height(), kTextReportHeight);
    for (QMdiSubWindow* frame : {chantFrame, reportFrame}) {
        EXPECT_NE(frame->minimumSize(), frame->maximumSize()) << "a resizable border";
        EXPECT_TRUE(frame->windowFlags() & Qt::WindowMinimizeButtonHint);
        EXPECT_TRUE(frame->windowFlags() & Qt::WindowMaximizeButtonHint);
    }
    EXPECT_GE(reportFrame->width(), report1->Strip().width())
        << "the report's whole width is in view";

    // The chant window's drawing is made as wide as its view when it shows.
    chantFrame->show();
    EXPECT_TRUE(report->FitCanvas());
    EXPECT_LE(report->Strip().width(), report->ScrollArea().viewport()->width());
    EXPECT_GE(report->Strip().width(), report->ScrollArea().viewport()->width() - 1);
    chantFrame->hide();

    report1->SetCaption("Search for pattern matches");
    report1->Show();
    EXPECT_TRUE(reportFrame->isVisible());
    EXPECT_EQ(reportFrame->windowTitle(), "Search for pattern matches");
    EXPECT_EQ(area.activeSubWindow(), reportFrame);
    report->SetCaption("Kyrie");
    report->Show();
    EXPECT_EQ(area.activeSubWindow(), chantFrame);
    report1->Hide();
    EXPECT_FALSE(reportFrame->isVisible());

    chantFrame->close();
    EXPECT_FALSE(chantFrame->isVisible());
    EXPECT_EQ(area.subWindowList().size(), 2) << "closing only hides";
    report->Show();
    EXPECT_TRUE(chantFrame->isVisible());
}

}  // namespace
}  // namespace tesselo::notation::ui
