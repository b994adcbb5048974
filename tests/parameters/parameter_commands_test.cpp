#include "commands/parameter_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "corpus/my_sss.h"
#include "parameters/derivation.h"
#include "parameters/parameter_file.h"
#include "parameters_fixture.h"
#include "testing/scripted_ui.h"

namespace tesselo::parameters {
namespace {

using commands::LoadParameterFile;
using commands::OpenParameters;
using commands::SaveParameters;
using commands::SaveParametersAs;

using fixture::Bench;
using fixture::MakeCatalogue;
using tesselo::testing::ReadAll;
using tesselo::testing::ScriptedUi;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

const char* const kOpenFilter = "CSV files (*.csv)|*.csv|Any Files|*.*";
const char* const kSaveFilter = "Text files (*.txt)|*.txt|Any Files|*.*";
const char* const kTwoTypes = "1\r\n2\r\n1,-3,\r\n-3,2,\r\n";

// Two types, "length1.csv" loaded from the program folder.
struct Loaded : Bench {
    Loaded() : Bench(MakeCatalogue({{"punctum", 1}, {"pes", 2}})) {
        std::ofstream(Program("length1.csv"), std::ios::binary) << kTwoTypes;
        ScriptedUi ui;
        EXPECT_TRUE(LoadParameterFile(ws, ui, "length1.csv").ok);
    }
    void EditCost(int k, double v) {
        corpus::DataTable& sx = *ws.parameters.DataSource->DataMember("SX");
        ASSERT_TRUE(sx.Set(k, sx.FieldIndex("insertionCost"), v));
    }
    void EditSimilarity(int r, int c, double v) {
        corpus::DataTable& ss = *ws.parameters.DataSource->DataMember("SS");
        ASSERT_TRUE(ss.Set(r, ss.FieldIndex(ws.catalogue.Name(c)), v));
    }
};

TEST(OpenParameters, CancelChangesNothing) {
    Loaded b;
    const auto source = b.ws.parameters.DataSource;
    ScriptedUi ui;
    ui.ExpectOpenFile(kOpenFilter, std::nullopt);
    OpenParameters(b.ws, ui);
    EXPECT_THAT(ui.initialFolders, ElementsAre(b.ws.folders.DocumentsFolder));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(b.ws.parameters.DataSource, source);
    EXPECT_EQ(b.ws.parameters.CurrentParameterFile, "length1.csv");
    EXPECT_EQ(b.Log(), "length1.csv\r\n");
}

TEST(OpenParameters, LoadsTheChosenFile) {
    Loaded b;
    const std::string file = b.Docs("other.csv");
    std::ofstream(file, std::ios::binary) << "5\r\n6\r\n5,0.5,\r\n0.5,6,\r\n";
    ScriptedUi ui;
    ui.ExpectOpenFile(kOpenFilter, file);
    OpenParameters(b.ws, ui);
    EXPECT_EQ(b.ws.parameters.CurrentParameterFile, file);
    EXPECT_THAT(b.ws.parameters.InsertionCosts, ElementsAre(5, 6));
    EXPECT_EQ(b.ws.parameters.DataSource->sim(1, 2), 0.5);
    EXPECT_EQ(b.Log(), "length1.csv\r\n" + file + "\r\n");
}

TEST(OpenParameters, AFileThatCannotBeReadFallsBackToNoteNumbers) {
    Loaded b;
    const std::string file = b.Docs("short.csv");
    std::ofstream(file, std::ios::binary) << "5\r\n6\r\n5,0.5,\r\n0.5,\r\n";
    ScriptedUi ui;
    ui.ExpectOpenFile(kOpenFilter, file);
    OpenParameters(b.ws, ui);
    EXPECT_THAT(ui.MessageTexts(), ElementsAre(kParameterReadFailure));
    EXPECT_EQ(b.ws.parameters.CurrentParameterFile, "length1.csv");
    EXPECT_THAT(b.ws.parameters.InsertionCosts, ElementsAre(1, 2));
}

TEST(SaveParameters, SaveAsThenSaveWritesTheFileLastLoaded) {
    Loaded b;
    b.EditCost(1, 1.25);
    const std::string other = b.Docs("copy.txt");
    ScriptedUi ui;
    ui.ExpectSaveFile(kSaveFilter, other);
    SaveParametersAs(b.ws, ui);
    EXPECT_EQ(ReadAll(other), "1.25\r\n2\r\n1,-3,\r\n-3,2,\r\n");
    EXPECT_EQ(b.ws.parameters.CurrentParameterFile, "length1.csv");

    b.EditCost(2, 0.5);
    SaveParameters(b.ws, ui);
    EXPECT_EQ(ReadAll(b.Program("length1.csv")), "1.25\r\n0.5\r\n1,-3,\r\n-3,2,\r\n");
    EXPECT_EQ(ReadAll(other), "1.25\r\n2\r\n1,-3,\r\n-3,2,\r\n");
    EXPECT_TRUE(ui.messages.empty());
}

TEST(SaveParameters, TakesTheGridsBackUnderTheSymmetryRule) {
    Loaded b;
    b.EditSimilarity(1, 2, 0.5);
    ScriptedUi ui;
    SaveParameters(b.ws, ui);
    EXPECT_THAT(ui.MessageTexts(), ElementsAre("non symmetric similarities - top ones used"));
    EXPECT_EQ(ReadAll(b.Program("length1.csv")), "1\r\n2\r\n1,0.5,\r\n0.5,2,\r\n");
    EXPECT_EQ(b.ws.parameters.Sim(2, 1), 0.5);
}

TEST(SaveParameters, WithoutACurrentFileActsAsSaveAs) {
    // The default file was missing: the tables are derived and no file is current.
    Bench b(MakeCatalogue({{"punctum", 1}, {"pes", 2}}));
    ScriptedUi start;
    EXPECT_FALSE(LoadParameterFile(b.ws, start, "length1.csv").ok);
    ASSERT_EQ(b.ws.parameters.CurrentParameterFile, "");

    ScriptedUi ui;
    ui.ExpectSaveFile(kSaveFilter, std::nullopt);
    SaveParameters(b.ws, ui);
    EXPECT_FALSE(std::filesystem::exists(b.Program("length1.csv")));
    EXPECT_TRUE(ui.messages.empty());

    const std::string chosen = b.Docs("derived.txt");
    ui.ExpectSaveFile(kSaveFilter, chosen);
    SaveParameters(b.ws, ui);
    EXPECT_EQ(ReadAll(chosen), kTwoTypes);
    EXPECT_EQ(b.ws.parameters.CurrentParameterFile, "");
}

TEST(SaveParametersAs, CancelWritesNothingAndTakesNothingBack) {
    Loaded b;
    b.EditSimilarity(2, 1, 9);
    ScriptedUi ui;
    ui.ExpectSaveFile(kSaveFilter, std::nullopt);
    SaveParametersAs(b.ws, ui);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(b.ws.parameters.Sim(2, 1), -3);
    EXPECT_EQ(ReadAll(b.Program("length1.csv")), kTwoTypes);
}

TEST(SaveParametersAs, AFailedSaveIsReportedAndTheTablesStay) {
    Loaded b;
    b.EditCost(1, 4);
    const std::string bad = (b.dir.path() / "gone" / "x.txt").string();
    ScriptedUi ui;
    ui.ExpectSaveFile(kSaveFilter, bad);
    SaveParametersAs(b.ws, ui);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_THAT(ui.messages[0].text, HasSubstr(bad));
    // The edit was taken back before the save, and nothing undoes it.
    EXPECT_EQ(b.ws.parameters.Cost(1), 4);
    EXPECT_EQ(b.ws.parameters.DataSource->insertioncost(1), 4);
}

// Before the program ends: a question only when the weights differ from those last read
// or saved, and the three answers of it.
TEST(ConfirmExit, AsksOnlyAboutChangedWeightsAndEndsAsAnswered) {
    const std::string kEditedFile = "1\r\n2\r\n1,-1,\r\n-1,2,\r\n";  // the upper cell wins
    struct Case {
        const char* name;
        std::function<void(Loaded&)> change;
        std::optional<Answer> answer;                      // none: no question
        std::optional<std::optional<std::string>> saveAs;  // the Save as dialog, if shown
        bool ends;
        bool saved;  // the file then holds the edit
    };
    const Case cases[] = {
        {"nothing changed", [](Loaded&) {}, std::nullopt, std::nullopt, true, false},
        {"an edit put back", [](Loaded& b) { b.EditSimilarity(1, 2, -3); }, std::nullopt,
         std::nullopt, true, false},
        // The grid saves the upper cell of a mirrored pair: a lower one alone changes nothing.
        {"only a lower mirror cell edited", [](Loaded& b) { b.EditSimilarity(2, 1, 5); },
         std::nullopt, std::nullopt, true, false},
        {"edited, Save", [](Loaded& b) { b.EditSimilarity(1, 2, -1); }, Answer::Yes, std::nullopt,
         true, true},
        {"edited, Discard", [](Loaded& b) { b.EditSimilarity(1, 2, -1); }, Answer::No, std::nullopt,
         true, false},
        {"edited, Cancel", [](Loaded& b) { b.EditSimilarity(1, 2, -1); }, Answer::Cancel,
         std::nullopt, false, false},
        {"edited, Save that fails",
         [](Loaded& b) {
             b.EditSimilarity(1, 2, -1);
             b.ws.parameters.CurrentParameterFile = (b.dir.path() / "gone" / "x.csv").string();
         },
         Answer::Yes, std::nullopt, false, false},
        {"never read from a file, Save as cancelled",
         [](Loaded& b) {
             b.EditSimilarity(1, 2, -1);
             b.ws.parameters.CurrentParameterFile.clear();
         },
         Answer::Yes, std::optional<std::string>{}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded b;
        c.change(b);
        ScriptedUi ui;
        if (c.answer) {
            ui.ExpectQuestion(commands::kUnsavedWeightsQuestion, *c.answer);
        }
        if (c.saveAs) {
            ui.ExpectSaveFile(kSaveFilter, *c.saveAs);
        }
        EXPECT_EQ(commands::ConfirmExit(b.ws, ui), c.ends);
        EXPECT_TRUE(ui.ScriptDone());
        EXPECT_EQ(ui.choiceButtons.size(), c.answer ? 1u : 0u);
        EXPECT_EQ(ReadAll(b.Program("length1.csv")), c.saved ? kEditedFile : kTwoTypes);
        if (c.saved) {
            ScriptedUi again;  // saved: nothing is left to ask about
            EXPECT_TRUE(commands::ConfirmExit(b.ws, again));
        }
    }
}

}  // namespace
}  // namespace tesselo::parameters
