/*
 * Drives the asset tracking page of the main form. It takes the shown licence from the form's user
 * data, reads that licence's seat totals and assignments through the asset store, and writes them
 * into the seat list and boxes. One static PageState keeps the shown licence, its title's totals
 * and the purchase count exactly as displayed, so a save can tell an edited count from the shown
 * one; Refresh fills it and must run before SaveChanges compares. Clicks reach AssetPageEvent,
 * which sends them to save, insert or delete. Save and insert first check that a licence is shown,
 * that the seat tables exist and that protection allows writing. HideAssetCodes and ShowAssetCodes
 * are called as a pair around a lock, with a second static keeping the selection and any typed
 * code between the two calls.
 */
#include "catalogue/asset_page.h"

#include <vector>

#include "base/app_context.h"
#include "base/dates.h"
#include "base/numbers.h"
#include "base/sql_error_log.h"
#include "catalogue/asset_store.h"
#include "catalogue/licence_list.h"
#include "db/engine/sl.h"
#include "mainform/main_form.h"
#include "protection/derived_key.h"
#include "protection/protection_stamp.h"
#include "ui/ez.h"
#include "ui/ez_dialogs.h"
#include "util/text.h"

namespace {
// Control ids of the page; AssetPageEvent dispatches on the list's and the buttons' ids.
constexpr int kSeatList = 420;
constexpr int kCopyBox = 425;
constexpr int kHolderBox = 430;
constexpr int kCodeBox = 435;
constexpr int kNotesBox = 440;
constexpr int kDateBox = 445;
constexpr int kSaveButton = 450;
constexpr int kInsertButton = 455;
constexpr int kDeleteButton = 460;
constexpr int kPurchasedBox = 465;
constexpr int kAssignedBox = 470;
constexpr int kAvailableBox = 475;
// Colour for over-assigned totals and for seats beyond those bought; -1 is passed instead when a
// count is not over.
constexpr long kOverColour = 0xC00000;
// Tab captions separated by '|'; ShowAssetTabAsSet picks the four-tab set when the module is on.
constexpr const char* kThreeTabs = "Software Summary|Registration && Purchase Details|Notes";
constexpr const char* kFourTabs =
    "Software Summary|Registration && Purchase Details|Notes|Asset Tracking";
constexpr const char* kCaption = "Asset Tracking";

// What the page shows, to tell an edited purchase count from the shown one.
struct PageState {
    // 0 until Refresh runs for a stored licence; later page actions use it as the licence to write
    // to.
    long long swid = 0;
    SeatTotals totals;
    // Falls back to 1 when no count is stored, matching the store's COALESCE(Purchased, 1) for a
    // row without a count.
    long ownPurchased = 1;  // this licence's part of the title's seats
    // Kept as the exact text put in the box, so SavePurchased sees an unchanged box as no edit.
    std::string shownPurchased;
    // Empty unless over-assigned; shared by the totals boxes and each marked seat row.
    std::string overTip;
};
// A function-local static gives one state for the single page; LoadAssetPage resets it.
PageState& Page() {
    static PageState page;
    return page;
}

// "YYYYMMDD" becomes "YYYY/MM/DD"; any text of another length, including an empty one, is shown as
// stored.
std::string ShownDate(const std::string& ymd) {
    if (ymd.size() != 8) {
        return ymd;
    }
    return ymd.substr(0, 4) + "/" + ymd.substr(4, 2) + "/" + ymd.substr(6, 2);
}

// find_first_of returns npos when there is no line break, and substr(0, npos) keeps the whole
// text, so a one-line note is shown whole.
std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find_first_of("\r\n"));
}

void Tell(const std::string& text) {
    EZ_MSGBOX(kMainForm, text + "{!}", kCaption, "Okay");
}

