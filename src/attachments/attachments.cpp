#include "attachments/attachments.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/app_context.h"
#include "base/ini_file.h"
#include "base/numbers.h"
#include "base/platform_paths.h"
#include "base/safe_file.h"
#include "base/sql_error_log.h"
#include "db/engine/sl.h"
#include "mainform/main_form.h"
#include "ui/ez.h"
#include "ui/ez_dialogs.h"
#include "util/text.h"

namespace fs = std::filesystem;

namespace {
struct KindInfo {
    int nameBox;
    const char* nameColumn;
    const char* dialogTitle;
    const char* filter;
    const char* folderKey;
    const char* removalTitle;
    const char* noneStored;
};

const KindInfo& Info(AttachmentKind kind) {
    static const KindInfo licence{155,
                                  "LicenseFileName",
                                  "Select the Registration File",
                                  "All File Types|*.*",
                                  "REGFILE",
                                  "Confirm License Removal",
                                  "No licence file is stored for this record"};
    static const KindInfo installer{280,
                                    "InstallFileName",
                                    "Select the Setup/Install Program",
                                    "Install Files|*.exe;*.msi;*.iso|All Files|*.*|",
                                    "INSTALL",
                                    "Confirm Removal",
                                    "No installer is stored for this record"};
    return kind == AttachmentKind::LicenceFile ? licence : installer;
}

int Index(AttachmentKind kind) {
    return kind == AttachmentKind::LicenceFile ? 0 : 1;
}

// Per kind, while the program runs: the folder of the file chosen last, and the
// full path of a file chosen but not yet saved.
std::string rememberedFolder[2];
std::string chosenPath[2];

std::string RemovalQuestion(AttachmentKind kind, const std::string& title) {
    if (kind == AttachmentKind::LicenceFile) {
        return "Are you sure you want to|delete the License File for|" + title + " ?" +
               "| |(This action can not be un-done)";
    }
    return "Are you sure you want to|Remove the Install File for|" + title + " from the database?" +
           "| |(This action can not be un-done)";
}

long long ShownRecord() {
    return EZ_GETUSERDATA(kMainForm, mainslot::kShownRecord);
}

// Only the file-name part of a stored name is used, so a name read from a
// catalogue can never reach outside the attachment folder.
std::string CopyPath(const std::string& storedName) {
    return AttachmentFolder() + FileNameOf(storedName);
}

bool IsFile(const std::string& path) {
    return FileExists(path);
}

// Creates the attachment folder once; false (after telling the user) on failure.
bool EnsureAttachmentFolder() {
    const std::string folder = App().dataFolder + "files";
    std::error_code error;
    if (fs::is_directory(folder, error)) {
        return true;
    }
    // Readable by the user alone: the copies may be licence files.
    errno = 0;
    if (EnsurePrivateFolder(folder)) {
        return true;
    }
    const int number =
        errno != 0 && errno != EEXIST ? errno : static_cast<int>(std::errc::not_a_directory);
    EZ_MSGBOX(kMainForm,
              "Unable to Create Subfolder (" + folder +
                  ") for files|Error Code:" + SignedNumberText(number) + " returned{S}",
              "Error!", "Okay");
    return false;
}

void ReportCopyFailure(const std::string& destination, int number) {
    EZ_MSGBOX(kMainForm,
              "Unable to Copy File: " + destination + "|Error Code:" + SignedNumberText(number) +
                  " returned{S}",
              "Error!", "Okay");
}

// The error number of a failed stream operation; the streams keep none of their own.
int LastErrorNumber() {
    return errno != 0 ? errno : EIO;
}

// Whether two files hold the same bytes.
bool SameContent(const std::string& a, const std::string& b) {
    std::error_code error;
    const auto size = fs::file_size(a, error);
    if (error || size != fs::file_size(b, error) || error) {
        return false;
    }
    std::ifstream first(a, std::ios::binary);
    std::ifstream second(b, std::ios::binary);
    std::vector<char> x(64 * 1024);
    std::vector<char> y(x.size());
    while (first && second) {
        first.read(x.data(), static_cast<std::streamsize>(x.size()));
        second.read(y.data(), static_cast<std::streamsize>(y.size()));
        if (first.gcount() != second.gcount() ||
            !std::equal(x.begin(), x.begin() + first.gcount(), y.begin())) {
            return false;
        }
    }
    return first.eof() && second.eof();
}

// "app.lic", then "app (2).lic", "app (3).lic", ...
std::string NumberedName(const std::string& name, int number) {
    if (number == 1) {
        return name;
    }
    const fs::path path(name);
    return path.stem().string() + " (" + std::to_string(number) + ")" + path.extension().string();
}

constexpr const char* kPartPrefix = ".copy-";
constexpr const char* kPartSuffix = ".part";

// Copies in progress that a program ended part way left behind. Only old ones
// go: a copy of another program still running is recent.
void RemoveAbandonedCopies() {
    const auto before = fs::file_time_type::clock::now() - std::chrono::hours(1);
    std::error_code error;
    for (fs::directory_iterator it(AttachmentFolder(), error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        const bool part = name.rfind(kPartPrefix, 0) == 0 && name.size() > 11 &&
                          name.compare(name.size() - 5, 5, kPartSuffix) == 0;
        std::error_code ignored;
        if (part && it->is_regular_file(ignored) && it->last_write_time(ignored) < before) {
            fs::remove(it->path(), ignored);
        }
    }
}

// Copies the whole file to `destination` through a new private temporary in
// the folder (short whatever the file's own name, and hidden, so no record can
// name it): the copy gets its final name only when it is complete and on the
// disk, so a copy that fails or is cut off never stands under a name a record
// may hold. 0, or the error number after the partial copy has been deleted.
int CopyWhole(const std::string& source, const std::string& destination) {
    errno = 0;
    std::ifstream in(source, std::ios::binary);
    if (!in) {
        return LastErrorNumber();
    }
    SafeFileWriter out(destination);
    out.UseTemporaryName(kPartPrefix, kPartSuffix);
    if (!out.Open()) {
        return out.ErrorNumber();
    }
    std::vector<char> buffer(64 * 1024);
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const std::string_view chunk(buffer.data(), static_cast<std::size_t>(in.gcount()));
        if (!out.Write(chunk)) {
            return out.ErrorNumber();
        }
    }
    if (!in.eof() || in.bad()) {
        return LastErrorNumber();
    }
    return out.Commit() ? 0 : out.ErrorNumber();
}

// Copies the chosen file into the attachment folder under a free name, or finds
// its existing copy. The name the record is to keep, or empty (after telling the
// user) when no copy could be made; `made` is true for a new copy.
std::string CopyIntoFolder(const std::string& source, const std::string& name, bool& made) {
    made = false;
    std::string destination = CopyPath(name);
    for (int number = 1; number < 10000; ++number) {
        const std::string candidate = NumberedName(name, number);
        destination = CopyPath(candidate);
        std::error_code error;
        const auto status = fs::symlink_status(destination, error);
        if (!fs::exists(status)) {
            const int failure = CopyWhole(source, destination);
            if (failure != 0) {
                ReportCopyFailure(destination, failure);
                return "";
            }
            made = true;
            return candidate;
        }
        if (fs::is_regular_file(status) && SameContent(source, destination)) {
            return candidate;  // the same file attached again
        }
    }
    ReportCopyFailure(destination, static_cast<int>(std::errc::file_exists));
    return "";
}

// Whether a file was chosen for this kind that the box still names.
bool NewlyChosen(AttachmentKind kind, const std::string& name) {
    const std::string& source = chosenPath[Index(kind)];
    return !source.empty() && !name.empty() && TrimBlanks(FileNameOf(source)) == name;
}

// The box shows the name the record keeps; that is not an edit of the record.
void ShowKeptName(AttachmentKind kind, const std::string& name) {
    const int box = Info(kind).nameBox;
    if (EZ_GETTEXT(kMainForm, box) != name) {
        const long long unsaved = EZ_GETUSERDATA(kMainForm, mainslot::kUnsaved);
        EZ_SETUSERDATA(kMainForm, mainslot::kUnsaved, -8);
        EZ_SETTEXT(kMainForm, box, name);
        EZ_SETUSERDATA(kMainForm, mainslot::kUnsaved, unsaved);
    }
}

// Copies the chosen file of one kind when the box still names it; `name` becomes
// the name the record keeps.
void StoreOne(AttachmentKind kind, std::string& name, const std::string& previous,
              std::vector<std::string>& made) {
    if (!NewlyChosen(kind, name)) {
        return;
    }
    bool newCopy = false;
    const std::string kept = CopyIntoFolder(chosenPath[Index(kind)], name, newCopy);
    chosenPath[Index(kind)].clear();
    name = kept.empty() ? previous : kept;
    if (newCopy) {
        made.push_back(CopyPath(kept));
    }
    ShowKeptName(kind, name);
}

// No copy can be made: the record keeps the names it had.
void KeepPreviousName(AttachmentKind kind, std::string& name, const std::string& previous) {
    if (!NewlyChosen(kind, name)) {
        return;
    }
    chosenPath[Index(kind)].clear();
    name = previous;
    ShowKeptName(kind, name);
}

// Whether a record other than `id` names this copy. A count that cannot be read
// counts as named: the copy is then kept.
bool OtherRecordNames(const std::string& name, long long id) {
    const int set = slGetUnusedSetNumber();
    const std::string statement =
        "SELECT count(*) AS n FROM licenses WHERE SWID <> ? AND "
        "(LicenseFileName = ? OR InstallFileName = ?)";
    bool named = true;
    if (slSelBind(statement, set,
                  {slBuildBindDat(std::to_string(id)), slBuildBindDat(name), slBuildBindDat(name)},
                  "E") == 0 &&
        slGetRow(set)) {
        named = slFN("n", set) != "0";
    }
    slCloseSet(set);
    return named;
}

// Sets the kind's name column of the record; false after reporting the failure.
bool WriteName(const char* column, long long id, const std::string& name) {
    const std::string statement =
        std::string("UPDATE licenses SET ") + column + " = ? WHERE SWID = ?";
    if (slExeBind(statement, {slBuildBindDat(name), slBuildBindDat(std::to_string(id))}, "E") !=
        0) {
        ReportSqlError(statement);
        return false;
    }
    return true;
}

// The row's column values for the shown record, or false when it cannot be read.
bool ReadShownRecord(long long id, std::string& title, std::string& name, std::string& installBlob,
                     const char* nameColumn) {
    const int set = slGetUnusedSetNumber();
    const bool ok =
        slSel("SELECT * FROM licenses WHERE swid = '" + std::to_string(id) + "'", set, "CE") == 0 &&
        slGetRow(set);
    if (ok) {
        title = slFN("title", set);
        name = slFN(nameColumn, set);
        installBlob = slFN("InstallFile", set);
    }
    slCloseSet(set);
    return ok;
}
}  // namespace

