// Display selected of the whole GregoBase Graduale (../shared/data), converted with the
// GABC importer over the bundled catalogue; skipped when the data is absent.
#include <gtest/gtest.h>

#include <set>

#include "commands/chant_commands.h"
#include "corpus/catalogue_file.h"
#include "corpus/chant_list.h"
#include "corpus/chant_structure.h"
#include "corpus/gabc_import.h"
#include "notation/qt/neume_fonts.h"
#include "notation/ui/chant_window.h"
#include "testing/scripted_ui.h"
#include "testing/test_paths.h"

namespace tesselo::notation::ui {
namespace {

TEST(GradualeDisplay, TheChantWindowHoldsEveryChantOfTheGraduale) {
    const std::vector<std::string> files = tesselo::testing::GradualeFiles();
    if (files.empty()) {
        GTEST_SKIP() << "no GregoBase Graduale in ../shared/data";
    }
    qt::LoadNeumeFonts(tesselo::testing::ProgramFolder().string());
    Workspace ws;
    ws.catalogue =
        corpus::ReadNeumeCatalogueFile((tesselo::testing::ProgramFolder() / "neumes.dat").string());
    std::set<std::string> taken;
    ws.corpus.Chants = corpus::ImportGabcFiles(files, ws.catalogue, taken, 32767).chants;
    for (auto& chant : ws.corpus.Chants) {
        corpus::BuildChantStructure(chant);
        chant.Derived = true;
    }
    ASSERT_GT(ws.corpus.ChantCount(), 400);
    corpus::ReadChantSelection(ws.corpus, {});

    ChantWindow window;
    tesselo::testing::ScriptedUi ui;
    commands::DisplaySelectedChants(ws, ui, PanelSettings{}, window);
    ASSERT_FALSE(ws.chantWindow.DisplayedNeumes.empty());
    // The last chant's last neume lies inside the window, and nothing was cut.
    EXPECT_LT(ws.chantWindow.DisplayedNeumes.back().Y, window.Canvas().Height());
    EXPECT_FALSE(window.Canvas().Cut());
    EXPECT_GT(window.Canvas().Height(), 80000);
}

}  // namespace
}  // namespace tesselo::notation::ui
