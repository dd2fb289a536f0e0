// Saving the detail page: what is stored, the code lists that grow on the fly,
// the unsaved-changes guard, the saves that must not store anything, and codes
// kept enciphered under a password.
#include <filesystem>
#include <string>

#include "catalogue/catalogue_fixture.h"
#include "protection/code_cipher.h"

namespace {

using namespace mainid;

// Tests saving the licence detail page by typing into the main form's fields and pressing Save,
// then reading the stored columns back. SetUp starts the catalogue, with the password the Password
// hook gives, and adds two licences, editor and other. Code texts typed into the category, key
// type and payment boxes are added to their tables once and then offered in the boxes. The guard
// against unsaved changes saves silently, asks first or drops the changes, depending on AutoSave.
// Refused values, a missing title and failing UPDATEs must store nothing and keep the changes
// pending. PasswordSaveTest repeats saves with codes stored enciphered and checks that no code
// appears in clear in the file, the log or the messages.
class SaveRecordTest : public CatalogueTest {
  protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        // Password is virtual and SetUp runs after construction, so a subclass override takes
        // effect here.
        Start(Password());
        // Gives editor a copy count and CreateDate that the save must keep, since the detail page
        // doesn't change them.
        editor = AddLicence({{"title", "Editor"},
                             {"version", "1.0"},
                             {"copy", "3"},
                             {"CategoryID", "2"},
                             {"CreateDate", "20140101"}});
        other = AddLicence({{"title", "Other"}, {"version", "7.0"}, {"CategoryID", "2"}});
    }
    // An empty password means codes are stored as typed.
    virtual std::string Password() const { return ""; }

    void Type(int id, const std::string& text) { ASSERT_TRUE(user.type(kMainForm, id, text)); }
    long long Count(const std::string& table, const std::string& column, const std::string& value) {
        return RowsIn(table, column, value);
    }
    // Asks about id 0 of the main form. The tests expect it to be enabled after every save,
    // whether finished or stopped.
    bool WindowEnabled() const { return EZ_ISENABLED(kMainForm, 0); }

    long long editor = 0;
    long long other = 0;
};

TEST_F(SaveRecordTest, SaveStoresEveryFieldAsTypedAndShowsTheList) {
    OpenTitle("Editor");
    Type(kTitle, "Tom's \"Best\" Editor");
    Type(kDevice, "Desk-2");
    // Surrounding spaces are trimmed: " 3.0 " is stored as "3.0".
    Type(kVersion, " 3.0 ");
    Type(kCategory, "Office Tools");
    Type(kRegKey, "AB'C-123");
    Type(kKeyType1, "License Server");
    Type(kKeyValue1, "LS-1");
    // A key type without a value is dropped, so KeyType2_ID and KeyType2_Value are both stored
    // empty.
    Type(kKeyType2, "Serial Number");  // no value: not kept
    // Typed as MMDDYYYY, it is shown as 01/15/2014 and stored as 20140115.
    Type(kPurchaseDate, "01152014");
    // The dollar sign and thousands comma are stripped; the amount is checked numerically below as
    // 1234.5.
    Type(kAmount, "$1,234.50");
    Type(kOrderNumber, "ORD-1");
    Type(kPaymentType, "Voucher");
    Type(kSellerInfo, "The \"Shop\"");
    Type(kSellerWebsite, "shop.example");
    Type(kDownloadUrl, "dl.example");
    ASSERT_TRUE(user.check(kMainForm, kExpires, true));
    ASSERT_TRUE(user.setDate(kMainForm, kExpireDate, "20151231"));
    ASSERT_TRUE(user.pick(kMainForm, kTabs, 2));  // the notes page
    Type(kNotes, "It's licensed");
    ASSERT_TRUE(user.pick(kMainForm, kTabs, 1));
    ASSERT_EQ(Text(kPurchaseDate), "01/15/2014");
    ASSERT_EQ(Slot(mainslot::kUnsaved), 1);

    PressSave();

    // Quotes in typed text must be stored unchanged. The new code texts are stored as IDs, looked
    // up in their tables after the save. ModifyDate takes the clock date, while CreateDate keeps
    // the value SetUp gave.
    const struct {
        const char* column;
        std::string stored;
    } columns[] = {
        {"title", "Tom's \"Best\" Editor"},
        {"InstOnDevice", "Desk-2"},
        {"version", "3.0"},
        {"copy", "3"},
        {"CategoryID", IdOf("Categories", "Category_ID", "Description", "Office Tools")},
        {"RegKey", "AB'C-123"},
        {"KeyType1_ID",
         IdOf("KeyCodeTypes", "KeyType_ID", "KeyType_Description", "License Server")},
        {"KeyType1_Value", "LS-1"},
        {"KeyType2_ID", ""},
        {"KeyType2_Value", ""},
        {"Purchase_Date", "20140115"},
        {"OrderNumber", "ORD-1"},
        {"PaymentType_ID", IdOf("PayCodeTypes", "PayType_ID", "PayType_Description", "Voucher")},
        {"Seller_Info", "The \"Shop\""},
        {"Seller_Website", "shop.example"},
        {"ExpireDate", "20151231"},
        {"download_url", "dl.example"},
        {"Comments", "It's licensed"},
        {"CreateDate", "20140101"},
        {"ModifyDate", "20140831"},
    };
    for (const auto& c : columns) {
        EXPECT_EQ(Stored(editor, c.column), c.stored) << c.column;
    }
    // Guards the CategoryID row above, where an empty ID would match an empty stored value.
    EXPECT_FALSE(IdOf("Categories", "Category_ID", "Description", "Office Tools").empty());
    EXPECT_EQ(Number("SELECT count(*) FROM licenses WHERE PurchaseAmt = 1234.5 AND SWID = " +
                     std::to_string(editor)),
              1);

    EXPECT_EQ(Status(2), "Record Saved");
    EXPECT_EQ(Tab(), 1);
    EXPECT_EQ(Slot(mainslot::kUnsaved), 0);
    EXPECT_TRUE(WindowEnabled());
    EXPECT_GE(RowOf("Tom's \"Best\" Editor"), 0);
    // The row selected after the refresh is the one remembered in the kLastRow slot.
    EXPECT_EQ(EZ_LVNEXTSELECTED(kMainForm, kLicenceList, -1), Slot(mainslot::kLastRow));
    EXPECT_EQ(Text(kNotesTitle), "Tom's \"Best\" Editor");
    // The new entries are offered in the boxes from now on.
    EXPECT_GE(EZ_FINDITEM(kMainForm, kCategoryFilter, "Office Tools"), 1);
    EXPECT_GE(EZ_FINDITEM(kMainForm, kKeyType3, "License Server"), 0);
    EXPECT_GE(EZ_FINDITEM(kMainForm, kPaymentType, "Voucher"), 0);
}

