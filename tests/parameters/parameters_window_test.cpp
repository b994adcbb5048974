#include "parameters/ui/parameters_window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>

#include "commands/parameter_commands.h"
#include "corpus/my_sss.h"
#include "parameters/derivation.h"
#include "parameters/parameter_grids.h"
#include "parameters/ui/parameter_grid.h"
#include "parameters_fixture.h"
#include "testing/scripted_ui.h"

namespace tesselo::parameters {
namespace {

using commands::DeriveFromInsertionCosts;
using commands::DeriveFromNoteNumbers;
using commands::ShowParameterGrids;
using commands::TakeParametersFromGrids;

using fixture::Bench;
using tesselo::testing::ScriptedUi;
using ::testing::ElementsAre;

int Px(double twips, const QWidget* w) { return qRound(twips * w->logicalDpiX() / 1440.0); }

std::string Cell(const QAbstractItemView* grid, int row, int column) {
    return grid->model()->data(grid->model()->index(row, column)).toString().toStdString();
}

QString Header(const QAbstractItemView* grid, int column) {
    return grid->model()->headerData(column, Qt::Horizontal).toString();
}

// A workspace with derived tables, as after a start-up without "length1.csv".
struct Derived : Bench {
    Derived() {
        FillFromNoteNumbers(ws.parameters, ws.catalogue);
        ws.parameters.Cost(2) = 0.5;
        ws.parameters.Sim(2, 5) = -1.25;
    }
};

TEST(ParametersWindow, HasItsCaptionFirstSizeAndTwoNamedGridsOneAboveTheOther) {
    Derived b;
    ParametersWindow w({b.ws.parameters, b.ws.catalogue, b.ws.corpus, b.ws.melody});
    EXPECT_EQ(w.objectName(), "parms");
    EXPECT_EQ(w.windowTitle(), "Matching Parameters");
    EXPECT_EQ(w.size(), QSize(Px(9405, &w), Px(6300, &w)));
    w.show();

    auto* similarities = w.findChild<ParameterGrid*>("DataGrid2");
    auto* costs = w.findChild<ParameterGrid*>("DataGrid1");
    ASSERT_NE(similarities, nullptr);
    ASSERT_NE(costs, nullptr);
    auto* frame = w.findChild<QWidget*>("DataGrid2Frame");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->x(), 0);
    EXPECT_LT(frame->geometry().bottom(), costs->mapTo(&w, QPoint(0, 0)).y())
        << "the insertion costs lie below the similarities";
    EXPECT_EQ(frame->width(), w.width()) << "the similarities take the window's width";
    EXPECT_GE(costs->width(), Px(3015, &w));
    EXPECT_LT(costs->width(), w.width() / 2) << "the costs keep their narrow column";

    // The window can be resized; the similarity grid takes the room.
    const int before = similarities->height();
    w.resize(w.width() + 200, w.height() + 200);
    QCoreApplication::processEvents();
    EXPECT_GT(similarities->height(), before);
    EXPECT_EQ(frame->width(), w.width());
    auto* caption = w.findChild<QLabel*>("DataGrid2Caption");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), "Similarities");
    EXPECT_EQ(similarities->parentWidget(), frame);
}

