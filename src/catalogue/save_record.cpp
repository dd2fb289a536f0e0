#include "catalogue/save_record.h"

#include <map>
#include <optional>
#include <vector>

#include "attachments/attachments.h"
#include "base/app_context.h"
#include "base/dates.h"
#include "base/numbers.h"
#include "base/platform_paths.h"
#include "base/sql_error_log.h"
#include "catalogue/damaged_catalogue.h"
#include "catalogue/detail_view.h"
#include "catalogue/main_window.h"
#include "catalogue/page_record.h"
#include "catalogue/writable_check.h"
#include "db/engine/sl.h"
#include "db/schema.h"
#include "protection/code_cipher.h"
#include "protection/protection_stamp.h"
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

// A one-line box's text as stored: as typed, blanks trimmed at both ends.
std::string Field(int id) {
    return TrimBlanks(EZ_GETTEXT(kMainForm, id));
}

// What the pages hold, as stored.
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
    v.notes = EZ_GETTEXT(kMainForm, kNotes);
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

// Which controls each written column comes from. A column whose controls
// the user did not touch keeps its stored bytes on update.
struct ColumnSource {
    const char* column;
    std::vector<int> controls;
};

const std::vector<ColumnSource>& ColumnSources() {
    using namespace mainid;
    static const std::vector<ColumnSource> sources = {
        {"title", {kTitle}},
        {"InstOnDevice", {kDevice}},
        {"version", {kVersion}},
        {"CategoryID", {kCategory}},
        {"RegKey", {kRegKey}},
        {"KeyType1_ID", {kKeyType1, kKeyValue1}},
        {"KeyType1_Value", {kKeyValue1}},
        {"KeyType2_ID", {kKeyType2, kKeyValue2}},
        {"KeyType2_Value", {kKeyValue2}},
        {"KeyType3_ID", {kKeyType3, kKeyValue3}},
        {"KeyType3_Value", {kKeyValue3}},
        {"Purchase_Date", {kPurchaseDate}},
        {"OrderNumber", {kOrderNumber}},
        {"PurchaseAmt", {kAmount}},
        {"PaymentType_ID", {kPaymentType}},
        {"Seller_Info", {kSellerInfo}},
        {"Seller_Website", {kSellerWebsite}},
        {"ExpireDate", {kExpires, kExpireDate}},
        {"download_url", {kDownloadUrl}},
        {"LicenseFileName", {kLicenceFileName}},
        {"InstallFileName", {kInstallFileName}},
        {"Comments", {kNotes}},
    };
    return sources;
}

// Whether a save of `id` keeps the stored bytes of untouched columns: only an
// update of the record the pages were loaded with.
class Untouched {
  public:
    explicit Untouched(long long id) : update_(id > 0 && ShownPageRecord().loaded) {}
    bool Controls(const std::vector<int>& ids) const { return update_ && PageUnchanged(ids); }
    bool Column(const std::string& column) const {
        for (const ColumnSource& source : ColumnSources()) {
            if (column == source.column) {
                return Controls(source.controls) && ShownPageRecord().stored.count(column) != 0;
            }
        }
        return false;
    }

  private:
    bool update_;
};

