#include "shell/startup.h"

#include <filesystem>
#include <system_error>

#include "shell/form_registry.h"
#include "shell/single_instance.h"

#include "base/app_context.h"
#include "base/dates.h"
#include "base/file_places.h"
#include "base/ini_file.h"
#include "base/last_database.h"
#include "base/numbers.h"
#include "base/platform_paths.h"
#include "base/safe_file.h"
#include "catalogue/expiry_watch.h"
#include "catalogue/licence_list.h"
#include "catalogue/main_window.h"
#include "catalogue/open_database.h"
#include "catalogue/writable_check.h"
#include "db/backup.h"
#include "db/catalogue_file.h"
#include "db/engine/sl.h"
#include "db/schema.h"
#include "db/settings_row.h"
#include "protection/code_cipher.h"
#include "protection/login.h"
#include "protection/password_session.h"
#include "protection/protection_stamp.h"
#include "shell/form_registry.h"
#include "shell/start_marker.h"
#include "ui/ez.h"
#include "ui/ez_dialogs.h"

namespace {
constexpr const char* kSettingsRowSql = "SELECT * FROM system WHERE id=1";

// Set by each start: it ended with a fatal message.
bool startFailed = false;
// Set by each start: it noted the catalogue it opens (see start_marker.h).
bool startMarked = false;

void DefineToolkitDefaults() {
    EZ_SETIMAGEFOLDER("Graphics");
    EZ_DEFFONT(6, "Verdana", 10, " L+V");
    EZ_DEFFONT(7, "Verdana", 10, " BV");
    EZ_DEFFONT(8, "Times New Roman", 10, "V");
    EZ_DEFFONT(9, "Modern", 10, "V");
    EZ_DEFSYSCOLOR(32, 4);
    EZ_DEFSYSCOLOR(33, 5);
    EZ_DEFSYSCOLOR(34, 15);
    EZ_DEFSYSCOLOR(35, 24);
    const int rgb[8][3] = {{255, 111, 185}, {159, 171, 20}, {255, 167, 71},  {207, 170, 210},
                           {227, 213, 28},  {67, 137, 188}, {183, 106, 108}, {137, 68, 221}};
    for (int i = 0; i < 8; ++i) {
        EZ_DEFCOLORL(36 + i, rgb[i][0], rgb[i][1], rgb[i][2]);
    }
}

// A remembered file that is a database but not a catalogue (or an empty file) is
// left as it is; the user is told which file it was.
void TellNotACatalogue(const std::string& file) {
    EZ_MSGBOX("",
              "The last catalogue used, " + file +
                  ", is not a catalogue of this program.|The default catalogue is opened "
                  "instead; the file is left as it is.{!}",
              "Catalogue Not Opened", "Okay");
}

// The last catalogue is used only when it still opens and holds the catalogue's
// tables.
std::string DefaultCatalogue() {
    return App().dataFolder + "Korvane.db3";
}

// Whether the two paths name one file (both existing).
bool SameFile(const std::string& one, const std::string& other) {
    std::error_code error;
    return std::filesystem::equivalent(one, other, error) && !error;
}

void TryLastDatabase() {
    const std::string last = IniRead(App().settingsFile, "LASTDB", "DB", "");
    if (last.empty() || !FileExists(last)) {
        return;
    }
    // The default catalogue is opened (or created again) by the start itself:
    // a file that is not a catalogue is neither passed over nor said to be.
    if (SameFile(last, DefaultCatalogue())) {
        return;
    }
    const CatalogueOpen opened = OpenCatalogueFile(last);
    slClose();
    if (opened == CatalogueOpen::Opened) {
        App().currentDatabase = last;
        App().dataFolder = FolderOf(last);
    } else if (opened == CatalogueOpen::NotACatalogue) {
        TellNotACatalogue(last);
    }
}

// The catalogue named on the command line, opened instead of the last one
// when it is a catalogue; otherwise the user is told and the start goes on as
// usual.
std::string requestedCatalogue;

void TryRequestedCatalogue() {
    const std::string file = requestedCatalogue;
    if (file.empty()) {
        return;
    }
    if (!FileExists(file)) {
        EZ_MSGBOX("",
                  "The catalogue " + file +
                      " cannot be found.|The last catalogue used is opened instead.{!}",
                  "Catalogue Not Opened", "Okay");
        return;
    }
    const CatalogueOpen opened = OpenCatalogueFile(file);
    slClose();
    if (opened == CatalogueOpen::Opened) {
        App().currentDatabase = file;
        App().dataFolder = FolderOf(file);
    } else {
        EZ_MSGBOX("",
                  file +
                      " is not a catalogue of this program.|The last catalogue used is "
                      "opened instead; the file is left as it is.{!}",
                  "Catalogue Not Opened", "Okay");
    }
}

// A file without any table is what a first start cut off while it created the
// catalogue leaves (the creation is one transaction): it is created again.
bool HoldsNoTable() {
    const int set = slGetUnusedSetNumber();
    const bool none = slSel("SELECT name FROM sqlite_master LIMIT 1", set, "E") == 0 &&
                      !slGetRow(set) && slSetFailure(set) == 0;
    slCloseSet(set);
    return none;
}

// A catalogue that made the last start die is opened again only when the user
// says so; otherwise the default catalogue is opened instead, and when it was
// the default catalogue the start ends. False when the start is to end.
bool AgreeToOpenAfterDiedStart(const std::string& defaultFolder) {
    AppContext& app = App();
    if (CatalogueOfDiedStart(app.settingsFile) != app.currentDatabase) {
        return true;
    }
    const int answer = EZ_MSGBOX("",
                                 "The last start of the program ended while it opened the "
                                 "catalogue|" +
                                     app.currentDatabase + "||Open it again?{?}",
                                 "Catalogue Not Opened Last Time", "YN");
    if (answer == 1) {
        return true;
    }
    if (app.currentDatabase == defaultFolder + "Korvane.db3") {
        return false;  // the note stays: the next start asks again
    }
    app.dataFolder = defaultFolder;
    app.currentDatabase = DefaultCatalogue();
    return AgreeToOpenAfterDiedStart(defaultFolder);
}

// A restore cut off after it began to move the backup into place is finished
// before the catalogue is opened; the catalogue as it was is kept in its
// backup folder either way.
void FinishRestoreBeforeOpening() {
    std::string reason;
    if (FinishInterruptedRestore(App().currentDatabase, App().dataFolder + "files", reason) != 0) {
        EZ_MSGBOX("", "An unfinished restore of a backup could not be finished:|" + reason + "{!}",
                  "Restore Not Finished", "Okay");
    }
}

int OpenOrCreateCurrentDatabase() {
    if (FileExists(App().currentDatabase)) {
        const int opened = slOpen(App().currentDatabase, "E0");
        return opened != 0 || !HoldsNoTable() ? opened : CreateSchema();
    }
    const int opened = slOpen(App().currentDatabase, "CE0");
    return opened != 0 ? opened : CreateSchema();
}
}  // namespace

