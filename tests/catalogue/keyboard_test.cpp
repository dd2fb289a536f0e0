// The main window's keys, pressed as real key events: each runs the same
// command as the mouse, with the same checks and questions.
#include <string>

#include "catalogue_fixture.h"

namespace {

// Fixture for the key tests. Each test starts the program on a fresh catalogue holding two
// licences, so every count below starts from 2.
class KeyboardTest : public CatalogueTest {
  protected:
    // Start() runs only after the base SetUp has prepared the catalogue. AddLicence returns the
    // stored record's id, which is kept in alpha and beta so tests can compare it with list slots
    // and read columns back through Stored.
    void SetUp() override {
        CatalogueTest::SetUp();
        Start();
        alpha = AddLicence({{"title", "Alpha Editor"}, {"copy", "1"}, {"version", "1.0"}});
        beta = AddLicence({{"title", "Beta Backup"}, {"copy", "1"}, {"version", "2.0"}});
    }
    // Delivers the key chord to control id on the main form, as a real key event. It returns false
    // when the key could not be delivered, so tests wrap it in ASSERT_TRUE.
    bool Key(int id, const std::string& keys) { return user.key(kMainForm, id, keys); }
    // Returns the id of the control holding the keyboard focus, so it can be compared with the
    // mainid constants.
    static int Focus() { return EZ_GETFOCUS(kMainForm); }

    long long alpha = 0;
    long long beta = 0;
};

TEST_F(KeyboardTest, CtrlNStartsANewLicenceAsAddDoes) {
    // The answer is queued before the key is pressed, because the input question is raised while
    // the key is being handled.
    Dialogs().expectInput("Gamma Graph");
    ASSERT_TRUE(Key(mainid::kLicenceList, "Ctrl+N"));
    const auto asked = Dialogs().raisedOf(DialogKind::Input);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "Creating a New License Record");
    // Right after Ctrl+N the shown-record slot holds -99 rather than a stored id, and the title
    // box already holds the typed answer.
    EXPECT_EQ(Slot(mainslot::kShownRecord), -99);
    EXPECT_EQ(Text(mainid::kTitle), "Gamma Graph");
    // Cancelling the question leaves the list page, as with the mouse.
    ASSERT_TRUE(Key(mainid::kTitle, "Ctrl+S"));  // stores Gamma Graph
    // With the answer cancelled, this second Ctrl+N adds no record and leaves the list page (tab
    // 1). The count is 3: the two licences from SetUp plus Gamma Graph, stored by the Ctrl+S
    // above.
    Dialogs().expectInputCancel();
    ASSERT_TRUE(Key(mainid::kLicenceList, "Ctrl+N"));
    EXPECT_EQ(Tab(), 1);
    EXPECT_EQ(LicenceCount(), 3);
}

TEST_F(KeyboardTest, CtrlSSavesTheShownRecordFromInsideABox) {
    OpenTitle("Alpha Editor");
    ASSERT_TRUE(user.type(kMainForm, mainid::kVersion, "1.5"));
    // Ctrl+S is pressed while the cursor is still in the version box, not the list. The save takes
    // the typed value without the box having to lose focus first.
    ASSERT_TRUE(Key(mainid::kVersion, "Ctrl+S"));
    EXPECT_EQ(Stored(alpha, "version"), "1.5");
    // Part 2 of the status bar carries the save message.
    EXPECT_EQ(Status(2), "Record Saved");
    // With no record shown there is nothing to save: no question, no row.
    ASSERT_TRUE(Key(mainid::kLicenceList, "Ctrl+S"));
    // The list page has no shown record, so Ctrl+S there adds nothing and the count stays at the
    // two from SetUp.
    EXPECT_EQ(LicenceCount(), 2);
}

TEST_F(KeyboardTest, CtrlFPutsTheCursorInTheSearchBoxFromAnyPage) {
    OpenTitle("Beta Backup");
    ASSERT_EQ(Tab(), 2);
    // Pressed on the detail page (tab 2). The key switches to the list page and moves the focus
    // into the search box, which must also be visible to take typing.
    ASSERT_TRUE(Key(mainid::kVersion, "Ctrl+F"));
    EXPECT_EQ(Tab(), 1);
    EXPECT_EQ(Focus(), mainid::kSearchText);
    EXPECT_TRUE(EZ_ISVISIBLE(kMainForm, mainid::kSearchText));
}

