#pragma once

#include <optional>
#include <string>

namespace tesselo {

// Moves the file `from` onto `to` in one step, as rename() does: `to` names either its
// old file or the new one, never nothing or a part. Discarding a large replaced file
// (giving back its cached pages) and starting the new file's write to disk take a
// while, so both are left to a thread of their own. A `to` that is not a regular file
// is handled by rename() itself, which refuses a folder. The system's reason when the
// move failed, and then both files are as they were.
std::optional<std::string> ReplaceFile(const std::string& from, const std::string& to);

}  // namespace tesselo
