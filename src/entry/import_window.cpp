/*
 * Runs the import window: the browse button fills the file box, Verify Format checks the file,
 * Import runs the import, and Help shows the expected fields. The window is created under a parent
 * and designed, and its clicks are dispatched in ImportWindowEvents. A close of the whole window
 * is refused while an import runs. The help text lists the ten headerless fields from kFieldNames
 * and then the rules for files with a header line.
 */
#include "entry/import_window.h"

#include "entry/import_check.h"
#include "entry/import_run.h"
#include "ui/ez.h"
#include "ui/ez_dialogs.h"

namespace {
// The ten fields of a file without a header, in the order they must appear; ImportHelpText lists
// them as written.
constexpr const char* kFieldNames[] = {"Software Title: MANDITORY",
                                       "Version",
                                       "Registration Code",
                                       "Purchase Date (YYYYMMDD)",
                                       "Order Number",
                                       "Purchase Amount",
                                       "Seller Name",
                                       "Product Website",
                                       "Download URL",
                                       "Comments"};

void Browse() {
    const std::string chosen = EZ_OPENFILE(kImportForm, "Select the Registration File", "",
                                           "CSV Text Files|*.csv;*.txt", "");
    // An empty choice leaves the file box as it was.
    if (!chosen.empty()) {
        EZ_SETTEXT(kImportForm, importid::kFile, chosen);
    }
}

void Import() {
    // A result of 0 closes the window; any other result keeps it open for another try.
    if (RunImport() == 0) {
        EZ_UNLOADFORM(kImportForm);
    }
    // The window may be gone, so the progress bar is reset only when it still exists.
    if (EZ_ISFORM(kImportForm)) {
        EZ_SETPROGRESS(kImportForm, importid::kProgress, 0);
    }
}
}  // namespace

std::string ImportHelpText() {
    std::string text =
        "The Import File must include the following fields in the exact order:\r\n\r\n";
    // Each field name goes on its own line, with CRLF breaks for the message box.
    for (const char* name : kFieldNames) {
        text += std::string(name) + "\r\n";
    }
    text +=
        "\r\nA file whose first line names its columns, as spreadsheets and CSV libraries "
        "write it, is read by those names:\r\n\r\n"
        "Columns: any order, any may be missing except the title; names are matched without "
        "regard to case or blanks around them. Title, Version, Category, Device, Registration "
        "Code, Key Type 1 to 3, Key Value 1 to 3, Purchase Date, Order Number, Purchase Amount, "
        "Payment Type, Seller Name, Product Website, Download URL, Expires, Licence File, "
        "Installer, Notes (or Comments), the ten names above and the names of the export's "
        "columns. A column of another name is named by Verify Format and left out.\r\n"
        "Separator: comma, semicolon or tab, found from the first line.\r\n"
        "Quoting: a field in double quotes may hold the separator, line breaks and quotes "
        "(written twice: \"\" is one \"); an empty last field is a field.\r\n"
        "Text: UTF-8 (with or without a byte-order mark), UTF-16 with a byte-order mark, "
        "anything else as Windows-1252.\r\n"
        "Dates: YYYYMMDD, YYYY-MM-DD or M/D/YYYY. Amounts: a number, with or without a currency "
        "sign and thousands separators.\r\n";
    return text;
}

void ImportCommand() {
    CreateImportWindow("MAIN");
    // Part 1 of the status bar tells the user what to do first.
    EZ_SETSBTEXT(kImportForm, importid::kStatusBar, 1, "Select a Comma-separated File to Import");
}

void CreateImportWindow(const std::string& parent) {
    EZ_FORM(kImportForm, parent, "CSV Input", 0, 0, 43, 11, "C");
}

void DesignImportWindow() {
    using namespace importid;
    EZ_COLOR(-1, -1);
    EZ_USEFONT(-1);
    EZ_TEXT(kFile, 0.75, 3.0625, 38.375, 1.3125, "Select File", "");
    EZ_BUTTON(kBrowse, 39.125, 3.0625, 3.25, 1.3125, "...", "");
    EZ_BUTTON(kVerify, 13.5, 5.125, 15.5, 1.375, "Verify Format", "");
    EZ_PROGRESSBAR(kProgress, 0.75, 7.8125, 41.375, 0.6875, "");
    EZ_TOOLBAR(kToolbar, 0, 0, 0, 0, "$toolbar{S}{T}", "BB|{Import|Help|}", "-FNOT24X24");
    EZ_STATUSBAR(kStatusBar, "", "");
}

void ImportWindowEvents(int id, int msg, int& value, int& cancel) {
    (void)value;
    using namespace importid;
    // Id 0 with EZ_Close is the window itself; cancel keeps it open until the running import ends.
    if (id == 0 && msg == EZ_Close && ImportRunning()) {
        cancel = 1;  // the import ends first; its lines are all or nothing
        return;
    }
    // Only clicks are handled; any other message is ignored.
    if (msg != EZ_Click) {
        return;
    }
    switch (id) {
        case kBrowse:
            Browse();
            break;
        case kVerify:
            CheckImportFile(true);
            break;
        case kImportButton:
            Import();
            break;
        case kHelpButton:
            EZ_MSGBOX(kImportForm, ImportHelpText(), "CSV Field Definition", "Ok");
            break;
        default:
            break;
    }
}
