/*
 * Writes, checks and restores backups of the catalogue and its attachment folder. A full backup is
 * a private folder holding the engine's copy of the catalogue, copies of the regular attachment
 * files under files/, and backup.txt, which lists each file with its size and FNV-1a sum and is
 * written last. VerifyFullBackup rereads that list, rechecks every file against it, and only then
 * runs the engine's check on the catalogue copy. A restore copies the backup into a staging folder
 * beside the catalogue, checks it there, and writes a note naming that folder.
 * FinishInterruptedRestore then moves the staged parts into place, and it can resume those moves
 * for as long as the note exists.
 */
#include "db/backup.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <random>
#include <sstream>
#include <system_error>
#include <vector>

#include "base/platform_paths.h"
#include "base/safe_file.h"
#include "db/engine/sl.h"
#include "db/engine/sl_backup.h"

namespace fs = std::filesystem;

namespace {

// The text for a system error number the engine reported, taken from the generic (errno) category.
std::string SystemText(int number) {
    return std::generic_category().message(number);
}

// Deletes the engine's journal left beside the abandoned copy, which is the temporary name plus
// "-journal"; errors are ignored.
void RemoveJournal(const std::string& temporary) {
    std::error_code ignored;
    fs::remove(temporary + "-journal", ignored);
}

}  // namespace

// Has the engine fill the writer's temporary path and commits it only after the engine reports
// success. On each failure it returns -1, with reason taken from the writer, from the system error
// text, or from the engine's text; a nonzero system error number takes precedence over the
// engine's text.
int WriteCatalogueBackup(const std::string& target, std::string& reason) {
    reason.clear();
    // A new private file under a name nobody can foresee; the engine fills it.
    SafeFileWriter writer(target);
    if (!writer.Open()) {
        reason = writer.Error();
        return -1;
    }
    const std::string temporary = writer.TemporaryPath();
    int systemError = 0;
    if (slBackupTo(temporary, systemError) != 0) {
        reason = systemError != 0 ? SystemText(systemError) : slGetError();
        RemoveJournal(temporary);
        return -1;
    }
    if (!writer.Commit()) {
        reason = writer.Error();
        return -1;
    }
    return 0;
}

