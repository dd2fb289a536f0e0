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
#include "protection/code_cipher.h"
#include "support/driver.h"
#include "support/fixtures/damaged_files.h"
#include "support/pg_cluster.h"
#include "support/program_fixture.h"
#include "support/program_run.h"
#include "sync/catalogue_sync.h"
#include "sync/cloud_sync_form.h"
#include "ui/ez.h"

namespace {

// Fixture for the sync window: each test gets a fresh server database, and the helpers below
// prepare a remote catalogue and start the program against that database. The tests call
// RemoteLicence before StartWithServer, so its own slOpen and slClose of the other file are done
// before the program opens its catalogue.
class SyncWindowTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        database_ = FreshDatabase();
    }

    // Another machine's catalogue of that name (by default this one's) put a
    // licence on the server.
    void RemoteLicence(const std::string& title, const std::string& catalogue = "Korvane") {
        // The file lives under Root()/other/ and takes the catalogue's name, so by default the
        // server sees a second machine keeping the same catalogue "Korvane" as the program's open
        // one.
        const std::string other = Root() + "other/" + catalogue + ".db3";
        std::filesystem::create_directories(Root() + "other");
        MakeCatalogue(other);
        // ASSERT_* inside a void helper returns only from the helper on failure, and the calling
        // test goes on.
        ASSERT_EQ(slOpen(other), 0);
        ASSERT_EQ(
            slExeBind("INSERT INTO licenses (title) VALUES (?)", {slBuildBindDat(title)}, "E"), 0);
        // The target names the machine "other", so this sync is a different machine's from the
        // program's own. It syncs whatever catalogue was opened just above.
        SyncTarget target;
        target.server = AdminSettings(database_);
        target.catalogue = catalogue;
        target.machine = "other";
        ASSERT_TRUE(SyncOpenCatalogue(target).ok);
        // Closed again so the program opens its own catalogue on a clean state.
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

    // Reads part 1 of the sync window's status bar, where the log-in and sync outcomes are
    // written.
    std::string Status() const { return EZ_GETSBTEXT(kCloudSyncForm, syncid::kStatusBar, 1); }

    std::string database_;
    // Drives menus, toolbars, list rows and text boxes the way a user would.
    Driver user;
};

TEST_F(SyncWindowTest, LogInThenSyncShowsTheResult) {
    // The remote licence sits on the server under the same catalogue name before the program
    // starts, so the first sync should bring it in.
    RemoteLicence("Remote Licence");
    StartWithServer();
    // Added to the open catalogue before the sync, so the summary's "1 went out" is this licence.
    ASSERT_EQ(slExe("INSERT INTO licenses (title) VALUES ('Local Licence')", "E"), 0);
    // Menu item 9030 of the main window opens the sync window, as the next assertion checks.
    ASSERT_TRUE(user.menu(kMainForm, 9030));
    ASSERT_TRUE(EZ_ISFORM(kCloudSyncForm));
    // The email box is filled from the LoginID set in StartWithServer.
    EXPECT_EQ(EZ_GETTEXT(kCloudSyncForm, syncid::kEmail), SharedCluster().admin);
    const auto rows = user.listRows(kCloudSyncForm, syncid::kDatabases);
    // Before log-in only the open catalogue is listed, and it is chosen ("Yes") by default.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "Yes");
    EXPECT_EQ(rows[0][1], "Korvane");

    ASSERT_TRUE(user.type(kCloudSyncForm, syncid::kPassword, "not-the-password"));
    // Each dialog must be expected before the action that raises it, since the scripted seam fails
    // on an unexpected one. The last argument is the answer the dialog call returns.
    Dialogs().expectMessage("Sync To Cloud", "refused the login", 1);
    // Toolbar button 3 logs in: refused here, so the status stays "Not logged in".
    ASSERT_TRUE(user.toolbar(kCloudSyncForm, syncid::kToolbar + 3));
    EXPECT_EQ(Status(), "Not logged in");

    ASSERT_TRUE(user.type(kCloudSyncForm, syncid::kPassword, SharedCluster().adminPassword));
    // The same button with the right password logs in, and the status names the login.
    ASSERT_TRUE(user.toolbar(kCloudSyncForm, syncid::kToolbar + 3));
    EXPECT_EQ(Status(), "Logged in as " + SharedCluster().admin);

    // Before the first sync of a catalogue without a password: said, and asked.
    Dialogs().expectMessage("Sync To Cloud", "has no password", 1);
    // Toolbar button 2 syncs. pending() at zero confirms the expected no-password dialog was
    // raised and answered.
    ASSERT_TRUE(user.toolbar(kCloudSyncForm, syncid::kToolbar + 2));
    EXPECT_EQ(Dialogs().pending(), 0u);
    EXPECT_EQ(Status(), "Sync done");
    // The summary goes to part 2 of the main window's status bar: 1 in (Remote Licence) and 1 out
    // (Local Licence).
    EXPECT_EQ(EZ_GETSBTEXT(kMainForm, mainid::kStatusBar, 2),
              "Sync done: 1 licence came in, 1 went out, no conflict.");
    // Every cell is searched, so the check holds whichever column shows the title.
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
    // Both licences are now on both sides, so nothing moves: 0 in, 0 out.
    EXPECT_EQ(EZ_GETSBTEXT(kMainForm, mainid::kStatusBar, 2),
              "Sync done: 0 licences came in, 0 went out, no conflict.");
}

