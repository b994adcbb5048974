// tesselo-cli export and the --csv of search and analyze, run as separate processes on
// the bundled samples and on chants of our own.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <filesystem>

#include "testing/cli_runner.h"
#include "testing/test_paths.h"

namespace tesselo::cli {
namespace {

using tesselo::testing::CliRun;
using tesselo::testing::Quoted;
using tesselo::testing::QuotedSample;
using tesselo::testing::ReadAll;
using tesselo::testing::RunCli;
using tesselo::testing::TempDir;

QJsonObject Json(const CliRun& run) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).object();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t end = text.find("\r\n", from);
        lines.push_back(text.substr(from, end - from));
        from = end == std::string::npos ? text.size() : end + 2;
    }
    return lines;
}

TEST(ExportCommand, GabcExportImportsBackToTheSameChants) {
    TempDir dir;
    const std::string gabc = dir.Write(
        "a.gabc", "name:Ad te levavi;\noffice-part:in;\nmode:8;\n%%\n(c4) AD(f)te(fg/hg) (::)");
    const std::string cht = dir.File("a.cht");
    ASSERT_EQ(RunCli("import-gabc " + Quoted(gabc) + " -o " + Quoted(cht)).status, 0);
    const std::string folder = dir.File("out");
    const CliRun run = RunCli("export --to gabc " + Quoted(cht) + " -o " + Quoted(folder));
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string exported = (std::filesystem::path(folder) / "inAdTe.gabc").string();
    ASSERT_TRUE(std::filesystem::exists(exported)) << run.out;
    const std::string back = dir.File("b.cht");
    ASSERT_EQ(RunCli("import-gabc " + Quoted(exported) + " -o " + Quoted(back)).status, 0);
    // The chant file again, but for the short name, made from the header's name.
    const std::vector<std::string> a = Lines(ReadAll(cht));
    const std::vector<std::string> b = Lines(ReadAll(back));
    ASSERT_EQ(a.size(), b.size());
    ASSERT_GT(a.size(), 3u);
    EXPECT_EQ(a[1].substr(0, 28), b[1].substr(0, 28));
    for (std::size_t i = 2; i < a.size(); ++i) {
        EXPECT_EQ(a[i], b[i]) << "line " << i + 1;
    }
}

TEST(ExportCommand, WritesOneFileForOneChantAndAVolpianoTable) {
    TempDir dir;
    const std::string mei = dir.File("one.mei");
    const CliRun run = RunCli("export --to mei --chants 2 " + QuotedSample("antiphons.cht") +
                              " -o " + Quoted(mei));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(ReadAll(mei).find("<mei xmlns=\"http://www.music-encoding.org/ns/mei\""),
              std::string::npos);
    const std::string csv = dir.File("all.csv");
    ASSERT_EQ(RunCli("export --to volpiano " + QuotedSample("antiphons.cht") + " -o " + Quoted(csv))
                  .status,
              0);
    const std::vector<std::string> lines = Lines(ReadAll(csv));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "incipit,volpiano");
    EXPECT_EQ(lines[1].rfind("\"Ave Maria (antiphon, mode 1)\",1---", 0), 0u) << lines[1];
    // The table reads back as Volpiano with as many melodies as chants.
    const CliRun back =
        RunCli("import-volpiano " + Quoted(csv) + " -o " + Quoted(dir.File("v.cht")) + " --json");
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(Json(back)["chants"].toInt(), static_cast<int>(lines.size()) - 1);
}

TEST(ExportCommand, RefusesWhatItCannotDo) {
    TempDir dir;
    struct Case {
        std::string arguments;
        int status;
    };
    const std::vector<Case> cases = {
        {"export --to pdf " + QuotedSample("antiphons.cht") + " -o x", 2},
        {"export " + QuotedSample("antiphons.cht") + " -o x", 2},
        {"export --to gabc " + QuotedSample("antiphons.cht"), 2},
        {"export --to gabc --chants 99 " + QuotedSample("antiphons.cht") + " -o x", 2},
        {"export --to volpiano " + QuotedSample("antiphons.cht") + " -o " +
             Quoted(dir.File("no/such/folder/x.csv")),
         1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunCli(c.arguments).status, c.status) << c.arguments;
    }
}

TEST(ResultsCsv, SearchWritesOneRowAMatch) {
    TempDir dir;
    const std::string csv = dir.File("matches.csv");
    const CliRun run = RunCli("search --pattern pes,clivis --json --csv " + Quoted(csv) + " " +
                              QuotedSample("antiphons.cht"));
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> expected = {"chant,FullName,first,last,score,percentage"};
    for (const QJsonValue& chant : Json(run)["chants"].toArray()) {
        const QJsonObject c = chant.toObject();
        for (const QJsonValue& match : c["matches"].toArray()) {
            const QJsonArray pairs = match.toObject()["pairs"].toArray();
            const int last = pairs.first().toArray()[1].toInt();
            const int first = pairs.last().toArray()[1].toInt();
            expected.push_back(std::to_string(c["chant"].toInt()) + ",\"" +
                               c["FullName"].toString().toStdString() + "\"," +
                               std::to_string(first) + "," + std::to_string(last) + ",4,100");
        }
    }
    ASSERT_GT(expected.size(), 2u);
    EXPECT_EQ(Lines(ReadAll(csv)), expected);
}

TEST(ResultsCsv, AnalyzeWritesOneRowAClusterMember) {
    TempDir dir;
    const std::string csv = dir.File("clusters.csv");
    const CliRun run = RunCli("analyze --similarity-cutoff 5 --json --csv " + Quoted(csv) + " " +
                              QuotedSample("antiphons.cht"));
    ASSERT_EQ(run.status, 0) << run.err;
    const QJsonObject root = Json(run);
    const QJsonArray labels = root["ClusterLabels"].toArray();
    const QJsonArray rows = root["ClusterResults"].toArray()[0].toArray();
    const std::vector<std::string> lines = Lines(ReadAll(csv));
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(rows.size()) + 1);
    EXPECT_EQ(lines[0], "group,label,chant,stretch,height");
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QJsonArray row = rows[r].toArray();
        const std::string label = labels[row[1].toInt() - 1].toString().toStdString();
        const std::string& line = lines[static_cast<std::size_t>(r) + 1];
        EXPECT_EQ(line.rfind(std::to_string(row[0].toInt()) + "," + label + ",", 0), 0u) << line;
        // "AveMaria/1-4" is neumes 1 to 4 of Ave Maria.
        const std::string stretch = label.substr(label.find('/') + 1);
        EXPECT_NE(line.find("," + stretch + ","), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace tesselo::cli
