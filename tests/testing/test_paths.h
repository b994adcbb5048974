#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tesselo::testing {

// The project's source tree and the built ProgramFolder (bundled data beside the
// executables), as CTest passes them.
std::filesystem::path SourceDir();
std::filesystem::path ProgramFolder();
// ../shared/data beside the project, when it is there.
std::optional<std::filesystem::path> SharedDataDir();
// The GABC files of the GregoBase Graduale in ../shared/data, sorted; empty when the
// data is absent.
std::vector<std::string> GradualeFiles();
// A fresh empty folder for one test, removed when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    // Writes a file into the folder and returns its path.
    std::string Write(const std::string& name, const std::string& bytes) const;

private:
    std::filesystem::path path_;
};

// The contents of a file as bytes ("" when missing).
std::string ReadAll(const std::filesystem::path& path);

}  // namespace tesselo::testing
