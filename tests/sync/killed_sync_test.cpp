// `korvane --sync` killed (SIGKILL) at random points, against the shared
// server: after each kill the catalogue file and the server's copy are whole,
// the next sync completes, and no licence or attached file is there twice or
// in part.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "db/engine/sl.h"
#include "support/fixtures/damaged_files.h"
#include "support/pg_cluster.h"
#include "sync/sync_fixture.h"
#include "sync/sync_record.h"

namespace {

class KilledSyncTest : public SyncTest {
  protected:
    void NameServer(const std::string& file) {
        const PgCluster& cluster = SharedCluster();
        OnFile(file, {"UPDATE system SET ServerName = '127.0.0.1/" + database_ +
                      "', PORT = " + std::to_string(cluster.port) + ", LoginID = '" +
                      cluster.admin + "', ServerPW = '' WHERE ID = 1"});
    }

    // The program syncing `file` in a child process, killed after `delay`
    // unless it ended before; true when it was killed.
    bool SyncKilledAfter(const std::string& file, std::chrono::microseconds delay) {
        const std::string folder = Root() + "child/";
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "stdin") << SharedCluster().adminPassword << "\n";
        const pid_t child = fork();
        if (child == 0) {
            if (chdir(folder.c_str()) != 0) {
                _exit(120);
            }
            const int in = open("stdin", O_RDONLY);
            const int out = open("/dev/null", O_WRONLY);
            if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0) {
                _exit(121);
            }
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            unsetenv("QT_QPA_PLATFORM");
            execl(KORVANE_PROGRAM, KORVANE_PROGRAM, "--catalogue", file.c_str(), "--sync",
                  "--password-stdin", static_cast<char*>(nullptr));
            _exit(122);
        }
        EXPECT_GT(child, 0);
        const auto until = std::chrono::steady_clock::now() + delay;
        int status = 0;
        while (std::chrono::steady_clock::now() < until) {
            if (waitpid(child, &status, WNOHANG) == child) {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                    << "a sync left to run ends well";
                return false;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        return WIFSIGNALED(status);
    }

    // The titles of the server's live licences (each record must read), with
    // how often each is there.
    std::map<std::string, int> ServerTitles() {
        pg::Connection server;
        EXPECT_TRUE(server.Open(AdminSettings(database_))) << server.detail();
        std::vector<pg::Row> rows;
        EXPECT_TRUE(
            server.Exec("SELECT record FROM korvane.licences WHERE catalogue = 'Korvane' "
                        "AND NOT deleted",
                        {}, &rows))
            << server.detail();
        std::map<std::string, int> titles;
        for (const pg::Row& row : rows) {
            syncrec::Record record;
            EXPECT_TRUE(row.at(0) && syncrec::Decode(*row[0], record)) << "a whole record";
            if (!record.empty()) {
                ++titles[record[syncrec::TitleIndex()].bytes];
            }
        }
        // The catalogue's revision is at least that of every licence in it.
        std::vector<pg::Row> revisions;
        EXPECT_TRUE(
            server.Exec("SELECT ((SELECT coalesce(max(revision), 0) FROM korvane.licences "
                        "WHERE catalogue = 'Korvane') <= coalesce((SELECT revision FROM "
                        "korvane.catalogues WHERE name = 'Korvane'), 0))::text",
                        {}, &revisions));
        if (!revisions.empty() && revisions[0][0]) {
            EXPECT_EQ(*revisions[0][0], "true");
        }
        return titles;
    }

    // The titles of the file's licences with how often each is there, after
    // checking the file is whole.
    std::map<std::string, int> FileTitles(const std::string& file) {
        std::map<std::string, int> titles;
        EXPECT_EQ(slOpen(file), 0) << slGetError();
        EXPECT_EQ(slSelStr("PRAGMA integrity_check"), "ok");
        const int set = slGetUnusedSetNumber();
        EXPECT_EQ(slSel("SELECT title FROM licenses", set, "E"), 0);
        while (slGetRow(set)) {
            ++titles[slFN("title", set)];
        }
        slCloseSet(set);
        slClose();
        return titles;
    }

    // The attached files the file's licences name, each with its bytes.
    std::map<std::string, std::string> AttachedFiles(const std::string& file) {
        EXPECT_EQ(slOpen(file), 0) << slGetError();
        std::vector<std::string> names;
        slSelAry("SELECT LicenseFileName FROM licenses WHERE LicenseFileName <> ''", names, "E");
        slClose();
        std::map<std::string, std::string> files;
        const std::string folder = std::filesystem::path(file).parent_path().string() + "/files/";
        for (std::size_t i = 1; i < names.size(); ++i) {
            std::ifstream in(folder + names[i], std::ios::binary);
            files[names[i]] = in ? std::string(std::istreambuf_iterator<char>(in), {}) : "<none>";
        }
        return files;
    }
};

std::string AttachmentBytes(int round) {
    return std::string(20000 + round, static_cast<char>('a' + round % 26));
}

TEST_F(KilledSyncTest, AKilledSyncLeavesBothSidesWholeAndTheNextCompletes) {
    NameServer(Desktop());
    // Enough licences that the first syncs take a while to write.
    std::string inserts =
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE "
        "i < 1000) INSERT INTO licenses (title, version, RegKey, Comments) "
        "SELECT 'Start ' || i, '1', 'CODE-' || i, hex(randomblob(64)) FROM n";
    OnFile(Desktop(), {inserts});

    // How long an uninterrupted sync of this size takes, to spread the kills.
    const std::string probe = Root() + "probe/Probe.db3";
    std::filesystem::create_directories(Root() + "probe");
    MakeCatalogue(probe);
    NameServer(probe);
    OnFile(probe, {inserts});
    const auto started = std::chrono::steady_clock::now();
    ASSERT_FALSE(SyncKilledAfter(probe, std::chrono::seconds(60)));
    const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - started);

    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::uniform_int_distribution<long long> when(whole.count() / 20, whole.count() * 9 / 10);
    int killed = 0;
    std::set<std::string> expected;
    for (int i = 1; i <= 1000; ++i) {
        expected.insert("Start " + std::to_string(i));
    }
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Adds, edits, a deletion and an attached file on this side.
        const std::string r = std::to_string(round);
        std::vector<std::string> changes = {
            "INSERT INTO licenses (title, version) VALUES ('Added " + r + "a', '1'), ('Added " + r +
                "b', '1')",
            "UPDATE licenses SET version = '" + r + "' WHERE title = 'Start 1'",
            // a third of the licences changed, so each sync has a while to run
            "UPDATE licenses SET Comments = hex(randomblob(64)) WHERE SWID % 3 = " +
                std::to_string(round % 3),
            "DELETE FROM licenses WHERE title = 'Start " + std::to_string(100 + round) + "'",
            "UPDATE licenses SET LicenseFileName = 'round" + r + ".lic' WHERE title = 'Start 2'"};
        WriteFile(
            std::filesystem::path(Desktop()).parent_path().string() + "/files/round" + r + ".lic",
            AttachmentBytes(round));
        OnFile(Desktop(), changes);
        expected.insert("Added " + r + "a");
        expected.insert("Added " + r + "b");
        expected.erase("Start " + std::to_string(100 + round));

