// tesselo-cli analyze, run as a separate process on the bundled samples.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <filesystem>

#include "testing/cli_runner.h"
#include "testing/test_paths.h"

namespace tesselo::cli {
namespace {

using tesselo::testing::Quoted;
using tesselo::testing::QuotedSample;
using tesselo::testing::RunCli;

TEST(AnalyzeCommand, ClustersTheSharedFormulasOfTheAntiphons) {
    const auto run = RunCli("analyze --similarity-cutoff 5 --json --pair-scores " +
                            QuotedSample("antiphons.cht"));
    ASSERT_EQ(run.status, 0) << run.err;
    const QJsonObject root = QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).object();
    for (const char* key :
         {"UnitTable", "UnitLabels", "AlignedUnitChants", "SingleChantName", "PairScores",
          "PairMatches", "MatchScores", "ClusterLabels", "ClusterResults"}) {
        EXPECT_TRUE(root.contains(key)) << key;
    }
    // Four chants as units; the stretches that replace them are labelled by position.
    EXPECT_EQ(root["UnitLabels"].toArray().size(), 4);
    EXPECT_EQ(root["PairScores"].toArray().size(), root["UnitTable"].toArray().size());
    const QJsonArray labels = root["ClusterLabels"].toArray();
    ASSERT_GE(labels.size(), 3);
    EXPECT_TRUE(labels.contains(QJsonValue("AveMaria/1-4"))) << run.out;
    const QJsonArray results = root["ClusterResults"].toArray();
    ASSERT_EQ(results.size(), 2);
    ASSERT_TRUE(results[0].isArray());
    for (const QJsonValue& row : results[0].toArray()) {
        ASSERT_EQ(row.toArray().size(), 3);
        const int member = row.toArray()[1].toInt();
        EXPECT_GE(member, 1);
        EXPECT_LE(member, labels.size());
    }
}

TEST(AnalyzeCommand, PrintsPairScoresOnlyWhenAsked) {
    const auto run =
        RunCli("analyze --similarity-cutoff 5 --json " + QuotedSample("antiphons.cht"));
    ASSERT_EQ(run.status, 0) << run.err;
    const QJsonObject root = QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).object();
    EXPECT_FALSE(root.contains("PairScores"));
    EXPECT_TRUE(root.contains("ClusterResults"));
}

TEST(AnalyzeCommand, MergeOverlapsLeavesFewerStretchesApart) {
    auto labels = [](const std::string& options) {
        const auto run = RunCli("analyze --similarity-cutoff 3 --json " + options + " " +
                                QuotedSample("antiphons.cht"));
        EXPECT_EQ(run.status, 0) << run.err;
        return QJsonDocument::fromJson(QByteArray::fromStdString(run.out))
            .object()["ClusterLabels"]
            .toArray()
            .size();
    };
    const auto apart = labels("");
    const auto merged = labels("--merge-overlaps");
    EXPECT_GT(merged, 0);
    EXPECT_LT(merged, apart);
}

// A home whose documents folder cannot take R's workspace: the clustering fails.
std::string HomeThatCannotSave(const tesselo::testing::TempDir& home) {
    std::filesystem::create_directories(home.path() / "Documents" / ".RData" / "x");
    return "HOME=" + Quoted(home.path().string()) + " " +
           Quoted((tesselo::testing::ProgramFolder() / "tesselo-cli").string());
}

TEST(AnalyzeCommand, AFailedClusteringExitsOneSaysWhichStepAndStillPrintsTheTables) {
    for (const char* metric : {"subsequences", "align-all"}) {
        tesselo::testing::TempDir home;
        const auto run = tesselo::testing::RunCommand(
            HomeThatCannotSave(home) + " analyze --similarity-cutoff 5 --json --metric " + metric +
            " " + QuotedSample("antiphons.cht"));
        EXPECT_EQ(run.status, 1) << metric << ": " << run.err;
        EXPECT_NE(run.err.find("the clustering failed"), std::string::npos) << run.err;
        const QJsonObject root =
            QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).object();
        EXPECT_FALSE(root["UnitTable"].toArray().isEmpty()) << metric;
        EXPECT_TRUE(root["ClusterResults"].toArray()[0].isNull()) << metric;
    }
}

