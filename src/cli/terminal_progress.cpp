/*
 * Rewrites one line on standard error: Report drops counts that come too soon and marks the line
 * dirty when it writes, and Clear, also run on destruction, erases a dirty line.
 */
#include "cli/terminal_progress.h"

#include <unistd.h>

#include <iostream>

namespace tesselo::cli {
namespace {

// A count is rewritten at most this often; a new phase is shown at once.
constexpr auto kRewriteEvery = std::chrono::milliseconds(100);

}  // namespace

TerminalProgress::TerminalProgress(bool quiet) : shown_(!quiet && isatty(2) != 0) {}

TerminalProgress::~TerminalProgress() { Clear(); }

Progress TerminalProgress::ForCommand() {
    Progress progress;
    // The callback keeps a pointer to this object, which must outlive the Progress and its copies.
    progress.report = [this](std::string_view phase, std::size_t done, std::size_t total) {
        Report(phase, done, total);
    };
    return progress;
}

void TerminalProgress::Report(std::string_view phase, std::size_t done, std::size_t total) {
    if (!shown_) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    // A count 40 ms after the last write is dropped, unless it completes the phase (done ==
    // total).
    if (phase == phase_ && done != total && now - last_ < kRewriteEvery) {
        return;
    }
    phase_.assign(phase);
    last_ = now;
    dirty_ = true;
    // The erase after the text removes the tail of a longer earlier line.
    std::cerr << "\r" << DescribeProgress(phase, done, total) << "\x1b[K" << std::flush;
}

void TerminalProgress::Clear() {
    if (dirty_) {
        std::cerr << "\r\x1b[K" << std::flush;
        dirty_ = false;
    }
}

}  // namespace tesselo::cli