TEST(ParametersWindow, LoadingMakesAFreshDataSourceAndTheGridsShowTheTables) {
    Derived b;
    ScriptedUi ui;
    ShowParameterGrids(b.ws, ui);
    const auto earlier = b.ws.parameters.DataSource;
    ParametersWindow w({b.ws.parameters, b.ws.catalogue, b.ws.corpus, b.ws.melody});
    ASSERT_NE(b.ws.parameters.DataSource, earlier);
    EXPECT_EQ(w.Similarities()->Source(), b.ws.parameters.DataSource.get());
    EXPECT_EQ(w.Costs()->Source(), b.ws.parameters.DataSource.get());

    const QAbstractItemView* ss = w.Similarities();
    ASSERT_EQ(ss->model()->rowCount(), 6);
    ASSERT_EQ(ss->model()->columnCount(), 7);
    EXPECT_EQ(Header(ss, 0), "from neume");
    EXPECT_EQ(Header(ss, 1), "punctum");
    EXPECT_EQ(Header(ss, 6), "climacus");
    EXPECT_EQ(Cell(ss, 1, 0), "pes");
    EXPECT_EQ(Cell(ss, 1, 5), "-1.25");  // element (2, 5)
    EXPECT_EQ(Cell(ss, 4, 2), "-4");     // element (5, 2): the tables need not be symmetric
    EXPECT_EQ(Cell(ss, 2, 3), "3");

    const QAbstractItemView* sx = w.Costs();
    ASSERT_EQ(sx->model()->rowCount(), 6);
    EXPECT_EQ(Header(sx, 0), "neumeID");
    EXPECT_EQ(Header(sx, 1), "insertionCost");
    EXPECT_EQ(Cell(sx, 1, 0), "pes");
    EXPECT_EQ(Cell(sx, 1, 1), "0.5");
    EXPECT_EQ(Cell(sx, 5, 1), "3");
}

TEST(ParametersWindow, AGridEditReachesTheTablesOnlyThroughTakeParametersFromGrids) {
    Derived b;
    ParametersWindow w({b.ws.parameters, b.ws.catalogue, b.ws.corpus, b.ws.melody});
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ParameterGrid* ss = w.Similarities();
    ss->setFocus();
    // Row 2, the column of type 5: F2 opens the editor, the typed text replaces the value.
    ss->setCurrentIndex(ss->model()->index(1, 5));
    QTest::keyClick(ss, Qt::Key_F2);
    auto* editor = ss->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "7.5");
    EXPECT_EQ(editor->text(), "7.5");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();  // the delegate commits from a queued call
    EXPECT_EQ(Cell(ss, 1, 5), "7.5");
    EXPECT_EQ(b.ws.parameters.Sim(2, 5), -1.25);

    // An edit of a cost left open, as when the user goes to the menu while typing.
    ParameterGrid* sx = w.Costs();
    sx->setFocus();
    sx->setCurrentIndex(sx->model()->index(3, 1));
    QTest::keyClick(sx, Qt::Key_F2);
    QPointer<QLineEdit> costEditor = sx->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(costEditor, nullptr);
    costEditor->selectAll();
    QTest::keyClicks(costEditor, "2.25");
    EXPECT_EQ(Cell(sx, 3, 1), "1");

    // The shell's Ui ends the open edit when the grids are taken back.
    struct WindowUi : ScriptedUi {
        explicit WindowUi(ParametersWindow& window) : w(window) {}
        void FinishGridEdits() override { w.FinishEdits(); }
        ParametersWindow& w;
    } ui(w);
    TakeParametersFromGrids(b.ws, ui);
    EXPECT_EQ(b.ws.parameters.Sim(2, 5), 7.5);
    EXPECT_EQ(b.ws.parameters.Sim(5, 2), 7.5);
    EXPECT_EQ(b.ws.parameters.Cost(4), 2.25);
    EXPECT_THAT(ui.MessageTexts(), ElementsAre("non symmetric similarities - top ones used"));
    // The editor is closed.
    EXPECT_TRUE(costEditor.isNull() || costEditor->isHidden());
}

TEST(ParametersWindow, ATextThatIsNoNumberIsRefusedByTheGrid) {
    Derived b;
    ParametersWindow w({b.ws.parameters, b.ws.catalogue, b.ws.corpus, b.ws.melody});
    EXPECT_FALSE(w.Costs()->model()->setData(w.Costs()->model()->index(0, 1), "one"));
    EXPECT_FALSE(w.Similarities()->model()->setData(w.Similarities()->model()->index(0, 0), "x"));
    ScriptedUi ui;
    TakeParametersFromGrids(b.ws, ui);
    EXPECT_EQ(b.ws.parameters.Cost(1), 1);
}

