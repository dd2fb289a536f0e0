/*
 * Prepares the catalogue a command-line verb works on. It turns the given path into an absolute
 * one, sets up cryptography, opens the file or creates it with its schema, reads the settings row
 * and logs in with a password from standard input. CloseCliCatalogue undoes these steps and is
 * called whether or not the open succeeded. ConsoleDialogs takes the place of every window dialog,
 * so code shared with the windows can run here.
 */
#include "cli/cli_catalogue.h"

#include <filesystem>
#include <iostream>
#include <system_error>

#include "base/app_context.h"
#include "base/dates.h"
#include "base/platform_paths.h"
#include "db/catalogue_file.h"
#include "db/engine/sl.h"
#include "db/schema.h"
#include "db/settings_row.h"
#include "protection/code_cipher.h"
#include "protection/derived_key.h"
#include "protection/password_session.h"
#include "protection/protection_stamp.h"
#include "ui/ez_dialogs.h"

namespace {
constexpr const char* kSettingsRowSql = "SELECT * FROM system WHERE id=1";

// Any '|' in the text becomes a line break. A box whose buttons are "YN" gets 0, taken as No, and
// any other box gets 1. Input boxes come back cancelled, file and folder dialogs come back empty,
// and opening a file always fails.
class ConsoleDialogs : public EzDialogSeam {
  public:
    int messageBox(const EzMessageBox& box) override {
        std::string text = box.text;
        for (char& c : text) {
            c = c == '|' ? '\n' : c;
        }
        std::cerr << (box.title.empty() ? "" : box.title + ": ") << text << "\n";
        return box.buttons == "YN" ? 0 : 1;
    }
    std::string inputBox(const std::string&, const std::string&, const std::string&,
                         const std::string&, bool& cancelled) override {
        cancelled = true;
        return "";
    }
    std::string fileDialog(const EzFileDialog&) override { return ""; }
    std::string folderDialog(const std::string&, const std::string&, const std::string&) override {
        return "";
    }
    EzOpenResult shellOpen(const std::string&) override { return EzOpenResult::Failed; }
    void beep() override {}
    void showHelp(const std::string&, const std::string&) override {}
};

int Fail(const std::string& reason) {
    std::cerr << reason << "\n";
    return cliexit::kFailed;
}

// An existing file is only opened, never replaced. A missing path is created with slOpen "CE" and
// then given its tables. When the tables fail, the new file is closed before failing.
int OpenOrCreate(const std::string& path) {
    if (FileExists(path)) {
        switch (OpenCatalogueFile(path)) {
            case CatalogueOpen::Opened:
                return cliexit::kDone;
            case CatalogueOpen::NotACatalogue:
                return Fail(path + " is not a catalogue of this program.");
            case CatalogueOpen::CannotOpen:
                return Fail(path + " cannot be opened: " + slGetError());
        }
    }
    if (slOpen(path, "CE") != 0) {
        return Fail(path + " cannot be created: " + slGetError());
    }
    if (CreateSchema() != 0) {
        slClose();
        return Fail(path + ": the catalogue's tables cannot be created.");
    }
    return cliexit::kDone;
}

// The password of a protected catalogue from standard input, checked as the
// login checks it.
int LogIn(const CliArguments& arguments) {
    // Any password left from before is wiped first. The protection stamp is taken before the
    // password check, so it is in place for everything written afterwards.
    WipeCurrentPassword();
    LoadCatalogueProtection();
    // What is written from here on is written under this protection.
    TakeProtectionStamp();
    if (!CatalogueHasPassword()) {
        return cliexit::kDone;
    }
    if (!arguments.has(kPasswordStdinOption)) {
        return Fail(
            "The catalogue is protected by a password; nothing was done. Give the password on "
            "standard input with --password-stdin.");
    }
    // The typed text is wiped whether or not it unlocked the catalogue. A wrong password also
    // wipes the session's password.
    std::string typed = ReadPasswordLine(std::cin);
    const bool unlocked = UnlockCatalogue(typed);
    WipeText(typed);
    if (!unlocked) {
        WipeCurrentPassword();
        return Fail("The password is not correct; nothing was done.");
    }
    return cliexit::kDone;
}
}  // namespace

void InstallConsoleDialogs() {
    static ConsoleDialogs dialogs;
    EZ_SETDIALOGSEAM(&dialogs);
}

// getline drops the '\n'. The loop also drops a trailing '\r' from Windows line ends. Empty input
// gives "".
std::string ReadPasswordLine(std::istream& in) {
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) {
        line.pop_back();
    }
    return line;
}

int OpenCliCatalogue(const CliArguments& arguments) {
    AppContext& app = App();
    std::error_code error;
    const std::string given = arguments.value(kCatalogueOption);
    // When absolute() fails, the path is used as given.
    const std::filesystem::path absolute = std::filesystem::absolute(given, error);
    const std::string path = error ? given : absolute.string();
    app.startDate = DateToYmd("");
    app.currentDatabase = path;
    app.dataFolder = FolderOf(path);
    InitialiseCryptography();
    // Cryptography is set up before the file is opened. A failed open returns here without
    // cleanup; the caller's CloseCliCatalogue does it.
    if (const int opened = OpenOrCreate(path); opened != cliexit::kDone) {
        return opened;
    }
    slCloseSet(5);
    if (slSel(kSettingsRowSql, 5, "CE") != 0) {
        return Fail(path + ": the settings row cannot be read: " + slGetError());
    }
    LoadSettingsRow(false);
    return LogIn(arguments);
}

// Steps run in reverse order of the open: the password is wiped, the engine is closed, and
// cryptography is released last.
void CloseCliCatalogue() {
    WipeCurrentPassword();
    slClose();
    ReleaseCryptography();
}