TEST_F(SaveRecordTest, UncheckedExpiryStoresNoDate) {
    // slExe returns 0 on success; the row starts with an expiry date, so the checkbox opens
    // checked.
    ASSERT_EQ(
        slExe("UPDATE licenses SET ExpireDate = '20151231' WHERE SWID = " + std::to_string(editor),
              "E"),
        0);
    OpenTitle("Editor");
    ASSERT_TRUE(EZ_GETCHECK(kMainForm, kExpires));
    ASSERT_TRUE(user.check(kMainForm, kExpires, false));
    Type(kVersion, "1.1");
    PressSave();
    EXPECT_EQ(Stored(editor, "ExpireDate"), "");
    EXPECT_EQ(Stored(editor, "version"), "1.1");
}

TEST_F(SaveRecordTest, NewCodeTextsJoinTheirTablesOnce) {
    for (const char* version : {"2.0", "3.0"}) {
        // The first round saves editor and the second saves other, both with the same new texts,
        // so the second must reuse the rows the first created.
        OpenTitle(version == std::string("2.0") ? "Editor" : "Other");
        Type(kVersion, version);
        Type(kCategory, "Office Tools");
        Type(kKeyType3, "License Server");
        Type(kKeyValue3, "LS-1");
        Type(kPaymentType, "Voucher");
        PressSave();
        ASSERT_EQ(Status(2), "Record Saved");
    }
    EXPECT_EQ(Count("Categories", "Description", "Office Tools"), 1);
    EXPECT_EQ(Count("KeyCodeTypes", "KeyType_Description", "License Server"), 1);
    EXPECT_EQ(Count("PayCodeTypes", "PayType_Description", "Voucher"), 1);
    EXPECT_EQ(Stored(editor, "CategoryID"), Stored(other, "CategoryID"));
    EXPECT_EQ(Stored(editor, "KeyType3_ID"), Stored(other, "KeyType3_ID"));
}

