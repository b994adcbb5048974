#include "corpus/gabc_reader.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <string>
#include <vector>

#include "common/text_decoding.h"
#include "corpus/catalogue_file.h"
#include "corpus_fixtures.h"
#include "testing/test_paths.h"

namespace tesselo::corpus {
namespace {

const NeumeCatalogue& Bundled() { return testing::BundledCatalogue(); }

GabcChant Read(const std::string& body, const std::string& header = "name:Test;\n") {
    return ParseGabc(header + "%%\n" + body, "test.gabc", Bundled());
}

std::vector<const NeumeRecord*> Neumes(const ChantRecord& chant) {
    std::vector<const NeumeRecord*> out;
    for (const VerseRecord& r : chant.VerseRecords) {
        for (const NeumeRecord& n : r.Neumes) {
            out.push_back(&n);
        }
    }
    return out;
}

std::vector<NoteRecord> Notes(const ChantRecord& chant) {
    std::vector<NoteRecord> out;
    for (const NeumeRecord* n : Neumes(chant)) {
        out.insert(out.end(), n->Notes.begin(), n->Notes.end());
    }
    return out;
}

// A record as "label[VP]:n" with V and P for NewVerse and NewPhrase, n its neume count.
std::string Describe(const VerseRecord& r) {
    return r.Label + "[" + (r.NewVerse ? "V" : "") + (r.NewPhrase ? "P" : "") +
           "]:" + std::to_string(r.Neumes.size());
}

std::vector<std::string> Records(const ChantRecord& chant) {
    std::vector<std::string> out;
    for (const VerseRecord& r : chant.VerseRecords) {
        out.push_back(Describe(r));
    }
    return out;
}

TEST(GabcReader, NamesComeFromTheHeader) {
    struct Case {
        const char* header;
        const char* fileName;
        const char* fullName;
        const char* shortName;
    };
    const Case cases[] = {
        {"name:Beati qui custodiunt;\noffice-part:of;\nmode:6;\n", "a.gabc",
         "Beati qui custodiunt (of, mode 6)", "ofBeatiQui"},
        {"name:Justi... Parasti;\noffice-part:al;\nmode:1;\n", "a.gabc",
         "Justi... Parasti (al, mode 1)", "alJustiParasti"},
        {"name:D\u00f3minus dixit;\nmode:2;\n", "a.gabc", "D\u00f3minus dixit (mode 2)",
         "DominusDixit"},
        {"name:AVE;\noffice-part:An;\n", "a.gabc", "AVE (An)", "anAve"},
        {"name:\u00c6t\u00e9rn\u00e6 rerum;\n", "a.gabc", "\u00c6t\u00e9rn\u00e6 rerum",
         "AeternaeRerum"},
        {"office-part:in;\nmode:1;\n", "/some/folder/0007-ad-te.gabc", "0007-ad-te (in, mode 1)",
         "in0007Ad"},
        {"name:!!!;\n", "a.gabc", "!!!", "chant"},
    };
    for (const Case& c : cases) {
        const GabcChant g =
            ParseGabc(std::string(c.header) + "%%\n(c4) a(f)", c.fileName, Bundled());
        EXPECT_EQ(g.chant.FullName, c.fullName) << c.header;
        EXPECT_EQ(g.chant.ShortName, c.shortName) << c.header;
        EXPECT_FALSE(g.chant.Derived);
    }
}

TEST(GabcReader, KeepsTheHeadersModeAndOfficePartAndTheClefOfTheFirstNote) {
    struct Case {
        const char* header;
        const char* body;
        const char* mode;
        const char* officePart;
        SourceClefRecord clef;
    };
    const Case cases[] = {
        {"name:A;\noffice-part:Introitus;\nmode:6;\n",
         "(c4) a(f)",
         "6",
         "Introitus",
         {'c', 4, false, 2}},
        {"name:A;\nmode:VIII;\n", "(cb3) a(h)", "VIII", "", {'c', 3, true, 4}},
        // The clef in force at the first note counts; a note below the staff is negative.
        {"name:A;\n", "(c4) (f2) a(c)", "", "", {'f', 2, false, -1}},
        {"name:A;\n", "(c4) a(p)", "", "", {'c', 4, false, 11}},
        // A fifth line does not fit a four-line staff.
        {"name:A;\n", "(c5) a(f)", "", "", {}},
        // One clef cannot show a score that changes clef; the same clef again is no change.
        {"name:A;\n", "(c4) a(f) b(g) (c3) c(h)", "", "", {}},
        {"name:A;\n", "(c4) a(f) (cb4) b(g) (c4) c(h)", "", "", {'c', 4, false, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const GabcChant g = ParseGabc(std::string(c.header) + "%%\n" + c.body, "a.gabc", Bundled());
        EXPECT_EQ(g.chant.Mode, c.mode);
        EXPECT_EQ(g.chant.OfficePart, c.officePart);
        EXPECT_EQ(g.chant.SourceClef, c.clef);
    }
}

TEST(GabcReader, WordEndsFallWhereABlankStandsBeforeTheNextSyllable) {
    // Ky-ri-e e-le-i-son; a bar between words; a verse sign opens a verse, which ends
    // the word before it.
    const GabcChant g =
        Read("(c4) Ky(f)ri(g)e(h) e(g)le(f)i(g)son(f) (;) Chri(g)ste(f)<sp>V/</sp>(g) (::)");
    std::vector<std::string> words;
    for (const VerseRecord& r : g.chant.VerseRecords) {
        words.push_back(r.Label + (r.WordEnd ? "|" : "-"));
    }
    EXPECT_EQ(words, (std::vector<std::string>{"Ky-", "ri-", "e|", "e-", "le-", "i-", "son|",
                                               "Chri-", "ste|", "V/|"}));
}

TEST(GabcReader, ShortNamesAreMadeUnique) {
    std::vector<ChantRecord> chants(4);
    chants[0].ShortName = "ofBeati";
    chants[1].ShortName = "ofBeati";
    chants[2].ShortName = "inAd";
    chants[3].ShortName = "ofBeati";
    std::set<std::string> taken = {"ofBeati", "ofBeati3"};
    MakeShortNamesUnique(chants, taken);
    EXPECT_EQ(chants[0].ShortName, "ofBeati2");
    EXPECT_EQ(chants[1].ShortName, "ofBeati4");
    EXPECT_EQ(chants[2].ShortName, "inAd");
    EXPECT_EQ(chants[3].ShortName, "ofBeati5");
    EXPECT_EQ(taken.size(), 6u);
}

TEST(GabcReader, SyllablesBecomeVerseRecordsWithVerseAndPhraseMarks) {
    const GabcChant g = Read(
        "(c4) BE(f)\u00e1(fg)ti,(f.) *(,) qui(f) (;) cu(fg)st\u00f3(ghf) (:) di(f) (::)\n"
        "<sp>V/</sp>. Ju(g) sti(h) (::) (g) <i>Ps.</i>(,) Di(h)");
    EXPECT_EQ(Records(g.chant),
              (std::vector<std::string>{"BE[VP]:1", "\u00e1[]:1", "ti,[]:1", "*[]:0", "qui[]:1",
                                        "cu[P]:1", "st\u00f3[]:1", "di[P]:1", "V/. Ju[VP]:1",
                                        "sti[]:1", "[VP]:1", "Ps.[]:0", "Di[]:1"}));
    for (std::size_t i = 0; i < g.chant.VerseRecords.size(); ++i) {
        EXPECT_EQ(g.chant.VerseRecords[i].Index, static_cast<Integer>(i + 1));
        for (std::size_t j = 0; j < g.chant.VerseRecords[i].Neumes.size(); ++j) {
            EXPECT_EQ(g.chant.VerseRecords[i].Neumes[j].Position, static_cast<Integer>(j + 1));
        }
    }
}

TEST(GabcReader, ABarInsideASyllableStartsARecordWhereItStands) {
    struct Case {
        const char* body;
        std::vector<std::string> records;
    };
    const Case cases[] = {
        {"(c4) tu(fg;hg,gf)a(f)", {"tu[VP]:1", "[P]:2", "a[]:1"}},
        {"(c4) tu(fg::hg)a(f)", {"tu[VP]:1", "[VP]:1", "a[]:1"}},
        {"(c4) tu(fg:)a(f)", {"tu[VP]:1", "a[P]:1"}},
        {"(c4) tu(fg/hg , gf`gh)", {"tu[VP]:4"}},
        // A syllable of text alone takes the marks of the bar before it.
        {"(c4) a(f) (::) <i>Ps.</i>() b(g)", {"a[VP]:1", "Ps.[VP]:0", "b[]:1"}},
        // The first record opens a verse even when it holds text alone.
        {"<i>Ant.</i>(c4) a(f)", {"Ant.[VP]:0", "a[]:1"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Records(Read(c.body).chant), c.records) << c.body;
    }
}

TEST(GabcReader, NotesGetRelativePositionsLengthsAndPitchLetters) {
    // c4: f f g. h_ (flat) i h f' j | e f e d = F F G A Bb A F C | E F E D
    const GabcChant g = Read("(c4) a(f f g. h_ ixi h f' j) b(e f e d)");
    const std::vector<NoteRecord> notes = Notes(g.chant);
    std::vector<std::string> relpos;
    std::string lengths;
    std::string letters;
    for (const NoteRecord& n : notes) {
        relpos.push_back(RelposCodes.at(static_cast<std::size_t>(n.Relpos)));
        lengths += LengthCodes.at(static_cast<std::size_t>(n.Length))[0];
        letters += static_cast<char>(n.Letter);
    }
    EXPECT_EQ(relpos, (std::vector<std::string>{"?", "=", "+", "+", ".5+", ".5-", "--", "++", "--",
                                                ".5+", ".5-", "-"}));
    EXPECT_EQ(lengths, "NNLLNNNNNNNN");
    EXPECT_EQ(letters, "ffgabafcefed");
    for (const NeumeRecord* n : Neumes(g.chant)) {
        for (std::size_t k = 0; k < n->Notes.size(); ++k) {
            EXPECT_EQ(n->Notes[k].Index, static_cast<Integer>(k + 1));
        }
    }
    EXPECT_EQ(g.pitchCount, 12);
    EXPECT_EQ(g.noteCount, 12);
    EXPECT_EQ(g.neumeCount, 12);
}

TEST(GabcReader, NeumeShapesGiveTypesAndRelativePositions) {
    // Each group alone in a chant under the c4 clef (f g h i j = F G A B C).
    struct Case {
        const char* group;
        const char* neumes;  // "type: codes | type: codes"
    };
    const Case cases[] = {
        {"f", "punctum: ?"},
        {"fg", "pes: ? +"},
        {"ij", "pes: ? .5+"},
        {"ixij", "pes: ? +"},
        {"hj", "pes: ? ++"},
        {"jd", "clivis: ? --"},
        {"fgf", "torculus: ? + -"},
        {"jij", "porrectus: ? .5- .5+"},
        {"hvGF", "climacus: ? - -"},
        {"jvIH", "climacus: ? .5- -"},
        {"fgh", "scandicus: ? + +"},
        {"ffe", "pressus: ? = .5-"},
        {"fff", "tristropha: ? = ="},
        {"fg~", "epiphonus: ? +"},
        {"ghGF", "pes subbipunctis: ? + - -"},
        {"ghiHG", "scandicus subbipunctis: ? + + - -"},
        {"gh/hg", "pes: ? + | clivis: = -"},
        {"ffhg", "punctum: ? | torculus: = ++ -"},
        // Fused notes, bracketed notes, and notes around attributes, markup and a
        // comment are typed as the plain notes are.
        {"@[fgf]", "torculus: ? + -"},
        {"f@g@f", "torculus: ? + -"},
        {"[[fgf]]", "torculus: ? + -"},
        {"f[oll:1{1]g[oll:}]f", "torculus: ? + -"},
        {"f<nlba>gf</nlba>", "torculus: ? + -"},
        {"fgf% a comment: bad (g)\n", "torculus: ? + -"},
    };
    for (const Case& c : cases) {
        const GabcChant g = Read(std::string("(c4) a(") + c.group + ")");
        std::string shown;
        for (const NeumeRecord* n : Neumes(g.chant)) {
            shown += shown.empty() ? "" : " | ";
            shown += Bundled().Name(n->TypeIndex) + ":";
            for (const NoteRecord& note : n->Notes) {
                shown += " " + RelposCodes.at(static_cast<std::size_t>(note.Relpos));
            }
        }
        EXPECT_EQ(shown, c.neumes) << c.group;
    }
}

TEST(GabcReader, RelativePositionsRunAcrossNeumesRecordsAndClefChanges) {
    // h under c4 is A, h under c3 is C; the letter stays, the pitch rises a minor third.
    const GabcChant g = Read("(c4) a(hg) (c3) b(h)");
    const std::vector<NoteRecord> notes = Notes(g.chant);
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(RelposCodes[static_cast<std::size_t>(notes[1].Relpos)], "-");
    EXPECT_EQ(RelposCodes[static_cast<std::size_t>(notes[2].Relpos)], "++");
    EXPECT_EQ(notes[2].Letter, 'c');
}

// The detail of a neume as its text: "" none, a letter, or the named detail.
std::string DetailLabel(const NeumeRecord& n) {
    const int code = DetailCode(n.Details);
    static const char* const kLetters[] = {"", "c", "t", "e", "l"};
    if (code >= 0 && code <= 4) {
        return kLetters[code];
    }
    return Bundled().DetailName(n.TypeIndex, code - 4);
}

TEST(GabcReader, EpisemasAndMorasChooseANamedDetail) {
    struct Case {
        const char* group;
        const char* type;
        const char* detail;
    };
    const Case cases[] = {
        {"f", "punctum", ""},
        {"f.", "punctum", "mora"},
        {"f..", "punctum", "mora"},
        {"f_", "punctum", "episema"},
        {"f'", "punctum", "ictus"},
        {"f_.", "punctum", "mora"},
        {"fv.", "virga", "mora"},
        {"gf.", "clivis", "mora"},
        {"g_f", "clivis", "ep. upper"},
        {"g_f_", "clivis", "episema"},
        {"g'f", "clivis", "ictus"},
        {"f_g", "pes", "ep. lower"},
        {"fg_", "pes", ""},
        {"f'g.", "pes", "mora"},
        {"f_g_f_", "torculus", "episema"},
        {"f_gf", "torculus", "ep. first"},
        {"f_g_f", "torculus", ""},
        {"h_G_F_", "climacus", "e"},
        {"hvGF.", "climacus", "mora"},
    };
    for (const Case& c : cases) {
        const GabcChant g = Read(std::string("(c4) a(") + c.group + ")");
        const auto neumes = Neumes(g.chant);
        ASSERT_EQ(neumes.size(), 1u) << c.group;
        EXPECT_EQ(Bundled().Name(neumes[0]->TypeIndex), c.type) << c.group;
        EXPECT_EQ(neumes[0]->DetailsKind, 0);
        EXPECT_EQ(DetailLabel(*neumes[0]), c.detail) << c.group;
    }
}

TEST(GabcReader, QuilismaAndLiquescenceMarksReachTheNeume) {
    const GabcChant g = Read("(c4) a(gwh ghi~ gh~)");
    const auto neumes = Neumes(g.chant);
    ASSERT_EQ(neumes.size(), 3u);
    EXPECT_TRUE(neumes[0]->MarkQ);
    EXPECT_FALSE(neumes[0]->MarkL);
    EXPECT_TRUE(neumes[1]->MarkL);
    EXPECT_FALSE(neumes[1]->MarkQ);
    // The epiphonus writes its liquescence itself.
    EXPECT_EQ(Bundled().Name(neumes[2]->TypeIndex), "epiphonus");
    EXPECT_FALSE(neumes[2]->MarkL);
}

TEST(GabcReader, FailuresNameTheFileAndThePlace) {
    try {
        Read("(c4) (::) ()");
        FAIL();
    } catch (const InputError& e) {
        EXPECT_NE(e.problem.find("no syllables"), std::string::npos);
    }
    try {
        ReadGabcFile("/nonexistent/folder/x.gabc", Bundled());
        FAIL();
    } catch (const InputError& e) {
        EXPECT_EQ(e.line, 0);
        EXPECT_EQ(e.Describe(), "/nonexistent/folder/x.gabc: the file cannot be opened");
    }
    // A catalogue without a one-note type cannot keep a lone note.
    NeumeCatalogue pesOnly;
    pesOnly.Resize(1);
    pesOnly.Names[1] = "pes";
    pesOnly.Types[1].TypeIndex = 1;
    pesOnly.Types[1].Notes = {NoteRecord{0, 0, 0, 0}, NoteRecord{0, 1, 0, 0}};
    try {
        ParseGabc("name:x;\n%%\n(c4) a(fg) b(h)", "p.gabc", pesOnly);
        FAIL();
    } catch (const InputError& e) {
        EXPECT_EQ(e.line, 3);
        EXPECT_EQ(e.position, 14);
        EXPECT_NE(e.problem.find("one-note"), std::string::npos);
    }
}

TEST(GabcReader, TextAboveTheLinesAnnotatesTheFirstNeumeOfItsSyllable) {
    const GabcChant g = Read(
        "(c4) <alt>Ps.</alt>Al(f/g)le(g[alt:T. P.]h) (::) <alt>ad lib.</alt>(,) lu(f) "
        "<alt>left</alt>(::)");
    std::vector<std::string> annotations;
    for (const NeumeRecord* n : Neumes(g.chant)) {
        annotations.push_back(n->Annotation);
    }
    // The text of a syllable without notes goes to the next neume.
    EXPECT_EQ(annotations, (std::vector<std::string>{"Ps.", "", "T. P.", "ad lib."}));
    ASSERT_EQ(g.warnings.size(), 1u);
    EXPECT_EQ(g.warnings[0].Describe(),
              "test.gabc, line 3, column 78: the text above the lines \"left\" has no note "
              "after it and is left out");
}

TEST(GabcReader, WarningsOfTheScoreReachTheChant) {
    const GabcChant g = Read("(c4) Om((f)nes(g) a(z9)");
    EXPECT_EQ(g.noteCount, 2);
    ASSERT_EQ(g.warnings.size(), 2u);
    EXPECT_EQ(g.warnings[0].Describe(),
              "test.gabc, line 3, column 9: a stray \"(\" inside a note group is left out");
    EXPECT_EQ(g.warnings[1].line, 3);
    EXPECT_EQ(g.warnings[1].position, 22);
}

TEST(GabcReader, DecodesWindows1252Files) {
    tesselo::testing::TempDir dir;
    const std::string path = dir.Write("w.gabc", "name:D\xf3minus;\n%%\n(c4) D\xf3(f)");
    const GabcChant g = ReadGabcFile(path, Bundled());
    EXPECT_EQ(g.chant.FullName, "D\u00f3minus");
    EXPECT_EQ(g.chant.VerseRecords.at(0).Label, "D\u00f3");
}

// ---- the Graduale ---------------------------------------------------------------

// Pitch letters written as notes in a GABC body, counted without the reader: in every
// note group, the GABC segments (before the first "|", then every other one) with
// [...] removed; clefs, accidentals (x, y, #) and custodes (+) left out; a repeated
// virga or stropha ("vv", "ss") counted as a note of its own when repeats is set.
int CountPitches(const std::string& text, bool repeats) {
    std::string body = text.substr(text.find("%%") + 2);
    const std::size_t first = body.find_first_not_of(" \r\n");
    if (first != std::string::npos && body[first] == '[') {
        std::string unpacked;
        const QJsonArray parts = QJsonDocument::fromJson(QByteArray::fromStdString(body)).array();
        for (const QJsonValue part : parts) {
            if (part.toArray().at(0).toString() == "gabc") {
                unpacked += part.toArray().at(1).toString().toStdString() + "\n";
            }
        }
        body = unpacked;
    }
    auto isPitch = [](char c) {
        return (c >= 'a' && c <= 'n') || c == 'p' || (c >= 'A' && c <= 'N') || c == 'P';
    };
    int count = 0;
    std::size_t open = 0;
    while ((open = body.find('(', open)) != std::string::npos) {
        const std::size_t close = body.find(')', open);
        const std::string group = body.substr(open + 1, close - open - 1);
        open = close;
        std::string kept;
        int segment = 0;
        bool inBracket = false;
        for (const char c : group) {
            if (c == '|') {
                ++segment;
            } else if (segment % 2 == 0) {
                inBracket = c == '[' ? true : c == ']' ? false : inBracket;
                if (!inBracket && c != ']') {
                    kept += c;
                }
            }
        }
        for (std::size_t i = 0; i < kept.size(); ++i) {
            const char c = kept[i];
            const char next = i + 1 < kept.size() ? kept[i + 1] : '\0';
            const char after = i + 2 < kept.size() ? kept[i + 2] : '\0';
            const bool clefLine = next >= '1' && next <= '5';
            const bool flatClefLine = next == 'b' && after >= '1' && after <= '5';
            if ((c == 'c' || c == 'f') && (clefLine || flatClefLine)) {
                i += flatClefLine ? 2 : 1;
            } else if (isPitch(c) && (next == 'x' || next == 'y' || next == '#' || next == '+')) {
                ++i;
            } else if (isPitch(c)) {
                ++count;
            } else if (repeats && (c == 'v' || c == 's') && i > 0 && kept[i - 1] == c) {
                ++count;
            }
        }
    }
    return count;
}

TEST(GabcReader, TheWholeGradualeImportsWithEveryNote) {
    const auto shared = tesselo::testing::SharedDataDir();
    if (!shared) {
        GTEST_SKIP() << "no shared data";
    }
    const std::vector<std::string> files = tesselo::testing::GradualeFiles();
    ASSERT_EQ(files.size(), 424u);
    int complete = 0;
    for (const std::string& file : files) {
        std::string bytes;
        ASSERT_TRUE(ReadFileBytes(file, bytes));
        const std::string text = DecodeFileText(bytes);
        GabcChant g;
        try {
            g = ParseGabc(text, file, Bundled());
        } catch (const InputError& e) {
            ADD_FAILURE() << e.Describe();
            continue;
        }
        EXPECT_EQ(g.pitchCount, CountPitches(text, false)) << file;
        const int written = CountPitches(text, true);
        EXPECT_EQ(g.writtenNotes, written) << file;
        int notes = 0;
        for (const NeumeRecord* n : Neumes(g.chant)) {
            EXPECT_TRUE(Bundled().IsType(n->TypeIndex)) << file;
            notes += n->NoteCount();
        }
        EXPECT_EQ(notes, g.noteCount) << file;
        complete += notes == written ? 1 : 0;
        EXPECT_TRUE(g.chant.VerseRecords.front().NewVerse &&
                    g.chant.VerseRecords.front().NewPhrase);
        EXPECT_FALSE(g.chant.FullName.empty());
    }
    // Every chant keeps every note it writes.
    EXPECT_EQ(complete, 424);
}

}  // namespace
}  // namespace tesselo::corpus
