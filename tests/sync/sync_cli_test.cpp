// korvane --catalogue FILE --sync, run as the built program: what it prints
// and its exit statuses (0 done, 3 done with conflicts, 1 failed).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "db/engine/sl.h"
#include "support/pg_cluster.h"
#include "support/program_run.h"
#include "sync/sync_fixture.h"

namespace {
using Outcome = ProgramOutcome;

// Runs the built program on the fixture's two files and checks its printed lines and exit status.
class SyncCommandTest : public SyncTest {
  protected:
    // The server of the cluster named in the file's settings row, the
    // password not stored.
    void NameServer(const std::string& file) {
        const PgCluster& cluster = SharedCluster();
        ASSERT_EQ(slOpen(file), 0);
        ASSERT_EQ(
            slExeBind("UPDATE system SET ServerName = ?, PORT = ?, LoginID = ?, ServerPW = "
                      "'' WHERE ID = 1",
                      {slBuildBindDat("127.0.0.1/" + database_),
                       slBuildBindDat(std::to_string(cluster.port)), slBuildBindDat(cluster.admin)},
                      "E"),
            0);
        slClose();
    }

    // Every run uses the folder run/ under the test root as its working folder, made first if it
    // is missing.
    Outcome Korvane(const std::vector<std::string>& arguments, const std::string& input) {
        const std::string folder = Root() + "run/";
        std::filesystem::create_directories(folder);
        return RunProgram(KORVANE_PROGRAM, folder, arguments, input);
    }

    Outcome SyncCommand(const std::string& file, const std::string& password) {
        // The password goes on standard input, ended by a newline.
        return Korvane({"--catalogue", file, "--sync", "--password-stdin"}, password + "\n");
    }
};

TEST_F(SyncCommandTest, ExitStatusesTellDoneConflictAndFailure) {
    const std::string& password = SharedCluster().adminPassword;
    NameServer(Desktop());
    NameServer(Laptop());
    AddLicence(Desktop(), "Alpha", "1", "A-CODE");

    const Outcome first = SyncCommand(Desktop(), password);
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_NE(first.out.find("Sync done: 0 licences came in, 1 went out, no conflict."),
              std::string::npos)
        << first.out;
    // The program also reports that the file stores no password, since ServerPW was left empty.
    EXPECT_NE(first.out.find("has no password"), std::string::npos) << first.out;
    const Outcome laptop = SyncCommand(Laptop(), password);
    EXPECT_EQ(laptop.status, 0) << laptop.err;
    EXPECT_NE(laptop.out.find("1 licence came in"), std::string::npos) << laptop.out;

    // The same field changed on both: the second to sync gets a conflict copy.
    OnFile(Desktop(), {"UPDATE licenses SET version = 'D' WHERE title = 'Alpha'"});
    OnFile(Laptop(), {"UPDATE licenses SET version = 'L' WHERE title = 'Alpha'"});
    EXPECT_EQ(SyncCommand(Desktop(), password).status, 0);
    const Outcome conflict = SyncCommand(Laptop(), password);
    // Both files changed version; the desktop synced first, so the laptop's run finds the conflict
    // and exits with 3.
    EXPECT_EQ(conflict.status, 3) << conflict.out << conflict.err;
    EXPECT_NE(conflict.out.find("1 conflict: \"Alpha (conflict "), std::string::npos)
        << conflict.out;

    const Outcome wrong = SyncCommand(Desktop(), "not-the-password");
    EXPECT_EQ(wrong.status, 1);
    EXPECT_NE(wrong.err.find("refused the login"), std::string::npos) << wrong.err;
    // The refused password must not appear in the error text.
    EXPECT_EQ(wrong.err.find("not-the-password"), std::string::npos) << wrong.err;

    // Without --password-stdin there is no password at all; the run fails with status 1 and its
    // error names the option.
    const Outcome noPassword = Korvane({"--catalogue", Desktop(), "--sync"}, "");
    EXPECT_EQ(noPassword.status, 1);
    EXPECT_NE(noPassword.err.find("--password-stdin"), std::string::npos) << noPassword.err;
}

TEST_F(SyncCommandTest, ACatalogueWithoutAServerFails) {
    // NameServer was not called, so the settings row names no server.
    const Outcome run = Korvane({"--catalogue", Desktop(), "--sync"}, "");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("No server is named"), std::string::npos) << run.err;
}

}  // namespace
