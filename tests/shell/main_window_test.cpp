#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QTableView>
#include <QTextBrowser>
#include <QThread>
#include <filesystem>

#include "corpus/catalogue_file.h"
#include "corpus/gabc_import.h"
#include "shell/help_window.h"
#include "shell/settings_panel.h"
#include "shell/spin_control.h"
#include "shell/twips.h"
#include "shell_fixture.h"

namespace tesselo::shell {
namespace {

TEST_F(ShellTest, PanelHoldsEveryControlWithItsCaptionPlaceAndValue) {
    MainWindow& w = Window();
    EXPECT_EQ(w.windowTitle(), "Tesselo");
    EXPECT_EQ(w.objectName(), "mdiform1");
    struct Control {
        const char* name;
        const char* caption;
        double left, top, width, height;
    };
    const Control controls[] = {
        {"Frame1", "Metric", 120, 120, 1572, 1452},
        {"Subseq", "Subseqences", 120, 240, 1332, 372},
        {"Align_all", "Align all", 120, 600, 1332, 372},
        {"FreeEnd", "Free end", 120, 960, 1332, 372},
        {"Frame2", "Units", 1680, 120, 1092, 1452},
        {"Chant", "Chant", 120, 240, 852, 372},
        {"Verse", "Verse", 120, 600, 852, 372},
        {"Phrase", "Phrase", 120, 960, 852, 372},
        {"allsub", "All cluster members", 2880, 120, 2532, 372},
        {"repsub", "Representative members", 2880, 480, 2532, 372},
        {"Alignprint", "Aligned subsequences", 2880, 840, 2532, 372},
        {"matches", "Matches", 2880, 1200, 2532, 372},
        {"SimFrame", "Similarity Cutoff", 5400, 120, 1332, 972},
        {"SimilarCut", nullptr, 720, 360, 240, 492},
        {"SimLabel", "15", 240, 480, 372, 372},
        {"MatchPhrases", "Match phrase ends", 5520, 1200, 2532, 372},
        {"ClusFrame", "Cluster Limit", 6720, 120, 1092, 972},
        {"ClusterLim", nullptr, 600, 360, 240, 492},
        {"ClusterLab", "80", 120, 480, 252, 372},
        {"FindFRame", " FindCutoff %", 7800, 120, 1452, 972},
        {"FindCutoff", nullptr, 120, 360, 1212, 492},
        {"Label1", "Search pattern", 120, 1920, 1092, 252},
        {"Picture2", nullptr, 1320, 1680, 7932, 852},
    };
    for (const auto& c : controls) {
        auto* widget = w.panel()->findChild<QWidget*>(c.name);
        ASSERT_NE(widget, nullptr) << c.name;
        EXPECT_EQ(widget->geometry(), TwipsRect(c.left, c.top, c.width, c.height)) << c.name;
        if (c.caption == nullptr) {
            continue;
        }
        QString caption;
        if (auto* box = qobject_cast<QGroupBox*>(widget)) {
            caption = box->title();
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            caption = button->text();
        } else if (auto* label = qobject_cast<QLabel*>(widget)) {
            caption = label->text();
        }
        EXPECT_EQ(caption.toStdString(), c.caption) << c.name;
    }
    const PanelSettings s = w.panel()->Snapshot();
    EXPECT_EQ(s.metric, Metric::Subsequences);
    EXPECT_EQ(s.units, Units::Chant);
    EXPECT_TRUE(s.allsub && s.repsub && s.Alignprint && s.matches);
    EXPECT_FALSE(s.MatchPhrases);
    EXPECT_EQ(s.SimilarCut, 15);
    EXPECT_EQ(s.ClusterLim, 80);
    EXPECT_EQ(s.FindCutoff, 15);
    EXPECT_EQ(w.panel()->FindCutoff->maximum(), 100);
    EXPECT_EQ(w.panel()->SimilarCut->maximum(), 100);
    EXPECT_EQ(w.chantList()->objectName(), "DataGrid1");
}

TEST_F(ShellTest, LabelsFollowTheirSpinControls) {
    MainWindow& w = Window();
    w.panel()->SimilarCut->stepBy(3);
    EXPECT_EQ(w.panel()->SimLabel->text(), "18");
    w.panel()->ClusterLim->setValue(55);
    EXPECT_EQ(w.panel()->ClusterLab->text(), "55");
    w.panel()->SimilarCut->setValue(500);
    EXPECT_EQ(w.panel()->SimLabel->text(), "100");
    EXPECT_EQ(w.panel()->Snapshot().SimilarCut, 100);
}

TEST_F(ShellTest, MenusCarryTheirCaptionsAndDesignStates) {
    MainWindow& w = Window();
    struct Item {
        const char* name;
        const char* caption;
        bool enabled;
    };
    const Item items[] = {
        {"MnuFile", "&File", false},
        {"MnuOpen", "&Open", true},
        {"MnuOpenSort", "Open &Sorted", true},
        {"MnuImportGabc", "Import &GABC...", true},
        {"MnuPrtSet", "&Print setup", true},
        {"MnuExit", "&Exit", true},
        {"MnuChant", "&Chant", false},
        {"MnuDisplay", "&Display", true},
        {"MnuDisplaySel", "D&isplay selected", true},
        {"MnuPrint", "&Print", true},
        {"MnuPrintSel", "P&rint selected", true},
        {"MnuDisplayStaff", "Display on &staff", true},
        {"MnuDisplaySelStaff", "Display selected on s&taff", true},
        {"MnuPrintStaff", "Print &on staff", true},
        {"MnuPrintSelStaff", "Print selected on st&aff", true},
        {"MnuAnalysis", "&Analysis", false},
        {"MnuRequest", "R&equest", true},
        {"MnuPrintAnalysis", "&PrintAnalysis", false},
        {"MnuDendrogram", "&Dendrogram", false},
        {"MnuHeatMap", "&Heat map", false},
        {"MnuFind", "&Find ", false},
        {"MnuReadPattern", "&Read search pattern", false},
        {"MnuEntSearchPatt", "&Enter search pattern", true},
        {"MnuSearchPatt", "&Search selected chants", true},
        {"MnuPrintMatches", "&Print matches", false},
        {"MnuParameters", "&Parameters", false},
        {"MnuOpenParms", "&Open", true},
        {"MnuShowParms", "S&how", true},
        {"MnuSaveParms", "&Save ", true},
        {"MnuSaveParmsAs", "S&ave as..", true},
        {"MnuCalcNbr", "C&alculate from note numbers", true},
        {"MnuCalculate", "&Calculate from insertion costs", true},
        {"MNuWindow", "&Window", true},
        {"MnuHelp", "&Help", false},
    };
    for (const auto& item : items) {
        QAction* a = w.Action(item.name);
        ASSERT_NE(a, nullptr) << item.name;
        EXPECT_EQ(a->text().toStdString(), item.caption) << item.name;
        EXPECT_EQ(a->isEnabled(), item.enabled) << item.name;
    }
}

TEST_F(ShellTest, BusyStateDisablesTheSixMenusAndMetricAndEndBusyEnablesThemAll) {
    MainWindow& w = Window();
    ASSERT_TRUE(w.Startup());
    w.BeginBusy();
    for (const char* menu :
         {"MnuAnalysis", "MnuParameters", "MnuChant", "MnuFile", "MnuHelp", "MnuFind"}) {
        EXPECT_FALSE(w.Action(menu)->isEnabled()) << menu;
    }
    EXPECT_FALSE(w.panel()->Subseq->isEnabled());
    EXPECT_FALSE(w.panel()->Align_all->isEnabled());
    EXPECT_FALSE(w.panel()->FreeEnd->isEnabled());
    EXPECT_EQ(w.cursor().shape(), Qt::WaitCursor);
    w.EndBusy();
    for (const char* menu :
         {"MnuAnalysis", "MnuParameters", "MnuChant", "MnuFile", "MnuHelp", "MnuFind"}) {
        EXPECT_TRUE(w.Action(menu)->isEnabled()) << menu;
    }
    EXPECT_TRUE(w.panel()->FreeEnd->isEnabled());
    EXPECT_NE(w.cursor().shape(), Qt::WaitCursor);
}

TEST_F(ShellTest, ImportGabcListsTheImportedChantsInTheChantList) {
    MainWindow& w = Window();
    ASSERT_TRUE(w.Startup());
    const std::string gabc = documents.Write(
        "ad.gabc", "name:Ad te levavi;\noffice-part:in;\nmode:8;\n%%\n(c4) AD(f)te(fg)");
    ui.ExpectOpenFiles(corpus::kGabcFilter, {gabc});
    w.Action("MnuImportGabc")->trigger();
    const QAbstractItemModel* model = w.chantList()->model();
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->data(model->index(0, 0)).toString().toStdString(),
              "Ad te levavi (in, mode 8)");
    EXPECT_TRUE(w.Action("MnuChant")->isEnabled());
}

// A desktop whose opener fails (xdg-open exits 3 when no browser is there): the
// bundled help is shown in a window of the program.
TEST_F(ShellTest, HelpShowsTheBundledHelpInAWindowWhenTheDesktopCannotOpenIt) {
    testing::TempDir bin;
    const std::string opener = bin.Write("xdg-open", "#!/bin/sh\nexit 3\n");
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QByteArray::fromStdString(bin.path().string()));
    MainWindow& w = Window();
    ASSERT_TRUE(w.Startup());
    w.Action("MnuHelpContents")->trigger();
    HelpWindow* help = nullptr;
    for (int i = 0; i < 250 && help == nullptr; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
        help = w.findChild<HelpWindow*>("HelpWindow");
    }
    qputenv("PATH", path);
    ASSERT_NE(help, nullptr) << "no help window";
    EXPECT_TRUE(help->isVisible());
    EXPECT_FALSE(help->browser()->toPlainText().isEmpty());
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ShellTest, AboutGivesTheVersionAndTheTermsOfTheBundledFontAndData) {
    MainWindow& w = Window();
    ASSERT_TRUE(w.Startup());
    w.Action("MnuAbout")->trigger();
    ASSERT_FALSE(ui.messages.empty());
    const std::string& text = ui.messages.back().text;
    EXPECT_NE(text.find("Tesselo " TESSELO_VERSION), std::string::npos) << text;
    EXPECT_NE(text.find("TesseloNeumes"), std::string::npos) << text;
    EXPECT_NE(text.find("neumes.dat"), std::string::npos) << text;
}

TEST_F(ShellTest, StartupWithoutACatalogueAsksForOneAndEndsOnCancel) {
    std::filesystem::remove(program.path() / "neumes.dat");
    ui.ExpectOpenFile(corpus::kCatalogueFilter, std::nullopt);
    EXPECT_FALSE(Window().Startup());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("neumes.dat"), std::string::npos);
    EXPECT_EQ(ui.initialFolders, std::vector<std::string>{documents.path().string()});
}

}  // namespace
}  // namespace tesselo::shell
