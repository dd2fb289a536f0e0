// The server's answers in words (Test Connection) and the faults of a sync:
// a wrong password, a server schema of a newer version, the server gone part
// way, the program killed after the server took the changes. Each leaves both
// sides whole, and the next sync completes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "db/engine/sl.h"
#include "db/engine/sl_backup.h"
#include "preferences/server_settings.h"
#include "support/local_server.h"
#include "support/pg_cluster.h"
#include "sync/sync_fixture.h"

namespace {

// Checks how the server box's text becomes connection settings, the words Test Connection gives
// for each kind of refusal, and how a sync behaves when the server refuses, is newer, or drops
// away. The sync tests steer faults through SetSyncStepHook, a callback the sync calls with the
// name of each step it reaches ("pushed", "identified"). Each test clears the hook again right
// after its faulty sync, so the later syncs run normally. Afterwards each test reads the server
// through an admin connection and the file through the sl engine, to show that neither side was
// left half changed.
TEST(ServerSettingsTest, ServerBoxNamesHostAndDatabasePortDefaults) {
    // Spaces around the host and login are trimmed, a text without a slash names no database, and
    // port 0 takes the default 5432.
    const pg::Settings plain = ServerConnectionSettings(" db.example.org ", 0, " ann ", "pw");
    EXPECT_EQ(plain.host, "db.example.org");
    EXPECT_EQ(plain.database, "");
    EXPECT_EQ(plain.port, 5432);
    EXPECT_EQ(plain.login, "ann");
    EXPECT_EQ(plain.password, "pw");
    // "host/database" is split at the slash, and a given port is kept as it is.
    const pg::Settings named = ServerConnectionSettings("10.0.0.5/licences", 6543, "ann", "");
    EXPECT_EQ(named.host, "10.0.0.5");
    EXPECT_EQ(named.database, "licences");
    EXPECT_EQ(named.port, 6543);
    // A port above 65535 is not a port, so the default is used instead.
    EXPECT_EQ(ServerConnectionSettings("h", 70000, "a", "").port, 5432);
}

class ConnectionWordsTest : public ProgramTest {};

TEST_F(ConnectionWordsTest, EachRefusalIsNamed) {
    // The role is made only when it is missing, so running the test again on the same cluster does
    // not fail; the "server demands TLS" case expects this role to be refused over a plain
    // connection.
    AdminExec("postgres",
              "DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'tlsonly') THEN "
              "CREATE ROLE tlsonly LOGIN PASSWORD 'tls-secret'; END IF; END $$");
    struct Case {
        const char* name;
        pg::Settings settings;
        bool connects;
        const char* words;
    };
    pg::Settings wrongPassword = AdminSettings();
    wrongPassword.password = "not-the-password";
    pg::Settings noDatabase = AdminSettings("no_such_catalogue_db");
    pg::Settings tlsOnly = AdminSettings();
    tlsOnly.login = "tlsonly";
    tlsOnly.password = "tls-secret";
    pg::Settings tlsDemanded = AdminSettings();
    tlsDemanded.requireTls = true;
    pg::Settings nobody = AdminSettings();
    // Nothing listens on this port, and the short timeout keeps the unreachable case from stalling
    // the test.
    nobody.port = LocalServer::UnusedPort();
    nobody.timeoutSeconds = 3;
    const std::vector<Case> cases = {
        {"right", AdminSettings(), true, "Connected to 127.0.0.1"},
        {"wrong password", wrongPassword, false, "refused the login"},
        {"no such database", noDatabase, false, "no database of that name"},
        {"server demands TLS", tlsOnly, false, "TLS is required"},
        {"settings demand TLS", tlsDemanded, false, "TLS is required"},
        {"nothing listens", nobody, false, "cannot be reached"},
    };
    for (const Case& c : cases) {
        // Labels any failure below with the case it came from.
        SCOPED_TRACE(c.name);
        std::string words;
        EXPECT_EQ(TestServerConnection(c.settings, words), c.connects);
        EXPECT_NE(words.find(c.words), std::string::npos) << words;
        // The message must never echo the password; an empty needle would match at position 0, so
        // a control character is searched for instead when there is no password.
        EXPECT_EQ(words.find(c.settings.password.empty() ? "\x01" : c.settings.password),
                  std::string::npos)
            << "the password is shown: " << words;
    }
}

TEST_F(SyncTest, AWrongPasswordChangesNothing) {
    AddLicence(Desktop(), "Alpha", "1", "A-CODE");
    SyncTarget target = TargetFor(Desktop(), "desktop");
    target.server.password = "wrong";
    // SyncOpenCatalogue works on the file that is already open, so the test opens it itself;
    // SyncFile would build its target with the right password.
    ASSERT_EQ(slOpen(Desktop()), 0);
    const SyncResult result = SyncOpenCatalogue(target);
    slClose();
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.failure.find("refused the login"), std::string::npos) << result.failure;
    EXPECT_NE(result.Summary().find("Sync failed"), std::string::npos);
    // Then with the right one it completes.
    const SyncResult next = SyncFile(Desktop(), "desktop");
    ASSERT_TRUE(next.ok) << next.failure;
    EXPECT_EQ(next.wentOut, 1);
}

