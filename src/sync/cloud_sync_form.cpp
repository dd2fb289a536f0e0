#include "sync/cloud_sync_form.h"

#include <string>

#include "ui/ez.h"

namespace {
// Rows the list shows until a catalogue can be chosen for it.
const char* const kPlaceholderRows[] = {"Catalogue 1", "Catalogue 2", "Catalogue 3"};
}  // namespace

void CreateCloudSyncForm(const std::string& parent) {
    EZ_FORM(kCloudSyncForm, parent, "Cloud Sync", 0, 0, kCloudSyncWidth, kCloudSyncHeight, "C");
}

void DesignCloudSyncForm() {
    using namespace syncid;
    EZ_COLOR(-1, -1);
    EZ_USEFONT(-1);
    EZ_LABEL(kEmailLabel, 2.25, 3.5, 24.125, 1.25, "Account EMail Address", "");
    EZ_TEXT(kEmail, 2.375, 4.5625, 40.625, 1.375, "", "EST");
    EZ_LABEL(kPasswordLabel, 2.375, 6.75, 24.125, 1.25, "Account Password", "");
    // The password is never shown as typed.
    EZ_TEXT(kPassword, 2.375, 7.8125, 40.625, 1.375, "", "*EST");
    EZ_LABEL(kDatabasesLabel, 2.375, 14.6875, 24.125, 0.9375, "Databases to Keep in Sync", "");
    EZ_LISTVIEW(kDatabases, 2.375, 15.875, 40.625, 6.875, "{5}|Database{33}", "-#MSTV");
    long long number = 0;
    for (const char* row : kPlaceholderRows) {
        ++number;
        EZ_LVADDROW(kCloudSyncForm, kDatabases, {std::to_string(number), row}, number);
    }
    EZ_FRAME(kAccountFrame, 1.125, 2.875, 43.5, 10.4375, "", "");
    EZ_TOOLBAR(kToolbar, 0, 0, 0, 0, "$toolbar{S}{T}", "BBBB|{Save|Sync|Log In/Out|Exit|}",
               "-FNOT24X24");
    EZ_STATUSBAR(kStatusBar, "", "");
}

void CloudSyncFormEvents(int id, int msg, int& value, int& cancel) {
    // Every event of the form and of its controls is accepted and ignored.
    (void)id;
    (void)msg;
    (void)value;
    (void)cancel;
}