TEST_F(SaveRecordTest, EmptyCategoryStoresUndefinedAndRecreatesIt) {
    // With Undefined deleted, an empty category must recreate it and point the record at the new
    // row.
    ASSERT_EQ(slExe("DELETE FROM Categories WHERE Description = 'Undefined'", "E"), 0);
    OpenTitle("Editor");
    ASSERT_LT(EZ_FINDITEM(kMainForm, kCategory, "Undefined"), 0);
    Type(kCategory, "");
    Type(kVersion, "1.1");
    PressSave();
    ASSERT_EQ(Count("Categories", "Description", "Undefined"), 1);
    EXPECT_EQ(Stored(editor, "CategoryID"),
              IdOf("Categories", "Category_ID", "Description", "Undefined"));
    EXPECT_EQ(Text(kCategory), "Undefined");
    EXPECT_EQ(EZ_LVGETCELL(kMainForm, kLicenceList, RowOf("Editor"), 2), "Undefined");
}

TEST_F(SaveRecordTest, NewRecordIsInsertedWithCreateDateOnly) {
    // Add asks for the title through an input dialog; the queued answer supplies it.
    Dialogs().expectInput("Fresh App");
    PressAdd();
    Type(kVersion, "0.9");
    PressSave();
    const long long fresh = Slot(mainslot::kShownRecord);
    // The new row's SWID comes after both SetUp rows.
    ASSERT_GT(fresh, other);
    EXPECT_EQ(Stored(fresh, "title"), "Fresh App");
    EXPECT_EQ(Stored(fresh, "version"), "0.9");
    EXPECT_EQ(Stored(fresh, "copy"), "1");
    EXPECT_EQ(Stored(fresh, "CreateDate"), "20140831");
    // An insert sets only CreateDate. copy defaults to 1, and the empty category falls back to
    // Undefined.
    EXPECT_EQ(Stored(fresh, "ModifyDate"), "");
    EXPECT_EQ(Stored(fresh, "LicenseFile"), "");
    EXPECT_EQ(Stored(fresh, "PurchaseAmt"), "");
    EXPECT_EQ(Stored(fresh, "CategoryID"),
              IdOf("Categories", "Category_ID", "Description", "Undefined"));
    EXPECT_EQ(LicenceCount(), 3);
    EXPECT_GE(RowOf("Fresh App"), 0);
}

TEST_F(SaveRecordTest, PlaceholderTitleAsksForATitleAndInsertsANewRow) {
    OpenTitle("Editor");
    // The placeholder counts as no title, so the save asks for one and inserts a new row, leaving
    // editor as it was.
    Type(kTitle, "Software Title:");
    Type(kVersion, "9.9");
    Dialogs().expectInput("Copy App");
    PressSave();
    ASSERT_EQ(Dialogs().raisedOf(DialogKind::Input).size(), 1u);
    EXPECT_EQ(Dialogs().raisedOf(DialogKind::Input)[0].text, "Enter The Software Title");
    EXPECT_EQ(Dialogs().raisedOf(DialogKind::Input)[0].title, "Creating a New License Record");
    EXPECT_EQ(LicenceCount(), 3);
    const long long inserted = Slot(mainslot::kShownRecord);
    EXPECT_NE(inserted, editor);
    EXPECT_EQ(Stored(inserted, "title"), "Copy App");
    EXPECT_EQ(Stored(inserted, "version"), "9.9");
    EXPECT_EQ(Stored(editor, "title"), "Editor");
    EXPECT_EQ(Stored(editor, "version"), "1.0");
}

TEST_F(SaveRecordTest, NoTitleGivenStoresNothingAndKeepsTheChanges) {
    OpenTitle("Editor");
    Type(kTitle, "");
    Type(kVersion, "9.9");
    // Cancelling the title prompt stops the save: nothing is stored, the record stays shown and
    // its changes stay pending.
    Dialogs().expectInputCancel();
    PressSave();
    EXPECT_EQ(LicenceCount(), 2);
    EXPECT_EQ(Stored(editor, "version"), "1.0");
    EXPECT_EQ(Slot(mainslot::kUnsaved), 1);
    EXPECT_EQ(Slot(mainslot::kShownRecord), editor);
    EXPECT_TRUE(WindowEnabled());
}

// One refused case: name becomes the test's suffix, field is the control, value is what it holds,
// and title and text are the expected message.
struct RefusedValue {
    const char* name;
    int field;
    const char* value;
    const char* title;
    const char* text;
};

class RefusedValueTest : public SaveRecordTest,
                         public ::testing::WithParamInterface<RefusedValue> {};

