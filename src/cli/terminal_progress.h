#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "common/progress.h"

namespace tesselo::cli {

// The progress of a long command on standard error, when that is a terminal and
// --quiet was not given: one line, rewritten in place as the work goes on, in the
// words of the progress window ("Second comparison: 3,120 of 15,358"), and cleared when
// the work ends. Elsewhere (a file, a pipe, --quiet) it writes nothing.
class TerminalProgress {
public:
    explicit TerminalProgress(bool quiet);
    ~TerminalProgress();
    TerminalProgress(const TerminalProgress&) = delete;
    TerminalProgress& operator=(const TerminalProgress&) = delete;

    // A Progress that reports here.
    Progress ForCommand();
    void Report(std::string_view phase, std::size_t done, std::size_t total);
    // Clears the line, so that what the command prints next starts on a clean line.
    void Clear();

private:
    bool shown_;
    bool dirty_ = false;
    std::string phase_;
    std::chrono::steady_clock::time_point last_{};
};

}  // namespace tesselo::cli
