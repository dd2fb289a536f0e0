/*
 * Writes full backups of the open catalogue together with its attachment folder, and restores one
 * over the open catalogue. A backup is made on request into a folder the user picks, or once a day
 * into a private folder beside the catalogue. The daily path compares the connection's total
 * change count with changesSeen, which the restore also uses: it resets it so the next daily call
 * only takes a new baseline. Backup names are the catalogue's file name without extension, an
 * underscore, an eight-digit date and the backup suffix. Daily ones are pruned to the newest
 * kDailyBackupsKept by sorting those names. A restore keeps a timestamped copy of the current
 * catalogue before closing the connection and replacing anything.
 */
#include "catalogue/backup_command.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "base/app_context.h"
#include "base/clock.h"
#include "base/ini_file.h"
#include "base/platform_paths.h"
#include "base/safe_file.h"
#include "catalogue/main_window.h"
#include "catalogue/open_database.h"
#include "catalogue/save_record.h"
#include "db/backup.h"
#include "db/engine/sl.h"
#include "ui/ez.h"
#include "ui/ez_dialogs.h"

namespace {
// Highest counter BackupTargetName appends; once 1 to 999 are all taken, the name ending in this
// number is returned without being tested.
constexpr int kLastCounter = 1000;

// The folder the dialog starts in: the settings row's backup folder when it has
// one that exists (no catalogue made so far has that column), else the data folder.
std::string StartingFolder() {
    std::string folder;
    const int set = slGetUnusedSetNumber();
    if (slSel("SELECT * FROM system WHERE id ='1'", set, "E") == 0 && slGetRow(set)) {
        folder = slFN("backupFolder", set);
    }
    // The set is closed whether or not the select succeeded or found a row.
    slCloseSet(set);
    return FolderExists(folder) ? folder : App().dataFolder;
}

// Anything at all under the name, a folder or a dangling link included.
bool NameTaken(const std::string& path) {
    std::error_code error;
    // symlink_status does not follow a link, so a link whose target is gone still counts as taken;
    // on an error the status reports no file and the name counts as free.
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

void ShowState(const std::string& text) {
    // Pane 2 of the main window's status bar carries the progress and outcome messages of these
    // commands.
    EZ_SETSBTEXT(kMainForm, mainid::kStatusBar, 2, text);
}

std::string AttachmentFolderOf() {
    return App().dataFolder + "files";
}

std::string StemOf(const std::string& catalogue) {
    std::string stem = FileNameOf(catalogue);
    // Only the last dot ends the stem, and a dot at position 0 is kept: "cat.v2.db" gives
    // "cat.v2", ".hidden" stays ".hidden".
    const auto dot = stem.rfind('.');
    if (dot != std::string::npos && dot > 0) {
        stem.erase(dot);
    }
    return stem;
}

// "20140831-101530" for the clock's now.
std::string StampNow() {
    const ClockTime now = Now();
    char stamp[32];
    // Each field is reduced modulo its width so the text fits the buffer, e.g. 2014-08-31 10:15:30
    // gives "20140831-101530".
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", now.year % 10000,
                  now.month % 100, now.day % 100, now.hour % 100, now.minute % 100,
                  now.second % 100);
    return stamp;
}

std::string TodayYmd() {
    // The first eight characters, "20140831" in that example, are the date part of daily backup
    // names.
    return StampNow().substr(0, 8);
}

// The program's own backups (daily ones, the copy kept before a restore) live
// beside the catalogue, readable by the user alone.
std::string OwnBackupFolder(std::string& reason) {
    const std::string folder = App().dataFolder + kOwnBackupFolder;
    // An empty result means the folder could not be made or restricted; reason then says why, and
    // callers treat empty as failure.
    return EnsurePrivateFolder(folder, &reason) ? folder : "";
}

bool IsDailyBackupOf(const std::string& name, const std::string& stem) {
    const std::string prefix = stem + "_";
    const std::string suffix = kBackupSuffix;
    // For stem "cat" the length must be 4 + 8 + 7 = 19, so counted names such as
    // "cat_20140831.backup1" and the copies kept before a restore are never pruned here.
    if (name.size() != prefix.size() + 8 + suffix.size() || name.rfind(prefix, 0) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return false;
    }
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()),
                       name.begin() + static_cast<std::ptrdiff_t>(prefix.size() + 8),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// Only the newest kDailyBackupsKept daily backups of the catalogue stay.
void RemoveOldDailyBackups(const std::string& folder, const std::string& stem) {
    std::vector<std::string> names;
    std::error_code error;
    // An error opening or reading the folder ends the listing early, and pruning then works only
    // on the names gathered so far.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (IsDailyBackupOf(name, stem)) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());  // the date in the name sorts them by age
    // Written as i + kept < size so the unsigned arithmetic never underflows: with 9 names,
    // indexes 0 and 1, the two oldest, are removed. remove_all takes a backup that is a folder
    // together with its content.
    for (std::size_t i = 0; i + kDailyBackupsKept < names.size(); ++i) {
        std::filesystem::remove_all(folder + names[i], error);
    }
}

// The rows the connection had changed at the last look, -1 before the first.
long long changesSeen = -1;
}  // namespace

