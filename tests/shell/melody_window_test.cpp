// The Melody basis in the window: marking neumes of an imported chant, choosing Melody
// in the settings panel and searching; the Melody tab of the parameters window.
#include <QAction>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <cmath>
#include <filesystem>

#include "commands/parameter_commands.h"
#include "corpus/gabc_import.h"
#include "corpus/melodic_sequence.h"
#include "notation/ui/chant_window.h"
#include "parameters/parameter_file.h"
#include "parameters/ui/parameter_grid.h"
#include "parameters/ui/parameters_window.h"
#include "shell/settings_panel.h"
#include "shell_fixture.h"
#include "testing/cli_runner.h"

namespace tesselo::shell {
namespace {

class MelodyWindowTest : public ShellTest {
protected:
    // Two imported chants that sing f g a g f e: the first in a pes and two clivis, the
    // second a fifth higher in six single notes after another phrase.
    MainWindow& Imported() {
        MainWindow& w = Window();
        EXPECT_TRUE(w.Startup());
        const std::string first = documents.Write(
            "laudate.gabc",
            "name:Laudate;\nmode:1;\n%%\n(c4) Lau(fg)da(hg)te(fe) Do(d)mi(d)num.(d)");
        const std::string second = documents.Write(
            "omnes.gabc",
            "name:Omnes;\nmode:5;\n%%\n(c4) O(d)mnes(f) (;) gen(j)(k)(l)tes(k)(j)(i)");
        ui.ExpectOpenFiles(corpus::kGabcFilter, {first, second});
        w.Action("MnuImportGabc")->trigger();
        EXPECT_EQ(w.workspace().corpus.ChantCount(), 2);
        return w;
    }

    // Presses on the first displayed neume and lets go on the third, as a user marks them.
    void MarkFirstThreeNeumes(MainWindow& w) {
        notation::ui::ChantWindow& report = *w.chantWindow();
        const auto& shown = w.workspace().chantWindow.DisplayedNeumes;
        ASSERT_GE(shown.size(), 3u);
        const double s = report.Canvas().PixelsPerTwip() / report.Strip().devicePixelRatioF();
        const auto pixel = [&](const notation::DisplayedNeume& n) {
            return QPoint(static_cast<int>(std::lround((n.X + 50) * s)),
                          static_cast<int>(std::lround((n.Y + 10) * s)));
        };
        QTest::mousePress(&report.Strip(), Qt::LeftButton, Qt::NoModifier, pixel(shown[0]));
        QTest::mouseRelease(&report.Strip(), Qt::LeftButton, Qt::NoModifier, pixel(shown[2]));
    }
};

TEST_F(MelodyWindowTest, MarkedNeumesFindTheirMelodyUnderAnotherGroupingAndPrintIt) {
    MainWindow& w = Imported();
    w.Action("MnuDisplay")->trigger();
    MarkFirstThreeNeumes(w);
    int marked = 0;
    for (const auto& n : w.workspace().chantWindow.DisplayedNeumes) {
        marked += n.Highlighted ? 1 : 0;
    }
    ASSERT_EQ(marked, 3);
    w.Action("MnuReadPattern")->trigger();
    ASSERT_EQ(w.workspace().search.SearchPattern.size(), 3u);

    SettingsPanel& panel = *w.panel();
    panel.FindCutoff->setValue(100);
    w.Action("MnuSearchPatt")->trigger();
    EXPECT_EQ(w.workspace().search.MatchFound, (std::vector<bool>{true, false}))
        << "on the Neumes basis only the same neume types match";

    panel.Melody->click();
    w.Action("MnuSearchPatt")->trigger();
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.back().text;
    ASSERT_EQ(w.workspace().search.MatchFound, (std::vector<bool>{true, true}));
    ASSERT_EQ(w.workspace().search.ChantMatches[1].size(), 1u);
    EXPECT_EQ(w.workspace().search.MatchNotes[1][0], (search::NoteRange{3, 8}));
    EXPECT_TRUE(w.Action("MnuPrintMatches")->isEnabled());
    EXPECT_NE(Log().find("search Melody\r\n"), std::string::npos);

    // Print matches: the report names both chants.
    const auto pdf = documents.path() / "matches.pdf";
    w.printer().setOutputFormat(QPrinter::PdfFormat);
    w.printer().setOutputFileName(QString::fromStdString(pdf.string()));
    w.Action("MnuPrintMatches")->trigger();
    ASSERT_TRUE(std::filesystem::exists(pdf));
    const testing::CliRun text =
        testing::RunCommand("pdftotext " + testing::Quoted(pdf.string()) + " -");
    if (text.status == 0) {
        EXPECT_NE(text.out.find("Laudate"), std::string::npos) << text.out;
        EXPECT_NE(text.out.find("Omnes"), std::string::npos) << text.out;
    }

    // The basis is remembered with the panel's other settings.
    panel.Remember();
    panel.Neumes->click();
    panel.Restore();
    EXPECT_TRUE(panel.Melody->isChecked());
}

TEST_F(MelodyWindowTest, TheMelodyTabEditsAndSavesTheMelodicTable) {
    MainWindow& w = Window();
    ASSERT_TRUE(w.Startup());
    w.Action("MnuShowParms")->trigger();
    auto* parms = w.mdi()->findChild<parameters::ParametersWindow*>("parms");
    ASSERT_NE(parms, nullptr);
    QTabWidget& tabs = *parms->Tabs();
    ASSERT_EQ(tabs.count(), 2);
    EXPECT_EQ(tabs.tabText(1), "Melody");
    tabs.setCurrentIndex(1);
    parameters::ParameterGrid& grid = *parms->MelodicSimilarities();
    // Row "+" (a tone up), the column of ".5+" (a semitone up): the first column is
    // the row's name.
    const int tone = corpus::StepSymbolOf("+");
    const int semitone = corpus::StepSymbolOf(".5+");
    EXPECT_EQ(grid.model()->headerData(semitone, Qt::Horizontal).toString(), ".5+");
    ASSERT_TRUE(grid.model()->setData(grid.model()->index(semitone - 1, tone), 1.5));

    // Save writes the file read at start-up, Save as the one chosen.
    parms->findChild<QPushButton*>("MelodySave")->click();
    const std::string file = (documents.path() / "melody-mine.csv").string();
    ui.ExpectSaveFile(commands::kMelodicWeightsFilter, file);
    parms->findChild<QPushButton*>("MelodySaveAs")->click();
    EXPECT_TRUE(ui.ScriptDone());
    for (const std::string& written : {(program.path() / "melody.csv").string(), file}) {
        parameters::MatchingParameters saved;
        saved.Resize(corpus::kMelodicStepCount);
        ASSERT_TRUE(parameters::ReadParameterFile(written, saved).ok) << written;
        EXPECT_EQ(saved.Sim(semitone, tone), 1.5) << written;
        EXPECT_EQ(saved.Sim(tone, semitone), 1.5) << written;
    }
    EXPECT_EQ(w.workspace().melody.Sim(tone, semitone), 1.5);

    parms = w.mdi()->findChild<parameters::ParametersWindow*>("parms");
    parms->findChild<QPushButton*>("MelodyRestore")->click();
    EXPECT_EQ(w.workspace().melody.Sim(tone, semitone), 1) << "the default weights are back";
}

}  // namespace
}  // namespace tesselo::shell
