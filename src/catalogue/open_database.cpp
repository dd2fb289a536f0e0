#include "catalogue/open_database.h"

#include <filesystem>
#include <system_error>

#include "base/app_context.h"
#include "base/last_database.h"
#include "base/numbers.h"
#include "base/platform_paths.h"
#include "base/sql_error_log.h"
#include "catalogue/detail_lists.h"
#include "catalogue/detail_view.h"
#include "catalogue/expiry_watch.h"
#include "catalogue/licence_list.h"
#include "catalogue/main_window.h"
#include "catalogue/save_record.h"
#include "catalogue/writable_check.h"
#include "db/catalogue_file.h"
#include "db/engine/sl.h"
#include "db/schema.h"
#include "db/settings_row.h"
#include "protection/code_cipher.h"
#include "protection/login.h"
#include "protection/password_session.h"
#include "protection/protection_stamp.h"
#include "ui/ez.h"
#include "ui/ez_dialogs.h"

namespace {
constexpr const char* kFilter = "SQLite Database|*.db*";

// The open catalogue is closed before a chosen file has been accepted. When the
// user gives up after a refused file, the previous catalogue is opened again, so
// the current database path always names the open database.
class PreviousCatalogue {
  public:
    PreviousCatalogue() : path_(App().currentDatabase) {}

    void Close() {
        slClose();
        closed_ = true;
    }

    void RestoreIfClosed() {
        if (!closed_) {
            return;
        }
        slClose();
        if (path_.empty() || slOpen(path_, "E") != 0) {
            App().currentDatabase.clear();
            EZ_SETSBTEXT(kMainForm, mainid::kStatusBar, 3, "");
            return;
        }
        FillLicenceList();
    }

  private:
    std::string path_;
    bool closed_ = false;
};

void ClearListPage() {
    EZ_SELTAB(kMainForm, mainid::kTabs, 1);
    EZ_CLEAR(kMainForm, mainid::kLicenceList);
}

void ShowCannotOpen() {
    EZ_MSGBOX(kMainForm,
              "The selected file could not be opened as a database:|" + slGetError() + "{!}",
              "Unable to Open Database", "Okay");
}

// The program ends: the main window goes without asking about unsaved changes.
void EndProgram() {
    ReleaseCryptography();
    EZ_SETUSERDATA(kMainForm, mainslot::kUnsaved, 0);
    EZ_UNLOADFORM(kMainForm);
}

// The password of the catalogue just loaded, asked for when it has one. A
// refused login ends the program before anything of that catalogue is shown
// or remembered.
bool LoginAccepted() {
    if (LoginToLoadedCatalogue() != kLoginGivenUp) {
        TakeProtectionStamp();
        return true;
    }
    TellWhyLoginEndsProgram();
    slClose();
    EndProgram();
    return false;
}

// What both commands do once the new catalogue is open, its settings loaded
// and its login passed.
void ShowNewCatalogue() {
    // Nothing of the previous catalogue's record stays on the pages.
    ClearDetailView();
    EZ_SELTAB(kMainForm, mainid::kTabs, 1);
    RememberCurrentDatabase();
    CheckOpenedCatalogue();
    EZ_SETUSERDATA(kMainForm, mainslot::kUnsaved, 0);
    EZ_SETUSERDATA(kMainForm, mainslot::kShownRecord, 0);
    // The filter, category and payment boxes must list this catalogue's entries,
    // not the last one's. Selecting "{All}" refreshes the list.
    ForgetReportedDamage();
    FillCategoryAndPaymentLists();
    EZ_SELECTITEM(kMainForm, mainid::kCategoryFilter, 0);
    FillKeyCodeTypeCombos();
    ShowExpiryNotice();
}

// Deletes the file standing at the chosen name. False, after telling the user,
// when something stays there: a file that cannot be deleted, or a folder.
bool ClearChosenName(const std::string& path) {
    std::error_code error;
    const auto status = std::filesystem::symlink_status(path, error);
    if (!std::filesystem::exists(status)) {
        return true;
    }
    if (std::filesystem::is_directory(status)) {
        error = std::make_error_code(std::errc::is_a_directory);
    } else {
        std::filesystem::remove(path, error);
    }
    if (error) {
        EZ_MSGBOX(kMainForm, error.message() + "{!}", "Cannot Delete Selected File", "Okay");
        return false;
    }
    return true;
}
}  // namespace