std::string AttachmentFolder() {
    return App().dataFolder + "files/";
}

void ResetAttachmentState() {
    rememberedFolder[0].clear();
    rememberedFolder[1].clear();
    ForgetChosenAttachments();
}

void ForgetChosenAttachments() {
    chosenPath[0].clear();
    chosenPath[1].clear();
}

void BrowseAttachment(AttachmentKind kind) {
    const KindInfo& info = Info(kind);
    std::string& remembered = rememberedFolder[Index(kind)];
    const std::string start = !remembered.empty() ? remembered
                                                  : IniRead(App().settingsFile, "LASTFOLDER",
                                                            info.folderKey, App().programFolder);
    std::string chosen = EZ_OPENFILE(kMainForm, info.dialogTitle, start, info.filter, "");
    if (chosen.find_first_not_of(' ') == std::string::npos) {
        return;
    }
    remembered = FolderOf(chosen);
    IniWrite(App().settingsFile, "LASTFOLDER", info.folderKey, remembered);
    chosenPath[Index(kind)] = chosen;
    EZ_SETTEXT(kMainForm, info.nameBox, FileNameOf(chosen));
    MarkUnsaved();
}

std::vector<std::string> StoreAttachments(AttachmentNames& names, const AttachmentNames& previous) {
    std::vector<std::string> made;
    const bool anyName =
        !TrimBlanks(EZ_GETTEXT(kMainForm, Info(AttachmentKind::LicenceFile).nameBox)).empty() ||
        !TrimBlanks(EZ_GETTEXT(kMainForm, Info(AttachmentKind::Installer).nameBox)).empty();
    if (!anyName) {
        return made;
    }
    EZ_SETSBTEXT(kMainForm, mainid::kStatusBar, 2, "Saving Files...");
    if (chosenPath[0].empty() && chosenPath[1].empty()) {
        return made;
    }
    if (!EnsureAttachmentFolder()) {
        KeepPreviousName(AttachmentKind::LicenceFile, names.licence, previous.licence);
        KeepPreviousName(AttachmentKind::Installer, names.installer, previous.installer);
        return made;
    }
    RemoveAbandonedCopies();
    StoreOne(AttachmentKind::LicenceFile, names.licence, previous.licence, made);
    StoreOne(AttachmentKind::Installer, names.installer, previous.installer, made);
    return made;
}

