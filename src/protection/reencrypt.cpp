#include "protection/reencrypt.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/app_context.h"
#include "base/numbers.h"
#include "base/sql_error_log.h"
#include "db/engine/sl.h"
#include "db/sync_identity.h"
#include "protection/code_cipher.h"
#include "protection/derived_key.h"
#include "protection/password_store.h"
#include "protection/protection_stamp.h"
#include "protection/sodium/sodium_seam.h"
#include "ui/ez.h"
#include "ui/ez_dialogs.h"

namespace {
constexpr const char* kCountSql = "Select Count(*) from licenses";
// The licences are rewritten in runs of this many, by SWID, each run one
// statement: the progress moves between runs, and no statement of the
// program is open while the window repaints.
constexpr int kRun = 1000;
// How many licences the run after ? holds (a full run but at the end) and
// its last SWID.
const std::string kRunSql =
    "SELECT count(*) AS n, max(SWID) AS last FROM (SELECT SWID FROM licenses WHERE SWID > ? "
    "ORDER BY SWID LIMIT " +
    std::to_string(kRun) + ")";
// The function the statements call for each non-empty code: its stored form
// under the new password.
constexpr const char* kRecodeFunction = "kv_recode";
constexpr const char* kCodeColumns[] = {"RegKey", "KeyType1_Value", "KeyType2_Value",
                                        "KeyType3_Value"};
constexpr const char* kWritePasswordSql = "UPDATE system SET pw = ? WHERE ID = '1'";
constexpr const char* kReadServerPasswordSql = "SELECT ServerPW FROM system WHERE ID = '1'";
constexpr const char* kSeatTableExistsSql =
    "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'SeatAssignments'";
constexpr const char* kRecodeSeatsSql =
    "UPDATE SeatAssignments SET LicenseCode = kv_recode(LicenseCode) "
    "WHERE LicenseCode <> ''";
constexpr const char* kWriteServerPasswordSql = "UPDATE system SET ServerPW = ? WHERE ID = '1'";
// Random bytes stand in `pw` of a catalogue under a derived key: older
// versions of the program then ask for a password that no one can give,
// instead of showing sealed codes as codes. Nothing here is the password.
constexpr std::size_t kLockOutBytes = 24;
// The other windows take no input while the pass runs inside its transaction.
constexpr const char* kLockedForms[] = {"MAIN", "PREFERENCES"};

// The stored form of one non-empty field under the new password. A field that
// deciphers to nothing is written empty: it must not stay under the old key.
std::string Reencipher(std::string_view stored, const std::string& oldPassword,
                       const std::string& newPassword) {
    const std::string plain =
        oldPassword.empty() ? std::string(stored) : DecipherText(std::string(stored), oldPassword);
    if (newPassword.empty() || plain.empty()) {
        return plain;
    }
    return EncipherText(plain, newPassword);
}

// What the statements call for a code: its stored form under the new password.
struct Recoder {
    std::string oldPassword;
    std::string newPassword;
    std::string result;
    const std::string& operator()(std::span<const std::string_view> values) {
        result = values.empty() ? std::string() : Reencipher(values[0], oldPassword, newPassword);
        return result;
    }
};

// Gives the statements the recoding for this pass, and takes it (and with it
// both passwords) away again when the pass ends.
class RecodeFunction {
  public:
    RecodeFunction(const std::string& oldPassword, const std::string& newPassword)
        : registered_(slSetFunction(kRecodeFunction, Recoder{oldPassword, newPassword, {}}) == 0) {}
    ~RecodeFunction() { slSetFunction(kRecodeFunction, Recoder{}); }
    bool Registered() const { return registered_; }
    RecodeFunction(const RecodeFunction&) = delete;
    RecodeFunction& operator=(const RecodeFunction&) = delete;

