#pragma once

#include <string>

namespace tesselo::testing {

// What a run of the built tesselo-cli gave.
struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs a shell command line and keeps its exit status and output.
CliRun RunCommand(const std::string& commandLine);

// Runs the built tesselo-cli with the given arguments (already quoted for the
// shell) as a separate process, with a fresh home folder so that the run's log and
// R workspace stay out of the user's documents.
CliRun RunCli(const std::string& arguments);

// A path quoted for the shell.
std::string Quoted(const std::string& path);
// A bundled sample chant file beside the built program (samples/NAME), quoted.
std::string QuotedSample(const std::string& name);

}  // namespace tesselo::testing
