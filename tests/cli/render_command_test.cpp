// tesselo-cli render, run as a separate process on a small chant file drawn with
// the bundled catalogue and neume font.
#include <gtest/gtest.h>

#include <cstdlib>

#include "testing/cli_runner.h"
#include "testing/test_paths.h"

namespace tesselo::cli {
namespace {

using tesselo::testing::CliRun;
using tesselo::testing::Quoted;
using tesselo::testing::ReadAll;
using tesselo::testing::RunCli;
using tesselo::testing::RunCommand;
using tesselo::testing::TempDir;

// three_chants.cht: "First chant" and "Second chant", a line each, and "Third
// chant" of twenty verse lines, which do not fit on one page.
CliRun Render(const TempDir&, const std::string& arguments) {
    const auto fixture =
        tesselo::testing::SourceDir() / "tests" / "cli" / "fixtures" / "three_chants.cht";
    return RunCli("render " + Quoted(fixture.string()) + " " + arguments);
}

int PdfPages(const std::string& pdf) {
    const CliRun info = RunCommand("pdfinfo '" + pdf + "'");
    const auto at = info.out.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(info.out.c_str() + at + 6);
}

TEST(RenderCommand, PrintsAllChantsOrTheChosenOnesIntoAPdf) {
    TempDir dir;
    const std::string all = dir.File("all.pdf");
    const CliRun everything = Render(dir, "--pdf '" + all + "'");
    ASSERT_EQ(everything.status, 0) << everything.err;
    EXPECT_NE(everything.out.find(" 3 chant(s), 2 page(s)"), std::string::npos) << everything.out;
    EXPECT_EQ(PdfPages(all), 2);
    const CliRun fonts = RunCommand("pdffonts '" + all + "'");
    EXPECT_NE(fonts.out.find("TesseloNeumes"), std::string::npos) << fonts.out;

    const std::string two = dir.File("two.pdf");
    const CliRun chosen = Render(dir, "--chants 2,1 --pdf '" + two + "'");
    ASSERT_EQ(chosen.status, 0) << chosen.err;
    EXPECT_NE(chosen.out.find(" 2 chant(s), 1 page(s)"), std::string::npos) << chosen.out;
    EXPECT_EQ(PdfPages(two), 1);
    const CliRun text = RunCommand("pdftotext '" + two + "' -");
    const auto first = text.out.find("Chant fullname: First chant");
    const auto second = text.out.find("Chant fullname: Second chant");
    EXPECT_NE(first, std::string::npos) << text.out;
    EXPECT_NE(second, std::string::npos) << text.out;
    EXPECT_LT(first, second) << "chants print in list order";
    EXPECT_EQ(text.out.find("Third"), std::string::npos) << "unchosen chants are not printed";

    const std::string third = dir.File("third.pdf");
    ASSERT_EQ(Render(dir, "--chants 3 --pdf '" + third + "'").status, 0);
    EXPECT_EQ(PdfPages(third), 2) << "the verse record starting below 15000 begins page 2";
}

// A chant file imported from GABC, whose notes have pitch names.
std::string ImportedChants(const TempDir& dir) {
    const std::string a =
        dir.Write("a.gabc", "name:Ad te levavi;\n%%\n(c4) AD(f)te(fg) le(hg)va(ixhi)vi(h.) (::)");
    const std::string b = dir.Write("b.gabc", "name:Kyrie;\n%%\n(c3) Ky(hvGF)ri(fgwh)e(ho) (::)");
    const std::string cht = dir.File("imported.cht");
    const CliRun run = RunCli("import-gabc " + Quoted(a) + " " + Quoted(b) + " -o " + Quoted(cht));
    EXPECT_EQ(run.status, 0) << run.err;
    return cht;
}

TEST(RenderCommand, DrawsChantsOnStaffIntoAPdfAndOneSvgAChant) {
    TempDir dir;
    const std::string cht = ImportedChants(dir);
    const std::string pdf = dir.File("staff.pdf");
    const CliRun printed = RunCli("render " + Quoted(cht) + " --staff --pdf " + Quoted(pdf));
    ASSERT_EQ(printed.status, 0) << printed.err;
    EXPECT_NE(printed.out.find(" 2 chant(s), 1 page(s)"), std::string::npos) << printed.out;
    const CliRun text = RunCommand("pdftotext '" + pdf + "' -");
    for (const char* expected : {"Ad te levavi", "AD", "va", "Kyrie", "Ky"}) {
        EXPECT_NE(text.out.find(expected), std::string::npos) << expected << "\n" << text.out;
    }

    const std::string folder = dir.File("svg");
    const CliRun svg =
        RunCli("render " + Quoted(cht) + " --staff --chants 2 --svg " + Quoted(folder));
    ASSERT_EQ(svg.status, 0) << svg.err;
    const std::string kyrie = ReadAll(folder + "/002-Kyrie.svg");
    EXPECT_NE(kyrie.find("<svg"), std::string::npos);
    EXPECT_NE(kyrie.find("<title>Kyrie</title>"), std::string::npos);
    EXPECT_NE(kyrie.find("Ky"), std::string::npos);
    EXPECT_TRUE(ReadAll(folder + "/001-AdTe.svg").empty()) << "only the chosen chant";
}

TEST(RenderCommand, StaffViewOfChantsWithoutPitchNamesSaysWhyItDrawsNeumes) {
    TempDir dir;
    const std::string cht =
        dir.Write("plain.cht",
                  "1\n\"Plain chant\",\"Plain\",1\n\"Ky\",#TRUE#,#TRUE#,1\n"
                  "\"punctum\",#FALSE#,#FALSE#,0,\"\",0,\"\",1,\"?\",\"Normal\"\n");
    const std::string pdf = dir.File("neumes.pdf");
    const CliRun run = RunCli("render " + Quoted(cht) + " --staff --pdf '" + pdf + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE((run.out + run.err).find("drawn as neumes: Plain chant"), std::string::npos)
        << run.out << run.err;
    const CliRun fonts = RunCommand("pdffonts '" + pdf + "'");
    EXPECT_NE(fonts.out.find("TesseloNeumes"), std::string::npos) << fonts.out;
}

TEST(RenderCommand, RefusesBadArgumentsAndUnwritableFiles) {
    TempDir dir;
    const struct {
        const char* arguments;
        int status;
        const char* message;
    } cases[] = {
        {"", 2, "--pdf OUT.pdf is required"},
        {"--chants 9 --pdf x.pdf", 2, "there is no chant 9"},
        {"--chants 1,x --pdf x.pdf", 2, "chant numbers separated by commas"},
        {"--chants 0 --pdf x.pdf", 2, "there is no chant 0"},
        {"--pdf /nonexistent/folder/x.pdf", 1, "cannot write /nonexistent/folder/x.pdf"},
        {"--svg out", 2, "give --staff with it"},
        {"--staff --svg /proc/no/such", 1, "cannot make the folder /proc/no/such"},
    };
    for (const auto& c : cases) {
        const CliRun run = Render(dir, c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.arguments << "\n" << run.err;
    }
}

}  // namespace
}  // namespace tesselo::cli
