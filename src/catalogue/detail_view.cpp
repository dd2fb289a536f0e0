/*
 * Loads one licence record into the main window's detail pages and turns typed dates and amounts
 * into their stored and shown forms. LoadLicenceRecord clears the pages, refills the lists and
 * reads the row into the shared page record: stored texts, deciphered codes and the protection in
 * force. It then resolves each code-table id to a description, and that to an index in its box,
 * before filling the controls. While this runs the unsaved slot holds -8 so the program's fills
 * are not counted as edits, and it is set to 0 at the end. The focus checks share checkRunning, so
 * a message box they raise cannot start another check.
 */
#include "catalogue/detail_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "attachments/attachments.h"
#include "base/app_context.h"
#include "base/clock.h"
#include "base/dates.h"
#include "base/numbers.h"
#include "base/platform_paths.h"
#include "base/sql_error_log.h"
#include "catalogue/clipboard_notes.h"
#include "catalogue/detail_lists.h"
#include "catalogue/main_window.h"
#include "catalogue/page_record.h"
#include "catalogue/save_record.h"
#include "db/engine/sl.h"
#include "protection/code_cipher.h"
#include "protection/protection_stamp.h"
#include "ui/ez.h"
#include "ui/ez_dialogs.h"
#include "util/reentry_guard.h"
#include "util/text.h"

namespace {
// Key-type boxes and value fields are paired by index: slot n (1 to 3) uses entry n - 1 of each.
const int kKeyTypeBoxes[3] = {mainid::kKeyType1, mainid::kKeyType2, mainid::kKeyType3};
const int kKeyValueFields[3] = {mainid::kKeyValue1, mainid::kKeyValue2, mainid::kKeyValue3};

std::string TodayMdyDashed() {
    return TodayMdy('-');
}

std::string Plain(const std::string& stored) {
    // With no password the stored text is the plain text; an empty stored value is never
    // deciphered.
    if (CurrentPassword().empty() || stored.empty()) {
        return stored;
    }
    return DecipherText(stored, CurrentPassword());
}

// The description of a code-table row by id (bound: the id comes from the file).
std::string LookUp(int set, const std::string& table, const std::string& idColumn,
                   const std::string& id, const std::string& column) {
    // The set is closed before and after, so each lookup can reuse its set number; a failed select
    // or a missing row gives "", which FindIn turns into -1.
    slCloseSet(set);
    std::string description;
    if (slSelBind("SELECT * FROM " + table + " WHERE " + idColumn + " = ?", set,
                  {slBuildBindDat(id)}, "CE") == 0 &&
        slGetRow(set)) {
        description = slFN(column, set);
    }
    slCloseSet(set);
    return description;
}

int FindIn(int box, const std::string& description) {
    // An empty description is not searched for; -1 means nothing is selected.
    return description.empty() ? -1 : EZ_FINDITEM(kMainForm, box, description);
}

bool IsLeapYear(int year) {
    // 2000 and 2024 are leap years, 1900 is not.
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int month, int year) {
    switch (month) {
        case 1:
        case 3:
        case 5:
        case 7:
        case 8:
        case 10:
        case 12:
            return 31;
        case 4:
        case 6:
        case 9:
        case 11:
            return 30;
        case 2:
            return IsLeapYear(year) ? 29 : 28;
        default:
            // Any month outside 1 to 12 gives 0, which CompleteDate reads as an invalid date.
            return 0;
    }
}

bool AllDigits(const std::string& text);

// The year of a six-digit date (MMDDYY): years up to ten years ahead of today
// are in today's century, the others in the century before.
std::string SixDigitYear(const std::string& yy, const std::string& todayYear) {
    if (!AllDigits(yy) || !AllDigits(todayYear)) {
        return yy + "00";  // refused by the checks that follow
    }
    const int thisYear = std::stoi(todayYear);
    int year = thisYear / 100 * 100 + std::stoi(yy);
    // With today in 2024: "30" gives 2030, within ten years ahead; "40" gives 2040, more than ten
    // ahead, so 1940. The other branch matters late in a century: in 2095, "02" gives 2002, and
    // 2102 is not beyond 2105, so 2102.
    if (year > thisYear + 10) {
        year -= 100;
    } else if (year + 100 <= thisYear + 10) {
        year += 100;
    }
    return std::to_string(year);
}

bool AllDigits(const std::string& text) {
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    // An empty part is not all digits, so it is refused.
    return !text.empty();
}
}  // namespace

