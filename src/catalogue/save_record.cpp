#include "catalogue/save_record.h"

#include <algorithm>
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
#include "catalogue/licence_list.h"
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

// The statement that writes these columns, every value bound, so no typed
// text and no code ever stands in a statement text: an INSERT for a new
// record, otherwise an UPDATE of the row `id`.
std::string WriteStatement(long long id, const std::vector<ColumnValue>& row,
                           std::vector<SlBound>& values) {
    std::string assignments;
    std::string columns;
    std::string marks;
    for (const ColumnValue& c : row) {
        const char* separator = values.empty() ? "" : ", ";
        assignments += separator + std::string(c.column) + " = ?";
        columns += separator + std::string(c.column);
        marks += std::string(separator) + "?";
        values.push_back(slBuildBindDat(c.value));
    }
    return id <= 0 ? "INSERT INTO licenses (" + columns + ") VALUES (" + marks + ")"
                   : "UPDATE licenses SET " + assignments + "  WHERE SWID = '" +
                         std::to_string(id) + "'";
}

// What a column is called on the pages, for the question about a record
// changed elsewhere.
std::string ColumnLabel(const std::string& column) {
    static const std::map<std::string, std::string> labels = {
        {"title", "Title"},
        {"copy", "Copy Number"},
        {"InstOnDevice", "Installed On Device"},
        {"version", "Version"},
        {"CategoryID", "Category"},
        {"RegKey", "Registration Key/Code"},
        {"KeyType1_ID", "Key Type 1"},
        {"KeyType1_Value", "Key Value 1"},
        {"KeyType2_ID", "Key Type 2"},
        {"KeyType2_Value", "Key Value 2"},
        {"KeyType3_ID", "Key Type 3"},
        {"KeyType3_Value", "Key Value 3"},
        {"Purchase_Date", "Date Purchased"},
        {"OrderNumber", "Order#"},
        {"PurchaseAmt", "Amount"},
        {"PaymentType_ID", "Payment Method"},
        {"Seller_Info", "Seller"},
        {"Seller_Website", "Website"},
        {"ExpireDate", "Expiry Date"},
        {"download_url", "Download Web Page"},
        {"LicenseFile", "Licence File"},
        {"LicenseFileName", "Licence File"},
        {"InstallFile", "Setup File"},
        {"InstallFileName", "Setup File"},
        {"CreateDate", "Date Created"},
        {"ModifyDate", "Date Changed"},
        {"Comments", "Notes"},
    };
    const auto found = labels.find(column);
    return found == labels.end() ? column : found->second;
}

// The labels of these columns, each once, joined for a message.
std::string Labels(const std::vector<std::string>& columns) {
    std::vector<std::string> seen;
    std::string text;
    for (const std::string& column : columns) {
        const std::string label = ColumnLabel(column);
        if (std::find(seen.begin(), seen.end(), label) != seen.end()) {
            continue;
        }
        seen.push_back(label);
        text += (text.empty() ? "" : ", ") + label;
    }
    return text.empty() ? "nothing" : text;
}

// The columns whose stored bytes differ between two reads of a row.
std::vector<std::string> ChangedColumns(const StoredRow& before, const StoredRow& now) {
    std::vector<std::string> changed;
    for (const std::string& column : LicenceColumns()) {
        const auto was = before.find(column);
        const auto is = now.find(column);
        const std::string wasValue = was == before.end() ? std::string() : was->second;
        const std::string isValue = is == now.end() ? std::string() : is->second;
        if (wasValue != isValue) {
            changed.push_back(column);
        }
    }
    return changed;
}

enum class Underneath { KeepTheirs = 1, KeepMine = 2, KeepBoth = 3 };

// The record changed elsewhere since the page was loaded: the user decides;
// nothing when the question was closed.
std::optional<Underneath> AskAboutChangeElsewhere(const std::vector<std::string>& theirs,
                                                  const std::vector<ColumnValue>& mine) {
    std::vector<std::string> mineColumns;
    for (const ColumnValue& c : mine) {
        if (std::string(c.column) != "ModifyDate") {
            mineColumns.push_back(c.column);
        }
    }
    const int answer = EZ_MSGBOXEX(
        kMainForm,
        "This licence was changed elsewhere (another copy of the program, or another user) "
        "since you opened it.|Changed there: " +
            Labels(theirs) + "|Changed here: " + Labels(mineColumns) +
            "||Keep Theirs drops your changes; Keep Mine writes your changes over theirs; Keep "
            "Both stores your page as a second licence.",
        "Licence Changed Elsewhere", {"Keep Theirs", "Keep Mine", "Keep Both"}, '?', "");
    if (answer < 1 || answer > 3) {
        return std::nullopt;
    }
    return static_cast<Underneath>(answer);
}

