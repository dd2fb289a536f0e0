// Two catalogue files kept in step through a real PostgreSQL server: adds,
// edits and deletions on each side, the conflicts, the codes of a protected
// catalogue and the faults, each ending with both sides whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "db/engine/sl.h"
#include "protection/code_cipher.h"
#include "support/pg_cluster.h"
#include "sync/sync_fixture.h"

namespace {

// Each byte becomes two lowercase digits, high half first, so "Lo" gives "4c6f"; the cast to
// unsigned char keeps bytes above 0x7F from indexing kHex with a negative value. The result
// matches how pg_dump prints a bytea, which the protected-codes test searches for.
std::string Hex(const std::string& bytes) {
    static const char* const kHex = "0123456789abcdef";
    std::string hex;
    for (const char c : bytes) {
        hex += kHex[static_cast<unsigned char>(c) >> 4];
        hex += kHex[static_cast<unsigned char>(c) & 15];
    }
    return hex;
}

// The counts trace one round trip: the desktop sends two licences, the laptop takes those two and
// sends its own, and the desktop then takes only that one.
TEST_F(SyncTest, AddsEditsAndDeletionsOfBothSidesMeet) {
    AddLicence(Desktop(), "Alpha Editor", "1.0", "ALPHA-CODE");
    AddLicence(Desktop(), "Beta Tool", "2.0", "BETA-CODE");
    SyncResult first = SyncFile(Desktop(), "desktop");
    ASSERT_TRUE(first.ok) << first.failure;
    EXPECT_EQ(first.wentOut, 2);
    EXPECT_EQ(first.cameIn, 0);
    // This catalogue has no password set and expects plain codes; the protected-codes test below,
    // which stores one, expects false.
    EXPECT_TRUE(first.plainCodes);

    AddLicence(Laptop(), "Gamma Suite", "3.0", "GAMMA-CODE");
    SyncResult laptop = SyncFile(Laptop(), "laptop");
    ASSERT_TRUE(laptop.ok) << laptop.failure;
    EXPECT_EQ(laptop.cameIn, 2);
    EXPECT_EQ(laptop.wentOut, 1);
    // A second desktop sync is needed, because the laptop's licence reached the server only after
    // the desktop's first sync had ended.
    SyncResult back = SyncFile(Desktop(), "desktop");
    ASSERT_TRUE(back.ok) << back.failure;
    EXPECT_EQ(back.cameIn, 1);
    EXPECT_EQ(back.wentOut, 0);
    EXPECT_EQ(Licences(Desktop()), Licences(Laptop()));
    EXPECT_EQ(Licences(Desktop()).size(), 3u);

    // Edits and deletions on both sides, made as another program would.
    OnFile(Desktop(), {"UPDATE licenses SET version = '1.5' WHERE title = 'Alpha Editor'",
                       "DELETE FROM licenses WHERE title = 'Gamma Suite'"});
    OnFile(Laptop(), {"UPDATE licenses SET Comments = 'renewed' WHERE title = 'Beta Tool'",
                      "INSERT INTO licenses (title, version) VALUES ('Delta', '4')"});
    // The order matters: the desktop sends first, the laptop merges those changes with its own,
    // and the desktop syncs again to take the laptop's. The edits touch different licences, so no
    // conflict is expected.
    ASSERT_TRUE(SyncFile(Desktop(), "desktop").ok);
    SyncResult laptopAgain = SyncFile(Laptop(), "laptop");
    ASSERT_TRUE(laptopAgain.ok) << laptopAgain.failure;
    EXPECT_TRUE(laptopAgain.conflicts.empty());
    ASSERT_TRUE(SyncFile(Desktop(), "desktop").ok);

    const auto desktop = Licences(Desktop());
    EXPECT_EQ(desktop, Licences(Laptop()));
    ASSERT_EQ(desktop.size(), 3u);
    // Each value reads version|code|comments|category, and the last field is the category's
    // description; these licences were given none and read "Undefined".
    EXPECT_EQ(desktop.at("Alpha Editor"), "1.5|ALPHA-CODE||Undefined");
    EXPECT_EQ(desktop.at("Beta Tool"), "2.0|BETA-CODE|renewed|Undefined");
    EXPECT_EQ(desktop.count("Gamma Suite"), 0u);
    EXPECT_EQ(desktop.count("Delta"), 1u);

    // A sync with nothing changed moves nothing.
    SyncResult idle = SyncFile(Laptop(), "laptop");
    ASSERT_TRUE(idle.ok);
    EXPECT_EQ(idle.cameIn, 0);
    EXPECT_EQ(idle.wentOut, 0);
}

TEST_F(SyncTest, CodeListEntriesTravelByTheirNames) {
    // Category numbers are local. The laptop's "Audio" takes the number the desktop gave
    // "Graphics", so Painter only lands in the right category if the entry is matched by its
    // description.
    OnFile(Desktop(), {"INSERT INTO Categories (Description) VALUES ('Graphics')",
                       "INSERT INTO licenses (title, CategoryID) VALUES ('Painter', (SELECT "
                       "Category_ID FROM Categories WHERE Description = 'Graphics'))"});
    // The laptop's list has another entry first, so the numbers differ.
    OnFile(Laptop(), {"INSERT INTO Categories (Description) VALUES ('Audio')"});
    ASSERT_TRUE(SyncFile(Desktop(), "desktop").ok);
    ASSERT_TRUE(SyncFile(Laptop(), "laptop").ok);
    ASSERT_TRUE(SyncFile(Desktop(), "desktop").ok);
    EXPECT_EQ(Licences(Laptop()).at("Painter"), "|||Graphics");
    for (const std::string& file : {Desktop(), Laptop()}) {
        ASSERT_EQ(slOpen(file), 0);
        // A count of 2 on each side means "Graphics" was added once beside "Audio", not merged
        // into it or duplicated.
        EXPECT_EQ(slSelStr("SELECT count(*) FROM Categories WHERE Description IN ('Graphics', "
                           "'Audio')"),
                  "2")
            << file;
        slClose();
    }
}

// Each case: the licence "Shared" is on both sides, then each side changes
// it; the desktop syncs first, the laptop second, the desktop again.
struct ConflictCase {
    const char* name;
    // SQL run on each side after both hold the same "Shared", before any of the three syncs.
    std::vector<std::string> desktop;
    std::vector<std::string> laptop;
    // Titles mapped to the Licences text; an empty map means no licence is left.
    std::map<std::string, std::string> expected;  // on both sides after
    int conflicts;                                // named by the laptop's sync
};

TEST_F(SyncTest, ConflictTable) {
    // The title the laptop's losing version is kept under when both sides change the same field;
    // the case with a conflict compares against it.
    const std::string copy = "Shared (conflict laptop 2014-08-31)";
    const std::vector<ConflictCase> cases = {
        {"different fields: both changes kept",
         {"UPDATE licenses SET version = 'D' WHERE title = 'Shared'"},
         {"UPDATE licenses SET Comments = 'L' WHERE title = 'Shared'"},
         {{"Shared", "D|CODE|L|Undefined"}},
         0},
        {"same field: the server's value stays, the other is a copy",
         {"UPDATE licenses SET version = 'D' WHERE title = 'Shared'"},
         {"UPDATE licenses SET version = 'L' WHERE title = 'Shared'"},
         {{"Shared", "D|CODE||Undefined"}, {copy, "L|CODE||Undefined"}},
         1},
        {"same field changed alike: no conflict",
         {"UPDATE licenses SET version = 'X' WHERE title = 'Shared'"},
         {"UPDATE licenses SET version = 'X' WHERE title = 'Shared'"},
         {{"Shared", "X|CODE||Undefined"}},
         0},
        {"deleted first, edited second: the edit is kept",
         {"DELETE FROM licenses WHERE title = 'Shared'"},
         {"UPDATE licenses SET version = 'L' WHERE title = 'Shared'"},
         {{"Shared", "L|CODE||Undefined"}},
         0},
        {"edited first, deleted second: the edit comes back",
         {"UPDATE licenses SET version = 'D' WHERE title = 'Shared'"},
         {"DELETE FROM licenses WHERE title = 'Shared'"},
         {{"Shared", "D|CODE||Undefined"}},
         0},
        {"deleted on both sides",
         {"DELETE FROM licenses WHERE title = 'Shared'"},
         {"DELETE FROM licenses WHERE title = 'Shared'"},
         {},
         0},
    };
    // The round number gives each case its own folders and file names, d0/Case0.db3, l0/Case0.db3
    // and so on, so no files are shared between cases.
    int round = 0;
    for (const ConflictCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A catalogue of its own on the server for each case.
        const std::string desktop =
            Root() + "d" + std::to_string(round) + "/Case" + std::to_string(round) + ".db3";
        const std::string laptop =
            Root() + "l" + std::to_string(round) + "/Case" + std::to_string(round) + ".db3";
        ++round;
        std::filesystem::create_directories(std::filesystem::path(desktop).parent_path());
        std::filesystem::create_directories(std::filesystem::path(laptop).parent_path());
        MakeCatalogue(desktop);
        MakeCatalogue(laptop);
        AddLicence(desktop, "Shared", "1", "CODE");
        // Both sides start from the same synced "Shared" before either edits it, which is what
        // makes the edits concurrent.
        ASSERT_TRUE(SyncFile(desktop, "desktop").ok);
        ASSERT_TRUE(SyncFile(laptop, "laptop").ok);

        OnFile(desktop, c.desktop);
        OnFile(laptop, c.laptop);
        const SyncResult first = SyncFile(desktop, "desktop");
        ASSERT_TRUE(first.ok) << first.failure;
        const SyncResult second = SyncFile(laptop, "laptop");
        ASSERT_TRUE(second.ok) << second.failure;
        // Conflicts are counted on the laptop's sync, because the desktop's change is already on
        // the server when the laptop's reaches it.
        EXPECT_EQ(static_cast<int>(second.conflicts.size()), c.conflicts);
        if (c.conflicts > 0) {
            EXPECT_EQ(second.conflicts.front(), copy);
            EXPECT_NE(second.Summary().find(copy), std::string::npos) << second.Summary();
        }
        // A last desktop sync pulls whatever the laptop's sync settled, such as a conflict copy,
        // before both files are compared.
        ASSERT_TRUE(SyncFile(desktop, "desktop").ok);
        EXPECT_EQ(Licences(desktop), c.expected);
        EXPECT_EQ(Licences(laptop), c.expected);
    }
}

TEST_F(SyncTest, ProtectedCodesReachTheServerOnlyEnciphered) {
    const std::string password = "Tr0ub4dor&3";
    const std::string canary = "CANARY-7f3e9a21-SYNC";
    // The code is stored enciphered with the password, and the password column holds the password
    // enciphered with itself.
    const std::string stored = EncipherText(canary, password);
    const std::string storedPassword = EncipherText(password, password);
    ASSERT_EQ(slOpen(Desktop()), 0);
    ASSERT_EQ(slExeBind("UPDATE system SET pw = ? WHERE ID = 1",
                        {slBuildBindDat(storedPassword, "")}, "E"),
              0);
    ASSERT_EQ(slExeBind("INSERT INTO licenses (title, RegKey) VALUES ('Locked', ?)",
                        {slBuildBindDat(stored, "")}, "E"),
              0);
    slClose();
    const SyncResult desktop = SyncFile(Desktop(), "desktop");
    ASSERT_TRUE(desktop.ok) << desktop.failure;
    // With a password stored, the result must report the codes as not plain.
    EXPECT_FALSE(desktop.plainCodes);

    // The new, empty file of another machine takes the catalogue's password
    // with its codes, which that password reads.
    const SyncResult laptop = SyncFile(Laptop(), "laptop");
    ASSERT_TRUE(laptop.ok) << laptop.failure;
    ASSERT_EQ(slOpen(Laptop()), 0);
    // The laptop's file had no password of its own and now holds the desktop's stored value
    // unchanged.
    EXPECT_EQ(slSelStr("SELECT pw FROM system WHERE ID = 1"), storedPassword);
    // A free result-set number is taken for the select and released with slCloseSet before the
    // file is closed.
    const int set = slGetUnusedSetNumber();
    ASSERT_EQ(slSel("SELECT RegKey FROM licenses WHERE title = 'Locked'", set, "E"), 0);
    ASSERT_TRUE(slGetRow(set));
    EXPECT_EQ(slFN("RegKey", set), stored);
    // Deciphering with the password gives back the canary, so the enciphered bytes arrived
    // unchanged.
    EXPECT_EQ(DecipherText(slFN("RegKey", set), password), canary);
    slCloseSet(set);
    slClose();

    // Nowhere in the server's dump, neither as text nor as the hex of a bytea.
    const PgCluster& cluster = SharedCluster();
    // Starting at -1 makes the assertion below fail if the command never sets a status.
    int status = -1;
    // The password travels in the PGPASSWORD variable, so pg_dump asks nothing, and the dump
    // covers only this test's database.
    const std::string dump =
        CommandOutput("PGPASSWORD='" + cluster.adminPassword + "' '" + ServerBinFolder() +
                          "/pg_dump' -h 127.0.0.1 -p " + std::to_string(cluster.port) + " -U " +
                          cluster.admin + " " + database_,
                      &status);
    ASSERT_EQ(status, 0);
    const std::string hex = Hex(canary);
    const std::string titleHex = Hex("Locked");
    // Finding the title's hex shows the dump really holds the records, so the absences checked
    // below are not empty passes.
    EXPECT_NE(dump.find(titleHex), std::string::npos) << "the scan does not see the records";
    EXPECT_EQ(dump.find(canary), std::string::npos);
    // The canary must also be missing in hex form, "C" giving "43" and so on, in case a field is
    // stored as bytea.
    EXPECT_EQ(dump.find(hex), std::string::npos);
    EXPECT_EQ(dump.find(password), std::string::npos);
}

// The laptop's file gets a password value other than the catalogue's; its sync must fail with a
// reason naming the password.
TEST_F(SyncTest, AFileUnderAnotherPasswordIsRefusedWithNothingChanged) {
    AddLicence(Desktop(), "Plain", "1", "PLAIN-CODE");
    ASSERT_TRUE(SyncFile(Desktop(), "desktop").ok);
    AddLicence(Laptop(), "Other", "1", "x");
    OnFile(Laptop(), {"UPDATE system SET pw = 'somebytes' WHERE ID = 1"});
    const SyncResult refused = SyncFile(Laptop(), "laptop");
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.failure.find("different password"), std::string::npos) << refused.failure;
    // Only the laptop's own "Other" remains: the refused sync brought in nothing, not even
    // "Plain".
    EXPECT_EQ(Licences(Laptop()).size(), 1u);
    EXPECT_EQ(Licences(Laptop()).count("Plain"), 0u);
}

}  // namespace
