// Statements that change data, bound values, error reporting, insert ids, table
// existence and transactions.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "db/engine/sl.h"
#include "engine_fixture.h"

namespace {

// Exercises the engine's writing calls on one table, codes, which SetUp makes afresh in a new
// database for each test. The tests cover statement texts, bound values, error state, insert ids,
// table lookup, transactions and the statement that slExeBind keeps between calls. CodesInOrder
// reads the code column back in id order to show which inserts landed. kConstraint is the error
// number these tests expect from a UNIQUE violation.
constexpr int kConstraint = 19;

class ExecTest : public EngineTest {
  protected:
    // The base SetUp must run first, because it makes the folder that test.db is created in. code
    // is UNIQUE so that a repeated value forces a failure part way through a text.
    void SetUp() override {
        EngineTest::SetUp();
        OpenNewDatabase("CREATE TABLE codes (id INTEGER PRIMARY KEY, code TEXT UNIQUE, raw BLOB)");
    }

    static std::string CodesInOrder() {
        std::vector<std::string> rows;
        EXPECT_EQ(slSelAry("SELECT code FROM codes ORDER BY id", rows), 0) << slGetError();
        std::string joined;
        // Starting at 1 leaves out element 0 of what slSelAry fills; stored rows a and b give
        // "a;b;".
        for (std::size_t i = 1; i < rows.size(); ++i) {
            joined += rows[i] + ";";
        }
        return joined;
    }
};

}  // namespace

TEST_F(ExecTest, RunsEveryStatementOfAText) {
    // Empty statements between semicolons, trailing blanks and a comment after a statement must
    // all be accepted.
    ASSERT_EQ(slExe("INSERT INTO codes (code) VALUES ('a');\n"
                    "INSERT INTO codes (code) VALUES ('b') ; -- a comment\n"
                    "INSERT INTO codes (code) VALUES ('c');;  "),
              0)
        << slGetError();
    EXPECT_EQ(CodesInOrder(), "a;b;c;");
    // An empty text counts as success.
    EXPECT_EQ(slExe(""), 0);
}

TEST_F(ExecTest, StopsAtTheFirstFailingStatement) {
    // The second insert repeats 'a' and fails, so the third never runs. Nothing rolls back the
    // first, which leaves "a;".
    const int result = slExe(
        "INSERT INTO codes (code) VALUES ('a');"
        "INSERT INTO codes (code) VALUES ('a');"
        "INSERT INTO codes (code) VALUES ('c')",
        "E");
    EXPECT_EQ(result, kConstraint);
    EXPECT_EQ(slGetErrorNumber(), kConstraint);
    EXPECT_EQ(slGetError(), "UNIQUE constraint failed: codes.code");
    EXPECT_EQ(CodesInOrder(), "a;");

    // The statement before the syntax error is kept and the one after is not run, so 'd' lands and
    // 'e' does not.
    EXPECT_NE(slExe("INSERT INTO codes (code) VALUES ('d'); NOT SQL; "
                    "INSERT INTO codes (code) VALUES ('e')"),
              0);
    EXPECT_NE(slGetError().find("syntax error"), std::string::npos) << slGetError();
    EXPECT_EQ(CodesInOrder(), "a;d;");
}

// The error text and number stay from the last failure; later successful calls do not reset them.
TEST_F(ExecTest, LastFailureIsKeptThroughLaterSuccessfulCalls) {
    ASSERT_NE(slExe("INSERT INTO nowhere VALUES (1)"), 0);
    const int number = slGetErrorNumber();
    ASSERT_EQ(slExe("INSERT INTO codes (code) VALUES ('ok')"), 0);
    ASSERT_EQ(slSel("SELECT * FROM codes", 1), 0);
    ASSERT_NE(slGetRow(1), 0);
    EXPECT_EQ(slGetError(), "no such table: nowhere");
    EXPECT_EQ(slGetErrorNumber(), number);
    EXPECT_NE(number, 0);
}

TEST_F(ExecTest, BoundValuesSurviveEveryByte) {
    // The length is given explicitly, because a C string would end at the first zero byte.
    const std::string withZeros("k\0e\0y'\"\x01\xff", 9);
    // The "T" flag binds the value as text and the empty flag binds it as a blob, as the typeof
    // checks below confirm.
    ASSERT_EQ(slExeBind("INSERT INTO codes (code, raw) VALUES (?, ?)",
                        {slBuildBindDat(withZeros, "T"), slBuildBindDat(withZeros, "")}),
              0)
        << slGetError();
    const long long id = slGetInsertID();

    ASSERT_EQ(slSelBind("SELECT code, raw, typeof(code) AS tc, typeof(raw) AS tr, "
                        "length(CAST(code AS BLOB)) AS n FROM codes WHERE id = ?",
                        1, {slBuildBindDat(std::to_string(id))}),
              0)
        << slGetError();
    ASSERT_NE(slGetRow(1), 0);
    EXPECT_EQ(slFN("code", 1), withZeros);
    EXPECT_EQ(slFN("raw", 1), withZeros);
    EXPECT_EQ(slFN("tc", 1), "text");
    EXPECT_EQ(slFN("tr", 1), "blob");
    // length of the value cast to a blob counts bytes, so 9 shows that the stored text was not cut
    // short at a zero.
    EXPECT_EQ(slFN("n", 1), "9") << "the stored text keeps its full length";
}