void TellWhyLoginEndsProgram() {
    // Cancel needs no word; wrong passwords do, or the program seems to crash.
    if (FailedLogins() <= 2) {
        return;
    }
    EZ_MSGBOX("",
              "The password was given wrong three times, so the program ends now.|The codes of "
              "the catalogue stay protected; start the program again to try once more.{!}",
              "Wrong Password", "Okay");
}

int RequireOpenDatabase() {
    if (!App().currentDatabase.empty()) {
        return 0;
    }
    EZ_MSGBOX(kMainForm,
              "There is no database open!|Please Select 'Open' or 'New' from the File Menu "
              "First{S}",
              "No Database Open", "Okay");
    return -1;
}

void OpenDatabaseCommand() {
    if (GuardUnsavedChanges() != 0) {
        return;  // the edits stay, and so does the open catalogue
    }
    const std::string start =
        App().settings.dbFolder.empty() ? App().dataFolder : App().settings.dbFolder;
    PreviousCatalogue previous;
    std::string chosen;
    for (;;) {
        chosen = EZ_OPENFILE(kMainForm, "Open an Existing Database", start, kFilter, "Z");
        if (chosen.empty()) {
            previous.RestoreIfClosed();
            return;
        }
        ClearListPage();
        previous.Close();
        const CatalogueOpen opened = OpenCatalogueFile(chosen);
        if (opened == CatalogueOpen::CannotOpen) {
            ShowCannotOpen();
            continue;
        }
        if (opened == CatalogueOpen::NotACatalogue) {
            EZ_MSGBOX(kMainForm, "This database does not contain the proper tables{!}",
                      "Incorrect File Type", "Okay");
            continue;
        }
        break;
    }
    App().dataFolder = FolderOf(chosen);
    App().currentDatabase = chosen;

    const std::string settingsSql = "SELECT * FROM system WHERE id=1";
    slCloseSet(5);
    if (slSel(settingsSql, 5, "CE") != 0) {
        ReportSqlError(settingsSql);
        EndProgram();
        return;
    }
    LoadSettingsRow(false);
    if (LoginAccepted()) {
        ShowNewCatalogue();
    }
}

void NewDatabaseCommand() {
    if (GuardUnsavedChanges() != 0) {
        return;
    }
    PreviousCatalogue previous;
    std::string chosen;
    for (;;) {
        chosen = EZ_SAVEFILE(kMainForm, "Create New Database", App().dataFolder, "", kFilter,
                             ".db3", "PZ");
        if (chosen.empty()) {
            previous.RestoreIfClosed();
            return;
        }
        ClearListPage();
        previous.Close();
        if (!ClearChosenName(chosen)) {
            continue;
        }
        if (slOpen(chosen, "CE") == 0) {
            break;
        }
        EZ_MSGBOX(kMainForm, slGetError() + "{S}", "Invalid Database File", "Okay");
    }

    EZ_SETSBTEXT(kMainForm, mainid::kStatusBar, 1, "Creating Database and Tables ....");
    EZ_DISABLE(kMainForm, 0);
    const int created = CreateSchema();
    EZ_ENABLE(kMainForm, 0);
    if (created != 0) {
        ReportSqlError(SignedNumberText(created));
        EndProgram();
        return;
    }
    App().dataFolder = FolderOf(chosen);
    App().currentDatabase = chosen;
    slCloseSet(5);
    slSel("SELECT * FROM system WHERE id = '1'", 5);
    LoadSettingsRow(false);
    if (LoginAccepted()) {
        ShowNewCatalogue();
    }
}

void ReopenCatalogue(const std::string& path) {
    ClearListPage();
    slClose();
    if (OpenCatalogueFile(path) != CatalogueOpen::Opened) {
        ShowCannotOpen();
        App().currentDatabase.clear();
        EZ_SETSBTEXT(kMainForm, mainid::kStatusBar, 3, "");
        return;
    }
    App().dataFolder = FolderOf(path);
    App().currentDatabase = path;
    const std::string settingsSql = "SELECT * FROM system WHERE id=1";
    slCloseSet(5);
    if (slSel(settingsSql, 5, "CE") != 0) {
        ReportSqlError(settingsSql);
        EndProgram();
        return;
    }
    LoadSettingsRow(false);
    if (LoginAccepted()) {
        ShowNewCatalogue();
    }
}
