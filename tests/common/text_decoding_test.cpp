#include "common/text_decoding.h"

#include <gtest/gtest.h>

namespace tesselo {
namespace {

TEST(DecodeFileText, KeepsValidUtf8AndDropsTheByteOrderMark) {
    EXPECT_EQ(DecodeFileText("Kyrie \xC3\xA9leison"), "Kyrie \xC3\xA9leison");
    EXPECT_EQ(DecodeFileText("\xEF\xBB\xBF"
                             "abc"),
              "abc");
}

TEST(DecodeFileText, ReadsOtherBytesAsWindows1252) {
    // e acute, euro sign and a right single quote in Windows-1252
    EXPECT_EQ(DecodeFileText("caf\xE9 \x80\x92"), "caf\xC3\xA9 \xE2\x82\xAC\xE2\x80\x99");
    // a truncated UTF-8 sequence at the end is not UTF-8
    EXPECT_EQ(DecodeFileText("a\xC3"), "a\xC3\x83");
}

TEST(DecodeFileText, TakesOnlyWellFormedUtf8AsUtf8) {
    struct Case {
        const char* what;
        std::string bytes;
        bool utf8;
    };
    const Case cases[] = {
        {"ASCII with a NUL", std::string("a\0b", 3), true},
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E", true},
        {"the last code point", "\xF4\x8F\xBF\xBF", true},
        {"a noncharacter", "\xEF\xBF\xBF", true},
        {"a lone continuation byte", "a\x80", false},
        {"an overlong two-byte form", "\xC0\xAF", false},
        {"an overlong three-byte form", "\xE0\x9F\xBF", false},
        {"an overlong four-byte form", "\xF0\x8F\xBF\xBF", false},
        {"a surrogate", "\xED\xA0\x80", false},
        {"beyond the last code point", "\xF4\x90\x80\x80", false},
        {"a lead byte that is never used", "\xF5\x80\x80\x80", false},
        {"a sequence cut short before more text", "\xE2\x82z", false},
        {"a sequence cut short at the end", "z\xF0\x9D\x84", false},
    };
    for (const Case& c : cases) {
        // Read as Windows-1252, every byte from 0x80 up takes more than one byte.
        EXPECT_EQ(DecodeFileText(c.bytes) == c.bytes, c.utf8) << c.what;
    }
}

TEST(DecodeFileTextInPlace, KeepsTheBufferOfValidUtf8AndDecodesTheRest) {
    // Valid UTF-8 comes back in the buffer it was read into, so a large file is not copied.
    std::string bytes = std::string(1000, 'a') + "\xC3\xA9";
    const char* buffer = bytes.data();
    const std::string text = DecodeFileTextInPlace(std::move(bytes));
    EXPECT_EQ(text.data(), buffer);
    EXPECT_EQ(text, std::string(1000, 'a') + "\xC3\xA9");
    // The byte-order mark goes; other bytes are read as Windows-1252, as DecodeFileText does.
    EXPECT_EQ(DecodeFileTextInPlace("\xEF\xBB\xBF" + std::string(40, 'b')), std::string(40, 'b'));
    EXPECT_EQ(DecodeFileTextInPlace(std::string("\xEF\xBB\xBF"
                                                "caf\xE9")),
              "caf\xC3\xA9");
}

TEST(ToCodePoints, GivesOneCodePointPerCharacter) {
    EXPECT_EQ(ToCodePoints("a\xC3\xA9\xE2\x82\xAC"), (std::u32string{U'a', 0xE9, 0x20AC}));
    EXPECT_EQ(FromCodePoint(0x20AC), "\xE2\x82\xAC");
}

}  // namespace
}  // namespace tesselo
