#include "testing/cli_runner.h"

#include <sys/wait.h>

#include <cstdlib>

#include "testing/test_paths.h"

namespace tesselo::testing {

std::string Quoted(const std::string& path) {
    std::string out = "'";
    for (char c : path) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

std::string QuotedSample(const std::string& name) {
    return Quoted((ProgramFolder() / "samples" / name).string());
}

CliRun RunCommand(const std::string& commandLine) {
    TempDir dir;
    const std::string command =
        "(" + commandLine + ") > " + Quoted(dir.File("out")) + " 2> " + Quoted(dir.File("err"));
    const int raw = std::system(command.c_str());
    CliRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = ReadAll(dir.File("out"));
    run.err = ReadAll(dir.File("err"));
    return run;
}

CliRun RunCli(const std::string& arguments) {
    TempDir home;
    return RunCommand("HOME=" + Quoted(home.path().string()) + " " +
                      Quoted((ProgramFolder() / "tesselo-cli").string()) + " " + arguments);
}

}  // namespace tesselo::testing
