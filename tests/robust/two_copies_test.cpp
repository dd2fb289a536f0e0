// Two copies of the program on one catalogue: this test's program is one copy,
// and the other writes through a connection of its own, as a second copy (or
// another user of a shared file) would. Two tables of cases: the protection
// changed underneath before this copy writes a code, and the same licence saved
// by both.
#include <filesystem>
#include <string>
#include <vector>

#include "../protection/hex.h"
#include "catalogue/catalogue_fixture.h"
#include "entry/import_window.h"
#include "entry/quick_entry_form.h"
#include "preferences/preferences_window.h"
#include "protection/code_cipher.h"
#include "protection/login.h"
#include "support/fixtures/damaged_files.h"

namespace {

using namespace mainid;

constexpr int kImportMenu = 9025;

std::string StoredForm(const std::string& code, const std::string& password) {
    return password.empty() ? code : EncipherText(code, password);
}
std::string TextOf(const std::string& stored, const std::string& password) {
    return password.empty() ? stored : DecipherText(stored, password);
}
std::string TextLiteral(const std::string& bytes) {
    return "CAST(X'" + ToHex(bytes) + "' AS TEXT)";
}

class TwoCopiesTest : public CatalogueTest {
  protected:
    // The other copy runs these statements on the catalogue.
    void OtherCopyRuns(const std::string& statements) {
        std::string message;
        ASSERT_EQ(ExecuteAsAnotherProgram(DatabasePath(), statements, &message), 0) << message;
    }

    // The other copy moves every code from `from` to `to` and stores `to` as
    // the catalogue's password, in one transaction, as its Preferences do.
    void OtherCopyChangesPassword(const std::string& from, const std::string& to) {
        std::string sql = "BEGIN IMMEDIATE;";
        const int set = slGetUnusedSetNumber();
        ASSERT_EQ(slSel("SELECT SWID, RegKey FROM licenses", set, "E"), 0);
        while (slGetRow(set)) {
            const std::string code = TextOf(slFN("RegKey", set), from);
            sql += "UPDATE licenses SET RegKey = " + TextLiteral(StoredForm(code, to)) +
                   " WHERE SWID = " + slFN("SWID", set) + ";";
        }
        slCloseSet(set);
        sql += "UPDATE system SET pw = " + TextLiteral(EncodePassword(to)) + " WHERE ID = 1;";
        OtherCopyRuns(sql + "COMMIT;");
    }

    // The next login is answered with `password`, or cancelled when empty.
    void AnswerLogin(const std::string& password) {
        user.whenFormLoaded(kLoginForm, [this, password] {
            ++logins;
            if (password.empty()) {
                user.click(kLoginForm, loginid::kCancel);
                return;
            }
            user.type(kLoginForm, loginid::kPassword, password);
            user.click(kLoginForm, loginid::kLogin);
        });
    }