  private:
    bool registered_;
};

// The four code columns of the licences after ?1 up to ?2 rewritten through
// the function. An empty field (or NULL) keeps its stored value, and a record
// without codes is not written.
std::string RecodeStatement() {
    std::string set;
    std::string anyCode;
    for (const char* column : kCodeColumns) {
        const std::string name = column;
        set += (set.empty() ? "" : ", ") + name + " = CASE WHEN " + name + " <> '' THEN " +
               kRecodeFunction + "(" + name + ") ELSE " + name + " END";
        anyCode += (anyCode.empty() ? "" : " OR ") + name + " <> ''";
    }
    return "UPDATE licenses SET " + set + " WHERE SWID > ?1 AND SWID <= ?2 AND (" + anyCode + ")";
}

struct Run {
    long long count = 0;
    std::string last;
};

// The run after `afterSwid`; nothing when it cannot be read.
std::optional<Run> NextRun(const std::string& afterSwid) {
    const int set = slGetUnusedSetNumber();
    std::optional<Run> run;
    if (slSelBind(kRunSql, set, {slBuildBindDat(afterSwid)}, "E") == 0 && slGetRow(set)) {
        run = Run{TextToLong(slFN("n", set)), slFN("last", set)};
    }
    slCloseSet(set);
    return run;
}

// The licence count; nothing when it cannot be read.
std::optional<long long> CountLicences() {
    const int set = slGetUnusedSetNumber();
    std::optional<long long> count;
    if (slSel(kCountSql, set, "E") == 0 && slGetRow(set)) {
        count = TextToLong(slFN("Count(*)", set));
    }
    slCloseSet(set);
    return count;
}

bool IsDerivedKey(const std::string& key) {
    KeySlot slot;
    return SlotOfHandle(key, slot);
}

// The server password is sealed exactly when the codes are under a derived key.
bool RecodeServerPassword(const std::string& oldKey, const std::string& newKey,
                          std::string& failed) {
    if (!IsDerivedKey(oldKey) && !IsDerivedKey(newKey)) {
        return true;
    }
    const std::string stored = slSelStr(kReadServerPasswordSql);
    if (stored.empty()) {
        return true;
    }
    std::string plain = IsDerivedKey(oldKey) ? DecipherText(stored, oldKey) : stored;
    const std::string recoded = IsDerivedKey(newKey) ? EncipherText(plain, newKey) : plain;
    sodium::Wipe(plain);
    if (slExeBind(kWriteServerPasswordSql, {slBuildBindDat(recoded)}, "E") != 0) {
        failed = kWriteServerPasswordSql;
        return false;
    }
    return true;
}

// `pw` and the protection row for the new key: the password's stored form
// under the old protection, the derived key's row (and a lock-out `pw`) under
// the new one, nothing for none.
bool WriteProtection(const std::string& oldKey, const std::string& newKey,
                     const ProtectionRow* newKeyRow, std::string& failed) {
    std::string pw;
    if (IsDerivedKey(newKey)) {
        if (newKeyRow == nullptr || !newKeyRow->HasDerivedKey()) {
            failed = "the new key's protection row";
            return false;
        }
        if (WriteProtectionKey(*newKeyRow, failed) != 0) {
            return false;
        }
        pw = EncodePassword(sodium::RandomBytes(kLockOutBytes));
    } else {
        if (IsDerivedKey(oldKey) && WriteProtectionKey(ProtectionRow{}, failed) != 0) {
            return false;
        }
        pw = EncodePassword(newKey);
    }
    if (slExeBind(kWritePasswordSql, {slBuildBindDat(pw)}, "E") != 0) {
        failed = kWritePasswordSql;
        return false;
    }
    App().settings.pw = pw;
    return true;
}

// The codes of the seats given out (a table that older catalogues may lack)
// move with the licences' codes, in the same transaction.
bool RecodeSeatCodes(std::string& failed) {
    if (slSelStr(kSeatTableExistsSql) != "1") {
        return true;
    }
    if (slExe(kRecodeSeatsSql, "E") != 0) {
        failed = kRecodeSeatsSql;
        return false;
    }
    return true;
}

// Inside the transaction: every record, the seats' codes, the server password,
// the sync's fingerprints of the old codes, then the stored password and
// protection row. False with the statement that failed.
bool ReencipherAll(const std::string& oldPassword, const std::string& newPassword,
                   const ProtectionRow* newKeyRow, const ReencipherProgress& progress,
                   std::string& failed) {
    const std::optional<long long> total = CountLicences();
    if (!total) {
        failed = kCountSql;
        return false;
    }
    if (progress) {
        progress(0, *total);
    }
    RecodeFunction recode(oldPassword, newPassword);
    if (!recode.Registered()) {
        failed = kRecodeFunction;
        return false;
    }
    const std::string recodeSql = RecodeStatement();
    std::string after = "-9223372036854775808";
    long long done = 0;
    for (;;) {
        const std::optional<Run> run = NextRun(after);
        if (!run) {
            failed = kRunSql;
            return false;
        }
        if (run->count == 0) {
            break;
        }
        if (slExeBind(recodeSql, {slBuildBindDat(after), slBuildBindDat(run->last)}, "E") != 0) {
            failed = recodeSql + " (SWID " + after + " to " + run->last + ")";
            return false;
        }
        done += run->count;
        if (progress) {
            progress(done, *total);
        }
        if (run->count < kRun) {
            break;
        }
        after = run->last;
    }
    // A count that disagrees with the records rewritten (a damaged page read
    // as an end) must not pass for the whole catalogue.
    if (done != *total) {
        failed = kCountSql;
        return false;
    }
    return RecodeSeatCodes(failed) && RecodeServerPassword(oldPassword, newPassword, failed) &&
           ForgetSyncedCodeFingerprints(failed) &&
           WriteProtection(oldPassword, newPassword, newKeyRow, failed);
}

class ProgressWindow {
  public:
    void Show(long long done, long long total) {
        const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 0;
        if (percent != shownPercent_ && EZ_ISFORM(kChangeEncryptionForm)) {
            EZ_SETPROGRESS(kChangeEncryptionForm, changeencryptionid::kProgressBar, percent);
            shownPercent_ = percent;
        }
        // The window repaints (and the bar moves) after every run of records.
        EZ_DOEVENTS(5);
    }

