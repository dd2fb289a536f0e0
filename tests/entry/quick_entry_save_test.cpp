// "Save & Add New" of the Quick Entry window: what one save stores, byte for
// byte; the category found, created or "Undefined"; the automatic note; codes
// under a password; the boxes ready for the next product; and the saves that
// must store nothing.
#include <filesystem>
#include <string>

#include "entry/quick_entry_fixture.h"
#include "protection/code_cipher.h"

namespace {

using namespace qeid;

// True when needle occurs anywhere in haystack; an empty needle always matches.
bool Contains(const std::string& haystack, const std::string& needle) {
    return haystack.find(needle) != std::string::npos;
}

// Outer spaces are trimmed from title and version ("  Bob's Tool  " becomes "Bob's Tool"), while
// quotes, semicolons and SQL-like text are stored exactly as typed.
TEST_F(QuickEntryTest, SaveStoresEveryValueAsTyped) {
    // With the automatic note off, the Comments column must equal the typed text and nothing more.
    App().settings.AutoNote = 0;
    Type(kTitle, "  Bob's Tool  ");
    Type(kCategory, "Utilities");
    Type(kVersion, " 2.0 ");
    Type(kCode, "AB\"C'D-1234");
    // Four digits are read as month and day and completed with the year of the fixture's clock, so
    // "0315" is stored in year-month-day form.
    Type(kPurchaseDate, "0315");
    Type(kOrderNumber, "ORD-'7'");
    // The dollar sign and thousands separator are dropped and the amount is stored as a number,
    // checked below by a numeric query and not as text.
    Type(kAmount, "$1,234.50");
    Type(kSeller, "The \"Shop\"");
    Type(kWebsite, "shop.example/?a=1&b='2'");
    Type(kDownloadUrl, "dl.example/x");
    Type(kComments, "It's \"good\"; DROP TABLE licenses;--");
    PressSaveAndAddNew();
    ASSERT_EQ(QeStatus(2), "Record Saved");
    ASSERT_EQ(LicenceCount(), 1);

    // LastSwid identifies the one row just added; every column below is read from it.
    const long long swid = LastSwid();
    const struct {
        const char* column;
        std::string stored;
    } columns[] = {
        {"title", "Bob's Tool"},
        {"version", "2.0"},
        {"CategoryID", CategoryIdOf("Utilities")},
        {"RegKey", "AB\"C'D-1234"},
        {"Purchase_Date", "20140315"},
        {"OrderNumber", "ORD-'7'"},
        {"Seller_Info", "The \"Shop\""},
        {"Seller_Website", "shop.example/?a=1&b='2'"},
        {"download_url", "dl.example/x"},
        {"CreateDate", "20140831"},
        {"Comments", "It's \"good\"; DROP TABLE licenses;--"},
    };
    for (const auto& c : columns) {
        EXPECT_EQ(Stored(swid, c.column), c.stored) << c.column;
    }
    // Numeric equality on PurchaseAmt proves "$1,234.50" became 1234.5 and not a string.
    EXPECT_EQ(Number("SELECT count(*) FROM licenses WHERE PurchaseAmt = 1234.5"), 1);
    // Nothing else is given a value.
    for (const char* column : {"copy", "InstOnDevice", "KeyType1_ID", "KeyType1_Value",
                               "PaymentType_ID", "ExpireDate", "LicenseFileName", "ModifyDate"}) {
        // IsNull requires a real NULL, so an empty string stored in any of these columns would
        // fail.
        EXPECT_TRUE(IsNull(swid, column)) << column;
    }
}

// After a save all eleven boxes are emptied, the category selection is cleared while its items
// stay, focus returns to the title, and the form (id 0) is still enabled.
TEST_F(QuickEntryTest, AfterASaveTheBoxesAreReadyForTheNextProduct) {
    Type(kTitle, "First");
    Type(kCategory, "Games");
    Type(kVersion, "1");
    Type(kCode, "C-1");
    Type(kPurchaseDate, "5");
    Type(kOrderNumber, "O-1");
    Type(kAmount, "9.99");
    Type(kSeller, "S");
    Type(kWebsite, "W");
    Type(kDownloadUrl, "D");
    Type(kComments, "N");
    PressSaveAndAddNew();
    ASSERT_EQ(QeStatus(2), "Record Saved");
    for (int id : {kTitle, kCategory, kVersion, kCode, kPurchaseDate, kOrderNumber, kAmount,
                   kSeller, kWebsite, kDownloadUrl, kComments}) {
        EXPECT_EQ(Box(id), "") << id;
    }
    EXPECT_EQ(EZ_GETSELECTED(kQuickEntryForm, kCategory), -1);
    EXPECT_EQ(EZ_GETITEMCOUNT(kQuickEntryForm, kCategory), 5);  // the list stays
    EXPECT_EQ(Focused(), kTitle);
    EXPECT_TRUE(EZ_ISENABLED(kQuickEntryForm, 0));

    // The next product goes in at once.
    Type(kTitle, "Second");
    // A second save needs only the title, showing the reset left nothing that blocks the next
    // record.
    PressSaveAndAddNew();
    EXPECT_EQ(LicenceCount(), 2);
    EXPECT_EQ(Stored(LastSwid(), "title"), "Second");
}

// First pass: "Undefined" exists and an empty category reuses it. Second pass: the row is deleted
// and must be created again.
TEST_F(QuickEntryTest, AnEmptyCategoryStoresUndefinedAddingItWhenMissing) {
    for (bool missing : {false, true}) {
        SCOPED_TRACE(missing ? "Undefined missing" : "Undefined present");
        if (missing) {
            // After the delete, the window is closed and reopened so its category box is rebuilt
            // without "Undefined", which the next assertion confirms.
            ASSERT_EQ(slExe("DELETE FROM Categories WHERE Description = 'Undefined'", "E"), 0);
            ASSERT_TRUE(user.click(kQuickEntryForm, kExit));
            OpenQuickEntry();
            ASSERT_LT(EZ_FINDITEM(kQuickEntryForm, kCategory, "Undefined"), 0);
        }
        Type(kTitle, missing ? "Two" : "One");
        PressSaveAndAddNew();
        ASSERT_EQ(QeStatus(2), "Record Saved");
        const std::string undefinedId = CategoryIdOf("Undefined");
        ASSERT_FALSE(undefinedId.empty());
        EXPECT_EQ(Stored(LastSwid(), "CategoryID"), undefinedId);
        // Exactly one "Undefined" row after each pass, so the present case never adds a duplicate.
        EXPECT_EQ(RowsIn("Categories", "Description", "Undefined"), 1);
        // When the save creates "Undefined", it also puts it back into the open window's category
        // box.
        EXPECT_GE(EZ_FINDITEM(kQuickEntryForm, kCategory, "Undefined"), 0);
    }
}

// "Tools" and then "tools" give a single category, kept with the spelling first typed, and both
// licences share its id.
TEST_F(QuickEntryTest, ANewCategoryIsCreatedOnceAndReusedInAnyCase) {
    Type(kTitle, "Hammer");
    Type(kCategory, "Tools");
    PressSaveAndAddNew();
    const long long first = LastSwid();
    Type(kTitle, "Saw");
    Type(kCategory, "tools");
    PressSaveAndAddNew();
    const long long second = LastSwid();
    ASSERT_NE(first, second);
    // lower() lets the count catch a second row that differs only in letter case.
    EXPECT_EQ(Number("SELECT count(*) FROM Categories WHERE lower(Description) = 'tools'"), 1);
    EXPECT_EQ(slSelStr("SELECT Description FROM Categories WHERE lower(Description) = 'tools'"),
              "Tools");
    EXPECT_EQ(Stored(first, "CategoryID"), Stored(second, "CategoryID"));
    EXPECT_EQ(Stored(first, "CategoryID"), CategoryIdOf("Tools"));
}

// With AutoNote 1, empty or blank comments become a note holding the fixture's date, and typed
// comments are kept as they are. With AutoNote 0, empty stays empty.
TEST_F(QuickEntryTest, TheAutomaticNoteDatesRecordsWithoutComments) {
    const struct {
        long autoNote;
        const char* typed;
        const char* stored;
    } cases[] = {
        {1, "", "{Added on: 20140831}"},
        {1, "  ", "{Added on: 20140831}"},
        {1, "Bought at the fair", "Bought at the fair"},
        {0, "", ""},
        {0, "Typed", "Typed"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.autoNote) + " '" + c.typed + "'");
        // The setting is changed between saves, so each save must read it anew.
        App().settings.AutoNote = c.autoNote;
        Type(kTitle, "Product " + std::to_string(++n));
        Type(kComments, c.typed);
        PressSaveAndAddNew();
        ASSERT_EQ(QeStatus(2), "Record Saved");
        EXPECT_EQ(Stored(LastSwid(), "Comments"), c.stored);
    }
}

