// The tables of a new catalogue, the rows it starts with, the fallback category
// "Undefined", and what happens when the tables cannot be created.
#include "db/schema.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "base/app_context.h"
#include "db/engine/sl.h"
#include "support/program_fixture.h"

namespace {

class SchemaTest : public ProgramTest {
  protected:
    // Every test in this fixture uses this file, in the test's root folder.
    std::string Database() const { return Root() + "Korvane.db3"; }

    // A new, open catalogue made as start-up makes it.
    void OpenNewCatalogue() {
        // CreateSchema takes the paths from App(); the settings test below shows they end up in
        // the system row.
        App().currentDatabase = Database();
        App().dataFolder = Root();
        ASSERT_EQ(slOpen(Database(), "CE0"), 0);
        ASSERT_EQ(CreateSchema(), 0);
    }

    // Rows of a query, each as its columns joined by "|"; the first entry, the
    // column names, is left out.
    static std::vector<std::string> Rows(const std::string& query) {
        std::vector<std::string> rows;
        EXPECT_EQ(slSelAry(query, rows), 0) << query << ": " << slGetError();
        if (!rows.empty()) {
            rows.erase(rows.begin());
        }
        return rows;
    }

    std::string Log() const { return ReadFile(WorkFolder() + "!kvLog.txt"); }
};

// name|declared type|not null|default|primary key, for every column in order;
// the type in lower case.
std::vector<std::string> Columns(const std::string& table) {
    // A table_info row holds position|name|type|notnull|default|pk, and the first row holds the
    // column names, so the loop starts at 1. For example, "0|SWID|INTEGER|1||1" becomes
    // "SWID|integer|1||1".
    std::vector<std::string> rows;
    EXPECT_EQ(slSelAry("PRAGMA table_info(" + table + ")", rows), 0);
    std::vector<std::string> columns;
    for (size_t i = 1; i < rows.size(); ++i) {
        std::string column = rows[i].substr(rows[i].find('|') + 1);  // without the position
        // The engine reports standard type names in its own letter case.
        const size_t typeStart = column.find('|') + 1;
        const size_t typeEnd = column.find('|', typeStart);
        for (size_t c = typeStart; c < typeEnd; ++c) {
            column[c] = static_cast<char>(std::tolower(static_cast<unsigned char>(column[c])));
        }
        columns.push_back(column);
    }
    return columns;
}

TEST_F(SchemaTest, TablesAreCreatedInOrderWithTheirColumns) {
    OpenNewCatalogue();

    // In sqlite_master, rowid follows creation order. sqlite_sequence is left out because SQLite
    // adds it by itself once an AUTOINCREMENT table exists.
    EXPECT_EQ(Rows("SELECT name FROM sqlite_master WHERE type = 'table' AND name <> "
                   "'sqlite_sequence' ORDER BY rowid"),
              (std::vector<std::string>{"licenses", "KeyCodeTypes", "PayCodeTypes", "Categories",
                                        "system", "Devices", "tips", "protection",
                                        "SeatAssignments", "SeatCounts"}));
    // An empty fourth field means the column has no default. Only seven of the ten tables have
    // their columns compared; protection, SeatAssignments and SeatCounts are checked only for
    // existence and order.
    const struct {
        const char* table;
        std::vector<std::string> columns;
    } cases[] = {
        {"licenses",
         {"SWID|integer|1||1",
          "title|text|1||0",
          "copy|integer|0||0",
          "InstOnDevice|varchar(36)|0||0",
          "version|text|0||0",
          "CategoryID|integer|0||0",
          "RegKey|text|0||0",
          "KeyType1_ID|integer|0||0",
          "KeyType1_Value|text|0||0",
          "KeyType2_ID|integer|0||0",
          "KeyType2_Value|text|0||0",
          "KeyType3_ID|integer|0||0",
          "KeyType3_Value|text|0||0",
          "Purchase_Date|date|0||0",
          "OrderNumber|text|0||0",
          "PurchaseAmt|float(12,2)|0||0",
          "PaymentType_ID|integer|0||0",
          "Seller_Info|text|0||0",
          "Seller_Website|text|0||0",
          "ExpireDate|date|0||0",
          "download_url|text|0||0",
          "LicenseFile|blob|0||0",
          "LicenseFileName|text|0||0",
          "InstallFile|blob|0||0",
          "InstallFileName|text|0||0",
          "CreateDate|varchar(8)|0||0",
          "ModifyDate|varchar(8)|0||0",
          "Comments|blob|0||0"}},
        {"KeyCodeTypes", {"KeyType_ID|integer|1||1", "KeyType_Description|text|0||0"}},
        {"PayCodeTypes", {"PayType_ID|integer|1||1", "PayType_Description|text|0||0"}},
        {"Categories", {"Category_ID|integer|1||1", "Description|text|0||0"}},
        {"system",
         {"ID|integer|1||1", "pw|text|0||0", "LastDB|text|0||0", "StartMin|integer|0|0|0",
          "AutoSave|integer|0|1|0", "BingOnCopy|integer|0|1|0", "AutoNote|integer|0|1|0",
          "ShowTips|integer|0|1|0", "dbFolder|text|0||0", "Dflt_Email|text|0||0",
          "Dflt_Name|text|0||0", "useassets|integer|0|0|0", "ServerName|text|0||0",
          "LoginID|text|0||0", "ServerPW|text|0||0", "PORT|text|0||0"}},
        {"Devices", {"DeviceID|integer|1||1", "Description|varchar(64)|0||0"}},
        {"tips", {"ID|integer|1||1", "tip|text|1||0"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Columns(c.table), c.columns) << c.table;
    }
    // Ids are never reused (AUTOINCREMENT keeps its counters here).
    EXPECT_EQ(slIsTableNameValid("sqlite_sequence"), 1);
}

// Text columns compare without regard to case where they are declared so.
TEST_F(SchemaTest, LicenceTextColumnsCompareWithoutCaseWhereDeclared) {
    OpenNewCatalogue();
    const struct {
        const char* column;
        bool noCase;
    } cases[] = {
        {"title", true},           {"InstOnDevice", true},   {"version", true},
        {"RegKey", true},          {"KeyType1_Value", true}, {"KeyType2_Value", true},
        {"KeyType3_Value", true},  {"OrderNumber", true},    {"Seller_Info", true},
        {"Seller_Website", true},  {"download_url", true},   {"LicenseFileName", true},
        {"InstallFileName", true}, {"Comments", true},       {"Purchase_Date", false},
        {"ExpireDate", false},     {"LicenseFile", false},   {"InstallFile", false},
        {"CreateDate", false},     {"ModifyDate", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        // The table is emptied each round, so the count sees only the row just inserted.
        ASSERT_EQ(slExe("DELETE FROM licenses", "E"), 0);
        const std::string column = c.column;
        // title is NOT NULL, so every insert gives one. When title is the column under test, the
        // insert gives title alone.
        ASSERT_EQ(slExe(column == "title"
                            ? "INSERT INTO licenses (title) VALUES ('abc')"
                            : "INSERT INTO licenses (title, " + column + ") VALUES ('t', 'abc')",
                        "E"),
                  0);
        // In SQLite, = compares using the collation of the column operand, so 'ABC' matches the
        // stored 'abc' only where the column is declared NOCASE.
        EXPECT_EQ(slSelStr("SELECT COUNT(*) FROM licenses WHERE " + column + " = 'ABC'"),
                  c.noCase ? "1" : "0");
    }
    // The code-table descriptions also compare without case: 'GAMES' matches the default 'Games'.
    for (const char* query : {"SELECT COUNT(*) FROM Categories WHERE Description = 'GAMES'",
                              "SELECT COUNT(*) FROM KeyCodeTypes WHERE KeyType_Description = "
                              "'serial number'",
                              "SELECT COUNT(*) FROM PayCodeTypes WHERE PayType_Description = "
                              "'CASH'"}) {
        EXPECT_EQ(slSelStr(query), "1") << query;
    }
}

TEST_F(SchemaTest, NewCatalogueHoldsTheDefaultRows) {
    OpenNewCatalogue();

    // The defaults get ids 1 to 5 (1 to 6 for tips) in the order shown. The licences and devices
    // tables start empty. Nothing is reported and nothing is logged.
    EXPECT_EQ(Rows("SELECT KeyType_ID, KeyType_Description FROM KeyCodeTypes ORDER BY 1"),
              (std::vector<std::string>{"1|Serial Number", "2|Previous Key", "3|Activation Code",
                                        "4|Registered Name", "5|Registered Email"}));
    EXPECT_EQ(Rows("SELECT PayType_ID, PayType_Description FROM PayCodeTypes ORDER BY 1"),
              (std::vector<std::string>{"1|Cash", "2|Credit Card", "3|PayPal", "4|Bitcoin",
                                        "5|Purchase Order"}));
    EXPECT_EQ(Rows("SELECT Category_ID, Description FROM Categories ORDER BY 1"),
              (std::vector<std::string>{"1|Undefined", "2|Games", "3|Utilities", "4|Applications",
                                        "5|Multi-Media"}));
    EXPECT_EQ(Rows("SELECT ID, tip FROM tips ORDER BY 1"),
              (std::vector<std::string>{
                  "1|Right-click a row to copy Serial Number to clipboard",
                  "2|Double-Click Statusbar for the Full Database Location",
                  "3|Use Quick-Entry when you want to Add Multiple Records",
                  "4|Add new Categories & Keycodes by Simply Entering the Description in the "
                  "Appropriate Box",
                  "5|Turn These Tips On and Off from the Preferences Form",
                  "6|Click the \"Quick Tip\" to Display a New Random Tip"}));
    EXPECT_EQ(slSelStr("SELECT COUNT(*) FROM licenses"), "0");
    EXPECT_EQ(slSelStr("SELECT COUNT(*) FROM Devices"), "0");
    EXPECT_TRUE(Dialogs().raised().empty());
    EXPECT_EQ(Log(), "");
}

// The settings row holds the paths exactly as they are, whatever characters
// they contain, and its fixed starting values.
TEST_F(SchemaTest, SettingsRowHoldsTheCurrentPathsAndItsStartingValues) {
    // The last two paths hold quotes and text shaped like an SQL statement. If they were run as
    // SQL, the insert would fail or tips would lose rows. The exact row and the count of six tips
    // show that neither happened.
    const struct {
        const char* name;
        std::string folder;
    } cases[] = {
        {"plain", "plain/"},
        {"single quote", "O'Brien's/"},
        {"quotes and a statement", "x'); DROP TABLE tips; --\"/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = Root() + c.folder;
        const std::string database = folder + "Korvane.db3";
        // create_directories returns true only when it creates the folder, so each case needs a
        // folder name not used before.
        ASSERT_TRUE(std::filesystem::create_directories(folder));
        App().currentDatabase = database;
        App().dataFolder = folder;
        ASSERT_EQ(slOpen(database, "CE0"), 0);

        ASSERT_EQ(CreateSchema(), 0);

        // The values run ID 1, pw empty, LastDB, StartMin 0, AutoSave 0, three 1s, dbFolder, and
        // so on through 16 columns. AutoSave is declared with default 1 yet holds 0, so the insert
        // writes its own values instead of relying on defaults.
        EXPECT_EQ(
            Rows("SELECT * FROM system"),
            (std::vector<std::string>{"1||" + database + "|0|0|1|1|1|" + folder + "|||0||||"}));
        // Rows shows NULL and empty text alike, so NULLs are checked separately.
        EXPECT_EQ(slSelStr("SELECT COUNT(*) FROM system WHERE pw IS NULL OR PORT IS NULL OR "
                           "Dflt_Name IS NULL OR ServerPW IS NULL"),
                  "0")
            << "text columns hold empty texts";
        EXPECT_EQ(slSelStr("SELECT COUNT(*) FROM tips"), "6");
        // The file is closed so that the next case opens its own new file.
        slClose();
    }
    EXPECT_TRUE(Dialogs().raised().empty());
    EXPECT_EQ(Log(), "");
}

// A file that already holds one of the tables: creation stops at that table,
// reports it once, undoes what it created and returns -1.
TEST_F(SchemaTest, ExistingTableStopsCreationWithOneReport) {
    const struct {
        const char* existing;
        std::vector<std::string> tablesAfter;
    } cases[] = {
        {"licenses", {"licenses"}},
        // The creation is one change: the tables made before the failure go again.
        {"Categories", {"Categories"}},
    };
    // Each case gets a new file: existing1.db3, existing2.db3.
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.existing);
        const std::string database = Root() + "existing" + std::to_string(++round) + ".db3";
        const std::string existing = c.existing;
        ASSERT_EQ(slOpen(database, "C"), 0);
        // The existing table has a different column and a row, so it can be told apart from the
        // one CreateSchema would make.
        ASSERT_EQ(slExe("CREATE TABLE " + existing + " (kept text)", "E"), 0);
        ASSERT_EQ(slExe("INSERT INTO " + existing + " VALUES ('old row')", "E"), 0);
        const std::string logBefore = Log();
        Dialogs().expectMessage("SQL Statement: CREATE TABLE " + existing + " (");

        EXPECT_EQ(CreateSchema(), -1);

        ASSERT_EQ(Dialogs().pending(), 0u);
        const DialogRecord& box = Dialogs().raised().back();
        // rfind(..., 0) == 0 is a starts-with test. The dialog starts with the engine's "already
        // exists" message, then CR LF, "SQL Statement: " and the failing CREATE.
        EXPECT_EQ(box.text.rfind("table " + existing +
                                     " already exists\r\nSQL Statement: "
                                     "CREATE TABLE " +
                                     existing + " (",
                                 0),
                  0u)
            << box.text;
        // Only the part of the log this case appended.
        const std::string added = Log().substr(logBefore.size());
        // The appended line starts with the time stamp the test expects, followed by the failing
        // CREATE statement.
        EXPECT_EQ(added.rfind("08-31-2014 : 10:15:30 - CREATE TABLE " + existing + " (", 0), 0u)
            << added;
        // The first CR LF is the last two characters, so exactly one line was appended.
        EXPECT_EQ(added.find("\r\n"), added.size() - 2) << "one line";
        // Only the pre-existing table is left. For Categories, the three tables created before it
        // are gone again.
        EXPECT_EQ(Rows("SELECT name FROM sqlite_master WHERE type = 'table' AND name <> "
                       "'sqlite_sequence' ORDER BY rowid"),
                  c.tablesAfter);
        // The old table and its row survive the failure.
        EXPECT_EQ(slSelStr("SELECT kept FROM " + existing), "old row");
        slClose();
    }
    // One dialog per case.
    EXPECT_EQ(Dialogs().raised().size(), 2u);
}

TEST_F(SchemaTest, UndefinedCategoryIsFoundOrAddedAgain) {
    OpenNewCatalogue();
    // In a new catalogue, "Undefined" is the first default category.
    EXPECT_EQ(GetUndefinedCategoryId(), 1);

    ASSERT_EQ(slExe("DELETE FROM Categories WHERE Description = 'Undefined'", "E"), 0);
    // The highest id used so far is 5, so the row added again gets 6. AUTOINCREMENT does not reuse
    // the deleted id 1.
    EXPECT_EQ(GetUndefinedCategoryId(), 6) << "added again with a new id";
    EXPECT_EQ(GetUndefinedCategoryId(), 6) << "and found from then on";
    EXPECT_EQ(Rows("SELECT Category_ID FROM Categories WHERE Description = 'Undefined'"),
              (std::vector<std::string>{"6"}));

    // Descriptions compare without case: a renamed entry still counts.
    ASSERT_EQ(slExe("UPDATE Categories SET Description = 'UNDEFINED' WHERE Category_ID = 6", "E"),
              0);
    // "UNDEFINED" still matches because the column compares without case. The count stays at 5, so
    // no further row was added.
    EXPECT_EQ(GetUndefinedCategoryId(), 6);
    EXPECT_EQ(slSelStr("SELECT COUNT(*) FROM Categories"), "5");
    EXPECT_TRUE(Dialogs().raised().empty());
}

TEST_F(SchemaTest, UndefinedCategoryWithoutCategoriesTableIsMinusOne) {
    ASSERT_EQ(slOpen(Database(), "C"), 0);
    ASSERT_EQ(slExe("CREATE TABLE other (x)", "E"), 0);
    // The set number the engine reports as unused is made sure to be closed, so the comparison
    // below shows that the call gave its result set back.
    const int freeSet = slGetUnusedSetNumber();
    slCloseSet(freeSet);

    // Without a Categories table, the result is -1, with no dialog and nothing in the log.
    EXPECT_EQ(GetUndefinedCategoryId(), -1);

    EXPECT_EQ(slGetUnusedSetNumber(), freeSet) << "the result set is given back";
    EXPECT_TRUE(Dialogs().raised().empty()) << "not reported";
    EXPECT_EQ(Log(), "");
}

}  // namespace
