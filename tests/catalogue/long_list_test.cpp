// A long catalogue's list reads only the rows it draws: it keeps the number of
// every listed licence, and a row's cells come from the catalogue when the
// view shows the row. Sorting reads one column, not the rows.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "catalogue/catalogue_fixture.h"
#include "catalogue/licence_list.h"
#include "shell/start_marker.h"
#include "ui/ez_list_source.h"

namespace {

using namespace mainid;

constexpr int kLicences = 10000;
// Far more than a screen of rows and far fewer than the list.
constexpr int kFewRows = 300;

std::string TitleOf(int n) {
    char title[32];
    std::snprintf(title, sizeof title, "Licence %05d", n);
    return title;
}

class LongListTest : public CatalogueTest {
  protected:
    // Titles in the reverse order of their numbers; every hundredth licence has
    // expired.
    void StartOnLongCatalogue() {
        MakeLongCatalogue();
        StartProgram();
        ASSERT_TRUE(EZ_ISFORM(kMainForm));
        EZ_DOEVENTS(255);
    }
    void MakeLongCatalogue() {
        std::filesystem::create_directories(DataFolder());
        MakeCatalogue(DatabasePath());
        ASSERT_EQ(slOpen(DatabasePath()), 0);
        ASSERT_EQ(slBegin(), 0);
        for (int n = kLicences; n >= 1; --n) {
            ASSERT_EQ(slExeBind("INSERT INTO licenses (title, version, CategoryID, RegKey, "
                                "ExpireDate) VALUES (?, ?, '1', ?, ?)",
                                {slBuildBindDat(TitleOf(n)), slBuildBindDat(std::to_string(n % 7)),
                                 slBuildBindDat("CODE-" + std::to_string(n)),
                                 slBuildBindDat(n % 100 == 0 ? "20100101" : "")},
                                "E"),
                      0)
                << slGetError();
        }
        ASSERT_EQ(slCommit(), 0);
        slClose();
    }
    static int RowsRead() { return EZ_LVROWSREAD(kMainForm, kLicenceList); }
    static std::string Cell(int row, int column) {
        return EZ_LVGETCELL(kMainForm, kLicenceList, row, column);
    }
};

TEST_F(LongListTest, OnlyTheRowsShownAreReadAndSortingReadsNoRow) {
    StartOnLongCatalogue();
    ASSERT_EQ(EZ_LVROWCOUNT(kMainForm, kLicenceList), kLicences);
    EXPECT_GT(RowsRead(), 0) << "the rows drawn come from the catalogue";
    EXPECT_LT(RowsRead(), kFewRows) << "the list read rows it did not draw";

    // The end of the list: its rows are read, not those before them.
    const int before = RowsRead();
    EZ_LVENSUREVISIBLE(kMainForm, kLicenceList, kLicences - 1);
    EZ_DOEVENTS(255);
    EXPECT_EQ(Cell(kLicences - 1, 0), TitleOf(kLicences));
    EXPECT_LT(RowsRead() - before, kFewRows);

    // Sorted by title, then back the other way: each row read is shown.
    ASSERT_TRUE(user.headerClick(kMainForm, kLicenceList, 0));
    EZ_DOEVENTS(255);
    EXPECT_EQ(Cell(0, 0), TitleOf(kLicences));
    EXPECT_EQ(Cell(kLicences - 1, 0), TitleOf(1));
    EXPECT_LT(RowsRead(), 3 * kFewRows) << "a sort read the rows, not the column";

    // The marks and the hidden numbers stay with their rows through the sort.
    const int row =
        EZ_LVFINDHIDDEN(kMainForm, kLicenceList,
                        Number("SELECT SWID FROM licenses WHERE title = '" + TitleOf(500) + "'"));
    ASSERT_GE(row, 0);
    EXPECT_EQ(Cell(row, 0), TitleOf(500));
    EXPECT_EQ(Cell(row, 3), "CODE-500");
    EXPECT_NE(EZ_LVGETROWCOLOR(kMainForm, kLicenceList, row), -1) << "expired, marked";
    EXPECT_EQ(EZ_LVGETROWCOLOR(kMainForm, kLicenceList, row + 1), -1);
    EXPECT_NE(EZ_LVGETCELLTIP(kMainForm, kLicenceList, row, 0).find("Expired on"),
              std::string::npos);
}

// A row changed by another copy shows its new cells once the list reads it
// again; the list itself keeps its rows.
TEST_F(LongListTest, ARowReadAgainShowsWhatIsStoredNow) {
    StartOnLongCatalogue();
    const int row = 0;
    const std::string title = Cell(row, 0);
    ASSERT_FALSE(title.empty());
    ASSERT_EQ(slExe("UPDATE licenses SET version = 'changed' WHERE title = '" + title + "'", "E"),
              0);
    EXPECT_NE(Cell(row, 1), "changed") << "a drawn row is kept until it is read again";
    EZ_LVREREAD(kMainForm, kLicenceList);
    EXPECT_EQ(Cell(row, 1), "changed");
    EXPECT_EQ(EZ_LVROWCOUNT(kMainForm, kLicenceList), kLicences);
}

}  // namespace

