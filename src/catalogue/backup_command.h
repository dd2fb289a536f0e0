// File menu "&Backup": a dated full backup of the open catalogue and its
// attachment copies in a folder the user picks, with progress and outcome in
// the status bar; "Restore From Backup"; and the daily automatic backup.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

inline constexpr const char* kBackupSuffix = ".backup";
inline constexpr const char* kKeptBeforeRestore = ".before-restore";
// Beside the catalogue: the daily backups and the copy kept before a restore.
inline constexpr const char* kOwnBackupFolder = "backups/";
inline constexpr std::size_t kDailyBackupsKept = 7;
// The settings file's switch for the daily backup: on unless "0".
inline constexpr const char* kDailyBackupSection = "Backup";
inline constexpr const char* kDailyBackupKey = "Daily";

void BackupCommand();

// The Backup command's work without its window: a full backup of the open
// catalogue and its attachment copies in a new dated folder inside `folder`
// (its path in `target`). 0, or -1 with `reason`.
int WriteDatedBackup(const std::string& folder, std::string& target, std::string& reason);

// File menu "Restore From Backup": the chosen backup is checked whole, the user
// asked, the open catalogue kept as a dated backup, then the backup's catalogue
// and attachment copies put in place and opened.
void RestoreFromBackupCommand();

// After the catalogue changed: on the first change of a day, a full backup in
// the catalogue's own backup folder, the newest kDailyBackupsKept kept. The
// first call only notes where the connection stands.
void DailyBackupIfDue();
bool DailyBackupWanted();

// folder + name of the catalogue without extension + "_" + date + ".backup",
// or that name with 1, 2, ... 1000 appended: the first for which `taken` is
// false; the one ending in 1000 when all are taken (a backup is written only
// into a folder made new, so that one then fails with "File exists").
std::string BackupTargetName(const std::string& folder, const std::string& database,
                             const std::string& ymd,
                             const std::function<bool(const std::string&)>& taken);