  private:
    int shownPercent_ = -1;
};

void SetLockedForms(bool locked) {
    for (const char* form : kLockedForms) {
        if (EZ_ISFORM(form)) {
            locked ? EZ_DISABLE(form, 0) : EZ_ENABLE(form, 0);
        }
    }
}

// An engine setting changed for the length of a pass and put back after it.
class PragmaForPass {
  public:
    PragmaForPass(const std::string& name, const std::string& value)
        : name_(name), previous_(slSelStr("PRAGMA " + name)) {
        slExe("PRAGMA " + name_ + " = " + value);
    }
    ~PragmaForPass() {
        if (!previous_.empty()) {
            slExe("PRAGMA " + name_ + " = " + previous_);
        }
    }
    PragmaForPass(const PragmaForPass&) = delete;
    PragmaForPass& operator=(const PragmaForPass&) = delete;

  private:
    std::string name_;
    std::string previous_;
};
}  // namespace

int ReencipherCatalogue(const std::string& oldPassword, const std::string& newPassword,
                        const ReencipherProgress& progress, const ProtectionRow* newKeyRow) {
    const std::string storedPw = App().settings.pw;
    if (slBegin() != 0) {
        ReportSqlError("BEGIN IMMEDIATE");
        return -1;
    }
    std::string failed;
    if (!ReencipherAll(oldPassword, newPassword, newKeyRow, progress, failed)) {
        // Rolled back before the user is told, so no lock outlasts the
        // message; the engine keeps the failure's text for the report.
        slRollback();
        App().settings.pw = storedPw;
        ReportSqlError(failed);
        return -1;
    }
    if (slCommit() != 0) {
        slRollback();
        App().settings.pw = storedPw;
        ReportSqlError("COMMIT");
        return -1;
    }
    TakeProtectionStamp();  // this copy moved the codes: the new key is its own
    // The codes are safe now; compacting only drops the free pages, so a
    // failure here changes nothing that was written. (Space freed inside a
    // page was already overwritten: secure deletion.) Its working copy stays
    // in memory rather than in a temporary file.
    if (TextToLong(slSelStr("PRAGMA freelist_count")) > 0) {
        PragmaForPass temp("temp_store", "2");
        slExe("VACUUM", "E");
    }
    return 1;
}

int ReencryptDatabase(const std::string& newPassword, const ProtectionRow* newKeyRow) {
    // Another copy may have moved the codes to its own key since this one
    // logged in: deciphered under the old one, every code would be lost.
    if (ConfirmProtectionBeforeWriting("PREFERENCES") == ProtectionCheck::Refused) {
        return -1;
    }
    SetLockedForms(true);
    CreateChangeEncryptionWindow("");
    EZ_SETPROGRESS(kChangeEncryptionForm, changeencryptionid::kProgressBar, 0);
    EZ_DOEVENTS(5);
    ProgressWindow window;
    const int result = ReencipherCatalogue(
        CurrentPassword(), newPassword,
        [&window](long long done, long long total) { window.Show(done, total); }, newKeyRow);
    SetLockedForms(false);
    if (result == 1) {
        EZ_MSGBOX("PREFERENCES", "The DB Encryption Completed Successfully",
                  "Database (re)Encryption Complete", "Okay");
    }
    return result;
}

void CreateChangeEncryptionWindow(const std::string& parent) {
    EZ_FORM(kChangeEncryptionForm, parent, "Change DB Encryption", 0, 0, 57, 6, "CDT");
}

void DesignChangeEncryptionWindow() {
    EZ_DEFFONT(7, "Verdana", 10, " BV");
    EZ_USEFONT(7);
    EZ_LABEL(changeencryptionid::kCaption, 2, 1, 53, 1.25,
             "Changing Encryption Data with New Password", "C");
    EZ_USEFONT(-1);
    EZ_PROGRESSBAR(changeencryptionid::kProgressBar, 2, 3, 53, 1.5, "");
}

void ChangeEncryptionWindowEvents(int id, int msg, int& value, int& cancel) {
    (void)value;
    // The window goes when the pass has ended, not before.
    if (id == 0 && msg == EZ_Close && EZ_ISFORM(kChangeEncryptionForm)) {
        cancel = 1;
    }
}
