/*
 * Implements the toolbar's Add and Delete commands for licence records, using two user-data slots
 * of the main form as shared state: kUnsaved marks pending edits, and kShownRecord holds the SWID
 * on the detail page (0 for none, -99 for a new record). NewLicenceRecord saves pending edits,
 * clears the page and asks for a title. DeleteSelectedLicences branches on the current tab: on the
 * list page it walks the selected rows, asking for each one; on the detail page it asks once.
 * DeleteCommand wraps it and clears the detail page when the record shown there may have gone.
 */
#include "catalogue/new_delete.h"

#include <string>

#include "base/numbers.h"
#include "base/sql_error_log.h"
#include "catalogue/detail_view.h"
#include "catalogue/licence_list.h"
#include "catalogue/main_window.h"
#include "catalogue/open_database.h"
#include "catalogue/save_record.h"
#include "db/engine/sl.h"
#include "ui/ez.h"
#include "ui/ez_dialogs.h"

namespace {
// Closed covers any button number the dialog returns other than 1-3, which ends the whole deletion
// run.
enum class Answer { Yes, No, YesForAll, Closed };

Answer AskListDeletion(const std::string& title) {
    const int button =
        EZ_MSGBOXEX(kMainForm,
                    "Are you sure you want to|delete the License for|" + title + " ?" +
                        "| |(This action can not be un-done)",
                    "Confirm License Removal", {"Yes", "No", "Yes for All"}, 0, "C1ER");
    switch (button) {
        case 1:
            return Answer::Yes;
        case 2:
            return Answer::No;
        case 3:
            return Answer::YesForAll;
        default:
            return Answer::Closed;
    }
}

// False when the statement failed (it has been reported).
bool DeleteRow(long long swid) {
    // The id goes in through std::to_string, so only digits and a minus sign reach the statement
    // text.
    const std::string statement =
        "DELETE FROM licenses WHERE SWID = '" + std::to_string(swid) + "'";
    if (slExe(statement, "E0R") != 0) {
        ReportSqlError(statement);
        return false;
    }
    return true;
}

// The number removed; `failed` when a statement failed and the run ended.
int DeleteFromList(bool& failed) {
    int removed = 0;
    bool yesForAll = false;
    // Starting from -1 yields the first selected row; each pass continues after the current row
    // until a negative result ends the loop.
    int row = EZ_LVNEXTSELECTED(kMainForm, mainid::kLicenceList, -1);
    while (row >= 0) {
        const std::string title = EZ_LVGETCELL(kMainForm, mainid::kLicenceList, row, 0);
        const long long swid = EZ_LVGETHIDDEN(kMainForm, mainid::kLicenceList, row);
        Answer answer = Answer::Yes;
        // For example, with three rows selected and the answers No then Yes for All, the first row
        // is kept, the next two are deleted without further questions, and 2 is returned.
        if (!yesForAll) {
            answer = AskListDeletion(title);
            if (answer == Answer::Closed) {
                break;
            }
            yesForAll = answer == Answer::YesForAll;
        }
        if (answer != Answer::No) {
            if (!DeleteRow(swid)) {
                failed = true;
                return removed;
            }
            ++removed;
        }
        // Updated after every row, including one answered No, so the count stays visible during a
        // long run.
        EZ_SETSBTEXT(kMainForm, mainid::kStatusBar, 1, std::to_string(removed) + " Titles Removed");
        row = EZ_LVNEXTSELECTED(kMainForm, mainid::kLicenceList, row);
    }
    return removed;
}

int DeleteShownRecord(bool& failed) {
    int removed = 0;
    // Only ids above 0 are stored records; 0 (none) and -99 (new, unsaved) skip straight to the
    // tab switch and return 0.
    const long long id = EZ_GETUSERDATA(kMainForm, mainslot::kShownRecord);
    if (id > 0) {
        const std::string select =
            "SELECT * FROM licenses WHERE SWID ='" + std::to_string(id) + "'";
        // Result set 4 is closed both before the select and after the two fields are read, so no
        // earlier query remains in that slot.
        slCloseSet(4);
        if (slSel(select, 4, "CE") != 0) {
            ReportSqlError(select);
            failed = true;
            return 0;
        }
        slGetRow(4);
        const std::string title = slFN("title", 4);
        const std::string copy = slFN("Copy", 4);
        slCloseSet(4);
        if (EZ_MSGBOX(kMainForm,
                      "Are you sure you want to delete the license for|" + title + " - Copy# " +
                          copy + "{?}",
                      "Please Confirm Permanent License Deletion", "YN") == 1) {
            if (!DeleteRow(id)) {
                failed = true;
                return 0;
            }
            removed = 1;
        }
    }
    // Reached whether the answer was yes or no; the two failure returns above leave the tab as it
    // was.
    EZ_SELTAB(kMainForm, mainid::kTabs, 1);
    return removed;
}
// True when a stored record that the detail page shows no longer exists.
bool RecordIsGone(long long swid) {
    // Covers 0 and the -99 of an unsaved new record, which have no row to look for.
    if (swid <= 0) {
        return false;
    }
    return slSelStr("SELECT count(*) FROM licenses WHERE SWID = '" + std::to_string(swid) + "'") ==
           "0";
}
}  // namespace

