#include "corpus/gabc_writer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "corpus/catalogue_file.h"
#include "corpus/gabc_reader.h"
#include "corpus_fixtures.h"
#include "testing/test_paths.h"

namespace tesselo::corpus {
namespace {

const NeumeCatalogue& Bundled() { return testing::BundledCatalogue(); }

// The first difference between two chants in what the GABC export keeps: labels, verse
// and phrase marks, neume types and marks, and per note the pitch name and the step.
std::string FirstDifference(const ChantRecord& a, const ChantRecord& b) {
    if (a.VerseRecords.size() != b.VerseRecords.size()) {
        return "records " + std::to_string(a.VerseRecords.size()) + " / " +
               std::to_string(b.VerseRecords.size());
    }
    for (std::size_t r = 0; r < a.VerseRecords.size(); ++r) {
        const VerseRecord& x = a.VerseRecords[r];
        const VerseRecord& y = b.VerseRecords[r];
        const std::string at = "record " + std::to_string(r + 1) + " (" + x.Label + ")";
        if (x.Label != y.Label || x.NewVerse != y.NewVerse || x.NewPhrase != y.NewPhrase) {
            return at + ": label or marks \"" + y.Label + "\"";
        }
        if (x.Neumes.size() != y.Neumes.size()) {
            return at + ": neume count";
        }
        for (std::size_t j = 0; j < x.Neumes.size(); ++j) {
            const NeumeRecord& m = x.Neumes[j];
            const NeumeRecord& n = y.Neumes[j];
            const std::string neume = at + " neume " + std::to_string(j + 1);
            if (m.TypeIndex != n.TypeIndex || m.MarkQ != n.MarkQ || m.MarkL != n.MarkL) {
                return neume + ": type " + std::to_string(m.TypeIndex) + " / " +
                       std::to_string(n.TypeIndex);
            }
            if (m.Notes.size() != n.Notes.size()) {
                return neume + ": note count";
            }
            for (std::size_t k = 0; k < m.Notes.size(); ++k) {
                if (m.Notes[k].Relpos != n.Notes[k].Relpos ||
                    m.Notes[k].Letter != n.Notes[k].Letter) {
                    return neume + " note " + std::to_string(k + 1) + ": pitch";
                }
            }
        }
    }
    return {};
}

ChantRecord RoundTrip(const ChantRecord& chant) {
    const ChantExport exported = GabcText(chant, Bundled());
    EXPECT_TRUE(exported.leftOut.empty()) << chant.FullName;
    return ParseGabc(exported.text, "exported.gabc", Bundled()).chant;
}

TEST(GabcWriterTest, SmallChantsComeBackAsTheyWere) {
    // Flats and naturals within a word, a bar inside a syllable, a verse sign, a neume
    // that the typer cuts in parts, liquescent and quilisma notes, a wide melody that
    // needs a second clef.
    const std::vector<std::string> cases = {
        "name:Flats;\n%%\n(c4) Al(ixhi/jji) le(hixi) lu(j) ia.(ixh.) (::)",
        "name:Bar inside;\n%%\n(c3) Ky(f.) ri(gh:hg;fe) e(e.) (::) V/.(f) Chri(fg) ste(g) (::)",
        "name:Shapes;\n%%\n(c4) A(fgwh) ve(hg~) Ma(gh~) ri(ghgfgh) a(fsfsfs/gvFE) (::)",
        "name:Wide;\n%%\n(f3) Lo(bc) (c1) ho(hkl) (::)",
        "name:Bflat clef;\n%%\n(cb3) A(ghgf) men(hjh) (::)",
    };
    for (const std::string& text : cases) {
        const ChantRecord chant = ParseGabc(text, "case.gabc", Bundled()).chant;
        EXPECT_EQ(FirstDifference(chant, RoundTrip(chant)), "") << text;
    }
}

TEST(GabcWriterTest, WritesTheTextAndMarksAsGabc) {
    const ChantRecord chant =
        ParseGabc("name:Ad te;\n%%\n(c4) Ad(f) te(fg:h) (::) le(ixi)", "a.gabc", Bundled()).chant;
    const std::string text = GabcText(chant, Bundled()).text;
    EXPECT_EQ(text.substr(0, text.find("%%")), "name:Ad te;\n");
    EXPECT_NE(text.find(" Ad(f) te(fg : h) (::) le(ixi) (::)"), std::string::npos) << text;
}

TEST(GabcWriterTest, LeavesOutWhatGabcCannotHoldAndSaysSo) {
    ChantRecord chant = ParseGabc("name:X;\n%%\n(c4) A(f) B(g) (::)", "x.gabc", Bundled()).chant;
    chant.VerseRecords[0].Label = "A(1)";
    for (NoteRecord& note : chant.VerseRecords[1].Neumes[0].Notes) {
        note.Letter = 0;
    }
    const ChantExport exported = GabcText(chant, Bundled());
    EXPECT_NE(exported.text.find(" A1("), std::string::npos) << exported.text;
    EXPECT_EQ(exported.leftOut,
              (std::vector<std::string>{
                  "1 notes without a pitch name (their pitches follow the relative positions)",
                  "2 characters of labels that GABC text cannot hold"}));
    // The note without a name still goes a whole tone up, as its relative position says.
    const ChantRecord back = ParseGabc(exported.text, "x.gabc", Bundled()).chant;
    EXPECT_EQ(back.VerseRecords[1].Neumes[0].Notes[0].Relpos, 1);
}

TEST(GabcWriterTest, SaysWhenASyllableIsWiderThanTheStaff) {
    // Two octaves and more by whole and half steps in one syllable.
    std::string notes = "(f1) A(";
    for (char c = 'a'; c <= 'm'; ++c) {
        notes += c;
    }
    notes += ") (c1) (";
    for (char c = 'a'; c <= 'm'; ++c) {
        notes += c;
    }
    notes += ")";
    ChantRecord chant = ParseGabc("name:W;\n%%\n" + notes, "w.gabc", Bundled()).chant;
    // Both runs in one record.
    VerseRecord& first = chant.VerseRecords[0];
    for (NeumeRecord& neume : chant.VerseRecords[1].Neumes) {
        first.Neumes.push_back(neume);
    }
    chant.VerseRecords.pop_back();
    const ChantExport exported = GabcText(chant, Bundled());
    ASSERT_EQ(exported.leftOut.size(), 1u) << exported.text;
    EXPECT_EQ(exported.leftOut[0].substr(exported.leftOut[0].find(' ')),
              " notes of a syllable wider than the staff, written at its edge");
}

TEST(GabcWriterTest, TheWholeGradualeComesBackChantForChant) {
    const std::vector<std::string> files = tesselo::testing::GradualeFiles();
    if (files.empty()) {
        GTEST_SKIP() << "the Graduale is not in ../shared/data";
    }
    ASSERT_GT(files.size(), 400u);
    int same = 0;
    for (const std::string& file : files) {
        const ChantRecord chant = ReadGabcFile(file, Bundled()).chant;
        const std::string difference = FirstDifference(chant, RoundTrip(chant));
        EXPECT_EQ(difference, "") << std::filesystem::path(file).filename();
        same += difference.empty() ? 1 : 0;
    }
    EXPECT_EQ(same, static_cast<int>(files.size()));
}

}  // namespace
}  // namespace tesselo::corpus
