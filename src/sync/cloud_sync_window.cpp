/*
 * Runs the "CLOUDSYNC" window and the sync it starts. The window's list shows the open catalogue,
 * the `.db3` files beside it and, after log-in, the catalogues the server keeps. The chosen ones
 * are saved under SYNC/KEEP in the settings file. Sync passes the open catalogue to
 * SyncOpenCatalogue directly. Each other chosen catalogue is synced by turning the engine to its
 * file and back again. A process-wide Session holds the log-in and its password in memory. The
 * lock steps at the end empty that session and the password box, and a flag carries over whether
 * the status bar should ask for the password again.
 */
#include "sync/cloud_sync_window.h"

#include <filesystem>
#include <optional>
#include <set>
#include <system_error>
#include <vector>

#include "base/app_context.h"
#include "base/ini_file.h"
#include "base/machine_name.h"
#include "catalogue/catalogue_lock.h"
#include "catalogue/detail_view.h"
#include "catalogue/licence_list.h"
#include "catalogue/page_record.h"
#include "db/engine/sl.h"
#include "db/schema.h"
#include "mainform/main_form.h"
#include "preferences/server_settings.h"
#include "protection/derived_key.h"
#include "protection/password_session.h"
#include "sync/cloud_sync_form.h"
#include "ui/ez.h"
#include "ui/ez_dialogs.h"

