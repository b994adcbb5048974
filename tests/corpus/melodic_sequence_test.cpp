// The melodic sequence: one step a note-to-note move, whatever the neumes.
#include "corpus/melodic_sequence.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "corpus/catalogue_file.h"
#include "corpus/chant_structure.h"
#include "corpus/gabc_reader.h"
#include "testing/test_paths.h"

namespace tesselo::corpus {
namespace {

const NeumeCatalogue& Bundled() {
    static const NeumeCatalogue catalogue =
        ReadNeumeCatalogueFile((tesselo::testing::ProgramFolder() / "neumes.dat").string());
    return catalogue;
}

ChantRecord FromGabc(const std::string& body) {
    ChantRecord chant = ParseGabc("name:Test;\n%%\n" + body, "test.gabc", Bundled()).chant;
    BuildChantStructure(chant);
    chant.Derived = true;
    BuildMelodicSequences({&chant, 1});
    return chant;
}

std::string Names(const std::vector<Long>& steps) {
    std::string out;
    for (const Long s : steps) {
        out += (out.empty() ? "" : " ") +
               std::string(kMelodicStepNames[static_cast<std::size_t>(s - 1)]);
    }
    return out;
}

// Under the c4 clef: d e f g h i j are d e f g a b c; "ix" flats the b.
struct GabcCase {
    const char* name;
    const char* gabc;
    const char* steps;
};

TEST(MelodicSequence, StepsOfGabcChantsTellUnisonSemitonesTonesAndLeapSizesApart) {
    const GabcCase cases[] = {
        {.name = "tones and unison across syllables", .gabc = "(c4) A(fgf) b(f)", .steps = "+ - ="},
        {.name = "semitones e-f and b-c, tones a-b",
         .gabc = "(c4) A(efe) b(ijih)",
         .steps = ".5+ .5- +5 .5+ .5- -"},
        {.name = "a flat b is a semitone above a", .gabc = "(c4) A(hixih)", .steps = ".5+ .5-"},
        {.name = "leaps by their size",
         .gabc = "(c4) A(dhd) b(fjf) c(df) d(cj)",
         .steps = "+5 -5 +3 +5 -5 -3 +3 -4 +8"},
        {.name = "a sixth and a seventh", .gabc = "(c4) A(dide)", .steps = "+6 -6 +"},
        {.name = "a seventh", .gabc = "(c4) A(dj)", .steps = "+7"},
    };
    for (const GabcCase& c : cases) {
        EXPECT_EQ(Names(FromGabc(c.gabc).MelodySeq.Steps), c.steps) << c.name;
    }
}

TEST(MelodicSequence, RegroupingAndTranspositionLeaveTheStepsAlone) {
    // f g a g b-flat a as neumes of two notes, as puncta, grouped otherwise, and a
    // fourth lower (c d e d f e, the semitone where it was).
    const std::vector<Long> grouped = FromGabc("(c4) Ky(fg)ri(hg)e(ixih)").MelodySeq.Steps;
    EXPECT_EQ(FromGabc("(c4) Ky(f)(g)ri(h)(g)e(ix)(i)(h)").MelodySeq.Steps, grouped);
    EXPECT_EQ(FromGabc("(c4) Ky(f)(gh)ri(g)e(ixi)(h)").MelodySeq.Steps, grouped);
    EXPECT_EQ(FromGabc("(f3) Ky(ef)ri(gf)e(hg)").MelodySeq.Steps, grouped);
    EXPECT_NE(FromGabc("(c4) Ky(ef)ri(gf)e(hg)").MelodySeq.Steps, grouped)
        << "the same letters under the c clef put the semitone elsewhere";
    EXPECT_EQ(Names(grouped), "+ + - +3 .5-");
}

TEST(MelodicSequence, APhraseBoundaryIsAStepOfItsOwnAndEveryStepKnowsItsNote) {
    const ChantRecord chant = FromGabc("(c4) A(fg) ve(h) (;) Ma(g)ri(h)a(hg)");
    EXPECT_EQ(Names(chant.MelodySeq.Steps), "+ + | + = -");
    ASSERT_EQ(chant.MelodySeq.size() + 1, chant.NoteSeq.size());
    for (std::size_t s = 1; s <= chant.MelodySeq.size(); ++s) {
        const auto note = static_cast<std::size_t>(MelodicStepNote(s));
        EXPECT_EQ(note, s + 1) << "step " << s << " leads to the next note";
        const auto neume = static_cast<std::size_t>(MelodicStepNeume(chant, s));
        EXPECT_EQ(chant.NeumeSeq.RecordIndexes[neume - 1], MelodicStepRecord(chant, s));
        EXPECT_EQ(chant.NeumeSeq.Positions[neume - 1], MelodicStepPosition(chant, s));
        // The note there is the one the step leads to: f g a, g a a g.
        const auto& record =
            chant.VerseRecords[static_cast<std::size_t>(MelodicStepRecord(chant, s) - 1)];
        const auto& neumeHeld =
            record.Neumes[static_cast<std::size_t>(MelodicStepPosition(chant, s) - 1)];
        const auto& reached =
            neumeHeld.Notes[static_cast<std::size_t>(chant.NoteSeq.NoteIndexes[note - 1] - 1)];
        EXPECT_EQ(reached.Letter, "fgagaag"[note - 1]) << "step " << s;
    }
}

// Notes of a hand-transcribed chant: (relative position code, pitch name or 0).
std::vector<NeumeRecord> OneNeume(const std::vector<std::pair<const char*, char>>& notes) {
    NeumeRecord neume;
    for (const auto& [code, letter] : notes) {
        NoteRecord note;
        note.Relpos = static_cast<Integer>(std::find(RelposCodes.begin(), RelposCodes.end(), code) -
                                           RelposCodes.begin());
        note.Letter = static_cast<unsigned char>(letter);
        neume.Notes.push_back(note);
    }
    return {neume};
}

TEST(MelodicSequence, WithoutPitchNamesTheCodesGiveWhatTheyCan) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, char>> notes;
        const char* steps;
    };
    const Case cases[] = {
        {.name = "exact codes need no names",
         .notes = {{"?", 0}, {"+", 0}, {".5-", 0}, {"=", 0}, {"-", 0}},
         .steps = "+ .5- = -"},
        {.name = "leaps and unsure steps keep their direction only",
         .notes = {{"?", 0}, {"++", 0}, {"?-", 0}, {"--", 0}, {"?+", 0}, {"?", 0}},
         .steps = "++ ?- -- ?+ ?"},
        {.name = "one name is not enough for a size",
         .notes = {{"?", 'f'}, {"++", 0}, {"--", 'd'}},
         .steps = "++ --"},
        {.name = "names give the size of unsure steps and leaps",
         .notes = {{"?", 'f'}, {"?+", 'a'}, {"?-", 'g'}, {"?", 'c'}, {"--", 'c'}},
         .steps = "+3 - +4 -8"},
        {.name = "names tell e-f and b-c from the other seconds",
         .notes = {{"?", 'e'}, {"?+", 'f'}, {"?+", 'g'}, {"?", 'b'}, {"?+", 'c'}},
         .steps = ".5+ + +3 .5+"},
    };
    for (const Case& c : cases) {
        std::vector<Long> steps;
        for (const std::int32_t s : MelodicSteps(OneNeume(c.notes))) {
            steps.push_back(s);
        }
        EXPECT_EQ(Names(steps), c.steps) << c.name;
    }
}

