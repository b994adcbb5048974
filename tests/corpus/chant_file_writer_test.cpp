#include "corpus/chant_file_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "common/text_decoding.h"
#include "corpus/catalogue_file.h"
#include "corpus/chant_file.h"
#include "corpus/gabc_reader.h"
#include "corpus_fixtures.h"
#include "testing/test_paths.h"

namespace tesselo::corpus {
namespace {

using testing::SmallCatalogue;

// Small catalogue: 1 "punctum", 2 "pes" (details "joined", "split"), 3 "x", 4 "clivis",
// 5 "X c" (detail "wide").
NeumeRecord Neume(Integer type, std::vector<NoteRecord> notes) {
    NeumeRecord n;
    n.TypeIndex = type;
    n.Details = std::int32_t{0};
    n.Notes = std::move(notes);
    return n;
}

NoteRecord Note(Integer relpos, Integer length, std::int32_t letter) {
    return NoteRecord{0, relpos, length, letter};
}

// Numbers Index and Position as a reader does.
void Number(std::vector<ChantRecord>& chants) {
    for (ChantRecord& c : chants) {
        for (std::size_t i = 0; i < c.VerseRecords.size(); ++i) {
            VerseRecord& r = c.VerseRecords[i];
            r.Index = static_cast<Integer>(i + 1);
            for (std::size_t j = 0; j < r.Neumes.size(); ++j) {
                r.Neumes[j].Position = static_cast<Integer>(j + 1);
                for (std::size_t k = 0; k < r.Neumes[j].Notes.size(); ++k) {
                    r.Neumes[j].Notes[k].Index = static_cast<Integer>(k + 1);
                }
            }
        }
    }
}

std::vector<ChantRecord> ReadBack(const std::string& text, const NeumeCatalogue& catalogue,
                                  std::vector<std::string>* messages = nullptr) {
    return ParseChantFile(text, "back.cht", catalogue, 0, [&](const std::string& m) {
        if (messages != nullptr) {
            messages->push_back(m);
        } else {
            ADD_FAILURE() << "lookup message " << m;
        }
    });
}

std::vector<ChantRecord> AwkwardChants() {
    ChantRecord a;
    a.FullName = "Quotes \"inside\", commas, and  blanks ";
    a.ShortName = " short ";
    VerseRecord r1;
    r1.Label = "";
    r1.NewVerse = true;
    r1.NewPhrase = true;
    NeumeRecord plain = Neume(1, {Note(0, 0, 0)});
    NeumeRecord pes = Neume(2, {Note(8, 1, 'a'), Note(9, 2, 0x00E9)});
    pes.Details = std::int32_t{6};  // named detail 2, "split"
    pes.MarkL = true;
    pes.Extra = -32768;
    pes.Annotation = "a, \"b\"";
    NeumeRecord letters = Neume(4, {Note(6, 0, '"'), Note(7, 0, ',')});
    letters.Details = std::int32_t{4};  // the letter "l"
    letters.MarkQ = true;
    letters.Extra = 32767;
    NeumeRecord wide = Neume(5, {Note(1, 0, 'z')});
    wide.Details = std::int32_t{5};  // "wide"
    NeumeRecord empty = Neume(3, {});
    r1.Neumes = {plain, pes, letters, wide, empty};
    VerseRecord r2;
    r2.Label = "line\r\nbreak";
    VerseRecord r3;
    r3.Label = "\u2123. D\u00f3";
    r3.NewPhrase = true;
    for (int kind = 1; kind <= 2; ++kind) {
        for (const DetailValue& v :
             {DetailValue{}, DetailValue{std::int32_t{-7}}, DetailValue{2.5}, DetailValue{3.0},
              DetailValue{1e-300}, DetailValue{CompactText("12")},
              DetailValue{CompactText(" t, \"x\" ")}}) {
            NeumeRecord free = Neume(1, {Note(3, 0, 0)});
            free.DetailsKind = static_cast<Integer>(kind);
            free.Details = v;
            r3.Neumes.push_back(free);
        }
    }
    NeumeRecord negative = Neume(1, {Note(5, 0, 0)});
    negative.DetailsKind = -3;
    negative.Details = std::int32_t{2};
    r3.Neumes.push_back(negative);
    a.VerseRecords = {r1, r2, r3};

    ChantRecord b;
    b.FullName = "Second";
    b.ShortName = "second";
    VerseRecord only;
    only.Label = "x";
    only.Neumes = {Neume(2, {Note(0, 0, 0), Note(1, 0, 0)})};
    b.VerseRecords = {only};
    std::vector<ChantRecord> chants = {a, b};
    Number(chants);
    return chants;
}

TEST(ChantFileWriter, ReadingBackGivesTheSameChantsFieldForField) {
    const std::vector<ChantRecord> chants = AwkwardChants();
    const std::string text = FormatChantFile(chants, SmallCatalogue());
    const std::vector<ChantRecord> back = ReadBack(text, SmallCatalogue());
    ASSERT_EQ(back.size(), chants.size());
    for (std::size_t c = 0; c < chants.size(); ++c) {
        EXPECT_EQ(back[c].FullName, chants[c].FullName);
        EXPECT_EQ(back[c].ShortName, chants[c].ShortName);
        ASSERT_EQ(back[c].VerseRecords.size(), chants[c].VerseRecords.size());
        for (std::size_t i = 0; i < chants[c].VerseRecords.size(); ++i) {
            const VerseRecord& want = chants[c].VerseRecords[i];
            const VerseRecord& got = back[c].VerseRecords[i];
            EXPECT_EQ(got.Label, want.Label);
            EXPECT_EQ(got.NewVerse, want.NewVerse);
            EXPECT_EQ(got.NewPhrase, want.NewPhrase);
            ASSERT_EQ(got.Neumes.size(), want.Neumes.size());
            for (std::size_t j = 0; j < want.Neumes.size(); ++j) {
                EXPECT_EQ(got.Neumes[j], want.Neumes[j])
                    << "chant " << c << " record " << i << " neume " << j << ": "
                    << DetailText(got.Neumes[j].Details);
            }
        }
        EXPECT_EQ(back[c], chants[c]);
    }
}

TEST(ChantFileWriter, WritesQuotedTextsBooleanMarksAndCrLf) {
    const std::string text = FormatChantFile(AwkwardChants(), SmallCatalogue());
    EXPECT_EQ(
        text.rfind("2\r\n\"Quotes \"\"inside\"\", commas, and  blanks \",\" short \",3\r\n", 0),
        0u);
    EXPECT_NE(text.find("\"\",#TRUE#,#TRUE#,5\r\n"), std::string::npos);
    EXPECT_NE(text.find("\"pes\",#TRUE#,#FALSE#,0,\"split\",-32768,\"a, \"\"b\"\"\",2\r\n"
                        "\".5+\",\"Long a\",\".5-\",\"Short \u00e9\"\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("\"x\",#FALSE#,#FALSE#,0,\"\",0,\"\",0\r\n"), std::string::npos);
    EXPECT_NE(text.find(",1,3.0,0,"), std::string::npos);
    EXPECT_EQ(text.find('\n', 0), text.find("\r\n", 0) + 1);
    for (std::size_t i = text.find('\n'); i != std::string::npos; i = text.find('\n', i + 1)) {
        // Every line end is CR LF; the one inside the quoted label is the label's own.
        EXPECT_EQ(text[i - 1], '\r');
    }
}

TEST(ChantFileWriter, ValuesTheFileCannotCarryAreRefusedWithTheirPlace) {
    struct Case {
        const char* what;
        void (*spoil)(ChantRecord&);
        const char* message;
    };
    const Case cases[] = {
        {"type 0", [](ChantRecord& c) { c.VerseRecords[0].Neumes[0].TypeIndex = 0; },
         "chant 1 (One), verse record 1, neume 1: the neume type 0 is not in the catalogue"},
        {"type beyond", [](ChantRecord& c) { c.VerseRecords[0].Neumes[0].TypeIndex = 6; },
         "the neume type 6 is not in the catalogue"},
        {"detail code without a name",
         [](ChantRecord& c) { c.VerseRecords[0].Neumes[0].Details = std::int32_t{7}; },
         "the detail code 7 has no detail name in type 2"},
        {"detail text of kind 0",
         [](ChantRecord& c) { c.VerseRecords[0].Neumes[0].Details = std::string("c"); },
         "must be a detail code"},
        {"empty detail of kind 0",
         [](ChantRecord& c) { c.VerseRecords[0].Neumes[0].Details = std::monostate{}; },
         "must be a detail code"},
        {"non-finite",
         [](ChantRecord& c) {
             c.VerseRecords[0].Neumes[0].DetailsKind = 1;
             c.VerseRecords[0].Neumes[0].Details = std::numeric_limits<double>::infinity();
         },
         "not a finite number"},
        {"relpos", [](ChantRecord& c) { c.VerseRecords[0].Neumes[0].Notes[1].Relpos = 10; },
         "neume 1, note 2: the relative position 10 has no code"},
        {"length", [](ChantRecord& c) { c.VerseRecords[0].Neumes[0].Notes[0].Length = -1; },
         "the length -1 has no code"},
        {"blank letter", [](ChantRecord& c) { c.VerseRecords[0].Neumes[0].Notes[0].Letter = ' '; },
         "the letter 32 cannot be written"},
        {"no records", [](ChantRecord& c) { c.VerseRecords.clear(); },
         "chant 1 (One): a chant needs at least one verse record"},
    };
    for (const Case& c : cases) {
        ChantRecord chant;
        chant.FullName = "One";
        VerseRecord r;
        r.Neumes = {Neume(2, {Note(0, 0, 'a'), Note(1, 0, 'b')})};
        chant.VerseRecords = {r};
        c.spoil(chant);
        try {
            FormatChantFile({chant}, SmallCatalogue());
            ADD_FAILURE() << c.what;
        } catch (const ChantWriteError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.what << ": " << e.what();
        }
    }
}

TEST(ChantFileWriter, ADetailNameTheReaderWouldTakeForAnotherIsRefused) {
    NeumeCatalogue catalogue = SmallCatalogue();
    catalogue.DetailCounts[2] = 3;
    catalogue.DetailNames[2][3] = "joined";  // the reader finds detail 1 first
    ChantRecord chant;
    chant.FullName = "One";
    VerseRecord r;
    r.Neumes = {Neume(2, {Note(0, 0, 0), Note(1, 0, 0)})};
    r.Neumes[0].Details = std::int32_t{7};
    chant.VerseRecords = {r};
    EXPECT_THROW(FormatChantFile({chant}, catalogue), ChantWriteError);
    catalogue.DetailNames[2][3] = " c ";  // read as the letter c
    EXPECT_THROW(FormatChantFile({chant}, catalogue), ChantWriteError);
}

TEST(ChantFileWriter, WriteChantFileReplacesTheFileOnlyWhenAllIsWritten) {
    tesselo::testing::TempDir dir;
    const std::string path = dir.Write("out.cht", "old contents");
    std::vector<ChantRecord> chants = AwkwardChants();
    chants[1].VerseRecords[0].Neumes[0].TypeIndex = 0;
    EXPECT_THROW(WriteChantFile(path, chants, SmallCatalogue()), ChantWriteError);
    EXPECT_EQ(tesselo::testing::ReadAll(path), "old contents");
    chants = AwkwardChants();
    WriteChantFile(path, chants, SmallCatalogue());
    EXPECT_EQ(tesselo::testing::ReadAll(path), FormatChantFile(chants, SmallCatalogue()));
    EXPECT_THROW(WriteChantFile(dir.File("missing/folder/out.cht"), chants, SmallCatalogue()),
                 ChantWriteError);
}

TEST(ChantFileWriter, TheGradualeSurvivesImportWriteAndReadBack) {
    const auto shared = tesselo::testing::SharedDataDir();
    if (!shared) {
        GTEST_SKIP() << "no shared data";
    }
    const NeumeCatalogue& catalogue = testing::BundledCatalogue();
    std::vector<ChantRecord> chants;
    for (const std::string& f : tesselo::testing::GradualeFiles()) {
        chants.push_back(ReadGabcFile(f, catalogue).chant);
    }
    std::set<std::string> taken;
    MakeShortNamesUnique(chants, taken);
    ASSERT_EQ(chants.size(), 424u);
    tesselo::testing::TempDir dir;
    const std::string path = dir.File("graduale.cht");
    WriteChantFile(path, chants, catalogue);
    const std::vector<ChantRecord> back =
        ReadChantFileAt(path, catalogue, 0, [](const std::string& m) { ADD_FAILURE() << m; });
    ASSERT_EQ(back.size(), chants.size());
    // The file has no place for the header fields, the source's clef and the word ends:
    // they read back empty, every record a word end; all else comes back as it was.
    int withMode = 0;
    for (std::size_t c = 0; c < chants.size(); ++c) {
        ChantRecord expected = chants[c];
        withMode += expected.Mode.empty() ? 0 : 1;
        expected.Mode.clear();
        expected.OfficePart.clear();
        expected.SourceClef = {};
        for (VerseRecord& record : expected.VerseRecords) {
            record.WordEnd = true;
        }
        EXPECT_EQ(back[c], expected) << chants[c].FullName;
    }
    EXPECT_GT(withMode, 400);
}

}  // namespace
}  // namespace tesselo::corpus