TEST_F(KeyboardTest, ReturnInTheSearchBoxRunsTheSearch) {
    ASSERT_TRUE(user.type(kMainForm, mainid::kSearchText, "backup"));
    ASSERT_TRUE(Key(mainid::kSearchText, "Return"));
    // One hit gives the singular "match" together with the searched text. A blank-only search
    // gives the plain title count instead.
    EXPECT_EQ(Status(1), "1 match for 'backup'");
    EXPECT_EQ(ListColumn(0), (std::vector<std::string>{"Beta Backup"}));
    // Blanks only: as clicking the button, the whole list comes back.
    ASSERT_TRUE(user.type(kMainForm, mainid::kSearchText, "  "));
    // Enter behaves like Return.
    ASSERT_TRUE(Key(mainid::kSearchText, "Enter"));
    EXPECT_EQ(Status(1), "2 Titles Found");
}

TEST_F(KeyboardTest, ReturnOnAListRowOpensIt) {
    const int row = RowOf("Beta Backup");
    // The row is selected programmatically, not clicked, so Return acts on the list's selection.
    EZ_LVSELECT(kMainForm, mainid::kLicenceList, row, true);
    ASSERT_TRUE(Key(mainid::kLicenceList, "Return"));
    EXPECT_EQ(Tab(), 2);
    // Opening puts beta's id in the shown-record slot, the same as a row click.
    EXPECT_EQ(Slot(mainslot::kShownRecord), beta);
    EXPECT_EQ(Text(mainid::kTitle), "Beta Backup");
}

TEST_F(KeyboardTest, DeleteInTheListAsksAsTheToolbarDoes) {
    EZ_LVSELECT(kMainForm, mainid::kLicenceList, RowOf("Alpha Editor"), true);
    // Each queued message is used by one Delete. The refusal here must leave both licences in
    // place.
    Dialogs().expectMessage("Confirm License Removal", "Alpha Editor ?", 2);  // No
    ASSERT_TRUE(Key(mainid::kLicenceList, "Delete"));
    EXPECT_EQ(LicenceCount(), 2);
    // The selection is set again before the second Delete, so the key acts on Alpha Editor once
    // more.
    EZ_LVSELECT(kMainForm, mainid::kLicenceList, RowOf("Alpha Editor"), true);
    Dialogs().expectMessage("Confirm License Removal", "Alpha Editor ?", 1);  // Yes
    ASSERT_TRUE(Key(mainid::kLicenceList, "Delete"));
    EXPECT_EQ(LicenceCount(), 1);
    // Once the licence is removed, reading its title back gives an empty string.
    EXPECT_EQ(Stored(alpha, "title"), "");
    // In a text box the key edits the text and deletes no licence.
    EZ_LVSELECT(kMainForm, mainid::kLicenceList, RowOf("Beta Backup"), true);
    ASSERT_TRUE(user.type(kMainForm, mainid::kSearchText, "x"));
    ASSERT_TRUE(Key(mainid::kSearchText, "Delete"));
    EXPECT_EQ(LicenceCount(), 1);
    // Only the two questions from the list Deletes were raised. The Delete in the search box
    // raised none.
    EXPECT_EQ(Dialogs().raisedOf(DialogKind::Message).size(), 2u);
}

TEST_F(KeyboardTest, F1OpensHelpAndEscapeClosesSecondaryWindowsOnly) {
    // helpPages records every help page opened. F1 on the list opens just the index page.
    ASSERT_TRUE(Key(mainid::kLicenceList, "F1"));
    ASSERT_EQ(Dialogs().helpPages().size(), 1u);
    EXPECT_EQ(Dialogs().helpPages()[0], "qrc:/help/index.html");

    ASSERT_TRUE(user.menu(kMainForm, 9225));  // About
    ASSERT_TRUE(EZ_ISFORM("SPLASH"));
    // Escape goes to the SPLASH form itself (control 0) and closes that secondary window.
    ASSERT_TRUE(user.key("SPLASH", 0, "Escape"));
    EXPECT_FALSE(EZ_ISFORM("SPLASH"));
    ASSERT_TRUE(Key(mainid::kLicenceList, "Escape"));
    EXPECT_TRUE(EZ_ISFORM(kMainForm)) << "the main window stays";
}

