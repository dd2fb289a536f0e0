// The asset page: reached by a fourth tab while the setting includes it, the
// seats of the shown licence inserted, saved and deleted, their codes stored
// like the other codes, the seat totals, and a device's licences.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "catalogue/asset_page.h"
#include "catalogue/asset_store.h"
#include "catalogue/catalogue_fixture.h"
#include "preferences/preferences_window.h"
#include "protection/code_cipher.h"
#include "protection/login.h"
#include "protection/password_store.h"
#include "shell/form_registry.h"
#include "ui/ez_automation.h"

namespace {

using namespace mainid;

constexpr int kSeats = 420;
constexpr int kCopyBox = 425;
constexpr int kHolder = 430;
constexpr int kCode = 435;
constexpr int kNotesBox = 440;
constexpr int kDate = 445;
constexpr int kSaveSeat = 450;
constexpr int kInsertSeat = 455;
constexpr int kDeleteSeat = 460;
constexpr int kPurchased = 465;
constexpr int kAssigned = 470;
constexpr int kAvailable = 475;
constexpr int kAssetTab = 3;  // the fourth tab, counted from 0
constexpr long kRed = 0xC00000;

class AssetPageTest : public CatalogueTest {
  protected:
    void Type(int id, const std::string& text) { ASSERT_TRUE(user.type(kMainForm, id, text)); }

    // The setting as Preferences saves it.
    void SetIncludeAssets(bool on) {
        ASSERT_TRUE(user.menu(kMainForm, 9105));
        ASSERT_TRUE(user.pick(kPreferencesForm, prefid::kTabs, 2));  // its server page
        ASSERT_TRUE(user.check(kPreferencesForm, prefid::kUseAssets, on));
        Dialogs().expectMessage("Saved", "Preferences Have Been Saved", 1);
        ASSERT_TRUE(user.click(kPreferencesForm, prefid::kSave));
    }
    static int TabCount() {
        int count = 0;
        while (EZ_SIMPICK(kMainForm, kTabs, count)) {
            ++count;
        }
        EZ_SIMPICK(kMainForm, kTabs, 0);
        return count;
    }

