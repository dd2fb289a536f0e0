// The sync window over the program's open catalogue and the test cluster:
// logging in, the choice of catalogues, and a sync whose result reaches the
// main window's list and status bar.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/app_context.h"
#include "base/ini_file.h"
#include "catalogue/main_window.h"
#include "db/engine/sl.h"
#include "mainform/main_form.h"
#include "preferences/preferences_window.h"
#include "support/driver.h"
#include "support/pg_cluster.h"
#include "support/program_fixture.h"
#include "sync/catalogue_sync.h"
#include "sync/cloud_sync_form.h"
#include "ui/ez.h"

namespace {

class SyncWindowTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        database_ = FreshDatabase();
    }

    // Another machine's catalogue of the same name put a licence on the server.
    void RemoteLicence(const std::string& title) {
        const std::string other = Root() + "other/Korvane.db3";
        std::filesystem::create_directories(Root() + "other");
        MakeCatalogue(other);
        ASSERT_EQ(slOpen(other), 0);
        ASSERT_EQ(
            slExeBind("INSERT INTO licenses (title) VALUES (?)", {slBuildBindDat(title)}, "E"), 0);
        SyncTarget target;
        target.server = AdminSettings(database_);
        target.catalogue = "Korvane";
        target.machine = "other";
        ASSERT_TRUE(SyncOpenCatalogue(target).ok);
        slClose();
    }

    // The program started, its settings naming the cluster's server.
    void StartWithServer() {
        StartProgram();
        ASSERT_TRUE(EZ_ISFORM(kMainForm));
        App().settings.ServerName = "127.0.0.1/" + database_;
        App().settings.Port = SharedCluster().port;
        App().settings.LoginID = SharedCluster().admin;
    }

    std::string Status() const { return EZ_GETSBTEXT(kCloudSyncForm, syncid::kStatusBar, 1); }

    std::string database_;
    Driver user;
};

TEST_F(SyncWindowTest, LogInThenSyncShowsTheResult) {
    RemoteLicence("Remote Licence");
    StartWithServer();
    ASSERT_EQ(slExe("INSERT INTO licenses (title) VALUES ('Local Licence')", "E"), 0);
    ASSERT_TRUE(user.menu(kMainForm, 9030));
    ASSERT_TRUE(EZ_ISFORM(kCloudSyncForm));
    EXPECT_EQ(EZ_GETTEXT(kCloudSyncForm, syncid::kEmail), SharedCluster().admin);
    const auto rows = user.listRows(kCloudSyncForm, syncid::kDatabases);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "Yes");
    EXPECT_EQ(rows[0][1], "Korvane");

    ASSERT_TRUE(user.type(kCloudSyncForm, syncid::kPassword, "not-the-password"));
    Dialogs().expectMessage("Sync To Cloud", "refused the login", 1);
    ASSERT_TRUE(user.toolbar(kCloudSyncForm, syncid::kToolbar + 3));
    EXPECT_EQ(Status(), "Not logged in");

    ASSERT_TRUE(user.type(kCloudSyncForm, syncid::kPassword, SharedCluster().adminPassword));
    ASSERT_TRUE(user.toolbar(kCloudSyncForm, syncid::kToolbar + 3));
    EXPECT_EQ(Status(), "Logged in as " + SharedCluster().admin);

    // Before the first sync of a catalogue without a password: said, and asked.
    Dialogs().expectMessage("Sync To Cloud", "has no password", 1);
    ASSERT_TRUE(user.toolbar(kCloudSyncForm, syncid::kToolbar + 2));
    EXPECT_EQ(Dialogs().pending(), 0u);
    EXPECT_EQ(Status(), "Sync done");
    EXPECT_EQ(EZ_GETSBTEXT(kMainForm, mainid::kStatusBar, 2),
              "Sync done: 1 licence came in, 1 went out, no conflict.");
    bool listed = false;
    for (const auto& row : user.listRows(kMainForm, mainid::kLicenceList)) {
        for (const std::string& cell : row) {
            listed = listed || cell == "Remote Licence";
        }
    }
    EXPECT_TRUE(listed) << "the list shows the licence that came in";

    // The next sync asks nothing.
    const size_t asked = Dialogs().raised().size();
    ASSERT_TRUE(user.toolbar(kCloudSyncForm, syncid::kToolbar + 2));
    EXPECT_EQ(Dialogs().raised().size(), asked);
    EXPECT_EQ(EZ_GETSBTEXT(kMainForm, mainid::kStatusBar, 2),
              "Sync done: 0 licences came in, 0 went out, no conflict.");
}

