#include "common/file_replacement.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace tesselo {
namespace {

// Closes what the replacement kept open, off the caller's thread: the new file is
// first given to the disk (as the file system would on a rename over a file), then the
// last hold on the replaced file goes, which releases its pages.
void FinishInBackground(int fresh, int replaced) {
    auto finish = [fresh, replaced] {
        if (fresh >= 0) {
            sync_file_range(fresh, 0, 0, SYNC_FILE_RANGE_WRITE);
            close(fresh);
        }
        if (replaced >= 0) {
            close(replaced);
        }
    };
    try {
        std::thread(finish).detach();
    } catch (...) {
        finish();
    }
}

}  // namespace

std::optional<std::string> ReplaceFile(const std::string& from, const std::string& to) {
    struct stat target {};
    const bool regular = lstat(to.c_str(), &target) == 0 && S_ISREG(target.st_mode);
    // Held open, the replaced file outlives its name until the background thread lets
    // it go.
    const int replaced = regular ? open(to.c_str(), O_RDONLY | O_CLOEXEC) : -1;
    bool moved = false;
    if (replaced >= 0) {
        // Exchanged, the two names swap their files at once; `from` then names the old
        // file, which is unlinked. A file system that cannot exchange takes rename().
        if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0) {
            unlink(from.c_str());
            moved = true;
        } else if (errno != EINVAL && errno != ENOSYS) {
            const int error = errno;
            close(replaced);
            return std::string(std::strerror(error));
        }
    }
    if (!moved && rename(from.c_str(), to.c_str()) != 0) {
        const int error = errno;
        if (replaced >= 0) {
            close(replaced);
        }
        return std::string(std::strerror(error));
    }
    FinishInBackground(open(to.c_str(), O_RDONLY | O_CLOEXEC), replaced);
    return std::nullopt;
}

}  // namespace tesselo
