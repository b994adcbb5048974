// Analysis > Dendrogram and Heat map: R draws the last analysis's plots, the window shows
// them resizable and zoomable, and its Print prints the picture on the printer of
// Print setup.
#include "analysis/ui/plot_window.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QRadioButton>
#include <QScrollArea>
#include <QWheelEvent>
#include <filesystem>

#include "corpus/chant_file.h"
#include "shell/settings_panel.h"
#include "shell_fixture.h"
#include "statistics/r_statistics_server.h"

namespace tesselo::shell {
namespace {

class PlotWindowTest : public ShellTest {
protected:
    MainWindow& Analysed() {
        window = std::make_unique<MainWindow>(
            Folders{documents.path().string(), program.path().string()}, &ui,
            statistics::MakeEmbeddedR());
        EXPECT_TRUE(window->Startup());
        ui.ExpectOpenFile(corpus::kChantFileFilter,
                          (program.path() / "samples" / "antiphons.cht").string());
        window->Action("MnuOpen")->trigger();
        EXPECT_FALSE(window->Action("MnuDendrogram")->isEnabled()) << "no analysis yet";
        EXPECT_FALSE(window->Action("MnuHeatMap")->isEnabled());
        // The antiphons as four chant units: enough to cluster.
        window->panel()->Align_all->setChecked(true);
        window->Action("MnuRequest")->trigger();
        return *window;
    }
};

TEST_F(PlotWindowTest, EachPlotOpensInAWindowOfItsOwnThatZoomsAndPrints) {
    MainWindow& w = Analysed();
    ASSERT_TRUE(w.workspace().analysis.ClusterResults.allMembers.has_value())
        << ::testing::PrintToString(ui.MessageTexts());
    const std::size_t messages = ui.messages.size();
    struct Case {
        const char* item;
        int window;
        const char* caption;
    };
    for (const Case c :
         {Case{"MnuDendrogram", 0, "Dendrogram"}, Case{"MnuHeatMap", 1, "Heat map"}}) {
        QAction* item = w.Action(c.item);
        ASSERT_TRUE(item->isEnabled()) << c.item;
        item->trigger();
        analysis::ui::PlotWindow& plot = *w.plotWindow(c.window);
        auto* frame = qobject_cast<QMdiSubWindow*>(plot.parentWidget());
        ASSERT_NE(frame, nullptr) << c.item;
        EXPECT_TRUE(frame->isVisible()) << c.item;
        EXPECT_EQ(frame->windowTitle().toStdString(), c.caption);
        EXPECT_TRUE(frame->windowFlags() & Qt::WindowMaximizeButtonHint) << c.item;
        EXPECT_EQ(plot.Picture().size(), QSize(1650, 1275)) << c.item;
        EXPECT_EQ(plot.PictureBytes().substr(1, 3), "PNG") << c.item;

        // Fitted to the window, it follows the window's size until it is zoomed.
        EXPECT_EQ(plot.Zoom(), 0);
        frame->resize(700, 500);
        const QSize fitted = plot.findChild<QLabel*>()->size();
        frame->resize(1000, 800);
        EXPECT_GT(plot.findChild<QLabel*>()->size().width(), fitted.width()) << c.item;
        plot.ZoomIn();
        const double zoomed = plot.Zoom();
        EXPECT_GT(zoomed, 0);
        plot.ZoomOut();
        EXPECT_LT(plot.Zoom(), zoomed);
        plot.Fit();
        EXPECT_EQ(plot.Zoom(), 0);
        // Ctrl+wheel over the picture zooms it as on the canvas windows.
        QWidget* area = plot.findChild<QScrollArea*>()->viewport();
        QWheelEvent up(QPointF(50, 50), area->mapToGlobal(QPointF(50, 50)), QPoint(),
                       QPoint(0, 120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(area, &up);
        EXPECT_GT(plot.Zoom(), 0) << c.item;
        plot.Fit();

        // Print goes to the printer of Print setup, here a file with blanks and quotes.
        const std::filesystem::path pdf =
            documents.path() / (std::string(c.caption) + " 'printed' \"plot\".pdf");
        w.printer().setOutputFormat(QPrinter::PdfFormat);
        w.printer().setOutputFileName(QString::fromStdString(pdf.string()));
        QAction* print = plot.findChild<QAction*>("PlotPrint");
        w.BeginBusy();
        EXPECT_FALSE(print->isEnabled()) << "the printer may be in use while a command is busy";
        w.EndBusy();
        ASSERT_TRUE(print->isEnabled());
        print->trigger();
        const std::string printed = testing::ReadAll(pdf);
        EXPECT_EQ(printed.substr(0, 5), "%PDF-") << c.item;
        EXPECT_GT(printed.size(), 20000u) << "the picture is in the print of " << c.item;
    }
    EXPECT_EQ(ui.messages.size(), messages) << ::testing::PrintToString(ui.MessageTexts());
}

TEST_F(PlotWindowTest, AnOpenPlotShowsTheNextRequestsClustering) {
    MainWindow& w = Analysed();
    w.Action("MnuDendrogram")->trigger();
    const std::string chants = w.plotWindow(0)->PictureBytes();
    w.panel()->Verse->setChecked(true);
    w.Action("MnuRequest")->trigger();
    ASSERT_EQ(w.workspace().analysis.ClusterLabels.size(), w.workspace().analysis.UnitTable.size());
    EXPECT_TRUE(w.plotWindow(0)->parentWidget()->isVisible());
    EXPECT_NE(w.plotWindow(0)->PictureBytes(), chants) << "the verses' tree, not the chants'";
    EXPECT_FALSE(w.plotWindow(1)->parentWidget()->isVisible()) << "a closed plot stays closed";
}

TEST_F(PlotWindowTest, AnAnalysisWithoutAClusteringSaysSoAndShowsNoWindow) {
    MainWindow& w = Analysed();
    w.Action("MnuDendrogram")->trigger();
    ASSERT_TRUE(w.plotWindow(0)->parentWidget()->isVisible());
    // Under Subsequences the antiphons alone have no match to cluster: the plot of the
    // analysis before goes.
    w.panel()->Subseq->setChecked(true);
    w.Action("MnuRequest")->trigger();
    ASSERT_FALSE(w.workspace().analysis.ClusterResults.allMembers.has_value());
    EXPECT_FALSE(w.plotWindow(0)->parentWidget()->isVisible());
    w.Action("MnuDendrogram")->trigger();
    EXPECT_EQ(ui.messages.back().text, "The last analysis made no clustering to plot.");
    EXPECT_FALSE(w.plotWindow(0)->parentWidget()->isVisible());
}

}  // namespace
}  // namespace tesselo::shell
