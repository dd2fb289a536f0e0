/*
 * Runs the Quick Entry checks when a box loses the cursor. Each one is guarded by checkRunning and
 * the suspended flag, so a check that is already running or a save that is in progress skips it. A
 * date is completed and rewritten, a negative amount is refused and a valid one reformatted, and a
 * title already present is cleared with a warning. TitleIsStored queries the catalogue directly.
 */
#include "entry/quick_entry_checks.h"

#include "base/numbers.h"
#include "base/sql_error_log.h"
#include "catalogue/detail_view.h"
#include "db/engine/sl.h"
#include "entry/quick_entry_form.h"
#include "ui/ez.h"
#include "ui/ez_dialogs.h"
#include "util/reentry_guard.h"
#include "util/text.h"

namespace {
bool suspended = false;
// A message box shown by a check takes the focus, which must not start a
// check again while one runs.
bool checkRunning = false;

std::string BoxText(int id) {
    return TrimBlanks(EZ_GETTEXT(kQuickEntryForm, id));
}
}  // namespace

void SuspendQuickEntryChecks(bool suspend) {
    suspended = suspend;
}

void CheckQuickEntryDate() {
    // Inactive while checks are suspended or another check holds checkRunning.
    ReentryGuard scope(checkRunning, !suspended);
    if (!scope.Active()) {
        return;
    }
    const std::string text = BoxText(qeid::kPurchaseDate);
    if (text.empty()) {
        return;
    }
    // An empty result from CompleteDate means the text could not be read as a date.
    const std::string ymd = CompleteDate(text);
    if (ymd.empty()) {
        EZ_MSGBOX(kQuickEntryForm, "Date Purchased is not valid", "", "Ok");
        EZ_FOCUS(kQuickEntryForm, qeid::kPurchaseDate);
        return;
    }
    EZ_SETTEXT(kQuickEntryForm, qeid::kPurchaseDate, YmdToMdy(ymd));
}

void CheckQuickEntryAmount() {
    ReentryGuard scope(checkRunning, !suspended);
    if (!scope.Active()) {
        return;
    }
    const std::string clean = CleanAmount(EZ_GETTEXT(kQuickEntryForm, qeid::kAmount));
    // Only a non-blank negative amount is refused; a blank one is still rewritten by FormatAmount.
    if (!TrimBlanks(clean).empty() && TextToDouble(clean) < 0) {
        EZ_MSGBOX(kQuickEntryForm,
                  "Please Enter a value of $0.00 or greater for the purchase amount",
                  "Invalid Entry", "Okay");
        EZ_FOCUS(kQuickEntryForm, qeid::kAmount);
        return;
    }
    EZ_SETTEXT(kQuickEntryForm, qeid::kAmount, FormatAmount(clean));
}

bool TitleIsStored(const std::string& title) {
    const std::string select = "SELECT * FROM Licenses WHERE Title = ?";
    // A free set number is taken and closed on both paths, so no set stays open.
    const int set = slGetUnusedSetNumber();
    bool stored = false;
    if (slSelBind(select, set, {slBuildBindDat(title)}, "E") == 0) {
        stored = slGetRow(set) != 0;
    } else {
        LogSqlError(select);  // the check is a help only: the save still runs
    }
    slCloseSet(set);
    return stored;
}

void CheckQuickEntryTitle() {
    ReentryGuard scope(checkRunning, !suspended);
    if (!scope.Active()) {
        return;
    }
    const std::string title = BoxText(qeid::kTitle);
    if (title.empty()) {
        return;
    }
    if (!TitleIsStored(title)) {
        // A title that is not yet stored clears an earlier duplicate warning.
        EZ_SETSBTEXT(kQuickEntryForm, qeid::kStatusBar, 1, "");  // an earlier warning is over
        return;
    }
    EZ_SETSBTEXT(kQuickEntryForm, qeid::kStatusBar, 1, "This Title Already Exists!");
    // The stored title is emptied and the cursor returned to it, so it cannot be saved as typed.
    EZ_SETTEXT(kQuickEntryForm, qeid::kTitle, "");
    EZ_FOCUS(kQuickEntryForm, qeid::kTitle);
}