    void OpenAssets(const std::string& title) {
        OpenTitle(title);
        ASSERT_TRUE(user.pick(kMainForm, kTabs, kAssetTab));
        ASSERT_TRUE(EZ_ISVISIBLE(kMainForm, kSeats));
    }
    void InsertSeat(const std::string& holder, const std::string& code,
                    const std::string& notes = "") {
        Type(kHolder, holder);
        Type(kCode, code);
        Type(kNotesBox, notes);
        ASSERT_TRUE(user.click(kMainForm, kInsertSeat));
    }
    std::vector<std::vector<std::string>> Seats() const { return user.listRows(kMainForm, kSeats); }
    static std::string SeatColumn(const std::string& column, const std::string& holder) {
        return slSelStr("SELECT " + column + " FROM SeatAssignments WHERE Holder = '" + holder +
                        "'");
    }
    void AddDevice(const std::string& name) {
        ASSERT_EQ(
            slExeBind("INSERT INTO Devices (Description) VALUES (?)", {slBuildBindDat(name)}, "E"),
            0);
    }
};

TEST_F(AssetPageTest, FourthTabComesAndGoesWithTheSetting) {
    Start();
    AddLicence({{"title", "Editor"}});
    EXPECT_EQ(TabCount(), 3) << "off by default: as before";

    SetIncludeAssets(true);
    EXPECT_EQ(TabCount(), 4);
    OpenAssets("Editor");
    EXPECT_EQ(Text(kAssetTitle), "Editor");

    // Taken away while shown: back on the list page, the page hidden.
    SetIncludeAssets(false);
    EXPECT_EQ(TabCount(), 3);
    EXPECT_EQ(Tab(), 1);
    EXPECT_FALSE(EZ_ISVISIBLE(kMainForm, kSeats));
}

// Insert, save and delete: the list, the stored rows and the questions.
TEST_F(AssetPageTest, SeatsAreInsertedSavedAndDeleted) {
    Start();
    const long long swid = AddLicence({{"title", "Suite"}, {"RegKey", "AAA-111"}});
    AddDevice("Laptop-1");
    SetIncludeAssets(true);
    OpenAssets("Suite");
    EXPECT_GE(EZ_FINDITEM(kMainForm, kCode, "AAA-111"), 0) << "the licence's code to pick";

    InsertSeat("Laptop-1", "AAA-111", "front desk");
    // A name the Devices list lacks: No keeps it as a person's.
    Dialogs().expectMessage("New Device", "\"Ann Smith\" is not in the Devices list", 0);
    InsertSeat("Ann Smith", "AAA-222");
    // Yes adds it to the Devices list.
    Dialogs().expectMessage("New Device", "Desk-9", 1);
    InsertSeat("Desk-9", "");
    EXPECT_EQ(Dialogs().pending(), 0u);
    EXPECT_EQ(RowsIn("Devices", "Description", "Desk-9"), 1);
    EXPECT_EQ(RowsIn("Devices", "Description", "Ann Smith"), 0);

    const auto rows = Seats();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0],
              (std::vector<std::string>{"1", "Laptop-1", "AAA-111", "front desk", rows[0][4]}));
    EXPECT_EQ(rows[1][0], "2");
    EXPECT_EQ(rows[1][1], "Ann Smith (person)");
    EXPECT_EQ(SeatColumn("HolderKind", "Ann Smith"), "P");
    EXPECT_EQ(SeatColumn("SWID", "Desk-9"), std::to_string(swid));
    EXPECT_EQ(Text(kAssigned), "3");

    // Save: the clicked row takes the boxes.
    ASSERT_TRUE(user.rowClick(kMainForm, kSeats, 0));
    EXPECT_EQ(Text(kHolder), "Laptop-1");
    EXPECT_EQ(Text(kNotesBox), "front desk");
    Type(kNotesBox, "moved upstairs");
    ASSERT_TRUE(user.setDate(kMainForm, kDate, "20240131"));
    ASSERT_TRUE(user.click(kMainForm, kSaveSeat));
    EXPECT_EQ(SeatColumn("Notes", "Laptop-1"), "moved upstairs");
    EXPECT_EQ(SeatColumn("Assigned", "Laptop-1"), "20240131");
    EXPECT_EQ(Seats()[0][4], "2024/01/31");

    // Bad copy numbers and no holder are told; nothing stored.
    Type(kHolder, "Laptop-1");
    for (const char* copy : {"0", "two", "-3"}) {
        Type(kCopyBox, copy);
        Dialogs().expectMessage("Asset Tracking", "copy number", 1);
        ASSERT_TRUE(user.click(kMainForm, kInsertSeat));
    }
    Type(kCopyBox, "");
    Type(kHolder, "");
    Dialogs().expectMessage("Asset Tracking", "Choose a device", 1);
    ASSERT_TRUE(user.click(kMainForm, kInsertSeat));
    EXPECT_EQ(Dialogs().pending(), 0u);
    EXPECT_EQ(Seats().size(), 3u);

    // Delete asks; No keeps the seat, Yes removes it.
    ASSERT_TRUE(user.rowClick(kMainForm, kSeats, 1));
    Dialogs().expectMessage("Delete Asset Assignment", "Copy# 2 on Ann Smith", 0);
    ASSERT_TRUE(user.click(kMainForm, kDeleteSeat));
    EXPECT_EQ(Seats().size(), 3u);
    ASSERT_TRUE(user.rowClick(kMainForm, kSeats, 1));
    Dialogs().expectMessage("Delete Asset Assignment", "Copy# 2 on Ann Smith", 1);
    ASSERT_TRUE(user.click(kMainForm, kDeleteSeat));
    EXPECT_EQ(Seats().size(), 2u);
    EXPECT_EQ(SeatColumn("count(*)", "Ann Smith"), "0");
    EXPECT_EQ(Text(kAssigned), "2");
}