namespace {

constexpr const char* kListHeader = "Korvane backup 1";
constexpr const char* kFilesFolder = "files";
constexpr const char* kStagedCatalogue = "catalogue";
constexpr const char* kStagingPrefix = ".restore-";
// Attachment copies being written carry this prefix; they are not part of a backup.
constexpr const char* kCopyInProgress = ".copy-";
// 16 << 20 is 16,777,216 bytes; a longer backup.txt is refused without being read.
constexpr std::uintmax_t kLongestList = 16u << 20;

// One line of backup.txt: the path, its byte count and its 64-bit sum.
struct ListedFile {
    std::string path;  // relative to the backup folder
    std::uintmax_t size = 0;
    std::uint64_t sum = 0;
};

struct BackupList {
    std::string catalogue;  // the catalogue copy's name
    std::vector<ListedFile> files;
};

// Appends one '/' unless one is already there; an empty folder stays empty, so joined paths become
// bare relative names.
std::string WithSeparator(std::string folder) {
    if (!folder.empty() && folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

// Trims every trailing '/' but never below one character, so "/" stays "/".
std::string WithoutSeparator(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder;
}

// FNV-1a over the file's bytes: enough to find a copy damaged or cut short.
bool CheckSum(const std::string& path, std::uintmax_t& size, std::uint64_t& sum) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    // The 64-bit FNV offset basis; each byte is XORed in and the result is multiplied by the
    // 64-bit FNV prime.
    sum = 1469598103934665603ull;
    size = 0;
    // Reads in 1 MiB blocks; gcount gives the bytes of the last, partial block.
    std::vector<char> buffer(1 << 20);
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const auto got = static_cast<std::size_t>(in.gcount());
        for (std::size_t i = 0; i < got; ++i) {
            sum = (sum ^ static_cast<unsigned char>(buffer[i])) * 1099511628211ull;
        }
        size += got;
    }
    // True only when reading stopped at end of file and not on a read error; size then holds the
    // full byte count.
    return in.eof() && !in.bad();
}

// A plain file name: no folder, nothing that leaves the folder, one line.
bool IsPlainName(const std::string& name) {
    // A backslash counts as a separator here just as '/' does.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\\r\n") == std::string::npos;
}

// Accepts "a.db3" or "files/a.db3"; "files/" alone, "files/x/y" and "other/x" are refused.
bool IsListedPath(const std::string& path) {
    const std::string prefix = std::string(kFilesFolder) + "/";
    return IsPlainName(path) ||
           (path.rfind(prefix, 0) == 0 && IsPlainName(path.substr(prefix.size())));
}

// For a sum of 0xab, size 5 and path files/x the line is "00000000000000ab\t5\tfiles/x": the sum
// as 16 zero-padded lowercase hex digits, then std::dec so the size is decimal.
std::string ListText(const BackupList& list) {
    std::ostringstream text;
    text << kListHeader << "\n"
         << "catalogue\t" << list.catalogue << "\n";
    for (const ListedFile& file : list.files) {
        text << std::hex << std::setw(16) << std::setfill('0') << file.sum << std::dec << "\t"
             << file.size << "\t" << file.path << "\n";
    }
    return text.str();
}

// Sets reason and returns false, so it can end a && or || chain with its message already in place.
bool Refuse(std::string& reason, const std::string& text) {
    reason = text;
    return false;
}

// Parses backup.txt: the header line, a "catalogue\t<name>" line, then one sum, size and path line
// per file. It refuses at the first malformed line and requires the catalogue's name to appear
// among the listed paths.
bool ReadList(const std::string& folder, BackupList& list, std::string& reason) {
    const std::string path = WithSeparator(folder) + kBackupListName;
    std::error_code error;
    const auto status = fs::symlink_status(path, error);
    // A symlink, a non-regular file or a size error counts as missing; on error file_size returns
    // the largest value, which exceeds the limit.
    if (!fs::is_regular_file(status) || fs::file_size(path, error) > kLongestList) {
        return Refuse(reason, "the folder holds no whole backup (its " +
                                  std::string(kBackupListName) + " is missing)");
    }
    std::ifstream in(path, std::ios::binary);
    std::string line;
    if (!std::getline(in, line) || line != kListHeader) {
        return Refuse(reason, "its list of files is not one this program wrote");
    }
    // 10 is the length of the "catalogue\t" prefix checked just before.
    if (!std::getline(in, line) || line.rfind("catalogue\t", 0) != 0 ||
        !IsPlainName(line.substr(10))) {
        return Refuse(reason, "its list of files names no catalogue");
    }
    list.catalogue = line.substr(10);
    bool catalogueListed = false;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        ListedFile file;
        std::string sum;
        // Each field must parse: exactly 16 characters of sum, a decimal size, one tab, and a path
        // that IsListedPath accepts.
        if (!std::getline(fields, sum, '\t') || sum.size() != 16 || !(fields >> file.size) ||
            fields.get() != '\t' || !std::getline(fields, file.path) || !IsListedPath(file.path)) {
            return Refuse(reason, "its list of files is damaged");
        }
        std::size_t used = 0;
        // stoull throws when there are no hex digits or the value is out of range, and used is
        // then set to 0. A sum such as "00000000000000zz" parses only 14 characters, so the check
        // below refuses it too.
        try {
            file.sum = std::stoull(sum, &used, 16);
        } catch (const std::exception&) {
            used = 0;
        }
        if (used != sum.size()) {
            return Refuse(reason, "its list of files is damaged");
        }
        // This makes FilesMatch also cover the size and sum of the catalogue copy named on the
        // second line.
        catalogueListed = catalogueListed || file.path == list.catalogue;
        list.files.push_back(file);
    }
    if (!catalogueListed) {
        return Refuse(reason, "its list of files names no catalogue copy");
    }
    return true;
}