bool ResolveIds(const RecordValues& v, const Untouched& untouched, ResolvedIds& ids) {
    using namespace mainid;
    if (untouched.Column("CategoryID")) {
        // kept as stored
    } else if (v.category.empty()) {
        ids.category = UndefinedCategory();
    } else {
        ids.category = ResolveCode(kCategories, v.category, ids.listChanged).value_or("");
    }
    static const char* const kKeyIdColumns[] = {"KeyType1_ID", "KeyType2_ID", "KeyType3_ID"};
    for (int n = 0; n < 3; ++n) {
        if (v.keyTypes[n].empty() || untouched.Column(kKeyIdColumns[n])) {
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
    if (!v.paymentType.empty() && !untouched.Column("PaymentType_ID")) {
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
    const long copy = isNew ? 1 : ShownPageRecord().copy;
    std::vector<ColumnValue> row = {
        {"title", v.title},     {"copy", std::to_string(copy)}, {"InstOnDevice", v.device},
        {"version", v.version}, {"CategoryID", ids.category},   {"RegKey", StoredCode(v.regKey)},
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
bool WriteRow(long long& id, const std::vector<ColumnValue>& row) {
    const bool isNew = id <= 0;
    std::string assignments;
    std::string columns;
    std::string marks;
    std::vector<SlBound> values;
    for (const ColumnValue& c : row) {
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
    if (!isNew && slSelStr("SELECT changes()") == "0") {
        EZ_MSGBOX(kMainForm,
                  "This licence is no longer in the catalogue, so the changes could not be "
                  "saved.|Use Add to enter it again.{!}",
                  "Record Not Saved", "Okay");
        return false;
    }
    if (isNew) {
        id = slGetInsertID();
        EZ_SETUSERDATA(kMainForm, mainslot::kShownRecord, id);
    }
    return true;
}

// The attachment names the shown record holds now ("" for a new record).
AttachmentNames StoredAttachmentNames(bool isNew) {
    const PageRecord& record = ShownPageRecord();
    if (isNew || !record.loaded) {
        return {};
    }
    const auto stored = [&record](const char* column) {
        const auto found = record.stored.find(column);
        return found == record.stored.end() ? std::string() : found->second;
    };
    return {stored("LicenseFileName"), stored("InstallFileName")};
}

// After a save the pages hold the record as written, its codes under the key
// they were written with.
void RememberSavedRecord(const std::vector<ColumnValue>& row, long copy,
                         const RecordValues& values) {
    PageRecord& record = ShownPageRecord();
    const std::map<std::string, std::string> typedCodes = {{"RegKey", values.regKey},
                                                           {"KeyType1_Value", values.keyValues[0]},
                                                           {"KeyType2_Value", values.keyValues[1]},
                                                           {"KeyType3_Value", values.keyValues[2]}};
    for (const ColumnValue& c : row) {
        const bool kept = record.loaded && record.stored[c.column] == c.value;
        record.stored[c.column] = c.value;
        const auto code = typedCodes.find(c.column);
        if (code != typedCodes.end() && !kept) {
            record.plain[c.column] = code->second;
        }
    }
    record.loaded = true;
    record.copy = copy;
    record.protection = LoggedInProtection();
    RememberShownValues();
}

void RefreshAfterSave(long long id, const std::string& title, bool listChanged) {
    using namespace mainid;
    if (listChanged) {
        LoadLicenceRecord(id);
    }
    EZ_SETTEXT(kMainForm, kNotesTitle, title);
    EZ_SETTEXT(kMainForm, kAssetTitle, title);
    EZ_SETSBTEXT(kMainForm, kStatusBar, 2, "Record Saved");
    // Showing the list page re-selects the kept filter entry and refreshes the
    // list under it.
    EZ_SELTAB(kMainForm, kTabs, 1);
    EZ_SETUSERDATA(kMainForm, mainslot::kUnsaved, 0);
    // The saved licence is the one selected, wherever the refill sorted it (a
    // new one, or one whose title moved it), not the row that was there before.
    const int row = EZ_LVFINDHIDDEN(kMainForm, kLicenceList, id);
    if (row >= 0) {
        EZ_LVSELECT(kMainForm, kLicenceList, row, true);
        EZ_LVENSUREVISIBLE(kMainForm, kLicenceList, row);
        EZ_SETUSERDATA(kMainForm, mainslot::kLastRow, row);
    }
}
}  // namespace

namespace {
int WriteLicenceRecord(long long& id) {
    using namespace mainid;
    if (RefuseSaveToReadOnlyCatalogue() || RefuseSaveToDamagedCatalogue()) {
        return -1;  // nothing is asked or changed: every typed value stays
    }
    EZ_SETSBTEXT(kMainForm, kStatusBar, 2, "Saving...");
    std::string title = Field(kTitle);
    if (title == kTitlePlaceholder) {
        title.clear();
    }
    if (title.empty()) {
        bool cancelled = false;
        const std::string answer = EZ_INPUTBOX(kMainForm, "Enter The Software Title",
                                               "Creating a New License Record", "", cancelled);
        title = TrimBlanks(answer);
        if (cancelled || title.empty()) {
            return -1;
        }
        EZ_SETTEXT(kMainForm, kTitle, answer);
        id = 0;
    }
    if (id > 0) {
        FollowProtection(id);
    }
    const Untouched untouched(id);
    RecordValues values = ReadPages();
    values.title = title;

    // Untouched fields are kept as stored, so they are not checked again.
    std::string ymd;
    if (!values.purchaseDate.empty() && !untouched.Controls({kPurchaseDate})) {
        ymd = CompleteDate(values.purchaseDate);
        if (ymd.empty()) {
            EZ_MSGBOX(kMainForm, "Date Purchased is not valid", "Invalid Date Entered", "Okay");
            EZ_FOCUS(kMainForm, kPurchaseDate);
            return -1;
        }
        EZ_SETTEXT(kMainForm, kPurchaseDate, YmdToMdy(ymd));
    }
    const std::string amount = CleanAmount(values.amount);
    if (!amount.empty() && TextToDouble(amount) < 0 && !untouched.Controls({kAmount})) {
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
        if (!ResolveIds(values, untouched, ids)) {
            return -1;
        }
        const bool isNew = id <= 0;
        // The copies are made first, so the record names only a complete copy
        // and the name it was stored under.
        AttachmentNames names{values.licenceFile, values.installFile};
        const auto copies = StoreAttachments(names, StoredAttachmentNames(isNew));
        values.licenceFile = names.licence;
        values.installFile = names.installer;
        std::vector<ColumnValue> row = RowColumns(isNew, values, ids, ymd, amount);
        for (ColumnValue& c : row) {
            if (untouched.Column(c.column)) {
                c.value = ShownPageRecord().stored.at(c.column);
            }
        }
        if (!WriteRow(id, row)) {
            DiscardAttachmentCopies(copies);
            return -1;
        }
        RememberSavedRecord(row, isNew ? 1 : ShownPageRecord().copy, values);
    }
    RefreshAfterSave(id, title, ids.listChanged);
    return 0;
}
}  // namespace

namespace {
int AskYesNo(const std::string& text, const std::string& title) {
    return EZ_MSGBOX(kMainForm, text, title, "YN");
}

// The changes are dropped: the next record or catalogue replaces them.
int DropChanges() {
    EZ_SETUSERDATA(kMainForm, mainslot::kUnsaved, 0);
    return 0;
}
}  // namespace

int GuardUnsavedChanges(GuardFor purpose) {
    if (EZ_GETUSERDATA(kMainForm, mainslot::kUnsaved) == 0) {
        return 0;
    }
    const bool asked = App().settings.AutoSave < 1;
    if (asked) {
        const int answer =
            AskYesNo("Changes have been made but not saved|Do you want to Save changes first?{!}",
                     "Save Changes First");
        if (answer == 0) {
            return DropChanges();
        }
        if (answer != 1) {
            return -1;  // Escape or the close box: stay with the edits
        }
    }
    long long id = EZ_GETUSERDATA(kMainForm, mainslot::kShownRecord);
    EZ_SETUSERDATA(kMainForm, mainslot::kUnsaved, 101);
    // A save that stopped (no title, invalid date, failed statement) keeps the
    // changes pending, so they are not lost with the next record.
    const bool saved = SaveLicenceRecord(id) == 0;
    EZ_SETUSERDATA(kMainForm, mainslot::kUnsaved, saved ? 0 : 1);
    if (saved) {
        return 0;
    }
    if (purpose == GuardFor::Close) {
        return AskYesNo("The record could not be saved.|Close anyway and lose the changes?{!}",
                        "Record Not Saved") == 1
                   ? DropChanges()
                   : -1;
    }
    if (!asked) {
        // Saved without a question: the user still decides whether to drop them.
        return AskYesNo("The record could not be saved.|Discard the changes?{!}",
                        "Record Not Saved") == 1
                   ? DropChanges()
                   : -1;
    }
    return -1;
}

int SaveLicenceRecord(long long& id) {
    const int result = WriteLicenceRecord(id);
    if (result != 0) {
        // "Saving..." does not stay after a save that stopped.
        const bool pending = EZ_GETUSERDATA(kMainForm, mainslot::kUnsaved) != 0;
        EZ_SETSBTEXT(kMainForm, mainid::kStatusBar, 2, pending ? "Not-Saved" : "");
    }
    return result;
}
