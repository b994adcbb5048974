#include "common/progress.h"

#include <gtest/gtest.h>

namespace tesselo {
namespace {

TEST(DescribeProgress, NamesThePhaseAndGroupsTheCountsByThousands) {
    struct Case {
        std::string_view phase;
        std::size_t done;
        std::size_t total;
        std::string text;
    };
    const Case cases[] = {
        {"second comparison", 3120, 15358, "Second comparison: 3,120 of 15,358"},
        {"comparison", 0, 117941761, "Comparison: 0 of 117,941,761"},
        {"search", 999, 1000, "Search: 999 of 1,000"},
        {"clustering", 0, 1, "Clustering"},  // a phase that does not count
        {"", 0, 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DescribeProgress(c.phase, c.done, c.total), c.text);
    }
}

}  // namespace
}  // namespace tesselo
