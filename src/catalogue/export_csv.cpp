/*
 * Writes the licences currently in the main window's list to a CSV file or an Excel workbook.
 * ExportCommand first checks that a catalogue is open and, under a password, asks for that
 * password again. It then takes the SWIDs from the list in their shown order and reads every
 * licence with one joined query into a map keyed by SWID, with codes deciphered. ReadExportRows
 * picks the listed SWIDs from that map, and WriteExportFile chooses CSV or workbook from the file
 * extension. The progress window "EXPORT" is open only while the file is being written.
 */
#include "catalogue/export_csv.h"

#include <map>

#include "base/app_context.h"
#include "base/platform_paths.h"
#include "base/safe_file.h"
#include "catalogue/export_workbook.h"
#include "catalogue/main_window.h"
#include "catalogue/open_database.h"
#include "csv/formula_guard.h"
#include "db/engine/sl.h"
#include "protection/code_cipher.h"
#include "protection/password_session.h"
#include "ui/ez.h"
#include "ui/ez_dialogs.h"
#include "util/text.h"

namespace {
constexpr const char* kExportForm = "EXPORT";
constexpr int kProgressBar = 105;
constexpr const char* kTitle = "Export Licences";

// Every licence with the descriptions of its codes, in the columns of the file.
constexpr const char* kExportSql =
    "SELECT l.SWID AS swid, l.title AS title, l.version AS version, c.Description AS category, "
    "l.InstOnDevice AS device, l.RegKey AS code, k1.KeyType_Description AS type1, "
    "l.KeyType1_Value AS value1, k2.KeyType_Description AS type2, l.KeyType2_Value AS value2, "
    "k3.KeyType_Description AS type3, l.KeyType3_Value AS value3, l.Purchase_Date AS bought, "
    "l.OrderNumber AS ordernumber, l.PurchaseAmt AS amount, p.PayType_Description AS payment, "
    "l.Seller_Info AS seller, l.Seller_Website AS website, l.download_url AS download, "
    "l.ExpireDate AS expires, l.LicenseFileName AS licencefile, l.InstallFileName AS installer, "
    "l.Comments AS notes FROM licenses l "
    "LEFT JOIN Categories c ON c.Category_ID = l.CategoryID "
    "LEFT JOIN KeyCodeTypes k1 ON k1.KeyType_ID = l.KeyType1_ID "
    "LEFT JOIN KeyCodeTypes k2 ON k2.KeyType_ID = l.KeyType2_ID "
    "LEFT JOIN KeyCodeTypes k3 ON k3.KeyType_ID = l.KeyType3_ID "
    "LEFT JOIN PayCodeTypes p ON p.PayType_ID = l.PaymentType_ID";

// "20140831" -> "2014-08-31"; anything else as stored.
std::string IsoDate(const std::string& ymd) {
    if (ymd.size() != 8 || ymd.find_first_not_of("0123456789") != std::string::npos) {
        return ymd;
    }
    return ymd.substr(0, 4) + "-" + ymd.substr(4, 2) + "-" + ymd.substr(6, 2);
}

// With no password set, codes are stored unciphered and are passed through unchanged; an empty
// code is never deciphered.
std::string PlainCode(const std::string& stored) {
    if (CurrentPassword().empty() || stored.empty()) {
        return stored;
    }
    return DecipherText(stored, CurrentPassword());
}

ExportRow ReadFields(int set) {
    auto f = [set](const char* column) { return slFN(column, set); };
    // The order of this list is the column order of each row, and the header comes from
    // ExportColumnNames, so the two must stay in step or the values shift under the wrong
    // headings.
    return {f("title"),
            f("version"),
            f("category"),
            f("device"),
            PlainCode(f("code")),
            f("type1"),
            PlainCode(f("value1")),
            f("type2"),
            PlainCode(f("value2")),
            f("type3"),
            PlainCode(f("value3")),
            IsoDate(f("bought")),
            f("ordernumber"),
            f("amount"),
            f("payment"),
            f("seller"),
            f("website"),
            f("download"),
            IsoDate(f("expires")),
            f("licencefile"),
            f("installer"),
            f("notes")};
}

// Every licence by SWID.
bool ReadAllRows(std::map<long long, ExportRow>& rows, std::string& reason) {
    const int set = slGetUnusedSetNumber();
    bool read = slSel(std::string(kExportSql) + " ORDER BY l.SWID", set, "E") == 0;
    if (read) {
        while (slGetRow(set)) {
            // The "0" prefix turns an empty SWID into 0 instead of making std::stoll throw; a
            // second row with the same SWID replaces the first.
            rows[std::stoll("0" + slFN("swid", set))] = ReadFields(set);
        }
        read = slSetFailure(set) == 0;
    }
    slCloseSet(set);
    if (!read) {
        // The reason is taken only on failure, after the set is closed.
        reason = slGetError();
    }
    return read;
}

// The SWIDs of the main window's list, in its order.
std::vector<long long> ListedLicences() {
    std::vector<long long> listed;
    const int count = EZ_LVROWCOUNT(kMainForm, mainid::kLicenceList);
    for (int row = 0; row < count; ++row) {
        // Each row's hidden value is taken as its SWID.
        listed.push_back(EZ_LVGETHIDDEN(kMainForm, mainid::kLicenceList, row));
    }
    return listed;
}

// Under a password the codes leave the catalogue in plain text: the user is
// told so and gives the password again.
bool ConfirmPlainCodes() {
    if (CurrentPassword().empty()) {
        return true;
    }
    // Any answer other than 1 stops the export before anything is read.
    if (EZ_MSGBOX(kMainForm,
                  "The file will hold your registration codes in plain text.|Do you want to go "
                  "on?{!}",
                  kTitle, "YN") != 1) {
        return false;
    }
    bool cancelled = false;
    const std::string typed =
        EZ_SECRETBOX(kMainForm, "Enter the password of this catalogue", kTitle, cancelled);
    if (cancelled) {
        return false;
    }
    // Retyping the password is required before plain codes are written, even though a password is
    // already in use for the session.
    if (!IsCataloguePassword(typed)) {
        EZ_MSGBOX(kMainForm, "The password is not correct. Nothing was exported.{!}", kTitle,
                  "Okay");
        return false;
    }
    return true;
}

void ShowProgress(std::size_t done, std::size_t total) {
    // Repaints only every 500 rows and only while the window exists; row 0 counts too. For
    // example, 1000 rows done of 4000 gives 25.
    if (EZ_ISFORM(kExportForm) && done % 500 == 0) {
        EZ_SETPROGRESS(kExportForm, kProgressBar,
                       total > 0 ? static_cast<int>(done * 100 / total) : 100);
        EZ_DOEVENTS(1);
    }
}

// The file appears under its name only when complete, readable by its owner
// alone: it holds the codes in plain text.
bool WriteWhole(const std::string& path, const std::string& bytes, std::string& reason) {
    return WriteFileSafely(path, bytes, &reason);
}
}  // namespace

