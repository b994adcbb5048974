// analyze --shard and merge, run as separate processes: the merged shards print what
// one analyze prints, and parts that do not make one run are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "testing/cli_runner.h"
#include "testing/test_paths.h"

namespace tesselo::cli {
namespace {

using tesselo::testing::Quoted;
using tesselo::testing::QuotedSample;
using tesselo::testing::RunCli;
using tesselo::testing::TempDir;

// Runs the shards 1..k of `options` into dir and returns the parts' paths, quoted.
std::string Shards(const TempDir& dir, const std::string& options, int k) {
    std::string parts;
    for (int s = 1; s <= k; ++s) {
        const std::string part = dir.File("part" + std::to_string(s));
        const auto run = RunCli("analyze --shard " + std::to_string(s) + "/" + std::to_string(k) +
                                " --out " + Quoted(part) + " " + options);
        EXPECT_EQ(run.status, 0) << options << ": " << run.err;
        parts += " " + Quoted(part);
    }
    return parts;
}

// Runs the shards 1..k of the second comparison of the first parts into dir and
// returns their paths, quoted.
std::string SecondShards(const TempDir& dir, const std::string& firstParts, int k) {
    std::string parts;
    for (int s = 1; s <= k; ++s) {
        const std::string part = dir.File("second" + std::to_string(s));
        const auto run = RunCli("merge --second-shard " + std::to_string(s) + "/" +
                                std::to_string(k) + " --out " + Quoted(part) + firstParts);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(run.out.empty());
        parts += " " + Quoted(part);
    }
    return parts;
}

// The analysis of `options` (results and files) once whole and once in k shards (and,
// with k2, the stretches in k2 shards): both print the same bytes, with `output` given
// to analyze and to merge.
void ExpectMergeEqualsOneRun(const std::string& options, const std::string& output, int k,
                             int k2 = 0) {
    TempDir dir;
    const auto whole = RunCli("analyze " + output + " " + options);
    ASSERT_EQ(whole.status, 0) << options << ": " << whole.err;
    const std::string first = Shards(dir, options, k);
    const std::string second = k2 > 0 ? SecondShards(dir, first, k2) : "";
    const auto merged = RunCli("merge " + output + first + second);
    ASSERT_EQ(merged.status, 0) << options << ": " << merged.err;
    EXPECT_EQ(merged.out, whole.out) << options << " " << output;
    EXPECT_GT(whole.out.size(), 100u) << options;
}

TEST(MergeCommand, MergedShardsPrintWhatOneAnalyzePrintsUnderEveryMetricAndUnit) {
    for (const char* metric : {"subsequences", "align-all", "free-end"}) {
        for (const char* units : {"chant", "verse", "phrase"}) {
            const std::string options = std::string("--similarity-cutoff 5 --metric ") + metric +
                                        " --units " + units + " " + QuotedSample("antiphons.cht") +
                                        " " + QuotedSample("hymns.cht");
            ExpectMergeEqualsOneRun(options, "--json --pair-scores", 3);
        }
    }
}

TEST(MergeCommand, TheStretchesComparedInShardsGiveTheSameResults) {
    for (const char* metric : {"subsequences", "free-end"}) {
        for (const char* units : {"chant", "verse"}) {
            ExpectMergeEqualsOneRun(std::string("--similarity-cutoff 4 --metric ") + metric +
                                        " --units " + units + " " + QuotedSample("antiphons.cht"),
                                    "--json --pair-scores", 2, 3);
        }
    }
}

// The first chants of the Graduale, imported once into a chant file of the test run.
class MergeOnTheGraduale : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        std::vector<std::string> files = tesselo::testing::GradualeFiles();
        if (files.empty()) {
            GTEST_SKIP() << "the Graduale is not in ../shared/data";
        }
        files.resize(std::min<std::size_t>(files.size(), 40));
        std::string gabc;
        for (const auto& f : files) {
            gabc += " " + Quoted(f);
        }
        chants = dir.File("graduale.cht");
        const auto imported = RunCli("import-gabc" + gabc + " -o " + Quoted(chants));
        ASSERT_EQ(imported.status, 0) << imported.err;
    }
    TempDir dir;
    std::string chants;
};

