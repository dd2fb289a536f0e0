// What is typed or stored is never lost or altered by the main window: a
// cancelled Add, the copy number, quotes and other tricky texts, records
// saved untouched, edits that must be guarded, the guard's Escape and failed
// saves, the category filter after a save, and a record deleted meanwhile.
#include <string>

#include "catalogue/catalogue_fixture.h"
#include "protection/code_cipher.h"

namespace {

using namespace mainid;

// Fixture that starts the program before every test with whatever Password() returns, so a
// subclass can rerun the same steps on a protected catalogue.
class DataSafetyTest : public CatalogueTest {
  protected:
    // The base SetUp runs first, then Start. Password() is virtual and SetUp runs after
    // construction, so an override such as TrickyTextTest's is the one called here.
    void SetUp() override {
        CatalogueTest::SetUp();
        Start(Password());
    }
    // An empty password starts the catalogue unprotected.
    virtual std::string Password() const { return ""; }

    // An ASSERT inside this void helper only leaves the helper. The calling test goes on after a
    // failed type, with the failure still recorded.
    void Type(int id, const std::string& text) { ASSERT_TRUE(user.type(kMainForm, id, text)); }
    // The registration code as the user sees it.
    static std::string PlainCode(long long swid) {
        // Without a password the stored RegKey is the code as typed. With one, it is deciphered
        // under the current password first.
        const std::string stored = Stored(swid, "RegKey");
        return CurrentPassword().empty() ? stored : DecipherText(stored, CurrentPassword());
    }
};

// Cancelling the title prompt of Add must detach the page from Alpha. The next save must then
// create a record and leave Alpha alone.
TEST_F(DataSafetyTest, ACancelledAddLeavesTheRecordShownBefore) {
    const long long alpha = AddLicence({{"title", "Alpha"}, {"RegKey", "KEEP-ME"}, {"copy", "1"}});
    OpenTitle("Alpha");
    // Dialog answers are queued before the action that raises them, and each one is consumed in
    // order.
    Dialogs().expectInputCancel();
    PressAdd();
    // Zero means no record is on the page, so a later save cannot update Alpha.
    EXPECT_EQ(Slot(mainslot::kShownRecord), 0);

    ASSERT_TRUE(user.pick(kMainForm, kTabs, 1));
    Type(kRegKey, "NEW-CODE");
    // The save asks for a title; "Fresh" makes it a second record, so there are two licences in
    // all.
    Dialogs().expectInput("Fresh");
    PressSave();

    EXPECT_EQ(Stored(alpha, "title"), "Alpha");
    EXPECT_EQ(Stored(alpha, "RegKey"), "KEEP-ME");
    EXPECT_EQ(LicenceCount(), 2);
    EXPECT_EQ(Number("SELECT count(*) FROM licenses WHERE title = 'Fresh' AND RegKey = "
                     "'NEW-CODE'"),
              1);
}

// A new record gets copy 1 whatever copy the record shown before it had. Later saves must not take
// a copy number from another record.
TEST_F(DataSafetyTest, TheCopyNumberBelongsToTheRecordOnThePage) {
    const long long third = AddLicence({{"title", "Office"}, {"copy", "3"}});
    OpenTitle("Office");
    Dialogs().expectInput("Fresh");
    PressAdd();
    Type(kVersion, "1.0");
    PressSave();
    const long long fresh = Number("SELECT SWID FROM licenses WHERE title = 'Fresh'");
    // Checked first so that the Stored reads below refer to a real record.
    ASSERT_GT(fresh, 0);
    EXPECT_EQ(Stored(fresh, "copy"), "1");

    // Edited again straight after its first save, without opening it anew.
    ASSERT_TRUE(user.pick(kMainForm, kTabs, 1));
    Type(kVersion, "2.0");
    PressSave();
    // After the first save the page holds Fresh's SWID, so this second save updates that record
    // and its copy stays 1.
    EXPECT_EQ(Stored(fresh, "copy"), "1");
    EXPECT_EQ(Stored(fresh, "version"), "2.0");

    OpenTitle("Office");
    Type(kVersion, "3.0");
    PressSave();
    // Reopening Office and saving keeps its own copy 3.
    EXPECT_EQ(Stored(third, "copy"), "3");
}

TEST_F(DataSafetyTest, EditsOfEveryFieldAreGuarded) {
    AddTitle("Alpha");
    AddTitle("Beta");
    const struct {
        const char* what;
        int tab;  // 1 detail, 2 notes (driver tab index)
        std::function<bool(Driver&)> edit;
    } cases[] = {
        {"title", 1, [](Driver& d) { return d.type(kMainForm, kTitle, "Alpha Pro"); }},
        {"download address", 1,
         [](Driver& d) { return d.type(kMainForm, kDownloadUrl, "dl.example"); }},
        {"expiry check box", 1, [](Driver& d) { return d.check(kMainForm, kExpires, true); }},
        {"notes", 2, [](Driver& d) { return d.type(kMainForm, kNotes, "a note"); }},
    };
    // In each case one field of Alpha is edited, which must raise the unsaved flag and the
    // "Not-Saved" status. Opening Beta must then raise the guard.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OpenTitle("Alpha");
        // Answering No in the previous case dropped that edit, so each case starts with the flag
        // at 0.
        ASSERT_EQ(Slot(mainslot::kUnsaved), 0);
        ASSERT_TRUE(user.pick(kMainForm, kTabs, c.tab));
        ASSERT_TRUE(c.edit(user));
        EXPECT_EQ(Slot(mainslot::kUnsaved), 1);
        EXPECT_EQ(Status(2), "Not-Saved");
        // Another row asks first; No drops the edit.
        Dialogs().expectMessage("Save Changes First", 0);
        OpenTitle("Beta");
        // Nothing left queued shows the guard really appeared and took the answer.
        EXPECT_EQ(Dialogs().pending(), 0u);
    }
}