// Every listed file in `folder` (at `placed(path)`) has its size and sum.
bool FilesMatch(const BackupList& list,
                const std::function<std::string(const std::string&)>& placed, std::string& reason) {
    // placed maps a listed path to where its copy lies, so the same check serves the backup folder
    // and the restore staging folder.
    for (const ListedFile& file : list.files) {
        const std::string path = placed(file.path);
        std::error_code error;
        // symlink_status makes a symlink count as missing rather than following it.
        if (!fs::is_regular_file(fs::symlink_status(path, error))) {
            return Refuse(reason, file.path + " is missing");
        }
        std::uintmax_t size = 0;
        std::uint64_t sum = 0;
        if (!CheckSum(path, size, sum)) {
            return Refuse(reason, file.path + " cannot be read");
        }
        if (size != file.size || sum != file.sum) {
            return Refuse(reason, file.path + " is damaged (it differs from what was written)");
        }
    }
    return true;
}

bool CatalogueSound(const std::string& path, std::string& reason) {
    if (slCheckFile(path) != 0) {
        return Refuse(reason, "its catalogue copy is damaged: " + slGetError());
    }
    return true;
}

// Copies the regular files of the attachment folder into `target`, each
// compared with its original afterwards, and lists them.
bool CopyAttachments(const std::string& filesFolder, const std::string& target, BackupList& list,
                     std::string& reason) {
    std::error_code error;
    // This is also true when the check itself errs; the backup then lists no attachments.
    if (!fs::is_directory(filesFolder, error)) {
        return true;  // a catalogue without attachments
    }
    if (!EnsurePrivateFolder(target, &reason)) {
        return false;
    }
    std::vector<std::string> names;
    // Iteration stops at the first error, which is reported after the loop.
    for (fs::directory_iterator it(filesFolder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code ignored;
        // Only regular files are taken: symlinks and folders are skipped, and so are names
        // starting with ".copy-".
        if (it->symlink_status(ignored).type() == fs::file_type::regular &&
            name.rfind(kCopyInProgress, 0) != 0) {
            names.push_back(name);
        }
    }
    if (error) {
        return Refuse(reason, error.message());
    }
    // Sorted so the list's order does not depend on the directory's order.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        // A name holding CR, LF or a backslash fails the whole backup; it is not skipped.
        if (!IsPlainName(name)) {
            return Refuse(reason, "an attachment's name holds a line break: " + name);
        }
        const std::string source = WithSeparator(filesFolder) + name;
        const std::string copy = WithSeparator(target) + name;
        if (!CopyFileSafely(source, copy, &reason)) {
            reason = name + ": " + reason;
            return false;
        }
        ListedFile file{std::string(kFilesFolder) + "/" + name, 0, 0};
        std::uintmax_t originalSize = 0;
        std::uint64_t originalSum = 0;
        // Both the copy and the source are summed after copying, so a source that changed during
        // the copy, or a short copy, shows as a mismatch.
        if (!CheckSum(copy, file.size, file.sum) || !CheckSum(source, originalSize, originalSum) ||
            originalSize != file.size || originalSum != file.sum) {
            return Refuse(reason, "the copy of " + name + " differs from its original");
        }
        list.files.push_back(file);
    }
    return true;
}

// A new private folder beside the catalogue with a name nobody can foresee.
std::string NewStagingFolder(const std::string& catalogue, std::string& reason) {
    // Tries up to 20 names made of the catalogue's folder, ".restore-" and two random values in
    // hex; returns an empty string when none could be created.
    std::random_device random;
    for (int attempt = 0; attempt < 20; ++attempt) {
        std::ostringstream name;
        name << FolderOf(catalogue) << kStagingPrefix << std::hex << random() << random();
        if (CreateNewPrivateFolder(name.str(), &reason)) {
            return name.str();
        }
    }
    return "";
}