TEST_P(MergeOnTheGraduale, MergedShardsEqualOneRunUnderEveryUnit) {
    const std::string metric = GetParam();
    for (const char* units : {"chant", "verse", "phrase"}) {
        ExpectMergeEqualsOneRun("--metric " + metric + " --units " + units + " " + Quoted(chants),
                                "--json --pair-scores", 5, metric == "subsequences" ? 2 : 0);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryMetric, MergeOnTheGraduale,
                         ::testing::Values("subsequences", "align-all", "free-end"));

TEST(MergeCommand, TextOutputAndTheOptionsOfOneChantAlsoMatch) {
    ExpectMergeEqualsOneRun(
        "--similarity-cutoff 3 --cluster-limit 60 --chants 1,3 --merge-overlaps " +
            QuotedSample("antiphons.cht"),
        "", 2);
    ExpectMergeEqualsOneRun("--cluster-components --similarity-cutoff 3 --cluster-limit 50 " +
                                QuotedSample("antiphons.cht"),
                            "--json", 3, 2);
    // More shards than the pairs fill: some shards are empty.
    ExpectMergeEqualsOneRun("--metric align-all --chants 1,2,3 " + QuotedSample("antiphons.cht"),
                            "--json --pair-scores", 9);
}

TEST(MergeCommand, PrintsTheSameReportsIntoPdfsAsOneRun) {
    TempDir dir;
    const std::string options = "--similarity-cutoff 5 " + QuotedSample("antiphons.cht");
    const std::string reports = " --reports aligned,all,representative --pdf ";
    const auto whole = RunCli("analyze" + reports + Quoted(dir.File("whole.pdf")) + " " + options);
    ASSERT_EQ(whole.status, 0) << whole.err;
    const auto merged =
        RunCli("merge" + reports + Quoted(dir.File("merged.pdf")) + Shards(dir, options, 2));
    ASSERT_EQ(merged.status, 0) << merged.err;
    // Two runs of analyze embed the fonts in an order of their own, so the PDFs are
    // compared by their pages' text, in reading order.
    for (const std::string suffix : {"", "-2", "-3"}) {
        auto text = [&](const std::string& name) {
            const auto run = tesselo::testing::RunCommand(
                "pdftotext -layout " + Quoted(dir.File(name + suffix + ".pdf")) + " -");
            EXPECT_EQ(run.status, 0) << name << suffix << ": " << run.err;
            return run.out;
        };
        const std::string oneRun = text("whole");
        EXPECT_GT(oneRun.size(), 50u) << suffix;
        EXPECT_EQ(text("merged"), oneRun) << suffix;
    }
}

TEST(MergeCommand, RefusesPartsThatDoNotMakeOneRun) {
    TempDir dir;
    const std::string chants = dir.File("chants.cht");
    std::filesystem::copy_file(tesselo::testing::ProgramFolder() / "samples" / "antiphons.cht",
                               chants);
    const std::string options = "--similarity-cutoff 5 " + Quoted(chants);
    TempDir other;
    const std::string p1 = Quoted(dir.File("part1"));
    const std::string p2 = Quoted(dir.File("part2"));
    const std::string p3 = Quoted(dir.File("part3"));
    Shards(dir, options, 3);
    const std::string foreign = Shards(other, "--similarity-cutoff 6 " + Quoted(chants), 3);
    const std::string otherPart2 = Quoted(other.File("part2"));
    SecondShards(dir, " " + p1 + " " + p2 + " " + p3, 2);
    SecondShards(other, foreign, 2);
    const std::string cut =
        dir.Write("cut", tesselo::testing::ReadAll(dir.File("part2")).substr(0, 100));
    const std::string text = dir.Write("text", "a chant file is not a part\n");
    struct Case {
        const char* name;
        std::string parts;
        std::string message;
    };
    const std::vector<Case> cases{
        {"a shard missing", p1 + " " + p3, "shard 2 of 3 is missing"},
        {"a shard twice", p1 + " " + p2 + " " + p2 + " " + p3, "shard 2 is also in"},
        {"other options", p1 + " " + otherPart2 + " " + p3, "belongs to another run"},
        {"cut short", p1 + " " + Quoted(cut) + " " + p3, "damaged or cut short"},
        {"not a part", p1 + " " + Quoted(text) + " " + p3, "not a part file"},
        {"no such file", p1 + " " + Quoted(dir.File("none")), dir.File("none")},
        {"only second parts", Quoted(dir.File("second1")), "no part of the first comparison"},
        {"a second shard missing", p1 + " " + p2 + " " + p3 + " " + Quoted(dir.File("second2")),
         "of the second comparison, shard 1 of 2 is missing"},
        {"a second part of another run",
         p1 + " " + p2 + " " + p3 + " " + Quoted(dir.File("second1")) + " " +
             Quoted(other.File("second2")),
         "belongs to another run"},
    };
    for (const Case& c : cases) {
        const auto run = RunCli("merge --json " + c.parts);
        EXPECT_EQ(run.status, 1) << c.name << ": " << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << ": " << run.err;
        EXPECT_TRUE(run.out.empty()) << c.name;
    }
    // The chants changed after the shards ran.
    std::ofstream(chants, std::ios::app) << "\n";
    const auto changed = RunCli("merge --json " + p1 + " " + p2 + " " + p3);
    EXPECT_EQ(changed.status, 1);
    EXPECT_NE(changed.err.find("has changed since the parts were made"), std::string::npos)
        << changed.err;
}

TEST(MergeCommand, ShardOptionsAreChecked) {
    TempDir dir;
    const std::string out = " --out " + Quoted(dir.File("p")) + " " + QuotedSample("antiphons.cht");
    for (const std::string& bad :
         {"--shard 0/3" + out, "--shard 4/3" + out, "--shard 1/x" + out, "--shard 1/3/4" + out,
          "--shard /3" + out, "--shard 1/3 " + QuotedSample("antiphons.cht"),
          "--shard 1/3 --json" + out, "--shard 1/3 --pdf a.pdf" + out,
          "--out " + Quoted(dir.File("p")) + " " + QuotedSample("antiphons.cht")}) {
        const auto run = RunCli("analyze " + bad);
        EXPECT_EQ(run.status, 2) << bad << ": " << run.err;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.File("p")));
    EXPECT_EQ(RunCli("merge --json").status, 2);
}

}  // namespace
}  // namespace tesselo::cli