TEST(ParametersWindowHost, ShowsAResizableChildWindowAndForgetsItWhenClosed) {
    Derived b;
    QMdiArea area;
    area.resize(1200, 900);
    area.show();
    ParametersWindowHost host(area, {b.ws.parameters, b.ws.catalogue, b.ws.corpus, b.ws.melody});
    EXPECT_EQ(host.Window(), nullptr);

    host.Show();
    ParametersWindow* w = host.Window();
    ASSERT_NE(w, nullptr);
    QMdiSubWindow* sub = host.SubWindow();
    EXPECT_EQ(sub->windowTitle(), "Matching Parameters");
    EXPECT_TRUE(sub->isVisible());
    EXPECT_NE(sub->minimumSize(), sub->maximumSize()) << "a resizable border";
    EXPECT_TRUE(sub->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(w->size(), QSize(Px(9405, w), Px(6300, w))) << "the twips layout is its first size";
    EXPECT_EQ(sub->pos(), QPoint(Px(45, sub), Px(330, sub)));
    EXPECT_THAT(area.subWindowList(), ElementsAre(sub));

    // Show again: the same window, its data source and its edits stay.
    const auto source = b.ws.parameters.DataSource;
    ASSERT_TRUE(w->Costs()->model()->setData(w->Costs()->model()->index(0, 1), "9"));
    host.Show();
    EXPECT_EQ(host.Window(), w);
    EXPECT_EQ(b.ws.parameters.DataSource, source);
    EXPECT_EQ(source->insertioncost(1), 9);

    // Closing discards the window, not the data source.
    QPointer<ParametersWindow> closed(w);
    sub->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed.isNull());
    EXPECT_EQ(host.Window(), nullptr);
    EXPECT_EQ(b.ws.parameters.DataSource, source);
    EXPECT_EQ(source->insertioncost(1), 9);

    // Loading it again makes a fresh data source from the tables: the edit is gone.
    host.Show();
    ASSERT_NE(host.Window(), nullptr);
    EXPECT_NE(b.ws.parameters.DataSource, source);
    EXPECT_EQ(Cell(host.Window()->Costs(), 0, 1), "1");
    EXPECT_EQ(area.subWindowList().size(), 1);
}

TEST(ParametersWindowHost, GridsReplacedRebindsBothGridsToTheNewDataSource) {
    Derived b;
    QMdiArea area;
    area.show();
    ParametersWindowHost host(area, {b.ws.parameters, b.ws.catalogue, b.ws.corpus, b.ws.melody});
    struct HostUi : ScriptedUi {
        explicit HostUi(ParametersWindowHost& h) : host(h) {}
        void ParameterGridsReplaced() override {
            ScriptedUi::ParameterGridsReplaced();
            host.GridsReplaced();
        }
        ParametersWindowHost& host;
    } ui(host);

    // Not loaded yet: the derivation loads the window and binds it.
    DeriveFromInsertionCosts(b.ws, ui);
    ParametersWindow* w = host.Window();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(host.SubWindow()->isVisible());
    EXPECT_EQ(w->Similarities()->Source(), b.ws.parameters.DataSource.get());
    EXPECT_EQ(Cell(w->Similarities(), 1, 5), "-2.5");  // -(0.5 + 2)

    ASSERT_TRUE(w->Costs()->model()->setData(w->Costs()->model()->index(1, 1), "4"));
    DeriveFromNoteNumbers(b.ws, ui);
    EXPECT_EQ(host.Window(), w);
    EXPECT_EQ(w->Similarities()->Source(), b.ws.parameters.DataSource.get());
    EXPECT_EQ(w->Costs()->Source(), b.ws.parameters.DataSource.get());
    EXPECT_EQ(Cell(w->Costs(), 1, 1), "2");
    EXPECT_EQ(Cell(w->Similarities(), 1, 5), "-4");
}

}  // namespace
}  // namespace tesselo::parameters

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