// A copy number is given to one seat of a licence: a second seat with it is
// refused with who holds it, nothing stored (not even a new device); a seat
// saved with its own number, or the same number on another licence, is fine.
TEST_F(AssetPageTest, CopyNumberIsGivenOnce) {
    Start();
    const long long other = AddLicence({{"title", "Other"}});
    AddLicence({{"title", "Twice"}});
    AddDevice("PC-1");
    AddDevice("PC-2");
    SetIncludeAssets(true);
    OpenAssets("Twice");
    InsertSeat("PC-1", "", "first");
    InsertSeat("PC-2", "", "second");
    ASSERT_EQ(Seats().size(), 2u);

    Type(kCopyBox, "1");
    Dialogs().expectMessage("Asset Tracking", "Copy# 1 of this licence is already assigned to PC-1",
                            1);
    InsertSeat("New Desk", "");
    EXPECT_EQ(Dialogs().pending(), 0u);
    EXPECT_EQ(Seats().size(), 2u);
    EXPECT_EQ(RowsIn("Devices", "Description", "New Desk"), 0) << "no device added";

    // Seat 2 moved onto copy 1: refused, the stored copy unchanged.
    ASSERT_TRUE(user.rowClick(kMainForm, kSeats, 1));
    Type(kCopyBox, "1");
    Type(kNotesBox, "edited");
    Dialogs().expectMessage("Asset Tracking", "already assigned to PC-1", 1);
    ASSERT_TRUE(user.click(kMainForm, kSaveSeat));
    EXPECT_EQ(SeatColumn("Copy", "PC-2"), "2");
    EXPECT_EQ(SeatColumn("Notes", "PC-2"), "second");

    // Its own number, or a free one, saves.
    Type(kCopyBox, "2");
    ASSERT_TRUE(user.click(kMainForm, kSaveSeat));
    EXPECT_EQ(SeatColumn("Notes", "PC-2"), "edited");
    ASSERT_TRUE(user.rowClick(kMainForm, kSeats, 1));
    Type(kCopyBox, "5");
    ASSERT_TRUE(user.click(kMainForm, kSaveSeat));
    EXPECT_EQ(SeatColumn("Copy", "PC-2"), "5");

    // Copy 1 of another licence is its own.
    ASSERT_TRUE(EnsureSeatTables());
    EXPECT_FALSE(CopyHeldBy(other, 1, 0).has_value());
    EXPECT_EQ(CopyHeldBy(Number("SELECT SWID FROM licenses WHERE title = 'Twice'"), 1, 0),
              std::optional<std::string>("PC-1"));

    // Twins left by an older version: each still saves with its own number.
    ASSERT_EQ(slExe("UPDATE SeatAssignments SET Copy = 1"), 0);
    OpenAssets("Twice");
    ASSERT_TRUE(user.rowClick(kMainForm, kSeats, 1));
    Type(kNotesBox, "twin kept");
    ASSERT_TRUE(user.click(kMainForm, kSaveSeat));
    EXPECT_EQ(Number("SELECT count(*) FROM SeatAssignments WHERE Notes = 'twin kept'"), 1);
}

// Under a password the seat's code is stored enciphered and read back.
TEST_F(AssetPageTest, SeatCodeIsEncipheredUnderAPassword) {
    Start("seat-Pass-7");
    AddLicence({{"title", "Locked"}});
    SetIncludeAssets(true);
    OpenAssets("Locked");
    const std::string code = "QZX-SEAT-CANARY-4411";
    Dialogs().expectMessage("New Device", "Box-1", 1);
    InsertSeat("Box-1", code);
    const std::string stored = SeatColumn("LicenseCode", "Box-1");
    EXPECT_EQ(stored.find(code), std::string::npos);
    EXPECT_EQ(DecipherText(stored, CurrentPassword()), code);
    EXPECT_EQ(Seats()[0][2], code);

    // Saved with another code and a second seat deleted: no file the program
    // wrote holds any of the codes in plain text.
    const std::string edited = "QZX-SEAT-CANARY-4412";
    const std::string doomed = "QZX-SEAT-CANARY-4413";
    ASSERT_TRUE(user.rowClick(kMainForm, kSeats, 0));
    Type(kCode, edited);
    ASSERT_TRUE(user.click(kMainForm, kSaveSeat));
    EXPECT_EQ(Seats()[0][2], edited);
    Type(kCopyBox, "");
    InsertSeat("Box-1", doomed);
    ASSERT_TRUE(user.rowClick(kMainForm, kSeats, 1));
    Dialogs().expectMessage("Delete Asset Assignment", "Copy# 2", 1);
    ASSERT_TRUE(user.click(kMainForm, kDeleteSeat));
    slClose();
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Root())) {
        if (!entry.is_regular_file()) {
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        for (const auto& canary : {code, edited, doomed}) {
            EXPECT_EQ(bytes.find(canary), std::string::npos) << canary << " in " << entry.path();
        }
    }
}