TEST_F(KeyboardTest, KeysThatNeedACatalogueRefuseWithoutOne) {
    // Closing the connection and clearing currentDatabase leaves the program with no catalogue.
    // Ctrl+N then only shows the "No Database Open" message and never asks for a title.
    slClose();
    App().currentDatabase.clear();
    Dialogs().expectMessage("No Database Open", 1);
    ASSERT_TRUE(Key(mainid::kLicenceList, "Ctrl+N"));
    EXPECT_EQ(Dialogs().raisedOf(DialogKind::Input).size(), 0u);
}

// After a new licence is saved the list selects it, not the row that was
// selected before.
TEST_F(KeyboardTest, TheSavedNewLicenceIsTheSelectedRow) {
    // A third licence, Zulu Zip, sorts last, so the list holds three rows before the new title
    // arrives.
    AddLicence({{"title", "Zulu Zip"}, {"copy", "1"}});
    // Beta's row is selected before Add. The test can then show that the selection moves to the
    // new row rather than staying on the old one.
    OpenTitle("Beta Backup");  // row 1 is the one clicked
    // Picks the list page (tab index 0) again before pressing Add.
    ASSERT_TRUE(user.pick(kMainForm, mainid::kTabs, 0));
    Dialogs().expectInput("Aardvark Audio");
    PressAdd();
    PressSave();
    // EZ_LVNEXTSELECTED from -1 gives the first selected row. Called again from that row it must
    // return -1, which proves there is a single selection.
    const int selected = EZ_LVNEXTSELECTED(kMainForm, mainid::kLicenceList, -1);
    ASSERT_GE(selected, 0);
    EXPECT_EQ(EZ_LVGETCELL(kMainForm, mainid::kLicenceList, selected, 0), "Aardvark Audio");
    EXPECT_EQ(EZ_LVNEXTSELECTED(kMainForm, mainid::kLicenceList, selected), -1);
    // kLastRow follows the selection to the new row's index.
    EXPECT_EQ(Slot(mainslot::kLastRow), selected);
    // Saving a title that sorts elsewhere keeps that licence selected too.
    OpenTitle("Alpha Editor");
    // The rename makes the title sort after every other one, so the row moves. It is then
    // identified by its hidden swid rather than by a row index.
    ASSERT_TRUE(user.type(kMainForm, mainid::kTitle, "Zz Alpha Editor"));
    PressSave();
    const int moved = EZ_LVNEXTSELECTED(kMainForm, mainid::kLicenceList, -1);
    ASSERT_GE(moved, 0);
    EXPECT_EQ(EZ_LVGETHIDDEN(kMainForm, mainid::kLicenceList, moved), alpha);
}

TEST_F(KeyboardTest, TheExpiryDateTakesTypedDigits) {
    OpenTitle("Alpha Editor");
    // Expires is checked first, so the date box is in use.
    ASSERT_TRUE(user.check(kMainForm, mainid::kExpires, true));
    // 20200101 is only a starting value, to be overwritten by the typed digits.
    ASSERT_TRUE(user.setDate(kMainForm, mainid::kExpireDate, "20200101"));
    ASSERT_TRUE(user.focus(kMainForm, mainid::kExpireDate));
    // Runs pending events so the focus change takes effect before any key arrives.
    EZ_DOEVENTS(1);
    // The digits are typed as month, day, year (12, 25, 2026) and the box holds the date as
    // YYYYMMDD, so the result read back is 20261225.
    for (const char* key : {"1", "2", "2", "5", "2", "0", "2", "6"}) {
        ASSERT_TRUE(Key(mainid::kExpireDate, key));
    }
    EXPECT_EQ(EZ_GETDATE(kMainForm, mainid::kExpireDate), "20261225");
    // Typing into the date marks the record Not-Saved before Ctrl+S stores it.
    EXPECT_EQ(Status(2), "Not-Saved");
    ASSERT_TRUE(Key(mainid::kExpireDate, "Ctrl+S"));
    EXPECT_EQ(Stored(alpha, "ExpireDate"), "20261225");
}

}  // namespace
