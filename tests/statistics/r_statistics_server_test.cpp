#include "statistics/r_statistics_server.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "testing/test_paths.h"

namespace tesselo::statistics {
namespace {

class RServer : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.Connect("R")) << server.LastErrorText(); }

    // The value of an R expression that must succeed.
    RValue Eval(const std::string& expression) {
        auto value = server.EvalValue(expression);
        EXPECT_TRUE(value.has_value()) << expression << ": " << server.LastErrorText();
        return value.value_or(RValue{});
    }
    double Number(const std::string& expression) {
        const RValue v = Eval(expression);
        EXPECT_EQ(v.size(), 1u) << expression;
        return v.numbers.empty() ? std::nan("") : v.numbers[0];
    }

    RStatisticsServer server;
};

TEST_F(RServer, IntegerVectorArrivesAsAnRIntegerVectorInOrder) {
    const std::vector<std::int16_t> values{3, -32768, 0, 32767, 7};
    ASSERT_TRUE(server.Assign("iv", RValue::IntegerVector(values)));
    EXPECT_EQ(Number("is.integer(iv) && is.null(dim(iv))"), 1.0);
    EXPECT_EQ(Number("length(iv)"), 5.0);
    EXPECT_EQ(Number("iv[2]"), -32768.0);
    EXPECT_EQ(Number("sum(iv)"), 3.0 - 32768 + 32767 + 7);

    const RValue back = Eval("iv");
    EXPECT_EQ(back.kind, RValue::Kind::Integers);
    EXPECT_FALSE(back.IsMatrix());
    EXPECT_EQ(back.numbers, (std::vector<double>{3, -32768, 0, 32767, 7}));
}

TEST_F(RServer, APackedUpperTriangleArrivesAsAMatrixWithZerosBelow) {
    // Columns of the upper triangle: (11), (12, 22), (13, 23, 33).
    const std::vector<double> packed{11, 12, 22, 13, 23, 33};
    for (StatisticsServer* s : {static_cast<StatisticsServer*>(&server)}) {
        ASSERT_TRUE(s->AssignUpperTriangle("tri", packed, 3)) << s->LastErrorText();
        EXPECT_EQ(Eval("tri").numbers, (std::vector<double>{11, 0, 0, 12, 22, 0, 13, 23, 33}));
        EXPECT_EQ(Eval("dim(tri)").numbers, (std::vector<double>{3, 3}));
        // The default of the port, through an RValue, gives the same matrix.
        ASSERT_TRUE(s->StatisticsServer::AssignUpperTriangle("tri2", packed, 3));
        EXPECT_EQ(Number("identical(tri, tri2)"), 1.0);
    }
    ASSERT_TRUE(server.AssignUpperTriangle("empty", {}, 0));
    EXPECT_EQ(Eval("dim(empty)").numbers, (std::vector<double>{0, 0}));
    EXPECT_FALSE(server.AssignUpperTriangle("bad", packed, 4));
    EXPECT_NE(server.LastErrorText().find("6 elements"), std::string::npos);
}

// A table given back as R takes it arrives as the kept one does, whatever its size:
// below a page, across the threads' ranges and the steps at which pages are given back.
TEST_F(RServer, AReleasedTriangleArrivesAsAKeptOneDoes) {
    for (const int n : {0, 1, 3, 40, 1500}) {
        SCOPED_TRACE(n);
        std::vector<double> packed(static_cast<std::size_t>(n) * (n + 1) / 2);
        for (std::size_t c = 0; c < packed.size(); ++c) {
            packed[c] = static_cast<double>(c % 977) + 0.25;
        }
        ASSERT_TRUE(server.AssignUpperTriangle("kept", packed, n));
        ASSERT_TRUE(server.AssignUpperTriangleReleasing("given", packed, n));
        EXPECT_EQ(Number("identical(kept, given)"), 1.0);
    }
    std::vector<double> packed(5);
    EXPECT_FALSE(server.AssignUpperTriangleReleasing("bad", packed, 3));
    EXPECT_NE(server.LastErrorText().find("5 elements"), std::string::npos);
}

TEST_F(RServer, RealMatrixKeepsItsShapeAndColumnMajorOrder) {
    // 2 x 3: column 0 is (1, 2), column 1 is (3, 4), column 2 is (5, 6.5).
    ASSERT_TRUE(server.Assign("m", RValue::RealMatrix({1, 2, 3, 4, 5, 6.5}, 2, 3)));
    const RValue dims = Eval("dim(m)");
    EXPECT_EQ(dims.numbers, (std::vector<double>{2, 3}));
    EXPECT_EQ(Number("m[2, 1]"), 2.0);
    EXPECT_EQ(Number("m[1, 3]"), 5.0);
    EXPECT_EQ(Number("is.double(m)"), 1.0);

    const RValue back = Eval("t(m)");  // 3 x 2
    ASSERT_EQ(back.kind, RValue::Kind::Reals);
    ASSERT_TRUE(back.IsMatrix());
    EXPECT_EQ(back.rows, 3);
    EXPECT_EQ(back.cols, 2);
    EXPECT_EQ(back.At(2, 1), 6.5);
    EXPECT_EQ(back.At(1, 0), 3.0);
    EXPECT_EQ(back.At(0, 1), 2.0);
}