// Another copy changed the password since this one logged in: a seat is not
// written under the old key. With the password not given again, nothing is
// stored and the boxes keep what was typed.
TEST_F(AssetPageTest, ASeatIsNotWrittenAfterAnotherCopyChangedThePassword) {
    Start("Seat-Pass-1");
    AddLicence({{"title", "Shared"}});
    SetIncludeAssets(true);
    OpenAssets("Shared");
    // What another copy's password change leaves: other stored password bytes.
    ASSERT_EQ(slExeBind("UPDATE system SET pw = ? WHERE ID = '1'",
                        {slBuildBindDat(EncodePassword("Other-Pass-2"))}, "E"),
              0);
    user.whenFormLoaded(kLoginForm, [this] { user.click(kLoginForm, loginid::kCancel); });
    Dialogs().expectMessage("Password Changed", "changed by another copy", 1);
    Type(kHolder, "Box-9");
    Type(kCode, "SEAT-AFTER-CHANGE");
    ASSERT_TRUE(user.click(kMainForm, kInsertSeat));
    EXPECT_EQ(Dialogs().pending(), 0u);
    EXPECT_EQ(slSelStr("SELECT count(*) FROM SeatAssignments"), "0");
    EXPECT_EQ(EZ_GETTEXT(kMainForm, kCode), "SEAT-AFTER-CHANGE");
    EXPECT_EQ(EZ_GETTEXT(kMainForm, kHolder), "Box-9");
}

// A password set, changed and removed in Preferences moves the seats' codes
// with the licences' codes: each still reads back as given.
TEST_F(AssetPageTest, SeatCodesFollowThePasswordThroughEveryChange) {
    Start();
    AddLicence({{"title", "Moved"}});
    SetIncludeAssets(true);
    OpenAssets("Moved");
    const std::string code = "SEAT-CODE-MOVES-77";
    Dialogs().expectMessage("New Device", "Box-2", 1);
    InsertSeat("Box-2", code);
    const auto changePassword = [this](const std::string& current, const std::string& to) {
        ASSERT_TRUE(user.menu(kMainForm, 9105));
        ASSERT_TRUE(user.pick(kPreferencesForm, prefid::kTabs, 1));
        ASSERT_TRUE(user.check(kPreferencesForm, prefid::kEncrypt, !to.empty()));
        if (!to.empty()) {
            ASSERT_TRUE(user.type(kPreferencesForm, prefid::kPassword, to));
            ASSERT_TRUE(user.type(kPreferencesForm, prefid::kConfirm, to));
        }
        if (!current.empty()) {
            Dialogs().expectInput(current);
        }
        Dialogs().expectMessage("DB (re)Encryption Required", "all existing records", 1);
        Dialogs().expectMessage("Database (re)Encryption Complete", "Completed Successfully", 1);
        Dialogs().expectMessage("Saved", "Preferences Have Been Saved", 1);
        ASSERT_TRUE(user.click(kPreferencesForm, prefid::kSave));
        ASSERT_EQ(Dialogs().pending(), 0u);
    };
    for (const auto& [current, to] : std::vector<std::pair<std::string, std::string>>{
             {"", "First-Pass-1"}, {"First-Pass-1", "Second-Pass-2"}, {"Second-Pass-2", ""}}) {
        SCOPED_TRACE(current + " -> " + to);
        changePassword(current, to);
        const std::string stored = SeatColumn("LicenseCode", "Box-2");
        EXPECT_EQ(CurrentPassword().empty() ? stored : DecipherText(stored, CurrentPassword()),
                  code);
        if (!to.empty()) {
            EXPECT_EQ(stored.find(code), std::string::npos) << "a seat code in plain text";
        }
    }
}

