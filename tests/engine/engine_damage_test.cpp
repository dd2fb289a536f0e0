// A read error part way through a result set is an error, never an end of rows,
// and a set read to its end holds no lock on the file.
#include <gtest/gtest.h>

#include <string>

#include "db/engine/sl.h"
#include "engine_fixture.h"
#include "support/fixtures/damaged_files.h"

namespace {

constexpr const char* kMarker = "ROW-OF-THE-FIXTURE";

class DamageTest : public EngineTest {
  protected:
    // A table spread over many pages, so that one damaged page cuts it part way.
    void MakeRows(int count) {
        ASSERT_EQ(slOpen(PathOf("test.db"), "C"), 0) << slGetError();
        ASSERT_EQ(slExe("CREATE TABLE items (id INTEGER PRIMARY KEY, note TEXT)"), 0);
        ASSERT_EQ(slBegin(), 0);
        for (int i = 1; i <= count; ++i) {
            ASSERT_EQ(slExeBind("INSERT INTO items (note) VALUES (?)",
                                {slBuildBindDat(kMarker + std::string(300, 'n'))}),
                      0);
        }
        ASSERT_EQ(slCommit(), 0);
        slClose();
    }
};

}  // namespace

TEST_F(DamageTest, DamagedPagePartWayEndsTheRowsWithAnError) {
    MakeRows(400);
    ASSERT_GT(DamageMiddlePageHolding(PathOf("test.db"), kMarker), 0);
    ASSERT_EQ(slOpen(PathOf("test.db"), "E"), 0) << slGetError();
    EXPECT_EQ(slDamage(), "");

    ASSERT_EQ(slSel("SELECT * FROM items", 4, "E"), 0) << slGetError();
    int rows = 0;
    while (slGetRow(4)) {
        ++rows;
    }
    EXPECT_GT(rows, 0);
    EXPECT_LT(rows, 400);
    EXPECT_EQ(slSetFailure(4), 11) << "SQLITE_CORRUPT";
    EXPECT_EQ(slGetErrorNumber(), 11);
    EXPECT_NE(slDamage(), "");
    EXPECT_EQ(slDamage(), slGetError());
    EXPECT_EQ(slGetRow(4), 0) << "the set stays at its end";

    // A later, sound select does not clear what was found.
    ASSERT_EQ(slSel("SELECT count(*) AS n FROM sqlite_master", 6, "E"), 0);
    EXPECT_NE(slDamage(), "");
    slClose();
    EXPECT_EQ(slDamage(), "") << "closing forgets the damage of that file";
}

TEST_F(DamageTest, RowsEndingNormallyAreNoFailure) {
    MakeRows(3);
    ASSERT_EQ(slOpen(PathOf("test.db"), "E"), 0);
    ASSERT_EQ(slSel("SELECT * FROM items", 4, "E"), 0);
    while (slGetRow(4)) {
    }
    EXPECT_EQ(slSetFailure(4), 0);
    EXPECT_EQ(slSetFailure(9), 0) << "an unknown set";
    ASSERT_EQ(slSel("SELECT * FROM items WHERE id < 0", 4, "E"), 0);
    EXPECT_EQ(slGetRow(4), 0);
    EXPECT_EQ(slSetFailure(4), 0);
    EXPECT_EQ(slDamage(), "");
}

// Another program can write while a set is at its end, even before it is closed;
// a set with an unread row still holds its read lock until it is closed.
TEST_F(DamageTest, SetAtItsEndHoldsNoLock) {
    MakeRows(3);
    ASSERT_EQ(slOpen(PathOf("test.db"), "E"), 0);
    const std::string write = "INSERT INTO items (note) VALUES ('other program')";

    ASSERT_EQ(slSel("SELECT * FROM items", 4, "E"), 0);
    ASSERT_NE(slGetRow(4), 0);
    std::string message;
    EXPECT_EQ(ExecuteAsAnotherProgram(PathOf("test.db"), write, &message), 5) << message;
    while (slGetRow(4)) {
    }
    EXPECT_EQ(ExecuteAsAnotherProgram(PathOf("test.db"), write, &message), 0) << message;

    ASSERT_EQ(slSel("SELECT * FROM items WHERE id < 0", 5, "E"), 0);
    EXPECT_EQ(ExecuteAsAnotherProgram(PathOf("test.db"), write, &message), 0) << message;

    ASSERT_EQ(slSel("SELECT * FROM items", 5, "E"), 0);
    EXPECT_EQ(ExecuteAsAnotherProgram(PathOf("test.db"), write, &message), 5) << message;
    slCloseSet(5);
    EXPECT_EQ(ExecuteAsAnotherProgram(PathOf("test.db"), write, &message), 0) << message;
}
