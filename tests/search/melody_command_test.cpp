// tesselo-cli search and analyze on the Melody basis, run as separate processes on two
// small GABC chants of the fixtures, imported first.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "testing/cli_runner.h"
#include "testing/test_paths.h"

namespace tesselo::search {
namespace {

using tesselo::testing::CliRun;
using tesselo::testing::Quoted;
using tesselo::testing::RunCli;
using ::testing::HasSubstr;

std::string Fixture(const std::string& name) {
    return (tesselo::testing::SourceDir() / "tests" / "search" / "fixtures" / name).string();
}

// Kyrie: f g a a g ; f g a g g. Alleluia: c d e d c d ; c b c d d c b (c4 clef).
class MelodyCommand : public ::testing::Test {
protected:
    void SetUp() override {
        const CliRun imported =
            RunCli("import-gabc --quiet " + Quoted(Fixture("melody_kyrie.gabc")) + " " +
                   Quoted(Fixture("melody_alleluia.gabc")) + " -o " + Quoted(chants));
        ASSERT_EQ(imported.status, 0) << imported.err;
    }
    CliRun Run(const std::string& arguments) const {
        return RunCli(arguments + " " + Quoted(chants));
    }
    // "chant: first-last ..." for every match of the JSON.
    static std::vector<std::string> Notes(const CliRun& run) {
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(run.out));
        EXPECT_TRUE(doc.isObject()) << run.out << run.err;
        std::vector<std::string> out;
        for (const QJsonValue& c : doc.object()["chants"].toArray()) {
            std::string line = std::to_string(c.toObject()["chant"].toInt()) + ":";
            for (const QJsonValue& m : c.toObject()["matches"].toArray()) {
                const QJsonArray notes = m.toObject()["notes"].toArray();
                line +=
                    " " + std::to_string(notes[0].toInt()) + "-" + std::to_string(notes[1].toInt());
                EXPECT_FALSE(m.toObject()["pairs"].toArray().isEmpty());
            }
            out.push_back(line);
        }
        return out;
    }

    tesselo::testing::TempDir dir;
    std::string chants = dir.File("melody.cht");
};

TEST_F(MelodyCommand, SearchesForNotesOnAnyPitchAndGivesTheNotesOfEachMatch) {
    struct Case {
        const char* arguments;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"--cutoff 100 --melody fgh", {"1: 1-3 6-8", "2: 1-3"}},
        {"--cutoff 100 --basis melody --melody 'c d e'", {"1: 1-3 6-8", "2: 1-3"}},
        {"--cutoff 100 --melody ede --clef f3", {"2: 7-9"}},  // c b c
        {"--cutoff 100 --melody jij --text ALLELÚIA", {"2: 7-9"}},
        {"--cutoff 100 --melody hhg", {"1: 3-5", "2: 10-12"}},
        {"--cutoff 100 --melody hhg --phrase-ends", {"1: 3-5"}},
        {"--text eleison", {"1: 6-10"}},
        {"--text 'kyrie eleison'", {"1: 1-10"}},  // two words, with a bar between
        {"--text kyrie", {"1: 1-5"}},
    };
    for (const Case& c : cases) {
        const CliRun run = Run(std::string("search --quiet --json ") + c.arguments);
        EXPECT_EQ(run.status, 0) << c.arguments << run.err;
        EXPECT_EQ(Notes(run), c.expected) << c.arguments;
    }
    // The CSV gives the notes in two more columns.
    const std::string csv = dir.File("matches.csv");
    ASSERT_EQ(Run("search --quiet --cutoff 100 --melody jij --csv " + Quoted(csv)).status, 0);
    EXPECT_EQ(tesselo::testing::ReadAll(csv),
              "chant,FullName,first,last,score,percentage,first note,last note\r\n"
              "2,Alleluia test (mode 5),5,6,4,100,7,9\r\n");
    // The text output names the notes too.
    EXPECT_THAT(Run("search --quiet --melody fgh").out, HasSubstr("notes 1-3"));
    // On the Neumes basis the JSON gives the notes of the neumes matched (a pes holds two,
    // a match of one punctum one); the text output stays as it was, without notes.
    const CliRun neumes = Run("search --quiet --json --pattern punctum,pes");
    EXPECT_EQ(neumes.status, 0) << neumes.err;
    EXPECT_EQ(Notes(neumes), (std::vector<std::string>{"1: 1-3 10-10", "2: 1-2 13-13 9-10"}));
    EXPECT_THAT(Run("search --quiet --pattern punctum,pes").out,
                ::testing::Not(HasSubstr("notes")));
}

TEST_F(MelodyCommand, RefusesWhatItCannotRead) {
    const char* const refused[] = {
        "--melody 'f)(g'",
        "--melody f",
        "--melody fg --clef g2",
        "--basis neumes --melody fg",
        "--basis tune --pattern pes",
        "--clef c4 --pattern pes",
        "--pattern pes --melody fg",
        "--basis melody --pattern pes",
        "",
    };
    for (const char* arguments : refused) {
        const CliRun run = Run(std::string("search --quiet ") + arguments);
        EXPECT_EQ(run.status, 2) << arguments << run.out << run.err;
    }
    const CliRun missing =
        Run("search --quiet --melody fg --melody-parameters " + Quoted(dir.File("missing.csv")));
    EXPECT_EQ(missing.status, 1);
    EXPECT_THAT(missing.err, HasSubstr("missing.csv"));
}

TEST_F(MelodyCommand, PartsOfAnotherBasisRefuseToMerge) {
    const std::string melody = dir.File("melody.part");
    const std::string neumes = dir.File("neumes.part");
    ASSERT_EQ(
        Run("analyze --quiet --units phrase --basis melody --shard 1/2 --out " + Quoted(melody))
            .status,
        0);
    ASSERT_EQ(Run("analyze --quiet --units phrase --shard 2/2 --out " + Quoted(neumes)).status, 0);
    const CliRun merged = RunCli("merge --quiet " + Quoted(melody) + " " + Quoted(neumes));
    EXPECT_EQ(merged.status, 1);
    EXPECT_THAT(merged.err, HasSubstr("another run"));

    // Parts of one basis merge into what the whole run prints.
    const std::string second = dir.File("melody2.part");
    ASSERT_EQ(
        Run("analyze --quiet --units phrase --basis melody --shard 2/2 --out " + Quoted(second))
            .status,
        0);
    const CliRun whole = Run("analyze --quiet --units phrase --basis melody --json --pair-scores");
    const CliRun parts =
        RunCli("merge --quiet --json --pair-scores " + Quoted(melody) + " " + Quoted(second));
    EXPECT_EQ(parts.status, 0) << parts.err;
    EXPECT_EQ(parts.out, whole.out);
    EXPECT_NE(whole.out, Run("analyze --quiet --units phrase --json --pair-scores").out)
        << "the bases compare differently";
}

}  // namespace
}  // namespace tesselo::search
