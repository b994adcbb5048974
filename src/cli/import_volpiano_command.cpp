// tesselo-cli import-volpiano: converts Volpiano files (one melody a line, or a CSV
// export with a volpiano column) into one chant file.
#include "cli/command.h"
#include "cli/import_files.h"
#include "corpus/volpiano_reader.h"

namespace tesselo::cli {
namespace {

int RunImportVolpiano(const std::vector<std::string>& argv) {
    return RunFileImport(
        argv, "Volpiano",
        [](const std::vector<std::string>& paths, const corpus::NeumeCatalogue& catalogue,
           std::set<std::string>& taken, int maxChants, const Progress& progress) {
            progress.Report("converting Volpiano files", 0, 1);
            return corpus::ImportVolpianoFiles(paths, catalogue, taken, maxChants);
        });
}

const Registration kRegistration{
    {"import-volpiano", "IN.txt|IN.csv... -o OUT.cht [--json] [--quiet] [--catalogue FILE]",
     "Converts Volpiano melodies (one a line, or a CSV with a volpiano column) into one chant "
     "file; reports the melodies it could not convert.",
     RunImportVolpiano}};

}  // namespace
}  // namespace tesselo::cli
