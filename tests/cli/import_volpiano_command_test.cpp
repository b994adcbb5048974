// tesselo-cli import-volpiano, run as a separate process: on a Volpiano CSV made from
// the Graduale by a converter of this test's own, and on small files.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <array>
#include <filesystem>

#include "common/text_decoding.h"
#include "corpus/catalogue_file.h"
#include "corpus/chant_file.h"
#include "corpus/gabc_reader.h"
#include "corpus/gabc_score.h"
#include "testing/cli_runner.h"
#include "testing/test_paths.h"

namespace tesselo::cli {
namespace {

using tesselo::testing::CliRun;
using tesselo::testing::Quoted;
using tesselo::testing::RunCli;
using tesselo::testing::TempDir;

QJsonObject Json(const CliRun& run) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).object();
}

// Volpiano of a GABC score, written from the Volpiano letters' pitches (MIDI numbers)
// straight from the GABC parser's notes moved by shift semitones: syllables apart by
// "--", ":" and ";" bars as "---3---", "::" bars and verse signs as "---4---". Empty
// when a note has no Volpiano letter.
std::string VolpianoOf(const corpus::gabc::Score& score, int shift) {
    struct Letter {
        int semitone;
        const char* text;  // the letter, after its flat sign when it has one
    };
    static const std::array<Letter, 25> kLetters = {{
        {53, "8"},  {55, "9"}, {57, "a"},  {58, "yb"}, {59, "b"}, {60, "c"},  {62, "d"},
        {63, "we"}, {64, "e"}, {65, "f"},  {67, "g"},  {69, "h"}, {70, "ij"}, {71, "j"},
        {72, "k"},  {74, "l"}, {75, "xm"}, {76, "m"},  {77, "n"}, {79, "o"},  {81, "p"},
        {82, "zq"}, {83, "q"}, {84, "r"},  {86, "s"},
    }};
    std::string out = "1---";
    std::string pending;
    bool any = false;
    std::array<bool, 5> flat{};  // y w i x z in force
    for (const corpus::gabc::Syllable& syllable : score.syllables) {
        bool opened = false;
        if (syllable.verseSign && any) {
            pending = "---4---";
        }
        for (const corpus::gabc::Element& element : syllable.elements) {
            if (const auto* bar = std::get_if<corpus::gabc::Bar>(&element)) {
                if (bar->kind == corpus::gabc::BarKind::Finalis) {
                    pending = "---4---";
                } else if (bar->kind == corpus::gabc::BarKind::Maior ||
                           bar->kind == corpus::gabc::BarKind::Minor) {
                    pending = pending.empty() ? "---3---" : pending;
                }
                if (!pending.empty()) {
                    opened = false;
                }
                continue;
            }
            const auto* neume = std::get_if<corpus::gabc::Neume>(&element);
            if (neume == nullptr) {
                continue;
            }
            if (any) {
                out += !pending.empty() ? pending : opened ? "-" : "--";
            }
            pending.clear();
            opened = true;
            any = true;
            for (const corpus::gabc::Note& note : neume->notes) {
                const auto letter = std::find_if(
                    kLetters.begin(), kLetters.end(),
                    [&](const Letter& l) { return l.semitone == note.semitone + shift; });
                if (letter == kLetters.end()) {
                    return {};
                }
                const std::string text = letter->text;
                // the flat sign of this letter's place, and whether this note is flat
                static const std::string kPlaces = "bejmq";
                const char plain = text.back();
                const std::size_t place = kPlaces.find(plain);
                if (place != std::string::npos) {
                    const bool isFlat = text.size() == 2;
                    if (flat[place] != isFlat) {
                        out += isFlat ? text[0] : static_cast<char>("YWIXZ"[place]);
                        flat[place] = isFlat;
                    }
                }
                out += plain;
            }
        }
    }
    return out + "---4";
}

std::string CsvCell(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    }
    return out + "\"";
}

