// Licences about to lapse: the colour and tooltip of their rows, the notice in
// the status bar at start-up and after a catalogue is opened, and the list of
// just those licences from a double-click on the notice.
#include <filesystem>
#include <set>
#include <string>

#include "base/clock.h"
#include "catalogue/catalogue_fixture.h"
#include "catalogue/expiry_watch.h"

namespace {

// These are the row colours expected for expired and soon-expiring licences; kListColour is what
// unmarked rows are expected to report.
constexpr long kRed = 0xC62828;
constexpr long kAmber = 0xA65F00;
constexpr long kListColour = -1;

// "Today" is Sunday 13 December 2026 for every test here.
class ExpiryTest : public CatalogueTest {
  protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        // A fixed clock makes every day count in the expected tips deterministic.
        SetClock(ClockTime{2026, 12, 13, 9, 0, 0});
    }

    // Licences put into the catalogue file before the program starts on it.
    void StartWith(const std::vector<std::pair<std::string, std::string>>& titleAndExpiry) {
        // The rows are written straight into a new catalogue file before StartProgram, so the
        // start-up notice is worked out from them. Every row gets category 1 and one copy.
        std::filesystem::create_directories(DataFolder());
        MakeCatalogue(DatabasePath());
        ASSERT_EQ(slOpen(DatabasePath()), 0);
        for (const auto& [title, expires] : titleAndExpiry) {
            ASSERT_EQ(slExeBind("INSERT INTO licenses (title, CategoryID, copy, ExpireDate) "
                                "VALUES (?, '1', '1', ?)",
                                {slBuildBindDat(title), slBuildBindDat(expires)}, "E"),
                      0)
                << slGetError();
        }
        // The fixture's connection is closed first so the program opens the file on its own.
        slClose();
        StartProgram();
        ASSERT_TRUE(EZ_ISFORM(kMainForm));
    }

    // The row is looked up by title on every call, so these helpers stay correct after the list is
    // re-sorted.
    static long ColourOf(const std::string& title) {
        return EZ_LVGETROWCOLOR(kMainForm, mainid::kLicenceList, RowOf(title));
    }
    static std::string TipOf(const std::string& title, int column = 0) {
        return EZ_LVGETCELLTIP(kMainForm, mainid::kLicenceList, RowOf(title), column);
    }
    // A set makes the comparison independent of the list order.
    std::set<std::string> ListedTitles() const {
        const auto titles = ListColumn(0);
        return {titles.begin(), titles.end()};
    }
};

// Relative to 2026-12-13, two rows have expired and three expire within 0 to 30 days: today,
// tomorrow and 2027-01-12. The 31-day row, the empty date and the impossible month 13 get no mark.
// These give the counts of 2 and 3 in the notice.
const std::vector<std::pair<std::string, std::string>> kMixed = {
    {"Lapsed Long Ago", "20250101"},
    {"Lapsed Yesterday", "20261212"},
    {"Ends Today", "20261213"},
    {"Ends Tomorrow", "20261214"},
    {"Ends In 30 Days", "20270112"},
    {"Ends In 31 Days", "20270113"},
    {"Never Ends", ""},
    {"Broken Date", "20261340"},
};

