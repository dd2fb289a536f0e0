// The detail page: loading a licence into it, and the checks and helpers that
// run while the user edits it.
#include <string>

#include "catalogue/catalogue_fixture.h"
#include "protection/code_cipher.h"
#include "ui/ez_dialogs.h"

namespace {

using namespace mainid;

class DetailViewTest : public CatalogueTest {
  protected:
    // The base fixture's SetUp has to run before Start, so the catalogue it prepares exists when
    // the program starts with this fixture's password.
    void SetUp() override {
        CatalogueTest::SetUp();
        Start(Password());
    }
    // An empty password starts the catalogue unprotected, so the codes are stored exactly as
    // passed; PasswordDetailTest overrides this to exercise deciphering.
    virtual std::string Password() const { return ""; }

    // A licence with every column filled.
    long long AddFullLicence(const std::string& regKey, const std::string& value1,
                             const std::string& value2) {
        // Lookup columns are filled through IdOf by description, so the row does not depend on
        // which numeric ids the seeded lookup tables use. Dates go in as YYYYMMDD and the amount
        // as a bare number. The returned row id is what ExpectFullLicenceShown compares with the
        // shown-record slot.
        return AddLicence(
            {{"title", "Photo Editor"},
             {"InstOnDevice", "Laptop-1"},
             {"copy", "2"},
             {"version", "2.5"},
             {"CategoryID", IdOf("Categories", "Category_ID", "Description", "Utilities")},
             {"RegKey", regKey},
             {"KeyType1_ID",
              IdOf("KeyCodeTypes", "KeyType_ID", "KeyType_Description", "Serial Number")},
             {"KeyType1_Value", value1},
             {"KeyType2_ID",
              IdOf("KeyCodeTypes", "KeyType_ID", "KeyType_Description", "Registered Name")},
             {"KeyType2_Value", value2},
             {"Purchase_Date", "20140115"},
             {"OrderNumber", "ORD-9"},
             {"PurchaseAmt", "1234.5"},
             {"PaymentType_ID",
              IdOf("PayCodeTypes", "PayType_ID", "PayType_Description", "Credit Card")},
             {"Seller_Info", "Shop"},
             {"Seller_Website", "shop.example"},
             {"ExpireDate", "20151231"},
             {"download_url", "dl.example/photo"},
             {"LicenseFileName", "keys/app.lic"},
             {"InstallFileName", "setup.exe"},
             {"Comments", "bought in a sale"}});
    }