namespace {
constexpr const char* kSection = "SYNC";
constexpr const char* kKeepKey = "KEEP";
constexpr const char* kTitle = "Sync To Cloud";

// One per process, through TheSession(); log-out, ResetCloudSyncSession and the lock all replace
// it with a fresh Session.
struct Session {
    bool loggedIn = false;
    std::string password;            // the server password of this session, in memory only
    // Names from here reach the list only after UsableFileName passes them, because a chosen one
    // becomes a file path in SyncOtherCatalogue.
    std::set<std::string> onServer;  // the catalogues the server keeps, read at log-in
};

Session& TheSession() {
    static Session session;
    return session;
}

std::string Text(int id) {
    return EZ_GETTEXT(kCloudSyncForm, id);
}

void Status(const std::string& text) {
    EZ_SETSBTEXT(kCloudSyncForm, syncid::kStatusBar, 1, text);
}

// Whether a catalogue's name can name a file beside the open one: a name
// read from the server never reaches another folder.
bool UsableFileName(const std::string& name) {
    // The literal is built with length 3 so that it holds a NUL as well as both separators, and a
    // name containing any of these three is refused.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

// The catalogues the list offers: the open one, the others beside it, and
// those the server keeps (once logged in).
std::vector<std::string> CatalogueNames() {
    // A set, so a name that is both on the server and beside the open file appears once, and the
    // list comes out sorted.
    std::set<std::string> names;
    for (const std::string& name : TheSession().onServer) {
        if (UsableFileName(name)) {
            names.insert(name);
        }
    }
    const std::string& open = App().currentDatabase;
    if (!open.empty()) {
        names.insert(CatalogueSyncName(open));
        std::error_code error;
        const auto folder = std::filesystem::path(open).parent_path();
        // Given an error_code, an unreadable folder yields no entries instead of throwing, and the
        // list then holds only the open catalogue and the server's names.
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            if (entry.path().extension() == ".db3") {
                names.insert(entry.path().stem().string());
            }
        }
    }
    return {names.begin(), names.end()};
}

std::set<std::string> KeptNames() {
    // This is read with a sentinel default, and getting that sentinel back is taken as "nothing
    // chosen yet". A saved empty string instead means the user chose none.
    const std::string saved = IniRead(App().settingsFile, kSection, kKeepKey, "\x01");
    std::set<std::string> kept;
    if (saved == "\x01") {
        // Nothing chosen yet: the open catalogue.
        if (!App().currentDatabase.empty()) {
            kept.insert(CatalogueSyncName(App().currentDatabase));
        }
        return kept;
    }
    // Splits on '|' and drops empty pieces. For example, "a|b||c" gives {a, b, c}, and "" runs
    // once with an empty piece and gives the empty set.
    std::size_t from = 0;
    while (from <= saved.size()) {
        const auto bar = saved.find('|', from);
        const std::string name =
            saved.substr(from, bar == std::string::npos ? std::string::npos : bar - from);
        if (!name.empty()) {
            kept.insert(name);
        }
        if (bar == std::string::npos) {
            break;
        }
        from = bar + 1;
    }
    return kept;
}

// Rebuilds the whole list from CatalogueNames, so marks survive only for names passed in `kept`.
// The row data counts up from 1.
void FillList(const std::set<std::string>& kept) {
    EZ_CLEAR(kCloudSyncForm, syncid::kDatabases);
    long long number = 0;
    for (const std::string& name : CatalogueNames()) {
        EZ_LVADDROW(kCloudSyncForm, syncid::kDatabases,
                    {kept.count(name) != 0 ? "Yes" : "No", name}, ++number);
    }
}

// The list itself is the working copy of the choices between Save calls: column 0 holds the
// "Yes"/"No" mark and column 1 the name.
std::set<std::string> ListedKept() {
    std::set<std::string> kept;
    const int rows = EZ_LVROWCOUNT(kCloudSyncForm, syncid::kDatabases);
    for (int row = 0; row < rows; ++row) {
        if (EZ_LVGETCELL(kCloudSyncForm, syncid::kDatabases, row, 0) == "Yes") {
            kept.insert(EZ_LVGETCELL(kCloudSyncForm, syncid::kDatabases, row, 1));
        }
    }
    return kept;
}

std::string Password() {
    const std::string typed = Text(syncid::kPassword);
    // An empty box falls back to the password kept from this session's log-in, so Sync still works
    // after the box was cleared on reload.
    return typed.empty() ? TheSession().password : typed;
}

void LogInOrOut() {
    Session& session = TheSession();
    if (session.loggedIn) {
        // Log-out forgets the server's catalogue names and the kept password together. The list
        // keeps any server-only rows until it is next filled.
        session = Session{};
        EZ_SETTEXT(kCloudSyncForm, syncid::kPassword, "");
        Status("Logged out");
        return;
    }
    const pg::Settings settings = ServerConnectionSettings(
        App().settings.ServerName, App().settings.Port, Text(syncid::kEmail), Password());
    std::string words;
    if (App().settings.ServerName.empty()) {
        words = "No server is named: set it in Preferences, Database Server Settings.";
    } else if (TestServerConnection(settings, words)) {
        session.loggedIn = true;
        session.password = settings.password;
        std::vector<std::string> names;
        std::string failure;
        if (ServerCatalogueNames(settings, names, failure)) {
            session.onServer = {names.begin(), names.end()};
            FillList(ListedKept());
            Status("Logged in as " + settings.login);
        } else {
            Status("Logged in as " + settings.login +
                   "; the server's catalogues could not be "
                   "read: " +
                   failure);
        }
        return;
    }
    Status("Not logged in");
    EZ_MSGBOX(kCloudSyncForm, words + "{!}", kTitle, "Ok");
}

void Save() {
    std::string joined;
    for (const std::string& name : ListedKept()) {
        joined += (joined.empty() ? "" : "|") + name;
    }
    // The INI choices are written even when no catalogue is open. The account goes into the
    // settings row (ID 1) only while one is.
    IniWrite(App().settingsFile, kSection, kKeepKey, joined);
    // The account goes into the settings row, as Preferences keeps it.
    if (slIsOpen() != 0) {
        SystemSettings& settings = App().settings;
        settings.LoginID = Text(syncid::kEmail);
        // Stores what is typed in the box now, not the session's kept password.
        settings.ServerPW = ServerPasswordStored(Text(syncid::kPassword));
        if (slExeBind("UPDATE system SET LoginID = ?, ServerPW = ? WHERE ID = 1",
                      {slBuildBindDat(settings.LoginID), slBuildBindDat(settings.ServerPW)},
                      "E") != 0) {
            EZ_MSGBOX(kCloudSyncForm, "The account could not be saved: " + slGetError() + "{!}",
                      kTitle, "Ok");
            return;
        }
    }
    Status("Saved");
}

// The record open on the detail page shows what the sync left in the
// catalogue. A page with unsaved edits keeps them: its save then finds the
// record changed elsewhere and asks, as for any other change made meanwhile.
void ShowSyncedRecord() {
    const long long swid = EZ_GETUSERDATA(kMainForm, mainslot::kShownRecord);
    // Nothing to refresh when no record is shown. A page with unsaved edits, or a locked
    // catalogue, is left untouched.
    if (swid < 1 || EZ_GETUSERDATA(kMainForm, mainslot::kUnsaved) != 0 || CatalogueLocked()) {
        return;
    }
    const std::optional<StoredRow> now = ReadStoredRow(swid);
    // nullopt means the row could not be read, and the page is left as it was. An empty row means
    // the sync deleted the record.
    if (!now) {
        return;
    }
    if (now->empty()) {
        ClearDetailView();
    } else if (*now != ShownPageRecord().stored) {
        LoadLicenceRecord(swid);
    }
}

// A catalogue other than the open one, synced through its own file beside
// the open one: the engine turns to that file for the sync and back to the
// open one afterwards. A file under a password other than the open
// catalogue's is not synced here (this program does not have its password):
// the result says so.
struct OtherSync {
    bool ok = false;
    bool notSynced = false;  // under a password this program does not have
    bool conflicts = false;
    std::string words;
};

OtherSync SyncOtherCatalogue(const std::string& name, const std::string& openProtection) {
    const std::string open = App().currentDatabase;
    const std::filesystem::path path = std::filesystem::path(open).parent_path() / (name + ".db3");
    OtherSync outcome;
    std::error_code error;
    // Checked before the engine closes anything. `fresh` decides both whether a schema is made and
    // whether the file is removed again on failure.
    const bool fresh = !std::filesystem::exists(path, error);
    if (!UsableFileName(name)) {
        outcome.words = "the name cannot be a file name here; it was not synced.";
        return outcome;
    }
    // From here on the open catalogue is closed. Every branch falls through to the reopen below,
    // which is why none of them returns.
    slClose();
    std::string protection;
    if (fresh && (slOpen(path.string(), "C") != 0 || CreateSchema() != 0)) {
        // A catalogue the server keeps and this machine lacks gets a new file.
        outcome.words = "the file " + path.string() + " could not be made: " + slGetError();
        slClose();
        std::filesystem::remove(path, error);
    } else if (!fresh && slOpen(path.string()) != 0) {
        outcome.words = "the file " + path.string() + " could not be opened: " + slGetError();
    } else if (!ReadCatalogueProtection(protection)) {
        outcome.words = "the file could not be read: " + slGetError();
    } else if (!protection.empty() && protection != openProtection) {
        // Counted as ok so that SyncNow reports it as "not every catalogue synced" instead of as a
        // failure.
        outcome.ok = true;
        outcome.notSynced = true;
        outcome.words =
            "it has a password this program does not have here: open it and sync it there. "
            "It was not synced.";
    } else {
        SyncTarget target = OpenCatalogueSyncTarget(Password());
        target.catalogue = name;
        // Attachments come from the "files" folder beside this file, not from the open catalogue's
        // data folder.
        target.attachmentFolder = path.parent_path().string() + "/files/";
        const SyncResult result = SyncOpenCatalogue(target);
        outcome.ok = result.ok;
        outcome.conflicts = !result.conflicts.empty();
        outcome.words =
            (fresh ? "a new file " + path.string() + " beside the open catalogue. " : "") +
            result.Summary();
    }
    slClose();
    if (fresh && !outcome.ok) {
        std::filesystem::remove(path, error);  // no empty file is left behind
    }
    if (slOpen(open) != 0) {
        outcome.ok = false;
        outcome.words += " The open catalogue could not be opened again (" + slGetError() +
                         "): close the program and start it again.";
    }
    return outcome;
}

void SyncNow() {
    if (slIsOpen() == 0 || App().currentDatabase.empty()) {
        EZ_MSGBOX(kCloudSyncForm, "Open a catalogue first.{!}", kTitle, "Ok");
        return;
    }
    const std::string name = CatalogueSyncName(App().currentDatabase);
    std::set<std::string> chosen = ListedKept();
    // The open catalogue is taken out of `chosen`, so the loop below covers only the others. For
    // example, with {A open, B, C} chosen, A syncs first and then B and C, giving three lines.
    const bool openChosen = chosen.erase(name) != 0;
    if (!openChosen && chosen.empty()) {
        EZ_MSGBOX(kCloudSyncForm,
                  "The open catalogue, " + name + ", is not chosen to be kept in sync.{i}", kTitle,
                  "Ok");
        return;
    }
    // The plain-codes warning is asked only before the first sync of a catalogue without a
    // password. Any answer but button 1 stops the whole sync, the others included.
    if (openChosen && !CatalogueSyncedBefore() && !CatalogueHasPassword() &&
        EZ_MSGBOX(kCloudSyncForm, std::string(kPlainCodesNote) + "|Sync it now?{?}", kTitle,
                  "YN") != 1) {
        return;
    }
    Status("Syncing ...");
    bool ok = true;
    bool conflicts = false;
    bool notes = false;
    bool notSynced = false;
    std::string summary;
    std::vector<std::string> lines;
    if (openChosen) {
        const SyncResult result = SyncOpenCatalogue(OpenCatalogueSyncTarget(Password()));
        summary = result.Summary();
        ok = result.ok;
        conflicts = !result.conflicts.empty();
        notes = !result.notes.empty();
        lines.push_back(name + ": " + summary);
        if (EZ_ISFORM(kMainForm)) {
            // The main window's list and page are refreshed only after a successful sync. Its
            // status bar gets the summary either way.
            if (result.ok) {
                FillLicenceList();
                ShowSyncedRecord();
            }
            EZ_SETSBTEXT(kMainForm, mainid::kStatusBar, 2, summary);
        }
    }
    std::string openProtection;
    // Read after the open catalogue's sync while the engine still holds the open file; each other
    // file is compared with this.
    ReadCatalogueProtection(openProtection);
    for (const std::string& other : chosen) {
        const OtherSync outcome = SyncOtherCatalogue(other, openProtection);
        ok = ok && outcome.ok;
        conflicts = conflicts || outcome.conflicts;
        notSynced = notSynced || outcome.notSynced;
        lines.push_back(other + ": " + outcome.words);
    }
    // Failure outranks a skipped catalogue, which outranks conflicts.
    Status(!ok         ? "Sync failed"
           : notSynced ? "Sync done, not every catalogue synced"
           : conflicts ? "Sync done with conflicts"
                       : "Sync done");
    // With only the open catalogue synced, the status bar is enough unless there is a failure, a
    // conflict or a note to show.
    if (lines.size() == 1 && openChosen) {
        if (!ok || conflicts || notes) {
            EZ_MSGBOX(kCloudSyncForm, summary + (ok ? "{i}" : "{!}"), kTitle, "Ok");
        }
        return;
    }
    std::string all;
    for (const std::string& line : lines) {
        // Lines are joined with "|", the separator the other message boxes here use between lines.
        all += (all.empty() ? "" : "|") + line;
    }
    EZ_MSGBOX(kCloudSyncForm, all + (ok ? "{i}" : "{!}"), kTitle, "Ok");
}
}  // namespace

