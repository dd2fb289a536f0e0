#include "sync/cloud_sync_window.h"

#include "base/app_context.h"
#include "base/machine_name.h"
#include "preferences/server_settings.h"

SyncTarget OpenCatalogueSyncTarget(const std::string& serverPassword) {
    const AppContext& app = App();
    SyncTarget target;
    target.server = ServerConnectionSettings(app.settings.ServerName, app.settings.Port,
                                             app.settings.LoginID, serverPassword);
    target.catalogue = CatalogueSyncName(app.currentDatabase);
    target.machine = MachineName();
    target.attachmentFolder = app.dataFolder + "files/";
    return target;
}
