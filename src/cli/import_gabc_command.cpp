// tesselo-cli import-gabc: converts GABC files into one chant file.
#include "cli/command.h"
#include "cli/import_files.h"
#include "corpus/gabc_import.h"

namespace tesselo::cli {
namespace {

int RunImportGabc(const std::vector<std::string>& argv) {
    return RunFileImport(argv, "GABC", corpus::ImportGabcFiles);
}

const Registration kRegistration{
    {"import-gabc", "IN.gabc... -o OUT.cht [--json] [--quiet] [--catalogue FILE]",
     "Converts GABC files into one chant file; reports the files it could not convert, "
     "and on standard error what the converted ones write that was left out. On a terminal, "
     "standard error shows how many files are converted; --quiet silences it.",
     RunImportGabc}};

}  // namespace
}  // namespace tesselo::cli