TEST_F(RServer, TextsArriveAsUtf8CharactersAndComeBackUnchanged) {
    const std::vector<std::string> texts{"Kyrie el\xC3\xA9ison",
                                         "\xE1\xBC\x88llelu\xC3\xAF"
                                         "a",
                                         "", "it's \"quoted\""};
    ASSERT_TRUE(server.Assign("tv", RValue::TextVector(texts)));
    // Characters, not bytes: R knows the texts are UTF-8.
    EXPECT_EQ(Eval("nchar(tv)").numbers, (std::vector<double>{13, 8, 0, 13}));
    const RValue back = Eval("tv");
    EXPECT_EQ(back.kind, RValue::Kind::Texts);
    EXPECT_EQ(back.texts, texts);
    EXPECT_EQ(Eval("toupper(tv[1])").texts, std::vector<std::string>{"KYRIE EL\xC3\x89ISON"});
}

TEST_F(RServer, SingleTextAndRealArriveAsLengthOneVectors) {
    ASSERT_TRUE(server.Assign("s", RValue::Text("Alleluia")));
    ASSERT_TRUE(server.Assign("r", RValue::Real(0.8)));
    EXPECT_EQ(Number("is.character(s) && length(s) == 1 && s == 'Alleluia'"), 1.0);
    EXPECT_EQ(Number("is.double(r) && length(r) == 1 && is.null(dim(r))"), 1.0);
    EXPECT_DOUBLE_EQ(Number("r / 2"), 0.4);
}

TEST_F(RServer, ValuesOfEveryKindComeBackWithTheirShape) {
    const RValue ints = Eval("matrix(1:6, 2)");
    EXPECT_EQ(ints.kind, RValue::Kind::Integers);
    EXPECT_EQ(ints.rows, 2);
    EXPECT_EQ(ints.cols, 3);
    EXPECT_EQ(ints.At(1, 2), 6.0);

    const RValue logical = Eval("c(TRUE, NA, FALSE)");
    EXPECT_EQ(logical.kind, RValue::Kind::Integers);
    ASSERT_EQ(logical.size(), 3u);
    EXPECT_EQ(logical.numbers[0], 1.0);
    EXPECT_TRUE(std::isnan(logical.numbers[1]));
    EXPECT_EQ(logical.numbers[2], 0.0);

    EXPECT_EQ(Eval("factor(c('b', 'a', 'b'))").texts, (std::vector<std::string>{"b", "a", "b"}));
    EXPECT_EQ(Eval("NULL").kind, RValue::Kind::Null);

    const RValue noRows = Eval("matrix(numeric(0), 0, 3)");
    EXPECT_EQ(noRows.kind, RValue::Kind::Reals);
    EXPECT_TRUE(noRows.IsMatrix());
    EXPECT_EQ(noRows.rows, 0);
    EXPECT_EQ(noRows.cols, 3);
    EXPECT_EQ(noRows.size(), 0u);

    // The value of the last of several expressions.
    EXPECT_EQ(Number("a <- 2; b <- 5; a * b"), 10.0);
}

TEST_F(RServer, OrderOfNamesKeepsEqualNamesInTheirOrder) {
    ASSERT_TRUE(server.Assign("ch", RValue::TextVector({"Puer", "Ad te", "Puer", "Alleluia"})));
    ASSERT_TRUE(server.Assign("ind", RValue::IntegerVector({1, 2, 3, 4})));
    const RValue sorted = Eval("ind[order(ch)]");
    EXPECT_EQ(sorted.kind, RValue::Kind::Integers);
    EXPECT_EQ(sorted.numbers, (std::vector<double>{2, 4, 1, 3}));
}

struct FailingCase {
    const char* name;
    const char* expression;
    const char* start;     // how the message begins
    const char* contains;  // and something it holds further on
};

void PrintTo(const FailingCase& c, std::ostream* os) { *os << c.expression; }

class RServerErrors : public RServer, public ::testing::WithParamInterface<FailingCase> {};

