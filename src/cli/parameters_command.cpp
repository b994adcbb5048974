// tesselo-cli parameters: loads the matching parameters, derives them when asked,
// prints them and saves them when asked.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <filesystem>
#include <iostream>

#include "cli/console.h"
#include "commands/parameter_commands.h"
#include "common/number_format.h"
#include "parameters/melodic_weights.h"
#include "parameters/parameter_file.h"

namespace tesselo::cli {
namespace {

// The tables with their rows named by name(k).
template <typename Name>
void PrintTables(const parameters::MatchingParameters& p, Name name) {
    std::cout << "InsertionCosts\n";
    for (int k = 1; k <= p.n; ++k) {
        std::cout << k << "\t" << name(k) << "\t" << FormatFileNumber(p.Cost(k)) << "\n";
    }
    std::cout << "SimilarityMatrix\n";
    for (int c = 1; c <= p.n; ++c) {
        std::cout << "\t" << name(c);
    }
    std::cout << "\n";
    for (int r = 1; r <= p.n; ++r) {
        std::cout << name(r);
        for (int c = 1; c <= p.n; ++c) {
            std::cout << "\t" << FormatFileNumber(p.Sim(r, c));
        }
        std::cout << "\n";
    }
}

void PrintTablesJson(const parameters::MatchingParameters& p) {
    QJsonArray costs;
    for (int k = 1; k <= p.n; ++k) {
        costs.append(p.Cost(k));
    }
    QJsonArray rows;
    for (int r = 1; r <= p.n; ++r) {
        QJsonArray row;
        for (int c = 1; c <= p.n; ++c) {
            row.append(p.Sim(r, c));
        }
        rows.append(row);
    }
    QJsonObject root;
    root["InsertionCosts"] = costs;
    root["SimilarityMatrix"] = rows;
    PrintJson(QJsonDocument(root));
}

// parameters --melody: the melodic weights in place of the neume tables.
int RunMelodicWeights(const Arguments& args, const std::string& derive) {
    if (!derive.empty() && derive != "defaults") {
        throw UsageError("--derive with --melody takes defaults, not " + derive);
    }
    ConsoleUi ui;
    Workspace ws;
    ws.folders = CommandFolders();
    ws.melody = LoadMelodicWeightsOption(args, ui);
    if (derive == "defaults") {
        parameters::FillMelodicDefaults(ws.melody);
    }
    int status = kOk;
    if (const auto out = args.Value("--save")) {
        const std::string file = std::filesystem::absolute(*out).string();
        if (const auto reason = parameters::WriteParameterFile(ws.melody, file)) {
            std::cerr << "The melodic weights file " << file << " cannot be saved: " << *reason
                      << ".\n";
            status = kFailure;
        }
    }
    if (args.Flag("--json")) {
        PrintTablesJson(ws.melody);
    } else {
        const std::vector<std::string> names = parameters::MelodicStepNames();
        PrintTables(ws.melody, [&names](int k) { return names[static_cast<std::size_t>(k - 1)]; });
    }
    return status;
}

int RunParameters(const std::vector<std::string>& argv) {
    const Arguments args(
        argv, {"--catalogue", "--parameters", "--melody-parameters", "--derive", "--save"},
        {"--json", "--melody"});
    if (!args.Positionals().empty()) {
        throw UsageError("unexpected argument " + args.Positionals().front());
    }
    const std::string derive = args.Value("--derive", "");
    if (args.Flag("--melody")) {
        return RunMelodicWeights(args, derive);
    }
    if (!derive.empty() && derive != "notes" && derive != "costs") {
        throw UsageError("--derive takes notes or costs, not " + derive);
    }
    ConsoleUi ui;
    Workspace ws;
    ws.folders = CommandFolders();
    ws.catalogue = LoadCatalogueOption(args);
    ws.parameters = LoadParametersOption(args, ws.catalogue, ui);
    if (derive == "notes") {
        commands::DeriveFromNoteNumbers(ws, ui);
    } else if (derive == "costs") {
        commands::DeriveFromInsertionCosts(ws, ui);
    }
    int status = kOk;
    if (const auto out = args.Value("--save")) {
        if (!commands::SaveParameterFile(ws, ui, std::filesystem::absolute(*out).string())) {
            status = kFailure;
        }
    }
    if (args.Flag("--json")) {
        PrintTablesJson(ws.parameters);
    } else {
        PrintTables(ws.parameters, [&ws](int k) { return ws.catalogue.Name(k); });
    }
    return status;
}

const Registration kRegistration{
    {"parameters",
     "[--catalogue FILE] [--parameters FILE] [--derive notes|costs] [--save OUT] [--json] | "
     "--melody [--melody-parameters FILE] [--derive defaults] [--save OUT] [--json]",
     "Loads the matching parameters (or derives them), prints them and saves them; with "
     "--melody the melodic weights (the bundled melody.csv unless --melody-parameters names "
     "another file; --derive defaults gives the default weights).",
     RunParameters}};

}  // namespace
}  // namespace tesselo::cli
