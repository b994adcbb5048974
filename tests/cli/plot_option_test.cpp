// tesselo-cli analyze --plot and merge --plot: the clustering's dendrogram and heat map
// drawn by R into PDF or PNG files.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "testing/cli_runner.h"
#include "testing/test_paths.h"

namespace tesselo::cli {
namespace {

using tesselo::testing::Quoted;
using tesselo::testing::QuotedSample;
using tesselo::testing::RunCli;
using tesselo::testing::RunCommand;
using tesselo::testing::TempDir;

std::string Cli() { return Quoted((tesselo::testing::ProgramFolder() / "tesselo-cli").string()); }

bool HasTool(const std::string& tool) { return RunCommand("command -v " + tool).status == 0; }

// The width and height in a PNG's header.
std::pair<std::uint32_t, std::uint32_t> PngSize(const std::string& bytes) {
    auto number = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
        }
        return v;
    };
    return bytes.size() >= 24 ? std::pair{number(16), number(20)} : std::pair{0u, 0u};
}

// A folder and a file name with blanks, quotes and a backslash, which reach R as values.
constexpr const char* kAwkward = "plots 'of' \"the\" \\ analysis";

TEST(PlotOption, APdfHoldsTheDendrogramAndTheHeatMapAsTwoPages) {
    TempDir dir;
    TempDir home;
    const std::filesystem::path folder = dir.path() / kAwkward;
    std::filesystem::create_directories(folder / "tmp");
    const std::string pdf = (folder / "tree 'a'.pdf").string();
    // The temporary files of the drawing go to a folder of the same kind.
    const auto run = RunCommand("HOME=" + Quoted(home.path().string()) +
                                " TMPDIR=" + Quoted((folder / "tmp").string()) + " " + Cli() +
                                " analyze --quiet --plot " + Quoted(pdf) + " " +
                                QuotedSample("antiphons.cht") + " " + QuotedSample("hymns.cht"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("wrote " + pdf), std::string::npos) << run.err;
    const std::string bytes = tesselo::testing::ReadAll(pdf);
    EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
    EXPECT_GT(bytes.size(), 5000u);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder / "tmp")) {
        EXPECT_NE(entry.path().filename(), "plot.pdf") << "the temporary drawing is gone";
    }
    if (HasTool("pdfinfo")) {
        const auto info = RunCommand("pdfinfo " + Quoted(pdf) + " | grep '^Pages:'");
        EXPECT_EQ(info.out.substr(info.out.find_last_of(' ') + 1), "2\n") << info.out;
    }
    if (HasTool("pdftotext")) {
        const auto text = RunCommand("pdftotext " + Quoted(pdf) + " -");
        EXPECT_NE(text.out.find("Dendrogram"), std::string::npos) << text.out;
        EXPECT_NE(text.out.find("Normalised pair scores"), std::string::npos) << text.out;
        EXPECT_NE(text.out.find("cluster limit 80 %"), std::string::npos) << text.out;
    }
}

TEST(PlotOption, APngHoldsTheDendrogramAndTheHeatMapGoesBesideIt) {
    TempDir dir;
    const std::string png = dir.File("tree.PNG");
    const auto run = RunCli("analyze --quiet --cluster-components --plot " + Quoted(png) + " " +
                            QuotedSample("antiphons.cht") + " " + QuotedSample("psalms.cht"));
    ASSERT_EQ(run.status, 0) << run.err;
    for (const std::string& file : {png, dir.File("tree-heatmap.PNG")}) {
        const std::string bytes = tesselo::testing::ReadAll(file);
        EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n") << file;
        EXPECT_EQ(PngSize(bytes), (std::pair<std::uint32_t, std::uint32_t>{1650, 1275})) << file;
        EXPECT_GT(bytes.size(), 10000u) << file;
    }
}

TEST(PlotOption, RefusesAFileOfAnotherKindBeforeTheAnalysisRuns) {
    TempDir dir;
    for (const std::string name : {"tree.svg", "tree", "tree.pdf.txt", "pdf"}) {
        const auto run = RunCli("analyze --plot " + Quoted(dir.File(name)) + " " +
                                QuotedSample("antiphons.cht"));
        EXPECT_EQ(run.status, 2) << name;
        EXPECT_NE(run.err.find("--plot takes a file ending in .pdf or .png"), std::string::npos)
            << name << ": " << run.err;
        EXPECT_EQ(run.out, "") << "nothing was analysed for " << name;
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(PlotOption, AnAnalysisWithoutAClusteringWritesNoPlotAndExitsOne) {
    TempDir dir;
    const std::string pdf = dir.File("tree.pdf");
    // Two units are too few to cluster.
    const auto run = RunCli("analyze --metric align-all --chants 1,2 --plot " + Quoted(pdf) + " " +
                            QuotedSample("antiphons.cht"));
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("no plot: " + pdf + ": the last analysis made no clustering to plot"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

TEST(PlotOption, MergeDrawsThePlotsOfTheShardedRun) {
    TempDir dir;
    TempDir home;
    const std::string env = "HOME=" + Quoted(home.path().string()) + " ";
    const std::string options = " --metric align-all --units verse " + QuotedSample("hymns.cht");
    for (const char* shard : {"1/2", "2/2"}) {
        const auto part = RunCommand(env + Cli() + " analyze --quiet --shard " + shard + " --out " +
                                     Quoted(dir.File(std::string("part") + shard[0])) + options);
        ASSERT_EQ(part.status, 0) << part.err;
    }
    const std::string pdf = dir.File("merged.pdf");
    const auto merged = RunCommand(env + Cli() + " merge --quiet --plot " + Quoted(pdf) + " " +
                                   Quoted(dir.File("part1")) + " " + Quoted(dir.File("part2")));
    ASSERT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(tesselo::testing::ReadAll(pdf).substr(0, 5), "%PDF-");
}

}  // namespace
}  // namespace tesselo::cli
