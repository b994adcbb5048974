#include "graduale.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "corpus/catalogue_file.h"
#include "corpus/chant_file.h"
#include "corpus/gabc_import.h"

namespace tesselo::bench {

const corpus::NeumeCatalogue& BundledCatalogue() {
    static const corpus::NeumeCatalogue catalogue = corpus::ReadNeumeCatalogueFile(
        (std::filesystem::path(TESSELO_SOURCE_DIR) / "data" / "neumes.dat").string());
    return catalogue;
}

std::vector<corpus::ChantRecord> ImportGraduale(const corpus::NeumeCatalogue& catalogue,
                                                std::size_t count) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(TESSELO_SOURCE_DIR).parent_path() / "shared" / "data" /
                            "gregobase" / "graduale-romanum-1961";
    std::vector<std::string> files;
    if (fs::is_directory(folder)) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().extension() == ".gabc") {
                files.push_back(entry.path().string());
            }
        }
    }
    std::sort(files.begin(), files.end());
    files.resize(std::min(files.size(), count));
    std::set<std::string> taken;
    return corpus::ImportGabcFiles(files, catalogue, taken, corpus::kMaxChantCount).chants;
}

}  // namespace tesselo::bench
