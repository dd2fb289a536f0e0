// The loaders of the three code tables and the key-type boxes of the main window.
#include <string>
#include <vector>

#include "base/sql_error_log.h"
#include "catalogue/detail_lists.h"
#include "catalogue/main_window.h"
#include "db/code_lists.h"
#include "db/engine/sl.h"
#include "support/program_fixture.h"
#include "ui/ez.h"

namespace {

using Names = std::vector<std::string>;

// load fills names from index 1 and returns the number of names it wrote. statement is the exact
// SQL expected in the dialog and the log.
struct LoaderCase {
    const char* table;
    int (*load)(Names&);
    const char* statement;
    const char* addLowerCase;  // an entry in small letters
    Names sorted;              // the defaults with that entry, in the order loaded
};

// Each table starts with five default rows, and one lower-case entry is added. The expected order
// ignores case, so "product key" sorts between "Previous Key" and "Registered Email", and "apps"
// comes after "Applications".
const LoaderCase kLoaders[] = {
    {"KeyCodeTypes",
     LoadKeyCodeTypeNames,
     "SELECT * FROM KeyCodeTypes ORDER BY KeyType_Description",
     "INSERT INTO KeyCodeTypes (KeyType_Description) VALUES ('product key')",
     {"Activation Code", "Previous Key", "product key", "Registered Email", "Registered Name",
      "Serial Number"}},
    {"PayCodeTypes",
     LoadPaymentTypeNames,
     "SELECT * FROM PayCodeTypes ORDER BY PayType_Description",
     "INSERT INTO PayCodeTypes (PayType_Description) VALUES ('cheque')",
     {"Bitcoin", "Cash", "cheque", "Credit Card", "PayPal", "Purchase Order"}},
    {"Categories",
     LoadCategoryNames,
     "SELECT * FROM Categories ORDER BY Description",
     "INSERT INTO Categories (Description) VALUES ('apps')",
     {"Applications", "apps", "Games", "Multi-Media", "Undefined", "Utilities"}},
};

// Reads every item of the main window's combo box id, in order.
Names ComboItems(int id) {
    Names items;
    for (int i = 0; i < EZ_GETITEMCOUNT(kMainForm, id); ++i) {
        items.push_back(EZ_GETITEMTEXT(kMainForm, id, i));
    }
    return items;
}

class CodeListsTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // The program is started, so a catalogue is open with its default code tables.
        StartProgram();
        ASSERT_TRUE(slIsOpen());
    }

    // An ASSERT inside this void helper returns only from the helper; the test goes on after a
    // failure here.
    static void Execute(const std::string& statement) {
        ASSERT_EQ(slExe(statement, "E"), 0) << statement << ": " << slGetError();
    }

    // The program keeps the settings row's result set open, and SQLite refuses to
    // drop a table while any read is under way.
    static void DropTable(const std::string& table) {
        slCloseSet(5);
        Execute("DROP TABLE " + table);
    }

    // The whole SQL error log of the work folder.
    std::string Log() const { return ReadFile(WorkFolder() + kSqlLogFile); }
};

// The entries are added table by table within one program run. Each load returns 6 and leaves
// index 0 as it was, so the vector holds 7 entries.
TEST_F(CodeListsTest, NamesComeSortedWithoutRegardToCase) {
    for (const auto& c : kLoaders) {
        SCOPED_TRACE(c.table);
        Execute(c.addLowerCase);
        Names names;
        ASSERT_EQ(c.load(names), static_cast<int>(c.sorted.size()));
        ASSERT_EQ(names.size(), c.sorted.size() + 1) << "filled from index 1";
        EXPECT_EQ(Names(names.begin() + 1, names.end()), c.sorted);
    }
    EXPECT_TRUE(Dialogs().raised().empty());
}

