// What a sync keeps in the file between syncs: fingerprints written by an
// earlier version still tell what changed, and a conflict copy made by a sync
// whose file lost its side is made once, under an identity of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "db/engine/sl.h"
#include "db/engine/sl_backup.h"
#include "db/sync_identity.h"
#include "support/pg_cluster.h"
#include "sync/sync_fixture.h"
#include "sync/sync_record.h"

namespace {

// xxxxxxxx-xxxx-4xxx-[89ab]xxx-xxxxxxxxxxxx in lower-case hexadecimal: a
// version 4 (random) UUID.
bool IsRandomUuid(const std::string& text) {
    constexpr std::string_view kShape = "........-....-4...-y...-............";
    if (text.size() != kShape.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
        const bool fits = kShape[i] == '.'   ? hex
                          : kShape[i] == 'y' ? (c == '8' || c == '9' || c == 'a' || c == 'b')
                                             : c == kShape[i];
        if (!fits) {
            return false;
        }
    }
    return true;
}

// The licence as the sync sends it, read column by column (a number of a
// code list by its description).
syncrec::Record RecordOf(const std::string& swid) {
    syncrec::Record record;
    for (const syncrec::Column& column : syncrec::Columns()) {
        std::string value = column.name;
        if (column.codeTable != nullptr) {
            const std::string table = column.codeTable;
            const std::string id = table == "Categories"     ? "Category_ID"
                                   : table == "KeyCodeTypes" ? "KeyType_ID"
                                                             : "PayType_ID";
            const std::string text = table == "Categories"     ? "Description"
                                     : table == "KeyCodeTypes" ? "KeyType_Description"
                                                               : "PayType_Description";
            value =
                "(SELECT " + text + " FROM " + table + " WHERE " + id + " = " + column.name + ")";
        }
        const int set = slGetUnusedSetNumber();
        EXPECT_EQ(slSel("SELECT typeof(" + value + ") AS t, " + value +
                            " AS v FROM licenses WHERE SWID = " + swid,
                        set, "E"),
                  0)
            << slGetError();
        EXPECT_NE(slGetRow(set), 0);
        const std::string type = slFN("t", set);
        syncrec::Field field;
        field.kind = type == "integer" ? syncrec::Kind::kInteger
                     : type == "real"  ? syncrec::Kind::kReal
                     : type == "text"  ? syncrec::Kind::kText
                     : type == "blob"  ? syncrec::Kind::kBlob
                                       : syncrec::Kind::kNull;
        if (field.kind != syncrec::Kind::kNull) {
            field.bytes = slFN("v", set);
        }
        slCloseSet(set);
        record.push_back(field);
    }
    return record;
}

// Every stored fingerprint of the file rewritten as an earlier version kept it.
void WriteEarlierFingerprints(const std::string& file) {
    ASSERT_EQ(slOpen(file), 0) << slGetError();
    std::vector<std::string> swids;
    ASSERT_EQ(slSelAry("SELECT SWID FROM SyncIdentity WHERE Synced IS NOT NULL", swids, "E"), 0);
    ASSERT_GT(swids.size(), 1u);
    for (std::size_t i = 1; i < swids.size(); ++i) {
        const syncrec::Record record = RecordOf(swids[i]);
        // What this version wrote is the fingerprint of exactly this record.
        const int set = slGetUnusedSetNumber();
        ASSERT_EQ(slSel("SELECT Synced FROM SyncIdentity WHERE SWID = " + swids[i], set, "E"), 0);
        ASSERT_NE(slGetRow(set), 0);
        EXPECT_EQ(slFN("Synced", set), syncrec::RecordHashes(record));
        slCloseSet(set);
        ASSERT_EQ(slExeBind("UPDATE SyncIdentity SET Synced = ? WHERE SWID = ?",
                            {slBuildBindDat(syncrec::EarlierRecordHashes(record), ""),
                             slBuildBindDat(swids[i])},
                            "E"),
                  0);
    }
    EXPECT_EQ(slSelStr("SELECT min(length(Synced)) || '/' || max(length(Synced)) FROM "
                       "SyncIdentity"),
              "432/432");
    slClose();
}

TEST_F(SyncTest, FingerprintsOfAnEarlierVersionStillTellWhatChanged) {
    EXPECT_EQ(syncrec::Columns().size(), kSyncedColumns);
    AddLicence(Desktop(), "Alpha", "1", "A-CODE");
    AddLicence(Desktop(), "Beta", "1", "B-CODE");
    ASSERT_TRUE(SyncFile(Desktop(), "desktop").ok);
    ASSERT_TRUE(SyncFile(Laptop(), "laptop").ok);
    WriteEarlierFingerprints(Desktop());
    WriteEarlierFingerprints(Laptop());

    // Nothing changed: nothing travels.
    const SyncResult idle = SyncFile(Desktop(), "desktop");
    ASSERT_TRUE(idle.ok) << idle.failure;
    EXPECT_EQ(idle.wentOut, 0);
    EXPECT_EQ(idle.cameIn, 0);

    // Different fields changed on each side merge; the same field is a conflict.
    OnFile(Desktop(), {"UPDATE licenses SET version = 'D' WHERE title IN ('Alpha', 'Beta')"});
    OnFile(Laptop(), {"UPDATE licenses SET Comments = 'L' WHERE title = 'Alpha'",
                      "UPDATE licenses SET version = 'L' WHERE title = 'Beta'"});
    const SyncResult desktop = SyncFile(Desktop(), "desktop");
    ASSERT_TRUE(desktop.ok) << desktop.failure;
    EXPECT_EQ(desktop.wentOut, 2);
    const SyncResult laptop = SyncFile(Laptop(), "laptop");
    ASSERT_TRUE(laptop.ok) << laptop.failure;
    ASSERT_EQ(laptop.conflicts.size(), 1u) << laptop.Summary();
    EXPECT_EQ(laptop.conflicts[0].rfind("Beta (conflict laptop ", 0), 0u) << laptop.conflicts[0];
    ASSERT_TRUE(SyncFile(Desktop(), "desktop").ok);
    const auto rows = Licences(Desktop());
    EXPECT_EQ(rows, Licences(Laptop()));
    EXPECT_EQ(rows.at("Alpha"), "D|A-CODE|L|Undefined");
    EXPECT_EQ(rows.at("Beta"), "D|B-CODE||Undefined");
    EXPECT_EQ(rows.at(laptop.conflicts[0]), "L|B-CODE||Undefined");

    // What a sync writes now is the current form, smaller than the earlier one.
    ASSERT_EQ(slOpen(Laptop()), 0);
    EXPECT_EQ(slSelStr("SELECT max(length(Synced)) FROM SyncIdentity"),
              std::to_string(1 + kSyncedColumns * kSyncedFingerprintBytes));
    slClose();
}

TEST_F(SyncTest, AConflictCopyIsMadeOnceUnderARandomIdentity) {
    AddLicence(Desktop(), "Alpha", "1", "A-CODE");
    ASSERT_TRUE(SyncFile(Desktop(), "desktop").ok);
    ASSERT_TRUE(SyncFile(Laptop(), "laptop").ok);
    OnFile(Desktop(), {"UPDATE licenses SET version = 'D' WHERE title = 'Alpha'"});
    OnFile(Laptop(), {"UPDATE licenses SET version = 'L' WHERE title = 'Alpha'"});
    ASSERT_TRUE(SyncFile(Desktop(), "desktop").ok);

    // The laptop's sync makes the copy; the program is killed after the server
    // committed and before the file did, so the file is as it was before.
    const std::string before = Root() + "before.db3";
    SetSyncStepHook([&](const std::string& step) {
        if (step == "identified") {
            int systemError = 0;
            EXPECT_EQ(slBackupTo(before, systemError), 0) << slGetError();
        }
    });
    const SyncResult lost = SyncFile(Laptop(), "laptop");
    SetSyncStepHook({});
    ASSERT_TRUE(lost.ok) << lost.failure;
    ASSERT_EQ(lost.conflicts.size(), 1u);
    std::filesystem::copy_file(before, Laptop(), std::filesystem::copy_options::overwrite_existing);

    // Tried again, the sync finds its copy on the server and makes no other.
    const SyncResult again = SyncFile(Laptop(), "laptop");
    ASSERT_TRUE(again.ok) << again.failure;
    EXPECT_EQ(again.conflicts, lost.conflicts);
    ASSERT_TRUE(SyncFile(Desktop(), "desktop").ok);
    const auto rows = Licences(Laptop());
    EXPECT_EQ(rows, Licences(Desktop()));
    EXPECT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows.at("Alpha"), "D|A-CODE||Undefined");
    EXPECT_EQ(rows.at(lost.conflicts[0]), "L|A-CODE||Undefined");

    pg::Connection admin;
    ASSERT_TRUE(admin.Open(AdminSettings(database_)));
    std::vector<pg::Row> onServer;
    ASSERT_TRUE(admin.Exec("SELECT uuid FROM korvane.licences WHERE NOT deleted ORDER BY uuid", {},
                           &onServer));
    ASSERT_EQ(onServer.size(), 2u);

    // The copy's identity is a random one (version 4), the same on both sides.
    std::vector<std::string> uuids;
    for (const std::string& file : {Laptop(), Desktop()}) {
        ASSERT_EQ(slOpen(file), 0);
        uuids.push_back(
            slSelStr("SELECT Uuid FROM SyncIdentity JOIN licenses USING (SWID) WHERE "
                     "title LIKE '%(conflict%'"));
        slClose();
    }
    EXPECT_TRUE(IsRandomUuid(uuids[0])) << uuids[0];
    EXPECT_EQ(uuids[0], uuids[1]);
    EXPECT_TRUE(uuids[0] == onServer[0][0].value_or("") || uuids[0] == onServer[1][0].value_or(""));
}

}  // namespace
