#include "search/ui/match_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "commands/search_commands.h"
#include "notation/ui/canvas_strip.h"
#include "search_fixture.h"
#include "testing/scripted_ui.h"

namespace tesselo::search::ui {
namespace {

using testing::MakeWorkspace;
using testing::Neumes;

int Px(double twips, const QWidget& w) {
    return static_cast<int>(std::lround(twips * w.logicalDpiX() / 1440.0));
}

QPoint PointOfTwips(const notation::ui::CanvasStrip& strip, double x, double y) {
    const double perPixel = strip.ToTwips(QPointF(1, 0)).x();
    return {static_cast<int>(std::lround(x / perPixel)),
            static_cast<int>(std::lround(y / perPixel))};
}

void DoubleClickItem(QListWidget& list, int row) {
    list.doItemsLayout();
    const QRect rect = list.visualItemRect(list.item(row));
    ASSERT_TRUE(rect.isValid());
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, rect.center());
}

std::vector<int> Types(const std::vector<corpus::NeumeRecord>& neumes) {
    std::vector<int> out;
    for (const auto& n : neumes) {
        out.push_back(n.TypeIndex);
    }
    return out;
}

TEST(MatchWindow, HasItsControlsWhereTheyBelong) {
    Workspace ws = MakeWorkspace();
    tesselo::testing::ScriptedUi ui;
    MatchWindow match(ws.catalogue, ws.search, ui);
    EXPECT_EQ(match.objectName(), "match");
    EXPECT_EQ(match.windowTitle(), "Find Match");
    EXPECT_TRUE(match.isModal());

    const notation::ui::CanvasStrip& strip = match.Picture1();
    EXPECT_EQ(strip.objectName(), "Picture1");
    EXPECT_EQ(strip.pos(), QPoint(0, 0));
    EXPECT_EQ(strip.parentWidget()->width(), Px(4488, match));  // the strip spans the window
    EXPECT_EQ(strip.parentWidget()->height(), Px(3900, match));
    EXPECT_EQ(strip.width(), Px(4488, match));
    EXPECT_EQ(strip.height(), Px(588, match));

    QListWidget& list = match.NeumeList();
    EXPECT_EQ(list.objectName(), "NeumeList");
    EXPECT_EQ(list.geometry(),
              QRect(Px(360, match), Px(840, match), Px(2652, match), Px(2790, match)));
    ASSERT_EQ(list.count(), 4);
    const char* names[] = {"punctum", "pes", "clivis", "torculus"};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(list.item(k)->text().toStdString(), names[k]);
    }
    EXPECT_TRUE(list.isWrapping());  // the names run on into a second column

    EXPECT_EQ(match.OkButton().objectName(), "OK");
    EXPECT_EQ(match.OkButton().text(), "OK");
    EXPECT_EQ(match.OkButton().geometry(),
              QRect(Px(3480, match), Px(960, match), Px(732, match), Px(492, match)));

    // A larger window gives the list the room; the OK button stays beside it.
    EXPECT_TRUE(match.windowFlags() & Qt::WindowMaximizeButtonHint);
    match.show();
    match.resize(match.width() + 300, match.height() + 200);
    QCoreApplication::processEvents();
    EXPECT_EQ(list.width(), Px(2652, match) + 300);
    EXPECT_EQ(list.height(), Px(2790, match) + 200);
    EXPECT_EQ(match.OkButton().x(), Px(3480, match) + 300);
    EXPECT_GT(match.OkButton().x(), list.geometry().right());
    match.hide();

    const QMenuBar* bar = match.findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    const auto actions = bar->actions();
    ASSERT_EQ(actions.size(), 4);
    const std::pair<const char*, const char*> commands[] = {{"MnuClear", "&Clear "},
                                                            {"MnuRedisplay", "&Redisplay"},
                                                            {"MnuInsert", "&Insert"},
                                                            {"MnuDelete", "&Delete"}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(actions[k]->objectName().toStdString(), commands[k].first);
        EXPECT_EQ(actions[k]->text().toStdString(), commands[k].second);
        EXPECT_EQ(actions[k]->menu(), nullptr);  // a command on the bar itself
    }
}

TEST(MatchWindow, MouseAndMenusDriveTheEditor) {
    Workspace ws = MakeWorkspace();
    tesselo::testing::ScriptedUi ui;
    MatchWindow match(ws.catalogue, ws.search, ui);
    match.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&match));
    DoubleClickItem(match.NeumeList(), 1);
    DoubleClickItem(match.NeumeList(), 2);
    EXPECT_EQ(Types(match.Editor().State().EditorNeumes), (std::vector<int>{2, 3}));

    // The strip keeps its drawing: the second neume's square is inverted by a press.
    notation::ui::CanvasStrip& strip = match.Picture1();
    const QImage before = strip.Canvas().Image();
    QTest::mouseClick(&strip, Qt::LeftButton, {}, PointOfTwips(strip, 650, 200));
    EXPECT_EQ(match.Editor().State().SelectedPosition, 2);
    EXPECT_NE(strip.Canvas().Image(), before);

    match.NeumeList().setCurrentRow(0);
    match.Action("MnuInsert")->trigger();
    EXPECT_EQ(Types(match.Editor().State().EditorNeumes), (std::vector<int>{2, 1, 3}));
    match.Action("MnuDelete")->trigger();  // no position selected any more
    EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{kSelectNeume});
    match.NeumeList().clearSelection();
    QTest::mouseClick(&strip, Qt::LeftButton, {}, PointOfTwips(strip, 100, 200));
    match.Action("MnuInsert")->trigger();  // no list item selected
    EXPECT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages.back().text, kSelectPositionAndNeume);
    match.Action("MnuClear")->trigger();
    EXPECT_TRUE(match.Editor().State().EditorNeumes.empty());
}