namespace {

// Sorting by a column where many rows share a value (seven versions over the
// ten thousand licences) keeps equal rows in the order they had, both ways.
TEST_F(LongListTest, SharedValuesSortInOrderAndKeepTheOrderOfEqualRows) {
    StartOnLongCatalogue();
    for (const bool descending : {false, true}) {
        ASSERT_TRUE(user.headerClick(kMainForm, kLicenceList, 1));
        std::string lastVersion;
        std::string lastTitle;
        for (int row = 0; row < kLicences; ++row) {
            const std::string version = Cell(row, 1);
            const std::string title = Cell(row, 0);
            if (row > 0 && version == lastVersion) {
                ASSERT_LT(lastTitle, title) << "row " << row << ": equal versions out of order";
            } else if (row > 0) {
                ASSERT_EQ(descending, version < lastVersion) << "row " << row;
            }
            lastVersion = version;
            lastTitle = title;
        }
    }
}

}  // namespace

namespace {

constexpr int kRowsPerSlice = 700;

// A long catalogue's list is read at start-up in slices from the event loop:
// the window is up and takes typing before the list is read; the list then
// comes whole, in the order a refresh gives it, and the start is marked over.
class SlicedListTest : public LongListTest {
  protected:
    void SetUp() override {
        LongListTest::SetUp();
        SetListSlices(kLicences / 2, kRowsPerSlice);
    }
    void TearDown() override {
        SetListSlices(kSlicedListFrom, kRowsPerListSlice);
        LongListTest::TearDown();
    }
    void StartSliced() {
        MakeLongCatalogue();
        StartProgram();
        ASSERT_TRUE(EZ_ISFORM(kMainForm));
    }
    // Turns of the event loop until the list stops changing; how many.
    static int RunEventsUntilListed() {
        int turns = 0;
        for (; turns < 1000 && EZ_LVROWCOUNT(kMainForm, kLicenceList) != kLicences; ++turns) {
            EZ_DOEVENTS(1);
        }
        return turns;
    }
    static std::vector<long long> Listed() {
        std::vector<long long> numbers;
        for (int row = 0; row < EZ_LVROWCOUNT(kMainForm, kLicenceList); ++row) {
            numbers.push_back(EZ_LVGETHIDDEN(kMainForm, kLicenceList, row));
        }
        return numbers;
    }
    bool StartStillMarked() const { return !CatalogueOfDiedStart(App().settingsFile).empty(); }
};

TEST_F(SlicedListTest, TheWindowTakesInputBeforeTheListIsReadWhole) {
    StartSliced();
    EXPECT_EQ(EZ_LVROWCOUNT(kMainForm, kLicenceList), 0) << "read before the window was free";
    EXPECT_EQ(Status(1), "Reading the list...");
    EXPECT_TRUE(StartStillMarked()) << "the start is over only once the list is read";
    ASSERT_TRUE(user.type(kMainForm, kSearchText, "Licence 0001"));
    EXPECT_EQ(Text(kSearchText), "Licence 0001");

    const int turns = RunEventsUntilListed();
    ASSERT_EQ(EZ_LVROWCOUNT(kMainForm, kLicenceList), kLicences);
    EXPECT_GT(turns, 1) << "read in one go";
    EXPECT_EQ(Status(1), "100 licences have expired") << "the expiry notice follows the list";
    EXPECT_FALSE(StartStillMarked());
    EXPECT_EQ(Text(kSearchText), "Licence 0001") << "typing kept";

    const std::vector<long long> sliced = Listed();
    FillLicenceList();
    EXPECT_EQ(sliced, Listed()) << "the sliced list is in another order than a refresh's";
    EXPECT_EQ(Cell(0, 0), TitleOf(1));
}

// A refresh, a search, the lock or another connection while the slices are
// read: the list shows what came after, never the old slices' rows.
struct Interruption {
    const char* what;
    std::function<void(SlicedListTest&)> act;
    int rowsAfter;
};

class SlicedListInterrupted : public SlicedListTest,
                              public ::testing::WithParamInterface<Interruption> {
  public:
    void Search(const std::string& text) {
        ASSERT_TRUE(user.type(kMainForm, kSearchText, text));
        ASSERT_TRUE(user.click(kMainForm, kSearchButton));
    }
    void OpenAgain() {
        slClose();
        ASSERT_EQ(slOpen(DatabasePath()), 0);
    }
};

TEST_P(SlicedListInterrupted, WhatComesDuringTheSlicesTakesTheirPlace) {
    StartSliced();
    EZ_DOEVENTS(1);
    ASSERT_LT(EZ_LVROWCOUNT(kMainForm, kLicenceList), kLicences);
    GetParam().act(*this);
    for (int turn = 0; turn < 100; ++turn) {
        EZ_DOEVENTS(1);
    }
    EXPECT_EQ(EZ_LVROWCOUNT(kMainForm, kLicenceList), GetParam().rowsAfter);
    EXPECT_FALSE(StartStillMarked()) << "the follow-up of the start ran";
}

INSTANTIATE_TEST_SUITE_P(
    Slices, SlicedListInterrupted,
    ::testing::Values(
        Interruption{"Refresh", [](SlicedListTest&) { FillLicenceList(); }, kLicences},
        Interruption{"Search",
                     [](SlicedListTest& test) {
                         // Licence 00001 to 00009, and 10000
                         static_cast<SlicedListInterrupted&>(test).Search("Licence 0000");
                     },
                     10},
        Interruption{"Lock", [](SlicedListTest&) { StopReadingListInSlices(); }, 0},
        Interruption{
            "CatalogueOpenedAgain",
            [](SlicedListTest& test) { static_cast<SlicedListInterrupted&>(test).OpenAgain(); },
            0}),
    [](const ::testing::TestParamInfo<Interruption>& info) { return info.param.what; });

}  // namespace
