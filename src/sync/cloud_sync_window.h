// What the "CLOUDSYNC" window and the command line's --sync share: the sync
// of the open catalogue with the server of its Database Server Settings.
#pragma once

#include <string>

#include "sync/catalogue_sync.h"

inline constexpr const char* kPlainCodesNote =
    "This catalogue has no password: its codes are kept on the server as they are.";

// The open catalogue's sync with `serverPassword`: the server, port and
// login of its settings row, the catalogue under its file name.
SyncTarget OpenCatalogueSyncTarget(const std::string& serverPassword);

// The window: opened from File > Sync To Cloud and the toolbar's Sync.
void CreateCloudSyncWindow(const std::string& parent);
// Its events (the form's event routine hands them on).
void LoadCloudSyncWindow();
void CloudSyncToolbar(int button);  // 1 Save, 2 Sync, 3 Log In/Out, 4 Exit
void CloudSyncListClicked();
// Back to a fresh program: logged out.
void ResetCloudSyncSession();
// The catalogue lock's steps (AddLockSteps): the lock logs out of the server,
// forgetting its password, and empties the password box (a password typed
// there is not kept through the lock); afterwards the status bar asks for it
// again when anything was emptied.
void HideCloudSyncPasswords();
void ShowCloudSyncPasswords();
