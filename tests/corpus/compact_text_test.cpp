#include "corpus/compact_text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace tesselo::corpus {
namespace {

// Texts held in the word itself (up to seven bytes) and in a block of their own.
TEST(CompactText, HoldsAnyTextAndComparesAsItsText) {
    for (const std::string& text :
         {std::string(), std::string("ann."), std::string("a\0b", 3),
          std::string(CompactText::kInline, 'y'), std::string(CompactText::kInline + 1, 'z'),
          std::string(300, 'x')}) {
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
        copy = moved;
        EXPECT_EQ(copy, text);
        copy = std::string(20, 'w');
        EXPECT_EQ(copy, std::string(20, 'w'));
        EXPECT_EQ("<" + moved + ">", "<" + text + ">");
    }
}

}  // namespace
}  // namespace tesselo::corpus