void ShowFatalMessage(const std::string& text) {
    EZ_MSGBOX("", text, "Un-Recoverable Error: " + ProgramTitle(), "Okay");
}

int InitSession() {
    AppContext& app = App();
    app.startDate = DateToYmd("");
    app.programFolder = EZ_APPPATH();
    app.currentDatabase.clear();
    app.dataFolder.clear();
    app.settingsFile.clear();

    const FilePlaces places = FindFilePlaces(app.programFolder, app.programName);
    app.settingsFile = places.settingsFile;
    if (app.settingsFile.empty()) {
        ShowFatalMessage(
            "ERROR! This program is not able to write to any location on this "
            "computer||Processing Cannot Continue{i}");
        return -1;
    }

    app.dataFolder = places.dataFolder;
    if (app.dataFolder.empty() || !EnsurePrivateFolders(app.dataFolder)) {
        ShowFatalMessage(
            "ERROR! This program is not able to Create the Data Folder on this "
            "computer||Processing Cannot Continue{i}");
        return -1;
    }

    TryRequestedCatalogue();
    if (app.currentDatabase.empty()) {
        TryLastDatabase();
    }
    if (app.currentDatabase.empty()) {
        app.currentDatabase = DefaultCatalogue();
    }
    if (!AgreeToOpenAfterDiedStart(places.dataFolder)) {
        ShowFatalMessage("The catalogue " + app.currentDatabase +
                         " was not opened.||Processing Cannot Continue{i}");
        return -1;
    }
    MarkStartOn(app.settingsFile, app.currentDatabase);
    startMarked = true;
    FinishRestoreBeforeOpening();

    const int opened = OpenOrCreateCurrentDatabase();
    if (opened != 0) {
        // The file is named, with the engine's reason, so the user can see
        // what stands there (a folder, a pipe, a link that leads nowhere).
        const std::string reason = opened > 0 ? "|" + slGetError() : "";
        ShowFatalMessage("ERROR! Unable to Open the Database!|" + app.currentDatabase + reason +
                         "||Processing Cannot Continue. (Error=" + SignedNumberText(opened) +
                         "){i}");
        return -1;
    }

    slCloseSet(5);
    const int selected = slSel(kSettingsRowSql, 5, "CE");
    if (selected != 0) {
        ShowFatalMessage("ERROR! Unable to Access Database Tables in|" + app.currentDatabase +
                         "||Processing Cannot Continue. (Error=" + SignedNumberText(selected) +
                         "){i}");
        return -1;
    }
    LoadSettingsRow(true);
    if (LoginToLoadedCatalogue() == kLoginGivenUp) {
        TellWhyLoginEndsProgram();
        return 0;  // the program ends; the settings file is left as it was
    }
    TakeProtectionStamp();

    RememberCurrentDatabase();
    return 0;
}

