#include "common/file_replacement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "testing/test_paths.h"

namespace tesselo {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The new file takes the target's name, over an old file or none, and nothing else is
// left in the folder (the old file is gone with its name, even while it is let go of
// in the background).
TEST(ReplaceFile, MovesTheNewFileOntoTheTargetAndLeavesNothingElse) {
    for (const bool targetExists : {true, false}) {
        SCOPED_TRACE(targetExists ? "over an old file" : "onto a new name");
        testing::TempDir dir;
        const std::string from = dir.Write("image.Tmp", "new workspace");
        const std::string to = dir.File("image");
        if (targetExists) {
            dir.Write("image", "old workspace, longer than the new one");
        }
        EXPECT_EQ(ReplaceFile(from, to), std::nullopt);
        EXPECT_EQ(testing::ReadAll(to), "new workspace");
        EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"image"});
    }
}

// A move that cannot be made leaves both names as they were and says why: a missing
// file, and a folder in the target's place (which an exchange would have swapped).
TEST(ReplaceFile, AFailedMoveLeavesBothAsTheyWere) {
    testing::TempDir dir;
    const std::string to = dir.Write("image", "old workspace");
    EXPECT_NE(ReplaceFile(dir.File("missing"), to), std::nullopt);
    EXPECT_EQ(testing::ReadAll(to), "old workspace");

    const std::string from = dir.Write("image.Tmp", "new workspace");
    fs::create_directory(dir.File("folder"));
    const auto problem = ReplaceFile(from, dir.File("folder"));
    ASSERT_NE(problem, std::nullopt);
    EXPECT_FALSE(problem->empty());
    EXPECT_TRUE(fs::is_directory(dir.File("folder")));
    EXPECT_EQ(testing::ReadAll(from), "new workspace");
}

}  // namespace
}  // namespace tesselo
