#include "parameters/parameter_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <random>

#include "commands/parameter_commands.h"
#include "corpus/field_reader.h"
#include "corpus/my_sss.h"
#include "parameters/derivation.h"
#include "parameters_fixture.h"
#include "testing/scripted_ui.h"

namespace tesselo::parameters {
namespace {

using commands::LoadParameterFile;
using commands::SaveParameterFile;

using fixture::Bench;
using fixture::Costs;
using fixture::MakeCatalogue;
using fixture::Rows;
using tesselo::testing::ReadAll;
using tesselo::testing::ScriptedUi;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

MatchingParameters Tables(std::vector<double> costs, std::vector<std::vector<double>> rows) {
    MatchingParameters p;
    p.Resize(static_cast<int>(costs.size()));
    p.InsertionCosts = std::move(costs);
    for (int r = 1; r <= p.n; ++r) {
        for (int c = 1; c <= p.n; ++c) {
            p.Sim(r, c) = rows[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)];
        }
    }
    return p;
}

// The names of the files in a folder.
std::vector<std::string> FilesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// ---- the file layout and the number format -------------------------------------

TEST(FormatParameterFile, WritesCostLinesThenMatrixRowsEachValueFollowedByAComma) {
    // The two-type example: costs 2 and 3 with their derived similarities.
    EXPECT_EQ(FormatParameterFile(Tables({2, 3}, {{2, -5}, {-5, 3}})),
              "2\r\n3\r\n2,-5,\r\n-5,3,\r\n");
    // Rows are rows: element (1, 2) is the second value of the first matrix line.
    EXPECT_EQ(FormatParameterFile(Tables({1, 2, 3}, {{11, 12, 13}, {21, 22, 23}, {31, 32, 33}})),
              "1\r\n2\r\n3\r\n11,12,13,\r\n21,22,23,\r\n31,32,33,\r\n");
    EXPECT_EQ(FormatParameterFile(Tables({}, {})), "");
}

TEST(FormatParameterFile, WritesEachNumberInItsShortestInvariantForm) {
    const std::pair<double, const char*> cases[] = {
        {7, "7"},
        {-5, "-5"},
        {0, "0"},
        {-0.0, "0"},
        {0.5, "0.5"},
        {-0.25, "-0.25"},
        {2.5, "2.5"},
        {1.0 / 3, "0.333333333333333"},
        {-2.0 / 3, "-0.666666666666667"},
        {0.0001, "0.0001"},
        {1.5e-5, "1.5E-05"},
        {1e20, "1E+20"},
        {-3.25e-300, "-3.25E-300"},
        {123456789012345, "123456789012345"},
        {1e15, "1E+15"},
        {1234567.125, "1234567.125"},
    };
    for (const auto& [value, text] : cases) {
        const std::string t = text;
        EXPECT_EQ(FormatParameterFile(Tables({value}, {{value}})), t + "\r\n" + t + ",\r\n")
            << value;
    }
}

// ---- the reader's stream rules -------------------------------------------------

struct StreamCase {
    const char* what;
    const char* text;
    std::vector<double> numbers;  // costs 1, 2, then (1,1), (1,2), (2,1), (2,2)
};

TEST(ParseParameterText, TakesNumbersAsAStreamWhateverTheLines) {
    const StreamCase cases[] = {
        {"the written layout", "2\r\n3\r\n2,-5,\r\n-5,3,\r\n", {2, 3, 2, -5, -5, 3}},
        {"one line of commas", "2,3,2,-5,-5,3", {2, 3, 2, -5, -5, 3}},
        {"blanks end numbers", "2 3 2 -5   -5\t3", {2, 3, 2, -5, -5, 3}},
        {"line feeds only", "2\n3\n2,-5,\n-5,3,\n", {2, 3, 2, -5, -5, 3}},
        {"carriage returns only", "2\r3\r2,-5,\r-5,3,\r", {2, 3, 2, -5, -5, 3}},
        {"blank lines and leading blanks",
         "\r\n\r\n  2\r\n\r\n 3\r\n 2 , -5 ,\r\n-5 ,3 ,",
         {2, 3, 2, -5, -5, 3}},
        {"a wrong line structure", "2,3,2\r\n-5\r\n-5,3,\r\n", {2, 3, 2, -5, -5, 3}},
        {"with and without a leading zero",
         ".5\r\n0.5\r\n-.25,-0.25,\r\n+1,5.,\r\n",
         {0.5, 0.5, -0.25, -0.25, 1, 5}},
        {"exponent forms",
         "1E+20\r\n1.5E-05\r\n2e3,-4E-2,\r\n1e0,0,\r\n",
         {1e20, 1.5e-5, 2000, -0.04, 1, 0}},
        {"surplus numbers", "1\r\n2\r\n3,4,\r\n5,6,\r\n7,8,9\r\n", {1, 2, 3, 4, 5, 6}},
        {"surplus that is no number",
         "1\r\n2\r\n3,4,\r\n5,6,\r\nnot a number, \"x\",,\r\n",
         {1, 2, 3, 4, 5, 6}},
        {"no line end at the end", "1\r\n2\r\n3,4,\r\n5,6", {1, 2, 3, 4, 5, 6}},
    };
    for (const auto& c : cases) {
        MatchingParameters p;
        p.Resize(2);
        ASSERT_NO_THROW(ParseParameterText(c.text, "x.csv", p)) << c.what;
        std::vector<double> got = p.InsertionCosts;
        got.push_back(p.Sim(1, 1));
        got.push_back(p.Sim(1, 2));
        got.push_back(p.Sim(2, 1));
        got.push_back(p.Sim(2, 2));
        EXPECT_EQ(got, c.numbers) << c.what;
    }
}

struct FailCase {
    const char* what;
    const char* text;
    int line;
    int field;
    const char* problem;
};

TEST(ParseParameterText, FailsWhereANumberIsMissingOrIsNoNumber) {
    const FailCase cases[] = {
        {"one number too few", "2\r\n3\r\n2,-5,\r\n-5,\r\n", 5, 1,
         "the file ends early: similarity (2, 2) is missing"},
        {"an empty file", "", 1, 1, "the file ends early: insertion cost 1 is missing"},
        {"only blank lines", "\r\n \r\n\r\n", 4, 1,
         "the file ends early: insertion cost 1 is missing"},
        {"a word", "2\r\n3\r\n2,x,\r\n-5,3,\r\n", 3, 2,
         "similarity (1, 2) must be a number, found \"x\""},
        {"a decimal comma", "2\r\n3;5\r\n2,-5,\r\n-5,3,\r\n", 2, 1,
         "insertion cost 2 must be a number, found \"3;5\""},
        {"an empty field", "2\r\n3\r\n2,,-5,\r\n-5,3,\r\n", 3, 2,
         "similarity (1, 2) must be a number, found an empty field"},
        {"a quoted number", "\"2\"\r\n3\r\n2,-5,\r\n-5,3,\r\n", 1, 1,
         "insertion cost 1 must be a number, found \"\"2\"\""},
        {"a number out of range", "2\r\n1e999\r\n2,-5,\r\n-5,3,\r\n", 2, 1,
         "insertion cost 2 must be a number, found \"1e999\""},
        {"not a finite number", "2\r\n3\r\nnan,-5,\r\n-5,3,\r\n", 3, 1,
         "similarity (1, 1) must be a number, found \"nan\""},
    };
    for (const auto& c : cases) {
        MatchingParameters p;
        p.Resize(2);
        try {
            ParseParameterText(c.text, "x.csv", p);
            ADD_FAILURE() << c.what << ": no failure";
        } catch (const InputError& e) {
            EXPECT_EQ(e.file, "x.csv") << c.what;
            EXPECT_EQ(e.line, c.line) << c.what;
            EXPECT_EQ(e.position, c.field) << c.what;
            EXPECT_EQ(e.problem, c.problem) << c.what;
        }
    }
}

// ---- LoadParameterFile ---------------------------------------------------------

TEST(LoadParameterFile, ReadsARelativePathFromTheProgramFolderAndKeepsItAsGiven) {
    Bench b(MakeCatalogue({{"punctum", 1}, {"pes", 2}}));
    tesselo::testing::TempDir elsewhere;
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(elsewhere.path());  // the working folder plays no part
    std::ofstream(b.Program("length1.csv"), std::ios::binary) << "\xEF\xBB\xBF"
                                                                 "1.5\r\n2\r\n7,8,\r\n9,10,\r\n";
    ScriptedUi ui;
    const ParameterLoad load = LoadParameterFile(b.ws, ui, "length1.csv");
    std::filesystem::current_path(cwd);

    EXPECT_TRUE(load.ok) << load.problem;
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(b.ws.parameters.CurrentParameterFile, "length1.csv");
    EXPECT_EQ(b.Log(), "length1.csv\r\n");
    EXPECT_THAT(Costs(b.ws.parameters), ElementsAre(1.5, 2));
    EXPECT_THAT(Rows(b.ws.parameters), ElementsAre(ElementsAre(7, 8), ElementsAre(9, 10)));
    // The grids show the new tables.
    EXPECT_THAT(ui.events, ElementsAre("grids"));
    ASSERT_TRUE(b.ws.parameters.DataSource);
    EXPECT_EQ(b.ws.parameters.DataSource->insertioncost(1), 1.5);
    EXPECT_EQ(b.ws.parameters.DataSource->sim(2, 1), 9);
}

TEST(LoadParameterFile, ReadsAnAbsolutePathAsItIs) {
    Bench b(MakeCatalogue({{"punctum", 1}}));
    const std::string file = b.Docs("mine.csv");
    std::ofstream(file, std::ios::binary) << "4\r\n4,\r\n";
    ScriptedUi ui;
    EXPECT_TRUE(LoadParameterFile(b.ws, ui, file).ok);
    EXPECT_EQ(b.ws.parameters.CurrentParameterFile, file);
    EXPECT_EQ(b.Log(), file + "\r\n");
    EXPECT_THAT(Costs(b.ws.parameters), ElementsAre(4));
}

struct LoadFailCase {
    const char* what;
    const char* file;      // written into the documents folder unless null
    const char* contents;  // null: no file
    const char* problem;   // part of the reason handed back
};

TEST(LoadParameterFile, AnyFailureShowsTheFixedMessageAndDerivesFromNoteNumbers) {
    // Three types: 3 + 9 = 12 numbers make a whole file.
    const LoadFailCase cases[] = {
        {"a missing file", "missing.csv", nullptr, "cannot be opened"},
        {"one number too few", "short.csv", "1\r\n1\r\n1\r\n1,1,1,\r\n1,1,1,\r\n1,1,\r\n",
         "similarity (3, 3) is missing"},
        {"a field that is no number", "word.csv", "1\r\n1\r\none\r\n1,1,1,\r\n1,1,1,\r\n1,1,1,\r\n",
         "insertion cost 3 must be a number"},
        {"a folder", "folder.csv", "", "cannot be opened"},
    };
    for (const auto& c : cases) {
        Bench b(MakeCatalogue({{"punctum", 1}, {"pes", 2}, {"torculus", 3}}));
        b.ws.parameters.CurrentParameterFile = "earlier.csv";
        const std::string path = b.Docs(c.file);
        if (std::string(c.what) == "a folder") {
            std::filesystem::create_directories(path);
        } else if (c.contents) {
            std::ofstream(path, std::ios::binary) << c.contents;
        }
        ScriptedUi ui;
        const ParameterLoad load = LoadParameterFile(b.ws, ui, path);
        EXPECT_FALSE(load.ok) << c.what;
        EXPECT_THAT(load.problem, HasSubstr(c.problem)) << c.what;
        EXPECT_THAT(ui.MessageTexts(),
                    ElementsAre("Parameter file length1.csv not found\r"
                                "Similarities will be calculated from number of notes in neumes."))
            << c.what;
        EXPECT_EQ(b.ws.parameters.CurrentParameterFile, "earlier.csv") << c.what;
        EXPECT_EQ(b.Log(), path + "\r\n") << c.what;
        EXPECT_THAT(Costs(b.ws.parameters), ElementsAre(1, 2, 3)) << c.what;
        EXPECT_THAT(
            Rows(b.ws.parameters),
            ElementsAre(ElementsAre(1, -3, -4), ElementsAre(-3, 2, -5), ElementsAre(-4, -5, 3)))
            << c.what;
        // The derivation shows its tables; the partly read numbers never reach the grids.
        EXPECT_EQ(ui.events.back(), "grids") << c.what;
        ASSERT_TRUE(b.ws.parameters.DataSource) << c.what;
        EXPECT_EQ(b.ws.parameters.DataSource->sim(1, 2), -3) << c.what;
    }
}

TEST(LoadParameterFile, IgnoresSurplusNumbersOfAFileForALargerCatalogue) {
    Bench b(MakeCatalogue({{"punctum", 1}, {"pes", 2}}));
    MatchingParameters three = Tables({1, 2, 3}, {{11, 12, 13}, {21, 22, 23}, {31, 32, 33}});
    const std::string file = b.Docs("three.csv");
    std::ofstream(file, std::ios::binary) << FormatParameterFile(three);
    ScriptedUi ui;
    EXPECT_TRUE(LoadParameterFile(b.ws, ui, file).ok);
    EXPECT_TRUE(ui.messages.empty());
    // The values land by position: the file belongs to its catalogue by position alone.
    EXPECT_THAT(Costs(b.ws.parameters), ElementsAre(1, 2));
    EXPECT_THAT(Rows(b.ws.parameters), ElementsAre(ElementsAre(3, 11), ElementsAre(12, 13)));
}

// ---- SaveParameterFile ---------------------------------------------------------

TEST(SaveParameterFile, CreatesOrReplacesTheFileWithTheLayout) {
    Bench b(MakeCatalogue({{"punctum", 1}, {"pes", 2}}));
    b.ws.parameters = Tables({2, 3}, {{2, -5}, {-5, 3}});
    const std::string file = b.Docs("out.txt");
    ScriptedUi ui;
    ASSERT_TRUE(SaveParameterFile(b.ws, ui, file));
    EXPECT_EQ(ReadAll(file), "2\r\n3\r\n2,-5,\r\n-5,3,\r\n");
    b.ws.parameters = Tables({0.5, 1}, {{0.5, -1.5}, {-1.5, 1}});
    ASSERT_TRUE(SaveParameterFile(b.ws, ui, file));
    EXPECT_EQ(ReadAll(file), "0.5\r\n1\r\n0.5,-1.5,\r\n-1.5,1,\r\n");
    EXPECT_TRUE(ui.messages.empty());
    // Nothing is left beside the file.
    EXPECT_THAT(FilesIn(b.ws.folders.DocumentsFolder), ElementsAre("out.txt"));
}

TEST(SaveParameterFile, WritesARelativePathIntoTheProgramFolder) {
    Bench b(MakeCatalogue({{"punctum", 1}}));
    b.ws.parameters = Tables({1}, {{1}});
    ScriptedUi ui;
    ASSERT_TRUE(SaveParameterFile(b.ws, ui, "length1.csv"));
    EXPECT_EQ(ReadAll(b.Program("length1.csv")), "1\r\n1,\r\n");
}

TEST(SaveParameterFile, AFailureNamesTheFileAndTheReasonAndKeepsTheTables) {
    Bench b(MakeCatalogue({{"punctum", 1}, {"pes", 2}}));
    b.ws.parameters = Tables({2, 3}, {{2, -5}, {-5, 3}});
    const MatchingParameters before = b.ws.parameters;
    const std::string file = (b.dir.path() / "no such folder" / "out.txt").string();
    ScriptedUi ui;
    EXPECT_FALSE(SaveParameterFile(b.ws, ui, file));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_THAT(ui.messages[0].text,
                HasSubstr("The parameter file " + file + " cannot be saved: "));
    EXPECT_THAT(ui.messages[0].text, HasSubstr("No such file or directory"));
    EXPECT_EQ(b.ws.parameters.InsertionCosts, before.InsertionCosts);
    EXPECT_EQ(b.ws.parameters.SimilarityMatrix, before.SimilarityMatrix);
}

TEST(SaveParameterFile, RefusesValuesThatCouldNotBeReadBackAndKeepsTheOldFile) {
    Bench b(MakeCatalogue({{"punctum", 1}, {"pes", 2}}));
    const std::string file = b.Docs("out.csv");
    std::ofstream(file, std::ios::binary) << "old";
    b.ws.parameters = Tables({2, 3}, {{2, -5}, {std::numeric_limits<double>::infinity(), 3}});
    ScriptedUi ui;
    EXPECT_FALSE(SaveParameterFile(b.ws, ui, file));
    EXPECT_THAT(ui.MessageTexts(),
                ElementsAre("The parameter file " + file +
                            " cannot be saved: similarity (2, 1) is not a finite number."));
    EXPECT_EQ(ReadAll(file), "old");
}

// A table large enough that its file runs over the size limit set below.
MatchingParameters LargeTables(int n) {
    MatchingParameters p;
    p.Resize(n);
    for (int k = 1; k <= n; ++k) {
        p.Cost(k) = k + 0.125;
        for (int c = 1; c <= n; ++c) {
            p.Sim(k, c) = -(k + c) - 0.0625;
        }
    }
    return p;
}

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit lower = old_;
        lower.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old_); }