bool RenameInPlace(const std::string& from, const std::string& to, std::string& reason) {
    std::error_code error;
    fs::rename(from, to, error);
    if (error) {
        return Refuse(reason, error.message());
    }
    return true;
}

}  // namespace

int WriteFullBackup(const std::string& target, const std::string& catalogue,
                    const std::string& filesFolder, std::string& reason) {
    reason.clear();
    if (!CreateNewPrivateFolder(target, &reason)) {
        return -1;
    }
    const std::string folder = WithSeparator(target);
    BackupList list;
    list.catalogue = FileNameOf(catalogue);
    // A catalogue file name that is not plain could not be listed, so the copy is stored as
    // "catalogue.db3" instead.
    if (!IsPlainName(list.catalogue)) {
        list.catalogue = "catalogue.db3";
    }
    bool written = WriteCatalogueBackup(folder + list.catalogue, reason) == 0;
    if (written) {
        ListedFile copy{list.catalogue, 0, 0};
        // Refuse returns false, so an unreadable copy leaves written false with its reason set.
        written = CheckSum(folder + list.catalogue, copy.size, copy.sum) ||
                  Refuse(reason, "the catalogue copy cannot be read back");
        list.files.push_back(copy);
    }
    // Attachments are copied and the list is written only after the catalogue copy succeeded;
    // backup.txt comes last, so a folder without it reads as incomplete.
    written = written && CopyAttachments(filesFolder, folder + kFilesFolder, list, reason) &&
              WriteFileSafely(folder + kBackupListName, ListText(list), &reason);
    FlushToDisk(folder);
    // The finished folder goes through the same check a restore uses; any failure up to here
    // deletes the whole folder.
    if (written && VerifyFullBackup(target, reason) == 0) {
        return 0;
    }
    std::error_code ignored;
    // Trailing separators are trimmed first so that the folder itself is removed.
    fs::remove_all(WithoutSeparator(target), ignored);
    return -1;
}

int VerifyFullBackup(const std::string& folder, std::string& reason) {
    reason.clear();
    BackupList list;
    const std::string base = WithSeparator(folder);
    // Listed paths lie directly under the backup folder.
    const auto inBackup = [&base](const std::string& path) { return base + path; };
    // The engine's check of the catalogue copy runs only once its bytes match the list.
    if (!ReadList(folder, list, reason) || !FilesMatch(list, inBackup, reason) ||
        !CatalogueSound(base + list.catalogue, reason)) {
        return -1;
    }
    return 0;
}

// A name in the catalogue's folder made of a dot, the catalogue's file name, then ".restoring".
std::string RestoreNoteOf(const std::string& catalogue) {
    return FolderOf(catalogue) + "." + FileNameOf(catalogue) + ".restoring";
}