void StartUp() {
    StartUpOn(CatalogueOnCommandLine());
}

void StartUpOn(const std::string& catalogue) {
    // A program already running opens the file (or comes forward) instead.
    requestedCatalogue = catalogue;
    if (HandedToRunningProgram(requestedCatalogue)) {
        startFailed = false;
        return;
    }
    InstallFormCreators();
    InstallMainMenuHandlers();
    DefineToolkitDefaults();
    InitialiseCryptography();
    startMarked = false;
    const int result = InitSession();
    startFailed = result != 0;
    if (startMarked && (result != 0 || App().loginResult == kLoginGivenUp)) {
        ClearStartMarker(App().settingsFile);  // ended with a word, not a crash
    }
    if (result != 0) {
        // The fatal message has been shown; no window is built for a failed start.
        ReleaseCryptography();
        return;
    }
    if (App().loginResult == kLoginGivenUp) {
        // No window is built for a catalogue whose password was not given.
        ReleaseCryptography();
        slClose();
        return;
    }
    // The window is shown first; a long list is read once it is up, in slices
    // between which the window takes input.
    HoldListRefreshes(true);
    CreateMainWindow("");
    EZ_DOEVENTS(255);
    const auto finishStart = [settingsFile =
                                  App().settingsFile](const std::optional<ExpiryCounts>& expiries) {
        // The window is up and its list drawn: this catalogue does not kill a start.
        ClearStartMarker(settingsFile);
        ShowExpiryNotice(expiries);
    };
    const bool listedLater = ReleaseListRefreshesInSlices(finishStart);
    if (EZ_ISFORM(kLoginForm)) {
        EZ_UNLOADFORM(kLoginForm);
    }
    EZ_SETTEXT("MAIN", 0, ProgramTitle());
    EZ_SETUSERDATA("MAIN", 1, 0);
    EZ_SETUSERDATA("MAIN", 2, 0);
    CheckOpenedCatalogue();
    if (!listedLater) {
        finishStart(std::nullopt);
    }
    if (App().settings.StartMin == 1) {
        EZ_MINIMIZEFORM("MAIN");
    }
    ListenForLaterStarts();
}

int RunProgram(int argc, char** argv) {
    const int status = EZ_GUIRUN(StartUp, FormDesign, FormEvents, argc, argv);
    StopListeningForLaterStarts();
    if (!startFailed && !App().settingsFile.empty()) {
        // Quit before a long list was read whole: the start did not die either.
        ClearStartMarker(App().settingsFile);
    }
    return startFailed ? 1 : status;
}
