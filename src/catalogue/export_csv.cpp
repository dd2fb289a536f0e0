#include "catalogue/export_csv.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <system_error>

#include "base/app_context.h"
#include "base/platform_paths.h"
#include "catalogue/main_window.h"
#include "catalogue/open_database.h"
#include "db/engine/sl.h"
#include "protection/code_cipher.h"
#include "protection/password_session.h"
#include "ui/ez.h"
#include "ui/ez_dialogs.h"

namespace fs = std::filesystem;

namespace {
constexpr const char* kExportForm = "EXPORT";
constexpr int kProgressBar = 105;
constexpr const char* kTitle = "Export Licences";

const std::vector<std::string>& HeaderRow() {
    static const std::vector<std::string> header = {
        "Title",       "Version",       "Category",         "Device",      "Registration Code",
        "Key Type 1",  "Key Value 1",   "Key Type 2",       "Key Value 2", "Key Type 3",
        "Key Value 3", "Purchase Date", "Order Number",     "Amount",      "Payment Type",
        "Seller",      "Web Site",      "Download Address", "Expiry Date", "Licence File",
        "Installer",   "Notes"};
    return header;
}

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

std::string PlainCode(const std::string& stored) {
    if (CurrentPassword().empty() || stored.empty()) {
        return stored;
    }
    return DecipherText(stored, CurrentPassword());
}

std::vector<std::string> ReadFields(int set) {
    auto f = [set](const char* column) { return slFN(column, set); };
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

// The rows of the file by SWID, for the licences the list shows; false after
// telling the user when the catalogue could not be read.
bool ReadLicences(std::map<long long, std::vector<std::string>>& rows) {
    std::map<long long, bool> listed;
    const int count = EZ_LVROWCOUNT(kMainForm, mainid::kLicenceList);
    for (int row = 0; row < count; ++row) {
        listed[EZ_LVGETHIDDEN(kMainForm, mainid::kLicenceList, row)] = true;
    }
    const int set = slGetUnusedSetNumber();
    bool read = slSel(kExportSql, set, "E") == 0;
    if (read) {
        while (slGetRow(set)) {
            const long long swid = std::stoll("0" + slFN("swid", set));
            if (listed.count(swid) != 0) {
                rows[swid] = ReadFields(set);
            }
        }
        read = slSetFailure(set) == 0;
    }
    slCloseSet(set);
    if (!read) {
        EZ_MSGBOX(kMainForm, "The licences could not be read:|" + slGetError() + "{!}", kTitle,
                  "Okay");
    }
    return read;
}

// Under a password the codes leave the catalogue in plain text: the user is
// told so and gives the password again.
bool ConfirmPlainCodes() {
    if (CurrentPassword().empty()) {
        return true;
    }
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
    if (!IsCataloguePassword(typed)) {
        EZ_MSGBOX(kMainForm, "The password is not correct. Nothing was exported.{!}", kTitle,
                  "Okay");
        return false;
    }
    return true;
}

void ShowProgress(int done, int total) {
    if (EZ_ISFORM(kExportForm)) {
        EZ_SETPROGRESS(kExportForm, kProgressBar, total > 0 ? done * 100 / total : 100);
        EZ_DOEVENTS(1);
    }
}

// Writes the rows in the order of the list to `path`; false with the reason.
bool WriteFile(const std::string& path, const std::map<long long, std::vector<std::string>>& rows,
               std::string& reason) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        reason = "the file cannot be created";
        return false;
    }
    out << CsvRow(HeaderRow());
    const int count = EZ_LVROWCOUNT(kMainForm, mainid::kLicenceList);
    for (int row = 0; row < count; ++row) {
        const auto it = rows.find(EZ_LVGETHIDDEN(kMainForm, mainid::kLicenceList, row));
        if (it != rows.end()) {
            out << CsvRow(it->second);
        }
        if (row % 500 == 499) {
            ShowProgress(row + 1, count);
        }
    }
    out.flush();
    if (!out) {
        reason = "the file could not be written to the end";
        return false;
    }
    return true;
}
}  // namespace

std::string CsvField(const std::string& value) {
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
        line += (i == 0 ? "" : ",") + CsvField(fields[i]);
    }
    return line + "\r\n";
}

void DesignExportWindow() {
    EZ_LABEL(100, 2, 1, 36, 1.25, "Writing the licences to the file ...", "");
    EZ_PROGRESSBAR(kProgressBar, 2, 2.75, 36, 1.25, "");
}

void ExportWindowEvents(int id, int msg, int&, int& cancel) {
    if (id == 0 && msg == EZ_Close) {
        cancel = 1;  // the window goes when the export ends
    }
}

void ExportCommand() {
    if (RequireOpenDatabase() != 0 || !ConfirmPlainCodes()) {
        return;
    }
    const std::string chosen = EZ_SAVEFILE(kMainForm, kTitle, App().dataFolder, "licences.csv",
                                           "CSV Files|*.csv|All Files|*.*", ".csv", "");
    if (chosen.empty()) {
        return;
    }
    std::map<long long, std::vector<std::string>> rows;
    if (!ReadLicences(rows)) {
        return;
    }
    EZ_FORM(kExportForm, kMainForm, kTitle, 0, 0, 40, 5, "C");
    // The file appears under its name only when complete.
    const std::string partial = FolderOf(chosen) + "." + FileNameOf(chosen) + ".part";
    std::string reason;
    bool written = WriteFile(partial, rows, reason);
    std::error_code error;
    if (written) {
        fs::rename(partial, chosen, error);
        if (error) {
            written = false;
            reason = error.message();
        }
    }
    if (EZ_ISFORM(kExportForm)) {
        EZ_UNLOADFORM(kExportForm);
    }
    if (!written) {
        fs::remove(partial, error);
        EZ_MSGBOX(kMainForm, "The export failed: " + reason + "{!}", kTitle, "Okay");
        return;
    }
    EZ_SETSBTEXT(kMainForm, mainid::kStatusBar, 1,
                 std::to_string(rows.size()) + " Licences Exported");
}
