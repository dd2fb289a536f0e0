#include "entry/quick_entry_save.h"

#include <optional>
#include <string>
#include <vector>

#include "base/app_context.h"
#include "base/numbers.h"
#include "base/sql_error_log.h"
#include "catalogue/detail_view.h"
#include "catalogue/licence_list.h"
#include "catalogue/main_window.h"
#include "db/engine/sl.h"
#include "db/schema.h"
#include "entry/quick_entry_categories.h"
#include "entry/quick_entry_checks.h"
#include "entry/quick_entry_form.h"
#include "protection/code_cipher.h"
#include "protection/protection_stamp.h"
#include "ui/ez.h"
#include "ui/ez_dialogs.h"
#include "util/text.h"

namespace {
constexpr const char* kInvalidEntry = "Invalid Entry";

// What the boxes hold, as stored: as typed, blanks trimmed at both ends.
struct TypedLicence {
    std::string title, category, version, code, purchaseDate, amount, website, orderNumber, seller,
        downloadUrl, comments;
};

std::string Box(int id) {
    return TrimBlanks(EZ_GETTEXT(kQuickEntryForm, id));
}

TypedLicence ReadBoxes() {
    using namespace qeid;
    TypedLicence t;
    t.title = Box(kTitle);
    t.category = Box(kCategory);
    t.version = Box(kVersion);
    t.code = Box(kCode);
    t.purchaseDate = Box(kPurchaseDate);
    t.amount = Box(kAmount);
    t.website = Box(kWebsite);
    t.orderNumber = Box(kOrderNumber);
    t.seller = Box(kSeller);
    t.downloadUrl = Box(kDownloadUrl);
    t.comments = Box(kComments);
    return t;
}

void ShowStatus(const std::string& text) {
    EZ_SETSBTEXT(kQuickEntryForm, qeid::kStatusBar, 2, text);
}

// A save that stops tells why in a message box and leaves the cursor where the
// user has to correct it; nothing typed is changed.
int Refuse(const std::string& message, int focusId) {
    EZ_MSGBOX(kQuickEntryForm, message, kInvalidEntry, "Okay");
    ShowStatus("Not Saved");
    EZ_FOCUS(kQuickEntryForm, focusId);
    return -1;
}

// The window takes no input while the row is written, and none of its boxes
// checks anything; both end on every way out.
class SavingScope {
  public:
    SavingScope() {
        SuspendQuickEntryChecks(true);
        EZ_DISABLE(kQuickEntryForm, 0);
    }
    ~SavingScope() {
        EZ_ENABLE(kQuickEntryForm, 0);
        SuspendQuickEntryChecks(false);
    }
    SavingScope(const SavingScope&) = delete;
    SavingScope& operator=(const SavingScope&) = delete;
};

// A failed statement: its text (never a value: every value is bound) and the
// engine's reason.
struct Failure {
    std::string statement;
    std::string reason;
};

Failure FailureOf(const std::string& statement) {
    return {statement, slGetError()};
}

// The Category_ID for the typed description, the category added when the
// catalogue lacks it. Empty text means "Undefined".
std::optional<std::string> CategoryId(const std::string& category, Failure& failure) {
    if (category.empty()) {
        const int id = GetUndefinedCategoryId();
        if (id < 0) {
            failure = FailureOf("INSERT INTO Categories (Description) VALUES ('Undefined')");
            return std::nullopt;
        }
        SelectUndefinedCategory();
        return std::to_string(id);
    }
    const std::string select = "SELECT * FROM Categories WHERE Description = ?";
    slCloseSet(3);
    if (slSelBind(select, 3, {slBuildBindDat(category)}, "CE") != 0) {
        failure = FailureOf(select);
        slCloseSet(3);
        return std::nullopt;
    }
    if (slGetRow(3)) {
        std::string id = slFN("Category_ID", 3);
        slCloseSet(3);
        return id;
    }
    slCloseSet(3);
    const std::string insert = "INSERT INTO Categories (Description) VALUES (?)";
    if (slExeBind(insert, {slBuildBindDat(category)}, "E") != 0) {
        failure = FailureOf(insert);
        return std::nullopt;
    }
    return std::to_string(slGetInsertID());
}

// The code as stored: enciphered under the password in force, so the plain
// code never reaches the file.
std::string StoredCode(const std::string& code) {
    if (CurrentPassword().empty() || code.empty()) {
        return code;
    }
    return EncryptCode(code, "");
}

// Inserts the licence row, every value bound. Its SWID, or nullopt.
std::optional<long long> InsertLicence(const TypedLicence& t, const std::string& categoryId,
                                       const std::string& ymd, const std::string& amount,
                                       Failure& failure) {
    const std::string insert =
        "INSERT INTO licenses (title,version,CategoryID,RegKey,Purchase_Date,OrderNumber,"
        "PurchaseAmt,Seller_Info,Seller_Website,download_url,CreateDate,Comments) "
        "VALUES (?,?,?,?,?,?,?,?,?,?,?,?)";
    const std::vector<SlBound> values = {
        slBuildBindDat(t.title),
        slBuildBindDat(t.version),
        slBuildBindDat(categoryId),
        slBuildBindDat(StoredCode(t.code)),
        slBuildBindDat(ymd),
        slBuildBindDat(t.orderNumber),
        slBuildBindDat(amount),
        slBuildBindDat(t.seller),
        slBuildBindDat(t.website),
        slBuildBindDat(t.downloadUrl),
        slBuildBindDat(App().startDate),
        slBuildBindDat(t.comments),
    };
    if (slExeBind(insert, values, "E") != 0) {
        failure = FailureOf(insert);
        return std::nullopt;
    }
    return slGetInsertID();
}

// The category it may create and the licence row are one change: either both
// are stored or neither is.
std::optional<long long> StoreLicence(const TypedLicence& t, const std::string& ymd,
                                      const std::string& amount, Failure& failure) {
    if (slBegin() != 0) {
        failure = FailureOf("BEGIN IMMEDIATE");
        return std::nullopt;
    }
    // The code was enciphered under the protection checked before: changed
    // since by another copy, nothing is written.
    if (!ProtectionUnchanged()) {
        slRollback();
        failure = {"",
                   "the catalogue's password was changed by another copy of the program; "
                   "save again to give it"};
        return std::nullopt;
    }
    std::optional<long long> swid;
    if (const auto categoryId = CategoryId(t.category, failure)) {
        swid = InsertLicence(t, *categoryId, ymd, amount, failure);
    }
    if (swid && slCommit() != 0) {
        failure = FailureOf("COMMIT");
        swid.reset();
    }
    if (!swid) {
        slRollback();
    }
    return swid;
}

// The main window's list (and its count) shows the new licence at once, and
// its current record becomes the new licence, its detail page showing it,
// unless its pages hold edits not yet saved: those keep their own record, so a
// later save there cannot write them over the new row.
void MakeCurrentInMainWindow(long long swid) {
    if (!EZ_ISFORM(kMainForm)) {
        return;
    }
    FillLicenceList();
    if (EZ_GETUSERDATA(kMainForm, mainslot::kUnsaved) != 0) {
        return;
    }
    LoadLicenceRecord(swid);  // slot 2 and the pages name the new row
}

// Ready for the next product: every box empty, no category chosen (the list
// stays), the cursor in the title.
void EmptyBoxes() {
    using namespace qeid;
    for (int id : {kTitle, kVersion, kCode, kPurchaseDate, kAmount, kWebsite, kOrderNumber, kSeller,
                   kDownloadUrl, kComments}) {
        EZ_SETTEXT(kQuickEntryForm, id, "");
    }
    EZ_SELECTITEM(kQuickEntryForm, kCategory, -1);
    EZ_SETTEXT(kQuickEntryForm, kCategory, "");
    EZ_FOCUS(kQuickEntryForm, kTitle);
}
}  // namespace

