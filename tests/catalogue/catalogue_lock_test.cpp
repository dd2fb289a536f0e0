// The lock: File > Lock and the idle time hide every window, wipe the key and
// the password, clear a code from the clipboard and ask for the password; what
// was typed and not saved is there again afterwards, and a close from the lock
// asks about it as a close does unlocked.
#include <filesystem>
#include <functional>
#include <string>

#include "base/app_context.h"
#include "catalogue/asset_page.h"
#include "catalogue/catalogue_fixture.h"
#include "catalogue/catalogue_lock.h"
#include "entry/quick_entry_form.h"
#include "mainform/main_form.h"
#include "preferences/preferences_window.h"
#include "protection/code_cipher.h"
#include "protection/derived_key.h"
#include "protection/login.h"
#include "protection/password_session.h"
#include "protection/reencrypt.h"
#include "sync/cloud_sync_form.h"
#include "ui/ez_automation.h"

namespace {
namespace fs = std::filesystem;
using namespace mainid;

constexpr const char* kPassword = "Lock Secret 1";
constexpr int kCopyCode = 180;
constexpr int kQuickEntryButton = kToolbar + 5;

class LockTest : public CatalogueTest {
  protected:
    // A catalogue under a key derived from kPassword with one licence, the
    // program started on it.
    void StartLocked() {
        fs::create_directories(DataFolder());
        MakeCatalogue(DatabasePath());
        ASSERT_EQ(slOpen(DatabasePath()), 0);
        ProtectionRow row;
        ASSERT_TRUE(MakeDerivedKey(KeySlot::kNext, kPassword, row));
        ASSERT_EQ(ReencipherCatalogue("", KeyHandle(KeySlot::kNext), nullptr, &row), 1);
        WipeDerivedKeys();
        slClose();
        user.whenFormLoaded(kLoginForm, [this] { OnLogin(); });
        StartProgram();
        ASSERT_TRUE(EZ_ISFORM(kMainForm));
        swid_ = AddLicence({{"title", "Locked Editor"},
                            {"CategoryID", "1"},
                            {"copy", "1"},
                            {"RegKey", EncryptCode("SAVED-CODE-1", "")}});
    }
    // The LOGIN window: at start the password; during a lock what the test says.
    void OnLogin() {
        ++logins_;
        if (duringLock_ && logins_ > 1) {
            duringLock_();
            return;
        }
        GiveThePassword();
    }
    void GiveThePassword() {
        ASSERT_TRUE(user.type(kLoginForm, loginid::kPassword, kPassword));
        ASSERT_TRUE(user.click(kLoginForm, loginid::kLogin));
    }