TEST_F(SyncTest, ANewerServerSchemaIsLeftAlone) {
    AddLicence(Desktop(), "Alpha", "1", "A-CODE");
    // A schema_version of 2 on the server stands for a schema newer than this program knows.
    AdminExec(database_, "CREATE SCHEMA korvane");
    AdminExec(database_, "CREATE TABLE korvane.schema_version (version integer)");
    AdminExec(database_, "INSERT INTO korvane.schema_version VALUES (2)");
    const SyncResult result = SyncFile(Desktop(), "desktop");
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.failure.find("newer version"), std::string::npos) << result.failure;
    // Nothing was made on the server, and the file is as it was.
    pg::Connection admin;
    ASSERT_TRUE(admin.Open(AdminSettings(database_)));
    std::vector<pg::Row> rows;
    ASSERT_TRUE(
        admin.Exec("SELECT count(*)::text FROM pg_tables WHERE schemaname = 'korvane'", {}, &rows));
    // Only schema_version exists in the schema, so the refused sync created no tables.
    EXPECT_EQ(rows.at(0).at(0).value_or(""), "1");
    EXPECT_EQ(Licences(Desktop()).size(), 1u);
}

TEST_F(SyncTest, TheServerGonePartWayLeavesBothSidesWhole) {
    AddLicence(Desktop(), "Alpha", "1", "A-CODE");
    AddLicence(Desktop(), "Beta", "1", "B-CODE");
    // Copied into a local so the lambda captures the name by value, not the fixture.
    const std::string database = database_;
    // Right after the changes are pushed, every session of the program on this database is ended
    // from the server side.
    SetSyncStepHook([database](const std::string& step) {
        if (step == "pushed") {
            // The server ends the program's session, as a server that stops does.
            AdminExec("postgres",
                      "SELECT pg_terminate_backend(pid)::text FROM pg_stat_activity WHERE "
                      "application_name = 'korvane' AND datname = '" +
                          database + "'");
        }
    });
    const SyncResult broken = SyncFile(Desktop(), "desktop");
    // Cleared at once so that the syncs below are not cut off as well.
    SetSyncStepHook({});
    EXPECT_FALSE(broken.ok);
    EXPECT_NE(broken.failure.find("connection"), std::string::npos) << broken.failure;

    pg::Connection admin;
    ASSERT_TRUE(admin.Open(AdminSettings(database_)));
    std::vector<pg::Row> rows;
    ASSERT_TRUE(admin.Exec("SELECT count(*)::text FROM korvane.licences", {}, &rows));
    // The server holds no licences: the pushed rows were not committed.
    EXPECT_EQ(rows.at(0).at(0).value_or(""), "0");
    ASSERT_EQ(slOpen(Desktop()), 0);
    // SyncState is empty, so the file recorded no sync and will send both licences again.
    EXPECT_EQ(slSelStr("SELECT count(*) FROM SyncState"), "0");
    EXPECT_EQ(slSelStr("PRAGMA integrity_check"), "ok");
    slClose();

    const SyncResult next = SyncFile(Desktop(), "desktop");
    ASSERT_TRUE(next.ok) << next.failure;
    // Both licences go out on the retry, and the laptop then receives the same rows.
    EXPECT_EQ(next.wentOut, 2);
    ASSERT_TRUE(SyncFile(Laptop(), "laptop").ok);
    EXPECT_EQ(Licences(Laptop()), Licences(Desktop()));
}

TEST_F(SyncTest, AFileThatLostItsSideOfTheSyncCompletesItNextTime) {
    AddLicence(Desktop(), "Alpha", "1", "A-CODE");
    ASSERT_TRUE(SyncFile(Desktop(), "desktop").ok);
    ASSERT_TRUE(SyncFile(Laptop(), "laptop").ok);
    // Alpha changes version and Beta is new, so the server will hold changes the restored file
    // does not know it sent.
    OnFile(Desktop(), {"UPDATE licenses SET version = '2' WHERE title = 'Alpha'",
                       "INSERT INTO licenses (title) VALUES ('Beta')"});
    // The program is killed after the server committed and before the file
    // did: the file is as it was when the sync began its transactions.
    const std::string before = Root() + "before.db3";
    // The backup is taken at "identified", so it holds the file from before the sync committed
    // anything on its side.
    SetSyncStepHook([&](const std::string& step) {
        if (step == "identified") {
            int systemError = 0;
            EXPECT_EQ(slBackupTo(before, systemError), 0) << slGetError();
        }
    });
    ASSERT_TRUE(SyncFile(Desktop(), "desktop").ok);
    SetSyncStepHook({});
    // Putting the backup in place of the file leaves the server committed and the file as it was.
    std::filesystem::copy_file(before, Desktop(),
                               std::filesystem::copy_options::overwrite_existing);

    const SyncResult again = SyncFile(Desktop(), "desktop");
    ASSERT_TRUE(again.ok) << again.failure;
    // The rows already on the server are taken for the file's own changes, so no conflict copy is
    // made.
    EXPECT_TRUE(again.conflicts.empty());
    ASSERT_TRUE(SyncFile(Laptop(), "laptop").ok);
    const auto desktop = Licences(Desktop());
    EXPECT_EQ(desktop, Licences(Laptop()));
    EXPECT_EQ(desktop.size(), 2u);
    // Values read as version|RegKey|Comments|category description; this one has no comment and
    // category "Undefined".
    EXPECT_EQ(desktop.at("Alpha"), "2|A-CODE||Undefined");
    ASSERT_EQ(slOpen(Laptop()), 0);
    // Beta pushed twice would show up as a third row here; on failure the message lists every
    // title and version.
    EXPECT_EQ(slSelStr("SELECT count(*) FROM licenses"), "2")
        << slSelStr("SELECT group_concat(title || '/' || ifnull(version, ''), ', ') FROM licenses");
    slClose();
}

}  // namespace
