#include "common/bulk_file_writer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testing/small_disk.h"
#include "testing/test_paths.h"

namespace tesselo {
namespace {

// A new, empty file, as the writer is given one.
std::string NewFile(const std::string& path) {
    std::ofstream{path};
    return path;
}

// Whatever the sizes of the pieces, the file holds the stream, no longer and no shorter
// (the last block is padded for the disk, then cut back): pieces smaller than a block,
// pieces that end a buffer and pieces larger than several buffers.
TEST(BulkFileWriter, TheFileHoldsExactlyTheBytesAppended) {
    const struct {
        const char* name;
        std::vector<std::size_t> pieces;
    } cases[] = {
        {"nothing", {}},
        {"a few bytes", {1, 4, 5}},
        {"whole blocks", {4096, 8192}},
        {"across buffers", {3, (8u << 20) - 3, 1, 17u << 20, 4095}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempDir dir;
        const std::string path = NewFile(dir.File("image"));
        auto writer = BulkFileWriter::Open(path);
        if (writer == nullptr) {
            GTEST_SKIP() << "the temporary folder's file system takes no direct I/O";
        }
        std::string expected;
        for (std::size_t p = 0; p < c.pieces.size(); ++p) {
            std::string piece(c.pieces[p], '\0');
            for (std::size_t i = 0; i < piece.size(); ++i) {
                piece[i] = static_cast<char>('a' + (i * 7 + p) % 26);
            }
            writer->Append(piece.data(), piece.size());
            expected += piece;
        }
        EXPECT_EQ(writer->Finish(), 0);
        EXPECT_EQ(std::filesystem::file_size(path), expected.size());
        EXPECT_TRUE(testing::ReadAll(path) == expected);
    }
}

TEST(BulkFileWriter, AFileThatCannotBeOpenedGivesNoWriter) {
    testing::TempDir dir;
    EXPECT_EQ(BulkFileWriter::Open(dir.File("missing/image")), nullptr);
}

// A stream that does not fit the disk ends with the system's reason, not a short file
// reported as written.
TEST(BulkFileWriter, AStreamThatDoesNotFitTheDiskFails) {
    testing::SmallDisk disk;
    TESSELO_REQUIRE_SMALL_DISK(disk);
    auto writer = BulkFileWriter::Open(NewFile(disk.File("image")));
    if (writer == nullptr) {
        GTEST_SKIP() << "tmpfs takes no direct I/O on this kernel";
    }
    const std::string piece(1u << 20, 'x');
    for (int i = 0; i < 20; ++i) {
        writer->Append(piece.data(), piece.size());
    }
    EXPECT_EQ(writer->Finish(), ENOSPC);
}

}  // namespace
}  // namespace tesselo
