// The melodic weights: their defaults, the bundled file and the commands that load,
// save and restore them.
#include "parameters/melodic_weights.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "commands/parameter_commands.h"
#include "corpus/melodic_sequence.h"
#include "corpus/my_sss.h"
#include "parameters/parameter_file.h"
#include "parameters/parameter_grids.h"
#include "parameters_fixture.h"
#include "testing/scripted_ui.h"

namespace tesselo::parameters {
namespace {

using commands::LoadMelodicWeights;
using commands::WeightsLoad;
using fixture::Bench;
using tesselo::testing::ReadAll;
using tesselo::testing::ScriptedUi;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Looks a step up by its symbol, so the tests don't depend on the order of the steps. The number
// returned is the 1-based index that Cost and Sim take.
int Step(const char* name) { return corpus::StepSymbolOf(name); }

MatchingParameters Defaults() {
    MatchingParameters w;
    FillMelodicDefaults(w);
    return w;
}

TEST(MelodicWeights, TheSameStepScoresHighestANeighbourPartlyAndTheOppositeDirectionBadly) {
    const MatchingParameters w = Defaults();
    // Fatal, because the loops below run up to n: with n = 0 they would pass without checking a
    // thing.
    ASSERT_EQ(w.n, corpus::kMelodicStepCount);
    for (int r = 1; r <= w.n; ++r) {
        EXPECT_EQ(w.Cost(r), kDefaultStepCost);
        EXPECT_EQ(w.Sim(r, r), w.Cost(r)) << "an exact occurrence scores its own costs";
        for (int c = 1; c <= w.n; ++c) {
            EXPECT_EQ(w.Sim(r, c), w.Sim(c, r));
            if (c != r) {
                EXPECT_LT(w.Sim(r, c), w.Sim(r, r)) << r << " " << c;
            }
        }
    }
    struct Pair {
        const char* a;
        const char* b;
        bool partly;  // similar in part (above 0), else dissimilar (below 0)
    };
    const Pair pairs[] = {
        {"+", ".5+", true},  {"+", "+3", true},  {"-4", "-5", true}, {"=", ".5-", true},
        {"++", "+5", true},  {"?+", "+", true},  {"?-", "--", true}, {"+", "-", false},
        {"+3", "-3", false}, {"+", "+5", false}, {"++", "+", false}, {"|", "=", false},
        {"|", "?", false},   {"=", "+", false},
    };
    // Each pair is tried in one order only, as the loop above has already shown the matrix to be
    // symmetric.
    for (const Pair& p : pairs) {
        const double s = w.Sim(Step(p.a), Step(p.b));
        if (p.partly) {
            EXPECT_GT(s, 0) << p.a << " " << p.b;
        } else {
            EXPECT_LT(s, 0) << p.a << " " << p.b;
        }
    }
    EXPECT_EQ(w.Sim(Step("?"), Step("+5")), 0) << "an unknown step says nothing";
}

TEST(MelodicWeights, DerivedSimilaritiesFollowTheCosts) {
    MatchingParameters w = Defaults();
    // Raising a single cost makes the rules tell apart. The other costs stay at their default of
    // 2, so the results are min(6, 2) / 2 = 1, -(6 + 2) = -8 and -(6 + 2) / 4 = -2. The
    // similarities follow only once they are derived again.
    w.Cost(Step("+")) = 6;
    DeriveMelodicSimilarities(w);
    EXPECT_EQ(w.Sim(Step("+"), Step("+")), 6);
    EXPECT_EQ(w.Sim(Step("+"), Step(".5+")), 1) << "half the smaller cost";
    EXPECT_EQ(w.Sim(Step("+"), Step("-")), -8) << "minus the sum";
    EXPECT_EQ(w.Sim(Step("+"), Step("+5")), -2) << "minus a quarter of the sum";
}

TEST(MelodicWeights, TheBundledFileHoldsTheDefaults) {
    // The comparison is byte for byte: a change to the defaults, the number format or the line
    // ends needs a new bundled file as well.
    EXPECT_EQ(ReadAll(tesselo::testing::SourceDir() / "data" / kDefaultMelodicWeightsFile),
              FormatParameterFile(Defaults()));
}

TEST(MelodicWeights, StartUpReadsTheFileOrTakesTheDefaultsQuietly) {
    Bench b;
    ScriptedUi ui;
    // The bench has no weights file yet, so this load returns false and falls back on the
    // defaults.
    EXPECT_FALSE(LoadMelodicWeights(b.ws, ui, kDefaultMelodicWeightsFile, WeightsLoad::AtStartup));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(ui.events.empty()) << "the window is not shown at start-up";
    EXPECT_EQ(b.ws.melody.SimilarityMatrix, Defaults().SimilarityMatrix);
    ASSERT_NE(b.ws.melody.DataSource, nullptr);
    // The grid tables must be built on the fallback path too; field 0 of a row carries the step's
    // symbol.
    EXPECT_EQ(b.ws.melody.DataSource->MySX.At(23, 0), corpus::DataTable::Value("|"));

    MatchingParameters edited = Defaults();
    edited.Cost(1) = 5;
    // The result tests true on failure, so ASSERT_FALSE means the file was written.
    ASSERT_FALSE(WriteParameterFile(edited, b.Program(kDefaultMelodicWeightsFile)));
    EXPECT_TRUE(LoadMelodicWeights(b.ws, ui, kDefaultMelodicWeightsFile, WeightsLoad::AtStartup));
    EXPECT_EQ(b.ws.melody.Cost(1), 5);
    EXPECT_EQ(b.ws.melody.CurrentParameterFile, kDefaultMelodicWeightsFile);
}

TEST(MelodicWeights, AFailedOpenSaysWhyAndKeepsTheWeights) {
    Bench b;
    ScriptedUi ui;
    // Loading a missing file gives a workspace that holds the defaults and has no current file.
    LoadMelodicWeights(b.ws, ui, "missing.csv", WeightsLoad::AtStartup);
    // The 7 marks the weights in memory. The short file has 2 as its second number, so a partly
    // read file reaching the workspace would show up here, as would a fall back on the defaults.
    b.ws.melody.Cost(2) = 7;
    const std::string shortFile = b.Docs("short.csv");
    std::ofstream(shortFile, std::ios::binary) << "1\r\n2\r\n";
    ui.ExpectOpenFile(commands::kMelodicWeightsFilter, shortFile);
    commands::OpenMelodicWeights(b.ws, ui);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_THAT(ui.messages[0].text, HasSubstr("cannot be read"));
    EXPECT_EQ(b.ws.melody.Cost(2), 7);
}

TEST(MelodicWeights, AGridEditIsSavedAndRestoreGivesTheDefaultsBack) {
    Bench b;
    ScriptedUi ui;
    LoadMelodicWeights(b.ws, ui, "missing.csv", WeightsLoad::AtStartup);
    corpus::DataTable& ss = *b.ws.melody.DataSource->DataMember("SS");
    // The edit sits in the grid alone until a command takes it back. The mirror cell keeps its old
    // value, which is what brings up the symmetry message on saving.
    ASSERT_TRUE(ss.Set(Step(".5+"), Step("+"), 1.5));  // field c is the column of step c
    const std::string file = b.Docs("mine.csv");
    ui.ExpectSaveFile(commands::kMelodicWeightsFilter, file);
    commands::SaveMelodicWeights(b.ws, ui);  // no file read yet: Save acts as Save as
    EXPECT_THAT(ui.MessageTexts(), ElementsAre(kNonSymmetricMessage));
    EXPECT_EQ(b.ws.melody.Sim(Step("+"), Step(".5+")), 1.5) << "the upper triangle wins";

    MatchingParameters read;
    // The reader takes the count of numbers to expect from the size of the tables, so they must be
    // sized first.
    read.Resize(corpus::kMelodicStepCount);
    ASSERT_TRUE(ReadParameterFile(file, read).ok);
    EXPECT_EQ(read.SimilarityMatrix, b.ws.melody.SimilarityMatrix);

    commands::RestoreMelodicWeights(b.ws, ui);
    EXPECT_EQ(b.ws.melody.SimilarityMatrix, Defaults().SimilarityMatrix);
    EXPECT_EQ(ui.events.back(), "grids");
}

TEST(MelodicWeights, LeavingWithEditedWeightsAsksToSaveThem) {
    Bench b;
    ScriptedUi ui;
    LoadMelodicWeights(b.ws, ui, "missing.csv", WeightsLoad::AtStartup);
    EXPECT_TRUE(commands::ConfirmExit(b.ws, ui)) << "the defaults as read are no change";
    EXPECT_TRUE(ui.choiceButtons.empty());

    corpus::DataTable& sx = *b.ws.melody.DataSource->DataMember("SX");
    // 3 differs from the default cost of 2, which makes the weights count as changed.
    ASSERT_TRUE(sx.Set(Step("+3"), sx.FieldIndex("insertionCost"), 3.0));
    ui.ExpectQuestion(commands::kUnsavedMelodicWeightsQuestion, Answer::Cancel);
    // Cancel keeps the program open and leaves the edit in the grid, so the next call has to ask
    // again.
    EXPECT_FALSE(commands::ConfirmExit(b.ws, ui));
    ui.ExpectQuestion(commands::kUnsavedMelodicWeightsQuestion, Answer::Yes);
    // No file was ever read, so answering Yes leads to the Save as dialog instead of writing
    // straight away.
    ui.ExpectSaveFile(commands::kMelodicWeightsFilter, b.Docs("kept.csv"));
    EXPECT_TRUE(commands::ConfirmExit(b.ws, ui)) << "saved";
    EXPECT_TRUE(ui.ScriptDone());
    MatchingParameters read;
    read.Resize(corpus::kMelodicStepCount);
    ASSERT_TRUE(ReadParameterFile(b.Docs("kept.csv"), read).ok);
    EXPECT_EQ(read.Cost(Step("+3")), 3);
    // The save has become the new state to compare with. No further answer is scripted, so this
    // call must get by without a question.
    EXPECT_TRUE(commands::ConfirmExit(b.ws, ui)) << "nothing changed since the save";
}

}  // namespace
}  // namespace tesselo::parameters