// The shown licence, or 0 with the reason told.
long long ShownLicence() {
    // A positive value is a stored licence, a negative one a new licence not yet saved, and 0 no
    // licence.
    const long long swid = EZ_GETUSERDATA(kMainForm, mainslot::kShownRecord);
    if (swid > 0) {
        return swid;
    }
    Tell(swid < 0 ? "Save the new licence before assigning its seats."
                  : "Open a licence first: its seats are assigned here.");
    return 0;
}

void FillHolderBox() {
    EZ_CLEAR(kMainForm, kHolderBox);
    // A fresh result set for this query; it is closed even when the select fails, which leaves the
    // box empty.
    const int set = slGetUnusedSetNumber();
    const std::string sql = "SELECT Description FROM Devices ORDER BY Description";
    if (slSel(sql, set, "CE") == 0) {
        while (slGetRow(set)) {
            EZ_ADDITEM(kMainForm, kHolderBox, slFN("Description", set));
        }
    }
    slCloseSet(set);
}

// The licence's own codes, as the detail page shows them, to pick a seat's from.
void FillCodeBox() {
    EZ_CLEAR(kMainForm, kCodeBox);
    // Blank codes and repeats are skipped, so each code appears once, in the order of the detail
    // page's fields.
    for (int id : {mainid::kRegKey, mainid::kKeyValue1, mainid::kKeyValue2, mainid::kKeyValue3}) {
        const std::string code = TrimBlanks(EZ_GETTEXT(kMainForm, id));
        if (!code.empty() && EZ_FINDITEM(kMainForm, kCodeBox, code) < 0) {
            EZ_ADDITEM(kMainForm, kCodeBox, code);
        }
    }
}

void ClearBoxes() {
    EZ_SETTEXT(kMainForm, kCopyBox, "");
    EZ_SETTEXT(kMainForm, kHolderBox, "");
    EZ_SETTEXT(kMainForm, kCodeBox, "");
    EZ_SETTEXT(kMainForm, kNotesBox, "");
    EZ_SETDATE(kMainForm, kDateBox, DateToYmd(""));
}

void ShowTotals() {
    PageState& page = Page();
    SeatTotals& totals = page.totals;
    // Cleared first so a tip from an earlier licence does not stay. Example: 3 bought and 5
    // assigned gives "5 seats are assigned but only 3 were bought: 2 too many.", and Available
    // shows -2.
    page.overTip.clear();
    if (totals.overAssigned()) {
        page.overTip = std::to_string(totals.assigned) + " seats are assigned but only " +
                       std::to_string(totals.purchased) +
                       " were bought: " + std::to_string(totals.assigned - totals.purchased) +
                       " too many.";
    }
    page.shownPurchased = std::to_string(totals.purchased);
    EZ_SETTEXT(kMainForm, kPurchasedBox, page.shownPurchased);
    EZ_SETTEXT(kMainForm, kAssignedBox, std::to_string(totals.assigned));
    EZ_SETTEXT(kMainForm, kAvailableBox, std::to_string(totals.available()));
    const long colour = totals.overAssigned() ? kOverColour : -1;
    for (int id : {kAssignedBox, kAvailableBox}) {
        EZ_SETTEXTLOOK(kMainForm, id, colour, page.overTip);
    }
}

// The seats beyond those bought are the last ones listed: marked, with why.
void MarkSeatsBeyondPurchase(int rows) {
    const SeatTotals& totals = Page().totals;
    // `assigned` counts the seats of every row of the title, so it can be larger than this
    // licence's list; the cap keeps the row index from going below 0. Example: assigned 5,
    // purchased 3, 4 rows gives 2, so rows 3 and 2 are marked. When not over-assigned the value is
    // 0 or less and nothing is marked.
    const long beyond = std::min<long>(totals.assigned - totals.purchased, rows);
    for (long k = 0; k < beyond; ++k) {
        EZ_LVSETROWLOOK(kMainForm, kSeatList, rows - 1 - static_cast<int>(k), kOverColour,
                        "Seat beyond those bought: " + Page().overTip);
    }
}