TEST_F(SyncWindowTest, TheChoiceOfCataloguesIsSavedAndHeld) {
    StartWithServer();
    ASSERT_TRUE(user.menu(kMainForm, 9030));
    // Clicking the row flips its choice, from "Yes" to "No" here.
    ASSERT_TRUE(user.rowClick(kCloudSyncForm, syncid::kDatabases, 0));
    EXPECT_EQ(user.listRows(kCloudSyncForm, syncid::kDatabases).at(0).at(0), "No");
    // Toolbar button 1 saves the choice, and button 4 closes the window, as the checks after each
    // show.
    ASSERT_TRUE(user.toolbar(kCloudSyncForm, syncid::kToolbar + 1));
    EXPECT_EQ(Status(), "Saved");
    ASSERT_TRUE(user.toolbar(kCloudSyncForm, syncid::kToolbar + 4));
    EXPECT_FALSE(EZ_ISFORM(kCloudSyncForm));

    // Main toolbar button 1 opens the sync window again. The "No" it shows was read back from what
    // was saved, not kept in the closed window.
    ASSERT_TRUE(user.toolbar(kMainForm, mainid::kToolbar + 1));
    ASSERT_TRUE(EZ_ISFORM(kCloudSyncForm));
    EXPECT_EQ(user.listRows(kCloudSyncForm, syncid::kDatabases).at(0).at(0), "No");
    // No log-in happened: a sync with nothing chosen answers with this message before reaching the
    // server.
    Dialogs().expectMessage("Sync To Cloud", "is not chosen to be kept in sync", 1);
    ASSERT_TRUE(user.toolbar(kCloudSyncForm, syncid::kToolbar + 2));
    EXPECT_EQ(Dialogs().pending(), 0u);
    // No SyncState table in the open catalogue shows no sync ran on it.
    EXPECT_EQ(slSelStr("SELECT count(*) FROM sqlite_master WHERE name = 'SyncState'"), "0")
        << "nothing was synced";
}

