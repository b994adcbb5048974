// The main window's chant window draws its chants again when it is resized: after the
// pause, at the new width, never while a command runs, and not once the chants it
// shows have gone from the corpus.
#include <QAction>
#include <QApplication>
#include <QMdiSubWindow>
#include <QTest>

#include "corpus/chant_file.h"
#include "notation/ui/chant_window.h"
#include "shell_fixture.h"

namespace tesselo::shell {
namespace {

// The neumes on the first line of the chant window.
int FirstLine(const Workspace& ws) {
    const auto& neumes = ws.chantWindow.DisplayedNeumes;
    int n = 0;
    for (const auto& e : neumes) {
        n += e.Y == neumes.front().Y;
    }
    return n;
}

TEST_F(ShellTest, TheChantWindowDrawsItsChantAgainAtTheWidthItIsGiven) {
    MainWindow& w = Window();
    ASSERT_TRUE(w.Startup());
    w.resize(1400, 900);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ui.ExpectOpenFile(corpus::kChantFileFilter,
                      (program.path() / "samples" / "antiphons.cht").string());
    w.Action("MnuOpen")->trigger();
    w.Action("MnuDisplay")->trigger();
    notation::ui::ChantWindow& report = *w.chantWindow();
    auto* frame = qobject_cast<QMdiSubWindow*>(report.parentWidget());
    ASSERT_NE(frame, nullptr);
    frame->resize(500, 600);
    QTest::qWait(notation::ui::ChantWindow::kReflowPause + 200);
    const Workspace& ws = w.workspace();
    EXPECT_EQ(report.Canvas().Width(), report.FittingWidth());
    const int narrow = FirstLine(ws);

    frame->resize(1100, 600);
    QTest::qWait(notation::ui::ChantWindow::kReflowPause + 200);
    EXPECT_EQ(report.Canvas().Width(), report.FittingWidth());
    EXPECT_GT(FirstLine(ws), narrow);

    // While a command runs the window waits, and draws once it has ended.
    w.BeginBusy();
    frame->resize(500, 600);
    QTest::qWait(notation::ui::ChantWindow::kReflowPause + 200);
    EXPECT_NE(report.Canvas().Width(), report.FittingWidth());
    w.EndBusy();
    QTest::qWait(notation::ui::ChantWindow::kReflowPause + 200);
    EXPECT_EQ(report.Canvas().Width(), report.FittingWidth());
    EXPECT_EQ(FirstLine(ws), narrow);

    // The staff view is drawn at half the window's zoom, the neume view at the zoom.
    w.Action("MnuDisplayStaff")->trigger();
    EXPECT_TRUE(report.StaffView());
    EXPECT_DOUBLE_EQ(report.Strip().Zoom(),
                     report.Zoom() * notation::ui::ChantWindow::kStaffViewScale);
    EXPECT_EQ(report.Canvas().Width(), report.FittingWidth());
    w.Action("MnuDisplay")->trigger();
    EXPECT_DOUBLE_EQ(report.Strip().Zoom(), report.Zoom());
    EXPECT_EQ(report.Canvas().Width(), report.FittingWidth());

    // Chants replaced by an opening: the drawing stays as it is.
    ui.ExpectQuestion(corpus::kRetainQuestion, Answer::No);
    ui.ExpectOpenFile(corpus::kChantFileFilter,
                      (program.path() / "samples" / "hymns.cht").string());
    w.Action("MnuOpen")->trigger();
    const float width = report.Canvas().Width();
    frame->resize(1100, 600);
    QTest::qWait(notation::ui::ChantWindow::kReflowPause + 200);
    EXPECT_EQ(report.Canvas().Width(), width);
}

}  // namespace
}  // namespace tesselo::shell
