#include "corpus/mei_writer.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <filesystem>

#include "corpus/catalogue_file.h"
#include "corpus/gabc_reader.h"
#include "corpus_fixtures.h"
#include "testing/cli_runner.h"
#include "testing/test_paths.h"

namespace tesselo::corpus {
namespace {

using tesselo::testing::Quoted;
using tesselo::testing::RunCommand;

const NeumeCatalogue& Bundled() { return testing::BundledCatalogue(); }

int NoteCount(const ChantRecord& chant) {
    int n = 0;
    for (const VerseRecord& record : chant.VerseRecords) {
        for (const NeumeRecord& neume : record.Neumes) {
            n += neume.NoteCount();
        }
    }
    return n;
}

int Occurrences(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

TEST(MeiWriterTest, WritesSyllablesNeumesAndComponentsWithPitches) {
    const ChantRecord chant =
        ParseGabc("name:A & B;\n%%\n(c4) Al(fg~) le(ixi/hwij) (::) V/. lu(i)", "a.gabc", Bundled())
            .chant;
    const std::string mei = MeiText(chant, Bundled()).text;
    EXPECT_NE(mei.find("<title>A &amp; B</title>"), std::string::npos);
    EXPECT_NE(mei.find("meiversion=\"5.0\""), std::string::npos);
    EXPECT_EQ(Occurrences(mei, "<syllable>"), 3);
    EXPECT_EQ(Occurrences(mei, "<nc "), NoteCount(chant));
    EXPECT_NE(mei.find("<syl>Al</syl>"), std::string::npos);
    // f under the C clef on the fourth line is F4; the flat b comes with its sign, the
    // b after the bar (accidentals end there) with a natural.
    EXPECT_NE(mei.find("<nc pname=\"f\" oct=\"4\"/>"), std::string::npos) << mei;
    EXPECT_NE(mei.find("<accid accid=\"f\" ploc=\"b\" oloc=\"4\"/>"), std::string::npos) << mei;
    EXPECT_NE(mei.find("<accid accid=\"n\" ploc=\"b\" oloc=\"4\"/>"), std::string::npos) << mei;
    EXPECT_NE(mei.find("<divLine form=\"finalis\"/>"), std::string::npos);
    EXPECT_NE(mei.find("<quilisma/>"), std::string::npos) << mei;
}

// The Verovio of tools/mei-check, installed from the npm registry when missing.
// Empty when it cannot be had; skip tells why.
std::string VerovioRenderer(std::string& skip) {
    const std::filesystem::path folder = tesselo::testing::SourceDir() / "tools" / "mei-check";
    const std::filesystem::path module = folder / "node_modules" / "verovio" / "package.json";
    if (!std::filesystem::exists(module)) {
        RunCommand("npm install --prefix " + Quoted(folder.string()) +
                   " --no-audit --no-fund --no-package-lock");
    }
    if (!std::filesystem::exists(module)) {
        if (RunCommand("npm ping").status != 0) {
            skip = "the npm registry is unreachable, so verovio cannot be installed";
        }
        return {};
    }
    return (folder / "render.js").string();
}

TEST(MeiWriterTest, VerovioDrawsOneNeumeComponentPerNote) {
    std::vector<ChantRecord> chants = {
        ParseGabc("name:Small;\n%%\n(c4) Al(fg~) le(ixi/hwij) (::) lu(i) ia.(hg/f.) (::)",
                  "small.gabc", Bundled())
            .chant};
    const std::vector<std::string> files = tesselo::testing::GradualeFiles();
    for (std::size_t i = 0; i < files.size() && chants.size() < 6; i += 70) {
        chants.push_back(ReadGabcFile(files[i], Bundled()).chant);
    }
    std::string skip;
    const std::string renderer = VerovioRenderer(skip);
    if (renderer.empty()) {
        if (!skip.empty()) {
            GTEST_SKIP() << skip;
        }
        FAIL() << "verovio is not installed in tools/mei-check (scripts/install-deps --test)";
    }
    tesselo::testing::TempDir dir;
    for (const ChantRecord& chant : chants) {
        const std::string path = dir.Write("chant.mei", MeiText(chant, Bundled()).text);
        const auto run = RunCommand("node " + Quoted(renderer) + " " + Quoted(path));
        ASSERT_EQ(run.status, 0) << run.err;
        const QJsonObject drawn =
            QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).object();
        EXPECT_EQ(drawn["loaded"].toInt(), 1) << chant.FullName << " " << run.out;
        EXPECT_EQ(drawn["log"].toString(), "") << chant.FullName;
        EXPECT_EQ(drawn["nc"].toInt(), NoteCount(chant)) << chant.FullName;
        EXPECT_EQ(drawn["syllable"].toInt(), chant.VerseRecordCount()) << chant.FullName;
    }
}

}  // namespace
}  // namespace tesselo::corpus