TEST_F(SyncWindowTest, ChosenCataloguesBesideTheOpenOneSyncThroughTheirOwnFiles) {
    // Two more catalogues beside the one the program opens: one without a
    // password, one under a password the program does not have.
    std::filesystem::create_directories(DefaultDataFolder());
    // Both files go into DefaultDataFolder, where the sync window looks for catalogues beside the
    // open one.
    const std::string office = DefaultDataFolder() + "Office.db3";
    const std::string locked = DefaultDataFolder() + "Locked.db3";
    MakeCatalogue(office);
    MakeCatalogue(locked);
    ASSERT_EQ(slOpen(office), 0);
    ASSERT_EQ(slExe("INSERT INTO licenses (title) VALUES ('Office Licence')", "E"), 0);
    slClose();
    ASSERT_EQ(slOpen(locked), 0);
    // The file's pw column gets a value enciphered under a password the program is never given, so
    // the sync must skip this file.
    ASSERT_EQ(slExeBind("UPDATE system SET pw = ? WHERE ID = 1",
                        {slBuildBindDat(EncipherText("Other-Pw-3", "Other-Pw-3"), "")}, "E"),
              0);
    ASSERT_EQ(slExe("INSERT INTO licenses (title) VALUES ('Locked Licence')", "E"), 0);
    slClose();

    StartWithServer();
    const std::string open = App().currentDatabase;
    // The sync name of the open file is "Korvane", the name the server query below expects.
    ASSERT_EQ(CatalogueSyncName(open), "Korvane");
    ASSERT_EQ(slExe("INSERT INTO licenses (title) VALUES ('Open Licence')", "E"), 0);
    ASSERT_TRUE(user.menu(kMainForm, 9030));
    auto rows = user.listRows(kCloudSyncForm, syncid::kDatabases);
    // Three rows: the open catalogue already chosen, the two others not yet.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"Yes", "Korvane"}));
    EXPECT_EQ(rows[1], (std::vector<std::string>{"No", "Locked"}));
    EXPECT_EQ(rows[2], (std::vector<std::string>{"No", "Office"}));
    // Rows 1 and 2 are chosen, and the save writes the kept names to the SYNC/KEEP entry of the
    // config ini, joined by '|'.
    ASSERT_TRUE(user.rowClick(kCloudSyncForm, syncid::kDatabases, 1));
    ASSERT_TRUE(user.rowClick(kCloudSyncForm, syncid::kDatabases, 2));
    ASSERT_TRUE(user.toolbar(kCloudSyncForm, syncid::kToolbar + 1));
    EXPECT_EQ(IniRead(ConfigIni(), "SYNC", "KEEP", ""), "Korvane|Locked|Office");

    // No log-in click here: the sync uses the password typed in the box.
    ASSERT_TRUE(user.type(kCloudSyncForm, syncid::kPassword, SharedCluster().adminPassword));
    Dialogs().expectMessage("Sync To Cloud", "has no password", 1);
    // This last expectation matches the closing report by its Office line. The same text also
    // carries Korvane's result and the reason Locked was skipped, checked below.
    Dialogs().expectMessage("Sync To Cloud", "Office: Sync done: 0 licences came in, 1 went out",
                            1);
    ASSERT_TRUE(user.toolbar(kCloudSyncForm, syncid::kToolbar + 2));
    EXPECT_EQ(Dialogs().pending(), 0u);
    const std::string told = Dialogs().raised().back().text;
    // Korvane sends its one licence, "Open Licence", and takes none, since no other machine wrote
    // to the server in this test.
    EXPECT_NE(told.find("Korvane: Sync done: 0 licences came in, 1 went out"), std::string::npos)
        << told;
    EXPECT_NE(told.find("Locked: it has a password this program does not have here"),
              std::string::npos)
        << told;
    // One catalogue failed, so the status differs from the plain "Sync done".
    EXPECT_EQ(Status(), "Sync done, not every catalogue synced");

    // On the server: each synced catalogue under its own name, the locked one not.
    pg::Connection admin;
    ASSERT_TRUE(admin.Open(AdminSettings(database_)));
    std::vector<pg::Row> server;
    // Licences on the server are grouped per catalogue: two groups, Korvane and Office, with none
    // for Locked, and Office holding its single licence.
    ASSERT_TRUE(
        admin.Exec("SELECT catalogue, count(*)::text FROM korvane.licences GROUP BY "
                   "catalogue ORDER BY catalogue",
                   {}, &server));
    ASSERT_EQ(server.size(), 2u);
    EXPECT_EQ(server[0][0].value_or(""), "Korvane");
    EXPECT_EQ(server[1][0].value_or(""), "Office");
    EXPECT_EQ(server[1][1].value_or(""), "1");

    // The program still works on its own catalogue.
    EXPECT_EQ(App().currentDatabase, open);
    // Only the open file's own licence: Office's and Locked's licences were not merged into it.
    EXPECT_EQ(slSelStr("SELECT group_concat(title) FROM licenses"), "Open Licence");
    // Added after the sync, so finding it in Office would mean the program had written there
    // through the open file.
    ASSERT_EQ(slExe("INSERT INTO licenses (title) VALUES ('After Sync')", "E"), 0);
    // Closes the sync window; the result is not checked.
    user.toolbar(kCloudSyncForm, syncid::kToolbar + 4);
    slClose();
    ASSERT_EQ(slOpen(office), 0);
    // One SyncState row in Office itself shows the sync was done through Office's own file.
    EXPECT_EQ(slSelStr("SELECT count(*) FROM SyncState"), "1") << "synced through its own file";
    EXPECT_EQ(slSelStr("SELECT count(*) FROM licenses WHERE title = 'After Sync'"), "0");
    slClose();
    ASSERT_EQ(slOpen(locked), 0);
    // Locked has no SyncState table at all: it was never synced.
    EXPECT_EQ(slSelStr("SELECT count(*) FROM sqlite_master WHERE name = 'SyncState'"), "0");
    slClose();
}