std::string CsvField(const std::string& value) {
    // Example: `He said "hi", ok` becomes `"He said ""hi"", ok"`; spaces alone do not trigger
    // quotes.
    if (value.find_first_of(",\"\r\n") == std::string::npos) {
        return value;
    }
    std::string quoted = "\"";
    for (char c : value) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + "\"";
}

std::string CsvRow(const std::vector<std::string>& fields) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // No comma goes before the first field; an empty list gives just the line end.
        line += (i == 0 ? "" : ",") + CsvField(fields[i]);
    }
    return line + "\r\n";
}

bool ReadExportRows(const std::vector<long long>* only, std::vector<ExportRow>& rows,
                    std::string& reason) {
    std::map<long long, ExportRow> bySwid;
    if (!ReadAllRows(bySwid, reason)) {
        return false;
    }
    // rows is cleared only after a successful read, so on failure it keeps whatever it held
    // before.
    rows.clear();
    if (only == nullptr) {
        for (auto& [swid, row] : bySwid) {
            // The map is ordered by SWID, so the rows come out in ascending SWID order and are
            // moved out rather than copied.
            rows.push_back(std::move(row));
        }
        return true;
    }
    for (long long swid : *only) {
        // A listed SWID missing from the catalogue is skipped, and a SWID listed twice yields its
        // row twice.
        const auto it = bySwid.find(swid);
        if (it != bySwid.end()) {
            rows.push_back(it->second);
        }
    }
    return true;
}

