// The four code lists of the Preferences window: filled from their tables,
// added to and deleted from at once, with the guard of each list.
#include <string>
#include <vector>

#include "catalogue/catalogue_fixture.h"
#include "preferences/preferences_window.h"

namespace {

// Short name for the Preferences form used throughout this file.
constexpr const char* kPrefs = kPreferencesForm;

// One code list: the ids of its list, text box, Add and Delete controls, plus the table and column
// its entries are stored in.
struct ListIds {
    const char* name;
    int list;
    int text;
    int add;
    int remove;
    const char* table;
    const char* column;
};

constexpr ListIds kKeyCodes = {"key codes",          prefid::kKeyCodeList,   prefid::kKeyCodeText,
                               prefid::kKeyCodeAdd,  prefid::kKeyCodeDelete, "KeyCodeTypes",
                               "KeyType_Description"};
constexpr ListIds kPayTypes = {"pay types",          prefid::kPayTypeList,   prefid::kPayTypeText,
                               prefid::kPayTypeAdd,  prefid::kPayTypeDelete, "PayCodeTypes",
                               "PayType_Description"};
constexpr ListIds kCategories = {
    "categories",         prefid::kCategoryList,   prefid::kCategoryText,
    prefid::kCategoryAdd, prefid::kCategoryDelete, "Categories",
    "Description"};
constexpr ListIds kDevices = {"devices",          prefid::kDeviceList,   prefid::kDeviceText,
                              prefid::kDeviceAdd, prefid::kDeviceDelete, "Devices",
                              "Description"};

// SetUp starts the program and opens the Preferences window through menu 9105; an ASSERT failure
// there ends the test before its body runs.
class CodeListsTest : public CatalogueTest {
  protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        Start();
        ASSERT_TRUE(user.menu(kMainForm, 9105));
        ASSERT_TRUE(EZ_ISFORM(kPrefs));
    }
    // Only the first cell of each row is kept, in the order the list shows.
    std::vector<std::string> Shown(const ListIds& ids) const {
        std::vector<std::string> rows;
        for (const auto& row : user.listRows(kPrefs, ids.list)) {
            rows.push_back(row[0]);
        }
        return rows;
    }
    static long long Count(const ListIds& ids, const std::string& text) {
        return RowsIn(ids.table, ids.column, text);
    }
    void Add(const ListIds& ids, const std::string& text) {
        ASSERT_TRUE(user.type(kPrefs, ids.text, text));
        ASSERT_TRUE(user.click(kPrefs, ids.add));
    }
    // Delete acts on the text typed into the box, not on a selected row.
    void Remove(const ListIds& ids, const std::string& text) {
        ASSERT_TRUE(user.type(kPrefs, ids.text, text));
        ASSERT_TRUE(user.click(kPrefs, ids.remove));
    }
    static std::string Id(const ListIds& ids, const char* idColumn, const std::string& text) {
        return IdOf(ids.table, idColumn, ids.column, text);
    }
};

// Pay types are listed sorted, key codes number five, and devices start empty. Clicking row 1
// copies "Cash" into the text box.
TEST_F(CodeListsTest, ListsAreFilledSortedFromTheirTables) {
    EXPECT_EQ(Shown(kPayTypes), (std::vector<std::string>{"Bitcoin", "Cash", "Credit Card",
                                                          "PayPal", "Purchase Order"}));
    EXPECT_EQ(Shown(kKeyCodes).size(), 5u);
    EXPECT_TRUE(Shown(kDevices).empty());
    ASSERT_TRUE(user.rowClick(kPrefs, kPayTypes.list, 1));
    EXPECT_EQ(user.text(kPrefs, kPayTypes.text), "Cash");
}

// existing is added first (skipped when empty); added says whether typed then makes one more row.
struct AddCase {
    ListIds ids;
    const char* existing;  // already there
    const char* typed;
    bool added;
};

TEST_F(CodeListsTest, AddingJoinsTheTableOnceAndEmptiesTheBox) {
    const AddCase cases[] = {
        {kPayTypes, "Cash", "cash", false},  // no regard to letter case
        {kCategories, "Games", "GAMES", false},
        {kKeyCodes, "Serial Number", "serial number", false},
        {kDevices, "Laptop", "laptop", true},  // devices compare exactly
        {kDevices, "Laptop", "Laptop", false},
        {kCategories, "", "   ", false},  // nothing typed
    };
    for (const AddCase& c : cases) {
        SCOPED_TRACE(std::string(c.ids.name) + " " + c.typed);
        // An empty existing string skips the first Add. The duplicate Laptop case relies on the
        // row left by the case before it.
        if (*c.existing) {
            Add(c.ids, c.existing);
        }
        // The row count is taken after existing is in, so only the typed value's effect is
        // measured.
        const std::size_t before = Shown(c.ids).size();
        Add(c.ids, c.typed);
        // The box is emptied whether the value was added or refused.
        EXPECT_EQ(user.text(kPrefs, c.ids.text), "");
        EXPECT_EQ(Shown(c.ids).size(), before + (c.added ? 1 : 0));
    }
    // No refusal, whether a duplicate or a blank, raises any message.
    EXPECT_TRUE(Dialogs().raised().empty());
}