bool DailyBackupWanted() {
    return IniRead(App().settingsFile, kDailyBackupSection, kDailyBackupKey, "1") != "0";
}

void DailyBackupIfDue() {
    if (!slIsOpen() || App().currentDatabase.empty()) {
        return;
    }
    const long long changes = slTotalChanges();
    // The first call after start or after a restore only records the count, so opening a catalogue
    // does not by itself lead to a backup.
    const bool first = changesSeen < 0;
    // A count lower than the one seen means the counter restarted: seen 12, now 3 sets the
    // baseline to 0, so the 3 changes count as a change.
    if (changes < changesSeen) {
        changesSeen = 0;  // another catalogue, another connection
    }
    const bool changed = !first && changes > changesSeen;
    // The count is stored before any early return, so a day whose backup exists, or whose backup
    // failed, is tried again only after further changes.
    changesSeen = changes;
    if (!changed || !DailyBackupWanted()) {
        return;
    }
    std::string reason;
    const std::string folder = OwnBackupFolder(reason);
    const std::string stem = StemOf(App().currentDatabase);
    const std::string target = folder + stem + "_" + TodayYmd() + kBackupSuffix;
    std::error_code error;
    // A name already present, of any kind, means today's backup was written earlier; the test is
    // skipped when the folder could not be made, which is reported below.
    if (!folder.empty() &&
        std::filesystem::exists(std::filesystem::symlink_status(target, error))) {
        return;  // today's is written
    }
    if (folder.empty() ||
        WriteFullBackup(target, App().currentDatabase, AttachmentFolderOf(), reason) != 0) {
        ShowState("Daily Backup Failed! (" + reason + ")");
        return;
    }
    // Pruning runs only after a successful write, so the new backup is among the ones kept.
    RemoveOldDailyBackups(folder, stem);
}