// The vector is pre-sized to 10. A load of the five defaults writes only entries 1 to 5: entry 0
// and entries 6 to 9 keep "earlier", and the size stays 10.
TEST_F(CodeListsTest, EntriesBeyondAShorterLoadStayAsTheyWere) {
    for (const auto& c : kLoaders) {
        SCOPED_TRACE(c.table);
        Names names(10, "earlier");
        ASSERT_EQ(c.load(names), 5);
        ASSERT_EQ(names.size(), 10u);
        EXPECT_EQ(names[0], "earlier");
        for (size_t i = 1; i <= 5; ++i) {
            EXPECT_NE(names[i], "earlier") << i;
        }
        for (size_t i = 6; i < names.size(); ++i) {
            EXPECT_EQ(names[i], "earlier") << i;
        }
    }
}

// An empty table returns 0 and writes nothing. Even an empty vector gets no slot at index 0.
TEST_F(CodeListsTest, AnEmptyTableLoadsNothing) {
    Execute("DELETE FROM Categories");
    Names names = {"", "kept 1", "kept 2"};
    EXPECT_EQ(LoadCategoryNames(names), 0);
    EXPECT_EQ(names, (Names{"", "kept 1", "kept 2"}));
    Names empty;
    EXPECT_EQ(LoadCategoryNames(empty), 0);
    EXPECT_TRUE(empty.empty());
    EXPECT_TRUE(Dialogs().raised().empty());
}

// Each missing table gives one dialog containing "no such table" and exactly one log line, which
// ends with the statement and CR LF. The names are left as they were. After the loop, three
// dialogs have been raised, one per table.
TEST_F(CodeListsTest, AMissingTableIsReportedOnceAndLoadsNothing) {
    for (const auto& c : kLoaders) {
        SCOPED_TRACE(c.table);
        DropTable(c.table);
        const std::string logBefore = Log();
        Dialogs().expectMessage(c.statement, 1);
        Names names = {"", "kept"};
        EXPECT_EQ(c.load(names), 0);
        EXPECT_EQ(names, (Names{"", "kept"}));
        // No expected message is still waiting, so the dialog was actually raised.
        ASSERT_EQ(Dialogs().pending(), 0u);
        const DialogRecord& shown = Dialogs().raised().back();
        EXPECT_NE(shown.text.find("no such table"), std::string::npos) << shown.text;
        EXPECT_EQ(Log(), logBefore + "08-31-2014 : 10:15:30 - " + c.statement + "\r\n");
    }
    EXPECT_EQ(Dialogs().raised().size(), 3u);
}

// All three key-type boxes get the same case-insensitive sorted list.
TEST_F(CodeListsTest, KeyTypeBoxesListTheTypesSorted) {
    Execute("INSERT INTO KeyCodeTypes (KeyType_Description) VALUES ('product key')");
    FillKeyCodeTypeCombos();
    for (int box : {mainid::kKeyType1, mainid::kKeyType2, mainid::kKeyType3}) {
        EXPECT_EQ(ComboItems(box), kLoaders[0].sorted) << box;
    }
    EXPECT_TRUE(Dialogs().raised().empty());
}

// The boxes start with the five default types. A failed refill raises one dialog and adds only its
// log line, and every box keeps its earlier items.
TEST_F(CodeListsTest, KeyTypeBoxesKeepTheirItemsWhenTheTableIsGone) {
    const Names before = ComboItems(mainid::kKeyType1);
    ASSERT_EQ(before.size(), 5u);
    DropTable("KeyCodeTypes");

    Dialogs().expectMessage("SELECT * FROM KeyCodeTypes ORDER BY KeyType_Description", 1);
    FillKeyCodeTypeCombos();

    EXPECT_EQ(Dialogs().raised().size(), 1u);
    EXPECT_EQ(Log(),
              "08-31-2014 : 10:15:30 - SELECT * FROM KeyCodeTypes ORDER BY "
              "KeyType_Description\r\n");
    for (int box : {mainid::kKeyType1, mainid::kKeyType2, mainid::kKeyType3}) {
        EXPECT_EQ(ComboItems(box), before) << box;
    }
}

}  // namespace