    long long swid_ = 0;
    int logins_ = 0;
    std::function<void()> duringLock_;
};

TEST_F(LockTest, ALockHidesEverythingWipesTheKeyAndKeepsWhatWasTyped) {
    StartLocked();
    OpenTitle("Locked Editor");
    ASSERT_TRUE(user.click(kMainForm, kCopyCode));
    ASSERT_EQ(EZ_GETCLIPBOARD(), "SAVED-CODE-1");
    ASSERT_TRUE(user.type(kMainForm, kRegKey, "PENDING-CODE-2"));
    ASSERT_TRUE(user.type(kMainForm, kVersion, "7.1"));
    ASSERT_TRUE(user.toolbar(kMainForm, kQuickEntryButton));
    ASSERT_TRUE(EZ_ISFORM(kQuickEntryForm));
    ASSERT_TRUE(user.type(kQuickEntryForm, qeid::kTitle, "Typed In Quick Entry"));
    ASSERT_TRUE(user.type(kQuickEntryForm, qeid::kCode, "QUICK-CODE-3"));

    bool checked = false;
    duringLock_ = [this, &checked] {
        checked = true;
        EXPECT_TRUE(CatalogueLocked());
        EXPECT_FALSE(EZ_ISFORMSHOWN(kMainForm));
        EXPECT_FALSE(EZ_ISFORMSHOWN(kQuickEntryForm));
        EXPECT_FALSE(HasDerivedKey(KeySlot::kCurrent));
        EXPECT_FALSE(HasDerivedKey(KeySlot::kNext));
        EXPECT_NE(EZ_GETCLIPBOARD(), "SAVED-CODE-1");
        EXPECT_EQ(DecipherText(Stored(swid_, "RegKey"), CurrentPassword()), kDamagedCode)
            << "nothing opens while locked";
        EXPECT_EQ(EncryptCode("NEW", ""), "") << "nothing is stored in plain text while locked";
        GiveThePassword();
    };
    ASSERT_TRUE(user.menu(kMainForm, kLockMenu));
    ASSERT_TRUE(checked) << "the LOGIN window was not shown";

    EXPECT_FALSE(CatalogueLocked());
    EXPECT_TRUE(EZ_ISFORMSHOWN(kMainForm));
    EXPECT_TRUE(EZ_ISFORMSHOWN(kQuickEntryForm));
    EXPECT_EQ(Text(kRegKey), "PENDING-CODE-2");
    EXPECT_EQ(Text(kVersion), "7.1");
    EXPECT_EQ(user.text(kQuickEntryForm, qeid::kTitle), "Typed In Quick Entry");
    EXPECT_EQ(user.text(kQuickEntryForm, qeid::kCode), "QUICK-CODE-3");

    // The key is back: the pending edit is saved under it.
    PressSave();
    EXPECT_EQ(Status(2), "Record Saved");
    EXPECT_EQ(DecipherText(Stored(swid_, "RegKey"), CurrentPassword()), "PENDING-CODE-2");
}

// The asset page too: while locked its seats' list and the code box showing the
// selected seat's code are empty; afterwards both show the code again.
TEST_F(LockTest, ALockEmptiesTheSeatsCodesUntilThePasswordIsGiven) {
    constexpr int kSeats = 420, kHolder = 430, kSeatCode = 435, kInsertSeat = 455;
    StartLocked();
    App().settings.useassets = 1;
    ShowAssetTabAsSet();
    OpenTitle("Locked Editor");
    ASSERT_TRUE(user.pick(kMainForm, mainid::kTabs, 3));
    Dialogs().expectMessage("New Device", "Seat-Box", 1);
    ASSERT_TRUE(user.type(kMainForm, kHolder, "Seat-Box"));
    ASSERT_TRUE(user.type(kMainForm, kSeatCode, "SEAT-CODE-9"));
    ASSERT_TRUE(user.click(kMainForm, kInsertSeat));
    ASSERT_TRUE(user.rowClick(kMainForm, kSeats, 0));
    ASSERT_EQ(Text(kSeatCode), "SEAT-CODE-9");
    bool checked = false;
    duringLock_ = [this, &checked] {
        checked = true;
        EXPECT_TRUE(user.listRows(kMainForm, kSeats).empty());
        EXPECT_EQ(Text(kSeatCode), "");
        GiveThePassword();
    };
    ASSERT_TRUE(user.menu(kMainForm, kLockMenu));
    ASSERT_TRUE(checked);
    const auto seats = user.listRows(kMainForm, kSeats);
    ASSERT_EQ(seats.size(), 1u);
    EXPECT_EQ(seats[0][2], "SEAT-CODE-9");
    EXPECT_EQ(Text(kSeatCode), "SEAT-CODE-9");
}

// While locked no window shows a code: the list is empty and so is a code box
// that shows its code as loaded. Afterwards both show it again, and the page
// does not count that as a change.
TEST_F(LockTest, ALockEmptiesTheListAndTheLoadedCodesUntilThePasswordIsGiven) {
    StartLocked();
    OpenTitle("Locked Editor");
    ASSERT_EQ(Text(kRegKey), "SAVED-CODE-1");
    ASSERT_EQ(user.listRows(kMainForm, kLicenceList).size(), 1u);
    bool checked = false;
    duringLock_ = [this, &checked] {
        checked = true;
        EXPECT_EQ(Text(kRegKey), "");
        EXPECT_TRUE(user.listRows(kMainForm, kLicenceList).empty());
        GiveThePassword();
    };
    ASSERT_TRUE(user.menu(kMainForm, kLockMenu));
    ASSERT_TRUE(checked);
    EXPECT_EQ(Text(kRegKey), "SAVED-CODE-1");
    EXPECT_EQ(user.listRows(kMainForm, kLicenceList).size(), 1u);
    EXPECT_EQ(Slot(mainslot::kUnsaved), 0) << "the codes shown again are no edit";

    // The page still knows the code as loaded: an edit beside it saves, and
    // the code is stored as it was.
    ASSERT_TRUE(user.type(kMainForm, kVersion, "8.0"));
    PressSave();
    EXPECT_EQ(Status(2), "Record Saved");
    EXPECT_EQ(DecipherText(Stored(swid_, "RegKey"), CurrentPassword()), "SAVED-CODE-1");
    EXPECT_EQ(Stored(swid_, "version"), "8.0");
}

// The Preferences window holds no password while locked. The server password
// as stored comes back after the lock; a password typed and not saved does
// not: the boxes show what is stored (so a Save changes no password) and the
// status bar asks for it again.
TEST_F(LockTest, ALockEmptiesThePreferencesPasswordBoxes) {
    constexpr int kPreferencesMenu = 9105;
    constexpr const char* kServerSecret = "Server-Secret-7";
    struct Case {
        const char* name;
        const char* newPassword;  // typed in the password and confirm boxes ("": nothing)
        const char* serverTyped;  // typed in the server password box ("": nothing)
        bool askedAgain;
    };
    const Case cases[] = {
        {"nothing typed: the stored server password comes back", "", "", false},
        {"a new password typed twice", "Typed New Pw 8", "", true},
        {"a new server password typed", "", "Typed-Server-9", true},
    };
    StartLocked();
    // The server password stored under the key, as Preferences saves it.
    ASSERT_TRUE(user.menu(kMainForm, kPreferencesMenu));
    ASSERT_TRUE(user.pick(kPreferencesForm, prefid::kTabs, 2));
    ASSERT_TRUE(user.type(kPreferencesForm, prefid::kServerPassword, kServerSecret));
    Dialogs().expectMessage("Saved", "Preferences Have Been Saved", 1);
    ASSERT_TRUE(user.click(kPreferencesForm, prefid::kSave));
    const std::string sealedServer = slSelStr("SELECT ServerPW FROM system WHERE ID = 1");
    ASSERT_EQ(DecipherText(sealedServer, CurrentPassword()), kServerSecret);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(user.menu(kMainForm, kPreferencesMenu));
        ASSERT_EQ(user.text(kPreferencesForm, prefid::kServerPassword), kServerSecret);
        if (*c.newPassword != '\0') {
            ASSERT_TRUE(user.pick(kPreferencesForm, prefid::kTabs, 1));
            ASSERT_TRUE(user.type(kPreferencesForm, prefid::kPassword, c.newPassword));
            ASSERT_TRUE(user.type(kPreferencesForm, prefid::kConfirm, c.newPassword));
        }
        if (*c.serverTyped != '\0') {
            ASSERT_TRUE(user.pick(kPreferencesForm, prefid::kTabs, 2));
            ASSERT_TRUE(user.type(kPreferencesForm, prefid::kServerPassword, c.serverTyped));
        }
        bool checked = false;
        duringLock_ = [this, &checked, &c] {
            checked = true;
            EXPECT_FALSE(EZ_ISFORMSHOWN(kPreferencesForm));
            EXPECT_EQ(user.text(kPreferencesForm, prefid::kServerPassword), "");
            EXPECT_EQ(user.text(kPreferencesForm, prefid::kPassword), kPasswordPlaceholder);
            EXPECT_EQ(user.text(kPreferencesForm, prefid::kConfirm), "");
            for (int id : {prefid::kPassword, prefid::kConfirm, prefid::kServerPassword}) {
                const std::string held = user.text(kPreferencesForm, id);
                EXPECT_EQ(held.find(kServerSecret), std::string::npos) << id;
                if (*c.newPassword != '\0') {
                    EXPECT_EQ(held.find(c.newPassword), std::string::npos) << id;
                }
                if (*c.serverTyped != '\0') {
                    EXPECT_EQ(held.find(c.serverTyped), std::string::npos) << id;
                }
            }
            GiveThePassword();
        };
        ASSERT_TRUE(user.menu(kMainForm, kLockMenu));
        ASSERT_TRUE(checked) << "the LOGIN window was not shown";

        EXPECT_TRUE(EZ_ISFORMSHOWN(kPreferencesForm));
        EXPECT_EQ(user.text(kPreferencesForm, prefid::kServerPassword), kServerSecret);
        EXPECT_EQ(user.text(kPreferencesForm, prefid::kPassword), kPasswordPlaceholder);
        EXPECT_EQ(user.text(kPreferencesForm, prefid::kConfirm), "");
        const std::string status = user.statusText(kPreferencesForm, prefid::kStatusBar, 1);
        EXPECT_EQ(status.find("type it again") != std::string::npos, c.askedAgain) << status;

        // What the boxes show is what is stored: a Save changes no password and
        // asks nothing about one.
        Dialogs().expectMessage("Saved", "Preferences Have Been Saved", 1);
        ASSERT_TRUE(user.click(kPreferencesForm, prefid::kSave));
        EXPECT_EQ(Dialogs().pending(), 0u);
        EXPECT_FALSE(EZ_ISFORM(kPreferencesForm));
        EXPECT_TRUE(IsCataloguePassword(kPassword));
        EXPECT_EQ(
            DecipherText(slSelStr("SELECT ServerPW FROM system WHERE ID = 1"), CurrentPassword()),
            kServerSecret);
        EXPECT_EQ(DecipherText(Stored(swid_, "RegKey"), CurrentPassword()), "SAVED-CODE-1");
    }
}

