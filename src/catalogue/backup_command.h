// File menu "&Backup": a dated copy of the open catalogue in a folder the user
// picks, with progress and outcome in the status bar.
#pragma once

#include <functional>
#include <string>

void BackupCommand();

// folder + name of the catalogue without extension + "_" + date + ".db3.bak",
// or that name with 1, 2, ... 1000 appended: the first for which `taken` is
// false; the one ending in 1000 when all are taken.
std::string BackupTargetName(const std::string& folder, const std::string& database,
                             const std::string& ymd,
                             const std::function<bool(const std::string&)>& taken);
