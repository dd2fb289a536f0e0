#include "catalogue/writable_check.h"

#include <string>

#include "base/app_context.h"
#include "base/platform_paths.h"
#include "db/engine/sl.h"
#include "mainform/main_form.h"
#include "ui/ez.h"
#include "ui/ez_dialogs.h"

namespace {
// The part is narrow: the read-only mark goes first, where it is always seen.
void ShowDatabasePart() {
    const std::string prefix = App().databaseReadOnly ? "Read-only DB: " : "DB: ";
    EZ_SETSBTEXT(kMainForm, mainid::kStatusBar, 3, prefix + FileNameOf(App().currentDatabase));
}

void TellReadOnly() {
    EZ_MSGBOX(
        kMainForm,
        "The catalogue " + App().currentDatabase + " is read-only: changes cannot be saved{!}",
        "Read-Only Catalogue", "Okay");
}
}  // namespace

void CheckOpenedCatalogue() {
    App().databaseReadOnly = slIsOpen() != 0 && slCheckWritable() != 0;
    ShowDatabasePart();
    if (App().databaseReadOnly) {
        TellReadOnly();
    }
}

bool RefuseSaveToReadOnlyCatalogue() {
    if (!App().databaseReadOnly) {
        return false;
    }
    if (slCheckWritable() == 0) {
        App().databaseReadOnly = false;
        ShowDatabasePart();
        return false;
    }
    TellReadOnly();
    return true;
}
