#include "cli/import_files.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <iostream>

#include "cli/console.h"
#include "cli/terminal_progress.h"
#include "corpus/chant_file.h"
#include "corpus/chant_file_writer.h"

namespace tesselo::cli {

int RunFileImport(const std::vector<std::string>& argv, const char* kind,
                  const FileImporter& importer) {
    // "-o" is the short form of "--output".
    std::vector<std::string> args = argv;
    for (std::string& a : args) {
        if (a == "-o") {
            a = "--output";
        }
    }
    const Arguments parsed(args, {"--output", "--catalogue"}, {"--json", "--quiet"});
    const auto output = parsed.Value("--output");
    if (!output) {
        throw UsageError("the output chant file is missing (-o OUT.cht)");
    }
    if (parsed.Positionals().empty()) {
        throw UsageError(std::string("no ") + kind + " file given");
    }
    const corpus::NeumeCatalogue catalogue = LoadCatalogueOption(parsed);
    std::set<std::string> taken;
    corpus::GabcImportResult result;
    {
        TerminalProgress terminal(parsed.Flag("--quiet"));
        result = importer(parsed.Positionals(), catalogue, taken, corpus::kMaxChantCount,
                          terminal.ForCommand());
    }
    for (const corpus::GabcImportFailure& f : result.failed) {
        std::cerr << f.reason << "\n";
    }
    for (const InputError& w : result.warnings) {
        std::cerr << "warning: " << w.Describe() << "\n";
    }
    // With no chant converted there is nothing to write, and an existing file is kept.
    if (result.chants.empty()) {
        std::cerr << *output << " not written: no chant was converted\n";
    } else {
        try {
            corpus::WriteChantFile(*output, result.chants, catalogue);
        } catch (const corpus::ChantWriteError& e) {
            std::cerr << e.what() << "\n";
            return kFailure;
        }
    }
    if (parsed.Flag("--json")) {
        QJsonArray failed;
        for (const corpus::GabcImportFailure& f : result.failed) {
            QJsonObject entry;
            entry["file"] = QString::fromStdString(f.file);
            entry["reason"] = QString::fromStdString(f.reason);
            failed.append(entry);
        }
        QJsonArray warnings;
        for (const InputError& w : result.warnings) {
            QJsonObject entry;
            entry["file"] = QString::fromStdString(w.file);
            entry["line"] = w.line;
            entry["column"] = w.position;
            entry["problem"] = QString::fromStdString(w.problem);
            warnings.append(entry);
        }
        QJsonObject root;
        root["chants"] = static_cast<int>(result.chants.size());
        root["neumes"] = result.neumes;
        root["notes"] = result.notes;
        root["failed"] = failed;
        root["warnings"] = warnings;
        PrintJson(QJsonDocument(root));
    }
    return result.failed.empty() && !result.chants.empty() ? kOk : kFailure;
}

}  // namespace tesselo::cli