void FillSeatList(long long swid) {
    EZ_CLEAR(kMainForm, kSeatList);
    std::vector<SeatAssignment> seats;
    // On a failed read the list stays empty; the store has already reported the failure.
    if (!ReadAssignments(swid, seats)) {
        return;
    }
    for (const auto& seat : seats) {
        // Columns 0 to 4 are copy, holder, code, the first line of the notes and the date; the
        // hidden value is the seat id, which selection, delete and reselection read back.
        EZ_LVADDROW(kMainForm, kSeatList,
                    {std::to_string(seat.copy), seat.holder + (seat.person ? " (person)" : ""),
                     seat.code, FirstLine(seat.notes), ShownDate(seat.assigned)},
                    seat.seatId);
    }
    MarkSeatsBeyondPurchase(static_cast<int>(seats.size()));
}

void Refresh(long long swid) {
    PageState& page = Page();
    page.swid = swid;
    // The result is not checked: on failure the totals stay zeroed. The totals are read before
    // ShowTotals and FillSeatList, because marking rows uses them and the tip ShowTotals builds.
    ReadSeatTotals(swid, page.totals);
    page.ownPurchased = StoredPurchased(swid).value_or(1);
    ShowTotals();
    FillSeatList(swid);
}

long long SelectedSeat() {
    // The first selected row; 0 is returned when none is, which is also the seat id of a seat not
    // yet stored.
    const int row = EZ_LVNEXTSELECTED(kMainForm, kSeatList, -1);
    return row < 0 ? 0 : EZ_LVGETHIDDEN(kMainForm, kSeatList, row);
}

void ShowSeat(int row) {
    const long long seatId = EZ_LVGETHIDDEN(kMainForm, kSeatList, row);
    std::vector<SeatAssignment> seats;
    // The seat is read again from the store, not from the row's cells, because the list shows only
    // the first line of the notes and a reformatted date.
    if (!ReadAssignments(Page().swid, seats)) {
        return;
    }
    for (const auto& seat : seats) {
        if (seat.seatId == seatId) {
            EZ_SETTEXT(kMainForm, kCopyBox, std::to_string(seat.copy));
            EZ_SETTEXT(kMainForm, kHolderBox, seat.holder);
            EZ_SETTEXT(kMainForm, kCodeBox, seat.code);
            EZ_SETTEXT(kMainForm, kNotesBox, seat.notes);
            EZ_SETDATE(kMainForm, kDateBox, seat.assigned);
        }
    }
}

bool IsDevice(const std::string& name) {
    const int set = slGetUnusedSetNumber();
    const bool found =
        slSelBind("SELECT DeviceID FROM Devices WHERE Description = ? COLLATE NOCASE", set,
                  {slBuildBindDat(name)}, "CE") == 0 &&
        slGetRow(set) != 0;
    slCloseSet(set);
    return found;
}

// A holder typed that the Devices list lacks is added to it, or kept as a
// person's name, as the user answers. False when the list could not take it.
bool ResolveHolder(SeatAssignment& seat) {
    if (IsDevice(seat.holder)) {
        return true;
    }
    // An answer of 1 is Yes; any other answer keeps the name as a person's, and nothing is written
    // to Devices.
    const int answer = EZ_MSGBOX(kMainForm,
                                 "\"" + seat.holder +
                                     "\" is not in the Devices list.|Add it as a device? "
                                     "(No: the seat goes to a person of that name){?}",
                                 "New Device", "YN");
    if (answer != 1) {
        seat.person = true;
        return true;
    }
    const std::string sql = "INSERT INTO Devices (Description) VALUES (?)";
    if (slExeBind(sql, {slBuildBindDat(seat.holder)}, "E") != 0) {
        ReportSqlError(sql);
        return false;
    }
    // The holder box is refilled so the new device can be picked from it.
    FillHolderBox();
    return true;
}

