// Starting a new licence and deleting licences from the list, the detail page
// and the notes page.
#include <set>
#include <string>
#include <vector>

#include "catalogue/catalogue_fixture.h"

namespace {

using namespace mainid;

// Each test starts the program on a catalogue holding three licences: Alpha (version 1.0, copy 1),
// Beta (copy 1) and Gamma (copy 2). The copy numbers matter because the detail-page question names
// them, as in "Gamma - Copy# 2".
class NewDeleteTest : public CatalogueTest {
  protected:
    void SetUp() override {
        // The base SetUp runs first so that the program can be started on what it has prepared.
        CatalogueTest::SetUp();
        Start();
        // The ids returned by AddLicence are later compared with the shown-record slot and passed
        // to Stored.
        alpha = AddLicence({{"title", "Alpha"}, {"version", "1.0"}, {"copy", "1"}});
        beta = AddLicence({{"title", "Beta"}, {"copy", "1"}});
        gamma = AddLicence({{"title", "Gamma"}, {"copy", "2"}});
    }
    // The first element that slSelAry fills is skipped, so only the entries after it count as
    // titles. A set is returned, so equal titles collapse into one entry and the order of the rows
    // does not matter.
    std::set<std::string> StoredTitles() const {
        std::vector<std::string> rows;
        slSelAry("SELECT title FROM licenses", rows);
        return {rows.begin() + 1, rows.end()};
    }
    // Because this helper returns void, a failed ASSERT_TRUE leaves only Type and not the calling
    // test; the test's later checks still run and report what followed.
    void Type(int id, const std::string& text) { ASSERT_TRUE(user.type(kMainForm, id, text)); }

    // These stay 0 until SetUp has added the three licences.
    long long alpha = 0, beta = 0, gamma = 0;
};

TEST_F(NewDeleteTest, AddAsksForTheTitleAndStoresNothingUntilSave) {
    Dialogs().expectInput("Fresh App");
    PressAdd();
    const auto asked = Dialogs().raisedOf(DialogKind::Input);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, "Enter The Software Title");
    EXPECT_EQ(asked[0].title, "Creating a New License Record");
    // An empty file field means the input box proposes no text.
    EXPECT_EQ(asked[0].file, "") << "no proposed title";

    EXPECT_EQ(Tab(), 2);
    EXPECT_EQ(Text(kTitle), "Fresh App");
    EXPECT_EQ(Slot(mainslot::kUnsaved), 1);
    // -99 in the shown-record slot marks a page whose record is not yet in the catalogue. After a
    // deletion the slot goes back to 0, meaning no record is shown.
    EXPECT_EQ(Slot(mainslot::kShownRecord), -99);
    EXPECT_EQ(Status(1), "Create New Enter for Fresh App");
    EXPECT_EQ(Status(2), "");
    // Still 3, because nothing is written until Save.
    EXPECT_EQ(LicenceCount(), 3);

    Type(kVersion, "0.1");
    PressSave();
    // After the insert, the slot holds the new row's id, which is used to read the stored title
    // back.
    EXPECT_EQ(LicenceCount(), 4);
    EXPECT_EQ(Stored(Slot(mainslot::kShownRecord), "title"), "Fresh App");
}

TEST_F(NewDeleteTest, CancelledOrEmptyTitleReturnsToTheListWithNothingCreated) {
    // An empty title is held to the same result as a cancelled question: back on the list tab (1),
    // no row added, and the unsaved flag cleared.
    for (bool cancel : {true, false}) {
        if (cancel) {
            Dialogs().expectInputCancel();
        } else {
            Dialogs().expectInput("");
        }
        PressAdd();
        EXPECT_EQ(Tab(), 1);
        EXPECT_EQ(LicenceCount(), 3);
        EXPECT_EQ(EZ_LVROWCOUNT(kMainForm, kLicenceList), 3);
        EXPECT_EQ(Slot(mainslot::kUnsaved), 0);
    }
}

TEST_F(NewDeleteTest, NewRecordLeftWithoutSavingLeavesNoRow) {
    Dialogs().expectInput("Never Saved");
    PressAdd();
    Type(kVersion, "0.1");
    // Answering 0 (No) to the guard drops the unsaved new record before Alpha is opened.
    Dialogs().expectMessage("Save Changes First", 0);
    OpenTitle("Alpha");
    EXPECT_EQ(LicenceCount(), 3);
    EXPECT_EQ(Slot(mainslot::kShownRecord), alpha);
}

