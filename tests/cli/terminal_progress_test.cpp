// The long commands show their progress on standard error when it is a terminal, and
// only then: never in a pipe or a file, and never with --quiet.
#include <gtest/gtest.h>

#include <filesystem>

#include "testing/cli_runner.h"
#include "testing/test_paths.h"

namespace tesselo::testing {
namespace {

// Runs tesselo-cli on a pseudo-terminal (util-linux's script), whose screen output
// (standard output and error together) is what the run gives.
CliRun RunOnTerminal(const std::string& arguments) {
    TempDir home;
    const std::string cli = "HOME=" + Quoted(home.path().string()) + " " +
                            Quoted((ProgramFolder() / "tesselo-cli").string()) + " " + arguments;
    return RunCommand("script -qec " + Quoted(cli) + " /dev/null");
}

TEST(TerminalProgress, LongCommandsSayHowFarTheyAreOnATerminalOnly) {
    if (!std::filesystem::exists("/usr/bin/script")) {
        GTEST_SKIP() << "no script(1) to make a terminal";
    }
    TempDir out;
    const std::string antiphons = Quoted((ProgramFolder() / "samples" / "antiphons.cht").string());
    const std::string gabc =
        Quoted((SourceDir() / "tests/corpus/fixtures/gabc/bars.gabc").string());
    struct Case {
        std::string arguments;
        std::string shown;  // a report of the command's progress
    };
    const Case cases[] = {
        {"search --pattern punctum " + antiphons, "Search: "},
        {"import-gabc " + gabc + " " + gabc + " -o " + Quoted(out.File("out.cht")),
         "Converting GABC files: 2 of 2"},
        {"analyze --metric align-all " + antiphons, "Comparison: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const CliRun terminal = RunOnTerminal(c.arguments);
        EXPECT_EQ(terminal.status, 0) << terminal.out;
        EXPECT_NE(terminal.out.find(c.shown), std::string::npos) << terminal.out;
        const CliRun quiet = RunOnTerminal(c.arguments + " --quiet");
        EXPECT_EQ(quiet.status, 0) << quiet.out;
        EXPECT_EQ(quiet.out.find(c.shown), std::string::npos) << quiet.out;
        const CliRun piped = RunCli(c.arguments);
        EXPECT_EQ(piped.status, 0) << piped.err;
        EXPECT_EQ(piped.err.find(c.shown), std::string::npos) << piped.err;
        EXPECT_EQ(piped.err.find('\r'), std::string::npos) << piped.err;
    }
}

}  // namespace
}  // namespace tesselo::testing
