#include "entry/import_run.h"

#include <chrono>
#include <string_view>

#include "attachments/attachments.h"
#include "base/app_context.h"
#include "base/platform_paths.h"
#include "base/sql_error_log.h"
#include "catalogue/licence_list.h"
#include "catalogue/writable_check.h"
#include "db/engine/sl.h"
#include "entry/import_check.h"
#include "entry/import_store.h"
#include "entry/import_window.h"
#include "mainform/main_form.h"
#include "protection/protection_stamp.h"
#include "ui/ez.h"
#include "ui/ez_dialogs.h"

namespace {
using Clock = std::chrono::steady_clock;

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

// Stores the licences in order; false when it stopped before the end.
bool ImportRecords(const ImportPlan& plan, long long& count) {
    RunningImport guard;
    Clock::time_point painted = Clock::now();
    const auto total = static_cast<long long>(plan.records.size());
    ImportStoreHooks hooks;
    hooks.progress = [&](std::size_t done) {
        count = static_cast<long long>(done);
        ShowProgress(count, total, painted);
    };
    hooks.goOnAfterFailure = [&](const ImportRecord&, std::size_t number) {
        count = static_cast<long long>(number);
        return ContinueAfterFailure(count);
    };
    const ImportStoreResult result = StoreImportRecords(plan.records, !plan.hasHeader, hooks);
    if (result.complete) {
        EZ_SETPROGRESS(kImportForm, importid::kProgress, 100);
    } else if (result.protectionChanged) {
        EZ_MSGBOX(kImportForm,
                  "The catalogue's password was changed by another copy of the program while "
                  "the licences were imported.|The licences not imported yet were not written; "
                  "please import the file again.{!}",
                  "Password Changed", "Okay");
    }
    return result.complete;
}

// A file that cannot be imported is told, and the window stays.
int Refuse(const std::string& text) {
    EZ_MSGBOX(kImportForm, text + "{!}", "Import Failed", "Okay");
    EZ_SETSBTEXT(kImportForm, importid::kStatusBar, 1, "Nothing was imported");
    return -1;
}

// Lines that cannot be read: the user is asked once whether the others are
// imported without them.
bool SkipUnreadable(const ImportPlan& plan) {
    if (plan.unreadable.empty()) {
        return true;
    }
    const std::string question =
        std::to_string(plan.unreadable.size()) + " lines of the file cannot be read:|" +
        DescribeUnreadable(plan.unreadable) + "||Skip them and import the other " +
        std::to_string(plan.records.size()) + " licences? No imports nothing.{?}";
    return EZ_MSGBOX(kImportForm, question, "Lines That Cannot Be Read", "YN") == 1;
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
    // No earlier import's count stays once this one has begun.
    EZ_SETSBTEXT(kMainForm, mainid::kStatusBar, 2, "");
    const std::string path = EZ_GETTEXT(kImportForm, importid::kFile);
    if (!FileExists(path)) {
        return Refuse("There is no file " + path);
    }
    ImportFileContent content;
    int error = 0;
    if (!ReadImportFile(path, content, error)) {
        return Refuse("Unable to Open " + path + " (" + std::to_string(error) + ")");
    }
    const ImportPlan plan = ReadImportPlan(content.View(), AttachmentFolder());
    if (plan.refused()) {
        return Refuse(ImportReport(plan));
    }
    if (plan.records.empty()) {
        return Refuse(plan.unreadable.empty() ? "The file holds no licence under its first line"
                                              : "No line of the file can be read:|" +
                                                    DescribeUnreadable(plan.unreadable));
    }
    if (!SkipUnreadable(plan)) {
        EZ_SETSBTEXT(kImportForm, importid::kStatusBar, 1, "Nothing was imported");
        return -1;
    }
    // The codes are enciphered under the key this copy logged in with: when
    // another copy changed the password since, it is asked for first.
    if (ConfirmProtectionBeforeWriting(kImportForm) == ProtectionCheck::Refused) {
        EZ_SETSBTEXT(kImportForm, importid::kStatusBar, 1, "Nothing was imported");
        return -1;
    }
    long long count = 0;
    if (!ImportRecords(plan, count)) {
        EZ_SETSBTEXT(kImportForm, importid::kStatusBar, 1, "Failed to Import All Records");
        return -1;
    }
    // The main window's list shows the new licences; without that window
    // there is no list to read them into.
    if (EZ_ISFORM(kMainForm)) {
        FillLicenceList();
    }
    EZ_SETSBTEXT(kMainForm, mainid::kStatusBar, 2, std::to_string(count) + " Record(s) Imported");
    return 0;
}