TEST_F(LockTest, TheIdleTimeFromPreferencesLocksAndZeroTurnsItOff) {
    StartLocked();
    int locks = 0;
    duringLock_ = [this, &locks] {
        ++locks;
        GiveThePassword();
    };
    EZ_SIMIDLE();
    EXPECT_EQ(locks, 1) << "ten minutes by default";

    const struct {
        const char* minutes;
        int locksAfter;
    } cases[] = {{"0", 1}, {"3", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.minutes);
        ASSERT_TRUE(user.menu(kMainForm, 9105));
        ASSERT_TRUE(user.pick(kPreferencesForm, prefid::kTabs, 1));
        ASSERT_TRUE(user.type(kPreferencesForm, prefid::kLockMinutes, c.minutes));
        Dialogs().expectMessage("Saved", "Preferences Have Been Saved", 1);
        ASSERT_TRUE(user.click(kPreferencesForm, prefid::kSave));
        EXPECT_EQ(slSelStr("SELECT LockMinutes FROM protection WHERE ID = 1"), c.minutes);
        EZ_SIMIDLE();
        EXPECT_EQ(locks, c.locksAfter);
    }
}

TEST_F(LockTest, ACloseFromTheLockAsksAboutPendingChanges) {
    struct Case {
        const char* name;
        int answer;  // to "Save Changes First" at the lock
        const char* stored;
    };
    const Case cases[] = {{"No: closed, the changes are lost", 0, "SAVED-CODE-1"},
                          {"Yes: the password, then saved and closed", 1, "PENDING-CODE-2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (EZ_ISFORM(kMainForm)) {
            EZ_RESET();
        }
        slClose();
        std::error_code ignored;
        fs::remove_all(DataFolder(), ignored);
        logins_ = 0;
        StartLocked();
        OpenTitle("Locked Editor");
        ASSERT_TRUE(user.type(kMainForm, kRegKey, "PENDING-CODE-2"));
        int lockLogins = 0;
        duringLock_ = [this, &lockLogins] {
            if (++lockLogins == 1) {
                ASSERT_TRUE(user.click(kLoginForm, loginid::kCancel));
            } else {
                GiveThePassword();
            }
        };
        Dialogs().expectMessage("Save Changes First", "not saved", c.answer);
        if (c.answer == 1) {
            Dialogs().expectMessage("Save Changes First", "Give the password", 1);
            // The close goes on unlocked and asks as it always does.
            Dialogs().expectMessage("Save Changes First", "not saved", 1);
        }
        ASSERT_TRUE(user.menu(kMainForm, kLockMenu));
        EXPECT_EQ(Dialogs().pending(), 0u);
        EXPECT_FALSE(EZ_ISFORM(kMainForm)) << "the program ended";
        ASSERT_EQ(slOpen(DatabasePath()), 0);
        ProtectionRow row;
        ASSERT_TRUE(ReadProtectionRow(row));
        ASSERT_TRUE(UnlockDerivedKey(KeySlot::kCurrent, kPassword, row));
        EXPECT_EQ(DecipherText(Stored(swid_, "RegKey"), KeyHandle(KeySlot::kCurrent)), c.stored);
        slClose();
    }
}

}  // namespace