    int logins = 0;
};

struct ProtectionCase {
    const char* name;
    const char* before;  // the password both copies logged in with
    const char* after;   // the one the other copy changed it to
    bool given;          // this copy's user gives the new password
};
void PrintTo(const ProtectionCase& c, std::ostream* out) {
    *out << c.name;
}

class ProtectionChangedUnderneath : public TwoCopiesTest,
                                    public ::testing::WithParamInterface<ProtectionCase> {};

// Before this copy writes a code, it finds the protection changed: it says so,
// keeps what was typed and asks for the password again. Given, the save goes
// on under the new key; refused, nothing is written.
TEST_P(ProtectionChangedUnderneath, TheSaveAsksForThePasswordAgainBeforeWritingACode) {
    const ProtectionCase c = GetParam();
    const std::string before = c.before;
    const std::string after = c.after;
    Start(before);
    const long long alpha = AddLicence({{"title", "Alpha"},
                                        {"CategoryID", "1"},
                                        {"copy", "1"},
                                        {"RegKey", StoredForm("ALPHA-CODE", before)}});
    const long long beta = AddLicence({{"title", "Beta"},
                                       {"CategoryID", "1"},
                                       {"copy", "1"},
                                       {"RegKey", StoredForm("BETA-CODE", before)}});
    OpenTitle("Alpha");
    ASSERT_TRUE(user.type(kMainForm, kRegKey, "ALPHA-NEW"));
    ASSERT_TRUE(user.type(kMainForm, kVersion, "5.0"));

    OtherCopyChangesPassword(before, after);
    AnswerLogin(c.given ? after : "");
    Dialogs().expectMessage("Password Changed", "changed by another copy", 1);
    PressSave();
    EXPECT_EQ(Dialogs().pending(), 0u);
    EXPECT_EQ(logins, after.empty() ? 0 : 1);

    EXPECT_EQ(TextOf(Stored(beta, "RegKey"), after), "BETA-CODE");
    if (c.given) {
        EXPECT_EQ(Status(2), "Record Saved");
        EXPECT_EQ(CurrentPassword(), after);
        EXPECT_EQ(TextOf(Stored(alpha, "RegKey"), after), "ALPHA-NEW");
        EXPECT_EQ(Stored(alpha, "version"), "5.0");
        // The copy works under the new key from now on: no question again.
        OpenTitle("Beta");
        EXPECT_EQ(Text(kRegKey), "BETA-CODE");
        ASSERT_TRUE(user.type(kMainForm, kRegKey, "BETA-NEW"));
        PressSave();
        EXPECT_EQ(TextOf(Stored(beta, "RegKey"), after), "BETA-NEW");
        return;
    }
    // Nothing written; the typed values stay on the page, still unsaved, and
    // the next save asks again.
    EXPECT_EQ(TextOf(Stored(alpha, "RegKey"), after), "ALPHA-CODE");
    EXPECT_EQ(Stored(alpha, "version"), "");
    EXPECT_EQ(Text(kRegKey), "ALPHA-NEW");
    EXPECT_EQ(Text(kVersion), "5.0");
    EXPECT_EQ(Slot(mainslot::kUnsaved), 1);
    EXPECT_EQ(CurrentPassword(), before);
    Dialogs().expectMessage("Password Changed", "changed by another copy", 1);
    PressSave();
    EXPECT_EQ(Dialogs().pending(), 0u);
    EXPECT_EQ(TextOf(Stored(alpha, "RegKey"), after), "ALPHA-CODE");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProtectionChangedUnderneath,
    ::testing::Values(ProtectionCase{"set", "", "Other Secret", true},
                      ProtectionCase{"changed", "First Secret", "Other Secret", true},
                      ProtectionCase{"removed", "First Secret", "", true},
                      ProtectionCase{"refused", "First Secret", "Other Secret", false}),
    [](const auto& info) { return std::string(info.param.name); });

// A password change in this copy's Preferences after the other copy changed it
// first: the codes are under the other copy's key, so that one is asked for
// before they are moved to the new one.
TEST_F(TwoCopiesTest, APasswordChangeAfterTheOtherCopysStartsFromTheirs) {
    Start("First Secret");
    const long long alpha = AddLicence({{"title", "Alpha"},
                                        {"CategoryID", "1"},
                                        {"copy", "1"},
                                        {"RegKey", StoredForm("ALPHA-CODE", "First Secret")}});
    OtherCopyChangesPassword("First Secret", "Other Secret");
    AnswerLogin("Other Secret");
    ASSERT_TRUE(user.menu(kMainForm, 9105));
    ASSERT_TRUE(user.pick(kPreferencesForm, prefid::kTabs, 1));
    ASSERT_TRUE(user.check(kPreferencesForm, prefid::kKeepOldProtection, true));
    ASSERT_TRUE(user.type(kPreferencesForm, prefid::kPassword, "Third Secret"));
    ASSERT_TRUE(user.type(kPreferencesForm, prefid::kConfirm, "Third Secret"));
    Dialogs().expectInput("First Secret");  // the password this copy knows
    Dialogs().expectMessage("DB (re)Encryption Required", "all existing records", 1);
    Dialogs().expectMessage("Password Changed", "changed by another copy", 1);
    Dialogs().expectMessage("Database (re)Encryption Complete", "Completed Successfully", 1);
    Dialogs().expectMessage("Saved", "Preferences Have Been Saved", 1);
    ASSERT_TRUE(user.click(kPreferencesForm, prefid::kSave));
    EXPECT_EQ(Dialogs().pending(), 0u);
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(CurrentPassword(), "Third Secret");
    EXPECT_EQ(DecipherText(Stored(alpha, "RegKey"), "Third Secret"), "ALPHA-CODE");
}

// Quick Entry writes a code too: it asks for the other copy's password first,
// and the licence it adds is under that key.
TEST_F(TwoCopiesTest, QuickEntryAsksForThePasswordAgainBeforeAddingACode) {
    Start("First Secret");
    OtherCopyChangesPassword("First Secret", "Other Secret");
    AnswerLogin("Other Secret");
    ASSERT_TRUE(user.toolbar(kMainForm, kToolbar + 5));
    ASSERT_TRUE(user.type(kQuickEntryForm, qeid::kTitle, "Quick"));
    ASSERT_TRUE(user.type(kQuickEntryForm, qeid::kCode, "QUICK-CODE"));
    Dialogs().expectMessage("Password Changed", "changed by another copy", 1);
    ASSERT_TRUE(user.click(kQuickEntryForm, qeid::kSave));
    EXPECT_EQ(Dialogs().pending(), 0u);
    EXPECT_EQ(logins, 1);
    ASSERT_EQ(LicenceCount(), 1);
    const long long quick = Number("SELECT max(SWID) FROM licenses");
    EXPECT_EQ(DecipherText(Stored(quick, "RegKey"), "Other Secret"), "QUICK-CODE");
    EXPECT_NE(Stored(quick, "RegKey"), "QUICK-CODE");
}

// The import enciphers every code of the file: it asks for the other copy's
// password before it writes any. Refused, nothing is written under the old key
// and the window stays with the file.
TEST_F(TwoCopiesTest, ImportAsksForThePasswordAgainBeforeWritingCodes) {
    const struct {
        const char* name;
        bool given;
    } cases[] = {{"given", true}, {"refused", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (EZ_ISFORM(kMainForm)) {
            EZ_RESET();
        }
        slClose();
        std::filesystem::remove_all(DataFolder());
        logins = 0;
        Start("First Secret");
        const std::string file = Root() + "licences.csv";
        WriteFile(file,
                  "Title,Version,Registration Code\r\nImported One,1.0,IMPORT-CODE-1\r\n"
                  "Imported Two,2.0,IMPORT-CODE-2\r\n");
        OtherCopyChangesPassword("First Secret", "Other Secret");
        AnswerLogin(c.given ? "Other Secret" : "");
        ASSERT_TRUE(user.menu(kMainForm, kImportMenu));
        ASSERT_TRUE(user.type(kImportForm, importid::kFile, file));
        Dialogs().expectMessage("Password Changed", "changed by another copy", 1);
        ASSERT_TRUE(user.toolbar(kImportForm, importid::kImportButton));
        EXPECT_EQ(Dialogs().pending(), 0u);
        EXPECT_EQ(logins, 1);
        if (!c.given) {
            EXPECT_EQ(LicenceCount(), 0) << "a code written under the old key";
            ASSERT_TRUE(EZ_ISFORM(kImportForm));
            EXPECT_EQ(user.statusText(kImportForm, importid::kStatusBar, 1),
                      "Nothing was imported");
            EXPECT_EQ(CurrentPassword(), "First Secret");
            continue;
        }
        EXPECT_FALSE(EZ_ISFORM(kImportForm));
        EXPECT_EQ(CurrentPassword(), "Other Secret");
        ASSERT_EQ(LicenceCount(), 2);
        for (const char* n : {"1", "2"}) {
            const long long swid =
                Number(std::string("SELECT SWID FROM licenses WHERE title = 'Imported ") +
                       (n[0] == '1' ? "One" : "Two") + "'");
            EXPECT_EQ(DecipherText(Stored(swid, "RegKey"), "Other Secret"),
                      std::string("IMPORT-CODE-") + n);
        }
    }
}

// What the user answers when the licence was saved by the other copy too.
enum Answer { kClosed = -1, kTheirs = 1, kMine = 2, kBoth = 3 };
struct SameRowCase {
    const char* name;
    Answer answer;
};
void PrintTo(const SameRowCase& c, std::ostream* out) {
    *out << c.name;
}

class SameRowSavedByBoth : public TwoCopiesTest, public ::testing::WithParamInterface<SameRowCase> {
  protected:
    long long Shared() {
        return AddLicence({{"title", "Shared"},
                           {"version", "1.0"},
                           {"InstOnDevice", "Desk-1"},
                           {"CategoryID", "1"},
                           {"copy", "1"},
                           {"CreateDate", "20140101"},
                           {"ModifyDate", "20140831"}});
    }
};

// The other copy changed the version (on the same day: the change date stays
// as it was) while this one changed the device: the user is shown what changed
// on each side and decides; nothing is overwritten without a word.
TEST_P(SameRowSavedByBoth, TheUserDecidesAndNothingIsLostSilently) {
    const Answer answer = GetParam().answer;
    Start();
    const long long shared = Shared();
    OpenTitle("Shared");
    ASSERT_TRUE(user.type(kMainForm, kDevice, "Desk-A"));
    OtherCopyRuns("UPDATE licenses SET version = '2.0' WHERE SWID = " + std::to_string(shared));
    Dialogs().expectMessage("Licence Changed Elsewhere",
                            "Changed there: Version|Changed here: Installed On Device", answer);
    PressSave();
    EXPECT_EQ(Dialogs().pending(), 0u);

    EXPECT_EQ(Stored(shared, "version"), "2.0") << "the other copy's change is kept";
    switch (answer) {
        case kTheirs:
            EXPECT_EQ(Stored(shared, "InstOnDevice"), "Desk-1");
            EXPECT_EQ(Text(kDevice), "Desk-1");
            EXPECT_EQ(Text(kVersion), "2.0");
            EXPECT_EQ(Slot(mainslot::kUnsaved), 0);
            EXPECT_EQ(LicenceCount(), 1);
            break;
        case kMine:
            EXPECT_EQ(Stored(shared, "InstOnDevice"), "Desk-A");
            EXPECT_EQ(Status(2), "Record Saved");
            EXPECT_EQ(LicenceCount(), 1);
            break;
        case kBoth: {
            EXPECT_EQ(Stored(shared, "InstOnDevice"), "Desk-1");
            ASSERT_EQ(LicenceCount(), 2);
            const long long mine = Slot(mainslot::kShownRecord);
            ASSERT_NE(mine, shared);
            EXPECT_EQ(Stored(mine, "title"), "Shared");
            EXPECT_EQ(Stored(mine, "InstOnDevice"), "Desk-A");
            EXPECT_EQ(Stored(mine, "version"), "1.0");
            break;
        }
        case kClosed:
            EXPECT_EQ(Stored(shared, "InstOnDevice"), "Desk-1");
            EXPECT_EQ(Text(kDevice), "Desk-A");
            EXPECT_EQ(Slot(mainslot::kUnsaved), 1);
            EXPECT_EQ(LicenceCount(), 1);
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, SameRowSavedByBoth,
                         ::testing::Values(SameRowCase{"keep_theirs", kTheirs},
                                           SameRowCase{"keep_mine", kMine},
                                           SameRowCase{"keep_both", kBoth},
                                           SameRowCase{"closed", kClosed}),
                         [](const auto& info) { return std::string(info.param.name); });

// Keep Mine writes only what this copy changed: a column both changed takes
// this copy's value, the other copy's other changes stay.
TEST_F(TwoCopiesTest, KeepMineWritesOnlyTheColumnsThisCopyChanged) {
    Start();
    const long long shared = AddLicence({{"title", "Shared"},
                                         {"version", "1.0"},
                                         {"OrderNumber", "ORD-1"},
                                         {"CategoryID", "1"},
                                         {"copy", "1"}});
    OpenTitle("Shared");
    ASSERT_TRUE(user.type(kMainForm, kVersion, "1.5"));
    OtherCopyRuns(
        "UPDATE licenses SET version = '2.0', OrderNumber = 'ORD-2', Comments = 'theirs' "
        "WHERE SWID = " +
        std::to_string(shared));
    Dialogs().expectMessage("Licence Changed Elsewhere", "Changed there: Version, Order#, Notes",
                            kMine);
    PressSave();
    EXPECT_EQ(Stored(shared, "version"), "1.5");
    EXPECT_EQ(Stored(shared, "OrderNumber"), "ORD-2");
    EXPECT_EQ(Stored(shared, "Comments"), "theirs");
}

// This copy's own saves are no change elsewhere: saving a licence twice, with
// an amount the catalogue stores as a number, asks nothing.
TEST_F(TwoCopiesTest, OwnSavesInARowAskNothing) {
    Start();
    const long long shared = AddLicence({{"title", "Shared"}, {"CategoryID", "1"}, {"copy", "1"}});
    OpenTitle("Shared");
    ASSERT_TRUE(user.type(kMainForm, kAmount, "1234.50"));
    PressSave();
    OpenTitle("Shared");
    ASSERT_TRUE(user.type(kMainForm, kVersion, "3.0"));
    PressSave();
    // The page still holds the licence just saved.
    ASSERT_TRUE(user.pick(kMainForm, kTabs, 1));
    ASSERT_TRUE(user.type(kMainForm, kOrderNumber, "ORD-9"));
    PressSave();
    EXPECT_EQ(Dialogs().raisedOf(DialogKind::Message).size(), 0u);
    EXPECT_EQ(Stored(shared, "version"), "3.0");
    EXPECT_EQ(Stored(shared, "OrderNumber"), "ORD-9");
}

}  // namespace