private:
    rlimit old_{};
};

TEST(SaveParameterFile, AWriteThatFailsHalfWayLeavesTheOldFileWhole) {
    Bench b(MakeCatalogue({{"punctum", 1}}));
    const std::string file = b.Docs("length1.csv");
    const std::string old = "5\r\n5,\r\n";
    std::ofstream(file, std::ios::binary) << old;
    b.ws.parameters = LargeTables(60);
    ASSERT_GT(FormatParameterFile(b.ws.parameters).size(), 20000u);
    ScriptedUi ui;
    {
        // Writes past 4096 bytes fail with "File too large" instead of stopping the program.
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        FileSizeLimit limit(4096);
        EXPECT_FALSE(SaveParameterFile(b.ws, ui, file));
        std::signal(SIGXFSZ, previous);
    }
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_THAT(ui.messages[0].text,
                HasSubstr("The parameter file " + file + " cannot be saved: "));
    EXPECT_EQ(ReadAll(file), old);
    EXPECT_THAT(FilesIn(b.ws.folders.DocumentsFolder), ElementsAre("length1.csv"));
}

// Saves with writes past 4096 bytes stopping the program, as a kill would.
void SaveUnderASizeLimit(Workspace ws, const std::string& file) {
    rlimit noCore{};
    setrlimit(RLIMIT_CORE, &noCore);
    std::signal(SIGXFSZ, SIG_DFL);
    FileSizeLimit limit(4096);
    ScriptedUi ui;
    SaveParameterFile(ws, ui, file);
    std::_Exit(0);
}

