#include "catalogue/writable_check.h"

#include <string>

#include "base/app_context.h"
#include "base/platform_paths.h"
#include "db/engine/sl.h"
#include "mainform/main_form.h"
#include "ui/ez.h"
#include "ui/ez_dialogs.h"

namespace {
constexpr int kDiskFull = 13;  // the engine's number for a full disk

// Why the open catalogue cannot be written: a full disk is no read-only file,
// and is told as what it is.
int notWritableReason = 0;

// The part is narrow: the read-only mark goes first, where it is always seen.
void ShowDatabasePart() {
    std::string prefix = "DB: ";
    if (App().databaseReadOnly) {
        prefix = notWritableReason == kDiskFull ? "Disk full DB: " : "Read-only DB: ";
    }
    EZ_SETSBTEXT(kMainForm, mainid::kStatusBar, 3, prefix + FileNameOf(App().currentDatabase));
}

void TellReadOnly() {
    if (notWritableReason == kDiskFull) {
        EZ_MSGBOX(kMainForm,
                  "The disk holding the catalogue " + App().currentDatabase +
                      " is full: changes cannot be saved until space is freed on it{!}",
                  "Disk Full", "Okay");
        return;
    }
    EZ_MSGBOX(
        kMainForm,
        "The catalogue " + App().currentDatabase + " is read-only: changes cannot be saved{!}",
        "Read-Only Catalogue", "Okay");
}

// 0 when the open catalogue can be written, otherwise the engine's reason.
int CheckWritable() {
    notWritableReason = slIsOpen() != 0 ? slCheckWritable() : 0;
    return notWritableReason;
}
}  // namespace

void CheckOpenedCatalogue() {
    App().databaseReadOnly = CheckWritable() != 0;
    ShowDatabasePart();
    if (App().databaseReadOnly) {
        TellReadOnly();
    }
}

bool RefuseSaveToReadOnlyCatalogue() {
    if (!App().databaseReadOnly) {
        return false;
    }
    if (CheckWritable() == 0) {
        App().databaseReadOnly = false;
        ShowDatabasePart();
        return false;
    }
    TellReadOnly();
    return true;
}