void DiscardAttachmentCopies(const std::vector<std::string>& made) {
    for (const std::string& path : made) {
        std::error_code ignored;
        fs::remove(path, ignored);
    }
}

void OpenAttachment(AttachmentKind kind) {
    const long long id = ShownRecord();
    if (id < 1) {
        return;
    }
    const int set = 4;
    slCloseSet(set);
    if (slSel("SELECT * FROM licenses WHERE SWID = '" + std::to_string(id) + "'", set, "CE") != 0) {
        return;
    }
    slGetRow(set);
    const std::string name = FileNameOf(slFN(Info(kind).nameColumn, set));
    slCloseSet(set);
    if (name.empty()) {
        EZ_MSGBOX(kMainForm, Info(kind).noneStored, "File Not Found", "Okay");
        return;
    }
    const std::string path = AttachmentFolder() + name;
    if (IsFile(path)) {
        // Either kind: with nothing on the desktop to open the file, the user
        // is told rather than left wondering.
        if (EZ_SHELLOPEN(path) == EzOpenResult::NoAssociation) {
            EZ_MSGBOX(kMainForm, "There is no program associated with this type",
                      "Unable to Open File", "Okay");
        }
        return;
    }
    EZ_MSGBOX(kMainForm, "Unable to find file: " + path, "File Not Found", "Okay");
}

