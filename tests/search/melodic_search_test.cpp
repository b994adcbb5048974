// Search selected chants on the Melody basis and by text.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "commands/search_commands.h"
#include "corpus/catalogue_file.h"
#include "corpus/chant_structure.h"
#include "corpus/gabc_reader.h"
#include "notation/recording_canvas.h"
#include "parameters/derivation.h"
#include "parameters/melodic_weights.h"
#include "search/melodic_matches.h"
#include "search/text_search.h"
#include "search_fixture.h"
#include "testing/scripted_ui.h"
#include "testing/test_paths.h"

namespace tesselo::search {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

const corpus::NeumeCatalogue& Bundled() {
    static const corpus::NeumeCatalogue catalogue =
        corpus::ReadNeumeCatalogueFile((tesselo::testing::ProgramFolder() / "neumes.dat").string());
    return catalogue;
}

corpus::ChantRecord Chant(const std::string& name, const std::string& body) {
    corpus::ChantRecord c =
        corpus::ParseGabc("name:" + name + ";\n%%\n" + body, name + ".gabc", Bundled()).chant;
    corpus::BuildChantStructure(c);
    c.Derived = true;
    return c;
}

// One melody, f g a g f e, as it stands in three chants: with these neumes, grouped
// otherwise and a fifth higher (c d e d c b), and not at all; the second chant holds
// it again after a phrase bar.
Workspace Chants() {
    Workspace ws;
    ws.folders = testing::TestFolders();
    ws.catalogue = Bundled();
    parameters::FillFromNoteNumbers(ws.parameters, ws.catalogue);
    parameters::FillMelodicDefaults(ws.melody);
    ws.corpus.Chants = {
        Chant("First", "(c4) Lau(fg)da(hg)te(fe) Do(d)mi(d)num.(d)"),
        Chant("Second", "(c4) O(c)mnes(j)(kl)(k) gen(ji) (;) tes(f)(g)(h)(gf)(e)"),
        Chant("Third", "(c4) Al(fg)le(hi)lu(jk)ia.(l)"),
    };
    ws.corpus.CurrentChant = 1;
    return ws;
}

// The first three neumes of the first chant, as marking them would give them.
std::vector<corpus::NeumeRecord> FirstThreeNeumes(const Workspace& ws) {
    const auto& r = ws.corpus.Chants[0].VerseRecords;
    return {r[0].Neumes[0], r[1].Neumes[0], r[2].Neumes[0]};
}

PanelSettings Panel(Basis basis, int cutoff = 100, std::string text = {}) {
    PanelSettings panel;
    panel.basis = basis;
    panel.FindCutoff = cutoff;
    panel.text = std::move(text);
    return panel;
}

std::vector<std::int32_t> ChantNeumes(const alignment::AlignmentPairs& pairs) {
    std::vector<std::int32_t> neumes;
    for (auto p = pairs.rbegin(); p != pairs.rend(); ++p) {
        if (p->b > 0) {
            neumes.push_back(p->b);
        }
    }
    return neumes;
}

std::string Log(const Workspace& ws) {
    return tesselo::testing::ReadAll(std::filesystem::path(ws.folders.DocumentsFolder) /
                                     "Logfile1.log");
}

TEST(MelodicSearch, FindsTheMarkedMelodyUnderAnyGroupingAndPitchAsTheNeumesThatHoldIt) {
    Workspace ws = Chants();
    ws.search.SearchPattern = FirstThreeNeumes(ws);
    ws.search.PatternDefined = true;
    const std::string logBefore = Log(ws);
    tesselo::testing::ScriptedUi ui;
    notation::RecordingCanvas report = notation::RecordingCanvas::Window();
    commands::SearchSelectedChants(ws, ui, Panel(Basis::Melody), report);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(Log(ws).substr(logBefore.size()), "search Melody\r\n");
    ASSERT_EQ(ws.search.MatchFound, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(ws.search.SearchedBasis, Basis::Melody);
    ASSERT_EQ(ws.search.ChantMatches[0].size(), 1u);
    EXPECT_THAT(ChantNeumes(ws.search.ChantMatches[0][0]), ElementsAre(1, 2, 3));
    EXPECT_EQ(ws.search.MatchNotes[0][0], (NoteRange{1, 6}));
    EXPECT_TRUE(ws.search.NotesShown);
    // Second: c d e d c b as (j) (kl) (k) (ji), and f g a g f e in five neumes after the bar.
    ASSERT_EQ(ws.search.ChantMatches[1].size(), 2u);
    std::vector<std::vector<std::int32_t>> neumes;
    for (const auto& m : ws.search.ChantMatches[1]) {
        neumes.push_back(ChantNeumes(m));
    }
    EXPECT_THAT(neumes, ::testing::UnorderedElementsAre(ElementsAre(2, 3, 4, 5),
                                                        ElementsAre(6, 7, 8, 9, 10)));
    EXPECT_EQ(ws.search.MatchScores[1][0], 10) << "five steps, each its own cost";
    EXPECT_TRUE(ws.menus.PrintMatches);
    EXPECT_FALSE(report.Texts().empty()) << "the report is drawn";

    // The Neumes basis finds the same neume types only.
    commands::SearchSelectedChants(ws, ui, Panel(Basis::Neumes), report);
    EXPECT_EQ(ws.search.MatchFound, (std::vector<bool>{true, false, false}));
    EXPECT_FALSE(ws.search.NotesShown) << "its notes go to the JSON only";
    EXPECT_THAT(Log(ws), HasSubstr("search Neumes\r\n"));
}

TEST(MelodicSearch, PhraseEndsAndTheWordsKeepTheMatchesTheyAskFor) {
    Workspace ws = Chants();
    ws.search.SearchPattern = FirstThreeNeumes(ws);
    ws.search.PatternDefined = true;
    tesselo::testing::ScriptedUi ui;
    notation::RecordingCanvas report = notation::RecordingCanvas::Window();
    PanelSettings phrases = Panel(Basis::Melody);
    phrases.MatchPhrases = true;
    commands::SearchSelectedChants(ws, ui, phrases, report);
    // In Second the first place ends before the bar, the second at the chant's end.
    ASSERT_EQ(ws.search.ChantMatches[1].size(), 2u);
    EXPECT_FALSE(ws.search.MatchFound[0]) << "First goes on after the melody";

    commands::SearchSelectedChants(ws, ui, Panel(Basis::Melody, 100, "TÉS"), report);
    EXPECT_EQ(ws.search.MatchFound, (std::vector<bool>{false, true, false}));
    ASSERT_EQ(ws.search.ChantMatches[1].size(), 1u);
    EXPECT_THAT(ChantNeumes(ws.search.ChantMatches[1][0]), ElementsAre(6, 7, 8, 9, 10));

    // Words alone: each place they stand, the syllables of a word joined.
    ws.search.PatternDefined = false;
    commands::SearchSelectedChants(ws, ui, Panel(Basis::Neumes, 100, "alleluia"), report);
    EXPECT_EQ(ws.search.MatchFound, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(ws.search.MatchNotes[2], (std::vector<NoteRange>{{1, 7}}));
    EXPECT_THAT(ChantNeumes(ws.search.ChantMatches[2][0]), ElementsAre(1, 2, 3, 4));
    EXPECT_THAT(Log(ws), HasSubstr("search Neumes text alleluia\r\n"));
}

TEST(MelodicSearch, APatternWithoutAMelodyIsRefused) {
    Workspace ws = Chants();
    // The pattern editor's neumes: catalogue templates, without pitch names.
    ws.search.SearchPattern = {ws.catalogue.Types[4], ws.catalogue.Types[5]};
    ws.search.PatternDefined = true;
    {
        tesselo::testing::ScriptedUi ui;
        notation::RecordingCanvas report = notation::RecordingCanvas::Window();
        commands::SearchSelectedChants(ws, ui, Panel(Basis::Melody), report);
        EXPECT_THAT(ui.MessageTexts(), ElementsAre(commands::kPatternWithoutPitches));
        commands::SearchSelectedChants(ws, ui, Panel(Basis::Neumes), report);
        EXPECT_TRUE(ws.search.MatchFound[0]) << "the same pattern serves the Neumes basis";
        ws.search.MatchFound.clear();
    }
    ws.search.SearchPattern = {ws.corpus.Chants[0].VerseRecords[3].Neumes[0]};  // one note
    ws.search.PatternDefined = true;
    tesselo::testing::ScriptedUi ui;
    notation::RecordingCanvas report = notation::RecordingCanvas::Window();
    commands::SearchSelectedChants(ws, ui, Panel(Basis::Melody), report);
    EXPECT_THAT(ui.MessageTexts(), ElementsAre(commands::kNoMelodicStep));
    EXPECT_TRUE(ws.search.MatchFound.empty()) << "no search ran";
    ws.search.PatternDefined = false;
    commands::SearchSelectedChants(ws, ui, Panel(Basis::Melody), report);
    EXPECT_EQ(ui.MessageTexts().back(), commands::kEnterPatternFirst);
}

TEST(TextSearch, WordsAreFoundWhateverTheirCaseAccentsAndSyllables) {
    struct Case {
        const char* name;
        const char* text;
        std::vector<NoteRange> found;
    };
    const corpus::ChantRecord chant =
        Chant("Words", "(c4) Ky(f)ri(gh)e(hg) e(f)lé(g)i(hg)son.(g) (;) Ký(f)ri(g)e(f)");
    const Case cases[] = {
        {.name = "a word of three syllables, twice", .text = "kyrie", .found = {{1, 5}, {11, 13}}},
        {.name = "accents and punctuation aside", .text = " ELEISON, ", .found = {{6, 10}}},
        {.name = "two words", .text = "Kyrie eleison", .found = {{1, 10}}},
        {.name = "no part of a word", .text = "ri", .found = {}},
        {.name = "no words", .text = " , ", .found = {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NotesUnderWords(chant, SearchWords(c.text)), c.found) << c.name;
    }
    // A chant file keeps no word ends: its syllables join into any word they spell.
    corpus::ChantRecord file = chant;
    for (corpus::VerseRecord& r : file.VerseRecords) {
        r.WordEnd = true;
    }
    EXPECT_EQ(NotesUnderWords(file, SearchWords("kyrie")),
              (std::vector<NoteRange>{{1, 5}, {11, 13}}));
    EXPECT_EQ(NotesUnderWords(file, SearchWords("ri")), (std::vector<NoteRange>{{2, 3}, {12, 12}}));
}

TEST(MelodicMatches, StepPairsBecomeNeumePairsEachNeumeOnce) {
    // Side A: notes in neumes 1 1 2 (steps 1, 2); side B from its step 3 on: notes
    // 4.. in neumes 2 3 3 4.
    const std::vector<corpus::Long> a = {1, 1, 2};
    const std::vector<corpus::Long> b = {1, 1, 2, 2, 3, 3, 4};
    // Steps 1 and 2 of A with steps 1 and 3 of the stretch of B (B's step 2 left out),
    // from the end back.
    const alignment::AlignmentPairs steps = {{2, 3}, {0, 2}, {1, 1}};
    const alignment::AlignmentPairs neumes = NeumePairsOfSteps(steps, {a, 0}, {b, 3});
    // Notes left: A 1 (neume 1), B 4 (neume 2); then A 2 (1 again) with B 5 (3); B 6
    // (3 again) alone is nothing new; A 3 (2) with B 7 (4).
    EXPECT_EQ(neumes, (alignment::AlignmentPairs{{2, 4}, {0, 3}, {1, 2}}));
    EXPECT_EQ(NotesOfStepsB(steps, 3), (NoteRange{4, 7}));
    EXPECT_EQ(NeumePairsOfSteps(steps, {{}, 0}, {b, 3}),
              (alignment::AlignmentPairs{{0, 4}, {0, 3}, {0, 2}}))
        << "a melody given without neumes";
}

}  // namespace
}  // namespace tesselo::search