TEST_F(NewDeleteTest, AddWithUnsavedChangesStoresThemFirstWithoutAsking) {
    OpenTitle("Alpha");
    Type(kVersion, "2.0");
    Dialogs().expectInput("Fresh App");
    PressAdd();
    EXPECT_EQ(Stored(alpha, "version"), "2.0");
    // No message is raised, so the pending edit is saved without the guard question.
    EXPECT_EQ(Dialogs().raisedOf(DialogKind::Message).size(), 0u);
    EXPECT_EQ(Text(kVersion), "") << "the page is cleared for the new record";
    EXPECT_EQ(Slot(mainslot::kShownRecord), -99);
}

struct ListDeletionCase {
    const char* name;
    // One queued answer per expected question, in the order the questions come.
    std::vector<int> answers;  // 1 Yes, 2 No, 3 Yes for All, -1 closed
    // The titles that must remain in the catalogue afterwards.
    std::set<std::string> left;
    const char* status;
};

class ListDeletionTest : public NewDeleteTest,
                         public ::testing::WithParamInterface<ListDeletionCase> {};

TEST_P(ListDeletionTest, OneQuestionPerSelectedRowUntilYesForAllOrClosed) {
    const ListDeletionCase& c = GetParam();
    // This extra row is never selected, so every case must keep it.
    AddTitle("Unselected");
    for (const char* title : {"Alpha", "Beta", "Gamma"}) {
        ASSERT_TRUE(user.rowSelect(kMainForm, kLicenceList, RowOf(title)));
    }
    for (int answer : c.answers) {
        // In the expected text, "|" separates lines, as the full first question below shows.
        Dialogs().expectMessage("Confirm License Removal", "delete the License for|", answer);
    }
    PressDelete();

    const auto asked = Dialogs().raisedOf(DialogKind::Message);
    // Yes for All (3) and closing (-1) both end the questions early, so the number of questions
    // asked equals the number of answers queued.
    ASSERT_EQ(asked.size(), c.answers.size());
    EXPECT_EQ(asked[0].text,
              "Are you sure you want to|delete the License for|Alpha ?| "
              "|(This action can not be un-done)");
    EXPECT_EQ(asked[0].captions, (std::vector<std::string>{"Yes", "No", "Yes for All"}));
    EXPECT_EQ(StoredTitles(), c.left);
    EXPECT_EQ(Status(1), c.status);
    EXPECT_EQ(EZ_LVROWCOUNT(kMainForm, kLicenceList), static_cast<int>(c.left.size()));
}

