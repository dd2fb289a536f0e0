#include "sync/cloud_sync_form.h"

#include <string>

#include "sync/cloud_sync_window.h"
#include "ui/ez.h"

void CreateCloudSyncForm(const std::string& parent) {
    CreateCloudSyncWindow(parent);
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
    // The catalogues, each marked "Yes" when it is kept in sync (filled when
    // the window has loaded; a click on a row changes its mark).
    EZ_LISTVIEW(kDatabases, 2.375, 15.875, 40.625, 6.875, "{5}|Database{33}", "-#MSTV");
    EZ_FRAME(kAccountFrame, 1.125, 2.875, 43.5, 10.4375, "", "");
    EZ_TOOLBAR(kToolbar, 0, 0, 0, 0, "$toolbar{S}{T}", "BBBB|{Save|Sync|Log In/Out|Exit|}",
               "-FNOT24X24");
    EZ_STATUSBAR(kStatusBar, "", "");
}

void CloudSyncFormEvents(int id, int msg, int& value, int& cancel) {
    (void)value;
    (void)cancel;
    if (id == 0 && msg == EZ_Loaded) {
        LoadCloudSyncWindow();
    } else if (id > syncid::kToolbar && id <= syncid::kToolbar + 4 && msg == EZ_Click) {
        CloudSyncToolbar(id - syncid::kToolbar);
    } else if (id == syncid::kDatabases && msg == EZ_ItemClick) {
        CloudSyncListClicked();
    }
}