// The boxes as an assignment of the shown licence; false (told) when unusable.
// `keptCopy` is the copy number the seat being saved has now (0 for a new one).
bool SeatFromBoxes(SeatAssignment& seat, long keptCopy = 0) {
    // The checks run in order, and ResolveHolder comes last, so a device is added to the list only
    // once every other field has passed.
    seat.swid = Page().swid;
    seat.holder = TrimBlanks(EZ_GETTEXT(kMainForm, kHolderBox));
    if (seat.holder.size() > 64) {
        Tell("A device or person's name holds at most 64 characters.");
        return false;
    }
    if (seat.holder.empty()) {
        Tell("Choose a device, or type a device or a person's name, for the seat.");
        return false;
    }
    const std::string copy = TrimBlanks(EZ_GETTEXT(kMainForm, kCopyBox));
    // An empty box takes the next free copy number.
    seat.copy = copy.empty() ? NextSeatCopy(seat.swid) : TextToLong(copy);
    // The round trip rejects text that is not plainly written: "03" reads as 3, but "3" differs
    // from "03", so it is refused, and so are "3a" and "0".
    if (seat.copy < 1 || (!copy.empty() && std::to_string(seat.copy) != copy)) {
        Tell("The copy number must be a whole number of 1 or more.");
        return false;
    }
    // One seat per copy: a copy given out twice would count one licence twice.
    // A seat that keeps its copy number is saved even beside an older twin.
    const auto holder =
        seat.copy == keptCopy ? std::nullopt : CopyHeldBy(seat.swid, seat.copy, seat.seatId);
    if (holder) {
        Tell("Copy# " + copy + " of this licence is already assigned to " + *holder +
             ".|Choose another copy number, or leave the box empty for the next free one.");
        return false;
    }
    seat.code = TrimBlanks(EZ_GETTEXT(kMainForm, kCodeBox));
    seat.notes = EZ_GETTEXT(kMainForm, kNotesBox);
    seat.assigned = EZ_GETDATE(kMainForm, kDateBox);
    return ResolveHolder(seat);
}

// An edited purchase count: the title's seats become the number typed, the
// difference kept with this licence. False (told) when it cannot be.
bool SavePurchased() {
    PageState& page = Page();
    const std::string typed = TrimBlanks(EZ_GETTEXT(kMainForm, kPurchasedBox));
    // An unchanged box writes nothing and lets the save go on.
    if (typed == page.shownPurchased) {
        return true;
    }
    // The seats the title's other rows bring. Example: title total 10 with this licence's own 4
    // gives 6, so typing 8 stores 2 with this licence and typing 5 is refused.
    const long others = page.totals.purchased - page.ownPurchased;
    const long count = TextToLong(typed);
    if (typed.empty() || std::to_string(count) != typed || count < others) {
        Tell("Total Licenses Purchased must be a whole number of at least " +
             std::to_string(others) + " (the other copies of this title).");
        return false;
    }
    return SetPurchased(page.swid, count - others);
}

// Another copy may have changed the password since the login: a seat's code is
// written only under the key in force, else nothing is written and the boxes
// keep what was typed.
bool MayWriteCodes() {
    // Only a refusal stops the write; any other result lets it go ahead.
    return ConfirmProtectionBeforeWriting(kMainForm) != ProtectionCheck::Refused;
}

void SaveChanges() {
    // The conditions short-circuit in order, so the purchase count is written before the seat. A
    // seat that then fails its checks leaves the new count stored.
    if (ShownLicence() == 0 || !EnsureSeatTables() || !MayWriteCodes() || !SavePurchased()) {
        return;
    }
    const long long seatId = SelectedSeat();
    if (seatId != 0) {
        SeatAssignment seat;
        seat.seatId = seatId;
        const int row = EZ_LVNEXTSELECTED(kMainForm, kSeatList, -1);
        // The copy number the selected seat has in the list, so keeping it skips the twin check.
        const long keptCopy = TextToLong(EZ_LVGETCELL(kMainForm, kSeatList, row, 0));
        if (!SeatFromBoxes(seat, keptCopy) || !UpdateAssignment(seat)) {
            return;
        }
    }
    // With no seat selected only the purchase count is saved. Refresh clears the list, so the
    // saved seat is found again by its id and reselected.
    Refresh(Page().swid);
    const int row = EZ_LVFINDHIDDEN(kMainForm, kSeatList, seatId);
    if (row >= 0) {
        EZ_LVSELECT(kMainForm, kSeatList, row, true);
    }
}