TEST(SaveParameterFileDeathTest, AProgramKilledInTheMiddleOfASaveLeavesTheOldFileWhole) {
    // The "fast" style forks, so the child saves over this test's own file.
    GTEST_FLAG_SET(death_test_style, "fast");
    Bench b(MakeCatalogue({{"punctum", 1}}));
    const std::string file = b.Docs("length1.csv");
    const std::string old = "5\r\n5,\r\n";
    std::ofstream(file, std::ios::binary) << old;
    b.ws.parameters = LargeTables(60);
    // The child is killed by SIGXFSZ in the middle of writing the file.
    EXPECT_EXIT(SaveUnderASizeLimit(b.ws, file), ::testing::KilledBySignal(SIGXFSZ), "");
    EXPECT_EQ(ReadAll(file), old);
}

// ---- round trip ----------------------------------------------------------------

std::string FifteenDigits(double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.14e", v);
    return buffer;
}

TEST(ParameterFile, SavedAndReadAgainGivesTheSameTablesToFifteenDigits) {
    const int n = 12;
    std::vector<std::pair<std::string, int>> types;
    for (int k = 1; k <= n; ++k) {
        types.emplace_back("type" + std::to_string(k), 1 + k % 3);
    }
    Bench b(MakeCatalogue(types));
    std::mt19937_64 random(20240611);
    std::uniform_real_distribution<double> mantissa(-10, 10);
    std::uniform_int_distribution<int> exponent(-30, 30);
    MatchingParameters& p = b.ws.parameters;
    p.Resize(n);
    for (double& v : p.InsertionCosts) {
        v = mantissa(random) * std::pow(10.0, exponent(random));
    }
    for (double& v : p.SimilarityMatrix) {
        v = mantissa(random) * std::pow(10.0, exponent(random) / 5);
    }
    p.Sim(1, 1) = 0.1;
    p.Sim(1, 2) = -1.0 / 3;
    p.Sim(1, 3) = 123456789012345.6;
    const MatchingParameters saved = p;
    const std::string file = b.Docs("round.csv");
    ScriptedUi ui;
    ASSERT_TRUE(SaveParameterFile(b.ws, ui, file));
    ASSERT_TRUE(LoadParameterFile(b.ws, ui, file).ok);
    for (std::size_t i = 0; i < saved.InsertionCosts.size(); ++i) {
        EXPECT_EQ(FifteenDigits(p.InsertionCosts[i]), FifteenDigits(saved.InsertionCosts[i]));
    }
    for (std::size_t i = 0; i < saved.SimilarityMatrix.size(); ++i) {
        EXPECT_EQ(FifteenDigits(p.SimilarityMatrix[i]), FifteenDigits(saved.SimilarityMatrix[i]));
    }
    // Saving what was read writes the same file again.
    const std::string again = b.Docs("again.csv");
    ASSERT_TRUE(SaveParameterFile(b.ws, ui, again));
    EXPECT_EQ(ReadAll(again), ReadAll(file));
}

// The largest doubles, rounded to 15 digits, would overflow on reading and the whole
// file would be refused at the next start; saved, they read back exactly.
TEST(ParameterFile, ValuesNearTheLargestDoubleAreSavedSoThatTheyReadBack) {
    Bench b(MakeCatalogue({{"punctum", 1}, {"pes", 2}}));
    const double max = std::numeric_limits<double>::max();
    b.ws.parameters = Tables({max, -max}, {{std::nextafter(max, 0.0), 1}, {1, 2}});
    const MatchingParameters saved = b.ws.parameters;
    const std::string file = b.Docs("large.csv");
    ScriptedUi ui;
    ASSERT_TRUE(SaveParameterFile(b.ws, ui, file));
    ASSERT_TRUE(LoadParameterFile(b.ws, ui, file).ok) << ReadAll(file);
    EXPECT_EQ(b.ws.parameters.InsertionCosts, saved.InsertionCosts);
    EXPECT_EQ(b.ws.parameters.SimilarityMatrix, saved.SimilarityMatrix);
}

}  // namespace
}  // namespace tesselo::parameters
