#include "attachments/attachments.h"

#include <filesystem>
#include <system_error>

#include "base/app_context.h"
#include "base/ini_file.h"
#include "base/numbers.h"
#include "base/platform_paths.h"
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
    fs::create_directory(folder, error);
    if (!error && fs::is_directory(folder)) {
        return true;
    }
    const int number = error ? error.value() : static_cast<int>(std::errc::not_a_directory);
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

// Copies the chosen file of one kind when the box still names it.
void StoreOne(AttachmentKind kind) {
    std::string& source = chosenPath[Index(kind)];
    const std::string stored = FileNameOf(TrimBlanks(EZ_GETTEXT(kMainForm, Info(kind).nameBox)));
    if (source.empty() || stored.empty() || TrimBlanks(FileNameOf(source)) != stored) {
        return;  // nothing newly chosen for this kind
    }
    // The copy carries the stored (cleaned) name, so open and remove find it.
    const std::string destination = CopyPath(stored);
    std::error_code error;
    if (fs::exists(destination, error)) {
        if (!fs::is_regular_file(destination, error)) {
            ReportCopyFailure(destination, static_cast<int>(std::errc::is_a_directory));
        }
        source.clear();
        return;
    }
    fs::copy_file(source, destination, error);
    if (error) {
        ReportCopyFailure(destination, error.value());
        return;
    }
    source.clear();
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

void StoreAttachments() {
    const bool anyName =
        !TrimBlanks(EZ_GETTEXT(kMainForm, Info(AttachmentKind::LicenceFile).nameBox)).empty() ||
        !TrimBlanks(EZ_GETTEXT(kMainForm, Info(AttachmentKind::Installer).nameBox)).empty();
    if (!anyName) {
        return;
    }
    EZ_SETSBTEXT(kMainForm, mainid::kStatusBar, 2, "Saving Files...");
    if (chosenPath[0].empty() && chosenPath[1].empty()) {
        return;
    }
    if (!EnsureAttachmentFolder()) {
        return;
    }
    StoreOne(AttachmentKind::LicenceFile);
    StoreOne(AttachmentKind::Installer);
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
    std::error_code error;
    if (!fs::remove(path, error) || error) {
        EZ_MSGBOX(kMainForm,
                  "Unable to Delete file:|" + path +
                      "||Error:" + SignedNumberText(error ? error.value() : 0) + " returned",
                  "Failed to Delete", "Okay");
        return;
    }
    slExe(std::string("UPDATE licenses SET ") + info.nameColumn + " = '' WHERE SWID = '" +
          std::to_string(id) + "'");
    // The row is already updated: emptying the box is not an edit of the record.
    const long long unsaved = EZ_GETUSERDATA(kMainForm, mainslot::kUnsaved);
    EZ_SETUSERDATA(kMainForm, mainslot::kUnsaved, -8);
    EZ_SETTEXT(kMainForm, info.nameBox, "");
    EZ_SETUSERDATA(kMainForm, mainslot::kUnsaved, unsaved);
    EZ_SETSBTEXT(kMainForm, mainid::kStatusBar, 2, "File Removed");
}