std::string CsvFileText(const std::vector<std::string>& header, const std::vector<ExportRow>& rows,
                        bool wholeNumbers) {
    const auto isWholeNumber = [](const std::string& field) {
        // A leading minus is allowed, but "-" alone is not a number: "-2" and "007" count, "1.5"
        // and "" do not.
        const std::size_t digits = !field.empty() && field[0] == '-' ? 1 : 0;
        return field.size() > digits &&
               field.find_first_not_of("0123456789", digits) == std::string::npos;
    };
    // UTF-8 byte-order mark before the header.
    std::string text = "\xEF\xBB\xBF";
    text += CsvRow(header);
    std::vector<std::string> guarded;
    for (const ExportRow& row : rows) {
        guarded.clear();
        for (const std::string& field : row) {
            guarded.push_back(wholeNumbers && isWholeNumber(field) ? field : GuardFormula(field));
        }
        text += CsvRow(guarded);
    }
    return text;
}

std::string ExportCsvText(const std::vector<ExportRow>& rows) {
    // wholeNumbers stays false here, so every field of an export goes through GuardFormula.
    return CsvFileText({ExportColumnNames().begin(), ExportColumnNames().end()}, rows);
}

bool IsWorkbookPath(const std::string& path) {
    // The length check keeps substr in range; "a.XLSX" counts as a workbook.
    return path.size() >= 5 &&
           EqualsIgnoreCase(std::string_view(path).substr(path.size() - 5), ".xlsx");
}

bool WriteExportFile(const std::string& path, const std::vector<ExportRow>& rows,
                     std::string& reason, const std::function<void(std::size_t)>& progress) {
    if (IsWorkbookPath(path)) {
        return WriteExportWorkbook(path, rows, reason, progress);
    }
    if (progress) {
        // CSV text is built in one piece, so progress is reported once with the full count before
        // writing.
        progress(rows.size());
    }
    return WriteWhole(path, ExportCsvText(rows), reason);
}

void CreateExportWindow(const std::string& parent) {
    EZ_FORM(kExportForm, parent, kTitle, 0, 0, 40, 5, "C");
}

void DesignExportWindow() {
    EZ_LABEL(100, 2, 1, 36, 1.25, "Writing the licences to the file ...", "");
    EZ_PROGRESSBAR(kProgressBar, 2, 2.75, 36, 1.25, "");
}

void ExportWindowEvents(int id, int msg, int&, int& cancel) {
    if (id == 0 && msg == EZ_Close) {
        // Closing the window by hand is refused; ExportCommand unloads it itself once writing
        // ends.
        cancel = 1;  // the window goes when the export ends
    }
}

void ExportCommand() {
    if (RequireOpenDatabase() != 0 || !ConfirmPlainCodes()) {
        return;
    }
    const std::string chosen =
        EZ_SAVEFILE(kMainForm, kTitle, App().dataFolder, "licences.csv",
                    "CSV Files|*.csv|Excel Workbooks|*.xlsx|All Files|*.*", ".csv", "");
    if (chosen.empty()) {
        return;
    }
    // The list is read before the catalogue so the file follows the list's order, with filter and
    // search applied.
    const std::vector<long long> listed = ListedLicences();
    std::vector<ExportRow> rows;
    std::string reason;
    if (!ReadExportRows(&listed, rows, reason)) {
        EZ_MSGBOX(kMainForm, "The licences could not be read:|" + reason + "{!}", kTitle, "Okay");
        return;
    }
    // The window is created only after the rows were read, so a read failure leaves no window to
    // remove.
    CreateExportWindow(kMainForm);
    const std::size_t total = rows.size();
    const bool written = WriteExportFile(chosen, rows, reason,
                                         [total](std::size_t done) { ShowProgress(done, total); });
    // Unloads the window on both outcomes, before any message box appears.
    if (EZ_ISFORM(kExportForm)) {
        EZ_UNLOADFORM(kExportForm);
    }
    if (!written) {
        EZ_MSGBOX(kMainForm, "The export failed: " + reason + "{!}", kTitle, "Okay");
        return;
    }
    EZ_SETSBTEXT(kMainForm, mainid::kStatusBar, 1,
                 std::to_string(rows.size()) + " Licences Exported");
}