TEST_F(ExecTest, NullBindsNull) {
    ASSERT_EQ(slExeBind("INSERT INTO codes (code, raw) VALUES (?, ?)",
                        {slBuildBindDat("x"), slBindNull()}),
              0);
    EXPECT_EQ(slSelStr("SELECT typeof(raw) FROM codes"), "null");
}

TEST_F(ExecTest, BindingFailuresAreReported) {
    EXPECT_NE(slExeBind("INSERT INTO codes (code) VALUES (?)",
                        {slBuildBindDat("a"), slBuildBindDat("too many")}),
              0);
    EXPECT_NE(slExeBind("INSERT INTO nowhere VALUES (?)", {slBuildBindDat("a")}), 0);
    EXPECT_EQ(slGetError(), "no such table: nowhere");
    // Unlike slExe(""), an empty bound statement is a failure.
    EXPECT_NE(slExeBind("", {}), 0);
    EXPECT_EQ(CodesInOrder(), "");
}

TEST_F(ExecTest, InsertIdIsTheNewRowId) {
    ASSERT_EQ(slExe("INSERT INTO codes (id, code) VALUES (41, 'a')"), 0);
    // After an explicit id of 41, the next automatic id is one above the largest, 42.
    EXPECT_EQ(slGetInsertID(), 41);
    ASSERT_EQ(slExe("INSERT INTO codes (code) VALUES ('b')"), 0);
    EXPECT_EQ(slGetInsertID(), 42);
}

TEST_F(ExecTest, TableExistenceIgnoresCaseAndNeverRunsTheName) {
    struct Case {
        const char* name;
        int exists;
    };
    // The view shows that only tables count. The quoted case would match every row if the name
    // were pasted into a query.
    ASSERT_EQ(slExe("CREATE VIEW code_view AS SELECT * FROM codes"), 0);
    const std::vector<Case> cases = {
        {"codes", 1}, {"CODES", 1},     {"Codes", 1},
        {"code", 0},  {"code_view", 0}, {"codes' OR '1'='1", 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(slIsTableNameValid(c.name), c.exists) << c.name;
    }
}

TEST_F(ExecTest, TransactionsCommitOrRollBack) {
    ASSERT_EQ(slBegin(), 0) << slGetError();
    ASSERT_EQ(slExe("INSERT INTO codes (code) VALUES ('dropped')"), 0);
    ASSERT_EQ(slRollback(), 0) << slGetError();

    ASSERT_EQ(slBegin(), 0) << slGetError();
    ASSERT_EQ(slExe("INSERT INTO codes (code) VALUES ('kept')"), 0);
    // The nested slBegin fails, but the outer transaction goes on and its commit succeeds.
    EXPECT_NE(slBegin(), 0) << "no transaction inside a transaction";
    ASSERT_EQ(slCommit(), 0) << slGetError();

    EXPECT_EQ(CodesInOrder(), "kept;");
    EXPECT_NE(slCommit(), 0) << "nothing left to commit";
}

// The statement of a bound execute is kept for the next one of the same text.
TEST_F(ExecTest, ARepeatedBoundStatementStartsFromNoValues) {
    const std::string insert = "INSERT INTO codes (code, raw) VALUES (?, ?)";
    ASSERT_EQ(slExeBind(insert, {slBuildBindDat("a"), slBuildBindDat("first")}, "E"), 0);
    // The second call binds only the first value. raw comes out NULL, not "first" carried over
    // from the earlier run.
    ASSERT_EQ(slExeBind(insert, {slBuildBindDat("b")}, "E"), 0);
    EXPECT_EQ(slSelStr("SELECT count(*) FROM codes WHERE code = 'b' AND raw IS NULL"), "1");
    // A failure leaves it usable, and the next run holds no lock.
    EXPECT_EQ(slExeBind(insert, {slBuildBindDat("a")}, "E"), kConstraint);
    ASSERT_EQ(slExeBind(insert, {slBuildBindDat("c"), slBuildBindDat("third")}, "E"), 0);
    EXPECT_EQ(CodesInOrder(), "a;b;c;");
    ASSERT_EQ(slBegin(), 0);
    ASSERT_EQ(slCommit(), 0);
}

// The same text run on a second database must go to that database, not to a statement kept from
// the first. Reopening test.db afterwards shows it still holds only its own row.
TEST_F(ExecTest, AKeptStatementDoesNotOutliveItsDatabase) {
    const std::string insert = "INSERT INTO codes (code) VALUES (?)";
    ASSERT_EQ(slExeBind(insert, {slBuildBindDat("in first")}, "E"), 0);
    slClose();
    ASSERT_EQ(slOpen(PathOf("second.db"), "C"), 0);
    ASSERT_EQ(slExe("CREATE TABLE codes (id INTEGER PRIMARY KEY, code TEXT)"), 0);
    ASSERT_EQ(slExeBind(insert, {slBuildBindDat("in second")}, "E"), 0) << slGetError();
    EXPECT_EQ(slSelStr("SELECT code FROM codes"), "in second");
    slClose();
    ASSERT_EQ(slOpen(PathOf("test.db")), 0);
    EXPECT_EQ(CodesInOrder(), "in first;");
}
