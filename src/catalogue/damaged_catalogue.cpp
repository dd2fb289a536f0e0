/*
 * Tells the user that the open catalogue is damaged, with a reason from the caller or, before a
 * save, with the engine's damage text, which also decides whether the save is refused.
 */
#include "catalogue/damaged_catalogue.h"

#include "base/app_context.h"
#include "db/engine/sl.h"
#include "mainform/main_form.h"
#include "ui/ez.h"
#include "ui/ez_dialogs.h"

void ReportDamagedCatalogue(const std::string& reason) {
    EZ_MSGBOX(kMainForm,
              "The catalogue " + App().currentDatabase + " is damaged: " + reason +
                  "|Restore it from a backup copy.{!}",
              "Damaged Catalogue", "Okay");
}

bool RefuseSaveToDamagedCatalogue() {
    const std::string damage = slDamage();
    // An empty damage text means nothing found the catalogue damaged, so the save goes on.
    if (damage.empty()) {
        return false;
    }
    EZ_MSGBOX(kMainForm,
              "The catalogue " + App().currentDatabase + " is damaged: " + damage +
                  "|Changes are not saved into it. Restore it from a backup copy.{!}",
              "Record Not Saved", "Okay");
    return true;
}