enum class Written { Yes, No, ProtectionChanged, KeepTheirs, KeepBoth };

// The rows written after the checks, in one transaction with them, so nothing
// written elsewhere between the check and the write is lost: the catalogue's
// protection must still be the one the codes were enciphered under, and an
// updated row must still be as the page had it (`baseline`), or the user
// decides. A failure is reported once the transaction is rolled back.
class CheckedWrite {
  public:
    CheckedWrite(long long& id, StoredRow& baseline) : id_(id), baseline_(baseline) {}

    Written Write(const std::vector<ColumnValue>& row) {
        for (;;) {
            if (slBegin() != 0) {
                if (CatalogueWasBusy()) {
                    TellCatalogueInUse();  // after the engine's busy time-out
                } else {
                    ReportSqlError("BEGIN IMMEDIATE");
                }
                return Written::No;
            }
            if (!ProtectionUnchanged()) {
                slRollback();
                return Written::ProtectionChanged;
            }
            if (id_ > 0) {
                const std::optional<Written> decided = CheckRowUnchanged(row);
                if (decided) {
                    return *decided;
                }
                if (!inTransaction_) {
                    continue;  // keep mine: checked again, now against theirs
                }
            }
            return WriteInTransaction(row);
        }
    }

  private:
    // Inside the transaction; nothing when the row is as the page had it (the
    // transaction stays open), otherwise what the save does next (rolled back).
    std::optional<Written> CheckRowUnchanged(const std::vector<ColumnValue>& row) {
        inTransaction_ = true;
        const std::optional<StoredRow> now = ReadStoredRow(id_);
        if (!now) {
            Fail("SELECT * FROM licenses WHERE SWID = ?");
            return Written::No;
        }
        if (now->empty()) {
            slRollback();
            EZ_MSGBOX(kMainForm,
                      "This licence is no longer in the catalogue, so the changes could not be "
                      "saved.|Use Add to enter it again.{!}",
                      "Record Not Saved", "Okay");
            return Written::No;
        }
        const std::vector<std::string> theirs = ChangedColumns(baseline_, *now);
        if (theirs.empty()) {
            return std::nullopt;
        }
        slRollback();
        inTransaction_ = false;
        const std::optional<Underneath> answer = AskAboutChangeElsewhere(theirs, row);
        if (!answer) {
            return Written::No;
        }
        switch (*answer) {
            case Underneath::KeepTheirs:
                return Written::KeepTheirs;
            case Underneath::KeepBoth:
                return Written::KeepBoth;
            case Underneath::KeepMine:
                break;
        }
        baseline_ = *now;  // the user saw theirs: a change after this asks again
        merged_ = true;
        return std::nullopt;
    }

    Written WriteInTransaction(const std::vector<ColumnValue>& row) {
        std::vector<SlBound> values;
        const std::string statement = WriteStatement(id_, row, values);
        if (slExeBind(statement, values, "E") != 0) {
            Fail(statement);
            return Written::No;
        }
        const long long newId = id_ <= 0 ? slGetInsertID() : id_;
        // The row as stored (the engine may hold a value in another form than
        // written): what a later save compares with.
        const std::optional<StoredRow> after = ReadStoredRow(newId);
        if (!after || after->empty()) {
            Fail("SELECT * FROM licenses WHERE SWID = ?");
            return Written::No;
        }
        stored_ = *after;
        if (slCommit() != 0) {
            Fail("COMMIT");
            return Written::No;
        }
        if (id_ <= 0) {
            id_ = newId;
            EZ_SETUSERDATA(kMainForm, mainslot::kShownRecord, id_);
        }
        return Written::Yes;
    }

    // Rolled back first, so no lock outlasts the message; the engine keeps the
    // failure's text for the report.
    void Fail(const std::string& statement) {
        slRollback();
        ReportSqlError(statement);
    }

  public:
    bool Merged() const { return merged_; }
    const StoredRow& Stored() const { return stored_; }

  private:
    long long& id_;
    StoredRow& baseline_;
    bool inTransaction_ = false;
    bool merged_ = false;
    StoredRow stored_;
};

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

