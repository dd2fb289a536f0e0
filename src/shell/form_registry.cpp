/*
 * Maps each form name of the program to its design, event and create routines through one fixed
 * table, searched by exact name. FormDesign, FormEvents and CreateForm all look the name up with
 * FindForm. FormEvents first passes each event through EventPreFilter, which can hold it while an
 * import runs. Two installers hand window creators, menu commands, the after-login action and lock
 * steps to tables kept elsewhere.
 */
#include "shell/form_registry.h"

#include <array>

#include "about/about_window.h"
#include "about/version_check.h"
#include "base/form_creators.h"
#include "catalogue/catalogue_lock.h"
#include "catalogue/export_csv.h"
#include "catalogue/licence_report.h"
#include "catalogue/main_window.h"
#include "catalogue/menu_handlers.h"
#include "entry/import_run.h"
#include "entry/import_window.h"
#include "entry/quick_entry_form.h"
#include "preferences/preferences_help.h"
#include "preferences/preferences_window.h"
#include "protection/login.h"
#include "protection/reencrypt.h"
#include "sync/cloud_sync_form.h"
#include "sync/cloud_sync_window.h"

namespace {
using DesignRoutine = void (*)();
using EventRoutine = void (*)(int id, int msg, int& value, int& cancel);
using CreateRoutine = void (*)(const std::string& parent);

// One row of the table; callers test each routine pointer for null before calling it.
struct FormEntry {
    const char* name;
    DesignRoutine design;
    EventRoutine events;
    CreateRoutine create;  // opens the window at its own size and place
};

// In the order the names are compared.
const std::array<FormEntry, 11> kForms = {{
    {"MAIN", DesignMainWindow, MainWindowEvents, CreateMainWindow},
    {"QE", DesignQuickEntryForm, QuickEntryFormEvents, CreateQuickEntryForm},
    {"IMPORT", DesignImportWindow, ImportWindowEvents, CreateImportWindow},
    {"PREFERENCES", DesignPreferencesWindow, PreferencesWindowEvents, CreatePreferencesWindow},
    {"PREF_HELP", DesignPreferencesHelpWindow, PreferencesHelpWindowEvents,
     CreatePreferencesHelpWindow},
    {"CHANGEENCRYPTION", DesignChangeEncryptionWindow, ChangeEncryptionWindowEvents,
     CreateChangeEncryptionWindow},
    {"LOGIN", DesignLoginWindow, LoginWindowEvents, CreateLoginWindow},
    {"CLOUDSYNC", DesignCloudSyncForm, CloudSyncFormEvents, CreateCloudSyncForm},
    {"SPLASH", DesignAboutWindow, AboutWindowEvents, CreateAboutWindow},
    {"EXPORT", DesignExportWindow, ExportWindowEvents, CreateExportWindow},
    {"REPORT", DesignLicenceReportWindow, LicenceReportWindowEvents, CreateLicenceReportWindow},
}};

// A linear scan with an exact, case-sensitive comparison, where the first match wins; null for a
// name that is not in the table.
const FormEntry* FindForm(const std::string& form) {
    for (const auto& entry : kForms) {
        if (form == entry.name) {
            return &entry;
        }
    }
    return nullptr;
}
}  // namespace

// The names in table order, one for each of the 11 rows.
std::vector<std::string> FormNames() {
    std::vector<std::string> names;
    for (const auto& entry : kForms) {
        names.emplace_back(entry.name);
    }
    return names;
}

// False for an unknown name or a row without a creator; otherwise true once the creator has run.
bool CreateForm(const std::string& form, const std::string& parent) {
    const FormEntry* entry = FindForm(form);
    if (entry == nullptr || entry->create == nullptr) {
        return false;
    }
    entry->create(parent);
    return true;
}

void InstallFormCreators() {
    // Only these four windows get a creator here; every form in the table can also be opened
    // through CreateForm.
    SetFormCreator(kAboutForm, CreateAboutWindow);
    SetFormCreator(kQuickEntryForm, CreateQuickEntryForm);
    SetFormCreator(kPreferencesForm, CreatePreferencesWindow);
    SetFormCreator(kCloudSyncForm, CreateCloudSyncWindow);
}

void InstallMainMenuHandlers() {
    SetMainMenuHandler(9215, VersionCheckCommand);  // Help, "&Check for Updates"
    SetMainMenuHandler(9025, ImportCommand);        // File, "&Import"
    SetMainMenuHandler(kLockMenu, LockCatalogue);   // File, "&Lock"
    // Each AddLockSteps call pairs a hide routine with its show routine, one pair for the
    // preferences passwords and one for the cloud sync passwords.
    SetAfterLoginAction(ArmIdleLock);
    AddLockSteps(HidePreferencesPasswords, ShowPreferencesPasswords);
    AddLockSteps(HideCloudSyncPasswords, ShowCloudSyncPasswords);
}

void FormDesign(const std::string& form) {
    const FormEntry* entry = FindForm(form);
    if (entry != nullptr && entry->design != nullptr) {
        entry->design();
    }
}

int EventPreFilter(const std::string& form, int, int msg, int&, int& cancel) {
    // Only form, msg and cancel are used; HeldDuringImport may set cancel, and the answer 1 makes
    // FormEvents stop.
    return HeldDuringImport(form, msg, cancel) ? 1 : 0;
}

void FormEvents(const std::string& form, int id, int msg, int& value, int& cancel) {
    // A held event never reaches the form's own routine.
    if (EventPreFilter(form, id, msg, value, cancel) != 0) {
        return;
    }
    const FormEntry* entry = FindForm(form);
    // Toolkit dialogs ("{OPENDLG}", "{MSGBOX}", "{APP}", ...) and unknown names
    // have no routine and are ignored.
    if (entry != nullptr && entry->events != nullptr) {
        entry->events(id, msg, value, cancel);
    }
}
