#include "corpus/chant_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "chant_dump.h"
#include "commands/file_commands.h"
#include "commands/workspace.h"
#include "common/log.h"
#include "common/text_decoding.h"
#include "corpus/catalogue_file.h"
#include "corpus/chant_structure.h"
#include "corpus_fixtures.h"
#include "testing/scripted_ui.h"
#include "testing/test_paths.h"

namespace tesselo::corpus {
namespace {

using commands::ChantFileOutcome;
using commands::ReadChantFile;

using tesselo::testing::ScriptedUi;
using tesselo::testing::TempDir;
using testing::FixturePath;
using testing::SmallCatalogue;

struct Parsed {
    std::vector<ChantRecord> chants;
    std::vector<std::string> messages;
};

Parsed Parse(const std::string& text, int chantsLoaded = 0) {
    Parsed p;
    p.chants = ParseChantFile(text, "t.cht", SmallCatalogue(), chantsLoaded,
                              [&p](const std::string& m) { p.messages.push_back(m); });
    return p;
}

// A file with one chant of one verse record holding the given neume fields.
std::string OneNeume(const std::string& neumeFields) {
    return "1,\"C\",\"c\",1,\"v\",#TRUE#,#TRUE#,1," + neumeFields;
}

const NeumeRecord& FirstNeume(const Parsed& p) {
    return p.chants.at(0).VerseRecords.at(0).Neumes.at(0);
}

// Compares a text with a reference file beside the tests; TESSELO_UPDATE_DUMPS=1
// writes the file instead.
void ExpectSameAsReference(const std::string& actual, const std::string& referenceName) {
    const std::string path = FixturePath(referenceName);
    if (std::getenv("TESSELO_UPDATE_DUMPS") != nullptr) {
        std::ofstream(path, std::ios::binary) << actual;
    }
    EXPECT_EQ(actual, tesselo::testing::ReadAll(path)) << "differs from " << path;
}

TEST(ParseChantFile, ReadsEveryFieldOfTheFixture) {
    std::vector<std::string> messages;
    std::vector<ChantRecord> chants =
        ReadChantFileAt(FixturePath("two_chants.cht"), SmallCatalogue(), 0,
                        [&messages](const std::string& m) { messages.push_back(m); });
    EXPECT_TRUE(messages.empty()) << messages.front();
    for (ChantRecord& chant : chants) {
        EXPECT_FALSE(chant.Derived);
        BuildChantStructure(chant);
    }
    ExpectSameAsReference(testing::DumpChants(chants), "two_chants.dump");
}

TEST(ParseChantFile, EachLookupFailureGivesItsMessageAndTheDefault) {
    struct Case {
        const char* name;
        std::string neume;
        std::vector<std::string> messages;
        Integer typeIndex;
        DetailValue details;
        Integer relpos;
        Integer length;
        std::int32_t letter;
    };
    const Case cases[] = {
        {"known names compare exactly",
         "\"x\",#FALSE#,#FALSE#,0,\"\",0,\"\",1,\"?\",\"Normal\"",
         {},
         3,
         0,
         0,
         0,
         0},
        {"a name differing in case",
         "\"X\",#FALSE#,#FALSE#,0,\"\",0,\"\",1,\"?\",\"Normal\"",
         {kBadNeumeName},
         0,
         0,
         0,
         0,
         0},
        {"a name with a blank inside",
         "\"X c\",#FALSE#,#FALSE#,0,\"\",0,\"\",1,\"?\",\"Normal\"",
         {},
         5,
         0,
         0,
         0,
         0},
        {"a detail letter with blanks around it",
         "\"pes\",#FALSE#,#FALSE#,0,\" c \",0,\"\",1,\"?\",\"Normal\"",
         {},
         2,
         1,
         0,
         0,
         0},
        {"the four detail letters",
         "\"pes\",#FALSE#,#FALSE#,0,\"l\",0,\"\",1,\"?\",\"Normal\"",
         {},
         2,
         4,
         0,
         0,
         0},
        {"a named detail of the type",
         "\"pes\",#FALSE#,#FALSE#,0,\"split\",0,\"\",1,\"?\",\"Normal\"",
         {},
         2,
         6,
         0,
         0,
         0},
        {"a named detail with blanks around it",
         "\"pes\",#FALSE#,#FALSE#,0,\" joined \",0,\"\",1,\"?\",\"Normal\"",
         {kBadDetails},
         2,
         std::monostate{},
         0,
         0,
         0},
        {"a named detail of another type",
         "\"pes\",#FALSE#,#FALSE#,0,\"wide\",0,\"\",1,\"?\",\"Normal\"",
         {kBadDetails},
         2,
         std::monostate{},
         0,
         0,
         0},
        {"a detail letter in capitals",
         "\"pes\",#FALSE#,#FALSE#,-2,\"C\",0,\"\",1,\"?\",\"Normal\"",
         {kBadDetails},
         2,
         std::monostate{},
         0,
         0,
         0},
        {"a free detail number",
         "\"pes\",#FALSE#,#FALSE#,1,2.5,0,\"\",1,\"?\",\"Normal\"",
         {},
         2,
         2.5,
         0,
         0,
         0},
        {"a free detail that is no number",
         "\"pes\",#FALSE#,#FALSE#,3,\"wide\",0,\"\",1,\"?\",\"Normal\"",
         {},
         2,
         std::string("wide"),
         0,
         0,
         0},
        {"a free detail left empty",
         "\"pes\",#FALSE#,#FALSE#,1,,0,\"\",1,\"?\",\"Normal\"",
         {},
         2,
         std::monostate{},
         0,
         0,
         0},
        {"the last relpos code",
         "\"x\",#FALSE#,#FALSE#,0,\"\",0,\"\",1,\".5-\",\"Normal\"",
         {},
         3,
         0,
         9,
         0,
         0},
        {"an unknown relpos code",
         "\"x\",#FALSE#,#FALSE#,0,\"\",0,\"\",1,\"+ \",\"Normal\"",
         {kBadRelpos},
         3,
         0,
         0,
         0,
         0},
        {"a length code with its letter",
         "\"x\",#FALSE#,#FALSE#,0,\"\",0,\"\",1,\"?\",\"Long a\"",
         {},
         3,
         0,
         0,
         1,
         97},
        {"a length code alone",
         "\"x\",#FALSE#,#FALSE#,0,\"\",0,\"\",1,\"?\",\"Long\"",
         {},
         3,
         0,
         0,
         1,
         0},
        {"a letter beyond ASCII",
         "\"x\",#FALSE#,#FALSE#,0,\"\",0,\"\",1,\"?\",\"Short \xC3\xA9t\"",
         {},
         3,
         0,
         0,
         2,
         233},
        {"an unknown length code keeps its letter",
         "\"x\",#FALSE#,#FALSE#,0,\"\",0,\"\",1,\"?\",\"long b\"",
         {kBadLong},
         3,
         0,
         0,
         0,
         98},
        {"every lookup failing in field order",
         "\"Pes\",#FALSE#,#FALSE#,0,\"joined\",0,\"\",1,\"?=\",\"Lung\"",
         {kBadNeumeName, kBadDetails, kBadRelpos, kBadLong},
         0,
         std::monostate{},
         0,
         0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Parsed p = Parse(OneNeume(c.neume));
        EXPECT_EQ(p.messages, c.messages);
        const NeumeRecord& n = FirstNeume(p);
        EXPECT_EQ(n.TypeIndex, c.typeIndex);
        EXPECT_EQ(n.Details, c.details);
        ASSERT_EQ(n.NoteCount(), 1);
        EXPECT_EQ(n.Notes[0].Relpos, c.relpos);
        EXPECT_EQ(n.Notes[0].Length, c.length);
        EXPECT_EQ(n.Notes[0].Letter, c.letter);
    }
}

TEST(ParseChantFile, ReadsCountsOfZeroAndLongChants) {
    // A file of no chants; a record without neumes; a neume without notes.
    EXPECT_TRUE(Parse("0").chants.empty());
    const Parsed p = Parse(
        "1,\"C\",\"c\",2,\"a\",#FALSE#,#FALSE#,0,\"b\",#TRUE#,#TRUE#,1,"
        "\"x\",#FALSE#,#FALSE#,0,\"\",0,\"\",0");
    ASSERT_EQ(p.chants.size(), 1u);
    EXPECT_EQ(p.chants[0].VerseRecords[0].NeumeCount(), 0);
    EXPECT_EQ(p.chants[0].VerseRecords[1].Neumes[0].NoteCount(), 0);

    // More than 1000 neumes and 2000 notes in one chant are read in full.
    std::string text = "1,\"Long\",\"L\",1,\"v\",#TRUE#,#TRUE#,1500\n";
    for (int j = 0; j < 1500; ++j) {
        text += "\"pes\",#FALSE#,#FALSE#,0,\"\",0,\"\",2,\"?\",\"Normal\",\"+\",\"Normal\"\n";
    }
    const Parsed big = Parse(text);
    ASSERT_EQ(big.chants[0].VerseRecords[0].NeumeCount(), 1500);
    EXPECT_EQ(big.chants[0].VerseRecords[0].Neumes[1499].Notes[1].Relpos, 1);
}

TEST(ParseChantFile, StopsAtTheFieldThatCannotBeRead) {
    const std::string neume = "\"x\",#FALSE#,#FALSE#,0,\"\",0,\"\",1,\"?\",\"Normal\"";
    struct Case {
        const char* name;
        std::string text;
        int line;
        int field;
        std::string problem;
    };
    const Case cases[] = {
        {"the file ends early", "1,\"C\",\"c\",1,\"v\",#TRUE#,#TRUE#,1\n\"x\",#FALSE#", 2, 3,
         "ends early"},
        {"a negative number of verse records", "1,\"C\",\"c\",-3", 1, 4,
         "out of range (1 to 32767)"},
        {"no verse records", "1\n\"C\",\"c\",0", 2, 3, "the chant has no verse records"},
        {"a number out of range", OneNeume("\"x\",#FALSE#,#FALSE#,40000"), 1, 12, "out of range"},
        {"a negative neume count", "1,\"C\",\"c\",1,\"v\",#TRUE#,#TRUE#,-1", 1, 8,
         "out of range (0 to 32767)"},
        {"a negative note count", OneNeume("\"x\",#FALSE#,#FALSE#,0,\"\",0,\"\",-2"), 1, 16,
         "out of range"},
        {"a negative number of chants", "-1", 1, 1, "number of chants is out of range"},
        {"a count that is no number", "1,\"C\",\"c\",one", 1, 4, "must be a whole number"},
        {"a count with a fraction", "1,\"C\",\"c\",1.5", 1, 4, "must be a whole number"},
        {"a full name too long", "1,\"" + std::string(1001, 'n') + "\",\"c\",1", 1, 2,
         "the full name is 1001 characters long, more than the 1000 a name may have"},
        {"a short name too long", "1,\"C\"," + std::string(1001, 'n') + ",1", 1, 3,
         "the short name is 1001 characters long"},
        // The chant named in the message is cut to its first 40 characters.
        {"a long name quoted in part", "1,\"" + std::string(1000, 'n') + "\",\"c\",x", 1, 4,
         "(chant 1 \"" + std::string(40, 'n') + "...\")"},
        {"a blank at the very end of the length",
         OneNeume("\"x\",#FALSE#,#FALSE#,0,\"\",0,\"\",1,\"?\",\"Long \""), 1, 18,
         "ends with a blank"},
        {"a boolean of another form", "1,\"C\",\"c\",1,\"v\",yes,#TRUE#,0", 1, 6,
         "#TRUE# or #FALSE#"},
        {"a quote that is never closed", "1,\"C,c,1", 1, 2, "ends inside a quoted text"},
        {"text after a closing quote", "1,\"C\"x,\"c\",1", 1, 2, "after the closing quote"},
        {"the second chant ends early",
         "2,\"A\",\"a\",1,\"v\",#TRUE#,#TRUE#,1," + neume + "\n\"B\",\"b\"", 2, 3, "chant 2 \"B\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            Parse(c.text);
            ADD_FAILURE() << "read without failure";
        } catch (const InputError& e) {
            EXPECT_EQ(e.file, "t.cht");
            EXPECT_EQ(e.line, c.line) << e.Describe();
            EXPECT_EQ(e.position, c.field) << e.Describe();
            EXPECT_NE(e.problem.find(c.problem), std::string::npos) << e.Describe();
        }
    }
}

TEST(ParseChantFile, NamesTheChantRecordNeumeAndNoteWhereReadingStopped) {
    try {
        Parse(
            "1,\"Kyrie\",\"K\",2,\"a\",#TRUE#,#TRUE#,0,\"b\",#FALSE#,#FALSE#,2,"
            "\"x\",#FALSE#,#FALSE#,0,\"\",0,\"\",1,\"?\",\"Normal\","
            "\"x\",#FALSE#,#FALSE#,0,\"\",0,\"\",2,\"?\",\"Normal\",\"?\"");
        FAIL();
    } catch (const InputError& e) {
        EXPECT_NE(e.problem.find("(chant 1 \"Kyrie\", verse record 2, neume 2, note 2)"),
                  std::string::npos)
            << e.problem;
    }
}

TEST(ParseChantFile, ReadsMoreChantsThanAnIntegerCountsAndAddsThemToAnyCorpus) {
    // A count past 32,767 is read (the writer never writes one), and a corpus that
    // already holds that many takes more.
    const int n = 40000;
    std::string text = std::to_string(n) + "\r\n";
    for (int c = 1; c <= n; ++c) {
        text += "\"C" + std::to_string(c) + "\",\"c\",1,\"v\",#TRUE#,#TRUE#,0\r\n";
    }
    const Parsed many = Parse(text, 32767);
    ASSERT_EQ(many.chants.size(), static_cast<std::size_t>(n));
    EXPECT_EQ(many.chants.back().FullName, "C40000");
    EXPECT_TRUE(many.messages.empty());

    // Only a total beyond what the corpus can number is refused.
    const std::string two =
        "2,\"A\",\"a\",1,\"v\",#TRUE#,#TRUE#,0,\"B\",\"b\",1,\"v\",#TRUE#,#TRUE#,0";
    EXPECT_EQ(Parse(two, kMaxChantsInCorpus - 2).chants.size(), 2u);
    try {
        Parse(two, kMaxChantsInCorpus - 1);
        FAIL();
    } catch (const InputError& e) {
        EXPECT_EQ(e.line, 1);
        EXPECT_EQ(e.position, 1);
        EXPECT_NE(e.problem.find(std::to_string(kMaxChantsInCorpus - 1) + " already loaded"),
                  std::string::npos)
            << e.problem;
    }
}

// A chant file as the writer lays it out: chant c has two records, an unknown neume
// name in every seventh chant and a bad length in every eleventh.
std::string WriterLayout(int count, int chants, const std::string& lineEnd = "\r\n") {
    std::string text = std::to_string(count) + lineEnd;
    for (int c = 1; c <= chants; ++c) {
        text += "\"Chant " + std::to_string(c) + "\",\"c" + std::to_string(c) + "\",2" + lineEnd;
        text += "\"v\",#TRUE#,#TRUE#,2" + lineEnd;
        text += "\"pes\",#FALSE#,#TRUE#,0,\"joined\",3,\"\",2" + lineEnd;
        text += std::string("\"?\",\"Normal a\",\"+\",\"") + (c % 11 == 0 ? "Longer" : "Long") +
                " b\"" + lineEnd;
        text += std::string("\"") + (c % 7 == 0 ? "unknown" : "x") +
                "\",#FALSE#,#FALSE#,1,2.5,0,\"ann\",0" + lineEnd;
        text += "\"w\",#FALSE#,#FALSE#,1" + lineEnd;
        text +=
            "\"clivis\",#TRUE#,#FALSE#,0,\"\",-1,\"\",1" + lineEnd + "\"-\",\"Short\"" + lineEnd;
    }
    return text;
}

TEST(ParseChantFile, ReadingInSharesGivesWhatReadingInOneGoGives) {
    struct Case {
        const char* what;
        std::string text;
        bool shared;  // the shares stand (else the text is read again in one go)
    };
    std::string oneLine = WriterLayout(300, 300, ",");
    oneLine.pop_back();
    std::string lateFailure = WriterLayout(300, 300);
    lateFailure.replace(lateFailure.rfind("#TRUE#,#FALSE#"), 6, "#MAYBE#");
    const Case cases[] = {
        {"the writer's layout", WriterLayout(300, 300), true},
        {"lines ended by LF", WriterLayout(300, 300, "\n"), true},
        {"every field on one line", oneLine, false},
        {"more chants written than counted", WriterLayout(290, 300), false},
        {"fewer chants written than counted", WriterLayout(310, 300), false},
        {"a failure near the end", lateFailure, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto read = [&](unsigned threads, std::size_t& shares) {
            Parsed p;
            std::string failure;
            try {
                p.chants = ParseChantFile(
                    c.text, "t.cht", SmallCatalogue(), 5,
                    LookupMessageAt([&p](const std::string& m, const std::string& place) {
                        p.messages.push_back(m + " at " + place);
                    }),
                    ChantFileThreads{threads, 1, &shares});
            } catch (const InputError& e) {
                failure = e.Describe();
            }
            return std::make_pair(std::move(p), failure);
        };
        std::size_t oneGoShares = 0;
        std::size_t shares = 0;
        const auto [oneGo, oneGoFailure] = read(1, oneGoShares);
        const auto [inShares, sharesFailure] = read(4, shares);
        EXPECT_EQ(oneGoShares, 1u);
        EXPECT_EQ(shares > 1, c.shared) << shares;
        EXPECT_EQ(sharesFailure, oneGoFailure);
        EXPECT_EQ(inShares.messages, oneGo.messages);
        ASSERT_EQ(inShares.chants.size(), oneGo.chants.size());
        for (std::size_t k = 0; k < oneGo.chants.size(); ++k) {
            EXPECT_EQ(inShares.chants[k], oneGo.chants[k]) << "chant " << k + 1;
        }
    }
    // The messages name every chant by its number in the file.
    std::size_t shares = 0;
    std::vector<std::string> places;
    ParseChantFile(WriterLayout(300, 300), "t.cht", SmallCatalogue(), 0,
                   LookupMessageAt([&](const std::string& m, const std::string& place) {
                       if (m == kBadNeumeName) {
                           places.push_back(place.substr(0, place.find(',')));
                       }
                   }),
                   ChantFileThreads{4, 1, &shares});
    ASSERT_EQ(places.size(), 42u);
    EXPECT_EQ(places.front(), "chant 7 \"Chant 7\"");
    EXPECT_EQ(places.back(), "chant 294 \"Chant 294\"");
    EXPECT_GT(shares, 1u);
}

TEST(ReadChantFileAt, ReadingInWindowsGivesWhatReadingTheFileWholeGives) {
    struct Case {
        const char* what;
        std::string text;
        bool windowed;  // the windows stand (else the file is read whole)
    };
    std::string lateFailure = WriterLayout(300, 300);
    lateFailure.replace(lateFailure.rfind("#TRUE#,#FALSE#"), 6, "#MAYBE#");
    std::string lateCp1252 = WriterLayout(300, 300);
    lateCp1252.replace(lateCp1252.rfind("\"w\""), 3, "\"\xE9\"");  // an e acute in Windows-1252
    std::string oneLine = WriterLayout(300, 300, ",");
    oneLine.pop_back();
    const Case cases[] = {
        {"the writer's layout", WriterLayout(300, 300), true},
        {"lines ended by LF", WriterLayout(300, 300, "\n"), true},
        {"a byte-order mark", "\xEF\xBB\xBF" + WriterLayout(300, 300), true},
        {"every field on one line (no chant head to cut at)", oneLine, false},
        {"more chants written than counted", WriterLayout(290, 300), false},
        {"fewer chants written than counted", WriterLayout(310, 300), false},
        {"a failure near the end", lateFailure, false},
        {"Windows-1252 near the end", lateCp1252, false},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.Write("t.cht", c.text);
        auto read = [&](std::size_t window, std::size_t& windows) {
            Parsed p;
            std::string failure;
            try {
                p.chants = ReadChantFileAt(
                    path, SmallCatalogue(), 5,
                    LookupMessageAt([&p](const std::string& m, const std::string& place) {
                        p.messages.push_back(m + " at " + place);
                    }),
                    ChantFileThreads{.threads = 3,
                                     .bytesPerThread = 1,
                                     .bytesPerWindow = window,
                                     .windowsRead = &windows});
            } catch (const InputError& e) {
                failure = e.Describe();
            }
            return std::make_pair(std::move(p), failure);
        };
        std::size_t wholeWindows = 0;
        std::size_t windows = 0;
        const auto [whole, wholeFailure] = read(c.text.size(), wholeWindows);
        // Windows of about 2,000 bytes, each a few chants.
        const auto [inWindows, windowsFailure] = read(2000, windows);
        EXPECT_EQ(wholeWindows, 0u);
        EXPECT_EQ(windows > 1, c.windowed) << windows;
        EXPECT_EQ(windowsFailure, wholeFailure);
        EXPECT_EQ(inWindows.messages, whole.messages);
        ASSERT_EQ(inWindows.chants.size(), whole.chants.size());
        for (std::size_t k = 0; k < whole.chants.size(); ++k) {
            EXPECT_EQ(inWindows.chants[k], whole.chants[k]) << "chant " << k + 1;
        }
    }
    // A chant longer than a window makes its window grow.
    std::string longChant = "3\r\n\"Long\",\"l\",1\r\n\"v\",#TRUE#,#TRUE#,400\r\n";
    for (int j = 0; j < 400; ++j) {
        longChant += "\"pes\",#FALSE#,#FALSE#,0,\"\",0,\"\",1\r\n\"?\",\"Normal\"\r\n";
    }
    for (const char* name : {"Short", "Last"}) {
        longChant += "\"" + std::string(name) + "\",\"s\",1\r\n\"v\",#TRUE#,#TRUE#,0\r\n";
    }
    std::size_t windows = 0;
    const auto chants = ReadChantFileAt(
        dir.Write("long.cht", longChant), SmallCatalogue(), 0,
        LookupMessageAt([](const std::string& m, const std::string&) { ADD_FAILURE() << m; }),
        ChantFileThreads{.bytesPerWindow = 100, .windowsRead = &windows});
    ASSERT_EQ(chants.size(), 3u);
    EXPECT_EQ(chants[0].VerseRecords[0].Neumes.size(), 400u);
    EXPECT_EQ(chants[1].FullName, "Short");
    EXPECT_EQ(chants[2].FullName, "Last");
    EXPECT_GE(windows, 2u);
}

TEST(ParseChantFile, RefusesAChantOfMoreNotesThanItsTotalsCanHold) {
    std::string text = "1,\"Long\",\"L\",2,\"v\",#TRUE#,#TRUE#,16383\n";
    for (int j = 0; j < 16383; ++j) {
        text += "\"pes\",#FALSE#,#FALSE#,0,\"\",0,\"\",2,\"?\",\"Normal\",\"+\",\"Normal\"\n";
    }
    const std::string oneMore = "\"w\",#TRUE#,#TRUE#,1,\"x\",#FALSE#,#FALSE#,0,\"\",0,\"\",";
    EXPECT_NO_THROW(Parse(text + oneMore + "1,\"?\",\"Normal\""));  // 32767 notes
    try {
        Parse(text + oneMore + "2,\"?\",\"Normal\",\"?\",\"Normal\"");
        FAIL();
    } catch (const InputError& e) {
        EXPECT_EQ(e.line, 16385);
        EXPECT_NE(e.problem.find("more than 32767 notes"), std::string::npos) << e.problem;
    }
}

TEST(ReadChantFileAt, DecodesWindows1252AndReportsAMissingFile) {
    const auto chants =
        ReadChantFileAt(FixturePath("cp1252.cht"), SmallCatalogue(), 0, [](const std::string&) {});
    ASSERT_EQ(chants.size(), 1u);
    EXPECT_EQ(chants[0].FullName, "Caf\xC3\xA9 chant");
    EXPECT_EQ(chants[0].VerseRecords[0].Neumes[0].Annotation,
              "\xE2\x80\x9C"
              "a\xE2\x80\x9D");
    EXPECT_EQ(chants[0].VerseRecords[0].Neumes[0].Notes[0].Letter, 0xE9);
    try {
        ReadChantFileAt(FixturePath("missing.cht"), SmallCatalogue(), 0, [](const std::string&) {});
        FAIL();
    } catch (const InputError& e) {
        EXPECT_EQ(e.line, 0);
        const std::string message = ChantFileFailureMessage(e);
        EXPECT_NE(message.find("missing.cht"), std::string::npos) << message;
        EXPECT_NE(message.find("The file cannot be opened"), std::string::npos) << message;
    }
}

// Inputs that the fuzz target found troublesome: each reader must stop with a
// InputError (or read them), never crash or hang.
TEST(ParseChantFile, InputsFoundByFuzzingAreRejectedCleanly) {
    struct Case {
        const char* file;
        bool catalogueReads;
        bool chantsRead;
    };
    const Case cases[] = {
        // A catalogue type count of 30222 before a chant file's text: the tables were
        // sized from the count before a single type was read.
        {"slow_large_type_count.bin", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string bytes;
        ASSERT_TRUE(ReadFileBytes(FixturePath(std::string("fuzz/") + c.file), bytes));
        const std::string text = DecodeFileText(bytes);
        bool catalogueRead = true;
        try {
            ParseNeumeCatalogue(text, c.file);
        } catch (const InputError&) {
            catalogueRead = false;
        }
        EXPECT_EQ(catalogueRead, c.catalogueReads);
        bool chantsRead = true;
        try {
            Parse(text);
        } catch (const InputError& e) {
            chantsRead = false;
            EXPECT_FALSE(ChantFileFailureMessage(e).empty());
        }
        EXPECT_EQ(chantsRead, c.chantsRead);
    }
}

// ReadChantFile against a scripted user.
class ReadChantFileTest : public ::testing::Test {
protected:
    ReadChantFileTest() {
        ws.folders.DocumentsFolder = docs.path().string();
        ws.folders.ProgramFolder = docs.path().string();
        ws.catalogue = SmallCatalogue();
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& c : ws.corpus.Chants) {
            names.push_back(c.FullName);
        }
        return names;
    }
    TempDir docs;
    Workspace ws;
    ScriptedUi ui;
    const std::string twoChants = FixturePath("two_chants.cht");
    const std::string lookups = FixturePath("lookups.cht");
};

TEST_F(ReadChantFileTest, FirstOpenAsksNoQuestionAndLogsTheDocumentsFolder) {
    ui.ExpectOpenFile(kChantFileFilter, twoChants);
    EXPECT_EQ(ReadChantFile(ws, ui), ChantFileOutcome::Appended);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Alleluia, Pascha nostrum", "Kyrie"}));
    EXPECT_EQ(ws.corpus.CurrentChant, 1);
    EXPECT_EQ(ui.initialFolders, std::vector<std::string>{ws.folders.DocumentsFolder});
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(tesselo::testing::ReadAll(docs.path() / kLogFileName),
              "open " + ws.folders.DocumentsFolder + "\r\n");
}

TEST_F(ReadChantFileTest, TheRetainQuestionsThreeAnswers) {
    struct Case {
        Answer answer;
        std::optional<std::string> file;
        ChantFileOutcome outcome;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {Answer::Yes,
         lookups,
         ChantFileOutcome::Appended,
         {"Alleluia, Pascha nostrum", "Kyrie", "Lookups"}},
        {Answer::No, lookups, ChantFileOutcome::Appended, {"Lookups"}},
        {Answer::Cancel,
         lookups,
         ChantFileOutcome::Appended,
         {"Alleluia, Pascha nostrum", "Kyrie", "Lookups"}},
        {Answer::Yes,
         std::nullopt,
         ChantFileOutcome::Cancelled,
         {"Alleluia, Pascha nostrum", "Kyrie"}},
        {Answer::No, std::nullopt, ChantFileOutcome::Cancelled, {}},
        {Answer::Cancel,
         std::nullopt,
         ChantFileOutcome::Cancelled,
         {"Alleluia, Pascha nostrum", "Kyrie"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        Workspace w;
        w.folders = ws.folders;
        w.catalogue = SmallCatalogue();
        ScriptedUi script;
        script.ExpectOpenFile(kChantFileFilter, twoChants);
        ASSERT_EQ(ReadChantFile(w, script), ChantFileOutcome::Appended);
        w.corpus.CurrentChant = 2;
        script.ExpectQuestion(kRetainQuestion, c.answer).ExpectOpenFile(kChantFileFilter, c.file);
        EXPECT_EQ(ReadChantFile(w, script), c.outcome);
        std::vector<std::string> names;
        for (const auto& chant : w.corpus.Chants) {
            names.push_back(chant.FullName);
        }
        EXPECT_EQ(names, c.names);
        if (c.outcome == ChantFileOutcome::Appended) {
            EXPECT_EQ(w.corpus.CurrentChant, 1);
        }
        // The window's buttons say what Yes and No do.
        EXPECT_EQ(script.choiceButtons,
                  std::vector<std::string>{"Add to the loaded chants / Replace them"});
    }
}

TEST_F(ReadChantFileTest, EachLookupMessageIsShownOnceWithItsCountAndPlaces) {
    ui.ExpectOpenFile(kChantFileFilter, lookups);
    EXPECT_EQ(ReadChantFile(ws, ui), ChantFileOutcome::Appended);
    const std::string chant = "chant 1 \"Lookups\", verse record 1, ";
    EXPECT_EQ(ui.MessageTexts(),
              (std::vector<std::string>{
                  "Bad neume name (2 times)\rfirst at " + chant + "neume 1;\r" + chant + "neume 3",
                  "Bad details (2 times)\rfirst at " + chant + "neume 2;\r" + chant + "neume 4",
                  "Bad relpos\rat " + chant + "neume 2, note 1",
                  "Bad long (2 times)\rfirst at " + chant + "neume 3, note 1;\r" + chant +
                      "neume 4, note 1"}));
    for (const auto& m : ui.messages) {
        EXPECT_EQ(m.title, "");
    }
    ASSERT_EQ(ws.corpus.ChantCount(), 1);
    const auto& neumes = ws.corpus.Chant(1).VerseRecords[0].Neumes;
    ASSERT_EQ(neumes.size(), 4u);
    EXPECT_EQ(neumes[0].TypeIndex, 0);
    EXPECT_EQ(neumes[2].TypeIndex, 0);
    EXPECT_EQ(neumes[2].Details, DetailValue(1));
    EXPECT_EQ(neumes[3].Notes[0].Letter, 'b');
}

TEST_F(ReadChantFileTest, ThreeHundredUnknownNamesMakeOneMessage) {
    std::string text = "1,\"Many\",\"m\",1,\"v\",#TRUE#,#TRUE#,300";
    for (int k = 0; k < 300; ++k) {
        text += ",\"unknown\",#FALSE#,#FALSE#,0,\"\",0,\"\",0";
    }
    const std::string path = docs.Write("many.cht", text);
    ui.ExpectOpenFile(kChantFileFilter, path);
    EXPECT_EQ(ReadChantFile(ws, ui), ChantFileOutcome::Appended);
    const std::string at = "chant 1 \"Many\", verse record 1, neume ";
    EXPECT_EQ(ui.MessageTexts(),
              (std::vector<std::string>{"Bad neume name (300 times)\rfirst at " + at + "1;\r" + at +
                                        "2;\r" + at + "3;\r..."}));
    EXPECT_EQ(ws.corpus.ChantCount(), 1);
}

TEST_F(ReadChantFileTest, AFailedReadKeepsTheCorpusAndSaysWhereItStopped) {
    ui.ExpectOpenFile(kChantFileFilter, twoChants);
    ReadChantFile(ws, ui);
    const std::vector<ChantRecord> before = ws.corpus.Chants;
    const std::string neume = "\"x\",#FALSE#,#FALSE#,0,\"\",0,\"\",1,\"?\",\"Normal\"";
    struct Case {
        const char* name;
        std::string text;
        std::string where;
    };
    const Case cases[] = {
        {"ends early", "1,\"C\",\"c\",1\n\"v\",#TRUE#,#TRUE#,1," + neume.substr(0, 20),
         "Line 2, field 8: "},
        {"number out of range", "1,\"C\",\"c\",1,\"v\",#TRUE#,#TRUE#,99999", "Line 1, field 8: "},
        {"no verse records", "1,\"C\",\"c\",0", "Line 1, field 4: "},
        {"blank at the end of the length",
         "1,\"C\",\"c\",1,\"v\",#TRUE#,#TRUE#,2," + neume + "\r\n" +
             "\"x\",#FALSE#,#FALSE#,0,\"\",0,\"\",1,\"?\",\"Short \"",
         "Line 2, field 10: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = docs.Write(std::string(c.name) + ".cht", c.text);
        ui.messages.clear();
        ui.ExpectQuestion(kRetainQuestion, Answer::Yes).ExpectOpenFile(kChantFileFilter, path);
        EXPECT_EQ(ReadChantFile(ws, ui), ChantFileOutcome::Failed);
        EXPECT_EQ(ws.corpus.Chants, before);
        ASSERT_EQ(ui.messages.size(), 1u);
        const std::string& message = ui.messages[0].text;
        EXPECT_NE(message.find(path), std::string::npos) << message;
        EXPECT_NE(message.find(c.where), std::string::npos) << message;
        EXPECT_NE(message.find("No chants were added"), std::string::npos) << message;
    }

    // After No the corpus stays empty when the file then fails.
    const std::string bad = docs.Write("bad.cht", "1,\"C\",\"c\",0");
    ui.ExpectQuestion(kRetainQuestion, Answer::No).ExpectOpenFile(kChantFileFilter, bad);
    EXPECT_EQ(ReadChantFile(ws, ui), ChantFileOutcome::Failed);
    EXPECT_EQ(ws.corpus.ChantCount(), 0);
}

TEST_F(ReadChantFileTest, AFileOfNoChantsAddsNothing) {
    ui.ExpectOpenFile(kChantFileFilter, twoChants).ExpectQuestion(kRetainQuestion, Answer::Yes);
    ui.ExpectOpenFile(kChantFileFilter, FixturePath("empty.cht"));
    ReadChantFile(ws, ui);
    EXPECT_EQ(ReadChantFile(ws, ui), ChantFileOutcome::Appended);
    EXPECT_EQ(ws.corpus.ChantCount(), 2);
    EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
}  // namespace tesselo::corpus