int SaveQuickEntry() {
    using namespace qeid;
    ShowStatus("Saving...");
    TypedLicence t = ReadBoxes();
    if (t.comments.empty() && App().settings.AutoNote == 1) {
        t.comments = "{Added on: " + App().startDate + "}";
    }
    if (t.title.empty()) {
        return Refuse("The Title is a Manditory Entry", kTitle);
    }
    std::string ymd;
    if (!t.purchaseDate.empty()) {
        ymd = CompleteDate(t.purchaseDate);
        if (ymd.empty()) {
            return Refuse("Date Purchased is not valid", kPurchaseDate);
        }
        EZ_SETTEXT(kQuickEntryForm, kPurchaseDate, YmdToMdy(ymd));
    }
    // Stored as the number typed (1234.50), not as the money shown.
    const std::string amount = TrimBlanks(CleanAmount(t.amount));
    if (!amount.empty() && TextToDouble(amount) < 0) {
        return Refuse("Please Enter a value of $0.00 or greater for the purchase amount", kAmount);
    }

    if (ConfirmProtectionBeforeWriting(kQuickEntryForm) == ProtectionCheck::Refused) {
        ShowStatus("Not Saved");
        return -1;  // every typed value stays for another try
    }
    std::optional<long long> swid;
    Failure failure;
    {
        SavingScope saving;
        RefillCategoriesForOpenCatalogue();
        swid = StoreLicence(t, ymd, amount, failure);
    }
    if (!swid) {
        if (!failure.statement.empty()) {
            LogSqlError(failure.statement);
        }
        ShowStatus("Not Saved");
        EZ_MSGBOX(kQuickEntryForm, "The licence could not be saved: " + failure.reason + "{!}",
                  "Quick Entry", "Okay");
        return -1;
    }
    MakeCurrentInMainWindow(*swid);
    ShowStatus("Record Saved");
    EmptyBoxes();
    return 0;
}