TEST_P(RefusedValueTest, StopsTheSaveWithItsMessage) {
    const RefusedValue& c = GetParam();
    OpenTitle("Editor");
    Type(kVersion, "9.9");
    // Put in by the program, so only the save's own check sees it.
    EZ_SETTEXT(kMainForm, c.field, c.value);
    Dialogs().expectMessage(c.title, c.text, 1);
    PressSave();
    EXPECT_EQ(Stored(editor, "version"), "1.0");
    EXPECT_EQ(Stored(editor, "ModifyDate"), "");
    EXPECT_EQ(Slot(mainslot::kUnsaved), 1);
    // After the refusal, focus goes back to the field at fault and its text is left as it was.
    EXPECT_EQ(EZ_GETFOCUS(kMainForm), c.field);
    EXPECT_EQ(Text(c.field), c.value);
    EXPECT_TRUE(WindowEnabled());
}

// February 30 is an impossible date, and -5 is below the $0.00 minimum. The name lambda builds
// each instance name from the param's name.
INSTANTIATE_TEST_SUITE_P(
    Fields, RefusedValueTest,
    ::testing::Values(RefusedValue{"ImpossibleDate", kPurchaseDate, "02/30/2014",
                                   "Invalid Date Entered", "Date Purchased is not valid"},
                      RefusedValue{"NegativeAmount", kAmount, "-5", "Invalid Entry",
                                   "Please Enter a value of $0.00 or greater for the purchase "
                                   "amount"}),
    [](const auto& info) { return std::string(info.param.name); });

// The three cases: AutoSave 1 saves without asking; AutoSave 0 asks, and answer 1 saves while 0
// drops the changes. Each round types a new version, 5.1, 5.2, 5.3, so a save from an earlier
// round cannot pass for this one. In every case the move to Other completes.
TEST_F(SaveRecordTest, GuardSavesSilentlyAsksOrDrops) {
    const struct {
        long autoSave;
        int answer;  // -1: no question
        bool saved;
    } cases[] = {{1, -1, true}, {0, 1, true}, {0, 0, false}};
    int round = 0;
    for (const auto& c : cases) {
        App().settings.AutoSave = c.autoSave;
        const std::string version = "5." + std::to_string(++round);
        const std::string before = Stored(editor, "version");
        OpenTitle("Editor");
        Type(kVersion, version);
        if (c.answer >= 0) {
            Dialogs().expectMessage(
                "Save Changes First",
                "Changes have been made but not saved|Do you want to Save changes first?",
                c.answer);
        }
        OpenTitle("Other");
        EXPECT_EQ(Stored(editor, "version"), c.saved ? version : before) << round;
        EXPECT_EQ(Slot(mainslot::kShownRecord), other) << round;
        EXPECT_EQ(Slot(mainslot::kUnsaved), 0) << round;
        EXPECT_EQ(Text(kVersion), "7.0") << round;
        EXPECT_EQ(Tab(), 2);
    }
}

// An empty title with its prompt cancelled makes the guard's save fail. Answering 0 to "Discard
// the changes?" keeps editor shown with its typed version.
TEST_F(SaveRecordTest, GuardWhoseSaveFailsKeepsTheRecordAndItsChanges) {
    App().settings.AutoSave = 1;
    OpenTitle("Editor");
    Type(kVersion, "5.5");
    Type(kTitle, "");
    Dialogs().expectInputCancel();
    Dialogs().expectMessage("Record Not Saved", "Discard the changes?", 0);
    OpenTitle("Other");
    EXPECT_EQ(Stored(editor, "version"), "1.0");
    EXPECT_EQ(Slot(mainslot::kShownRecord), editor);
    EXPECT_EQ(Slot(mainslot::kUnsaved), 1);
    EXPECT_EQ(Text(kVersion), "5.5");
}

TEST_F(SaveRecordTest, FailingUpdateIsReportedAndKeepsTheChangesPending) {
    // The trigger aborts every UPDATE on licenses with this text, which the save must show as its
    // message. The save then logs the failing statement to the log file.
    ASSERT_EQ(slExe("CREATE TRIGGER no_updates BEFORE UPDATE ON licenses "
                    "BEGIN SELECT RAISE(ABORT, 'updates blocked'); END",
                    "E"),
              0);
    OpenTitle("Editor");
    Type(kVersion, "8.0");
    Dialogs().expectMessage("updates blocked", 1);
    PressSave();
    EXPECT_EQ(Stored(editor, "version"), "1.0");
    EXPECT_EQ(Slot(mainslot::kUnsaved), 1);
    EXPECT_TRUE(WindowEnabled());
    EXPECT_NE(ReadFile(WorkFolder() + "!kvLog.txt").find("UPDATE licenses SET"), std::string::npos);
}