void InsertSeat() {
    if (ShownLicence() == 0 || !EnsureSeatTables() || !MayWriteCodes()) {
        return;
    }
    SeatAssignment seat;
    // A new seat passes keptCopy 0, so its copy number is always checked against the licence's
    // other seats.
    if (!SeatFromBoxes(seat) || !InsertAssignment(seat)) {
        return;
    }
    Refresh(seat.swid);
    // The boxes are emptied after the insert, ready for the next seat.
    ClearBoxes();
}

void DeleteSeat() {
    if (ShownLicence() == 0) {
        return;
    }
    const int row = EZ_LVNEXTSELECTED(kMainForm, kSeatList, -1);
    if (row < 0) {
        Tell("Select the assignment to delete in the list.");
        return;
    }
    const std::string what = "Copy# " + EZ_LVGETCELL(kMainForm, kSeatList, row, 0) + " on " +
                             EZ_LVGETCELL(kMainForm, kSeatList, row, 1);
    // Only an answer of 1 (Yes) deletes.
    if (EZ_MSGBOX(kMainForm, "Delete the assignment of|" + what + "?{?}", "Delete Asset Assignment",
                  "YN") != 1) {
        return;
    }
    if (DeleteAssignment(EZ_LVGETHIDDEN(kMainForm, kSeatList, row))) {
        Refresh(Page().swid);
        ClearBoxes();
    }
}
}  // namespace

namespace {
// `hidden` is set only when a licence was shown at the time of hiding; `selected` is the seat id
// of the selected row, 0 when none was.
struct LockedSeats {
    bool hidden = false;
    long long selected = 0;
    std::string typedCode;  // what the code box held, when it was typed
};
LockedSeats& Locked() {
    static LockedSeats locked;
    return locked;
}
}  // namespace

void HideAssetCodes() {
    LockedSeats& locked = Locked();
    // Reset first, so nothing from an earlier lock carries over; with no licence shown, `hidden`
    // stays false and ShowAssetCodes then does nothing.
    locked = LockedSeats{};
    if (Page().swid <= 0) {
        return;
    }
    locked.hidden = true;
    std::string inBox = EZ_GETTEXT(kMainForm, kCodeBox);
    const int row = EZ_LVNEXTSELECTED(kMainForm, kSeatList, -1);
    std::string shown = row < 0 ? "" : EZ_LVGETCELL(kMainForm, kSeatList, row, 2);
    locked.selected = row < 0 ? 0 : EZ_LVGETHIDDEN(kMainForm, kSeatList, row);
    // A box equal to the selected row's code cell holds the code as read, and it is dropped; any
    // other text counts as typed and is kept. With no row selected, `shown` is empty, so any text
    // in the box is kept.
    if (inBox != shown) {
        locked.typedCode = inBox;
    }
    WipeText(inBox);
    WipeText(shown);
    EZ_CLEAR(kMainForm, kSeatList);
    EZ_CLEAR(kMainForm, kCodeBox);
    // The box gets back only the typed text, empty when it held the code as read.
    EZ_SETTEXT(kMainForm, kCodeBox, locked.typedCode);
}