void RemoveAttachment(AttachmentKind kind) {
    const KindInfo& info = Info(kind);
    const long long id = ShownRecord();
    if (id < 1) {
        return;
    }
    std::string title;
    std::string name;
    std::string installBlob;
    if (!ReadShownRecord(id, title, name, installBlob, info.nameColumn)) {
        return;
    }
    const bool attached =
        !name.empty() || (kind == AttachmentKind::Installer && !installBlob.empty());
    if (!attached) {
        return;
    }
    if (EZ_MSGBOXEX(kMainForm, RemovalQuestion(kind, title), info.removalTitle, {"Yes", "No"}, 0,
                    "C1ER") != 1) {
        return;
    }
    const std::string path = CopyPath(name);
    if (FileNameOf(name).empty() || !IsFile(path)) {
        return;
    }
    // The record lets go of the copy first: a catalogue that cannot be written
    // keeps both the name and the copy.
    if (!WriteName(info.nameColumn, id, "")) {
        return;
    }
    // Copies are shared by name: one that another record names stays.
    if (!OtherRecordNames(name, id)) {
        std::error_code error;
        if (!fs::remove(path, error) || error) {
            WriteName(info.nameColumn, id, name);
            EZ_MSGBOX(kMainForm,
                      "Unable to Delete file:|" + path +
                          "||Error:" + SignedNumberText(error ? error.value() : 0) + " returned",
                      "Failed to Delete", "Okay");
            return;
        }
    }
    // The row is already updated: emptying the box is not an edit of the record.
    const long long unsaved = EZ_GETUSERDATA(kMainForm, mainslot::kUnsaved);
    EZ_SETUSERDATA(kMainForm, mainslot::kUnsaved, -8);
    EZ_SETTEXT(kMainForm, info.nameBox, "");
    EZ_SETUSERDATA(kMainForm, mainslot::kUnsaved, unsaved);
    EZ_SETSBTEXT(kMainForm, mainid::kStatusBar, 2, "File Removed");
}