void RestoreFromBackupCommand() {
    if (RequireOpenDatabase() != 0 || GuardUnsavedChanges() != 0) {
        return;
    }
    std::string reason;
    // The browser starts in the program's own backup folder, or in the data folder when that
    // cannot be made.
    std::string start = OwnBackupFolder(reason);
    const std::string backup = EZ_BROWSEFOLDER(kMainForm, "Select the Backup to Restore",
                                               start.empty() ? App().dataFolder : start);
    if (backup.empty()) {
        return;
    }
    // The whole backup is checked before the user is asked or anything is touched, so a bad backup
    // leaves the catalogue as it was.
    if (VerifyFullBackup(backup, reason) != 0) {
        EZ_MSGBOX(kMainForm,
                  "This backup cannot be restored:|" + backup + "|" + reason +
                      "||Nothing was changed.{!}",
                  "Backup Not Restored", "Okay");
        return;
    }
    const std::string catalogue = App().currentDatabase;
    const std::string folder = OwnBackupFolder(reason);
    // The kept copy's name carries date and time, so two restores on one day get different names,
    // and its suffix keeps it out of daily pruning.
    const std::string keep =
        folder.empty() ? "" : folder + StemOf(catalogue) + "_" + StampNow() + kKeptBeforeRestore;
    if (EZ_MSGBOX(kMainForm,
                  "Replace the open catalogue and its attachment copies with the backup in|" +
                      backup + "?||The catalogue as it is now is kept first in|" + keep + "{?}",
                  "Restore From Backup", "YN") != 1) {
        return;
    }
    ShowState("Restore in Process ....");
    // The current catalogue is kept while its connection is still open; only after that succeeds
    // is the connection closed.
    if (keep.empty() || WriteFullBackup(keep, catalogue, AttachmentFolderOf(), reason) != 0) {
        EZ_MSGBOX(kMainForm,
                  "The open catalogue could not be kept before the restore:|" + reason +
                      "||Nothing was changed.{!}",
                  "Backup Not Restored", "Okay");
        ShowState("");
        return;
    }
    // The connection is closed before the files are replaced, and ReopenCatalogue is called
    // whether or not the restore succeeded.
    slClose();
    const int restored = RestoreFullBackup(backup, catalogue, AttachmentFolderOf(), reason);
    ReopenCatalogue(catalogue);
    if (restored != 0) {
        EZ_MSGBOX(kMainForm,
                  "The backup could not be restored:|" + reason +
                      "||The catalogue as it was is kept in|" + keep + "{!}",
                  "Backup Not Restored", "Okay");
        ShowState("");
        return;
    }
    // The reopened catalogue has a new connection, so the daily check starts again from a
    // baseline.
    changesSeen = -1;
    // The outcome is shown only while the main window still exists after the reopen.
    if (EZ_ISFORM(kMainForm)) {
        ShowState("Backup Restored");
    }
}

std::string BackupTargetName(const std::string& folder, const std::string& database,
                             const std::string& ymd,
                             const std::function<bool(const std::string&)>& taken) {
    const std::string stem = StemOf(database);
    std::string base = folder;
    // A separator is added only when the folder lacks one: "D:\bk", "cat.db" and "20140831" give
    // "D:\bk/cat_20140831.backup", and when that is taken "D:\bk/cat_20140831.backup1", then 2,
    // and so on.
    if (!base.empty() && base.back() != '/' && base.back() != '\\') {
        base += '/';
    }
    base += stem + "_" + ymd + kBackupSuffix;
    if (!taken(base)) {
        return base;
    }
    for (int n = 1; n < kLastCounter; ++n) {
        const std::string name = base + std::to_string(n);
        if (!taken(name)) {
            return name;
        }
    }
    return base + std::to_string(kLastCounter);
}

int WriteDatedBackup(const std::string& folder, std::string& target, std::string& reason) {
    // The date in the name is App().startDate rather than the clock's date, and NameTaken is the
    // test, so a dangling link also forces a counter.
    target = BackupTargetName(folder, App().currentDatabase, App().startDate, NameTaken);
    return WriteFullBackup(target, App().currentDatabase, AttachmentFolderOf(), reason);
}

void BackupCommand() {
    if (RequireOpenDatabase() != 0) {
        return;
    }
    const std::string folder =
        EZ_BROWSEFOLDER(kMainForm, "Select Backup Location", StartingFolder());
    if (folder.empty()) {
        return;
    }
    ShowState("Backup in Process ....");
    std::string target;
    std::string reason;
    if (WriteDatedBackup(folder, target, reason) == 0) {
        ShowState("Backup Successful");
    } else {
        ShowState("Backup Failed! (" + reason + ")");
    }
}
