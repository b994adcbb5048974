// The long part of a command off the window's thread: the window answers meanwhile,
// Cancel reaches the work, and a cancelled command leaves every table as it was.
#include "shell/work_thread.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <thread>

#include "corpus/chant_file.h"
#include "corpus/gabc_import.h"
#include "shell/progress_window.h"
#include "shell/settings_panel.h"
#include "shell/spin_control.h"
#include "shell_fixture.h"
#include "statistics/r_statistics_server.h"

namespace tesselo::shell {
namespace {

// Waits on the work's thread until `done` holds, for at most a few seconds (a work that
// ran on the window's thread would otherwise wait for ever).
template <typename Done>
bool WaitFor(Done done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void PressCancel(ProgressWindow& window) {
    QTest::mouseClick(window.Dialog()->findChild<QPushButton*>(), Qt::LeftButton);
}

TEST(WorkThread, TheWindowAnswersWhileTheWorkRunsAndSeesItsLastReport) {
    ProgressWindow window(nullptr, "Request");
    std::atomic<bool> answered{false};
    QTimer::singleShot(0, [&] { answered = true; });
    bool sawAnswer = false;
    bool elsewhere = false;
    const bool finished = RunOffWindowThread(window, [&](const Progress& progress) {
        elsewhere = QThread::currentThread() != qApp->thread();
        progress.Report("comparison", 10, 15358);
        sawAnswer = WaitFor([&] { return answered.load(); });
        progress.Report("comparison", 3120, 15358);
    });
    EXPECT_TRUE(finished);
    EXPECT_TRUE(elsewhere) << "the work runs off the window's thread";
    EXPECT_TRUE(sawAnswer) << "the window's thread handled an event while the work ran";
    EXPECT_EQ(window.Dialog()->labelText(), "Comparison: 3,120 of 15,358");
}

TEST(WorkThread, CancelReachesTheWorkAndIsReturned) {
    ProgressWindow window(nullptr, "Search");
    QTimer::singleShot(0, [&] { PressCancel(window); });
    bool sawCancel = false;
    const bool finished = RunOffWindowThread(window, [&](const Progress& progress) {
        sawCancel = WaitFor([&] { return progress.Cancelled(); });
    });
    EXPECT_TRUE(sawCancel);
    EXPECT_FALSE(finished);
    EXPECT_EQ(window.Dialog()->labelText(), "Cancelling...");
}

TEST(WorkThread, AFailureOfTheWorkReachesTheCaller) {
    ProgressWindow window(nullptr, "Request");
    EXPECT_THROW(RunOffWindowThread(window, [](const Progress&) { throw std::bad_alloc(); }),
                 std::bad_alloc);
    EXPECT_THROW(
        RunOffWindowThread(window, [](const Progress&) { throw std::runtime_error("unreadable"); }),
        std::runtime_error);
}

class WorkInWindowTest : public ShellTest {
protected:
    MainWindow& Opened(std::unique_ptr<statistics::StatisticsServer> server = nullptr) {
        window = std::make_unique<MainWindow>(
            Folders{documents.path().string(), program.path().string()}, &ui, std::move(server));
        EXPECT_TRUE(window->Startup());
        ui.ExpectOpenFile(corpus::kChantFileFilter, Sample("antiphons.cht"));
        window->Action("MnuOpen")->trigger();
        return *window;
    }
    std::string Sample(const std::string& name) const {
        return (program.path() / "samples" / name).string();
    }
    // At the first event while the window's command works off its thread: whether it
    // did, and then Cancel pressed.
    void CancelWhenWorking(bool& working) {
        QTimer::singleShot(0, [this, &working] {
            // The window refuses to close while the work runs.
            working = window->WorkRunning() && window->progressWindow() != nullptr &&
                      !window->menuBar()->isEnabled() && !window->close();
            if (window->progressWindow() != nullptr) {
                PressCancel(*window->progressWindow());
            }
        });
    }
};

TEST_F(WorkInWindowTest, ARequestComparesOffTheWindowThreadAndCancelKeepsTheLastAnalysis) {
    MainWindow& w = Opened();
    w.panel()->Align_all->setChecked(true);
    w.Action("MnuRequest")->trigger();
    const analysis::AnalysisState before = w.workspace().analysis;
    ASSERT_EQ(before.UnitTable.size(), 4u);
    const std::size_t messages = ui.messages.size();

    bool working = false;
    CancelWhenWorking(working);
    w.panel()->Verse->setChecked(true);
    w.Action("MnuRequest")->trigger();
    EXPECT_TRUE(working) << "an event was handled while the comparison ran off the thread";
    EXPECT_EQ(w.workspace().analysis.UnitTable, before.UnitTable);
    EXPECT_EQ(w.workspace().analysis.PairScores.cells, before.PairScores.cells);
    ASSERT_EQ(ui.messages.size(), messages + 1);
    EXPECT_NE(ui.messages.back().text.find("cancelled"), std::string::npos);
    EXPECT_FALSE(w.IsBusy());
    EXPECT_FALSE(w.WorkRunning());
    EXPECT_TRUE(w.Action("MnuAnalysis")->isEnabled());
}

// Under Subseqences the request compares twice and clusters in R in between: a cancel
// in the second comparison, or in the server's steps, must leave every table of the
// last request, not those of the first comparison.
TEST_F(WorkInWindowTest, ACancelAfterTheFirstComparisonKeepsEveryTableOfTheLastRequest) {
    MainWindow& w = Opened(statistics::MakeEmbeddedR());
    for (const char* more : {"hymns.cht", "psalms.cht"}) {
        ui.ExpectQuestion(corpus::kRetainQuestion, Answer::Yes);
        ui.ExpectOpenFile(corpus::kChantFileFilter, Sample(more));
        w.Action("MnuOpen")->trigger();
    }
    w.panel()->Subseq->setChecked(true);
    w.Action("MnuRequest")->trigger();
    const analysis::AnalysisState before = w.workspace().analysis;
    ASSERT_GE(before.UnitTable.size(), 3u) << "the sample's stretches were clustered";
    ASSERT_TRUE(before.ClusterResults.allMembers.has_value())
        << ::testing::PrintToString(ui.MessageTexts());

    // Cancel once the first comparison has ended, as the progress window says.
    bool pressed = false;
    bool menusFree = false;  // a menu usable while the request was busy
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        ProgressWindow* progress = w.progressWindow();
        if (progress != nullptr) {
            menusFree = menusFree || w.Action("MnuFile")->isEnabled();
        }
        // The label names the command until the first report.
        const QString label = progress != nullptr ? progress->Dialog()->labelText() : "";
        if (!pressed && progress != nullptr && label != "Request" &&
            !label.startsWith("Comparison")) {
            pressed = true;
            PressCancel(*progress);
        }
    });
    poll.start(0);
    w.panel()->Chant->setChecked(false);
    w.panel()->Phrase->setChecked(true);
    w.Action("MnuRequest")->trigger();
    poll.stop();
    ASSERT_TRUE(pressed);
    EXPECT_FALSE(menusFree) << "the busy state's menus stay disabled after the threaded part";
    const analysis::AnalysisState& after = w.workspace().analysis;
    EXPECT_EQ(after.UnitTable, before.UnitTable);
    EXPECT_EQ(after.UnitLabels, before.UnitLabels);
    EXPECT_EQ(after.PairScores.cells, before.PairScores.cells);
    EXPECT_EQ(after.MatchScores.cells, before.MatchScores.cells);
    EXPECT_EQ(after.ClusterLabels, before.ClusterLabels);
    EXPECT_EQ(after.ClusterResults.allMembers.has_value(), true);
    EXPECT_FALSE(w.IsBusy());
}

TEST_F(WorkInWindowTest, ASearchRunsOffTheWindowThreadAndCancelKeepsTheLastResults) {
    MainWindow& w = Opened();
    Workspace& ws = w.workspace();
    ws.search.PatternDefined = true;
    // The first neume of the first chant: the search finds it at least there.
    const auto type = static_cast<std::size_t>(ws.corpus.Chant(1).NeumeSeq.TypeIndexes.front());
    ws.search.SearchPattern = {ws.catalogue.Types[type]};
    w.Action("MnuSearchPatt")->trigger();
    const search::SearchState before = ws.search;
    ASSERT_TRUE(std::find(before.MatchFound.begin(), before.MatchFound.end(), true) !=
                before.MatchFound.end());
    const std::size_t messages = ui.messages.size();

    bool working = false;
    CancelWhenWorking(working);
    w.panel()->FindCutoff->setValue(1);
    w.Action("MnuSearchPatt")->trigger();
    EXPECT_TRUE(working) << "an event was handled while the search ran off the thread";
    EXPECT_EQ(ws.search.MatchFound, before.MatchFound);
    EXPECT_EQ(ws.search.MatchScores, before.MatchScores);
    EXPECT_EQ(ui.messages.size(), messages) << "a cancelled search says nothing more";
    EXPECT_TRUE(w.Action("MnuPrintMatches")->isEnabled());
    EXPECT_FALSE(w.IsBusy());
}

// Reading chants runs off the window's thread too; a cancel leaves the loaded chants.
TEST_F(WorkInWindowTest, CancelledReadingLeavesTheLoadedChants) {
    MainWindow& w = Opened();
    const int chants = w.workspace().corpus.ChantCount();
    struct Case {
        const char* action;
        std::function<void()> script;
    };
    const std::string gabc =
        (testing::SourceDir() / "tests/corpus/fixtures/gabc/bars.gabc").string();
    const Case cases[] = {
        {"MnuOpen",
         [&] {
             ui.ExpectQuestion(corpus::kRetainQuestion, Answer::Yes);
             ui.ExpectOpenFile(corpus::kChantFileFilter, Sample("hymns.cht"));
         }},
        {"MnuImportGabc",
         [&] {
             ui.ExpectQuestion(corpus::kRetainQuestion, Answer::Yes);
             ui.ExpectOpenFiles(corpus::kGabcFilter, {gabc});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        c.script();
        bool working = false;
        CancelWhenWorking(working);
        w.Action(c.action)->trigger();
        EXPECT_TRUE(working);
        EXPECT_EQ(w.workspace().corpus.ChantCount(), chants);
        EXPECT_TRUE(ui.ScriptDone());
        EXPECT_FALSE(w.IsBusy());
    }
}

// Drawing stays on the window's thread (it draws on the window) but lets events through
// at each chant; a cancel before the first chant leaves the window's table as it was.
TEST_F(WorkInWindowTest, DisplaySelectedAnswersAtEachChantAndCancelStopsIt) {
    MainWindow& w = Opened();
    w.Action("MnuDisplay")->trigger();
    const auto before = w.workspace().chantWindow.DisplayedNeumes;
    ASSERT_FALSE(before.empty());
    w.chantList()->selectAll();
    ASSERT_GT(w.workspace().corpus.ChantCount(), 1);

    bool answered = false;
    QTimer::singleShot(0, [&] {
        answered = w.progressWindow() != nullptr && !w.menuBar()->isEnabled();
        if (answered) {
            PressCancel(*w.progressWindow());
        }
    });
    w.Action("MnuDisplaySel")->trigger();
    EXPECT_TRUE(answered) << "an event was handled while the chants were drawn";
    EXPECT_EQ(w.workspace().chantWindow.DisplayedNeumes.size(), before.size());
    EXPECT_EQ(w.progressWindow(), nullptr);
    EXPECT_TRUE(w.menuBar()->isEnabled());

    // Without a cancel every selected chant is drawn.
    w.Action("MnuDisplaySel")->trigger();
    EXPECT_GT(w.workspace().chantWindow.DisplayedNeumes.size(), before.size());
}

// Printing draws on the window's thread too; a cancel drops the report being printed
// (its file is not written) and prints no further report.
TEST_F(WorkInWindowTest, CancelledPrintAnalysisWritesNoFileOfTheReportCutShort) {
    MainWindow& w = Opened();
    const auto pdf = documents.path() / "analysis.pdf";
    w.printer().setOutputFormat(QPrinter::PdfFormat);
    w.printer().setOutputFileName(QString::fromStdString(pdf.string()));
    w.workspace().menus.PrintAnalysis = true;  // the two cluster reports, empty
    w.ApplyMenus();
    ui.ExpectPrinterSetup(true);
    bool answered = false;
    QTimer::singleShot(0, [&] {
        answered = w.progressWindow() != nullptr;
        if (answered) {
            PressCancel(*w.progressWindow());
        }
    });
    const std::size_t messages = ui.messages.size();
    w.Action("MnuPrintAnalysis")->trigger();
    EXPECT_TRUE(answered);
    EXPECT_FALSE(std::filesystem::exists(pdf));
    EXPECT_FALSE(std::filesystem::exists(documents.path() / "analysis-2.pdf"));
    EXPECT_EQ(ui.messages.size(), messages) << ui.messages.back().text;

    ui.ExpectPrinterSetup(true);
    w.Action("MnuPrintAnalysis")->trigger();
    EXPECT_TRUE(std::filesystem::exists(pdf));
    EXPECT_TRUE(std::filesystem::exists(documents.path() / "analysis-2.pdf"));
}

// Print selected, in either view, shows its progress too; a cancel drops the print
// (its file is not written), and without one the file is written.
TEST_F(WorkInWindowTest, CancelledPrintSelectedWritesNoFile) {
    MainWindow& w = Opened();
    for (const char* menu : {"MnuPrintSel", "MnuPrintSelStaff"}) {
        SCOPED_TRACE(menu);
        const auto pdf = documents.path() / (std::string(menu) + ".pdf");
        w.printer().setOutputFormat(QPrinter::PdfFormat);
        w.printer().setOutputFileName(QString::fromStdString(pdf.string()));
        bool answered = false;
        QTimer::singleShot(0, [&] {
            answered = w.progressWindow() != nullptr;
            if (answered) {
                PressCancel(*w.progressWindow());
            }
        });
        w.Action(menu)->trigger();
        EXPECT_TRUE(answered);
        EXPECT_FALSE(std::filesystem::exists(pdf));

        w.Action(menu)->trigger();
        EXPECT_TRUE(std::filesystem::exists(pdf));
    }
}

}  // namespace
}  // namespace tesselo::shell
