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