std::string CompleteDate(const std::string& typed) {
    // Today as MM-DD-YYYY supplies the month and year for a short entry.
    const std::string today = TodayMdyDashed();  // MM-DD-YYYY
    const std::string month = today.substr(0, 2);
    const std::string year = today.substr(6, 4);
    std::string text;
    // The typed length picks the form: 1 or 2 characters are a day of this month ("5" gives
    // "08-05-2014" in August 2014), 4 are MMDD of this year, 5 are MM/DD with the year added, 6
    // are MMDDYY, 8 are MMDDYYYY; other lengths are kept as typed.
    switch (typed.size()) {
        case 0:
            text = today;
            break;
        case 1:
            text = month + "-0" + typed + "-" + year;
            break;
        case 2:
            text = month + "-" + typed + "-" + year;
            break;
        case 4:
            text = typed.substr(0, 2) + "-" + typed.substr(2, 2) + "-" + year;
            break;
        case 5:
            text = typed + "-" + year;
            break;
        case 6:
            text = typed.substr(0, 2) + "-" + typed.substr(2, 2) + "-" +
                   SixDigitYear(typed.substr(4, 2), year);
            break;
        case 8:
            text = typed.substr(0, 2) + "-" + typed.substr(2, 2) + "-" + typed.substr(4, 4);
            break;
        default:
            text = typed;
            break;
    }
    for (char& c : text) {
        // Slashes, blanks and dots become dashes, so "08/31/2014" and "08.31.2014" both reach the
        // fixed-position checks below.
        if (c == '/' || c == ' ' || c == '.') {
            c = '-';
        }
    }
    // A single-digit month or day leaves the text short, so "8/31/2014", nine characters, is
    // refused here.
    if (text.size() != 10) {
        return "";
    }
    const std::string yyyy = text.substr(6, 4);
    const std::string mm = text.substr(0, 2);
    const std::string dd = text.substr(3, 2);
    if (!AllDigits(yyyy) || !AllDigits(mm) || !AllDigits(dd)) {
        return "";
    }
    const int y = std::stoi(yyyy);
    const int m = std::stoi(mm);
    const int d = std::stoi(dd);
    // Years before 1582, the start of the Gregorian calendar that the leap-year rule follows, are
    // refused.
    if (y < 1582) {
        return "";
    }
    const int days = DaysInMonth(m, y);
    if (days == 0 || d < 1 || d > days) {
        return "";
    }
    // The result is YYYYMMDD, e.g. "0831" in 2014 gives "20140831"; "" means invalid.
    return yyyy + mm + dd;
}

std::string YmdToMdy(const std::string& ymd) {
    if (ymd.empty()) {
        return TodayMdyDashed();
    }
    // A stored date that is not eight digits is shown as it is stored.
    if (ymd.size() != 8 || ymd.find_first_not_of("0123456789") != std::string::npos) {
        return ymd;
    }
    // "20140831" becomes "08/31/2014"; an empty stored date shows today with dashes instead.
    return ymd.substr(4, 2) + "/" + ymd.substr(6, 2) + "/" + ymd.substr(0, 4);
}

std::string CleanAmount(const std::string& text) {
    std::string clean;
    for (char c : text) {
        // Only dollar signs and commas are removed, so "$1,234.50" becomes "1234.50"; any other
        // text is kept as it is.
        if (c != '$' && c != ',') {
            clean += c;
        }
    }
    return clean;
}