void NewLicenceRecord() {
    // A non-zero result means no database is open and the user has already been told.
    if (RequireOpenDatabase() != 0) {
        return;
    }
    if (EZ_GETUSERDATA(kMainForm, mainslot::kUnsaved) != 0) {
        long long id = EZ_GETUSERDATA(kMainForm, mainslot::kShownRecord);
        if (SaveLicenceRecord(id) != 0) {
            return;  // the pending changes stay on the page
        }
    }
    // Cleared before the title is asked for, so a cancel leaves an empty page and falls back to
    // the refreshed list page.
    ClearDetailView();
    bool cancelled = false;
    const std::string title = EZ_INPUTBOX(kMainForm, "Enter The Software Title",
                                          "Creating a New License Record", "", cancelled);
    if (cancelled || title.empty()) {
        EZ_SELTAB(kMainForm, mainid::kTabs, 1);
        FillLicenceList();
        return;
    }
    EZ_SETTEXT(kMainForm, mainid::kTitle, title);
    EZ_SETUSERDATA(kMainForm, mainslot::kUnsaved, 1);
    EZ_SETSBTEXT(kMainForm, mainid::kStatusBar, 1, "Create New Enter for " + title);
    EZ_SETSBTEXT(kMainForm, mainid::kStatusBar, 2, "");
    // -99 marks a record not yet stored. RecordIsGone and DeleteShownRecord treat any value of 0
    // or below as having no stored row.
    EZ_SETUSERDATA(kMainForm, mainslot::kShownRecord, -99);
}

int DeleteSelectedLicences() {
    int removed = 0;
    bool failed = false;
    // Tab 1 is the list and tab 2 the shown record; any other tab removes nothing and returns 0.
    switch (EZ_GETTAB(kMainForm, mainid::kTabs)) {
        case 1:
            removed = DeleteFromList(failed);
            break;
        case 2:
            removed = DeleteShownRecord(failed);
            break;
        default:
            break;
    }
    // After a failed statement the list stays as it was until the next refresh.
    if (removed > 0 && !failed) {
        FillLicenceList();
    }
    return removed;
}

void DeleteCommand() {
    // Both values are read before the deletion, because DeleteShownRecord switches to tab 1 and
    // the list is refilled.
    const int tab = EZ_GETTAB(kMainForm, mainid::kTabs);
    const long long shown = EZ_GETUSERDATA(kMainForm, mainslot::kShownRecord);
    const int removed = DeleteSelectedLicences();
    // A page showing a removed record is cleared, so a later Save cannot aim at it.
    if (removed > 0 && (tab == 2 || tab == 3 || RecordIsGone(shown))) {
        ClearDetailView();
        EZ_SETUSERDATA(kMainForm, mainslot::kShownRecord, 0);
        EZ_SELTAB(kMainForm, mainid::kTabs, 1);
    }
    // Shows the final total, replacing the per-row text written during a list deletion.
    EZ_SETSBTEXT(kMainForm, mainid::kStatusBar, 1, std::to_string(removed) + " Titles Removed");
}