TEST_F(SyncWindowTest, TheServersCataloguesAreListedAndOneMissingHereGetsItsOwnFile) {
    // Another machine keeps "Remote" on the server; two names there could not
    // be file names here.
    RemoteLicence("Remote Licence", "Remote");
    pg::Connection admin;
    ASSERT_TRUE(admin.Open(AdminSettings(database_)));
    // The two names carry path separators ("../Escape" would point to the parent folder), so the
    // window must not offer them.
    ASSERT_TRUE(admin.Exec("INSERT INTO korvane.catalogues (name) VALUES ('../Escape'), ('a/b')"));

    StartWithServer();
    const std::string open = App().currentDatabase;
    const std::filesystem::path folder = std::filesystem::path(open).parent_path();
    ASSERT_TRUE(user.menu(kMainForm, 9030));
    // Server catalogues are listed only after log-in.
    EXPECT_EQ(user.listRows(kCloudSyncForm, syncid::kDatabases).size(), 1u) << "before log-in";
    ASSERT_TRUE(user.type(kCloudSyncForm, syncid::kPassword, SharedCluster().adminPassword));
    ASSERT_TRUE(user.toolbar(kCloudSyncForm, syncid::kToolbar + 3));
    const auto rows = user.listRows(kCloudSyncForm, syncid::kDatabases);
    // Of the three server names only "Remote" appears, not chosen yet; the two with separators are
    // left out.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"Yes", "Korvane"}));
    EXPECT_EQ(rows[1], (std::vector<std::string>{"No", "Remote"}));
    ASSERT_TRUE(user.rowClick(kCloudSyncForm, syncid::kDatabases, 1));

    Dialogs().expectMessage("Sync To Cloud", "has no password", 1);
    // The report names Remote as a new file, made for it during the sync.
    Dialogs().expectMessage("Sync To Cloud", "Remote: a new file", 1);
    ASSERT_TRUE(user.toolbar(kCloudSyncForm, syncid::kToolbar + 2));
    EXPECT_EQ(Dialogs().pending(), 0u);
    const std::string told = Dialogs().raised().back().text;
    EXPECT_NE(told.find("Sync done: 1 licence came in, 0 went out"), std::string::npos) << told;
    EXPECT_EQ(Status(), "Sync done");
    // No file escaped into the parent of the data folder.
    EXPECT_FALSE(std::filesystem::exists(folder.parent_path() / "Escape.db3"));
    EXPECT_EQ(App().currentDatabase, open);
    // The program still works on its own file, which did not receive the remote licence.
    EXPECT_EQ(slSelStr("SELECT count(*) FROM licenses WHERE title = 'Remote Licence'"), "0");
    user.toolbar(kCloudSyncForm, syncid::kToolbar + 4);
    slClose();
    // The new Remote.db3 sits beside the open catalogue and holds the licence that came in.
    ASSERT_EQ(slOpen((folder / "Remote.db3").string()), 0);
    EXPECT_EQ(slSelStr("SELECT group_concat(title) FROM licenses"), "Remote Licence");
    slClose();
}

// The detail page after a sync: a page with nothing typed shows what came in;
// a page with an unsaved edit keeps it, and its save asks about the change
// that came in as about any change made elsewhere.
class SyncedDetailPageTest : public SyncWindowTest {
  protected:
    // The same path RemoteLicence uses by default, so this machine and the program keep the same
    // catalogue name.
    std::string Other() const { return Root() + "other/Korvane.db3"; }