// Escape (-1) at the guard must cancel the move and keep the page, its edits and the unsaved flag.
// Yes (1) saves and then closes.
TEST_F(DataSafetyTest, EscapeAtTheGuardStaysWithTheEdits) {
    const long long alpha = AddTitle("Alpha");
    AddTitle("Beta");
    OpenTitle("Alpha");
    Type(kVersion, "5.5");

    Dialogs().expectMessage("Save Changes First", -1);
    OpenTitle("Beta");
    EXPECT_EQ(Slot(mainslot::kShownRecord), alpha);
    EXPECT_EQ(Text(kTitle), "Alpha");
    EXPECT_EQ(Text(kVersion), "5.5");
    EXPECT_EQ(Slot(mainslot::kUnsaved), 1);

    // The close box too: Escape keeps the window and the edits.
    Dialogs().expectMessage("Save Changes First", -1);
    ASSERT_TRUE(user.closeWindow(kMainForm));
    // closeWindow reports success, but the form still exists because Escape kept it.
    ASSERT_TRUE(EZ_ISFORM(kMainForm));
    EXPECT_EQ(Text(kVersion), "5.5");
    // Nothing was written while the edit was only kept on the page.
    EXPECT_EQ(Stored(alpha, "version"), "");

    // Yes then saves and closes.
    Dialogs().expectMessage("Save Changes First", 1);
    ASSERT_TRUE(user.closeWindow(kMainForm));
    EXPECT_FALSE(EZ_ISFORM(kMainForm));
    EXPECT_EQ(Stored(alpha, "version"), "5.5");
}

// The impossible purchase date makes the save fail. The program must then ask before closing, and
// only a Yes to "Close anyway" closes without storing anything.
TEST_F(DataSafetyTest, AFailedSaveOnCloseAsksBeforeTheEditsAreLost) {
    const long long alpha = AddTitle("Alpha");
    OpenTitle("Alpha");
    Type(kVersion, "6.0");
    Type(kPurchaseDate, "99/99/2014");
    // Both No (0) and Escape (-1) at the last question must keep the window and the typed version.
    for (int closeAnyway : {0, -1}) {
        Dialogs().expectMessage("Save Changes First", 1);
        Dialogs().expectMessage("Invalid Date Entered", 1);
        Dialogs().expectMessage("Record Not Saved", "Close anyway and lose the changes?",
                                closeAnyway);
        ASSERT_TRUE(user.menu(kMainForm, 9050));  // E&xit
        ASSERT_TRUE(EZ_ISFORM(kMainForm)) << closeAnyway;
        EXPECT_EQ(Text(kVersion), "6.0");
    }
    Dialogs().expectMessage("Save Changes First", 1);
    Dialogs().expectMessage("Invalid Date Entered", 1);
    Dialogs().expectMessage("Record Not Saved", "Close anyway", 1);
    ASSERT_TRUE(user.closeWindow(kMainForm));
    EXPECT_FALSE(EZ_ISFORM(kMainForm));
    // The window closed, but the failed save left the stored version empty.
    EXPECT_EQ(Stored(alpha, "version"), "");
}

