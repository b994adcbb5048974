#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QSlider>
#include <QSplitter>
#include <QTableView>
#include <QTest>
#include <QUrl>
#include <algorithm>

#include "corpus/chant_file.h"
#include "notation/ui/chant_window.h"
#include "notation/ui/text_report_window.h"
#include "shell/dialog_folders.h"
#include "shell/recent_files.h"
#include "shell/settings_panel.h"
#include "shell/spin_control.h"
#include "shell/twips.h"
#include "shell/window_memory.h"
#include "shell_fixture.h"

namespace tesselo::shell {
namespace {

int Px(double twips, const QWidget* w) { return TwipsToPixels(twips, w); }

TEST(FirstPlacement, GrowsTheInitialSizeToMostOfTheScreenAndCentresIt) {
    struct Case {
        const char* name;
        QSize initial;
        QRect available;
        QRect placed;
    };
    const Case cases[] = {
        {.name = "a large screen: 85 % of it, centred",
         .initial = {634, 438},
         .available = {0, 0, 1600, 1000},
         .placed = {120, 75, 1360, 850}},
        {.name = "the initial size when it is larger than 85 %",
         .initial = {900, 700},
         .available = {0, 0, 1000, 800},
         .placed = {50, 50, 900, 700}},
        {.name = "a screen smaller than the initial size: the whole screen",
         .initial = {634, 438},
         .available = {0, 20, 500, 400},
         .placed = {0, 20, 500, 400}},
        {.name = "a second screen to the right",
         .initial = {634, 438},
         .available = {1600, 0, 1000, 1000},
         .placed = {1675, 75, 850, 850}},
        {.name = "no screen known: the initial size",
         .initial = {634, 438},
         .available = {},
         .placed = {0, 0, 634, 438}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FirstPlacement(c.initial, c.available), c.placed);
    }
}

TEST_F(ShellTest, TheFirstWindowFillsMostOfTheScreenWithTheChantListAQuarterOfIt) {
    MainWindow& w = Window();
    w.show();
    QApplication::processEvents();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(available.contains(w.geometry())) << "the window fits the screen";
    EXPECT_GE(w.width(), available.width() * 8 / 10);
    EXPECT_GE(w.height(), available.height() * 8 / 10);
    // The list is never narrower than its first width at 96 dpi, and takes a quarter
    // of a wide window.
    EXPECT_GE(w.chantList()->width(), TwipsToPixels(2160));
    EXPECT_NEAR(w.chantListSplit()->sizes().front(), std::max(TwipsToPixels(2160), w.width() / 4),
                2);
}

TEST_F(ShellTest, TheCanvasWindowsOpenAtTheZoomLastGivenTheirKind) {
    ProgramSettings()->remove("zoom");
    MainWindow& w = Window();
    ASSERT_TRUE(w.Startup());
    EXPECT_DOUBLE_EQ(w.chantWindow()->Zoom(), w.chantWindow()->DefaultZoom()) << "the first time";
    EXPECT_DOUBLE_EQ(w.reportWindow(2)->Zoom(), w.reportWindow(2)->DefaultZoom());
    w.chantWindow()->SetZoom(3.5);
    w.reportWindow(3)->SetZoom(0.75);
    w.close();

    MainWindow next(Folders{documents.path().string(), program.path().string()}, &ui, nullptr);
    ASSERT_TRUE(next.Startup());
    EXPECT_DOUBLE_EQ(next.chantWindow()->Zoom(), 3.5);
    for (int r = 0; r < 4; ++r) {
        EXPECT_DOUBLE_EQ(next.reportWindow(r)->Zoom(), 0.75) << "the text report windows share one";
    }
    ProgramSettings()->remove("zoom");
}

TEST_F(ShellTest, TheNextWindowOpensWhereTheLastOneWasClosedWithTheListAsWide) {
    MainWindow& w = Window();
    w.show();
    w.resize(700, 520);
    w.move(30, 40);
    w.chantListSplit()->setSizes({260, 400});
    QApplication::processEvents();
    const QRect left = w.geometry();
    const int listWidth = w.chantList()->width();
    ASSERT_NE(listWidth, TwipsToPixels(2160))
        << "the test needs a width the window would not choose";
    w.close();

    MainWindow next(Folders{documents.path().string(), program.path().string()}, &ui, nullptr);
    next.show();
    QApplication::processEvents();
    EXPECT_EQ(next.geometry(), left);
    EXPECT_EQ(next.chantList()->width(), listWidth);
}

TEST_F(ShellTest, CascadingMovesTheChildWindowsAndKeepsTheirSizes) {
    MainWindow& w = Window();
    w.show();
    ASSERT_TRUE(w.Startup());  // loads the parameters and shows them, then cascades
    QMdiSubWindow* parms = nullptr;
    for (QMdiSubWindow* sub : w.mdi()->subWindowList()) {
        if (sub->objectName() == "parmsFrame") {
            parms = sub;
        }
    }
    ASSERT_NE(parms, nullptr);
    const QSize first = parms->size();
    parms->resize(first.width() + 120, first.height() + 80);
    w.Action("MnuShowParms")->trigger();  // shows and cascades again
    EXPECT_EQ(parms->size(), QSize(first.width() + 120, first.height() + 80))
        << "the user's size stays";
    EXPECT_EQ(parms->widget()->width(), Px(9405, parms->widget()) + 120);
}

TEST_F(ShellTest, MenuItemsHaveTheUsualShortcuts) {
    MainWindow& w = Window();
    const std::pair<const char*, QKeySequence> expected[] = {
        {"MnuOpen", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"MnuPrint", QKeySequence(Qt::CTRL | Qt::Key_P)},
        {"MnuExit", QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {"MnuHelpContents", QKeySequence(Qt::Key_F1)},
        {"MnuSearchPatt", QKeySequence(Qt::CTRL | Qt::Key_F)},
    };
    for (const auto& [name, key] : expected) {
        ASSERT_NE(w.Action(name), nullptr) << name;
        EXPECT_EQ(w.Action(name)->shortcut().toString().toStdString(), key.toString().toStdString())
            << name;
    }
}

TEST_F(ShellTest, AShortcutRunsItsCommandOnlyWhileItsMenuIsEnabled) {
    MainWindow& w = Window();
    ASSERT_TRUE(w.Startup());
    w.show();
    QApplication::setActiveWindow(&w);
    const auto pressCtrlP = [&] {
        ui.events.clear();
        QTest::keyClick(&w, Qt::Key_P, Qt::ControlModifier);
        QApplication::processEvents();
        return std::find(ui.events.begin(), ui.events.end(), "busy") != ui.events.end();
    };
    ASSERT_FALSE(w.Action("MnuChant")->isEnabled()) << "no chant is loaded yet";
    EXPECT_FALSE(pressCtrlP()) << "Print ran from a disabled menu";
    w.workspace().menus.Chant = true;
    w.ApplyMenus();
    EXPECT_TRUE(pressCtrlP()) << "Ctrl+P did not print";
}

TEST(DialogFolders, OpenWhereTheLastFileOfTheirKindWasTakenFromTheFirstFolderOnFirstUse) {
    ProgramSettings()->clear();
    testing::TempDir first;
    testing::TempDir chosen;
    const std::string chants = "Chant files (*.cht)|*.cht";
    const std::string other = "Text files (*.txt)|*.txt";
    DialogFolders folders(std::map<std::string, std::string>{{chants, first.path().string()}});
    EXPECT_EQ(folders.FolderFor(chants, "/command/folder"), QString::fromStdString(first.path()));
    EXPECT_EQ(folders.FolderFor(other, "/command/folder"), "/command/folder")
        << "a kind without a first folder opens where the command asks";

    folders.Used(chants, QString::fromStdString((chosen.path() / "a.cht").string()));
    EXPECT_EQ(folders.FolderFor(chants, "/command/folder"), QString::fromStdString(chosen.path()));
    EXPECT_EQ(folders.FolderFor(other, "/command/folder"), "/command/folder") << "kinds apart";
    EXPECT_EQ(DialogFolders().FolderFor(chants, {}), QString::fromStdString(chosen.path()))
        << "kept for the next run";
}

TEST(DialogFolders, AFolderThatIsGoneFallsBackToTheFirstFolder) {
    ProgramSettings()->clear();
    testing::TempDir first;
    const std::string chants = "Chant files (*.cht)|*.cht";
    DialogFolders folders(std::map<std::string, std::string>{{chants, first.path().string()}});
    {
        testing::TempDir gone;
        folders.Used(chants, QString::fromStdString((gone.path() / "a.cht").string()));
    }
    EXPECT_EQ(folders.FolderFor(chants, {}), QString::fromStdString(first.path()));
}

TEST(RecentFiles, KeepsTheLastEightMostRecentFirstEachOnce) {
    ProgramSettings()->clear();
    RecentFiles recent;
    for (int i = 1; i <= 10; ++i) {
        recent.Add(QString("/chants/%1.cht").arg(i));
    }
    recent.Add("/chants/5.cht");
    const QStringList expected = {"/chants/5.cht", "/chants/10.cht", "/chants/9.cht",
                                  "/chants/8.cht", "/chants/7.cht",  "/chants/6.cht",
                                  "/chants/4.cht", "/chants/3.cht"};
    EXPECT_EQ(RecentFiles().List(), expected);
    recent.Remove("/chants/10.cht");
    EXPECT_EQ(RecentFiles().List().size(), 7);
    EXPECT_FALSE(RecentFiles().List().contains("/chants/10.cht"));
}

TEST_F(ShellTest, ThePanelOpensWithTheValuesOfTheLastRun) {
    MainWindow& w = Window();
    SettingsPanel& p = *w.panel();
    p.FreeEnd->setChecked(true);
    p.Phrase->setChecked(true);
    p.repsub->setChecked(false);
    p.MatchPhrases->setChecked(true);
    p.MergeOverlaps->setChecked(!p.MergeOverlaps->isChecked());
    p.SimilarCut->setValue(7);
    p.ClusterLim->setValue(65);
    p.FindCutoff->setValue(90);
    const PanelSettings left = p.Snapshot();
    w.close();

    MainWindow next(Folders{documents.path().string(), program.path().string()}, &ui, nullptr);
    const PanelSettings s = next.panel()->Snapshot();
    EXPECT_EQ(s.metric, left.metric);
    EXPECT_EQ(s.units, left.units);
    EXPECT_EQ(s.allsub, left.allsub);
    EXPECT_EQ(s.repsub, left.repsub);
    EXPECT_EQ(s.Alignprint, left.Alignprint);
    EXPECT_EQ(s.matches, left.matches);
    EXPECT_EQ(s.MatchPhrases, left.MatchPhrases);
    EXPECT_EQ(s.MergeOverlaps, left.MergeOverlaps);
    EXPECT_EQ(s.SimilarCut, 7);
    EXPECT_EQ(s.ClusterLim, 65);
    EXPECT_EQ(s.FindCutoff, 90);
    EXPECT_TRUE(next.panel()->Subseq->autoExclusive() && !next.panel()->Subseq->isChecked());
}

TEST_F(ShellTest, DroppedChantAndGabcFilesOpenAndBecomeRecentFiles) {
    MainWindow& w = Window();
    ASSERT_TRUE(w.Startup());
    const QString chants =
        QString::fromStdString((program.path() / "samples" / "hymns.cht").string());
    const QString gabc = QString::fromStdString(
        documents.Write("beati.gabc", "name:Beati qui;\n%%\n(c4) BE(f)a(fg)ti(f.) (::)"));
    const QString text = QString::fromStdString(documents.Write("notes.txt", "not a chant"));
    QMimeData mime;
    mime.setUrls(
        {QUrl::fromLocalFile(chants), QUrl::fromLocalFile(text), QUrl::fromLocalFile(gabc)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &drop);

    const corpus::Corpus& corpus = w.workspace().corpus;
    ASSERT_GT(corpus.ChantCount(), 1);
    EXPECT_EQ(corpus.Chants.back().FullName, "Beati qui") << "the GABC file came after the chants";
    EXPECT_EQ(w.chantList()->model()->rowCount(), corpus.ChantCount());
    EXPECT_EQ(RecentFiles().List(), (QStringList{gabc, chants}));

    // A recent file that has gone is said so and leaves the list.
    QFile::remove(gabc);
    ui.ExpectQuestion(corpus::kRetainQuestion, Answer::Yes);
    w.OpenGivenFiles({gabc, chants});
    EXPECT_EQ(RecentFiles().List(), QStringList{chants});
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_NE(ui.messages.back().text.find("no longer exists"), std::string::npos);
}

TEST_F(ShellTest, AFileDroppedWhileNothingCanBeOpenedIsRefused) {
    MainWindow& w = Window();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(documents.Write("notes.txt", "x")))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &enter);
    EXPECT_FALSE(enter.isAccepted()) << "only chant and GABC files are taken";
}

}  // namespace
}  // namespace tesselo::shell
