// The record on the detail page while the catalogue's codes move to another key:
// a password set, changed or removed in Preferences while a licence is open.
// Saving the page afterwards must leave every code readable under the password
// in force, the untouched ones included.
#include <string>

#include "catalogue/catalogue_fixture.h"
#include "preferences/preferences_window.h"
#include "protection/code_cipher.h"
#include "protection/reencrypt.h"

namespace {

using namespace mainid;

constexpr int kPreferencesMenu = 9105;
constexpr const char* kCode = "CODE-7788-AB";
constexpr const char* kKeyValue = "KEY-VALUE-42";

struct PasswordMove {
    const char* name;
    const char* from;
    const char* to;
};
void PrintTo(const PasswordMove& move, std::ostream* out) {
    *out << move.name;
}

std::string StoredForm(const std::string& code, const std::string& password) {
    return password.empty() ? code : EncipherText(code, password);
}
std::string TextOf(const std::string& stored, const std::string& password) {
    return password.empty() ? stored : DecipherText(stored, password);
}

class PageAcrossPasswordChange : public CatalogueTest,
                                 public ::testing::WithParamInterface<PasswordMove> {
  protected:
    // Preferences: the password moved to `to` (empty: removed), confirmed.
    void ChangePassword(const std::string& to) {
        ASSERT_TRUE(user.menu(kMainForm, kPreferencesMenu));
        ASSERT_TRUE(user.pick(kPreferencesForm, prefid::kTabs, 1));
        ASSERT_TRUE(user.check(kPreferencesForm, prefid::kEncrypt, !to.empty()));
        if (!to.empty()) {
            ASSERT_TRUE(user.type(kPreferencesForm, prefid::kPassword, to));
            ASSERT_TRUE(user.type(kPreferencesForm, prefid::kConfirm, to));
        }
        // The old protection, kept by choice: codes keyed by the password.
        ASSERT_TRUE(user.check(kPreferencesForm, prefid::kKeepOldProtection, true));
        if (!std::string(GetParam().from).empty()) {
            Dialogs().expectInput(GetParam().from);  // the current password first
        }
        Dialogs().expectMessage("DB (re)Encryption Required", "all existing records", 1);
        Dialogs().expectMessage("Database (re)Encryption Complete", "Completed Successfully", 1);
        Dialogs().expectMessage("Saved", "Preferences Have Been Saved", 1);
        ASSERT_TRUE(user.click(kPreferencesForm, prefid::kSave));
        ASSERT_EQ(Dialogs().pending(), 0u);
        ASSERT_EQ(CurrentPassword(), to);
    }
};

TEST_P(PageAcrossPasswordChange, SavingThePageKeepsEveryCodeUnderTheNewPassword) {
    const PasswordMove move = GetParam();
    Start(move.from);
    const long long swid = AddLicence({{"title", "Coded"},
                                       {"CategoryID", "1"},
                                       {"copy", "1"},
                                       {"RegKey", StoredForm(kCode, move.from)},
                                       {"KeyType1_ID", "1"},
                                       {"KeyType1_Value", StoredForm(kKeyValue, move.from)}});
    OpenTitle("Coded");
    ASSERT_EQ(Text(kRegKey), kCode);
    ASSERT_TRUE(user.type(kMainForm, kDevice, "Desk-9"));

    ChangePassword(move.to);
    PressSave();

    EXPECT_EQ(Status(2), "Record Saved");
    EXPECT_EQ(Stored(swid, "InstOnDevice"), "Desk-9");
    EXPECT_EQ(TextOf(Stored(swid, "RegKey"), move.to), kCode);
    EXPECT_EQ(TextOf(Stored(swid, "KeyType1_Value"), move.to), kKeyValue);
    if (!std::string(move.to).empty()) {
        EXPECT_NE(Stored(swid, "RegKey"), kCode) << "a code in plain text";
        EXPECT_NE(Stored(swid, "KeyType1_Value"), kKeyValue) << "a code in plain text";
    }

    // Saved again, edited once more: still under the password in force.
    OpenTitle("Coded");
    EXPECT_EQ(Text(kRegKey), kCode);
    ASSERT_TRUE(user.type(kMainForm, kVersion, "2.0"));
    PressSave();
    EXPECT_EQ(TextOf(Stored(swid, "RegKey"), move.to), kCode);
    EXPECT_EQ(Stored(swid, "version"), "2.0");
}

// The page keeps the codes the user typed before the change, too: they are
// enciphered under the password in force when the save runs.
TEST_P(PageAcrossPasswordChange, ACodeTypedBeforeTheChangeIsStoredUnderTheNewPassword) {
    const PasswordMove move = GetParam();
    Start(move.from);
    const long long swid = AddLicence({{"title", "Coded"},
                                       {"CategoryID", "1"},
                                       {"copy", "1"},
                                       {"RegKey", StoredForm(kCode, move.from)}});
    OpenTitle("Coded");
    ASSERT_TRUE(user.type(kMainForm, kRegKey, "TYPED-BEFORE"));
    ChangePassword(move.to);
    PressSave();
    EXPECT_EQ(TextOf(Stored(swid, "RegKey"), move.to), "TYPED-BEFORE");
}

INSTANTIATE_TEST_SUITE_P(Moves, PageAcrossPasswordChange,
                         ::testing::Values(PasswordMove{"set", "", "First Secret"},
                                           PasswordMove{"changed", "First Secret", "Second Secret"},
                                           PasswordMove{"removed", "First Secret", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
