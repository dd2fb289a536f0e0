// A failed SQL statement leaves a time-stamped line in "!kvLog.txt" in the
// current folder and is shown with the engine's error text, also when the log
// cannot be written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/clock.h"
#include "base/sql_error_log.h"
#include "db/engine/sl.h"
#include "support/program_fixture.h"

namespace fs = std::filesystem;

namespace {

class SqlErrorLogTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        MakeCatalogue(Root() + "log.db3");
        ASSERT_EQ(slOpen(Root() + "log.db3", "E"), 0);
    }

    // Runs a statement that fails and reports it, as the program does.
    void FailAndReport(const std::string& statement) {
        ASSERT_NE(slExe(statement, "E"), 0) << statement;
        ReportSqlError(statement);
    }

    std::string Log() const { return ReadFile(WorkFolder() + "!kvLog.txt"); }
};

TEST_F(SqlErrorLogTest, LineIsAppendedThenTheErrorIsShownWithTheStatement) {
    const std::string statement = "SELECT * FROM nowhere";
    Dialogs().expectMessage("SQL Statement: " + statement);

    FailAndReport(statement);

    EXPECT_EQ(Log(), "08-31-2014 : 10:15:30 - SELECT * FROM nowhere\r\n");
    ASSERT_EQ(Dialogs().raised().size(), 1u);
    const DialogRecord& box = Dialogs().raised()[0];
    EXPECT_EQ(box.text, "no such table: nowhere\r\nSQL Statement: SELECT * FROM nowhere");
    EXPECT_EQ(box.title, "");
    EXPECT_EQ(box.buttons, "OK");
    EXPECT_EQ(box.icon, 0);
    EXPECT_EQ(box.form, "");
}

// Each report adds one line after what the log already holds, stamped with the
// clock's date and time; the statement goes in as it is.
TEST_F(SqlErrorLogTest, LinesAccumulateWithTheirOwnStamps) {
    const std::string earlier = "an earlier line\r\n";
    WriteFile(WorkFolder() + "!kvLog.txt", earlier);
    const struct {
        ClockTime at;
        const char* statement;
        const char* line;
    } cases[] = {
        {{2014, 8, 31, 10, 15, 30},
         "DELETE FROM nowhere",
         "08-31-2014 : 10:15:30 - DELETE FROM nowhere\r\n"},
        {{2015, 1, 2, 3, 4, 5},
         "INSERT INTO nowhere VALUES ('%s %d')",
         "01-02-2015 : 03:04:05 - INSERT INTO nowhere VALUES ('%s %d')\r\n"},
        {{1999, 12, 31, 23, 59, 59},
         "UPDATE nowhere\nSET a = '1'",
         "12-31-1999 : 23:59:59 - UPDATE nowhere\nSET a = '1'\r\n"},
        {{2020, 2, 29, 0, 0, 0}, "SELEC 1", "02-29-2020 : 00:00:00 - SELEC 1\r\n"},
    };
    std::string expected = earlier;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        SetClock(c.at);
        Dialogs().expectMessage(std::string("SQL Statement: ") + c.statement);
        FailAndReport(c.statement);
        expected += c.line;
        EXPECT_EQ(Log(), expected);
    }
    EXPECT_EQ(Dialogs().raised().size(), 4u);
}

// A log that cannot be written is skipped, and the message still comes.
TEST_F(SqlErrorLogTest, UnwritableLogStillShowsTheMessage) {
    const struct {
        const char* name;
        void (*spoil)(const std::string& work);
    } cases[] = {
        {"log name taken by a folder",
         [](const std::string& work) { fs::create_directories(work + "!kvLog.txt"); }},
        {"current folder removed",
         [](const std::string& work) {
             fs::create_directories(work + "gone");
             fs::current_path(work + "gone");
             fs::remove(work + "gone");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.spoil(WorkFolder());
        Dialogs().expectMessage("no such table: nowhere\r\nSQL Statement: SELECT x FROM nowhere");

        FailAndReport("SELECT x FROM nowhere");

        EXPECT_EQ(Dialogs().pending(), 0u);
    }
    EXPECT_TRUE(fs::is_directory(WorkFolder() + "!kvLog.txt"));
    EXPECT_FALSE(fs::exists(WorkFolder() + "gone"));
    EXPECT_EQ(Dialogs().raised().size(), 2u);
}

}  // namespace
