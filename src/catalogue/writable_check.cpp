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
constexpr int kBusy = 5;       // ... for a file another program holds locked
constexpr int kLocked = 6;
// A lock held for a moment is waited for: the engine waits its busy time-out
// on each try, so these tries span several seconds.
constexpr int kTriesWhileBusy = 2;

bool IsBusy(int reason) {
    return reason == kBusy || reason == kLocked;
}

// Why the open catalogue cannot be written: a full disk is no read-only file,
// and is told as what it is.
int notWritableReason = 0;

// The part is narrow: the read-only mark goes first, where it is always seen.
void ShowDatabasePart() {
    std::string prefix = "DB: ";
    if (App().databaseReadOnly) {
        prefix = notWritableReason == kDiskFull ? "Disk full DB: "
                 : IsBusy(notWritableReason)    ? "In use DB: "
                                                : "Read-only DB: ";
    }
    EZ_SETSBTEXT(kMainForm, mainid::kStatusBar, 3, prefix + FileNameOf(App().currentDatabase));
}

void TellReadOnly() {
    if (IsBusy(notWritableReason)) {
        TellCatalogueInUse();
        return;
    }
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
    notWritableReason = 0;
    for (int tries = 0; tries < kTriesWhileBusy && slIsOpen() != 0; ++tries) {
        notWritableReason = slCheckWritable();
        if (!IsBusy(notWritableReason)) {
            break;
        }
    }
    return notWritableReason;
}
}  // namespace

void TellCatalogueInUse() {
    EZ_MSGBOX(kMainForm,
              "The catalogue " + App().currentDatabase +
                  " is in use by another program: changes cannot be saved until that program "
                  "lets go of it. What you typed is kept; try saving again later.{!}",
              "Catalogue In Use", "Okay");
}

bool CatalogueWasBusy() {
    return IsBusy(slGetErrorNumber() & 0xff);
}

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