// Worked case "NoAtTheFirst": No keeps Alpha, then Yes removes Beta and Gamma, giving "2 Titles
// Removed". In "ClosedAtTheSecond", closing at Beta also spares Gamma, which is never asked about.
// The word stays "Titles" even for one.
INSTANTIATE_TEST_SUITE_P(
    Answers, ListDeletionTest,
    ::testing::Values(
        ListDeletionCase{"YesForAllAtTheFirst", {3}, {"Unselected"}, "3 Titles Removed"},
        ListDeletionCase{"NoAtTheFirst", {2, 1, 1}, {"Alpha", "Unselected"}, "2 Titles Removed"},
        ListDeletionCase{
            "ClosedAtTheSecond", {1, -1}, {"Beta", "Gamma", "Unselected"}, "1 Titles Removed"},
        ListDeletionCase{
            "NoToAll", {2, 2, 2}, {"Alpha", "Beta", "Gamma", "Unselected"}, "0 Titles Removed"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NewDeleteTest, DetailPageDeletionNamesTheCopyAndClearsThePage) {
    OpenTitle("Gamma");
    Dialogs().expectMessage("Please Confirm Permanent License Deletion",
                            "Are you sure you want to delete the license for|Gamma - Copy# 2", 1);
    PressDelete();
    // After the deletion the page returns to the list tab with the shown-record slot at 0 and the
    // title cleared.
    EXPECT_EQ(StoredTitles(), (std::set<std::string>{"Alpha", "Beta"}));
    EXPECT_EQ(Tab(), 1);
    EXPECT_EQ(Status(1), "1 Titles Removed");
    EXPECT_EQ(EZ_LVROWCOUNT(kMainForm, kLicenceList), 2);
    EXPECT_EQ(Slot(mainslot::kShownRecord), 0);
    EXPECT_EQ(Text(kTitle), "");

    // A Save now has no licence to save: it says so and writes nothing.
    Dialogs().expectMessage("Nothing to Save", "no licence is on the page", 1);
    PressSave();
    EXPECT_EQ(LicenceCount(), 2);
    EXPECT_EQ(Dialogs().pending(), 0u);
}

// Answer 0 keeps the record, yet the page still moves to the list and the status reports 0
// removed. The slot keeps Beta's id.
TEST_F(NewDeleteTest, DetailPageDeletionAnsweredNoKeepsTheRecord) {
    OpenTitle("Beta");
    Dialogs().expectMessage("Please Confirm Permanent License Deletion", "Beta - Copy# 1", 0);
    PressDelete();
    EXPECT_EQ(LicenceCount(), 3);
    EXPECT_EQ(Tab(), 1);
    EXPECT_EQ(Status(1), "0 Titles Removed");
    EXPECT_EQ(Slot(mainslot::kShownRecord), beta);
}

TEST_F(NewDeleteTest, SameTitleDifferentCopiesAreDeletedOneByOne) {
    // A second Alpha gives two rows with the same title. RowOf cannot tell them apart, so the row
    // is found by its hidden value, which holds the SWID.
    const long long second = AddLicence({{"title", "Alpha"}, {"copy", "2"}});
    OpenTitle("Beta");  // any row; then open the second copy by its SWID
    ASSERT_TRUE(user.pick(kMainForm, kTabs, 0));
    int row = -1;
    // SWIDs are unique, so at most one row matches.
    for (int r = 0; r < EZ_LVROWCOUNT(kMainForm, kLicenceList); ++r) {
        if (EZ_LVGETHIDDEN(kMainForm, kLicenceList, r) == second) {
            row = r;
        }
    }
    ASSERT_GE(row, 0);
    ASSERT_TRUE(user.rowClick(kMainForm, kLicenceList, row));
    Dialogs().expectMessage("Please Confirm Permanent License Deletion", "Alpha - Copy# 2", 1);
    PressDelete();
    // The first Alpha survives, which shows the delete goes by SWID and not by title.
    EXPECT_EQ(Stored(alpha, "title"), "Alpha");
    EXPECT_EQ(Number("SELECT count(*) FROM licenses WHERE SWID = " + std::to_string(second)), 0);
}

// Tab index 2 is the notes page. Delete there asks nothing and removes nothing, but it still
// writes the "0 Titles Removed" status.
TEST_F(NewDeleteTest, DeleteOnTheNotesPageRemovesNothing) {
    OpenTitle("Alpha");
    ASSERT_TRUE(user.pick(kMainForm, kTabs, 2));
    PressDelete();
    EXPECT_EQ(LicenceCount(), 3);
    EXPECT_EQ(Status(1), "0 Titles Removed");
    EXPECT_TRUE(Dialogs().raised().empty());
    EXPECT_EQ(Slot(mainslot::kShownRecord), alpha);
}

}  // namespace

namespace {

// The record shown on the detail page is deleted through the list, so the page must not keep
// showing a record that is gone.
TEST_F(NewDeleteTest, DeletingTheShownRecordFromTheListClearsTheDetailPage) {
    OpenTitle("Alpha");
    ASSERT_TRUE(user.pick(kMainForm, kTabs, 0));
    ASSERT_TRUE(user.rowSelect(kMainForm, kLicenceList, RowOf("Alpha")));
    Dialogs().expectMessage("Confirm License Removal", "Alpha ?", 1);
    PressDelete();
    EXPECT_EQ(LicenceCount(), 2);
    EXPECT_EQ(Slot(mainslot::kShownRecord), 0);
    EXPECT_EQ(Text(kTitle), "");
    EXPECT_EQ(Tab(), 1);
}

TEST_F(NewDeleteTest, FailingDeleteIsReportedAndEndsTheRun) {
    // The trigger aborts every DELETE on licenses with the text 'deletes blocked', which the test
    // then expects to see in the error message.
    ASSERT_EQ(slExe("CREATE TRIGGER keep_rows BEFORE DELETE ON licenses "
                    "BEGIN SELECT RAISE(ABORT, 'deletes blocked'); END",
                    "E"),
              0);
    ASSERT_TRUE(user.rowSelect(kMainForm, kLicenceList, RowOf("Alpha")));
    ASSERT_TRUE(user.rowSelect(kMainForm, kLicenceList, RowOf("Beta")));
    // Answer 3 (Yes for All) covers both selected rows. Only one engine error is queued after it,
    // so the run of deletions stops at the first failure.
    Dialogs().expectMessage("Confirm License Removal", "Alpha ?", 3);
    Dialogs().expectMessage("deletes blocked", 1);
    PressDelete();
    EXPECT_EQ(LicenceCount(), 3);
    EXPECT_EQ(Status(1), "0 Titles Removed");
    // The log must hold the attempted statement, with the SWID written in quotes.
    EXPECT_NE(ReadFile(WorkFolder() + "!kvLog.txt").find("DELETE FROM licenses WHERE SWID = '"),
              std::string::npos);
}

}  // namespace