int RestoreFullBackup(const std::string& backup, const std::string& catalogue,
                      const std::string& filesFolder, std::string& reason) {
    reason.clear();
    BackupList list;
    // VerifyFullBackup fills a list of its own, so the list is read again here for the copying.
    if (VerifyFullBackup(backup, reason) != 0 || !ReadList(backup, list, reason)) {
        return -1;
    }
    const std::string staging = NewStagingFolder(catalogue, reason);
    if (staging.empty()) {
        return -1;
    }
    const std::string from = WithSeparator(backup);
    const std::string to = WithSeparator(staging);
    // The catalogue copy is staged as "catalogue", the others under "files/".
    const auto staged = [&list, &to](const std::string& path) {
        return path == list.catalogue ? to + kStagedCatalogue : to + path;
    };
    // The staged files folder is made even when no attachments are listed, so every restore
    // replaces filesFolder, possibly with an empty folder.
    bool ready = EnsurePrivateFolder(to + kFilesFolder, &reason);
    for (const ListedFile& file : list.files) {
        // After the first failed copy, ready stays false and the remaining files are skipped; the
        // failing path is prefixed to the reason.
        ready = ready && (CopyFileSafely(from + file.path, staged(file.path), &reason) ||
                          Refuse(reason, file.path + ": " + reason));
    }
    // The staged copies are checked again after copying. The note is written last: once it exists,
    // the restore is finished rather than undone.
    ready = ready && FilesMatch(list, staged, reason) &&
            CatalogueSound(to + kStagedCatalogue, reason) &&
            WriteFileSafely(RestoreNoteOf(catalogue), staging, &reason);
    // Before the note exists, a failure removes the staging folder and leaves the catalogue and
    // its files untouched.
    if (!ready) {
        std::error_code ignored;
        fs::remove_all(staging, ignored);
        return -1;
    }
    return FinishInterruptedRestore(catalogue, filesFolder, reason);
}

int FinishInterruptedRestore(const std::string& catalogue, const std::string& filesFolder,
                             std::string& reason) {
    reason.clear();
    const std::string note = RestoreNoteOf(catalogue);
    std::error_code error;
    // No note means no restore was cut off.
    if (!fs::exists(fs::symlink_status(note, error))) {
        return 0;
    }
    std::ifstream in(note, std::ios::binary);
    std::string staging;
    // The note holds the staging folder's path on its first line.
    std::getline(in, staging);
    in.close();
    // Only a staging folder of this catalogue's own is acted on.
    const std::string expected = FolderOf(catalogue) + kStagingPrefix;
    // The path must start with the catalogue's folder plus ".restore-", end in a plain name and be
    // a real folder rather than a symlink. Otherwise the note is dropped and nothing is moved.
    if (staging.rfind(expected, 0) != 0 || !IsPlainName(FileNameOf(staging)) ||
        !fs::is_directory(fs::symlink_status(staging, error))) {
        fs::remove(note, error);
        reason = "the note of an unfinished restore names no staged backup";
        return -1;
    }
    const std::string to = WithSeparator(staging);
    const std::string files = WithoutSeparator(filesFolder);
    // For a filesFolder of "/x/files/" this gives "/x/files.replaced", because the trailing '/' is
    // trimmed first.
    const std::string replaced = files + ".replaced";
    std::error_code ignored;
    // Each move runs only while its staged source still exists, so a call after an interruption
    // skips the moves already done.
    if (fs::exists(to + kFilesFolder, ignored)) {
        if (fs::exists(fs::symlink_status(files, ignored))) {
            // An older .replaced folder is cleared only when a live folder is about to be moved
            // there; if a call stopped between the two renames, the folder already moved aside is
            // kept.
            fs::remove_all(replaced, ignored);
            if (!RenameInPlace(files, replaced, reason)) {
                return -1;
            }
        }
        if (!RenameInPlace(to + kFilesFolder, files, reason)) {
            return -1;
        }
    }
    if (fs::exists(to + kStagedCatalogue, ignored)) {
        // A journal left beside the old catalogue must not be played into the new one.
        for (const char* suffix : {"-journal", "-wal", "-shm"}) {
            // Missing files are not an error here.
            fs::remove(catalogue + suffix, ignored);
        }
        if (!RenameInPlace(to + kStagedCatalogue, catalogue, reason)) {
            return -1;
        }
    }
    // The note is removed only after the moves and a FlushToDisk of the catalogue's folder; until
    // it is gone, the next call resumes whatever moves remain.
    FlushToDisk(FolderOf(catalogue));
    fs::remove(note, ignored);
    FlushToDisk(FolderOf(catalogue));
    // Cleanup errors are ignored; the restore already counts as done.
    fs::remove_all(staging, ignored);
    fs::remove_all(replaced, ignored);
    return 0;
}