// With AutoSave on, leaving an untitled page asks for a title. Cancelling that and answering Yes
// to "Discard" moves to Alpha without adding a record.
TEST_F(DataSafetyTest, WithAutoSaveAnUntitledPageCanStillBeDropped) {
    App().settings.AutoSave = 1;
    AddTitle("Alpha");
    Dialogs().expectInputCancel();
    PressAdd();
    ASSERT_TRUE(user.pick(kMainForm, kTabs, 1));
    Type(kVersion, "1.0");
    Dialogs().expectInputCancel();
    Dialogs().expectMessage("Record Not Saved", "Discard the changes?", 1);
    OpenTitle("Alpha");
    EXPECT_EQ(Text(kTitle), "Alpha");
    EXPECT_EQ(LicenceCount(), 1);
}

// A save that adds a category sorting first can move the filter's entries. The filter must keep
// the same category text and not the same position.
TEST_F(DataSafetyTest, TheFilterKeepsItsCategoryWhenASaveAddsOneBeforeIt) {
    AddLicence({{"title", "Alpha"}, {"CategoryID", "2"}, {"copy", "1"}});
    // The text at position 2 is remembered and compared after the save.
    const std::string filter = EZ_GETITEMTEXT(kMainForm, kCategoryFilter, 2);
    ASSERT_FALSE(filter.empty());
    ASSERT_TRUE(user.pick(kMainForm, kCategoryFilter, 2));
    ASSERT_EQ(ListColumn(0), std::vector<std::string>{"Alpha"});
    OpenTitle("Alpha");
    // A new category that sorts before every other one.
    Type(kCategory, "AAA First");
    PressSave();
    // Makes sure the save really added the category, so the check below is meaningful.
    ASSERT_FALSE(IdOf("Categories", "Category_ID", "Description", "AAA First").empty());
    EXPECT_EQ(Text(kCategoryFilter), filter);
    EXPECT_EQ(Status(2), "Record Saved");
}

// When the open record is deleted behind the window, the update must report it. It must not
// re-insert the record, and the typed edits and unsaved flag stay on the page.
TEST_F(DataSafetyTest, AnUpdateOfARecordDeletedMeanwhileIsReported) {
    const long long alpha = AddTitle("Alpha");
    OpenTitle("Alpha");
    Type(kVersion, "7.0");
    // Deleted straight in the database, so the window still shows the record.
    ASSERT_EQ(slExe("DELETE FROM licenses WHERE SWID = " + std::to_string(alpha), "E"), 0);
    Dialogs().expectMessage("Record Not Saved", "no longer in the catalogue", 1);
    PressSave();
    EXPECT_EQ(Dialogs().pending(), 0u);
    EXPECT_EQ(LicenceCount(), 0);
    EXPECT_EQ(Text(kVersion), "7.0");
    EXPECT_EQ(Slot(mainslot::kUnsaved), 1);
    EXPECT_NE(Status(2), "Record Saved");
}

// Texts that must come back byte for byte through the page.
struct TrickyText {
    const char* name;
    std::string text;
};

// Quotes, and % and _ (wildcards in SQL LIKE), test quoting and escaping. The others cover
// multi-byte text, a 5000-character value and the empty text.
std::vector<TrickyText> TrickyTexts() {
    return {
        {"quotes", "AB'C \"D\" `E`"},
        {"percent and underscore", "100%_off_%"},
        {"non-ASCII", "Schl\xC3\xBCssel \xE2\x82\xAC \xE6\x97\xA5\xE6\x9C\xAC"},
        {"long", std::string(5000, 'k')},
        {"empty", ""},
    };
}

// Each test runs twice: false gives no password, true gives a password, so codes are stored
// ciphered.
class TrickyTextTest : public DataSafetyTest, public ::testing::WithParamInterface<bool> {
  protected:
    std::string Password() const override { return GetParam() ? "s3cret pw" : ""; }
};