std::string FormatAmount(const std::string& number) {
    // Amounts beyond a trillion are held there rather than overflowing.
    const double value = std::min(std::fabs(TextToDouble(number)), 1e12);
    const long long cents = std::llround(value * 100);
    std::string whole = std::to_string(cents / 100);
    for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3) {
        whole.insert(i, ",");
    }
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, ".%02lld", cents % 100);
    return (TextToDouble(number) < 0 ? "-$" : "$") + whole + fraction;
}

void ClearDetailView() {
    using namespace mainid;
    EZ_SETSBTEXT(kMainForm, kStatusBar, 2, "");
    // -8 keeps the emptied controls from counting as edits until the slot is set to 0 at the end.
    EZ_SETUSERDATA(kMainForm, mainslot::kUnsaved, -8);
    // The cleared pages hold no stored record: the next save inserts.
    ForgetPageRecord();
    EZ_SETUSERDATA(kMainForm, mainslot::kShownRecord, 0);
    ForgetChosenAttachments();
    // Tab index 2 is selected every time the pages are cleared.
    EZ_SELTAB(kMainForm, kTabs, 2);
    for (int id : {kDevice, kVersion, kCategory, kLicenceFileName, kRegKey, kKeyType1, kKeyValue1,
                   kKeyType2, kKeyValue2, kKeyType3, kKeyValue3, kPurchaseDate, kOrderNumber,
                   kAmount, kPaymentType, kSellerInfo, kSellerWebsite}) {
        EZ_SETTEXT(kMainForm, id, "");
    }
    EZ_SETCHECK(kMainForm, kExpires, false);
    // The expiry date is enabled only for the set and then disabled, matching the unchecked box.
    EZ_ENABLE(kMainForm, kExpireDate);
    EZ_SETDATE(kMainForm, kExpireDate, DateToYmd(""));
    EZ_DISABLE(kMainForm, kExpireDate);
    for (int id : {kDownloadUrl, kInstallFileName, kTitle, kNotes, kNotesTitle, kAssetTitle}) {
        EZ_SETTEXT(kMainForm, id, "");
    }
    ShowNote("");
    EZ_SETUSERDATA(kMainForm, mainslot::kUnsaved, 0);
}

