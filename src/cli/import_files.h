#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "corpus/gabc_import.h"

namespace tesselo::cli {

// Converts files into chants: the paths, the catalogue, the short names taken and the
// most chants that may be converted, and where to report progress (as
// corpus::ImportGabcFiles).
using FileImporter = std::function<corpus::GabcImportResult(
    const std::vector<std::string>&, const corpus::NeumeCatalogue&, std::set<std::string>&, int,
    const Progress&)>;

// The import commands (import-gabc, import-volpiano): converts the files named on the
// command line into one chant file (-o OUT.cht), reporting the files that failed and the
// warnings on standard error; with no chant converted nothing is written. --json prints
// the summary. kind names the files in the usage error ("GABC", "Volpiano").
int RunFileImport(const std::vector<std::string>& argv, const char* kind,
                  const FileImporter& importer);

}  // namespace tesselo::cli