    // The other machine's catalogue, its settings naming the server.
    void MakeOtherMachine() {
        std::filesystem::create_directories(Root() + "other");
        MakeCatalogue(Other());
        ASSERT_EQ(slOpen(Other()), 0);
        // Writes the server settings into the other file's system row, so the separate program run
        // in OtherMachineSyncs needs only --catalogue and --sync.
        ASSERT_EQ(slExeBind("UPDATE system SET ServerName = ?, PORT = ?, LoginID = ? WHERE ID = 1",
                            {slBuildBindDat("127.0.0.1/" + database_),
                             slBuildBindDat(std::to_string(SharedCluster().port)),
                             slBuildBindDat(SharedCluster().admin)},
                            "E"),
                  0);
        slClose();
    }

    // The other machine changes its file and syncs it (the built program, as
    // `korvane --sync` would run there).
    void OtherMachineSyncs(const std::string& statement) {
        std::string message;
        // An empty statement skips the change and only syncs, which brings the server's state into
        // the other file.
        if (!statement.empty()) {
            ASSERT_EQ(ExecuteAsAnotherProgram(Other(), statement, &message), 0) << message;
        }
        std::filesystem::create_directories(Root() + "other-run");
        // The password is fed on standard input, ended by a newline; a non-zero status fails the
        // helper with the run's output.
        const ProgramOutcome run =
            RunProgram(KORVANE_PROGRAM, Root() + "other-run",
                       {"--catalogue", Other(), "--sync", "--password-stdin"},
                       SharedCluster().adminPassword + "\n");
        ASSERT_EQ(run.status, 0) << run.out << run.err;
    }

    // Expects the sync window to be open and logged in already.
    void SyncFromTheWindow() {
        ASSERT_TRUE(user.toolbar(kCloudSyncForm, syncid::kToolbar + 2));
        EXPECT_EQ(Status(), "Sync done");
    }

    std::string Page(int id) { return user.text(kMainForm, id); }
    // Reads an integer user-data slot of the main form, such as the shown record or the unsaved
    // flag.
    static long long Slot(int slot) { return EZ_GETUSERDATA(kMainForm, slot); }
    // Reads a column of the licence titled 'Shared' from whichever catalogue is open; passing
    // "count(*)" counts such rows.
    static std::string Stored(const std::string& column) {
        return slSelStr("SELECT " + column + " FROM licenses WHERE title = 'Shared'");
    }
};

TEST_F(SyncedDetailPageTest, ShowsWhatCameInAndKeepsAnUnsavedEdit) {
    MakeOtherMachine();
    // The other machine's first sync puts "Shared" on the server.
    OtherMachineSyncs(
        "INSERT INTO licenses (title, version, InstOnDevice, CategoryID, copy) VALUES "
        "('Shared', '1.0', 'Desk-1', 1, 1)");
    StartWithServer();
    ASSERT_TRUE(user.menu(kMainForm, 9030));
    ASSERT_TRUE(user.type(kCloudSyncForm, syncid::kPassword, SharedCluster().adminPassword));
    ASSERT_TRUE(user.toolbar(kCloudSyncForm, syncid::kToolbar + 3));
    Dialogs().expectMessage("Sync To Cloud", "has no password", 1);
    // The program's first sync brings "Shared" in; the no-password question is expected just
    // before it.
    SyncFromTheWindow();

    // The licence open on the page, nothing typed: the page follows the sync.
    ASSERT_TRUE(user.pick(kMainForm, mainid::kTabs, 0));
    int row = -1;
    const auto rows = user.listRows(kMainForm, mainid::kLicenceList);
    // Scans every row and keeps the last one titled "Shared", so -1 remains if none is found.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].at(0) == "Shared") {
            row = static_cast<int>(i);
        }
    }
    ASSERT_GE(row, 0);
    ASSERT_TRUE(user.rowClick(kMainForm, mainid::kLicenceList, row));
    // The id of the record the page now shows; it is greater than zero once a record is picked.
    const long long shared = Slot(mainslot::kShownRecord);
    ASSERT_GT(shared, 0);
    EXPECT_EQ(Page(mainid::kVersion), "1.0");
    OtherMachineSyncs("UPDATE licenses SET version = '2.0' WHERE title = 'Shared'");
    SyncFromTheWindow();
    // With nothing typed, the page reloads the same record: version 2.0, same id, and the unsaved
    // flag still 0.
    EXPECT_EQ(Page(mainid::kVersion), "2.0");
    EXPECT_EQ(Slot(mainslot::kShownRecord), shared);
    EXPECT_EQ(Slot(mainslot::kUnsaved), 0);

    // An unsaved edit on the page stays as typed through the sync.
    ASSERT_TRUE(user.type(kMainForm, mainid::kDevice, "Desk-A"));
    // Typing on the page sets the unsaved flag.
    ASSERT_EQ(Slot(mainslot::kUnsaved), 1);
    OtherMachineSyncs("UPDATE licenses SET version = '3.0' WHERE title = 'Shared'");
    SyncFromTheWindow();
    // The file takes 3.0, while the page keeps the typed device and the 2.0 it showed, and stays
    // unsaved.
    EXPECT_EQ(Stored("version"), "3.0");
    EXPECT_EQ(Page(mainid::kDevice), "Desk-A");
    EXPECT_EQ(Page(mainid::kVersion), "2.0");
    EXPECT_EQ(Slot(mainslot::kUnsaved), 1);
    // Its save asks; keeping mine writes only what was typed here.
    Dialogs().expectMessage("Licence Changed Elsewhere",
                            "Changed there: Version|Changed here: Installed On Device", 2);
    // Toolbar button 3 of the main window saves the page.
    ASSERT_TRUE(user.toolbar(kMainForm, mainid::kToolbar + 3));
    EXPECT_EQ(Dialogs().pending(), 0u);
    EXPECT_EQ(Stored("version"), "3.0");
    EXPECT_EQ(Stored("InstOnDevice"), "Desk-A");

    // Deleted on the other machine while shown here with nothing typed: the
    // page is emptied.
    SyncFromTheWindow();    // the saved edit goes out
    OtherMachineSyncs("");  // and reaches the other machine, which then deletes it
    OtherMachineSyncs("DELETE FROM licenses WHERE title = 'Shared'");
    SyncFromTheWindow();
    EXPECT_EQ(Stored("count(*)"), "0");
    // The deletion clears the shown record id to 0 and empties the page's boxes.
    EXPECT_EQ(Slot(mainslot::kShownRecord), 0);
    EXPECT_EQ(Page(mainid::kDevice), "");
}

}  // namespace