        killed += SyncKilledAfter(Desktop(), std::chrono::microseconds(when(random))) ? 1 : 0;

        // Both sides whole as the kill left them: nothing twice, nothing half.
        const auto file = FileTitles(Desktop());
        for (const auto& [title, count] : file) {
            EXPECT_EQ(count, 1) << title;
        }
        for (const auto& [title, count] : ServerTitles()) {
            EXPECT_EQ(count, 1) << title;
        }
        // The next sync completes and the server then holds what the file holds.
        const SyncResult next = SyncFile(Desktop(), "desktop");
        ASSERT_TRUE(next.ok) << next.failure;
        EXPECT_TRUE(next.conflicts.empty()) << next.Summary();
        std::set<std::string> fileTitles;
        for (const auto& [title, count] : FileTitles(Desktop())) {
            EXPECT_EQ(count, 1) << title;
            fileTitles.insert(title);
        }
        EXPECT_EQ(fileTitles, expected);
        std::set<std::string> serverTitles;
        for (const auto& [title, count] : ServerTitles()) {
            EXPECT_EQ(count, 1) << title;
            serverTitles.insert(title);
        }
        EXPECT_EQ(serverTitles, expected);
        const SyncResult idle = SyncFile(Desktop(), "desktop");
        ASSERT_TRUE(idle.ok) << idle.failure;
        EXPECT_EQ(idle.wentOut, 0);
        EXPECT_EQ(idle.cameIn, 0);
    }
    std::cout << "[ KILLS    ] " << killed
              << " of 5 syncs killed part way (a whole sync: " << whole.count() / 1000 << " ms)\n";

    // Another machine gets every licence once and each attached file whole.
    const SyncResult laptop = SyncFile(Laptop(), "laptop");
    ASSERT_TRUE(laptop.ok) << laptop.failure;
    EXPECT_EQ(Licences(Laptop()), Licences(Desktop()));
    const auto files = AttachedFiles(Laptop());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files.begin()->first, "round4.lic");
    EXPECT_EQ(files.begin()->second, AttachmentBytes(4));
}

}  // namespace