    // The expected texts are fixed, so this only matches a record added by AddFullLicence whose
    // codes read back as the ones OpeningARowFillsEveryField passes. Tab 2 is the detail page, and
    // unsaved 0 means that loading alone is not an edit. Traced conversions: 20140115 shows as
    // 01/15/2014, 1234.5 as $1,234.50, and keys/app.lic as only its file name app.lic. The third
    // key type and value were never set and stay empty.
    void ExpectFullLicenceShown(long long swid) {
        EXPECT_EQ(Tab(), 2);
        EXPECT_EQ(Slot(mainslot::kShownRecord), swid);
        EXPECT_EQ(Slot(mainslot::kUnsaved), 0);
        // Pairs each control id with its expected text; the title is expected in all three title
        // controls.
        const struct {
            int id;
            const char* shown;
        } fields[] = {
            {kTitle, "Photo Editor"},
            {kNotesTitle, "Photo Editor"},
            {kAssetTitle, "Photo Editor"},
            {kDevice, "Laptop-1"},
            {kVersion, "2.5"},
            {kCategory, "Utilities"},
            {kRegKey, "PE-1234-ABCD"},
            {kKeyType1, "Serial Number"},
            {kKeyValue1, "SN-77"},
            {kKeyType2, "Registered Name"},
            {kKeyValue2, "Jane Doe"},
            {kKeyType3, ""},
            {kKeyValue3, ""},
            {kPurchaseDate, "01/15/2014"},
            {kOrderNumber, "ORD-9"},
            {kAmount, "$1,234.50"},
            {kPaymentType, "Credit Card"},
            {kSellerInfo, "Shop"},
            {kSellerWebsite, "shop.example"},
            {kDownloadUrl, "dl.example/photo"},
            {kLicenceFileName, "app.lic"},
            {kInstallFileName, "setup.exe"},
            {kNotes, "bought in a sale"},
        };
        // Streaming the control id makes a failing expectation name the control it came from.
        for (const auto& f : fields) {
            EXPECT_EQ(Text(f.id), f.shown) << "control " << f.id;
        }
        // A non-empty ExpireDate ticks the expiry box and enables the date control, which reads
        // back in the stored YYYYMMDD form.
        EXPECT_TRUE(EZ_GETCHECK(kMainForm, kExpires));
        EXPECT_TRUE(EZ_ISENABLED(kMainForm, kExpireDate));
        EXPECT_EQ(EZ_GETDATE(kMainForm, kExpireDate), "20151231");
    }
};

TEST_F(DetailViewTest, OpeningARowFillsEveryFieldAndLeavesTheRecordClean) {
    const long long swid = AddFullLicence("PE-1234-ABCD", "SN-77", "Jane Doe");
    OpenTitle("Photo Editor");
    ExpectFullLicenceShown(swid);
    // Loading a complete, valid record must not raise any message box or prompt.
    EXPECT_TRUE(Dialogs().raised().empty());
}

TEST_F(DetailViewTest, EmptyColumnsAndUnknownIdsLeaveTheFieldsEmpty) {
    AddTitle("Full");
    AddFullLicence("PE-1234-ABCD", "SN-77", "Jane Doe");
    // Ids 99 have no matching row in their lookup tables, and KeyType1_Value is filled even though
    // its type id is unknown.
    const long long swid = AddLicence({{"title", "Sparse"},
                                       {"CategoryID", "99"},
                                       {"KeyType1_ID", "99"},
                                       {"KeyType1_Value", "orphan value"},
                                       {"PaymentType_ID", "99"}});
    // The full record first, so every field has something to lose.
    OpenTitle("Photo Editor");
    // Opening the full record first proves that loading clears every field rather than only
    // writing the columns that have values.
    OpenTitle("Sparse");
    EXPECT_EQ(Slot(mainslot::kShownRecord), swid);
    EXPECT_EQ(Slot(mainslot::kUnsaved), 0);
    // The title and kKeyValue1 are left out because the sparse row has values for both.
    for (int id : {kDevice, kVersion, kCategory, kRegKey, kKeyType1, kKeyType2, kKeyValue2,
                   kPurchaseDate, kOrderNumber, kPaymentType, kSellerInfo, kSellerWebsite,
                   kDownloadUrl, kLicenceFileName, kInstallFileName, kNotes}) {
        EXPECT_EQ(Text(id), "") << "control " << id;
    }
    // The key value is shown even though its type id matches nothing.
    EXPECT_EQ(Text(kKeyValue1), "orphan value");
    // An empty amount is shown formatted as $0.00, not as a blank field.
    EXPECT_EQ(Text(kAmount), "$0.00");
    // With no ExpireDate, the box stays unticked and the date control stays disabled.
    EXPECT_FALSE(EZ_GETCHECK(kMainForm, kExpires));
    EXPECT_FALSE(EZ_ISENABLED(kMainForm, kExpireDate));
}

// Reruns the detail-page checks on a catalogue started with a password.
class PasswordDetailTest : public DetailViewTest {
  protected:
    std::string Password() const override { return "s3cret"; }
};

TEST_F(PasswordDetailTest, CodesAreStoredEncipheredAndShownReadable) {
    // The codes are enciphered with the same password the program started with, so the page has to
    // decipher them to pass ExpectFullLicenceShown unchanged.
    const long long swid =
        AddFullLicence(EncipherText("PE-1234-ABCD", "s3cret"), EncipherText("SN-77", "s3cret"),
                       EncipherText("Jane Doe", "s3cret"));
    OpenTitle("Photo Editor");
    ExpectFullLicenceShown(swid);
    // Stored reads the raw column; differing from the plain code shows the program keeps the
    // enciphered form.
    EXPECT_NE(Stored(swid, "RegKey"), "PE-1234-ABCD");
}

// Typing into a field of the open record and moving on.
class EditingTest : public DetailViewTest {
  protected:
    // Each editing test starts on a freshly opened, empty record; the ASSERT stops the test if
    // opening already marked it unsaved.
    void SetUp() override {
        DetailViewTest::SetUp();
        AddTitle("Editor");
        OpenTitle("Editor");
        ASSERT_EQ(Slot(mainslot::kUnsaved), 0);
    }
    // Types `text` into the field and leaves it; returns what it shows then.
    std::string TypeAndLeave(int id, const std::string& text) {
        // The unsaved slot and status part 2 are reset first, so each call observes only the
        // marking caused by its own edit.
        EZ_SETUSERDATA(kMainForm, mainslot::kUnsaved, 0);
        EZ_SETSBTEXT(kMainForm, kStatusBar, 2, "");
        // EXPECT rather than ASSERT lets the remaining table cases still run after one failure.
        EXPECT_TRUE(user.type(kMainForm, id, text));
        EXPECT_TRUE(user.leave(kMainForm, id));
        return Text(id);
    }
};

TEST_F(EditingTest, PurchaseDateIsCompletedOrRefusedOnLeavingTheField) {
    // A bare day or MMDD gets its missing parts filled in, and here "5" comes out as 08/05/2014.
    // The M/DD form is refused. February 29 is accepted only in leap years: 2012 and 2000 pass,
    // 2013 and 1900 do not. 1582 is the earliest year accepted. Six digits read as MMDDYY, with 24
    // becoming 2024 and 99 becoming 1999. Dots work as separators, while February 30 and month 13
    // are refused.
    const struct {
        const char* typed;
        const char* shown;  // "" = refused
    } cases[] = {
        {"5", "08/05/2014"},
        {"0831", "08/31/2014"},
        {"08312014", "08/31/2014"},
        {"12/31", "12/31/2014"},
        {"8/31", ""},
        {"02/29/2013", ""},
        {"02/29/2012", "02/29/2012"},
        {"02/29/1900", ""},
        {"02/29/2000", "02/29/2000"},
        {"01/01/1581", ""},
        {"01/01/1582", "01/01/1582"},
        {"123114", "12/31/2014"},
        {"031524", "03/15/2024"},
        {"123199", "12/31/1999"},
        {"023014", ""},
        {"12.25.2014", "12/25/2014"},
        {"13/01/2014", ""},
    };
    for (const auto& c : cases) {
        const bool refused = std::string(c.shown).empty();
        // The message is queued before typing so the dialog double has an answer ready when the
        // check raises it.
        if (refused) {
            Dialogs().expectMessage("Invalid Date",
                                    "Date Purchased is not valid|Please us MMDDYYYY, or "
                                    "MM/DD/YYYY Format",
                                    1);
        }
        const std::string shown = TypeAndLeave(kPurchaseDate, c.typed);
        if (refused) {
            // A refusal leaves the typed text in place, puts focus back on the field and does not
            // mark the record changed.
            EXPECT_EQ(shown, c.typed) << "the typed text stays";
            EXPECT_EQ(EZ_GETFOCUS(kMainForm), kPurchaseDate) << c.typed;
            EXPECT_EQ(Slot(mainslot::kUnsaved), 0) << c.typed;
        } else {
            EXPECT_EQ(shown, c.shown) << c.typed;
            EXPECT_EQ(Slot(mainslot::kUnsaved), 1) << c.typed;
            EXPECT_EQ(Status(2), "Not-Saved") << c.typed;
        }
    }
    // Clearing the field is accepted and, unlike an accepted date, does not mark the record
    // unsaved.
    EXPECT_EQ(TypeAndLeave(kPurchaseDate, ""), "");
    EXPECT_EQ(Slot(mainslot::kUnsaved), 0) << "an empty date is no edit";
}

TEST_F(EditingTest, AmountIsFormattedOrRefusedOnLeavingTheField) {
    const struct {
        const char* typed;
        const char* shown;  // "" = refused
    } cases[] = {
        {"", "$0.00"},          {"1234.5", "$1,234.50"}, {"$1,234.50", "$1,234.50"},
        {"1,000", "$1,000.00"}, {"0", "$0.00"},          {"-5", ""},
        {"$-0.01", ""},
    };
    for (const auto& c : cases) {
        const bool refused = std::string(c.shown).empty();
        if (refused) {
            Dialogs().expectMessage(
                "Invalid Entry", "Please Enter a value of $0.00 or greater for the purchase amount",
                1);
        }
        const std::string shown = TypeAndLeave(kAmount, c.typed);
        if (refused) {
            // The refused text stays in the field for the user to correct.
            EXPECT_EQ(shown, c.typed);
            EXPECT_EQ(EZ_GETFOCUS(kMainForm), kAmount) << c.typed;
            EXPECT_EQ(Slot(mainslot::kUnsaved), 0) << c.typed;
        } else {
            EXPECT_EQ(shown, c.shown) << c.typed;
            EXPECT_EQ(Slot(mainslot::kUnsaved), 1) << c.typed;
        }
    }
}

TEST_F(EditingTest, RegisteredEmailAndNameAreFilledFromTheDefaults) {
    // These defaults are what the key-type checks copy into an empty value field.
    App().settings.Dflt_Email = "me@example.com";
    App().settings.Dflt_Name = "Jane Doe";
    const struct {
        int typeBox;
        int valueField;
        const char* type;
        const char* valueBefore;
        const char* valueAfter;
    } cases[] = {
        {kKeyType1, kKeyValue1, "Registered Name", "", "Jane Doe"},
        {kKeyType2, kKeyValue2, "Registered Email", "", "me@example.com"},
        {kKeyType3, kKeyValue3, "Registered Email", "", "me@example.com"},
        {kKeyType2, kKeyValue2, "Registered Email", "typed@x.org", "typed@x.org"},
        {kKeyType2, kKeyValue2, "registered email", "", ""},
        {kKeyType3, kKeyValue3, "Serial Number", "", ""},
    };
    for (const auto& c : cases) {
        // Each case first sets its own starting value, so a fill from an earlier case cannot leak
        // into the next.
        EZ_SETTEXT(kMainForm, c.valueField, c.valueBefore);
        ASSERT_TRUE(user.type(kMainForm, c.typeBox, c.type));
        ASSERT_TRUE(user.leave(kMainForm, c.typeBox));
        EXPECT_EQ(Text(c.valueField), c.valueAfter) << c.type << " in " << c.typeBox;
    }
    // Chosen from the list rather than typed.
    EZ_SETTEXT(kMainForm, kKeyValue1, "");
    // Picking the entry by its list index triggers the same fill as typing it.
    ASSERT_TRUE(
        user.pick(kMainForm, kKeyType1, EZ_FINDITEM(kMainForm, kKeyType1, "Registered Email")));
    ASSERT_TRUE(user.leave(kMainForm, kKeyType1));
    EXPECT_EQ(Text(kKeyValue1), "me@example.com");
}

TEST_F(EditingTest, WithoutDefaultsNothingIsFilled) {
    App().settings.Dflt_Email.clear();
    App().settings.Dflt_Name.clear();
    // With both defaults cleared, choosing Registered Email leaves the value field empty.
    ASSERT_TRUE(user.type(kMainForm, kKeyType1, "Registered Email"));
    ASSERT_TRUE(user.leave(kMainForm, kKeyType1));
    EXPECT_EQ(Text(kKeyValue1), "");
}

TEST_F(EditingTest, ExpiryCheckBoxEnablesTheDateAndMarksAChange) {
    ASSERT_FALSE(EZ_ISENABLED(kMainForm, kExpireDate));
    // Ticking the box enables the date control and marks the record unsaved; unticking disables
    // the control again.
    ASSERT_TRUE(user.check(kMainForm, kExpires, true));
    EXPECT_TRUE(EZ_ISENABLED(kMainForm, kExpireDate));
    EXPECT_EQ(Slot(mainslot::kUnsaved), 1);
    EXPECT_EQ(Status(2), "Not-Saved");
    ASSERT_TRUE(user.check(kMainForm, kExpires, false));
    EXPECT_FALSE(EZ_ISENABLED(kMainForm, kExpireDate));
}

TEST_F(EditingTest, GlobeButtonsOpenTheTypedAddressAsIs) {
    const struct {
        int field;
        int button;
        const char* typed;
        const char* opened;  // "" = nothing opened
    } cases[] = {
        {kSellerWebsite, 256, "  shop.example  ", "shop.example"},
        {kDownloadUrl, 275, "https://dl.example/x?y=1", "https://dl.example/x?y=1"},
        {kSellerWebsite, 256, "   ", ""},
        {kDownloadUrl, 275, "", ""},
    };
    for (const auto& c : cases) {
        // Counting the earlier ShellOpen entries lets each case check for exactly one new entry,
        // or none.
        const size_t before = Dialogs().raisedOf(DialogKind::ShellOpen).size();
        if (*c.opened) {
            Dialogs().expectShellOpen();
        }
        ASSERT_TRUE(user.type(kMainForm, c.field, c.typed));
        ASSERT_TRUE(user.click(kMainForm, c.button));
        const auto opened = Dialogs().raisedOf(DialogKind::ShellOpen);
        if (*c.opened) {
            ASSERT_EQ(opened.size(), before + 1);
            EXPECT_EQ(opened.back().text, c.opened);
        } else {
            EXPECT_EQ(opened.size(), before) << "'" << c.typed << "'";
        }
    }
}

TEST_F(EditingTest, EditsMarkTheRecordChanged) {
    // Typing alone, without leaving the field, marks these plain text fields unsaved and shows
    // Not-Saved.
    for (int id : {kDevice, kVersion, kRegKey, kKeyValue1, kOrderNumber, kSellerInfo}) {
        EZ_SETUSERDATA(kMainForm, mainslot::kUnsaved, 0);
        ASSERT_TRUE(user.type(kMainForm, id, "edited"));
        EXPECT_EQ(Slot(mainslot::kUnsaved), 1) << "control " << id;
        EXPECT_EQ(Status(2), "Not-Saved");
    }
}

}  // namespace
