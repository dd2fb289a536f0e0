#include "protection/reencrypt.h"

#include <vector>

#include "base/numbers.h"
#include "base/sql_error_log.h"
#include "db/engine/sl.h"
#include "protection/code_cipher.h"
#include "protection/password_store.h"
#include "ui/ez.h"
#include "ui/ez_dialogs.h"

namespace {
constexpr const char* kCountSql = "Select Count(*) from licenses";
// Licences are read in slices of this many, by SWID, and written before the
// next slice is read: no read stays open across the writes.
constexpr int kSlice = 500;
constexpr const char* kSliceSql =
    "SELECT SWID, RegKey, KeyType1_Value, KeyType2_Value, KeyType3_Value FROM licenses "
    "WHERE SWID > ? ORDER BY SWID LIMIT 500";
// One statement per licence; a field bound as NULL keeps its stored value (an
// empty field is not written).
constexpr const char* kWriteCodesSql =
    "UPDATE licenses SET RegKey = coalesce(?1, RegKey), "
    "KeyType1_Value = coalesce(?2, KeyType1_Value), "
    "KeyType2_Value = coalesce(?3, KeyType2_Value), "
    "KeyType3_Value = coalesce(?4, KeyType3_Value) WHERE SWID = ?5";
constexpr const char* kWritePasswordSql = "UPDATE system SET pw = ? WHERE ID = '1'";
constexpr const char* kCodeColumns[] = {"RegKey", "KeyType1_Value", "KeyType2_Value",
                                        "KeyType3_Value"};
// The other windows take no input while the pass runs inside its transaction.
constexpr const char* kLockedForms[] = {"MAIN", "PREFERENCES"};

struct StoredCodes {
    std::string swid;
    std::string fields[4];
};

// The next slice of licences after `afterSwid`; false when it cannot be read.
bool ReadSlice(const std::string& afterSwid, std::vector<StoredCodes>& slice) {
    slice.clear();
    const int set = slGetUnusedSetNumber();
    if (slSelBind(kSliceSql, set, {slBuildBindDat(afterSwid)}, "E") != 0) {
        slCloseSet(set);
        return false;
    }
    while (slGetRow(set)) {
        StoredCodes codes;
        codes.swid = slFN("SWID", set);
        for (int i = 0; i < 4; ++i) {
            codes.fields[i] = slFN(kCodeColumns[i], set);
        }
        slice.push_back(std::move(codes));
    }
    slCloseSet(set);
    return true;
}

// The stored form of one non-empty field under the new password. A field that
// deciphers to nothing is written empty: it must not stay under the old key.
std::string Reencipher(const std::string& stored, const std::string& oldPassword,
                       const std::string& newPassword) {
    const std::string plain = oldPassword.empty() ? stored : DecipherText(stored, oldPassword);
    if (newPassword.empty() || plain.empty()) {
        return plain;
    }
    return EncipherText(plain, newPassword);
}

// False when the record cannot be written.
bool WriteRecord(const StoredCodes& codes, const std::string& oldPassword,
                 const std::string& newPassword) {
    std::vector<SlBound> values;
    bool any = false;
    for (const std::string& field : codes.fields) {
        if (field.empty()) {
            values.push_back(slBindNull());
        } else {
            values.push_back(slBuildBindDat(Reencipher(field, oldPassword, newPassword)));
            any = true;
        }
    }
    if (!any) {
        return true;  // a record without codes is read but not written
    }
    values.push_back(slBuildBindDat(codes.swid));
    return slExeBind(kWriteCodesSql, values, "E") == 0;
}

// Inside the transaction: every record, then the stored password. False with
// the statement that failed.
bool ReencipherAll(const std::string& oldPassword, const std::string& newPassword,
                   const ReencipherProgress& progress, std::string& failed) {
    const long long total = TextToLong(slSelStr(kCountSql));
    if (progress) {
        progress(0, total);
    }
    std::vector<StoredCodes> slice;
    std::string after = "-9223372036854775808";
    long long done = 0;
    do {
        if (!ReadSlice(after, slice)) {
            failed = kSliceSql;
            return false;
        }
        for (const StoredCodes& codes : slice) {
            if (!WriteRecord(codes, oldPassword, newPassword)) {
                failed = std::string(kWriteCodesSql) + " (SWID " + codes.swid + ")";
                return false;
            }
            ++done;
            if (progress) {
                progress(done, total);
            }
        }
        if (!slice.empty()) {
            after = slice.back().swid;
        }
    } while (slice.size() == static_cast<std::size_t>(kSlice));
    // A read that stopped early (a damaged page) must not pass for the end.
    if (done != total) {
        failed = kCountSql;
        return false;
    }
    if (slExeBind(kWritePasswordSql, {slBuildBindDat(EncodePassword(newPassword))}, "E") != 0) {
        failed = kWritePasswordSql;
        return false;
    }
    return true;
}

class ProgressWindow {
  public:
    void Show(long long done, long long total) {
        const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 0;
        if (percent != shownPercent_ && EZ_ISFORM(kChangeEncryptionForm)) {
            EZ_SETPROGRESS(kChangeEncryptionForm, changeencryptionid::kProgressBar, percent);
            shownPercent_ = percent;
        }
        // The window repaints (and the bar moves) during a long pass.
        if (done % 250 == 0 || done == total) {
            EZ_DOEVENTS(5);
        }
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
                        const ReencipherProgress& progress) {
    if (slBegin() != 0) {
        ReportSqlError("BEGIN IMMEDIATE");
        return -1;
    }
    std::string failed;
    if (!ReencipherAll(oldPassword, newPassword, progress, failed)) {
        // Rolled back before the user is told, so no lock outlasts the
        // message; the engine keeps the failure's text for the report.
        slRollback();
        ReportSqlError(failed);
        return -1;
    }
    if (slCommit() != 0) {
        slRollback();
        ReportSqlError("COMMIT");
        return -1;
    }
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

int ReencryptDatabase(const std::string& newPassword) {
    SetLockedForms(true);
    EZ_FORM(kChangeEncryptionForm, "", "Change DB Encryption", 0, 0, 57, 6, "CDT");
    EZ_SETPROGRESS(kChangeEncryptionForm, changeencryptionid::kProgressBar, 0);
    EZ_DOEVENTS(5);
    ProgressWindow window;
    const int result = ReencipherCatalogue(
        CurrentPassword(), newPassword,
        [&window](long long done, long long total) { window.Show(done, total); });
    SetLockedForms(false);
    if (result == 1) {
        EZ_MSGBOX("PREFERENCES", "The DB Encryption Completed Successfully",
                  "Database (re)Encryption Complete", "Okay");
    }
    return result;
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