TEST(ImportVolpianoCommand, ImportsAVolpianoCsvOfTheGradualeWithEveryNote) {
    const std::vector<std::string> files = tesselo::testing::GradualeFiles();
    if (files.empty()) {
        GTEST_SKIP() << "the Graduale is not in ../shared/data";
    }
    const corpus::NeumeCatalogue catalogue =
        corpus::ReadNeumeCatalogueFile((tesselo::testing::ProgramFolder() / "neumes.dat").string());
    std::string csv = "incipit,genre,mode,cantus_id,volpiano\n";
    std::vector<std::vector<corpus::Integer>> steps;  // per chant, the GABC import's Relpos
    int notes = 0;
    for (const std::string& file : files) {
        if (steps.size() == 300) {
            break;
        }
        std::string bytes;
        ASSERT_TRUE(ReadFileBytes(file, bytes));
        const corpus::gabc::Score score = corpus::gabc::ParseScore(DecodeFileText(bytes), file);
        std::string volpiano;
        for (const int shift : {0, 12, -12, 24}) {
            if (volpiano.empty()) {
                volpiano = VolpianoOf(score, shift);
            }
        }
        if (volpiano.empty()) {
            continue;
        }
        const corpus::GabcChant chant = corpus::ReadGabcFile(file, catalogue);
        steps.emplace_back();
        for (const corpus::VerseRecord& record : chant.chant.VerseRecords) {
            for (const corpus::NeumeRecord& neume : record.Neumes) {
                for (const corpus::NoteRecord& note : neume.Notes) {
                    steps.back().push_back(note.Relpos);
                }
            }
        }
        notes += chant.noteCount;
        csv += CsvCell(score.Header("name")) + "," + CsvCell(score.Header("office-part")) + "," +
               score.Header("mode") + "," + std::to_string(steps.size()) + "," + volpiano + "\n";
    }
    ASSERT_GE(steps.size(), 250u);

    TempDir dir;
    const std::string in = dir.Write("graduale.csv", csv);
    const std::string out = dir.File("graduale.cht");
    const CliRun run = RunCli("import-volpiano " + Quoted(in) + " -o " + Quoted(out) + " --json");
    ASSERT_EQ(run.status, 0) << run.err;
    const QJsonObject root = Json(run);
    EXPECT_EQ(root["chants"].toInt(), static_cast<int>(steps.size()));
    EXPECT_EQ(root["notes"].toInt(), notes);
    const std::vector<corpus::ChantRecord> chants =
        corpus::ReadChantFileAt(out, catalogue, 0, [](const std::string&) {});
    ASSERT_EQ(chants.size(), steps.size());
    for (std::size_t c = 0; c < chants.size(); ++c) {
        std::vector<corpus::Integer> read;
        for (const corpus::VerseRecord& record : chants[c].VerseRecords) {
            for (const corpus::NeumeRecord& neume : record.Neumes) {
                for (const corpus::NoteRecord& note : neume.Notes) {
                    read.push_back(note.Relpos);
                }
            }
        }
        EXPECT_EQ(read, steps[c]) << chants[c].FullName;
    }
    EXPECT_EQ(chants[0].VerseRecords[0].Neumes[0].Annotation, "cantus_id 1");

    const CliRun search = RunCli("search --pattern pes,clivis --json " + Quoted(out));
    ASSERT_EQ(search.status, 0) << search.err;
    EXPECT_GT(Json(search)["chants"].toArray().size(), 100);
    const CliRun analyze =
        RunCli("analyze --units phrase --chants 1,2,3,4,5,6 --json " + Quoted(out));
    ASSERT_EQ(analyze.status, 0) << analyze.err;
    EXPECT_GT(Json(analyze)["UnitLabels"].toArray().size(), 6);
}

TEST(ImportVolpianoCommand, ConvertsWhatItCanAndNamesTheRest) {
    TempDir dir;
    const std::string lines = dir.Write("lines.txt", "1---f-gh--h---4\n1---f%g---4\n");
    const std::string out = dir.File("out.cht");
    const CliRun run =
        RunCli("import-volpiano " + Quoted(lines) + " -o " + Quoted(out) + " --json");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(lines + ", line 2, column 6: \"%\" is not a Volpiano sign"),
              std::string::npos)
        << run.err;
    const QJsonObject root = Json(run);
    EXPECT_EQ(root["chants"].toInt(), 1);
    EXPECT_EQ(root["notes"].toInt(), 4);
    EXPECT_TRUE(std::filesystem::exists(out));

    const std::string none = dir.Write("none.txt", "1---3---4\n");
    const CliRun nothing = RunCli("import-volpiano " + Quoted(none) + " -o " + Quoted(out + "2"));
    EXPECT_EQ(nothing.status, 1);
    EXPECT_FALSE(std::filesystem::exists(out + "2"));
    EXPECT_EQ(RunCli("import-volpiano " + Quoted(lines)).status, 2);
}

}  // namespace
}  // namespace tesselo::cli
