// The sync's fingerprints of a licence's values, kept in the catalogue file:
// once the codes are under a password none of them tells a readable code,
// and the next sync sends the codes as they are stored now.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "db/engine/sl.h"
#include "db/sync_identity.h"
#include "support/program_run.h"
#include "sync/sync_fixture.h"
#include "sync/sync_record.h"

namespace {

// Every Synced value of the file.
std::vector<std::string> StoredFingerprints(const std::string& file) {
    std::vector<std::string> all;
    EXPECT_EQ(slOpen(file), 0) << slGetError();
    const int set = slGetUnusedSetNumber();
    EXPECT_EQ(slSel("SELECT Synced FROM SyncIdentity", set, "E"), 0) << slGetError();
    while (slGetRow(set)) {
        all.push_back(slFN("Synced", set));
    }
    slCloseSet(set);
    slClose();
    return all;
}

// Whether any stored fingerprint is that of the code, as text or as bytes.
bool TellsTheCode(const std::vector<std::string>& fingerprints, const std::string& code) {
    for (const syncrec::Kind kind : {syncrec::Kind::kText, syncrec::Kind::kBlob}) {
        const std::string hash = syncrec::FieldHash({kind, code});
        for (const std::string& stored : fingerprints) {
            if (stored.find(hash) != std::string::npos) {
                return true;
            }
        }
    }
    return false;
}

TEST_F(SyncTest, NoFingerprintOfAReadableCodeStaysOnceCodesAreUnderAPassword) {
    // The fingerprints' positions of the codes are those of the sync's columns.
    const char* const codeColumns[] = {"RegKey", "KeyType1_Value", "KeyType2_Value",
                                       "KeyType3_Value"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(syncrec::ColumnIndex(codeColumns[i]), kSyncedCodeFields[i]) << codeColumns[i];
    }

    const std::string code = "PLAIN-CODE-5c1e";
    const std::string keyValue = "KEY-VALUE-88d0";
    AddLicence(Desktop(), "Alpha", "1", code);
    OnFile(Desktop(),
           {"UPDATE licenses SET KeyType2_Value = '" + keyValue + "' WHERE title = 'Alpha'"});
    ASSERT_TRUE(SyncFile(Desktop(), "desktop").ok);
    ASSERT_TRUE(TellsTheCode(StoredFingerprints(Desktop()), code)) << "the check sees them";
    ASSERT_TRUE(TellsTheCode(StoredFingerprints(Desktop()), keyValue));

    // The password set as Preferences sets it (here through the command line).
    std::filesystem::create_directories(Root() + "run");
    const ProgramOutcome set =
        RunProgram(KORVANE_PROGRAM, Root() + "run", {"--catalogue", Desktop(), "--set-password"},
                   "\nSecret-Pass-1\nSecret-Pass-1\n");
    ASSERT_EQ(set.status, 0) << set.out << set.err;
    const std::vector<std::string> after = StoredFingerprints(Desktop());
    ASSERT_EQ(after.size(), 1u);
    EXPECT_FALSE(TellsTheCode(after, code));
    EXPECT_FALSE(TellsTheCode(after, keyValue));
    // The other columns' fingerprints stay: the title is still known as synced.
    EXPECT_NE(after[0].find(syncrec::FieldHash({syncrec::Kind::kText, "Alpha"})),
              std::string::npos);

    // The next sync sends the codes as they are stored now, under the
    // password; a new machine takes them with the password.
    const SyncResult again = SyncFile(Desktop(), "desktop");
    ASSERT_TRUE(again.ok) << again.failure;
    EXPECT_EQ(again.wentOut, 1);
    EXPECT_FALSE(again.plainCodes);
    EXPECT_TRUE(again.conflicts.empty());
    const SyncResult laptop = SyncFile(Laptop(), "laptop");
    ASSERT_TRUE(laptop.ok) << laptop.failure;
    const auto desktopRows = Licences(Desktop());
    EXPECT_EQ(desktopRows, Licences(Laptop()));
    EXPECT_EQ(desktopRows.at("Alpha").find(code), std::string::npos) << "stored enciphered";
    EXPECT_FALSE(TellsTheCode(StoredFingerprints(Desktop()), code));
    const SyncResult idle = SyncFile(Desktop(), "desktop");
    ASSERT_TRUE(idle.ok);
    EXPECT_EQ(idle.wentOut, 0);
    EXPECT_EQ(idle.cameIn, 0);
}

}  // namespace