TEST_F(LockTest, ALockEmptiesTheSyncWindowsPasswordBox) {
    constexpr int kSyncMenu = 9030;  // File, "Sync To Cloud"
    struct Case {
        const char* name;
        const char* typed;  // in the window's password box ("": nothing)
        bool askedAgain;
    };
    const Case cases[] = {
        {"nothing typed: nothing to ask", "", false},
        {"a server password typed", "Typed-Server-Pw-4", true},
    };
    StartLocked();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(user.menu(kMainForm, kSyncMenu));
        ASSERT_TRUE(EZ_ISFORM(kCloudSyncForm));
        if (*c.typed != '\0') {
            ASSERT_TRUE(user.type(kCloudSyncForm, syncid::kPassword, c.typed));
        }
        bool checked = false;
        duringLock_ = [this, &checked] {
            checked = true;
            EXPECT_FALSE(EZ_ISFORMSHOWN(kCloudSyncForm));
            EXPECT_EQ(user.text(kCloudSyncForm, syncid::kPassword), "");
            GiveThePassword();
        };
        ASSERT_TRUE(user.menu(kMainForm, kLockMenu));
        ASSERT_TRUE(checked) << "the LOGIN window was not shown";
        EXPECT_TRUE(EZ_ISFORMSHOWN(kCloudSyncForm));
        EXPECT_EQ(user.text(kCloudSyncForm, syncid::kPassword), "");
        const std::string status = user.statusText(kCloudSyncForm, syncid::kStatusBar, 1);
        EXPECT_EQ(status.find("type it again") != std::string::npos, c.askedAgain) << status;
        ASSERT_TRUE(user.toolbar(kCloudSyncForm, syncid::kToolbar + 4));
        EXPECT_FALSE(EZ_ISFORM(kCloudSyncForm));
    }
}
