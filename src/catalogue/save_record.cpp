#include "catalogue/save_record.h"

#include <optional>
#include <vector>

#include "attachments/attachments.h"
#include "base/app_context.h"
#include "base/dates.h"
#include "base/numbers.h"
#include "base/platform_paths.h"
#include "base/sql_error_log.h"
#include "catalogue/detail_view.h"
#include "catalogue/main_window.h"
#include "db/engine/sl.h"
#include "db/schema.h"
#include "protection/code_cipher.h"
#include "ui/ez.h"
#include "ui/ez_dialogs.h"
#include "util/text.h"

namespace {
constexpr const char* kTitlePlaceholder = "Software Title:";

// The window is disabled while the row is written and enabled on every way out.
class WindowDisabled {
  public:
    WindowDisabled() { EZ_DISABLE(kMainForm, 0); }
    ~WindowDisabled() { EZ_ENABLE(kMainForm, 0); }
    WindowDisabled(const WindowDisabled&) = delete;
    WindowDisabled& operator=(const WindowDisabled&) = delete;
};

std::string Field(int id) {
    return SqlSafeText(EZ_GETTEXT(kMainForm, id));
}

// What the pages hold, cleaned for storage.
struct RecordValues {
    std::string title, device, version, category, licenceFile, regKey;
    std::string keyTypes[3], keyValues[3];
    std::string purchaseDate, orderNumber, amount, paymentType, seller, website, url;
    std::string installFile, notes, expires;
};

RecordValues ReadPages() {
    using namespace mainid;
    RecordValues v;
    v.device = Field(kDevice);
    v.version = Field(kVersion);
    v.category = Field(kCategory);
    v.licenceFile = Field(kLicenceFileName);
    v.regKey = Field(kRegKey);
    const int types[3] = {kKeyType1, kKeyType2, kKeyType3};
    const int values[3] = {kKeyValue1, kKeyValue2, kKeyValue3};
    for (int n = 0; n < 3; ++n) {
        v.keyTypes[n] = Field(types[n]);
        v.keyValues[n] = Field(values[n]);
    }
    v.purchaseDate = Field(kPurchaseDate);
    v.orderNumber = Field(kOrderNumber);
    v.amount = Field(kAmount);
    v.paymentType = Field(kPaymentType);
    v.seller = Field(kSellerInfo);
    v.website = Field(kSellerWebsite);
    v.url = Field(kDownloadUrl);
    v.installFile = Field(kInstallFileName);
    v.notes = SqlSafeText(EZ_GETTEXT(kMainForm, kNotes));
    if (EZ_GETCHECK(kMainForm, kExpires)) {
        v.expires = EZ_GETDATE(kMainForm, kExpireDate);
    }
    return v;
}

// The id of a code-table row with this description, added when missing.
// nullopt when a statement failed in a way that stops the save.
struct CodeTable {
    int set;
    const char* table;
    const char* idColumn;
    const char* descriptionColumn;
    const char* selectFlags;
    bool failureStopsSave;
};

std::optional<std::string> ResolveCode(const CodeTable& t, const std::string& description,
                                       bool& listChanged) {
    const std::string select =
        std::string("SELECT * FROM ") + t.table + " WHERE " + t.descriptionColumn + " = ?";
    slCloseSet(t.set);
    const int selected = slSelBind(select, t.set, {slBuildBindDat(description)}, t.selectFlags);
    if (selected != 0 && t.failureStopsSave) {
        ReportSqlError(select);
        return std::nullopt;
    }
    if (selected == 0 && slGetRow(t.set)) {
        std::string id = slFN(t.idColumn, t.set);
        slCloseSet(t.set);
        return id;
    }
    slCloseSet(t.set);
    const std::string insert =
        std::string("INSERT INTO ") + t.table + " (" + t.descriptionColumn + ") VALUES (?)";
    if (slExeBind(insert, {slBuildBindDat(description)}, "E") != 0) {
        if (t.failureStopsSave) {
            ReportSqlError(insert);
            return std::nullopt;
        }
        return std::string();
    }
    listChanged = true;
    return std::to_string(slGetInsertID());
}

const CodeTable kCategories{3, "Categories", "Category_ID", "Description", "CE1", false};
const CodeTable kKeyCodeTypes{1, "KeyCodeTypes", "KeyType_ID", "KeyType_Description", "CE", true};
const CodeTable kPayCodeTypes{2, "PayCodeTypes", "PayType_ID", "PayType_Description", "CE", false};

std::string UndefinedCategory() {
    const int id = GetUndefinedCategoryId();
    int index = EZ_FINDITEM(kMainForm, mainid::kCategory, "Undefined");
    if (index < 0) {
        EZ_ADDITEM(kMainForm, mainid::kCategory, "Undefined");
        index = EZ_FINDITEM(kMainForm, mainid::kCategory, "Undefined");
    }
    EZ_SELECTITEM(kMainForm, mainid::kCategory, index);
    return id < 0 ? std::string() : std::to_string(id);
}

// A code column's stored value: enciphered when a password is in force.
std::string StoredCode(const std::string& text) {
    if (CurrentPassword().empty() || TrimBlanks(text).empty()) {
        return text;
    }
    return EncryptCode(text, "");
}

struct ResolvedIds {
    std::string category, keyTypes[3], payment;
    bool listChanged = false;
};

bool ResolveIds(const RecordValues& v, ResolvedIds& ids) {
    if (v.category.empty()) {
        ids.category = UndefinedCategory();
    } else {
        ids.category = ResolveCode(kCategories, v.category, ids.listChanged).value_or("");
    }
    for (int n = 0; n < 3; ++n) {
        if (v.keyTypes[n].empty()) {
            continue;
        }
        const auto id = ResolveCode(kKeyCodeTypes, v.keyTypes[n], ids.listChanged);
        if (!id) {
            return false;
        }
        ids.keyTypes[n] = *id;
    }
    for (int n = 0; n < 3; ++n) {
        if (v.keyValues[n].empty()) {
            ids.keyTypes[n].clear();  // a key type without a value is not kept
        }
    }
    if (!v.paymentType.empty()) {
        ids.payment = ResolveCode(kPayCodeTypes, v.paymentType, ids.listChanged).value_or("");
    }
    return true;
}

struct ColumnValue {
    const char* column;
    std::string value;
};

// The columns a save writes, in the table's order. The codes are as stored
// (enciphered when a password is in force).
std::vector<ColumnValue> RowColumns(bool isNew, const RecordValues& v, const ResolvedIds& ids,
                                    const std::string& ymd, const std::string& amount) {
    std::vector<ColumnValue> row = {
        {"title", v.title},           {"copy", std::to_string(isNew ? 1 : LoadedCopyNumber())},
        {"InstOnDevice", v.device},   {"version", v.version},
        {"CategoryID", ids.category}, {"RegKey", StoredCode(v.regKey)},
    };
    for (int n = 0; n < 3; ++n) {
        static const char* const kIdColumns[] = {"KeyType1_ID", "KeyType2_ID", "KeyType3_ID"};
        static const char* const kValueColumns[] = {"KeyType1_Value", "KeyType2_Value",
                                                    "KeyType3_Value"};
        row.push_back({kIdColumns[n], ids.keyTypes[n]});
        row.push_back({kValueColumns[n], StoredCode(v.keyValues[n])});
    }
    row.insert(row.end(), {{"Purchase_Date", ymd},
                           {"OrderNumber", v.orderNumber},
                           {"PurchaseAmt", amount},
                           {"PaymentType_ID", ids.payment},
                           {"Seller_Info", v.seller},
                           {"Seller_Website", v.website},
                           {"ExpireDate", v.expires},
                           {"download_url", v.url}});
    if (isNew) {
        row.push_back({"LicenseFile", ""});
    }
    row.push_back({"LicenseFileName", v.licenceFile});
    if (isNew) {
        row.push_back({"InstallFile", ""});
    }
    row.push_back({"InstallFileName", v.installFile});
    if (isNew) {
        row.push_back({"CreateDate", App().startDate});
        row.push_back({"ModifyDate", ""});
    } else {
        row.push_back({"ModifyDate", App().startDate});
    }
    row.push_back({"Comments", v.notes});
    return row;
}

// Writes the row as one statement with every value bound, so no typed text and
// no code ever stands in a statement text.
bool WriteRow(long long& id, const RecordValues& v, const ResolvedIds& ids, const std::string& ymd,
              const std::string& amount) {
    const bool isNew = id <= 0;
    std::string assignments;
    std::string columns;
    std::string marks;
    std::vector<SlBound> values;
    for (const ColumnValue& c : RowColumns(isNew, v, ids, ymd, amount)) {
        const char* separator = values.empty() ? "" : ", ";
        assignments += separator + std::string(c.column) + " = ?";
        columns += separator + std::string(c.column);
        marks += std::string(separator) + "?";
        values.push_back(slBuildBindDat(c.value));
    }
    const std::string statement =
        isNew
            ? "INSERT INTO licenses (" + columns + ") VALUES (" + marks + ")"
            : "UPDATE licenses SET " + assignments + "  WHERE SWID = '" + std::to_string(id) + "'";
    if (slExeBind(statement, values, "E") != 0) {
        ReportSqlError(statement);
        return false;
    }
    if (isNew) {
        id = slGetInsertID();
        EZ_SETUSERDATA(kMainForm, mainslot::kShownRecord, id);
    }
    return true;
}

void RefreshAfterSave(long long id, const std::string& title, bool listChanged) {
    using namespace mainid;
    if (listChanged) {
        LoadLicenceRecord(id);
    }
    EZ_SETTEXT(kMainForm, kNotesTitle, title);
    EZ_SETTEXT(kMainForm, kAssetTitle, title);
    EZ_SETSBTEXT(kMainForm, kStatusBar, 2, "Record Saved");
    // Showing the list page selects the filter entry kept in slot 11 again,
    // which refreshes the list.
    EZ_SELTAB(kMainForm, kTabs, 1);
    EZ_SETUSERDATA(kMainForm, mainslot::kUnsaved, 0);
    const int row = static_cast<int>(EZ_GETUSERDATA(kMainForm, mainslot::kLastRow));
    if (row >= 0 && row < EZ_LVROWCOUNT(kMainForm, kLicenceList)) {
        EZ_LVSELECT(kMainForm, kLicenceList, row, true);
    }
}
}  // namespace

