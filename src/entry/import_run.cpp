#include "entry/import_run.h"

#include <chrono>
#include <string_view>

#include "base/app_context.h"
#include "base/platform_paths.h"
#include "base/sql_error_log.h"
#include "catalogue/licence_list.h"
#include "catalogue/writable_check.h"
#include "csv/csv_line.h"
#include "csv/text_lines.h"
#include "db/engine/sl.h"
#include "entry/import_check.h"
#include "entry/import_window.h"
#include "mainform/main_form.h"
#include "protection/code_cipher.h"
#include "ui/ez.h"
#include "ui/ez_dialogs.h"

namespace {
using Clock = std::chrono::steady_clock;

// Every value is bound: a field can hold any text, quotes included.
constexpr const char* kInsertSql =
    "INSERT INTO licenses (title, version, RegKey, Purchase_Date, OrderNumber, PurchaseAmt, "
    "Seller_Info, Seller_Website, download_url, Comments, CategoryID, CreateDate) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
constexpr std::size_t kCodeField = 2;
// The window is repainted this often while lines are imported.
constexpr auto kRepaintEvery = std::chrono::milliseconds(50);

bool running = false;

// The windows wait while the import runs; only its own window is painted.
class RunningImport {
  public:
    RunningImport() {
        running = true;
        for (int id : {importid::kFile, importid::kBrowse, importid::kVerify, importid::kToolbar}) {
            EZ_DISABLE(kImportForm, id);
        }
        EZ_DISABLE(kMainForm, 0);
    }
    ~RunningImport() {
        running = false;
        EZ_ENABLE(kMainForm, 0);
        if (EZ_ISFORM(kImportForm)) {
            for (int id :
                 {importid::kFile, importid::kBrowse, importid::kVerify, importid::kToolbar}) {
                EZ_ENABLE(kImportForm, id);
            }
        }
    }
    RunningImport(const RunningImport&) = delete;
    RunningImport& operator=(const RunningImport&) = delete;
};

// A line is inserted in one statement, its code already enciphered when the
// catalogue has a password: no plain code is ever written.
bool InsertLine(std::string_view line) {
    std::vector<std::string> fields = ParseCsvLine(line, ',');
    if (fields.size() != kImportFieldCount) {
        return false;
    }
    std::vector<SlBound> values;
    values.reserve(kImportFieldCount + 2);
    if (!CurrentPassword().empty() && !fields[kCodeField].empty()) {
        fields[kCodeField] = EncryptCode(fields[kCodeField], CurrentPassword());
    }
    for (std::string& field : fields) {
        values.push_back(SlBound{std::move(field), true, false});
    }
    values.push_back(slBuildBindDat("1"));
    values.push_back(slBuildBindDat(App().startDate));
    return slExeBind(kInsertSql, values, "E") == 0;
}

// What was imported so far is kept before the user is asked anything.
bool CommitSoFar() {
    if (slCommit() != 0) {
        ReportSqlError("COMMIT");
        slRollback();
        return false;
    }
    return true;
}

bool ContinueAfterFailure(long long record) {
    return EZ_MSGBOX(kImportForm,
                     "Failed to Import Record# " + std::to_string(record) + "||Continue?{S}",
                     "Import Failed", "YN") == 1;
}

void ShowProgress(long long count, long long total, Clock::time_point& painted) {
    const Clock::time_point now = Clock::now();
    if (now - painted < kRepaintEvery) {
        return;
    }
    painted = now;
    const long long percent = total > 0 ? std::min(100LL, count * 100 / total) : 100;
    EZ_SETPROGRESS(kImportForm, importid::kProgress, static_cast<int>(percent));
    EZ_DOEVENTS(1);
}

// Imports the lines in order; false when it stopped before the end.
bool ImportLines(const std::vector<std::string_view>& lines, long long total, long long& count) {
    RunningImport guard;
    Clock::time_point painted = Clock::now();
    if (slBegin() != 0) {
        ReportSqlError("BEGIN");
        return false;
    }
    for (std::string_view line : lines) {
        ++count;
        if (!InsertLine(line)) {
            if (!CommitSoFar() || !ContinueAfterFailure(count) || slBegin() != 0) {
                return false;
            }
        }
        ShowProgress(count, total, painted);
    }
    EZ_SETPROGRESS(kImportForm, importid::kProgress, 100);
    return CommitSoFar();
}
}  // namespace

bool ImportRunning() {
    return running;
}

bool HeldDuringImport(const std::string& form, int msg, int& cancel) {
    if (!running || form != kMainForm) {
        return false;
    }
    if (msg == EZ_Close) {
        cancel = 1;  // the main window stays until the import has ended
    }
    return true;
}

int RunImport() {
    if (running) {
        return -1;
    }
    if (slIsOpen() == 0) {
        EZ_MSGBOX(kImportForm, "There is no database open", "Can't Import", "Okay");
        return -1;
    }
    if (RefuseSaveToReadOnlyCatalogue()) {
        return -1;
    }
    // The file is read once: a file that does not exist or fails the check
    // closes the window without a word; one that exists but cannot be read is
    // told.
    const std::string path = EZ_GETTEXT(kImportForm, importid::kFile);
    if (!FileExists(path)) {
        return 0;
    }
    ImportFileContent content;
    int error = 0;
    if (!ReadImportFile(path, content, error)) {
        EZ_MSGBOX(kImportForm, "Unable to Open " + path + " (" + std::to_string(error) + ")",
                  "Import Failed", "Okay");
        return 0;
    }
    const long long total = CheckImportContent(content.View()).result;
    if (total < 0) {
        return 0;
    }
    long long count = 0;
    if (!ImportLines(SplitTextLines(content.View()), total, count)) {
        EZ_SETSBTEXT(kImportForm, importid::kStatusBar, 1, "Failed to Import All Records");
        return -1;
    }
    FillLicenceList();
    EZ_SETSBTEXT(kMainForm, mainid::kStatusBar, 2, std::to_string(count) + " Record(s) Imported");
    return 0;
}
