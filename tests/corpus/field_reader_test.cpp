#include "corpus/field_reader.h"

#include <gtest/gtest.h>

#include <tuple>

namespace tesselo::corpus {
namespace {

std::vector<std::string> AllTexts(
    std::string_view text,
    FieldReader::Separators separators = FieldReader::Separators::CommasAndLineEnds) {
    FieldReader in(text, "t.txt", separators);
    std::vector<std::string> out;
    while (!in.AtEnd()) {
        out.push_back(in.ReadText("field"));
    }
    return out;
}

TEST(FieldReader, SplitsFieldsAtCommasAndLineEnds) {
    struct Case {
        const char* text;
        std::vector<std::string> fields;
    };
    const Case cases[] = {
        {"a,b,c", {"a", "b", "c"}},
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"  a  ,\tb\t", {"a", "b"}},
        {"\"a, b \",c", {"a, b ", "c"}},
        {"\" c \"", {" c "}},
        // A comma before a line end leaves an empty field there.
        {"2,-5,\r\n-5,3,\r\n", {"2", "-5", "", "-5", "3", ""}},
        {"a,\r\nb", {"a", "", "b"}},
        {"a, \n\r\n\"b\",\r", {"a", "", "b", ""}},
        {"a,b\r\n,c", {"a", "b", "", "c"}},
        {"a,,b", {"a", "", "b"}},
        {"\"\",x", {"", "x"}},
        {"a\r\n\r\nb", {"a", "b"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AllTexts(c.text), c.fields) << c.text;
    }
}

TEST(FieldReader, WithBlanksAsSeparatorsSplitsAtBlanksTooAndKeepsQuotes) {
    struct Case {
        const char* text;
        std::vector<std::string> fields;
    };
    const Case cases[] = {
        {"a b\tc", {"a", "b", "c"}},
        {"a , b ,\r\nc ,", {"a", "b", "c"}},
        {"a,,b", {"a", "", "b"}},
        {"a  \r\n\r\n  b", {"a", "b"}},
        {"\"a b\",\"c\"\"\"", {"\"a", "b\"", "\"c\"\"\""}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AllTexts(c.text, FieldReader::Separators::AlsoBlanks), c.fields) << c.text;
    }
    // Lines and fields are counted as with commas alone.
    FieldReader in("1 2\r\n 3 ,4\r5", "t", FieldReader::Separators::AlsoBlanks);
    std::vector<std::pair<int, int>> places;
    while (!in.AtEnd()) {
        const Field f = in.Next("n");
        places.emplace_back(f.line, f.fieldInLine);
    }
    EXPECT_EQ(places, (std::vector<std::pair<int, int>>{{1, 1}, {1, 2}, {2, 1}, {2, 2}, {3, 1}}));
}

TEST(FieldReader, CountsTheEmptyFieldBeforeALineEndInItsLine) {
    // Fields after the empty one keep their places: "c" is still field 1 of line 2.
    FieldReader in("a,b,\r\nc", "t");
    std::vector<std::tuple<std::string, int, int>> fields;
    while (!in.AtEnd()) {
        const Field f = in.Next("f");
        fields.emplace_back(std::string(f.text), f.line, f.fieldInLine);
    }
    EXPECT_EQ(fields, (std::vector<std::tuple<std::string, int, int>>{
                          {"a", 1, 1}, {"b", 1, 2}, {"", 1, 3}, {"c", 2, 1}}));
}

TEST(FieldReader, ReadsBooleansInTheAcceptedForms) {
    FieldReader in("#TRUE#,#FALSE#,TRUE,False,#True#,true", "t");
    EXPECT_TRUE(in.ReadBoolean("b"));
    EXPECT_FALSE(in.ReadBoolean("b"));
    EXPECT_TRUE(in.ReadBoolean("b"));
    EXPECT_FALSE(in.ReadBoolean("b"));
    EXPECT_TRUE(in.ReadBoolean("b"));
    EXPECT_THROW(in.ReadBoolean("b"), InputError);
}

TEST(FieldReader, ChecksIntegerRangeAndForm) {
    FieldReader in("32767,-32768,32768,abc,1.5", "t");
    EXPECT_EQ(in.ReadInteger("n"), 32767);
    EXPECT_EQ(in.ReadInteger("n"), -32768);
    try {
        in.ReadInteger("the count");
        FAIL();
    } catch (const InputError& e) {
        EXPECT_EQ(e.line, 1);
        EXPECT_EQ(e.position, 3);
        EXPECT_NE(e.problem.find("out of range"), std::string::npos) << e.problem;
    }
    EXPECT_THROW(in.ReadInteger("n"), InputError);
    EXPECT_THROW(in.ReadInteger("n"), InputError);
}

TEST(FieldReader, ErrorsNameFileLineAndField) {
    FieldReader in("1,2\r\n3,", "chant.cht");
    in.ReadInteger("a");
    in.ReadInteger("b");
    in.ReadInteger("c");
    try {
        in.ReadInteger("the number of notes");
        FAIL();
    } catch (const InputError& e) {
        EXPECT_EQ(
            e.Describe(),
            "chant.cht, line 2, field 2: the file ends early: the number of notes is missing");
    }
}

TEST(FieldReader, ReadsFreeFieldsAsNumberTextOrEmpty) {
    FieldReader in("12,1.5,abc,,\"7\"", "t");
    EXPECT_EQ(in.ReadFree("d"), DetailValue(std::int32_t{12}));
    EXPECT_EQ(in.ReadFree("d"), DetailValue(1.5));
    EXPECT_EQ(in.ReadFree("d"), DetailValue(CompactText("abc")));
    EXPECT_EQ(in.ReadFree("d"), DetailValue(std::monostate{}));
    EXPECT_EQ(in.ReadFree("d"), DetailValue(CompactText("7")));
}

TEST(FieldReader, RejectsTextAfterAClosingQuote) {
    FieldReader in("\"ab\"cd,1", "t");
    EXPECT_THROW(in.ReadText("x"), InputError);
}

TEST(FieldReader, FailsOnAnUnclosedQuote) {
    FieldReader in("\"abc", "t");
    EXPECT_THROW(in.ReadText("x"), InputError);
}

}  // namespace
}  // namespace tesselo::corpus