// Uses the login saved in the settings row, not the e-mail typed in the box. Callers may override
// the catalogue and the attachment folder, as SyncOtherCatalogue does.
SyncTarget OpenCatalogueSyncTarget(const std::string& serverPassword) {
    const AppContext& app = App();
    SyncTarget target;
    target.server = ServerConnectionSettings(app.settings.ServerName, app.settings.Port,
                                             app.settings.LoginID, serverPassword);
    target.catalogue = CatalogueSyncName(app.currentDatabase);
    target.machine = MachineName();
    target.attachmentFolder = app.dataFolder + "files/";
    return target;
}

void CreateCloudSyncWindow(const std::string& parent) {
    // Only one such window exists; a second request leaves the open one as it is.
    if (EZ_ISFORM(kCloudSyncForm)) {
        return;
    }
    EZ_FORM(kCloudSyncForm, parent, kTitle, 0, 0, kCloudSyncWidth, kCloudSyncHeight, "CT");
}

void LoadCloudSyncWindow() {
    EZ_SETTEXT(kCloudSyncForm, syncid::kEmail, App().settings.LoginID);
    // The password box starts empty on every load; a session password from an earlier log-in stays
    // usable through Password().
    EZ_SETTEXT(kCloudSyncForm, syncid::kPassword, "");
    FillList(KeptNames());
    if (App().settings.ServerName.empty()) {
        Status("No server named in Preferences");
    } else {
        Status(TheSession().loggedIn ? "Logged in" : "Server: " + App().settings.ServerName);
    }
}