void LoadLicenceRecord(long long swid) {
    using namespace mainid;
    if (!slIsOpen()) {
        return;
    }
    EZ_SETUSERDATA(kMainForm, mainslot::kUnsaved, -8);
    ClearDetailView();
    FillDetailLists();
    // ClearDetailView ends by putting 0 back, so -8 is set again before the record's values go in.
    EZ_SETUSERDATA(kMainForm, mainslot::kUnsaved, -8);

    const std::string statement =
        "SELECT * FROM licenses WHERE SWID ='" + std::to_string(swid) + "'";
    // Set 4 holds the record; sets 1 to 3 are left for the code-table lookups below.
    slCloseSet(4);
    if (slSel(statement, 4, "CE") != 0) {
        ReportSqlError(statement);
        EZ_SETUSERDATA(kMainForm, mainslot::kUnsaved, 0);
        return;
    }
    // An unknown SWID leaves the pages empty, with record.loaded false and kShownRecord 0 as
    // ClearDetailView left them.
    if (!slGetRow(4)) {
        slCloseSet(4);
        EZ_SETUSERDATA(kMainForm, mainslot::kUnsaved, 0);
        return;  // no such record: the pages stay empty
    }
    PageRecord& record = ShownPageRecord();
    for (const std::string& column : LicenceColumns()) {
        // Every licence column's stored text is kept, so the codes can be deciphered again later
        // from the stored texts.
        record.stored[column] = slFN(column, 4);
    }
    // The key the codes were read under, and their texts, so the page's codes
    // can follow a change of password.
    record.protection = LoggedInProtection();
    for (const std::string& column : CodeColumns()) {
        record.plain[column] = Plain(record.stored[column]);
    }
    auto field = [&record](const std::string& column) { return record.stored[column]; };
    const std::string title = field("title");
    const std::string device = field("InstOnDevice");
    const long copy = TextToLong(field("copy"));
    record.copy = copy < 1 ? 1 : copy;
    const std::string version = field("version");
    const std::string categoryId = field("CategoryID");
    const std::string regKey = record.plain["RegKey"];
    std::string keyIds[3];
    std::string keyValues[3];
    for (int n = 0; n < 3; ++n) {
        const std::string prefix = "KeyType" + std::to_string(n + 1);
        keyIds[n] = field(prefix + "_ID");
        keyValues[n] = record.plain[prefix + "_Value"];
    }
    const std::string purchaseDate = field("Purchase_Date");
    const std::string orderNumber = field("OrderNumber");
    const std::string amount = field("PurchaseAmt");
    const std::string paymentId = field("PaymentType_ID");
    const std::string seller = field("Seller_Info");
    const std::string website = field("Seller_Website");
    const std::string expires = field("ExpireDate");
    const std::string url = field("download_url");
    // Only the file name part of the stored paths is shown.
    const std::string licenceFile = FileNameOf(field("LicenseFileName"));
    const std::string installFile = FileNameOf(field("InstallFileName"));
    const std::string comments = field("Comments");
    slCloseSet(4);

    const int categoryIndex =
        categoryId.empty()
            ? -1
            : FindIn(kCategory, LookUp(3, "categories", "Category_ID", categoryId, "Description"));
    int keyIndexes[3] = {-1, -1, -1};
    for (int n = 0; n < 3; ++n) {
        if (!keyIds[n].empty()) {
            keyIndexes[n] = FindIn(kKeyTypeBoxes[n], LookUp(1, "KeyCodeTypes", "KeyType_ID",
                                                            keyIds[n], "KeyType_Description"));
        }
    }
    const int paymentIndex = paymentId.empty()
                                 ? -1
                                 : FindIn(kPaymentType, LookUp(2, "PayCodeTypes", "PayType_ID",
                                                               paymentId, "PayType_Description"));

    EZ_SETTEXT(kMainForm, kDevice, device);
    EZ_SETTEXT(kMainForm, kVersion, version);
    if (categoryIndex != -1) {
        EZ_SELECTITEM(kMainForm, kCategory, categoryIndex);
    }
    EZ_SETTEXT(kMainForm, kLicenceFileName, licenceFile);
    EZ_SETTEXT(kMainForm, kRegKey, regKey);
    for (int n = 0; n < 3; ++n) {
        // The box text is cleared first, so a description not found in the list leaves the box
        // empty rather than holding an earlier value.
        EZ_SETTEXT(kMainForm, kKeyTypeBoxes[n], "");
        if (keyIndexes[n] != -1) {
            EZ_SELECTITEM(kMainForm, kKeyTypeBoxes[n], keyIndexes[n]);
        }
        EZ_SETTEXT(kMainForm, kKeyValueFields[n], keyValues[n]);
    }
    // An empty purchase date leaves the box empty rather than showing today, which YmdToMdy would
    // give.
    if (!purchaseDate.empty()) {
        EZ_SETTEXT(kMainForm, kPurchaseDate, YmdToMdy(purchaseDate));
    }
    EZ_SETTEXT(kMainForm, kOrderNumber, orderNumber);
    EZ_SETTEXT(kMainForm, kAmount, FormatAmount(amount));
    if (paymentIndex != -1) {
        EZ_SELECTITEM(kMainForm, kPaymentType, paymentIndex);
    }
    EZ_SETTEXT(kMainForm, kSellerInfo, seller);
    EZ_SETTEXT(kMainForm, kSellerWebsite, website);
    if (!expires.empty()) {
        EZ_SETCHECK(kMainForm, kExpires, true);
        EZ_ENABLE(kMainForm, kExpireDate);
        EZ_SETDATE(kMainForm, kExpireDate, expires);
    } else {
        EZ_SETCHECK(kMainForm, kExpires, false);
        EZ_DISABLE(kMainForm, kExpireDate);
    }
    EZ_SETTEXT(kMainForm, kDownloadUrl, url);
    EZ_SETTEXT(kMainForm, kInstallFileName, installFile);
    ShowNote(comments);
    for (int id : {kTitle, kNotesTitle, kAssetTitle}) {
        EZ_SETTEXT(kMainForm, id, title);
    }
    // The shown values are remembered only once every control is filled; kShownRecord then names
    // this SWID, and the unsaved slot goes back to 0.
    record.loaded = true;
    RememberShownValues();
    EZ_SETUSERDATA(kMainForm, mainslot::kShownRecord, swid);
    EZ_SETUSERDATA(kMainForm, mainslot::kUnsaved, 0);
}