class PasswordSaveTest : public SaveRecordTest {
  protected:
    // A non-empty password makes Start open a catalogue whose codes are stored enciphered.
    std::string Password() const override { return "s3cret"; }
    static bool Contains(const std::string& haystack, const std::string& needle) {
        return haystack.find(needle) != std::string::npos;
    }
};

TEST_F(PasswordSaveTest, CodesAreStoredEncipheredAndShownReadable) {
    OpenTitle("Editor");
    Type(kRegKey, "PLAIN-CODE-4711");
    Type(kKeyType1, "Serial Number");
    Type(kKeyValue1, "KV-ONE-4711");
    Type(kKeyType3, "Activation Code");
    Type(kKeyValue3, "KV-THREE-4711");
    PressSave();
    ASSERT_EQ(Status(2), "Record Saved");

    const struct {
        const char* column;
        const char* plain;
    } codes[] = {{"RegKey", "PLAIN-CODE-4711"},
                 {"KeyType1_Value", "KV-ONE-4711"},
                 {"KeyType3_Value", "KV-THREE-4711"}};
    for (const auto& c : codes) {
        const std::string stored = Stored(editor, c.column);
        EXPECT_NE(stored, c.plain);
        // The checks require each stored code to be whole 8-byte blocks, at least two of them, and
        // to decipher back to the typed text.
        EXPECT_EQ(stored.size() % 8, 0u) << c.column;
        EXPECT_GE(stored.size(), 16u) << c.column;
        EXPECT_EQ(DecipherText(stored, "s3cret"), c.plain) << c.column;
    }
    EXPECT_EQ(Stored(editor, "KeyType2_Value"), "");
    // The list shows the deciphered code, not the stored form.
    EXPECT_EQ(EZ_LVGETCELL(kMainForm, kLicenceList, RowOf("Editor"), 3), "PLAIN-CODE-4711");

    OpenTitle("Editor");
    EXPECT_EQ(Text(kRegKey), "PLAIN-CODE-4711");
    EXPECT_EQ(Text(kKeyValue1), "KV-ONE-4711");
    EXPECT_EQ(Text(kKeyValue3), "KV-THREE-4711");

    // The file on disk never holds a code in the clear.
    const std::string file = ReadFile(DatabasePath());
    ASSERT_FALSE(file.empty());
    for (const auto& c : codes) {
        EXPECT_FALSE(Contains(file, c.plain)) << c.plain;
    }
}

TEST_F(PasswordSaveTest, EncipheredFormsWithQuotesOrZeroBytesSurvive) {
    // The cipher's random frame makes such bytes common; save until one shows.
    bool awkwardSeen = false;
    for (int attempt = 0; attempt < 200 && !awkwardSeen; ++attempt) {
        const std::string code = "CODE-" + std::to_string(attempt);
        OpenTitle("Editor");
        Type(kRegKey, code);
        PressSave();
        const std::string stored = Stored(editor, "RegKey");
        ASSERT_EQ(DecipherText(stored, "s3cret"), code);
        OpenTitle("Editor");
        ASSERT_EQ(Text(kRegKey), code);
        awkwardSeen = Contains(stored, std::string(1, '\0')) || Contains(stored, "'") ||
                      Contains(stored, "\"");
    }
    EXPECT_TRUE(awkwardSeen);
}

TEST_F(PasswordSaveTest, FailedSaveLogsNoCodeAndLeavesTheRow) {
    ASSERT_EQ(slExe("CREATE TRIGGER no_updates BEFORE UPDATE ON licenses "
                    "BEGIN SELECT RAISE(ABORT, 'updates blocked'); END",
                    "E"),
              0);
    OpenTitle("Editor");
    Type(kRegKey, "SECRET-CODE-99");
    Dialogs().expectMessage("updates blocked", 1);
    PressSave();
    // RegKey stays empty, the value SetUp left, because the blocked UPDATE stored nothing.
    EXPECT_EQ(Stored(editor, "RegKey"), "");
    EXPECT_EQ(Slot(mainslot::kUnsaved), 1);
    // The log must hold the failure but not the code, and the one message raised must not show the
    // code either.
    const std::string log = ReadFile(WorkFolder() + "!kvLog.txt");
    EXPECT_FALSE(log.empty());
    EXPECT_FALSE(Contains(log, "SECRET-CODE-99"));
    ASSERT_EQ(Dialogs().raisedOf(DialogKind::Message).size(), 1u);
    EXPECT_FALSE(Contains(Dialogs().raisedOf(DialogKind::Message)[0].text, "SECRET-CODE-99"));
}

}  // namespace
