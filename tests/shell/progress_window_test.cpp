#include "shell/progress_window.h"

#include <QAction>
#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "corpus/chant_file.h"
#include "shell/settings_panel.h"
#include "shell_fixture.h"

namespace tesselo::shell {
namespace {

TEST(ProgressWindow, SaysWhatIsDoneAndHowFar) {
    EXPECT_EQ(ProgressWindow::Describe("second comparison", 3120, 15358),
              "Second comparison: 3,120 of 15,358");
    EXPECT_EQ(ProgressWindow::Describe("clustering", 0, 1), "Clustering");
    EXPECT_EQ(ProgressWindow::Describe("", 0, 0), "");
}

TEST(ProgressWindow, ReportsLetEventsThroughAndCancelReachesTheCommand) {
    ProgressWindow window(nullptr, "Request");
    const Progress progress = window.ForCommand();
    bool answered = false;
    QTimer::singleShot(0, [&] { answered = true; });
    progress.Report("comparison", 10, 40);
    EXPECT_TRUE(answered) << "the window answers while the command works";
    EXPECT_EQ(window.Dialog()->labelText(), "Comparison: 10 of 40");
    EXPECT_FALSE(progress.Cancelled());
    auto* cancel = window.Dialog()->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_TRUE(progress.Cancelled());
    EXPECT_TRUE(window.WasCancelled());
}

// A phase of one step shows a busy bar, not 0 %; a counted phase after it a share again.
TEST(ProgressWindow, APhaseOfOneStepShowsABusyBar) {
    ProgressWindow window(nullptr, "Request");
    const Progress progress = window.ForCommand();
    progress.Report("comparison", 10, 40);
    EXPECT_GT(window.Dialog()->maximum(), 0);
    const int quarter = window.Dialog()->value();
    EXPECT_EQ(quarter, window.Dialog()->maximum() / 4);
    progress.Report("saves", 0, 1);
    EXPECT_EQ(window.Dialog()->labelText(), "Saves");
    EXPECT_EQ(window.Dialog()->minimum(), 0);
    EXPECT_EQ(window.Dialog()->maximum(), 0) << "busy";
    // A cancel while the bar is busy stays a cancel when the counted phase follows.
    QTest::mouseClick(window.Dialog()->findChild<QPushButton*>(), Qt::LeftButton);
    progress.Report("reports", 1, 4);
    EXPECT_EQ(window.Dialog()->maximum(), quarter * 4);
    EXPECT_EQ(window.Dialog()->value(), quarter);
    EXPECT_TRUE(progress.Cancelled());
    EXPECT_TRUE(window.Dialog()->wasCanceled());
}

TEST_F(ShellTest, CancelDuringARequestLeavesTheLastAnalysisAsItWas) {
    MainWindow& w = Window();
    ASSERT_TRUE(w.Startup());
    ui.ExpectOpenFile(corpus::kChantFileFilter,
                      (program.path() / "samples" / "antiphons.cht").string());
    w.Action("MnuOpen")->trigger();
    w.panel()->Align_all->setChecked(true);
    w.Action("MnuRequest")->trigger();  // the analysis to keep (Chant units)
    const analysis::AnalysisState before = w.workspace().analysis;
    ASSERT_EQ(before.UnitTable.size(), 4u);

    // A Request of Verse units, cancelled in its progress window as it begins.
    bool answered = false;
    QTimer::singleShot(0, [&] {
        answered = w.progressWindow() != nullptr;
        if (answered) {
            QTest::mouseClick(w.progressWindow()->Dialog()->findChild<QPushButton*>(),
                              Qt::LeftButton);
        }
    });
    w.panel()->Verse->setChecked(true);
    w.Action("MnuRequest")->trigger();
    EXPECT_TRUE(answered) << "the window processed an event while the Request ran";
    EXPECT_EQ(w.workspace().analysis.UnitTable, before.UnitTable);
    EXPECT_EQ(w.workspace().analysis.PairScores.cells, before.PairScores.cells);
    EXPECT_EQ(w.progressWindow(), nullptr) << "the progress window goes with its command";
    EXPECT_FALSE(w.IsBusy());
}

}  // namespace
}  // namespace tesselo::shell
