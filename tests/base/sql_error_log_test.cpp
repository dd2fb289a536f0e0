// A failed SQL statement leaves a time-stamped line in "!kvLog.txt" in the
// state folder ($XDG_STATE_HOME/Korvane/, made when missing) and is shown with the engine's error
// text, also when the log cannot be written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// The log lands in the state folder, made private when missing, wherever the
// program was started from.
TEST_F(SqlErrorLogTest, LogGoesToTheStateFolderNotTheCurrentOne) {
    const std::string stateHome = Root() + "fresh-state/";
    setenv("XDG_STATE_HOME", stateHome.c_str(), 1);
    const std::string elsewhere = Root() + "elsewhere/";
    fs::create_directories(elsewhere);
    fs::current_path(elsewhere);
    Dialogs().expectMessage("SQL Statement: SELECT x FROM nowhere");

    FailAndReport("SELECT x FROM nowhere");

    EXPECT_NE(ReadFile(stateHome + "Korvane/!kvLog.txt").find("SELECT x FROM nowhere"),
              std::string::npos);
    EXPECT_EQ(fs::status(stateHome + "Korvane").permissions() & fs::perms::all,
              fs::perms::owner_all);
    EXPECT_TRUE(fs::is_empty(elsewhere)) << "nothing in the current folder";
}

// A log that cannot be written is skipped, and the message still comes.
TEST_F(SqlErrorLogTest, UnwritableLogStillShowsTheMessage) {
    const struct {
        const char* name;
        void (*spoil)(const std::string& work);
    } cases[] = {
        {"log name taken by a folder",
         [](const std::string& work) { fs::create_directories(work + "!kvLog.txt"); }},
        {"state home under a file",
         [](const std::string& work) {
             const std::string blocker = work + "gone";
             std::ofstream(blocker) << "a file";
             setenv("XDG_STATE_HOME", (blocker + "/state").c_str(), 1);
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
    EXPECT_TRUE(fs::is_regular_file(WorkFolder() + "gone"));
    EXPECT_EQ(Dialogs().raised().size(), 2u);
}

}  // namespace