// Under an address-space limit far below what the request needs (40,000 verses, whose
// score table alone takes 6.4 GB), the command stops with a message that says so and
// exits 1. The address sanitizer reserves more address space than any such limit, so
// its build cannot run this.
TEST(AnalyzeCommand, ARequestTooLargeForTheMemoryLimitSaysSoAndExitsOne) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer cannot run under a limit of address space";
#endif
    std::string chants = "40\r\n";
    for (int c = 1; c <= 40; ++c) {
        chants += "\"Chant " + std::to_string(c) + "\",\"C" + std::to_string(c) + "\",1000\r\n";
        for (int v = 0; v < 1000; ++v) {
            chants +=
                "\"a\",#TRUE#,#TRUE#,1\r\n\"punctum\",#FALSE#,#FALSE#,0,\"\",0,\"\",1,"
                "\"?\",\"Normal g\"\r\n";
        }
    }
    tesselo::testing::TempDir home;
    const std::string file = home.Write("many.cht", chants);
    const auto run = tesselo::testing::RunCommand(
        "ulimit -v 4000000 && HOME=" + Quoted(home.path().string()) + " " +
        Quoted((tesselo::testing::ProgramFolder() / "tesselo-cli").string()) +
        " analyze --units verse --metric align-all " + Quoted(file));
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("not enough memory to compare 40000 units"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("analyze: the comparison failed"), std::string::npos) << run.err;
}

TEST(AnalyzeCommand, ARelativePdfIsWrittenWhereTheCommandStarted) {
    tesselo::testing::TempDir home;
    tesselo::testing::TempDir started;
    const auto run = tesselo::testing::RunCommand(
        "cd " + Quoted(started.path().string()) + " && HOME=" + Quoted(home.path().string()) + " " +
        Quoted((tesselo::testing::ProgramFolder() / "tesselo-cli").string()) +
        " analyze --similarity-cutoff 5 --reports all --pdf here.pdf " +
        QuotedSample("antiphons.cht"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(std::filesystem::exists(started.path() / "here.pdf")) << run.err;
    EXPECT_FALSE(std::filesystem::exists(home.path() / "Documents" / "here.pdf"));
    EXPECT_TRUE(std::filesystem::exists(home.path() / "Documents" / ".RData"));
}

TEST(AnalyzeCommand, PrintsEachChosenReportIntoAPdfOfItsOwn) {
    tesselo::testing::TempDir dir;
    const std::string pdf = dir.File("analysis.pdf");
    const auto run = RunCli(
        "analyze --similarity-cutoff 5 --units verse --metric align-all "
        "--reports all,representative --pdf " +
        Quoted(pdf) + " " + QuotedSample("hymns.cht"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(std::filesystem::exists(pdf));
    EXPECT_TRUE(std::filesystem::exists(dir.File("analysis-2.pdf")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("analysis-3.pdf")));
}

TEST(AnalyzeCommand, RefusesBadOptions) {
    struct Case {
        const char* arguments;
        int status;
    };
    const Case cases[] = {
        {"--metric fastest", 2},     {"--units word", 2}, {"--similarity-cutoff 101", 2},
        {"--reports everything", 2}, {"--chants 9", 2},   {"", 2},
    };
    for (const Case& c : cases) {
        const std::string files =
            std::string(c.arguments).empty() ? "" : " " + QuotedSample("antiphons.cht");
        const auto run = RunCli(std::string("analyze ") + c.arguments + files);
        EXPECT_EQ(run.status, c.status) << c.arguments << ": " << run.err;
    }
    const auto missing = RunCli("analyze /nonexistent/file.cht");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("file.cht"), std::string::npos) << missing.err;
}

}  // namespace
}  // namespace tesselo::cli
