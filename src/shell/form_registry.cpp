#include "shell/form_registry.h"

#include <array>

#include "about/about_window.h"
#include "about/version_check.h"
#include "base/form_creators.h"
#include "catalogue/catalogue_lock.h"
#include "catalogue/export_csv.h"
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

struct FormEntry {
    const char* name;
    DesignRoutine design;
    EventRoutine events;
};

// In the order the names are compared. Forms whose windows do not exist yet in
// this build have no routines.
const std::array<FormEntry, 10> kForms = {{
    {"MAIN", DesignMainWindow, MainWindowEvents},
    {"QE", DesignQuickEntryForm, QuickEntryFormEvents},
    {"IMPORT", DesignImportWindow, ImportWindowEvents},
    {"PREFERENCES", DesignPreferencesWindow, PreferencesWindowEvents},
    {"PREF_HELP", DesignPreferencesHelpWindow, PreferencesHelpWindowEvents},
    {"CHANGEENCRYPTION", DesignChangeEncryptionWindow, ChangeEncryptionWindowEvents},
    {"LOGIN", DesignLoginWindow, LoginWindowEvents},
    {"CLOUDSYNC", DesignCloudSyncForm, CloudSyncFormEvents},
    {"SPLASH", DesignAboutWindow, AboutWindowEvents},
    {"EXPORT", DesignExportWindow, ExportWindowEvents},
}};

const FormEntry* FindForm(const std::string& form) {
    for (const auto& entry : kForms) {
        if (form == entry.name) {
            return &entry;
        }
    }
    return nullptr;
}
}  // namespace

void InstallFormCreators() {
    SetFormCreator(kAboutForm, CreateAboutWindow);
    SetFormCreator(kQuickEntryForm, CreateQuickEntryForm);
    SetFormCreator(kPreferencesForm, CreatePreferencesWindow);
    SetFormCreator(kCloudSyncForm, CreateCloudSyncWindow);
}

void InstallMainMenuHandlers() {
    SetMainMenuHandler(9215, VersionCheckCommand);  // Help, "&Check for Updates"
    SetMainMenuHandler(9025, ImportCommand);        // File, "&Import"
    SetMainMenuHandler(kLockMenu, LockCatalogue);   // File, "&Lock"
    SetAfterLoginAction(ArmIdleLock);
}

void FormDesign(const std::string& form) {
    const FormEntry* entry = FindForm(form);
    if (entry != nullptr && entry->design != nullptr) {
        entry->design();
    }
}

int EventPreFilter(const std::string& form, int, int msg, int&, int& cancel) {
    return HeldDuringImport(form, msg, cancel) ? 1 : 0;
}

void FormEvents(const std::string& form, int id, int msg, int& value, int& cancel) {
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