// The totals of a title: bought (a number kept with the licence, or one per
// copy row), assigned, available; more assigned than bought is marked.
TEST_F(AssetPageTest, TotalsOfATitle) {
    Start();
    const long long single = AddLicence({{"title", "Single"}});
    AddLicence({{"title", "Triple"}, {"copy", "1"}});
    AddLicence({{"title", "Triple"}, {"copy", "2"}});
    AddLicence({{"title", "triple"}, {"copy", "3"}});
    const long long none = AddLicence({{"title", "None Bought"}});
    ASSERT_TRUE(EnsureSeatTables());
    ASSERT_TRUE(SetPurchased(none, 0));
    const struct {
        long long swid;
        int seats;
        SeatTotals expected;
    } cases[] = {
        {single, 0, {1, 0}},
        {single, 1, {1, 1}},
        {single, 2, {1, 2}},
        {none, 1, {0, 1}},
    };
    for (const auto& c : cases) {
        slExe("DELETE FROM SeatAssignments");
        for (int k = 0; k < c.seats; ++k) {
            SeatAssignment seat;
            seat.swid = c.swid;
            seat.copy = k + 1;
            seat.holder = "Dev" + std::to_string(k);
            ASSERT_TRUE(InsertAssignment(seat));
        }
        SeatTotals totals;
        ASSERT_TRUE(ReadSeatTotals(c.swid, totals));
        EXPECT_EQ(totals.purchased, c.expected.purchased) << c.swid << "/" << c.seats;
        EXPECT_EQ(totals.assigned, c.expected.assigned) << c.swid << "/" << c.seats;
    }
    const long long triple =
        std::stoll(slSelStr("SELECT MIN(SWID) FROM licenses WHERE title = 'Triple'"));
    SeatTotals totals;
    ASSERT_TRUE(ReadSeatTotals(triple, totals));
    EXPECT_EQ(totals.purchased, 3) << "copy rows of one title, any case, count one each";
    ASSERT_TRUE(SetPurchased(triple, 5));
    ASSERT_TRUE(ReadSeatTotals(triple, totals));
    EXPECT_EQ(totals.purchased, 7);
}

// On the page: a typed purchase count is kept; over-assignment is red, with why.
TEST_F(AssetPageTest, OverAssignmentIsShown) {
    Start();
    const long long swid = AddLicence({{"title", "Seats"}});
    AddDevice("A");
    AddDevice("B");
    AddDevice("C");
    SetIncludeAssets(true);
    OpenAssets("Seats");
    Type(kPurchased, "2");
    ASSERT_TRUE(user.click(kMainForm, kSaveSeat));
    EXPECT_EQ(StoredPurchased(swid), 2);
    InsertSeat("A", "");
    InsertSeat("B", "");
    EXPECT_EQ(Text(kAvailable), "0");
    EXPECT_EQ(EZ_GETTEXTCOLOR(kMainForm, kAvailable), -1);
    EXPECT_EQ(EZ_LVGETROWCOLOR(kMainForm, kSeats, 1), -1);

    InsertSeat("C", "");
    EXPECT_EQ(Text(kAvailable), "-1");
    EXPECT_EQ(EZ_GETTEXTCOLOR(kMainForm, kAvailable), kRed);
    EXPECT_NE(EZ_GETTEXTTIP(kMainForm, kAvailable).find("only 2 were bought"), std::string::npos);
    EXPECT_EQ(EZ_LVGETROWCOLOR(kMainForm, kSeats, 2), kRed);
    EXPECT_EQ(EZ_LVGETROWCOLOR(kMainForm, kSeats, 1), -1);
    EXPECT_NE(EZ_LVGETCELLTIP(kMainForm, kSeats, 2, 0).find("beyond those bought"),
              std::string::npos);

    Type(kPurchased, "lots");
    Dialogs().expectMessage("Asset Tracking", "whole number", 1);
    ASSERT_TRUE(user.click(kMainForm, kSaveSeat));
    EXPECT_EQ(StoredPurchased(swid), 2);
}