int GuardUnsavedChanges() {
    if (EZ_GETUSERDATA(kMainForm, mainslot::kUnsaved) == 0) {
        return 0;
    }
    if (App().settings.AutoSave < 1) {
        const int answer = EZ_MSGBOX(
            kMainForm, "Changes have been made but not saved|Do you want to Save changes first?{!}",
            "Save Changes First", "YN");
        if (answer != 1) {
            EZ_SETUSERDATA(kMainForm, mainslot::kUnsaved, 0);
            return 0;
        }
    }
    long long id = EZ_GETUSERDATA(kMainForm, mainslot::kShownRecord);
    EZ_SETUSERDATA(kMainForm, mainslot::kUnsaved, 101);
    // A save that stopped (no title, invalid date, failed statement) keeps the
    // changes pending, so they are not lost with the next record.
    const bool saved = SaveLicenceRecord(id) == 0;
    EZ_SETUSERDATA(kMainForm, mainslot::kUnsaved, saved ? 0 : 1);
    return saved ? 0 : -1;
}

int SaveLicenceRecord(long long& id) {
    using namespace mainid;
    EZ_SETSBTEXT(kMainForm, kStatusBar, 2, "Saving...");
    std::string title = Field(kTitle);
    if (title == kTitlePlaceholder) {
        title.clear();
    }
    if (title.empty()) {
        bool cancelled = false;
        const std::string answer = EZ_INPUTBOX(kMainForm, "Enter The Software Title",
                                               "Creating a New License Record", "", cancelled);
        title = SqlSafeText(answer);
        if (cancelled || title.empty()) {
            return -1;
        }
        EZ_SETTEXT(kMainForm, kTitle, answer);
        id = 0;
    }
    RecordValues values = ReadPages();
    values.title = title;

    std::string ymd;
    if (!values.purchaseDate.empty()) {
        ymd = CompleteDate(values.purchaseDate);
        if (ymd.empty()) {
            EZ_MSGBOX(kMainForm, "Date Purchased is not valid", "Invalid Date Entered", "Okay");
            EZ_FOCUS(kMainForm, kPurchaseDate);
            return -1;
        }
        EZ_SETTEXT(kMainForm, kPurchaseDate, YmdToMdy(ymd));
    }
    const std::string amount = CleanAmount(values.amount);
    if (!amount.empty() && TextToDouble(amount) < 0) {
        EZ_MSGBOX(kMainForm, "Please Enter a value of $0.00 or greater for the purchase amount",
                  "Invalid Entry", "Okay");
        EZ_FOCUS(kMainForm, kAmount);
        return -1;
    }
    values.licenceFile = values.licenceFile.empty() ? "" : FileNameOf(values.licenceFile);
    values.installFile = values.installFile.empty() ? "" : FileNameOf(values.installFile);

    ResolvedIds ids;
    {
        WindowDisabled disabled;
        if (!ResolveIds(values, ids) || !WriteRow(id, values, ids, ymd, amount)) {
            return -1;
        }
        StoreAttachments();
    }
    RefreshAfterSave(id, title, ids.listChanged);
    return 0;
}