TEST_F(SyncWindowTest, TheChoiceOfCataloguesIsSavedAndHeld) {
    StartWithServer();
    ASSERT_TRUE(user.menu(kMainForm, 9030));
    ASSERT_TRUE(user.rowClick(kCloudSyncForm, syncid::kDatabases, 0));
    EXPECT_EQ(user.listRows(kCloudSyncForm, syncid::kDatabases).at(0).at(0), "No");
    ASSERT_TRUE(user.toolbar(kCloudSyncForm, syncid::kToolbar + 1));
    EXPECT_EQ(Status(), "Saved");
    ASSERT_TRUE(user.toolbar(kCloudSyncForm, syncid::kToolbar + 4));
    EXPECT_FALSE(EZ_ISFORM(kCloudSyncForm));

    ASSERT_TRUE(user.toolbar(kMainForm, mainid::kToolbar + 1));
    ASSERT_TRUE(EZ_ISFORM(kCloudSyncForm));
    EXPECT_EQ(user.listRows(kCloudSyncForm, syncid::kDatabases).at(0).at(0), "No");
    Dialogs().expectMessage("Sync To Cloud", "is not chosen to be kept in sync", 1);
    ASSERT_TRUE(user.toolbar(kCloudSyncForm, syncid::kToolbar + 2));
    EXPECT_EQ(Dialogs().pending(), 0u);
    EXPECT_EQ(slSelStr("SELECT count(*) FROM sqlite_master WHERE name = 'SyncState'"), "0")
        << "nothing was synced";
}

}  // namespace

namespace {

// Preferences, Database Server Settings: Test Connection tries what the boxes
// hold, before they are saved, and answers in words.
TEST_F(SyncWindowTest, TestConnectionInPreferencesAnswersInWords) {
    StartProgram();
    ASSERT_TRUE(user.menu(kMainForm, 9105));
    ASSERT_TRUE(EZ_ISFORM(kPreferencesForm));
    ASSERT_TRUE(user.pick(kPreferencesForm, prefid::kTabs, 2));  // Database Server Settings
    ASSERT_TRUE(user.type(kPreferencesForm, prefid::kServerName, "127.0.0.1/" + database_));
    ASSERT_TRUE(user.type(kPreferencesForm, prefid::kPort, std::to_string(SharedCluster().port)));
    ASSERT_TRUE(user.type(kPreferencesForm, prefid::kLoginId, SharedCluster().admin));
    const struct {
        std::string password;
        const char* words;
        const char* status;
    } cases[] = {
        {SharedCluster().adminPassword, "Connected to 127.0.0.1", "Test Connection: connected"},
        {"not-the-password", "refused the login", "Test Connection: failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        ASSERT_TRUE(user.type(kPreferencesForm, prefid::kServerPassword, c.password));
        Dialogs().expectMessage("Test Connection", c.words, 1);
        ASSERT_TRUE(user.click(kPreferencesForm, prefid::kTestConnection));
        EXPECT_EQ(Dialogs().pending(), 0u);
        EXPECT_EQ(EZ_GETSBTEXT(kPreferencesForm, prefid::kStatusBar, 1), c.status);
    }
    EXPECT_TRUE(App().settings.ServerName.empty()) << "nothing is saved by the test";
}

}  // namespace