TEST(MelodicSequence, GabcPitchLettersGiveTheStepsOfTheSameNotesInAChant) {
    const auto chantSteps = [](const std::string& gabc) {
        const std::vector<Long> steps = FromGabc(gabc).MelodySeq.Steps;
        return std::vector<std::int32_t>(steps.begin(), steps.end());
    };
    EXPECT_EQ(StepsOfGabcPitches("fgh ixihg", "c4", Bundled()), chantSteps("(c4) A(fgh) b(ixihg)"));
    EXPECT_EQ(StepsOfGabcPitches("FGH", "f3", Bundled()), chantSteps("(f3) A(fgh)"));
    EXPECT_EQ(StepsOfGabcPitches("hiyih", "cb3", Bundled()), chantSteps("(cb3) A(hiyih)"));
    EXPECT_TRUE(StepsOfGabcPitches("g", "c4", Bundled()).empty()) << "one note has no step";
    // Nothing but letters and signs reaches the GABC reader.
    for (const char* bad : {"fg)(h", "f;g", "xf", "fn", "f::g"}) {
        EXPECT_THROW(StepsOfGabcPitches(bad, "c4", Bundled()), std::invalid_argument) << bad;
    }
    for (const char* clef : {"c0", "g2", "c4)", "", "cb"}) {
        EXPECT_THROW(StepsOfGabcPitches("fg", clef, Bundled()), std::invalid_argument) << clef;
    }
}

TEST(MelodicSequence, SymbolsKnowTheirDirectionAndSize) {
    for (int k = 1; k <= kMelodicStepCount; ++k) {
        EXPECT_EQ(StepSymbolOf(kMelodicStepNames[static_cast<std::size_t>(k - 1)]), k);
        const int size = StepSize(k);
        if (size > 0) {
            EXPECT_EQ(SizedStep(size, StepDirection(k)), k);
        }
    }
    EXPECT_EQ(StepSymbolOf("x"), 0);
    EXPECT_EQ(StepDirection(kStepPhrase), 0);
    EXPECT_EQ(StepSize(kStepUpLeap), -1);
}

}  // namespace
}  // namespace tesselo::corpus
