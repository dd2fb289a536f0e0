/*
 * Implements the SyncTest helpers on top of the sl engine and a fresh server database made for
 * each test. Each helper opens the file it is given, works on it and closes it again, so no file
 * stays open between calls and the helpers can be mixed freely with the tests' own engine calls.
 * TargetFor builds the sync target from the fixture's database and the file's folder, and
 * SyncFile, Licences and SwidOf read or sync a file through it.
 */
#include "sync/sync_fixture.h"

#include <cstdlib>
#include <filesystem>

#include "db/engine/sl.h"

namespace {
// The cluster the test command starts for this program (see tests/CMakeLists.txt),
// unless the environment names another.
const bool kClusterNamed = setenv("KORVANE_PG_CLUSTER", KORVANE_PG_CLUSTER_DIR, 0) == 0;
}  // namespace

void SyncTest::SetUp() {
    // Fails every test when the cluster variable could not be set; setenv with 0 keeps a value
    // already in the environment.
    ASSERT_TRUE(kClusterNamed);
    ProgramTest::SetUp();
    database_ = FreshDatabase();
    std::filesystem::create_directories(Root() + "desktop");
    std::filesystem::create_directories(Root() + "laptop");
    MakeCatalogue(Desktop());
    MakeCatalogue(Laptop());
}

void SyncTest::TearDown() {
    // An ASSERT failing inside a helper returns before its slClose, so the file is closed here,
    // and a leftover step hook is cleared.
    SetSyncStepHook({});
    slClose();
    ProgramTest::TearDown();
}

SyncTarget SyncTest::TargetFor(const std::string& file, const std::string& machine) const {
    SyncTarget target;
    target.server = AdminSettings(database_);
    target.catalogue = CatalogueSyncName(file);
    target.machine = machine;
    // Attachments go to a files/ folder beside the catalogue, so the two machines keep them apart.
    target.attachmentFolder = std::filesystem::path(file).parent_path().string() + "/files/";
    target.attachmentLimit = attachmentLimit_;
    return target;
}

SyncResult SyncTest::SyncFile(const std::string& file, const std::string& machine) {
    // EXPECT rather than ASSERT, since a fatal assertion cannot return from a function that
    // returns a value.
    EXPECT_EQ(slOpen(file), 0) << slGetError();
    SyncResult result = SyncOpenCatalogue(TargetFor(file, machine));
    slClose();
    return result;
}

void SyncTest::OnFile(const std::string& file, const std::vector<std::string>& statements) {
    ASSERT_EQ(slOpen(file), 0) << slGetError();
    for (const std::string& statement : statements) {
        EXPECT_EQ(slExe(statement, "E"), 0) << statement << ": " << slGetError();
    }
    slClose();
}

void SyncTest::AddLicence(const std::string& file, const std::string& title,
                          const std::string& version, const std::string& code) {
    ASSERT_EQ(slOpen(file), 0) << slGetError();
    // The licence takes the lowest Category_ID and a fixed creation date.
    EXPECT_EQ(
        slExeBind("INSERT INTO licenses (title, version, RegKey, CategoryID, CreateDate) "
                  "VALUES (?, ?, ?, (SELECT min(Category_ID) FROM Categories), "
                  "'20140831')",
                  {slBuildBindDat(title), slBuildBindDat(version), slBuildBindDat(code, "")}, "E"),
        0)
        << slGetError();
    slClose();
}

std::map<std::string, std::string> SyncTest::Licences(const std::string& file) {
    std::map<std::string, std::string> licences;
    EXPECT_EQ(slOpen(file), 0) << slGetError();
    const int set = slGetUnusedSetNumber();
    EXPECT_EQ(slSel("SELECT title, version, RegKey, Comments, Description FROM licenses LEFT "
                    "JOIN Categories ON Category_ID = CategoryID",
                    set, "E"),
              0)
        << slGetError();
    while (slGetRow(set)) {
        // Keyed by title; the last field is the category's Description from the join, empty when
        // the category is missing.
        licences[slFN("title", set)] = slFN("version", set) + "|" + slFN("RegKey", set) + "|" +
                                       slFN("Comments", set) + "|" + slFN("Description", set);
    }
    slCloseSet(set);
    slClose();
    return licences;
}

long long SyncTest::SwidOf(const std::string& file, const std::string& title) {
    EXPECT_EQ(slOpen(file), 0) << slGetError();
    std::vector<std::string> rows;
    slSelAry("SELECT SWID FROM licenses WHERE title = '" + title + "'", rows, "E");
    slClose();
    // The value is read from rows[1], so one entry or none yields 0.
    return rows.size() > 1 ? std::stoll(rows[1]) : 0;
}
