#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace tesselo {

// How a long step tells how far it has come and learns that it should stop. The
// step calls `report` on the thread that called the step, never from its workers,
// with the phase it is in and the work done of the phase's total; `cancel` may be set
// from any thread, and a step that sees it stops soon and leaves its results as they
// were before it began. Both may be left empty.
struct Progress {
    std::function<void(std::string_view phase, std::size_t done, std::size_t total)> report;
    const std::atomic<bool>* cancel = nullptr;

    void Report(std::string_view phase, std::size_t done, std::size_t total) const {
        if (report) {
            report(phase, done, total);
        }
    }
    bool Cancelled() const { return cancel != nullptr && cancel->load(std::memory_order_relaxed); }
};

// The text of a report, as the progress window and the command line show it: the phase
// with a capital, and ": done of total" in digits grouped by commas when the phase counts
// ("Second comparison: 3,120 of 15,358").
std::string DescribeProgress(std::string_view phase, std::size_t done, std::size_t total);

}  // namespace tesselo