// After a save the pages hold the record as stored (`after`, read back in the
// transaction that wrote it); the codes written are the ones typed.
void RememberSavedRecord(const StoredRow& after, const std::vector<ColumnValue>& written, long copy,
                         const RecordValues& values) {
    PageRecord& record = ShownPageRecord();
    const std::map<std::string, std::string> typedCodes = {{"RegKey", values.regKey},
                                                           {"KeyType1_Value", values.keyValues[0]},
                                                           {"KeyType2_Value", values.keyValues[1]},
                                                           {"KeyType3_Value", values.keyValues[2]}};
    for (const ColumnValue& c : written) {
        const auto code = typedCodes.find(c.column);
        if (code != typedCodes.end()) {
            record.plain[c.column] = code->second;
        }
    }
    record.stored = after;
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
// Nothing to save: no stored record on the pages and no field filled in.
bool PageIsEmpty(long long id) {
    using namespace mainid;
    if (id > 0 && ShownPageRecord().loaded) {
        return false;
    }
    for (int control : {kTitle, kDevice, kVersion, kLicenceFileName, kRegKey, kKeyValue1,
                        kKeyValue2, kKeyValue3, kPurchaseDate, kOrderNumber, kSellerInfo,
                        kSellerWebsite, kDownloadUrl, kInstallFileName}) {
        const std::string text = Field(control);
        if (!text.empty() && !(control == kTitle && text == kTitlePlaceholder)) {
            return false;
        }
    }
    return TextToDouble(CleanAmount(Field(kAmount))) == 0 && !EZ_GETCHECK(kMainForm, kExpires) &&
           TrimBlanks(EZ_GETTEXT(kMainForm, kNotes)).empty();
}

// The title the record is saved under, asked for when the page has none (the
// record is then stored as a new one); nothing when none was given.
std::optional<std::string> TitleToSave(long long& id) {
    std::string title = Field(mainid::kTitle);
    if (title == kTitlePlaceholder) {
        title.clear();
    }
    if (!title.empty()) {
        return title;
    }
    bool cancelled = false;
    const std::string answer = EZ_INPUTBOX(kMainForm, "Enter The Software Title",
                                           "Creating a New License Record", "", cancelled);
    title = TrimBlanks(answer);
    if (cancelled || title.empty()) {
        return std::nullopt;
    }
    EZ_SETTEXT(kMainForm, mainid::kTitle, answer);
    id = 0;
    return title;
}

// The date and amount as stored; false after telling the user what is wrong.
// Untouched fields are kept as stored, so they are not checked again.
bool CheckDateAndAmount(const Untouched& untouched, const RecordValues& values, std::string& ymd,
                        std::string& amount) {
    using namespace mainid;
    if (!values.purchaseDate.empty() && !untouched.Controls({kPurchaseDate})) {
        ymd = CompleteDate(values.purchaseDate);
        if (ymd.empty()) {
            EZ_MSGBOX(kMainForm, "Date Purchased is not valid", "Invalid Date Entered", "Okay");
            EZ_FOCUS(kMainForm, kPurchaseDate);
            return false;
        }
        EZ_SETTEXT(kMainForm, kPurchaseDate, YmdToMdy(ymd));
    }
    amount = CleanAmount(values.amount);
    if (!amount.empty() && TextToDouble(amount) < 0 && !untouched.Controls({kAmount})) {
        EZ_MSGBOX(kMainForm, "Please Enter a value of $0.00 or greater for the purchase amount",
                  "Invalid Entry", "Okay");
        EZ_FOCUS(kMainForm, kAmount);
        return false;
    }
    return true;
}

// The codes are enciphered under the catalogue's protection as it is now:
// changed by another copy, the user gives the password again first (the list
// then shows the codes under it). False when the user did not.
bool ProtectionConfirmed() {
    switch (ConfirmProtectionBeforeWriting(kMainForm)) {
        case ProtectionCheck::Unchanged:
            return true;
        case ProtectionCheck::LoggedInAgain:
            FillLicenceList();
            return true;
        case ProtectionCheck::Refused:
            break;
    }
    return false;
}

// An update writes the columns the user changed (and the date of the change);
// the others stay as they are stored, whoever wrote them.
std::vector<ColumnValue> ChangedOnly(const std::vector<ColumnValue>& row,
                                     const Untouched& untouched) {
    std::vector<ColumnValue> changed;
    for (const ColumnValue& c : row) {
        const std::string column = c.column;
        // The copy number is mended (at least 1) when it was stored otherwise.
        const bool written = column == "copy" ? ShownPageRecord().stored[column] != c.value
                                              : column == "ModifyDate" || !untouched.Column(column);
        if (written) {
            changed.push_back(c);
        }
    }
    return changed;
}

// A copy that was asked for and not made: the record keeps the name it had.
bool CopyFailed(const std::string& asked, const std::string& kept, const std::string& previous) {
    return !asked.empty() && asked != kept && kept == previous;
}

struct SaveOutcome {
    Written written = Written::No;
    bool listChanged = false;
    bool reload = false;  // the row holds more than the page wrote: show it as stored
    bool fileNotAttached = false;
};

// Resolves, copies and writes the page; `title` and the checked date and amount
// come from the steps before.
SaveOutcome WritePage(long long& id, RecordValues values, const std::string& ymd,
                      const std::string& amount) {
    SaveOutcome outcome;
    if (id > 0) {
        FollowProtection(id);
    }
    const Untouched untouched(id);
    WindowDisabled disabled;
    ResolvedIds ids;
    if (!ResolveIds(values, untouched, ids)) {
        return outcome;
    }
    outcome.listChanged = ids.listChanged;
    const bool isNew = id <= 0;
    // The copies are made first, so the record names only a complete copy
    // and the name it was stored under.
    AttachmentNames names{values.licenceFile, values.installFile};
    const AttachmentNames previous = StoredAttachmentNames(isNew);
    const auto copies = StoreAttachments(names, previous);
    outcome.fileNotAttached = CopyFailed(values.licenceFile, names.licence, previous.licence) ||
                              CopyFailed(values.installFile, names.installer, previous.installer);
    values.licenceFile = names.licence;
    values.installFile = names.installer;
    std::vector<ColumnValue> row = RowColumns(isNew, values, ids, ymd, amount);
    if (!isNew) {
        row = ChangedOnly(row, untouched);
    }
    StoredRow baseline = ShownPageRecord().stored;
    CheckedWrite write(id, baseline);
    outcome.written = write.Write(row);
    if (outcome.written == Written::KeepBoth) {
        // The page as a licence of its own, beside the one changed elsewhere.
        ResolvedIds all;
        long long added = 0;
        if (ResolveIds(values, Untouched(0), all)) {
            outcome.listChanged = outcome.listChanged || all.listChanged;
            row = RowColumns(true, values, all, ymd, amount);
            CheckedWrite insert(added, baseline);
            outcome.written = insert.Write(row);
        } else {
            outcome.written = Written::No;
        }
        if (outcome.written == Written::Yes) {
            id = added;
            outcome.reload = true;
            return outcome;
        }
    }
    if (outcome.written != Written::Yes) {
        DiscardAttachmentCopies(copies);
        return outcome;
    }
    RememberSavedRecord(write.Stored(), row, isNew ? 1 : ShownPageRecord().copy, values);
    outcome.reload = write.Merged();  // the page shows theirs beside the user's changes
    return outcome;
}

int WriteLicenceRecord(long long& id) {
    using namespace mainid;
    if (RefuseSaveToReadOnlyCatalogue() || RefuseSaveToDamagedCatalogue()) {
        return -1;  // nothing is asked or changed: every typed value stays
    }
    if (PageIsEmpty(id)) {
        EZ_MSGBOX(kMainForm,
                  "There is nothing to save: no licence is on the page.|Use Add to enter a new "
                  "licence, or pick one in the list.",
                  "Nothing to Save", "Okay");
        EZ_SETUSERDATA(kMainForm, mainslot::kUnsaved, 0);
        return 0;  // nothing is lost
    }
    EZ_SETSBTEXT(kMainForm, kStatusBar, 2, "Saving...");
    const std::optional<std::string> title = TitleToSave(id);
    if (!title) {
        return -1;
    }
    RecordValues values = ReadPages();
    values.title = *title;
    std::string ymd;
    std::string amount;
    if (!CheckDateAndAmount(Untouched(id), values, ymd, amount)) {
        return -1;
    }
    values.licenceFile = values.licenceFile.empty() ? "" : FileNameOf(values.licenceFile);
    values.installFile = values.installFile.empty() ? "" : FileNameOf(values.installFile);
    if (!ProtectionConfirmed()) {
        return -1;
    }
    const SaveOutcome outcome = WritePage(id, values, ymd, amount);
    switch (outcome.written) {
        case Written::Yes:
            break;
        case Written::KeepTheirs:
            // The user's changes go; the page shows the record as stored.
            LoadLicenceRecord(id);
            EZ_SETSBTEXT(kMainForm, kStatusBar, 2, "Their Changes Kept");
            return 0;
        case Written::ProtectionChanged:
            // Changed in the moment between the check and the write: asked
            // again now; the user saves once more.
            ProtectionConfirmed();
            return -1;
        default:
            return -1;
    }
    RefreshAfterSave(id, *title, outcome.listChanged || outcome.reload);
    if (outcome.fileNotAttached) {
        EZ_SETSBTEXT(kMainForm, kStatusBar, 2, "Record Saved, File Not Attached");
    }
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