// A missing title raises one message answered "Okay", stores nothing, puts focus on the title and
// keeps the version typed.
TEST_F(QuickEntryTest, ATitleIsRequired) {
    Dialogs().expectMessage("Invalid Entry", "The Title is a Manditory Entry", 1);
    Type(kVersion, "1.0");
    PressSaveAndAddNew();
    EXPECT_EQ(Dialogs().pending(), 0u);
    EXPECT_EQ(Dialogs().raised().back().buttons, "Okay");
    EXPECT_EQ(LicenceCount(), 0);
    EXPECT_EQ(Focused(), kTitle);
    EXPECT_EQ(Box(kVersion), "1.0");
    EXPECT_TRUE(EZ_ISENABLED(kQuickEntryForm, 0));
}

// A date or amount put into the box without leaving it is checked by the save.
TEST_F(QuickEntryTest, SaveRefusesAnInvalidDateOrANegativeAmount) {
    const struct {
        int box;
        const char* text;
        const char* message;
    } cases[] = {
        {kPurchaseDate, "02/30/2014", "Date Purchased is not valid"},
        {kAmount, "-3", "Please Enter a value of $0.00 or greater for the purchase amount"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Type(kTitle, "Refused");
        EZ_SETTEXT(kQuickEntryForm, c.box, c.text);
        Dialogs().expectMessage("Invalid Entry", c.message, 1);
        PressSaveAndAddNew();
        EXPECT_EQ(Dialogs().pending(), 0u);
        EXPECT_EQ(LicenceCount(), 0);
        EXPECT_EQ(Focused(), c.box);
        EXPECT_EQ(Box(c.box), c.text);
        EXPECT_EQ(Box(kTitle), "Refused");
        // The bad text is cleared so the next case saves with just its own invalid box; the title
        // is typed again at the start of each pass.
        EZ_SETTEXT(kQuickEntryForm, c.box, "");
    }
}

// A statement that fails stores nothing, not even a category made for the
// licence, tells the engine's reason and keeps every typed value.
TEST_F(QuickEntryTest, AFailedSaveStoresNothingAndKeepsEveryTypedValue) {
    // One pass blocks inserts into licenses and one into Categories, each through a trigger that
    // aborts with its own reason.
    const struct {
        const char* table;
        const char* reason;
    } blocks[] = {{"licenses", "licences blocked"}, {"Categories", "categories blocked"}};
    for (const auto& block : blocks) {
        SCOPED_TRACE(block.table);
        // On failure, slGetError is streamed after the assertion to show why the trigger could not
        // be made.
        ASSERT_EQ(slExe(std::string("CREATE TRIGGER blocked BEFORE INSERT ON ") + block.table +
                            " BEGIN SELECT RAISE(ABORT, '" + block.reason + "'); END",
                        "E"),
                  0)
            << slGetError();
        // "Brand New" is a category that does not exist yet, so each save also tries to insert a
        // category.
        const struct {
            int id;
            const char* text;
        } typed[] = {
            {kTitle, "Kept Title"}, {kCategory, "Brand New"},      {kVersion, "3.1"},
            {kCode, "KEPT-CODE"},   {kPurchaseDate, "03/15/2014"}, {kOrderNumber, "O-9"},
            {kAmount, "$5.00"},     {kSeller, "Seller"},           {kWebsite, "site"},
            {kDownloadUrl, "url"},  {kComments, "note"},
        };
        for (const auto& t : typed) {
            Type(t.id, t.text);
        }
        // The message has an empty title, and its text ends with the reason the engine gave
        // through the trigger.
        Dialogs().expectMessage("", std::string("The licence could not be saved: ") + block.reason,
                                1);
        PressSaveAndAddNew();
        EXPECT_EQ(Dialogs().pending(), 0u);
        EXPECT_EQ(Dialogs().raised().back().form, kQuickEntryForm);
        EXPECT_EQ(LicenceCount(), 0);
        // Even when only licenses is blocked, the category made for this licence must not remain.
        EXPECT_EQ(RowsIn("Categories", "Description", "Brand New"), 0);
        for (const auto& t : typed) {
            EXPECT_EQ(Box(t.id), t.text) << t.id;
        }
        EXPECT_EQ(QeStatus(2), "Not Saved");
        EXPECT_TRUE(EZ_ISENABLED(kQuickEntryForm, 0));
        // The statement text is written to the work folder's log even when it fails.
        EXPECT_TRUE(Contains(ReadFile(WorkFolder() + "!kvLog.txt"), "INSERT INTO "));
        // The trigger is dropped so the next pass can create one with the same name and the last
        // save can succeed.
        ASSERT_EQ(slExe("DROP TRIGGER blocked", "E"), 0);
    }
    // Once the cause is gone the same values are stored.
    PressSaveAndAddNew();
    EXPECT_EQ(QeStatus(2), "Record Saved");
    EXPECT_EQ(LicenceCount(), 1);
    EXPECT_EQ(Stored(LastSwid(), "CategoryID"), CategoryIdOf("Brand New"));
}

// The saved record becomes the main window's current record, with nothing unsaved. A later
// main-window Save updates that row, and the count stays at 1.
TEST_F(QuickEntryTest, TheNewRecordBecomesTheMainWindowsCurrentRecord) {
    Type(kTitle, "Fresh");
    Type(kVersion, "4.2");
    PressSaveAndAddNew();
    const long long swid = LastSwid();
    EXPECT_EQ(Slot(mainslot::kShownRecord), swid);
    // The main window's pages hold that record, so a save there keeps it.
    EXPECT_EQ(Text(mainid::kTitle), "Fresh");
    EXPECT_EQ(Text(mainid::kVersion), "4.2");
    EXPECT_EQ(Slot(mainslot::kUnsaved), 0);
    PressSave();
    EXPECT_EQ(Stored(swid, "title"), "Fresh");
    EXPECT_EQ(Stored(swid, "version"), "4.2");
    // One licence after the main-window Save shows it updated the Quick Entry row rather than
    // inserting another.
    EXPECT_EQ(LicenceCount(), 1);
}

// With an unsaved edit pending in the main window, a Quick Entry save leaves the main window on
// its own record and keeps the edit for the main window's own Save.
TEST_F(QuickEntryTest, PendingEditsInTheMainWindowKeepTheirRecord) {
    const long long editor = AddTitle("Editor");
    OpenTitle("Editor");
    ASSERT_TRUE(user.type(kMainForm, mainid::kVersion, "9.9"));
    ASSERT_EQ(Slot(mainslot::kUnsaved), 1);
    Type(kTitle, "Fresh");
    PressSaveAndAddNew();
    ASSERT_EQ(QeStatus(2), "Record Saved");
    EXPECT_EQ(Slot(mainslot::kShownRecord), editor);
    EXPECT_EQ(Text(mainid::kVersion), "9.9");
    PressSave();
    EXPECT_EQ(Stored(editor, "version"), "9.9");
    EXPECT_EQ(Stored(LastSwid(), "title"), "Fresh");
    EXPECT_EQ(Stored(LastSwid(), "version"), "");
}

// Another catalogue opened in the main window while the form is open: the
// next save lists that catalogue's categories and stores the licence there.
TEST_F(QuickEntryTest, ASaveAfterAnotherCatalogueWasOpenedGoesIntoThatCatalogue) {
    // The other catalogue starts as a copy of the current file. Menu 9005 is answered with its
    // path through the queued file dialog.
    const std::string other = Root() + "Other.db3";
    std::filesystem::copy_file(DatabasePath(), other);
    Type(kTitle, "Moved");
    Type(kCategory, "Second Only");
    Dialogs().expectOpenFile(other);
    ASSERT_TRUE(user.menu(kMainForm, 9005));
    ASSERT_EQ(App().currentDatabase, other);
    // The category is added straight into the newly opened catalogue, and the open window does not
    // list it yet.
    ASSERT_EQ(slExe("INSERT INTO Categories (Description) VALUES ('Second Only')", "E"), 0);
    ASSERT_LT(EZ_FINDITEM(kQuickEntryForm, kCategory, "Second Only"), 0);

    // The save rereads the categories of the catalogue now open, so "Second Only" is found and
    // reused rather than created again.
    PressSaveAndAddNew();
    ASSERT_EQ(QeStatus(2), "Record Saved");
    EXPECT_GE(EZ_FINDITEM(kQuickEntryForm, kCategory, "Second Only"), 0);
    EXPECT_EQ(Stored(LastSwid(), "title"), "Moved");
    EXPECT_EQ(Stored(LastSwid(), "CategoryID"), CategoryIdOf("Second Only"));
    EXPECT_EQ(RowsIn("Categories", "Description", "Second Only"), 1);
}

// The override gives the fixture a password, so the catalogue is set up with enciphered codes.
class PasswordQuickEntryTest : public QuickEntryTest {
  protected:
    std::string Password() const override { return "s3cret"; }
};

TEST_F(PasswordQuickEntryTest, TheCodeIsStoredEncipheredAndNeverInTheClear) {
    ASSERT_EQ(CurrentPassword(), "s3cret");
    Type(kTitle, "Locked");
    Type(kCode, "PLAIN-QE-CODE-4711");
    PressSaveAndAddNew();
    ASSERT_EQ(QeStatus(2), "Record Saved");
    const std::string stored = Stored(LastSwid(), "RegKey");
    EXPECT_NE(stored, "PLAIN-QE-CODE-4711");
    // The stored text must have a length that is a multiple of 8 and at least 16 before it is
    // deciphered.
    EXPECT_EQ(stored.size() % 8, 0u);
    EXPECT_GE(stored.size(), 16u);
    // DecipherText with the same password must give back exactly the typed code.
    EXPECT_EQ(DecipherText(stored, "s3cret"), "PLAIN-QE-CODE-4711");

    // An empty code stays empty.
    Type(kTitle, "No code");
    PressSaveAndAddNew();
    EXPECT_EQ(Stored(LastSwid(), "RegKey"), "");

    // The whole database file and the statement log are searched for the plain code; neither may
    // contain it.
    const std::string file = ReadFile(DatabasePath());
    ASSERT_FALSE(file.empty());
    EXPECT_FALSE(Contains(file, "PLAIN-QE-CODE-4711"));
    EXPECT_FALSE(Contains(ReadFile(WorkFolder() + "!kvLog.txt"), "PLAIN-QE-CODE-4711"));
}

}  // namespace
