#pragma once

#include <set>
#include <string>
#include <vector>

#include "common/input_error.h"
#include "common/progress.h"
#include "corpus/records.h"

namespace tesselo::corpus {

inline constexpr const char* kGabcFilter = "GABC files (*.gabc)|*.gabc|Any files|*.*";
inline constexpr const char* kGabcFailureHeading = "These GABC files could not be imported:";
inline constexpr const char* kGabcWarningHeading =
    "These GABC files were imported, but some of what they write was left out:";

// A GABC file that could not be converted, with the reason and the place.
struct GabcImportFailure {
    std::string file;
    std::string reason;  // InputError::Describe(): "FILE, line L, column C: PROBLEM"
};

struct GabcImportResult {
    std::vector<ChantRecord> chants;  // in the order of the files, Derived false
    std::vector<GabcImportFailure> failed;
    // Of the chants converted: what each file writes that the import left out, with
    // file, line and column (InputError::Describe() gives "FILE, line L, column C: ...").
    std::vector<InputError> warnings;
    int neumes = 0;
    int notes = 0;
};

// Converts GABC files into chants over the catalogue. A file that cannot be read or
// converted is listed in failed and the others are converted. Short names are made
// unique among taken (the short names already in use) and each other; taken grows.
// At most maxChants chants are converted; the files beyond are listed as failed.
// Reports its progress in files under kGabcImportPhase; after a cancel the files not yet
// read are left out (the caller that cancelled drops the result).
GabcImportResult ImportGabcFiles(const std::vector<std::string>& paths,
                                 const NeumeCatalogue& catalogue, std::set<std::string>& taken,
                                 int maxChants, const Progress& progress = {});

inline constexpr std::string_view kGabcImportPhase = "converting GABC files";

// The message that lists the files of failed, one line each after kGabcFailureHeading.
std::string GabcFailureMessage(const std::vector<GabcImportFailure>& failed);

// The message that lists warnings, one line each after kGabcWarningHeading; after
// maxListed of them, one line tells how many more there are.
std::string GabcWarningMessage(const std::vector<InputError>& warnings, std::size_t maxListed);

}  // namespace tesselo::corpus
