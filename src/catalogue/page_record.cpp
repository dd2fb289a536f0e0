/*
 * Keeps one process-wide record of the licence shown on the detail pages and answers whether its
 * controls changed since it was loaded or saved. ReadStoredRow fetches a licences row into a
 * column map through the LicenceColumns names. RememberShownValues snapshots each saved control
 * through PageValue, and PageUnchanged later compares the controls against that snapshot, so the
 * snapshot must be taken after the controls are filled. FollowProtection re-reads the code columns
 * and adopts the new stored bytes of each code whose deciphered text still matches what the page
 * showed.
 */
#include "catalogue/page_record.h"

#include "catalogue/main_window.h"
#include "db/engine/sl.h"
#include "protection/code_cipher.h"
#include "protection/protection_stamp.h"
#include "ui/ez.h"

namespace {
// Every control whose value a save reads.
constexpr int kSavedControls[] = {
    mainid::kTitle,           mainid::kDevice,          mainid::kVersion,     mainid::kCategory,
    mainid::kRegKey,          mainid::kKeyType1,        mainid::kKeyValue1,   mainid::kKeyType2,
    mainid::kKeyValue2,       mainid::kKeyType3,        mainid::kKeyValue3,   mainid::kPurchaseDate,
    mainid::kOrderNumber,     mainid::kAmount,          mainid::kPaymentType, mainid::kSellerInfo,
    mainid::kSellerWebsite,   mainid::kExpires,         mainid::kExpireDate,  mainid::kDownloadUrl,
    mainid::kLicenceFileName, mainid::kInstallFileName, mainid::kNotes};
}  // namespace

// Built once on the first call and kept for the program's life, so callers may hold the reference;
// ReadStoredRow copies only the columns named here out of SELECT *.
const std::vector<std::string>& LicenceColumns() {
    static const std::vector<std::string> columns = {"SWID",
                                                     "title",
                                                     "copy",
                                                     "InstOnDevice",
                                                     "version",
                                                     "CategoryID",
                                                     "RegKey",
                                                     "KeyType1_ID",
                                                     "KeyType1_Value",
                                                     "KeyType2_ID",
                                                     "KeyType2_Value",
                                                     "KeyType3_ID",
                                                     "KeyType3_Value",
                                                     "Purchase_Date",
                                                     "OrderNumber",
                                                     "PurchaseAmt",
                                                     "PaymentType_ID",
                                                     "Seller_Info",
                                                     "Seller_Website",
                                                     "ExpireDate",
                                                     "download_url",
                                                     "LicenseFile",
                                                     "LicenseFileName",
                                                     "InstallFile",
                                                     "InstallFileName",
                                                     "CreateDate",
                                                     "ModifyDate",
                                                     "Comments"};
    return columns;
}

const std::vector<std::string>& CodeColumns() {
    static const std::vector<std::string> columns = {"RegKey", "KeyType1_Value", "KeyType2_Value",
                                                     "KeyType3_Value"};
    return columns;
}

// Three outcomes: an SWID that matches gives a filled map, a select that works but matches nothing
// gives an empty map, and a failed select or fetch gives nullopt.
std::optional<StoredRow> ReadStoredRow(long long swid) {
    const int set = slGetUnusedSetNumber();
    std::optional<StoredRow> row;
    if (slSelBind("SELECT * FROM licenses WHERE SWID = ?", set,
                  {slBuildBindDat(std::to_string(swid))}, "E") == 0) {
        row.emplace();
        // With no row fetched, the set's failure state tells a missing SWID (the empty map is
        // kept) from a read error (nullopt).
        if (slGetRow(set)) {
            for (const std::string& column : LicenceColumns()) {
                (*row)[column] = slFN(column, set);
            }
        } else if (slSetFailure(set) != 0) {
            row.reset();
        }
    }
    // Reached on every path, including a failed select, so the set number is always released.
    slCloseSet(set);
    return row;
}

void FollowProtection(long long swid) {
    PageRecord& record = ShownPageRecord();
    // Nothing loaded, or the stored bytes already match the logged-in protection: there is nothing
    // to follow.
    if (!record.loaded || record.protection == LoggedInProtection()) {
        return;
    }
    const std::optional<StoredRow> now = ReadStoredRow(swid);
    if (!now || now->empty()) {
        return;  // the save reports what it finds
    }
    for (const std::string& column : CodeColumns()) {
        const std::string& bytes = now->at(column);
        // Empty bytes, or no password, are compared as they are; otherwise they are deciphered
        // with the current password first.
        const std::string text = CurrentPassword().empty() || bytes.empty()
                                     ? bytes
                                     : DecipherText(bytes, CurrentPassword());
        // operator[] yields an empty string for a code the page never recorded, so an empty stored
        // code matches it.
        if (text == record.plain[column]) {
            record.stored[column] = bytes;
        }
    }
    // Set even when some codes did not match, so a second call does nothing until the protection
    // moves again.
    record.protection = LoggedInProtection();
}

PageRecord& ShownPageRecord() {
    static PageRecord record;
    return record;
}

void ForgetPageRecord() {
    // Every field returns to its default: loaded false, copy 1, and all maps and protection empty.
    ShownPageRecord() = PageRecord{};
}

std::string PageValue(int id) {
    if (id == mainid::kExpires) {
        return EZ_GETCHECK(kMainForm, id) ? "1" : "0";
    }
    if (id == mainid::kExpireDate) {
        return EZ_GETDATE(kMainForm, id);
    }
    return EZ_GETTEXT(kMainForm, id);
}

void RememberShownValues() {
    PageRecord& record = ShownPageRecord();
    // Cleared first, so no control id from an earlier snapshot survives.
    record.shown.clear();
    for (int id : kSavedControls) {
        record.shown[id] = PageValue(id);
    }
}

bool PageUnchanged(const std::vector<int>& ids) {
    const PageRecord& record = ShownPageRecord();
    if (!record.loaded) {
        // With no loaded record, every control counts as changed, so callers write every column.
        return false;
    }
    for (int id : ids) {
        const auto it = record.shown.find(id);
        // A control missing from the snapshot counts as changed; an empty id list with a loaded
        // record gives true.
        if (it == record.shown.end() || it->second != PageValue(id)) {
            return false;
        }
    }
    return true;
}
