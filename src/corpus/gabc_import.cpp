#include "corpus/gabc_import.h"

#include "corpus/chant_file.h"
#include "corpus/gabc_reader.h"

namespace tesselo::corpus {

GabcImportResult ImportGabcFiles(const std::vector<std::string>& paths,
                                 const NeumeCatalogue& catalogue, std::set<std::string>& taken,
                                 int maxChants, const Progress& progress) {
    GabcImportResult result;
    for (std::size_t f = 0; f < paths.size(); ++f) {
        progress.Report(kGabcImportPhase, f, paths.size());
        if (progress.Cancelled()) {
            break;
        }
        const std::string& path = paths[f];
        if (static_cast<int>(result.chants.size()) >= maxChants) {
            result.failed.push_back({path, path + ": no more chants can be loaded (at most " +
                                               std::to_string(kMaxChantCount) + ")"});
            continue;
        }
        try {
            GabcChant chant = ReadGabcFile(path, catalogue);
            result.neumes += chant.neumeCount;
            result.notes += chant.noteCount;
            result.warnings.insert(result.warnings.end(), chant.warnings.begin(),
                                   chant.warnings.end());
            result.chants.push_back(std::move(chant.chant));
        } catch (const InputError& e) {
            result.failed.push_back({path, e.Describe()});
        }
    }
    if (!progress.Cancelled()) {
        progress.Report(kGabcImportPhase, paths.size(), paths.size());
    }
    MakeShortNamesUnique(result.chants, taken);
    return result;
}

std::string GabcFailureMessage(const std::vector<GabcImportFailure>& failed) {
    std::string text = kGabcFailureHeading;
    for (const GabcImportFailure& f : failed) {
        text += "\n" + f.reason;
    }
    return text;
}

std::string GabcWarningMessage(const std::vector<InputError>& warnings, std::size_t maxListed) {
    std::string text = kGabcWarningHeading;
    for (std::size_t i = 0; i < warnings.size() && i < maxListed; ++i) {
        text += "\n" + warnings[i].Describe();
    }
    if (warnings.size() > maxListed) {
        text += "\n... and " + std::to_string(warnings.size() - maxListed) + " more";
    }
    return text;
}

}  // namespace tesselo::corpus