// Deleting a licence removes its seats and its count in the same statement.
TEST_F(AssetPageTest, DeletingALicenceRemovesItsSeats) {
    Start();
    const long long gone = AddLicence({{"title", "Doomed"}});
    const long long kept = AddLicence({{"title", "Kept"}});
    ASSERT_TRUE(EnsureSeatTables());
    for (long long swid : {gone, kept}) {
        SeatAssignment seat;
        seat.swid = swid;
        seat.holder = "PC";
        ASSERT_TRUE(InsertAssignment(seat));
        ASSERT_TRUE(SetPurchased(swid, 4));
    }
    // A failure of the seats' removal undoes the licence's too.
    ASSERT_EQ(slExe("CREATE TEMP TRIGGER NoSeatDelete BEFORE DELETE ON SeatAssignments BEGIN "
                    "SELECT RAISE(ABORT, 'kept'); END"),
              0);
    EXPECT_NE(slExe("DELETE FROM licenses WHERE SWID = " + std::to_string(gone), "E"), 0);
    EXPECT_EQ(Stored(gone, "title"), "Doomed");
    ASSERT_EQ(slExe("DROP TRIGGER NoSeatDelete"), 0);

    OpenTitle("Doomed");
    Dialogs().expectMessage("Please Confirm Permanent License Deletion", 1);
    PressDelete();
    EXPECT_EQ(RowsIn("SeatAssignments", "SWID", std::to_string(gone)), 0);
    EXPECT_EQ(RowsIn("SeatCounts", "SWID", std::to_string(gone)), 0);
    EXPECT_EQ(RowsIn("SeatAssignments", "SWID", std::to_string(kept)), 1);
    EXPECT_EQ(RowsIn("SeatCounts", "SWID", std::to_string(kept)), 1);
}

// An older catalogue without the seat tables gets them when the page opens.
TEST_F(AssetPageTest, OlderCatalogueGetsTheTables) {
    Start();
    ASSERT_EQ(slExe("DROP TRIGGER SeatsGoWithLicence; DROP TABLE SeatAssignments; "
                    "DROP TABLE SeatCounts"),
              0);
    AddLicence({{"title", "Old"}});
    SetIncludeAssets(true);
    OpenAssets("Old");
    EXPECT_EQ(Text(kPurchased), "1");
    Dialogs().expectMessage("New Device", "Rack", 1);
    InsertSeat("Rack", "");
    EXPECT_EQ(Seats().size(), 1u);
}

// A device's licences: by "Installed On Device" or by a seat on it, from the
// search box and from a double-click in the Devices code list.
TEST_F(AssetPageTest, DeviceLicencesAreListed) {
    Start();
    AddLicence({{"title", "On Field"}, {"InstOnDevice", "Rack-2"}});
    const long long bySeat = AddLicence({{"title", "By Seat"}});
    AddLicence({{"title", "Elsewhere"}, {"InstOnDevice", "Rack-3"}});
    const long long personSeat = AddLicence({{"title", "Person Named Rack-2"}});
    AddDevice("Rack-2");
    ASSERT_TRUE(EnsureSeatTables());
    SeatAssignment seat;
    seat.swid = bySeat;
    seat.holder = "rack-2";
    ASSERT_TRUE(InsertAssignment(seat));
    seat.swid = personSeat;
    seat.person = true;
    ASSERT_TRUE(InsertAssignment(seat));

    Type(kSearchText, "Device: Rack-2");
    ASSERT_TRUE(user.click(kMainForm, kSearchButton));
    auto titles = ListColumn(0);
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(titles, (std::vector<std::string>{"By Seat", "On Field"}));
    EXPECT_EQ(Status(1), "2 licences on device 'Rack-2'");

    Type(kSearchText, "");
    ASSERT_TRUE(user.click(kMainForm, kSearchButton));
    ASSERT_EQ(ListColumn(0).size(), 4u);
    ASSERT_TRUE(user.menu(kMainForm, 9105));
    int row = EZ_LVROWCOUNT(kPreferencesForm, prefid::kDeviceList) - 1;
    while (row >= 0 && EZ_LVGETCELL(kPreferencesForm, prefid::kDeviceList, row, 0) != "Rack-2") {
        --row;
    }
    ASSERT_GE(row, 0);
    int value = row;
    int cancel = 0;
    FormEvents(kPreferencesForm, prefid::kDeviceList, EZ_DClick, value, cancel);
    EXPECT_EQ(ListColumn(0).size(), 2u);
    EXPECT_EQ(Text(kSearchText), "device:Rack-2");
}

}  // namespace
