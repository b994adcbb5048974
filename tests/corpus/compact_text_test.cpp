#include "corpus/compact_text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace tesselo::corpus {
namespace {

TEST(CompactText, HoldsAnyTextAndComparesAsItsText) {
    for (const std::string& text :
         {std::string(), std::string("ann."), std::string(300, 'x'), std::string("a\0b", 3)}) {
        CompactText t(text);
        EXPECT_EQ(t.empty(), text.empty());
        EXPECT_EQ(t.size(), text.size());
        EXPECT_EQ(t.View(), text);
        EXPECT_EQ(t, text);
        CompactText copy = t;
        EXPECT_EQ(copy, t.View());
        CompactText moved = std::move(copy);
        EXPECT_EQ(std::string(moved), text);
        copy = "other";
        EXPECT_EQ(copy, "other");
        EXPECT_EQ(moved, text);
    }
}

}  // namespace
}  // namespace tesselo::corpus