TEST(MatchWindow, TheStripZoomsWithTheListUnderItAndPressesStillFindTheirNeume) {
    Workspace ws = MakeWorkspace();
    tesselo::testing::ScriptedUi ui;
    MatchWindow match(ws.catalogue, ws.search, ui);
    match.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&match));
    QApplication::setActiveWindow(&match);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&match));
    DoubleClickItem(match.NeumeList(), 1);
    DoubleClickItem(match.NeumeList(), 2);
    notation::ui::CanvasStrip& strip = match.Picture1();
    const int height = strip.height();

    QTest::keyClick(&match, Qt::Key_Plus, Qt::ControlModifier);
    QTest::keyClick(&match, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(match.Zoom(), 1.5);
    EXPECT_NEAR(strip.height(), height * 1.5, 1);
    EXPECT_GE(match.NeumeList().y(), strip.height()) << "the list stands under the strip";
    EXPECT_GE(strip.parentWidget()->width(), strip.width()) << "the whole strip is in view";
    QTest::mouseClick(&strip, Qt::LeftButton, {}, PointOfTwips(strip, 650, 200));
    EXPECT_EQ(match.Editor().State().SelectedPosition, 2);

    QTest::keyClick(&match, Qt::Key_0, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(match.Zoom(), match.DefaultZoom());
}

TEST(MatchWindow, OkSetsThePatternAndTheFrameChangesNothing) {
    Workspace ws = MakeWorkspace();
    ws.search.SearchPattern = Neumes({4});
    ws.search.PatternDefined = true;
    tesselo::testing::ScriptedUi ui;
    {
        MatchWindow match(ws.catalogue, ws.search, ui);
        match.show();
        DoubleClickItem(match.NeumeList(), 0);
        match.close();  // by the window's frame
        EXPECT_EQ(match.result(), QDialog::Rejected);
    }
    EXPECT_EQ(ws.search.SearchPattern, Neumes({4}));
    EXPECT_TRUE(ws.search.PatternDefined);
    {
        MatchWindow match(ws.catalogue, ws.search, ui);
        match.show();
        DoubleClickItem(match.NeumeList(), 0);
        DoubleClickItem(match.NeumeList(), 3);
        QTest::mouseClick(&match.OkButton(), Qt::LeftButton);
        EXPECT_EQ(match.result(), QDialog::Accepted);
        EXPECT_FALSE(match.isVisible());
    }
    EXPECT_EQ(ws.search.SearchPattern, Neumes({1, 4}));
    EXPECT_TRUE(ws.search.PatternDefined);
}

TEST(MatchWindow, RunsModallyCentredAndFinishEnterSearchPatternDrawsThePattern) {
    Workspace ws = MakeWorkspace();
    ws.menus.PrintMatches = true;
    tesselo::testing::ScriptedUi ui;
    QWidget mainWindow;
    mainWindow.setGeometry(100, 100, 900, 700);
    mainWindow.show();
    notation::RecordingCanvas picture2 = notation::RecordingCanvas::Window(
        notation::kPatternStripWidth, notation::kPatternStripHeight);
    bool sawEditor = false;
    QPoint editorCentre;
    QTimer::singleShot(0, [&] {
        auto* match = qobject_cast<MatchWindow*>(QApplication::activeModalWidget());
        ASSERT_NE(match, nullptr);
        sawEditor = true;
        editorCentre = match->frameGeometry().center();
        DoubleClickItem(match->NeumeList(), 2);
        QTest::mouseClick(&match->OkButton(), Qt::LeftButton);
    });
    {
        MatchWindow match(ws.catalogue, ws.search, ui, &mainWindow);
        match.exec();
    }
    commands::FinishEnterSearchPattern(ws, ui, picture2);
    ASSERT_TRUE(sawEditor);
    EXPECT_LE((editorCentre - mainWindow.frameGeometry().center()).manhattanLength(), 2);
    EXPECT_EQ(ws.search.SearchPattern, Neumes({3}));
    EXPECT_TRUE(ws.search.PatternDefined);
    EXPECT_FALSE(ws.menus.PrintMatches);
    const auto glyphs = testing::Glyphs(picture2);
    ASSERT_EQ(glyphs.size(), 1u);
    EXPECT_EQ(glyphs[0].x, 100);
    EXPECT_EQ(glyphs[0].y, 200);
}

}  // namespace
}  // namespace tesselo::search::ui
