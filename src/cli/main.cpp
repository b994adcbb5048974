// tesselo-cli: the command-line companion of Tesselo. It runs the same procedures
// as the windows, with file arguments in place of dialogs and messages on
// standard error.
#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "cli/command.h"

namespace {

void PrintHelp() {
    std::cout << "Usage: tesselo-cli COMMAND [OPTIONS]\n\n"
                 "Commands:\n";
    auto commands = tesselo::cli::Registry();
    std::sort(commands.begin(), commands.end(),
              [](const auto& a, const auto& b) { return a.name < b.name; });
    for (const auto& c : commands) {
        std::cout << "  " << c.name << " " << c.usage << "\n      " << c.summary << "\n";
    }
    std::cout << "\nEvery command takes --catalogue FILE and, where the tables matter,\n"
                 "--parameters FILE; both default to the bundled files beside the program.\n"
                 "Chant files are read whatever their number of chants, also past 32,767\n"
                 "(an extension of the format; files written here hold at most 32,767).\n"
                 "Exit status: 0 success, 1 failure, 2 usage error.\n";
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        PrintHelp();
        return args.empty() ? tesselo::cli::kUsage : tesselo::cli::kOk;
    }
    if (args[0] == "--version") {
        std::cout << "tesselo-cli " << TESSELO_VERSION << "\n";
        return tesselo::cli::kOk;
    }
    for (const auto& c : tesselo::cli::Registry()) {
        if (c.name == args[0]) {
            const std::vector<std::string> rest(args.begin() + 1, args.end());
            if (std::find(rest.begin(), rest.end(), "--help") != rest.end()) {
                std::cout << "Usage: tesselo-cli " << c.name << " " << c.usage << "\n"
                          << c.summary << "\n";
                return tesselo::cli::kOk;
            }
            try {
                return c.run(rest);
            } catch (const tesselo::cli::UsageError& e) {
                std::cerr << "tesselo-cli " << c.name << ": " << e.what() << "\nUsage: tesselo-cli "
                          << c.name << " " << c.usage << "\n";
                return tesselo::cli::kUsage;
            } catch (const std::exception& e) {
                std::cerr << "tesselo-cli " << c.name << ": " << e.what() << "\n";
                return tesselo::cli::kFailure;
            }
        }
    }
    std::cerr << "tesselo-cli: unknown command " << args[0] << " (see tesselo-cli --help)\n";
    return tesselo::cli::kUsage;
}
