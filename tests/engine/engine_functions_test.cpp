// Functions of the program that statements call by name: given to the open
// connection and to every later one, replaced by defining the name again.
#include <string>
#include <vector>

#include "engine_fixture.h"

namespace {

using FunctionTest = EngineTest;

// Joins its values' bytes with "+", each in brackets, so a test sees what came in.
const std::string& Bracketed(std::span<const std::string_view> values) {
    static std::string out;
    out.clear();
    for (std::string_view value : values) {
        out += (out.empty() ? "[" : "+[") + std::string(value) + "]";
    }
    return out;
}

TEST_F(FunctionTest, StatementsCallItWithTheBytesOfEveryValue) {
    OpenNewDatabase("CREATE TABLE t (a, b); INSERT INTO t VALUES ('x', NULL)");
    ASSERT_EQ(slSetFunction("bracketed", Bracketed), 0);
    ASSERT_EQ(slExeBind("INSERT INTO t VALUES (?, 'y')", {slBuildBindDat(std::string("z\0q", 3))}),
              0);
    EXPECT_EQ(slSelStr("SELECT bracketed(a, b) FROM t WHERE rowid = 1"), "[x]+[]")
        << "NULL comes in as an empty value";
    EXPECT_EQ(slSelStr("SELECT hex(bracketed(a)) FROM t WHERE rowid = 2"), "5B7A00715D")
        << "a zero byte comes in";
    EXPECT_EQ(slSelStr("SELECT count(*) FROM t WHERE bracketed(a, b) LIKE '%[x]%'"), "1");
    // Nine values are more than it takes: the statement fails, nothing else does.
    EXPECT_NE(slSel("SELECT bracketed(1,2,3,4,5,6,7,8,9)", 6, "E"), 0);
    slCloseSet(6);
}

TEST_F(FunctionTest, LaterConnectionsHaveItAndDefiningAgainReplacesIt) {
    ASSERT_EQ(slSetFunction("shout",
                            [](std::span<const std::string_view>) -> const std::string& {
                                static const std::string text = "first";
                                return text;
                            }),
              0);
    OpenNewDatabase("CREATE TABLE t (a)");
    EXPECT_EQ(slSelStr("SELECT shout('a')"), "first");
    ASSERT_EQ(slSetFunction("shout",
                            [](std::span<const std::string_view>) -> const std::string& {
                                static const std::string text = "second";
                                return text;
                            }),
              0);
    EXPECT_EQ(slSelStr("SELECT shout('a')"), "second");
    slClose();
    ASSERT_EQ(slOpen(PathOf("test.db")), 0);
    EXPECT_EQ(slSelStr("SELECT shout('a')"), "second");
}

// A catalogue file cannot make the program's function run from its own triggers.
TEST_F(FunctionTest, TriggersOfTheFileCannotCallIt) {
    ASSERT_EQ(slSetFunction("bracketed", Bracketed), 0);
    OpenNewDatabase(
        "CREATE TABLE t (a); CREATE TABLE log (b);"
        "CREATE TRIGGER tr AFTER INSERT ON t BEGIN INSERT INTO log VALUES (bracketed(new.a)); "
        "END;");
    EXPECT_NE(slExe("INSERT INTO t VALUES ('x')", "E"), 0);
    EXPECT_EQ(slSelStr("SELECT count(*) FROM log"), "0");
}

}  // namespace