TEST_F(ExpiryTest, RowsShowTheirExpiryInColourAndTooltip) {
    StartWith(kMixed);
    const struct {
        const char* title;
        long colour;
        const char* tip;
    } cases[] = {
        {"Lapsed Long Ago", kRed, "Expired on 01/01/2025"},
        {"Lapsed Yesterday", kRed, "Expired on 12/12/2026"},
        {"Ends Today", kAmber, "Expires on 12/13/2026 (today)"},
        {"Ends Tomorrow", kAmber, "Expires on 12/14/2026 (in 1 day)"},
        {"Ends In 30 Days", kAmber, "Expires on 01/12/2027 (in 30 days)"},
        {"Ends In 31 Days", kListColour, ""},
        {"Never Ends", kListColour, ""},
        {"Broken Date", kListColour, ""},
    };
    // Run once as listed and once after sorting, to show the marks follow the row rather than its
    // position.
    auto check = [&](const char* when) {
        for (const auto& c : cases) {
            ASSERT_GE(RowOf(c.title), 0) << c.title;
            EXPECT_EQ(ColourOf(c.title), c.colour) << c.title << " " << when;
            // Hovering any cell gives the expiry first, then the cell's own text.
            const std::string cell = std::string(c.title);
            // Column 0 holds the title, so its tip is the expiry line, a newline, then the title.
            // Column 1 is the empty version, so its tip is the expiry line alone, or empty for
            // unmarked rows.
            EXPECT_EQ(TipOf(c.title), *c.tip ? std::string(c.tip) + "\n" + cell : cell)
                << c.title << " " << when;
            EXPECT_EQ(TipOf(c.title, 1), c.tip) << c.title << " (empty version) " << when;
        }
    };
    check("as listed");
    // The marks stay with their rows when the list is sorted either way.
    ASSERT_TRUE(user.headerClick(kMainForm, mainid::kLicenceList, 0));
    ASSERT_TRUE(user.headerClick(kMainForm, mainid::kLicenceList, 0));
    check("sorted");
    // And they follow the clock: a month later the 30-day licence has lapsed.
    SetClock(ClockTime{2027, 1, 13, 9, 0, 0});
    // The marks are worked out when the list is filled, so it must be refilled after the clock
    // moves. On 2027-01-13, 01/12 is one day past and turns red, while 01/13 becomes "today".
    FillLicenceList();
    EXPECT_EQ(ColourOf("Ends In 30 Days"), kRed);
    EXPECT_EQ(TipOf("Ends In 30 Days", 1), "Expired on 01/12/2027");
    EXPECT_EQ(TipOf("Ends In 31 Days", 1), "Expires on 01/13/2027 (today)");
}

TEST_F(ExpiryTest, NoticeCountsBothKindsInWords) {
    // Both zero gives an empty notice, and each count picks singular or plural. When both are
    // present, the second clause drops the word licence and keeps only the verb.
    const struct {
        int expired;
        int expiring;
        const char* notice;
    } cases[] = {
        {0, 0, ""},
        {1, 0, "1 licence has expired"},
        {2, 0, "2 licences have expired"},
        {0, 1, "1 licence expires within 30 days"},
        {0, 3, "3 licences expire within 30 days"},
        {2, 3, "2 licences have expired, 3 expire within 30 days"},
        {1, 1, "1 licence has expired, 1 expires within 30 days"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExpiryNotice(c.expired, c.expiring), c.notice) << c.expired << "/" << c.expiring;
    }
}

TEST_F(ExpiryTest, StartUpTellsOfLapsingLicences) {
    StartWith(kMixed);
    // When something lapses, status part 1 shows the notice instead of the title count.
    EXPECT_EQ(Status(1), "2 licences have expired, 3 expire within 30 days");
}

TEST_F(ExpiryTest, StartUpWithNothingLapsingKeepsTheCount) {
    // 20271201 lies beyond the 30-day window, so part 1 keeps the usual count.
    StartWith({{"Never Ends", ""}, {"Ends Next Year", "20271201"}});
    EXPECT_EQ(Status(1), "2 Titles Found");
}

TEST_F(ExpiryTest, OpeningACatalogueTellsOfItsLapsingLicences) {
    StartWith({{"Never Ends", ""}});
    ASSERT_EQ(Status(1), "1 Title Found");
    // A second catalogue with one long-expired licence is built and closed. Then the fixture's
    // connection goes back to the current catalogue before the open-file answer is queued and the
    // menu is used.
    const std::string other = Root() + "other.db3";
    MakeCatalogue(other);
    ASSERT_EQ(slOpen(other), 0);
    ASSERT_EQ(slExe("INSERT INTO licenses (title, CategoryID, copy, ExpireDate) VALUES "
                    "('Old', '1', '1', '20200101')",
                    "E"),
              0);
    slClose();
    ASSERT_EQ(slOpen(DatabasePath()), 0);
    Dialogs().expectOpenFile(other);
    ASSERT_TRUE(user.menu(kMainForm, 9005));
    ASSERT_EQ(App().currentDatabase, other);
    // The notice is recomputed for the catalogue just opened.
    EXPECT_EQ(Status(1), "1 licence has expired");
    EXPECT_EQ(ColourOf("Old"), kRed);
}

