#include "testing/test_paths.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

namespace tesselo::testing {

std::filesystem::path SourceDir() {
    if (const char* dir = std::getenv("TESSELO_SOURCE_DIR")) {
        return dir;
    }
    return std::filesystem::current_path();
}

std::filesystem::path ProgramFolder() {
    if (const char* dir = std::getenv("TESSELO_PROGRAM_FOLDER")) {
        return dir;
    }
    return SourceDir() / "data";
}

std::optional<std::filesystem::path> SharedDataDir() {
    const auto dir = SourceDir().parent_path() / "shared" / "data";
    if (std::filesystem::is_directory(dir)) {
        return dir;
    }
    return std::nullopt;
}

std::vector<std::string> GradualeFiles() {
    std::vector<std::string> files;
    const auto shared = SharedDataDir();
    const std::filesystem::path folder =
        shared ? *shared / "gregobase" / "graduale-romanum-1961" : std::filesystem::path();
    if (!shared || !std::filesystem::is_directory(folder)) {
        return files;
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".gabc") {
            files.push_back(entry.path().string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

TempDir::TempDir() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() /
            ("tesselo-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::Write(const std::string& name, const std::string& bytes) const {
    const auto p = path_ / name;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << bytes;
    return p.string();
}

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace tesselo::testing