void ShowAssetCodes() {
    LockedSeats& locked = Locked();
    if (!locked.hidden) {
        return;
    }
    // Text in the box now, which may have been typed during the lock, wins over what is restored.
    const std::string typed = EZ_GETTEXT(kMainForm, kCodeBox);
    FillCodeBox();
    FillSeatList(Page().swid);
    std::string code = typed;
    const int row = EZ_LVFINDHIDDEN(kMainForm, kSeatList, locked.selected);
    if (row >= 0) {
        EZ_LVSELECT(kMainForm, kSeatList, row, true);
        // The selected seat's code returns to the box only when nothing was typed before or during
        // the lock.
        if (locked.typedCode.empty() && typed.empty()) {
            code = EZ_LVGETCELL(kMainForm, kSeatList, row, 2);
        }
    }
    EZ_SETTEXT(kMainForm, kCodeBox, code);
    WipeText(locked.typedCode);
    // Reset, so a second call finds `hidden` false and does nothing.
    locked = LockedSeats{};
}

void ShowAssetTabAsSet() {
    // Only a setting of exactly 1 offers the fourth tab.
    EZ_SETTABS(kMainForm, mainid::kTabs, App().settings.useassets == 1 ? kFourTabs : kThreeTabs);
}

void LoadAssetPage() {
    // A new state, so the totals and the purchase count of a licence shown before cannot be
    // compared against.
    Page() = PageState{};
    EZ_CLEAR(kMainForm, kSeatList);
    FillHolderBox();
    FillCodeBox();
    ClearBoxes();
    EZ_SETTEXT(kMainForm, mainid::kAssetTitle, EZ_GETTEXT(kMainForm, mainid::kTitle));
    const long long swid = EZ_GETUSERDATA(kMainForm, mainslot::kShownRecord);
    // Without a stored licence, or when the seat tables cannot be made, the totals boxes are
    // blanked and given the -1 colour with no tip, and the list stays empty.
    if (swid <= 0 || !EnsureSeatTables()) {
        for (int id : {kPurchasedBox, kAssignedBox, kAvailableBox}) {
            EZ_SETTEXT(kMainForm, id, "");
            EZ_SETTEXTLOOK(kMainForm, id, -1, "");
        }
        return;
    }
    Refresh(swid);
}

void AssetPageEvent(int id, int msg, int value) {
    // Without the module the page cannot be reached and does nothing.
    if (App().settings.useassets != 1 || (msg != EZ_Click && msg != EZ_ItemClick)) {
        return;
    }
    switch (id) {
        case kSeatList:
            // For an item click, `value` is the clicked row; a negative value is ignored.
            if (msg == EZ_ItemClick && value >= 0) {
                ShowSeat(value);
            }
            break;
        case kSaveButton:
            SaveChanges();
            break;
        case kInsertButton:
            InsertSeat();
            break;
        case kDeleteButton:
            DeleteSeat();
            break;
        default:
            break;
    }
}

int ShowDeviceLicences(const std::string& device) {
    // Switches to tab 1 before listing, so the listed licences appear there.
    if (EZ_GETTAB(kMainForm, mainid::kTabs) != 1) {
        EZ_SELTAB(kMainForm, mainid::kTabs, 1);
    }
    EZ_SETTEXT(kMainForm, mainid::kSearchText, "device:" + device);
    if (!EnsureSeatTables()) {
        return -1;
    }
    // The statement uses "?1" twice, so the single bound name serves both tests. A negative count
    // leaves the status bar as it was.
    const int count = ListLicences(DeviceLicencesSql(), {slBuildBindDat(device)});
    if (count >= 0) {
        EZ_SETSBTEXT(kMainForm, mainid::kStatusBar, 1,
                     std::to_string(count) + (count == 1 ? " licence" : " licences") +
                         " on device '" + device + "'");
    }
    return count;
}

std::string DeviceOfSearch(const std::string& text) {
    const std::string trimmed = TrimBlanks(text);
    constexpr std::string_view kPrefix = "device:";
    // Text no longer than the prefix, "device:" alone included, names no device. The prefix is
    // matched ignoring case, so "  Device: PC1 " gives "PC1".
    if (trimmed.size() <= kPrefix.size() || !EqualsIgnoreCase(trimmed.substr(0, 7), kPrefix)) {
        return {};
    }
    return TrimBlanks(trimmed.substr(kPrefix.size()));
}