TEST_F(ExpiryTest, DoubleClickOnTheNoticeListsJustThoseLicences) {
    StartWith(kMixed);
    // The user had narrowed the list first.
    ASSERT_TRUE(user.pick(kMainForm, mainid::kCategoryFilter,
                          EZ_FINDITEM(kMainForm, mainid::kCategoryFilter, "Games")));
    ASSERT_TRUE(user.type(kMainForm, mainid::kSearchText, "ends"));
    // Puts the notice back into part 1 before the double-click.
    ShowExpiryNotice();
    const std::string notice = "2 licences have expired, 3 expire within 30 days";
    ASSERT_EQ(Status(1), notice);

    // Double-clicking part 1 while it holds the notice lists only the expired and expiring rows.
    // It resets the category filter to {All} and the search to empty, and raises no path box. The
    // notice text and colours stay.
    ASSERT_TRUE(user.doubleClickPart(kMainForm, mainid::kStatusBar, 1));
    EXPECT_TRUE(Dialogs().raised().empty()) << "no path box";
    EXPECT_EQ(ListedTitles(),
              (std::set<std::string>{"Lapsed Long Ago", "Lapsed Yesterday", "Ends Today",
                                     "Ends Tomorrow", "Ends In 30 Days"}));
    EXPECT_EQ(Text(mainid::kCategoryFilter), "{All}");
    EXPECT_EQ(Text(mainid::kSearchText), "");
    EXPECT_EQ(Status(1), notice);
    EXPECT_EQ(ColourOf("Ends Today"), kAmber);

    // Back to the whole list the usual way.
    ASSERT_TRUE(user.click(kMainForm, mainid::kClearSearch));
    // Clearing the search restores all eight rows.
    EXPECT_EQ(EZ_LVROWCOUNT(kMainForm, mainid::kLicenceList), 8);
}

TEST_F(ExpiryTest, DoubleClickOnTheNoticeFromTheDetailPageShowsTheListPage) {
    StartWith(kMixed);
    OpenTitle("Never Ends");
    ASSERT_EQ(Tab(), 2);
    ShowExpiryNotice();
    // From the detail page, the same double-click also switches to the list page, with its five
    // lapsing rows.
    ASSERT_TRUE(user.doubleClickPart(kMainForm, mainid::kStatusBar, 1));
    EXPECT_EQ(Tab(), 1);
    EXPECT_EQ(EZ_LVROWCOUNT(kMainForm, mainid::kLicenceList), 5);
}

TEST_F(ExpiryTest, ElsewhereTheDoubleClickStillShowsThePath) {
    StartWith(kMixed);
    const std::string path = App().currentDatabase;
    // Part 3 while the notice shows.
    Dialogs().expectMessage("Database Path & Name", path, 1);
    // Part 3 always shows the path box and leaves the list alone.
    ASSERT_TRUE(user.doubleClickPart(kMainForm, mainid::kStatusBar, 3));
    EXPECT_EQ(EZ_LVROWCOUNT(kMainForm, mainid::kLicenceList), 8);
    // Part 1 once it says something else.
    FillLicenceList();
    ASSERT_EQ(Status(1), "8 Titles Found");
    Dialogs().expectMessage("Database Path & Name", path, 1);
    ASSERT_TRUE(user.doubleClickPart(kMainForm, mainid::kStatusBar, 1));
    EXPECT_EQ(Dialogs().raised().size(), 2u);
    EXPECT_EQ(EZ_LVROWCOUNT(kMainForm, mainid::kLicenceList), 8);
}

}  // namespace