TEST_P(RServerErrors, GiveFalseAndTheMessageAndTheNextCallWorks) {
    const auto& c = GetParam();
    EXPECT_FALSE(server.EvalStatement(c.expression));
    const std::string text = server.LastErrorText();
    EXPECT_EQ(text.substr(0, std::string(c.start).size()), c.start) << text;
    EXPECT_NE(text.find(c.contains), std::string::npos) << text;

    EXPECT_FALSE(server.EvalValue(c.expression).has_value());
    EXPECT_EQ(server.LastErrorText(), text);
    EXPECT_TRUE(server.IsConnected());
    EXPECT_EQ(Number("1 + 1"), 2.0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RServerErrors,
    ::testing::Values(
        FailingCase{"Stop", "stop('boom')", "Error: boom", ""},
        FailingCase{"MissingObject", "no_such_variable_here",
                    "Error: object 'no_such_variable_here' not found", ""},
        FailingCase{"ErrorInAFunction", "tesselo_f <- function() stop('inner'); tesselo_f()",
                    "Error in tesselo_f() : inner", ""},
        FailingCase{"ParseError", "1 +", "Error: <text>:2:0: unexpected end of input", ""},
        FailingCase{"ErrorWithWarning", "source('/nonexistent/cluslis.r')", "Error in file(",
                    "Warning message:\ncannot open file '/nonexistent/cluslis.r'"}),
    [](const ::testing::TestParamInfo<FailingCase>& c) { return std::string(c.param.name); });

TEST_F(RServer, RunawayRecursionIsAnErrorNotACrash) {
    EXPECT_FALSE(
        server.EvalStatement("tesselo_deep <- function(n) tesselo_deep(n + 1); tesselo_deep(1)"));
    const std::string text = server.LastErrorText();
    // Which limit R meets first depends on the stack size.
    EXPECT_TRUE(text.find("C stack usage") != std::string::npos ||
                text.find("nested too deeply") != std::string::npos)
        << text;
    EXPECT_EQ(Number("2 * 3"), 6.0);
}

TEST_F(RServer, ValuesThatCannotBeReadBackAreErrorsNotCrashes) {
    EXPECT_FALSE(server.EvalValue("list(1, 2)").has_value());
    EXPECT_EQ(server.LastErrorText(), "Error: a value of type list cannot be read back");
    EXPECT_FALSE(server.EvalValue("array(1:8, c(2, 2, 2))").has_value());
    EXPECT_TRUE(server.EvalStatement("list(1, 2)"));  // a statement's value is dropped
}

TEST_F(RServer, RefusedAssignmentsLeaveTheServerUsable) {
    EXPECT_FALSE(server.Assign("", RValue::Real(1)));
    EXPECT_FALSE(server.LastErrorText().empty());
    RValue badMatrix = RValue::RealMatrix({1, 2, 3}, 2, 2);
    EXPECT_FALSE(server.Assign("bad", badMatrix));
    EXPECT_EQ(server.LastErrorText(), "the matrix has 3 elements, not 2 x 2");
    EXPECT_FALSE(server.Assign("nul", RValue::Text(std::string("a\0b", 3))));
    EXPECT_FALSE(server.EvalStatement(std::string("1\0+1", 4)));
    EXPECT_TRUE(
        server.EvalStatement("lockBinding('locked_one', (function() { "
                             "assign('locked_one', 1, envir = .GlobalEnv); "
                             ".GlobalEnv })())"));
    EXPECT_FALSE(server.Assign("locked_one", RValue::Real(2)));
    EXPECT_EQ(server.LastErrorText(),
              "Error in assign(name, value, envir = .GlobalEnv) : "
              "cannot change value of locked binding for 'locked_one'");
    EXPECT_TRUE(server.EvalStatement("unlockBinding('locked_one', .GlobalEnv)"));
    EXPECT_TRUE(server.Assign("ok_now", RValue::Real(3)));
    EXPECT_EQ(Number("ok_now"), 3.0);
}

TEST_F(RServer, AVariableNameIsNeverParsed) {
    testing::TempDir dir;
    ASSERT_TRUE(server.Assign("tesselo_dir", RValue::Text(dir.path().string())));
    // R works in the folder for the test, and goes back before the folder is removed.
    ASSERT_TRUE(server.EvalStatement("tesselo_wd <- setwd(tesselo_dir)"));
    const std::string name = "x'); file.create('owned'); ('";
    ASSERT_TRUE(server.Assign(name, RValue::Real(4)));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "owned"));
    ASSERT_TRUE(server.Assign("tesselo_name", RValue::Text(name)));
    EXPECT_EQ(Number("get(tesselo_name)"), 4.0);
    EXPECT_TRUE(server.EvalStatement("setwd(tesselo_wd)"));
}

TEST_F(RServer, DisconnectedServerRefusesAndReconnectKeepsTheWorkspace) {
    ASSERT_TRUE(server.Assign("kept", RValue::Real(42)));
    server.Disconnect();
    EXPECT_FALSE(server.IsConnected());
    EXPECT_FALSE(server.EvalValue("kept").has_value());
    EXPECT_EQ(server.LastErrorText(), "not connected to the statistics server");
    EXPECT_FALSE(server.Assign("x", RValue::Real(1)));

    // Another connector reaches the same R.
    auto other = MakeEmbeddedR();
    ASSERT_TRUE(other->Connect("R"));
    EXPECT_EQ(other->EvalValue("kept")->numbers, std::vector<double>{42});

    ASSERT_TRUE(server.Connect("R"));
    EXPECT_EQ(Number("kept"), 42.0);
}

TEST(RServerConnect, RefusesAnotherServerName) {
    RStatisticsServer server;
    EXPECT_FALSE(server.Connect("S"));
    EXPECT_FALSE(server.IsConnected());
    EXPECT_EQ(server.LastErrorText(), "unknown statistics server: S");
}

}  // namespace
}  // namespace tesselo::statistics