TEST_P(TrickyTextTest, TextsAreStoredAndShownAsTyped) {
    const long long alpha = AddTitle("Alpha");
    // Each text goes into the code, seller, first key value and notes fields. The notes get a
    // second line to check a line break. Each is read back from storage and from the reopened
    // page.
    for (const TrickyText& t : TrickyTexts()) {
        SCOPED_TRACE(t.name);
        OpenTitle("Alpha");
        Type(kRegKey, t.text);
        Type(kSellerInfo, t.text);
        Type(kKeyValue1, t.text);
        ASSERT_TRUE(user.pick(kMainForm, kTabs, 2));
        Type(kNotes, t.text + "\nline two");
        PressSave();
        // PlainCode deciphers when a password is set, so both runs compare with the typed text.
        EXPECT_EQ(PlainCode(alpha), t.text);
        EXPECT_EQ(Stored(alpha, "Seller_Info"), t.text);
        EXPECT_EQ(Stored(alpha, "Comments"), t.text + "\nline two");
        OpenTitle("Alpha");
        EXPECT_EQ(Text(kRegKey), t.text);
        EXPECT_EQ(Text(kKeyValue1), t.text);
        EXPECT_EQ(Text(kSellerInfo), t.text);
    }
    // A search finds a title with an apostrophe as typed.
    OpenTitle("Alpha");
    Type(kTitle, "Tom's Tool");
    PressSave();
    // The apostrophe must reach the search as typed and match only the saved title.
    ASSERT_TRUE(user.type(kMainForm, kSearchText, "Tom's"));
    ASSERT_TRUE(user.click(kMainForm, kSearchButton));
    EXPECT_EQ(ListColumn(0), std::vector<std::string>{"Tom's Tool"});
}

// Opening and saving a record unchanged must rewrite nothing but ModifyDate, even for values the
// page might normalise. Such values include blanks at the ends, three decimals, an unknown key
// type, the impossible date 20150231 and CRLF notes.
TEST_P(TrickyTextTest, ARecordSavedUntouchedKeepsEveryStoredByte) {
    const std::string code = "CODE-1";
    // Under a password the codes are stored as the program ciphers them, so an untouched save must
    // leave those bytes as they are.
    const std::string storedCode =
        CurrentPassword().empty() ? code : EncryptCode(code, CurrentPassword());
    const Columns columns = {
        {"title", "Odd Record "},
        {"copy", "2"},
        {"version", " 1.0"},
        {"CategoryID", "2"},
        {"RegKey", storedCode},
        {"KeyType1_ID", "99"},  // no such key type
        {"KeyType1_Value", storedCode},
        {"Purchase_Date", "2014"},
        {"PurchaseAmt", "12.345"},
        {"PaymentType_ID", "1"},
        {"Seller_Info", "Bob`s ``Shop``"},
        {"ExpireDate", "20150231"},
        {"download_url", "dl.example"},
        {"Comments", "line one\r\nline two\r\n"},
        {"CreateDate", "20100101"},
        {"ModifyDate", "20100102"},
    };
    const long long odd = AddLicence(columns);
    const long long early =
        AddLicence({{"title", "Early"}, {"copy", "1"}, {"ExpireDate", "17000101"}});
    // Each record is saved without changes, and no dialog may be raised.
    for (long long swid : {odd, early}) {
        const std::string title = Stored(swid, "title");
        OpenTitle(title);
        PressSave();
        EXPECT_EQ(Dialogs().raised().size(), 0u) << "nothing blocks an untouched save";
        EXPECT_EQ(Status(2), "Record Saved");
        // ModifyDate is the one column a save rewrites, so it is skipped below.
        EXPECT_EQ(Stored(swid, "ModifyDate"), "20140831");
    }
    for (const auto& [column, value] : columns) {
        if (column != "ModifyDate") {
            EXPECT_EQ(Stored(odd, column), value) << column;
        }
    }
    EXPECT_EQ(Stored(early, "ExpireDate"), "17000101");
}

// The suffix names the two runs Plain and Password.
INSTANTIATE_TEST_SUITE_P(WithAndWithoutPassword, TrickyTextTest, ::testing::Bool(),
                         [](const auto& info) {
                             return std::string(info.param ? "Password" : "Plain");
                         });

}  // namespace