TEST_F(CodeListsTest, ADescriptionWithQuotesIsAddedUsedAndDeleted) {
    const std::string text = "Bob's \"Best\" Store";
    Add(kPayTypes, text);
    // The description is written with a doubled apostrophe, the way it must appear inside an SQL
    // string literal.
    ASSERT_EQ(Count(kPayTypes, "Bob''s \"Best\" Store"), 1);
    const std::string id = slSelStr(
        "SELECT PayType_ID FROM PayCodeTypes WHERE PayType_Description = 'Bob''s \"Best\" Store'");
    const long long swid = AddLicence({{"title", "Used"}, {"PaymentType_ID", id}});
    // Refused while a licence uses it; once that licence is deleted, the same Delete succeeds and
    // the queued answer is used.
    Dialogs().expectMessage("Unable to Delete", "There are licenses that use this Payment Code", 1);
    Remove(kPayTypes, text);
    EXPECT_EQ(Count(kPayTypes, "Bob''s \"Best\" Store"), 1);
    slExe("DELETE FROM licenses WHERE SWID = " + std::to_string(swid));
    Remove(kPayTypes, text);
    EXPECT_EQ(Count(kPayTypes, "Bob''s \"Best\" Store"), 0);
    EXPECT_EQ(Dialogs().pending(), 0u);
}

// Use in the third key slot alone still blocks the delete.
TEST_F(CodeListsTest, AKeyCodeUsedOnlyInTheThirdSlotIsRefused) {
    const std::string id = Id(kKeyCodes, "KeyType_ID", "Activation Code");
    AddLicence({{"title", "T"}, {"KeyType3_ID", id}});
    Dialogs().expectMessage("Unable to Delete", "There are licenses that use this keycode", 1);
    Remove(kKeyCodes, "Activation Code");
    EXPECT_EQ(Count(kKeyCodes, "Activation Code"), 1);
    // Unused, it goes, and the main window's key boxes no longer offer it.
    Remove(kKeyCodes, "Previous Key");
    EXPECT_EQ(Count(kKeyCodes, "Previous Key"), 0);
    // -1 from EZ_FINDITEM means the main window's first key box no longer has the deleted entry.
    EXPECT_EQ(EZ_FINDITEM(kMainForm, mainid::kKeyType1, "Previous Key"), -1);
}

TEST_F(CodeListsTest, ACategoryInUseIsConvertedToUndefinedOrKept) {
    const std::string games = Id(kCategories, "Category_ID", "Games");
    const long long swid = AddLicence({{"title", "Chess"}, {"CategoryID", games}});
    // Answer -1 is the question closed, taken as Cancel: the category and the licence's link stay.
    Dialogs().expectMessage("Convert Existing Records?", -1);  // closed: Cancel
    Remove(kCategories, "Games");
    EXPECT_EQ(Count(kCategories, "Games"), 1);
    EXPECT_EQ(Stored(swid, "CategoryID"), games);

    // "Undefined" was deleted before: the Convert creates it again.
    Remove(kCategories, "Undefined");
    ASSERT_EQ(Count(kCategories, "Undefined"), 0);
    // Converting while "Undefined" is missing creates it again and moves the licence to it; the
    // main list's column 2 then shows "Undefined".
    Dialogs().expectMessage("Convert Existing Records?", 1);  // Convert
    Remove(kCategories, "Games");
    EXPECT_EQ(Count(kCategories, "Games"), 0);
    EXPECT_EQ(Stored(swid, "CategoryID"), Id(kCategories, "Category_ID", "Undefined"));
    EXPECT_EQ(ListColumn(2), std::vector<std::string>{"Undefined"});

    // "Undefined" itself cannot give its records away.
    Dialogs().expectMessage("Convert Existing Records?", 1);
    Dialogs().expectMessage("Unable to Delete", "'Undefined' takes the records", 1);
    Remove(kCategories, "Undefined");
    EXPECT_EQ(Count(kCategories, "Undefined"), 1);
    EXPECT_EQ(Stored(swid, "CategoryID"), Id(kCategories, "Category_ID", "Undefined"));
    EXPECT_EQ(Dialogs().pending(), 0u);
}

// Answer 0 keeps a device in use and answer 1 deletes it. The licence keeps the device's name
// text, since it stores the name itself.
TEST_F(CodeListsTest, ADeviceInUseIsDeletedOnlyAfterYesAndLicencesKeepItsName) {
    Add(kDevices, "DESK-7");
    const long long swid = AddLicence({{"title", "T"}, {"InstOnDevice", "DESK-7"}});
    Dialogs().expectMessage("Confirm Delete", "assigned to this Device", 0);
    Remove(kDevices, "DESK-7");
    EXPECT_EQ(Count(kDevices, "DESK-7"), 1);
    Dialogs().expectMessage("Confirm Delete", "assigned to this Device", 1);
    Remove(kDevices, "DESK-7");
    EXPECT_EQ(Count(kDevices, "DESK-7"), 0);
    EXPECT_EQ(Stored(swid, "InstOnDevice"), "DESK-7");
    EXPECT_TRUE(Shown(kDevices).empty());
}

}  // namespace