namespace {
// A message box shown by a check moves the focus, which must not start the
// check again while it runs.
bool checkRunning = false;

}  // namespace

void CheckPurchaseDate() {
    // A second check started while one runs finds the guard inactive and returns at once.
    ReentryGuard scope(checkRunning);
    if (!scope.Active()) {
        return;
    }
    const std::string text = EZ_GETTEXT(kMainForm, mainid::kPurchaseDate);
    if (text.empty()) {
        return;
    }
    const std::string ymd = CompleteDate(text);
    if (ymd.empty()) {
        EZ_MSGBOX(kMainForm, "Date Purchased is not valid|Please us MMDDYYYY, or MM/DD/YYYY Format",
                  "Invalid Date", "Okay");
        // The focus goes back to the box; the guard stops the message box's focus moves from
        // running the check again.
        EZ_FOCUS(kMainForm, mainid::kPurchaseDate);
        return;
    }
    // A valid date is rewritten as MM/DD/YYYY, and the record is marked unsaved even when the text
    // was already in that form.
    EZ_SETTEXT(kMainForm, mainid::kPurchaseDate, YmdToMdy(ymd));
    MarkUnsaved();
}

void CheckPurchaseAmount() {
    ReentryGuard scope(checkRunning);
    if (!scope.Active()) {
        return;
    }
    const std::string clean = CleanAmount(EZ_GETTEXT(kMainForm, mainid::kAmount));
    // Negative amounts are refused; an empty amount passes and is formatted.
    if (!clean.empty() && TextToDouble(clean) < 0) {
        EZ_MSGBOX(kMainForm, "Please Enter a value of $0.00 or greater for the purchase amount",
                  "Invalid Entry", "Okay");
        EZ_FOCUS(kMainForm, mainid::kAmount);
        return;
    }
    EZ_SETTEXT(kMainForm, mainid::kAmount, FormatAmount(clean));
    MarkUnsaved();
}

void AutoFillKeyValue(int slot) {
    const SystemSettings& s = App().settings;
    // Nothing is filled without a default name or email, for a slot outside 1 to 3, or when the
    // value field already has text.
    if (slot < 1 || slot > 3 || (s.Dflt_Name.empty() && s.Dflt_Email.empty())) {
        return;
    }
    const std::string type = EZ_GETTEXT(kMainForm, kKeyTypeBoxes[slot - 1]);
    if (!EZ_GETTEXT(kMainForm, kKeyValueFields[slot - 1]).empty()) {
        return;
    }
    // Only the exact descriptions "Registered Email" and "Registered Name" fill anything.
    if (type == "Registered Email") {
        EZ_SETTEXT(kMainForm, kKeyValueFields[slot - 1], s.Dflt_Email);
    } else if (type == "Registered Name") {
        EZ_SETTEXT(kMainForm, kKeyValueFields[slot - 1], s.Dflt_Name);
    }
}

void OpenWebAddress(int fieldId) {
    // Blanks around the address are trimmed, and an empty one opens nothing.
    const std::string address = TrimBlanks(EZ_GETTEXT(kMainForm, fieldId));
    if (!address.empty()) {
        EZ_SHELLOPEN(address);
    }
}