// `button` is the toolbar event's id minus syncid::kToolbar, so 1 to 4 in the toolbar's order.
void CloudSyncToolbar(int button) {
    switch (button) {
        case 1:
            Save();
            break;
        case 2:
            SyncNow();
            break;
        case 3:
            LogInOrOut();
            break;
        case 4:
            EZ_UNLOADFORM(kCloudSyncForm);
            break;
        default:
            break;
    }
}

void CloudSyncListClicked() {
    const int row = EZ_LVCLICKEDROW(kCloudSyncForm, syncid::kDatabases);
    if (row < 0) {
        return;
    }
    // Toggles the clicked row's mark and redraws. Nothing is written until Save.
    std::set<std::string> kept = ListedKept();
    const std::string name = EZ_LVGETCELL(kCloudSyncForm, syncid::kDatabases, row, 1);
    if (kept.count(name) != 0) {
        kept.erase(name);
    } else {
        kept.insert(name);
    }
    FillList(kept);
}

void ResetCloudSyncSession() {
    // The kept password's bytes are wiped before the session is replaced.
    WipeText(TheSession().password);
    TheSession() = Session{};
}

namespace {
// Set by HideCloudSyncPasswords when it emptied anything. Read and cleared by
// ShowCloudSyncPasswords.
bool lockEmptiedSync = false;
}  // namespace

void HideCloudSyncPasswords() {
    // Cleared first so that a lock which empties nothing leaves no stale prompt for the next
    // unlock.
    lockEmptiedSync = false;
    Session& session = TheSession();
    if (session.loggedIn || !session.password.empty()) {
        ResetCloudSyncSession();
        lockEmptiedSync = true;
    }
    if (!EZ_ISFORM(kCloudSyncForm)) {
        return;
    }
    // A password typed but not yet used also counts as emptied, so the user is asked to type it
    // again.
    std::string typed = Text(syncid::kPassword);
    if (!typed.empty()) {
        lockEmptiedSync = true;
    }
    WipeText(typed);
    EZ_SETTEXT(kCloudSyncForm, syncid::kPassword, "");
}

void ShowCloudSyncPasswords() {
    // The prompt appears only if the window is still open after the lock.
    if (lockEmptiedSync && EZ_ISFORM(kCloudSyncForm)) {
        Status("The lock logged out and emptied the password: type it again");
    }
    lockEmptiedSync = false;
}
