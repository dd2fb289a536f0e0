/*
 * Flags edits of the shown record on "MAIN", except while the program fills it.
 */
#include "mainform/main_form.h"

#include "ui/ez.h"

void MarkUnsaved() {
    if (EZ_GETUSERDATA(kMainForm, mainslot::kUnsaved) == -8) {
        return;
    }
    EZ_SETUSERDATA(kMainForm, mainslot::kUnsaved, 1);
    EZ_SETSBTEXT(kMainForm, mainid::kStatusBar, 2, "Not-Saved");
}