namespace {

// Preferences, Database Server Settings: Test Connection tries what the boxes
// hold, before they are saved, and answers in words.
TEST_F(SyncWindowTest, TestConnectionInPreferencesAnswersInWords) {
    StartProgram();
    // Menu item 9105 opens Preferences, as the next assertion checks.
    ASSERT_TRUE(user.menu(kMainForm, 9105));
    ASSERT_TRUE(EZ_ISFORM(kPreferencesForm));
    ASSERT_TRUE(user.pick(kPreferencesForm, prefid::kTabs, 2));  // Database Server Settings
    ASSERT_TRUE(user.type(kPreferencesForm, prefid::kServerName, "127.0.0.1/" + database_));
    ASSERT_TRUE(user.type(kPreferencesForm, prefid::kPort, std::to_string(SharedCluster().port)));
    ASSERT_TRUE(user.type(kPreferencesForm, prefid::kLoginId, SharedCluster().admin));
    // Each case gives the password typed, words the dialog must contain, and the status bar text
    // that follows.
    const struct {
        std::string password;
        const char* words;
        const char* status;
    } cases[] = {
        {SharedCluster().adminPassword, "Connected to 127.0.0.1", "Test Connection: connected"},
        {"not-the-password", "refused the login", "Test Connection: failed"},
    };
    for (const auto& c : cases) {
        // Labels any failure with the case's words, since the loop runs both cases.
        SCOPED_TRACE(c.words);
        ASSERT_TRUE(user.type(kPreferencesForm, prefid::kServerPassword, c.password));
        // The expectation is queued before the click, as the scripted seam requires.
        Dialogs().expectMessage("Test Connection", c.words, 1);
        ASSERT_TRUE(user.click(kPreferencesForm, prefid::kTestConnection));
        EXPECT_EQ(Dialogs().pending(), 0u);
        EXPECT_EQ(EZ_GETSBTEXT(kPreferencesForm, prefid::kStatusBar, 1), c.status);
    }
    // Test Connection uses what the boxes hold; the program's settings stay as StartProgram left
    // them, with no server name.
    EXPECT_TRUE(App().settings.ServerName.empty()) << "nothing is saved by the test";
}

}  // namespace
