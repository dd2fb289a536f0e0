// Operations killed (SIGKILL) part way through, in a child program of their own:
// at numbered statements and after random delays spread over the operation.
// After every kill the next start must work as the files are; the catalogue
// passes its integrity check, every record saved before is unchanged and the
// operation is either whole or absent (no half-imported line, no code under a
// key other than the stored password, no record naming an attachment without
// its complete copy). Each operation prints its row of the table of kills.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/catalogue_fixture.h"
#include "db/backup.h"
#include "db/catalogue_file.h"
#include "entry/import_window.h"
#include "mainform/main_form.h"
#include "preferences/preferences_window.h"
#include "protection/code_cipher.h"
#include "protection/password_session.h"
#include "protection/reencrypt.h"
#include "shell/form_registry.h"
#include "shell/program_reset.h"
#include "shell/single_instance.h"
#include "shell/start_marker.h"
#include "support/fixtures/damaged_files.h"

extern char** environ;

namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The password stored in every baseline catalogue; each baseline code is enciphered under it, and
// the login at each start answers with it unless the operation moved the stored password.
constexpr const char* kPassword = "crash-Table-7";
constexpr const char* kNewPassword = "crash-Table-8";  // the one a re-encryption moves to
constexpr int kRecords = 2000;                         // saved before the other operations
constexpr int kLarge = 5000;                           // saved before a re-encryption or a backup
constexpr int kImportLines = 5000;                     // in the imported file
// Up to half of these kills are at statements, never more than the count of statements the full
// run made; the rest come after random delays.
constexpr int kKills = 24;                             // per operation
// posix_spawn duplicates the pipe ends onto these numbers. The child writes its ready byte and
// later its done line on kReadyFd, and reads the parent's go byte on kGoFd.
constexpr int kReadyFd = 3;                            // the child's ends of the two pipes
constexpr int kGoFd = 4;
// Used both as the SWID key into Rows and, through TitleOf, as the title that is opened, so both
// must name the same baseline row.
constexpr int kTarget = 42;  // the record an update or attachment changes
constexpr int kPreferencesMenu = 9105;

// KeepMine and NewKey are two copies on one catalogue: before this copy saves,
// the other changed the record (the user keeps both changes) or moved every
// code to a new password (the user gives it). Move is Preferences' move of the
// catalogue from the old protection to a key derived from the same password.
enum class Op {
    // Each enumerator's number travels to the child as text in KORVANE_CRASH_OP and also seeds the
    // delays, so reordering the values changes which delays each operation gets.
    Insert,
    Update,
    Attach,
    Import,
    Backup,
    Create,
    Reencrypt,
    Restore,
    KeepMine,
    NewKey,
    Move
};

// The test parameter: `name` becomes the instantiated test's suffix and labels the printed row of
// the table.
struct Operation {
    const char* name;
    Op op;
};
// Lets googletest print the parameter by its name rather than as raw bytes.
void PrintTo(const Operation& operation, std::ostream* out) {
    *out << operation.name;
}

// Zero-padded to four digits, e.g. 42 gives "Record 0042". Thirty-two bytes hold the prefix and
// any int.
std::string TitleOf(int record) {
    char title[32];
    std::snprintf(title, sizeof title, "Record %04d", record);
    return title;
}
// The plain code of baseline record n before it is enciphered; checks compare deciphered RegKey
// values against it.
std::string CodeOf(int record) {
    return "SAVED-CODE-" + std::to_string(record);
}
// The code on import line n. The import check recovers n from the "Line n" title to know which
// code to expect.
std::string ImportedCodeOf(int line) {
    return "IMPORT-CODE-" + std::to_string(line);
}
constexpr const char* kInsertedTitle = "Inserted Record";
constexpr const char* kInsertedCode = "INSERTED-CODE";
constexpr const char* kUpdatedCode = "UPDATED-CODE";
constexpr const char* kUpdatedVersion = "9.9";
constexpr const char* kAttached = "big.bin";
constexpr const char* kRestoredTitle = "Restored Record";  // only in the backup restored
constexpr const char* kRestoredCopy = "restored.bin";
constexpr const char* kTheirVersion = "THEIR-VERSION";  // the other copy's change
constexpr const char* kMyDevice = "MY-DEVICE";

// Every column of a row, quoted, in one text: two rows are the same record
// exactly when their texts are equal.
constexpr const char* kRowText =
    "SELECT SWID, quote(title)||quote(copy)||quote(InstOnDevice)||quote(version)||"
    "quote(CategoryID)||quote(RegKey)||quote(KeyType1_ID)||quote(KeyType1_Value)||"
    "quote(KeyType2_ID)||quote(KeyType2_Value)||quote(KeyType3_ID)||quote(KeyType3_Value)||"
    "quote(Purchase_Date)||quote(OrderNumber)||quote(PurchaseAmt)||quote(PaymentType_ID)||"
    "quote(Seller_Info)||quote(Seller_Website)||quote(ExpireDate)||quote(download_url)||"
    "quote(LicenseFile)||quote(LicenseFileName)||quote(InstallFile)||quote(InstallFileName)||"
    "quote(CreateDate)||quote(ModifyDate)||quote(Comments) AS row FROM licenses";

using Rows = std::map<long long, std::string>;

// The rows, or with `withCode` false every column but the code.
Rows ReadRows(bool withCode = true) {
    // Keyed by SWID, so map equality compares record by record whatever order the select returns
    // rows in.
    Rows rows;
    std::string sql = kRowText;
    if (!withCode) {
        // This drops only the code column. Rows then compare equal across re-encryption, which
        // changes nothing but RegKey. The trailing "||" is present because RegKey is not the last
        // column.
        sql.erase(sql.find("quote(RegKey)||"), std::string("quote(RegKey)||").size());
    }
    // A fresh set number keeps this read from disturbing any set already open.
    const int set = slGetUnusedSetNumber();
    // If the select fails, the result is an empty map, which differs from every non-empty
    // baseline.
    if (slSel(sql, set, "E") == 0) {
        while (slGetRow(set)) {
            // std::stoll throws if SWID is not numeric.
            rows[std::stoll(slFN("SWID", set))] = slFN("row", set);
        }
    }
    slCloseSet(set);
    return rows;
}

// Shared by the child's test, which prepares and runs one operation in its own process, and by
// KilledOperation, which drives that child and checks the files it leaves.
class CrashTableTest : public CatalogueTest {
  protected:
    std::string SourceFile() const { return Root() + "source/" + kAttached; }
    std::string ImportPath() const { return Root() + "source/import.csv"; }
    std::string BackupPath() const { return Root() + "backups/Korvane.db3.bak"; }
    std::string BaselinePath() const { return Root() + "baseline.db3"; }
    // Written once in SetUp for a restore; the child picks it in the folder dialog and confirms
    // it.
    std::string FullBackupPath() const { return Root() + "full/Korvane_20140831.backup"; }

    // The other copy writes, through a connection of its own.
    void OtherCopyRuns(const std::string& statements) {
        std::string message;
        // The statements run on a separate connection, so the program under test meets a change it
        // did not make. A non-zero result fails with the message returned.
        ASSERT_EQ(ExecuteAsAnotherProgram(DatabasePath(), statements, &message), 0) << message;
    }
    // Hex-encodes the bytes into a blob literal cast to TEXT, so ciphertext containing quotes or
    // NULs embeds in SQL without escaping. For example, "A'" gives CAST(X'4127' AS TEXT).
    static std::string TextLiteral(const std::string& bytes) {
        std::string hex;
        for (unsigned char c : bytes) {
            static constexpr char kDigits[] = "0123456789ABCDEF";
            // High nibble first: byte 0xA7 gives "A7".
            hex += {kDigits[c >> 4], kDigits[c & 0xF]};
        }
        return "CAST(X'" + hex + "' AS TEXT)";
    }
    // The other copy moves every code to kNewPassword, and the password with them.
    void OtherCopyChangesPassword() {
        // Every code update and the password change go into one immediate transaction. The program
        // can therefore never see codes under the new key while the old password is still stored.
        std::string sql = "BEGIN IMMEDIATE;";
        const int set = slGetUnusedSetNumber();
        ASSERT_EQ(slSel("SELECT SWID, RegKey FROM licenses", set, "E"), 0);
        while (slGetRow(set)) {
            // Reads through this process's connection: each code is deciphered with the old
            // password, then re-enciphered under the new one.
            const std::string code = DecipherText(slFN("RegKey", set), kPassword);
            sql += "UPDATE licenses SET RegKey = " + TextLiteral(EncryptCode(code, kNewPassword)) +
                   " WHERE SWID = " + slFN("SWID", set) + ";";
        }
        slCloseSet(set);
        // The stored password changes inside the same transaction, before COMMIT.
        OtherCopyRuns(sql + "UPDATE system SET pw = " + TextLiteral(EncodePassword(kNewPassword)) +
                      " WHERE ID = 1; COMMIT;");
    }

    // The login at start, answered with this password.
    void AnswerLogin(const std::string& password) {
        // Registered before the start, so the handler is in place when the login form appears.
        // NewKey registers a second handler with the new password for the login that follows the
        // change.
        user.whenFormLoaded("LOGIN", [this, password] {
            user.type("LOGIN", 100, password);
            user.click("LOGIN", 105);
        });
    }

    // In the child: what comes before the moment the operation starts.
    void PrepareInChild(Op op) {
        // For a creation, the start itself is the operation. It must wait for the go byte, so
        // nothing runs here.
        if (op == Op::Create) {
            return;
        }
        AnswerLogin(kPassword);
        StartProgram();
        // An ASSERT here returns only from this function. The test body then sees HasFailure and
        // reports 'f' instead of 'r'.
        ASSERT_TRUE(EZ_ISFORM(kMainForm));
        switch (op) {
            case Op::Insert:
                // Answers the title prompt that Add raises.
                Dialogs().expectInput(kInsertedTitle);
                PressAdd();
                ASSERT_TRUE(user.type(kMainForm, mainid::kRegKey, kInsertedCode));
                break;
            case Op::Update:
                OpenTitle(TitleOf(kTarget));
                ASSERT_TRUE(user.type(kMainForm, mainid::kRegKey, kUpdatedCode));
                ASSERT_TRUE(user.type(kMainForm, mainid::kVersion, kUpdatedVersion));
                break;
            case Op::Attach:
                OpenTitle(TitleOf(kTarget));
                // The open-file dialog is answered with the large source file before the click
                // that asks for it.
                Dialogs().expectOpenFile(SourceFile());
                ASSERT_TRUE(user.click(kMainForm, 160));
                break;
            case Op::Import:
                ASSERT_TRUE(user.menu(kMainForm, 9025));
                ASSERT_TRUE(user.type(kImportForm, importid::kFile, ImportPath()));
                break;
            case Op::KeepMine:
                OpenTitle(TitleOf(kTarget));
                ASSERT_TRUE(user.type(kMainForm, mainid::kDevice, kMyDevice));
                // The other copy changes only the version, a field this copy left alone. A whole
                // save therefore keeps both changes, and a save cut off keeps at least theirs.
                OtherCopyRuns("UPDATE licenses SET version = '" + std::string(kTheirVersion) +
                              "' WHERE SWID = " + std::to_string(kTarget));
                // Queued now so the conflict message raised during the save is answered.
                Dialogs().expectMessage("Licence Changed Elsewhere", "Changed there: Version",
                                        2);  // Keep Mine
                break;
            case Op::NewKey:
                OpenTitle(TitleOf(kTarget));
                ASSERT_TRUE(user.type(kMainForm, mainid::kRegKey, kUpdatedCode));
                // The password moves before the save. The save must therefore notice the change
                // and log in again with the new password.
                OtherCopyChangesPassword();
                AnswerLogin(kNewPassword);
                Dialogs().expectMessage("Password Changed", "changed by another copy", 1);
                break;
            case Op::Move:
                ASSERT_TRUE(user.menu(kMainForm, kPreferencesMenu));
                // Moves to the tab that holds the move, and checks the move is offered before
                // queuing its two confirmations.
                ASSERT_TRUE(user.pick(kPreferencesForm, prefid::kTabs, 1));
                ASSERT_TRUE(EZ_ISENABLED(kPreferencesForm, prefid::kMoveProtection));
                Dialogs().expectMessage("Move to the New Protection", "Older versions", 1);
                Dialogs().expectMessage("Database (re)Encryption Complete",
                                        "Completed Successfully", 1);
                break;
            default:
                break;
        }
    }

    // In the child: the operation itself.
    void RunInChild(Op op) {
        // Runs with the statement hook installed, so every SQL statement below is counted and can
        // be the one the child dies before.
        switch (op) {
            case Op::Insert:
            case Op::Update:
            case Op::Attach:
            case Op::KeepMine:
            case Op::NewKey:
                PressSave();
                // An EXPECT keeps running, so the child still writes its done line, and a failure
                // shows as 'f' there.
                EXPECT_EQ(Status(2), "Record Saved");
                break;
            case Op::Import:
                ASSERT_TRUE(user.toolbar(kImportForm, importid::kImportButton));
                break;
            case Op::Backup: {
                std::string reason;
                // Zero means the backup was written; otherwise `reason` says why.
                EXPECT_EQ(WriteCatalogueBackup(BackupPath(), reason), 0) << reason;
                break;
            }
            case Op::Create:
                StartProgram();
                EXPECT_TRUE(EZ_ISFORM(kMainForm));
                break;
            case Op::Reencrypt:
                EXPECT_EQ(ReencipherCatalogue(kPassword, kNewPassword, nullptr), 1);
                break;
            case Op::Move:
                ASSERT_TRUE(user.click(kPreferencesForm, prefid::kMoveProtection));
                // After the click, the catalogue must report the derived-key protection.
                EXPECT_EQ(CatalogueProtectionKind(), ProtectionKind::kDerivedKey);
                break;
            case Op::Restore:
                // The folder dialog and the confirmation are queued before the menu that raises
                // them.
                Dialogs().expectFolder(FullBackupPath());
                Dialogs().expectMessage("Restore From Backup", FullBackupPath(), 1);
                ASSERT_TRUE(user.menu(kMainForm, 9022));
                EXPECT_EQ(Status(2), "Backup Restored");
                break;
        }
    }
};

// Disabled, so it runs only in the child, which RunChild spawns with a filter naming it and
// --gtest_also_run_disabled_tests.
TEST_F(CrashTableTest, DISABLED_OperationThatIsKilled) {
    const char* opText = std::getenv("KORVANE_CRASH_OP");
    const char* atText = std::getenv("KORVANE_CRASH_AT");
    // Both variables come from RunChild; without them this is not a spawned child.
    ASSERT_TRUE(opText && atText);
    const Op op = static_cast<Op>(std::atoi(opText));
    // A value of 0 never matches, because the counter is at least 1 when it is compared, so the
    // operation runs to its end.
    const long faultAt = std::atol(atText);
    PrepareInChild(op);
    // 'f' tells the parent preparation failed, instead of leaving it to time out.
    char signal = HasFailure() ? 'f' : 'r';
    ASSERT_EQ(write(kReadyFd, &signal, 1), 1);
    char go = 0;
    // Blocks until the parent writes its go byte. The parent starts its clock just before that, so
    // the measured length excludes preparation.
    ASSERT_EQ(read(kGoFd, &go, 1), 1);

    // Numbered fault points: the program ends just before its n-th statement.
    long statements = 0;
    // Called before each statement. At the n-th call the process kills itself, so statements 1 to
    // n-1 ran and statement n never did. Returning 0 lets the statement go ahead.
    slSetStatementFault([&statements, faultAt](const std::string&) {
        if (++statements == faultAt) {
            raise(SIGKILL);
        }
        return 0;
    });
    RunInChild(op);
    // Uninstalled so the count covers only the operation.
    slSetStatementFault({});
    // For example "d1834\n": the parent reads the outcome from the first character and the count
    // from the rest.
    const std::string done = (HasFailure() ? "f" : "d") + std::to_string(statements) + "\n";
    ASSERT_EQ(write(kReadyFd, done.data(), done.size()), static_cast<ssize_t>(done.size()));
    // The child never exits on its own, so no exit-time cleanup touches the files. Even a finished
    // run is ended by the parent's SIGKILL.
    for (;;) {
        pause();  // until the test kills it
    }
}

// What one run of the child showed.
struct ChildRun {
    // Set only when the done line began with 'd'; a child killed first never wrote one.
    bool completed = false;  // it said it was done before it was killed
    bool failed = false;
    // From the done line; 0 when none arrived.
    long statements = 0;
    // From the go byte to the done line or the end of the delay.
    double seconds = 0;
};

class KilledOperation : public CrashTableTest, public ::testing::WithParamInterface<Operation> {
  protected:
    void SetUp() override {
        CrashTableTest::SetUp();
        // Set before MakeBaseline, whose record count depends on the operation.
        op_ = GetParam().op;
        fs::create_directories(DataFolder());
        fs::create_directories(Root() + "source");
        fs::create_directories(Root() + "backups");
        MakeBaseline();
        if (op_ == Op::Attach) {
            // A fixed seed gives the same 24 MiB (25,165,824 bytes) each run. After a whole
            // attach, the stored copy is compared byte for byte with it.
            std::mt19937 random(7);
            std::string content(24 << 20, '\0');
            for (char& c : content) {
                c = static_cast<char>(random());
            }
            WriteFile(SourceFile(), content);
            sourceContent_ = content;
        }
        if (op_ == Op::Restore) {
            MakeFullBackup();
        }
        if (op_ == Op::Import) {
            std::string content;
            for (int i = 1; i <= kImportLines; ++i) {
                content += "\"Line " + std::to_string(i) + "\",\"1.0\",\"" + ImportedCodeOf(i) +
                           "\",\"20140101\",\"ORD-1\",\"9.99\",\"Shop\",\"http://shop.example\","
                           "\"http://dl.example\",\"notes " +
                           std::to_string(i) + "\"\r\n";
            }
            WriteFile(ImportPath(), content);
        }
    }

    // The catalogue every run starts from: the records, their codes enciphered
    // under the stored password.
    void MakeBaseline() {
        // Built once in SetUp; RestoreBaseline copies it into place before every run.
        MakeCatalogue(BaselinePath());
        ASSERT_EQ(slOpen(BaselinePath(), "E"), 0);
        // The encoded password is stored first, so a login with kPassword opens every run.
        ASSERT_EQ(slExeBind("UPDATE system SET pw = ? WHERE ID = 1",
                            {slBuildBindDat(EncodePassword(kPassword))}, "E"),
                  0);
        // One transaction for all the inserts.
        ASSERT_EQ(slBegin(), 0);
        // Re-encryption, backup and the move get 5000 records so they last long enough for delays
        // to land inside them.
        const int records =
            op_ == Op::Reencrypt || op_ == Op::Backup || op_ == Op::Move ? kLarge : kRecords;
        for (int i = 1; i <= records; ++i) {
            ASSERT_EQ(slExeBind("INSERT INTO licenses (title, copy, CategoryID, RegKey, version, "
                                "Comments, CreateDate) VALUES (?, 1, 1, ?, '1.0', ?, '20140101')",
                                {slBuildBindDat(TitleOf(i)),
                                 slBuildBindDat(EncryptCode(CodeOf(i), kPassword)),
                                 slBuildBindDat("notes of " + TitleOf(i))},
                                "E"),
                      0)
                << slGetError();
        }
        ASSERT_EQ(slCommit(), 0);
        // Read back from the file, so comparisons use the stored form, including SWIDs and default
        // columns.
        baseline_ = ReadRows();
        // Kept for the operations that re-encipher codes, whose checks leave the code column out.
        baselineWithoutCodes_ = ReadRows(false);
        slClose();
        // Each insert must have added exactly one row.
        ASSERT_EQ(baseline_.size(), static_cast<size_t>(records));
    }

    // The backup a restore puts in place: the baseline with one record more
    // and an attachment copy, in a folder of its own.
    void MakeFullBackup() {
        // The restore source is a copy of the baseline plus a folder of attachment copies.
        const std::string copy = Root() + "full/source.db3";
        const std::string files = Root() + "full/files";
        fs::create_directories(files);
        fs::copy_file(BaselinePath(), copy);
        // A fixed seed gives the same 4 MiB (4,194,304 bytes) copy each time.
        std::mt19937 random(9);
        std::string content(4 << 20, '\0');
        for (char& c : content) {
            c = static_cast<char>(random());
        }
        WriteFile(files + "/" + kRestoredCopy, content);
        restoredCopy_ = content;
        ASSERT_EQ(slOpen(copy, "E"), 0);
        // The extra row names the copy, so a whole restore brings both the row and the file.
        ASSERT_EQ(slExeBind("INSERT INTO licenses (title, copy, CategoryID, LicenseFileName) "
                            "VALUES (?, 1, 1, ?)",
                            {slBuildBindDat(kRestoredTitle), slBuildBindDat(kRestoredCopy)}, "E"),
                  0);
        // What a whole restore must leave in the catalogue.
        restoredRows_ = ReadRows();
        std::string reason;
        // Bundles the database copy and the files folder into the one backup the child restores.
        ASSERT_EQ(WriteFullBackup(FullBackupPath(), copy, files, reason), 0) << reason;
        slClose();
    }

    // The files as they were before the operation.
    void RestoreBaseline() {
        // Errors are ignored, so a file a run never made does not throw.
        std::error_code ignored;
        for (const std::string& path :
             {DatabasePath(), DatabasePath() + "-journal", BackupPath(), FilesFolder()}) {
            fs::remove_all(path, ignored);
        }
        // Empties the backups folder, so a backup check sees only what this run wrote.
        for (const auto& entry : fs::directory_iterator(Root() + "backups")) {
            fs::remove(entry.path(), ignored);
        }
        if (op_ == Op::Restore) {
            // Kept copies, staged copies and notes of earlier runs go too.
            fs::remove_all(DataFolder(), ignored);
            fs::create_directories(DataFolder());
        }
        if (op_ == Op::Create) {
            // A first start: no settings file either.
            fs::remove(ProgramFolder() + "kv.ini", ignored);
            fs::remove(AppDataFolder() + "kv.ini", ignored);
            fs::remove(ConfigIni(), ignored);
        } else {
            // Each run starts from a fresh copy of the baseline.
            fs::copy_file(BaselinePath(), DatabasePath());
        }
    }

    // Starts the child, lets it run the operation and kills it: at its
    // `faultAt`-th statement (it kills itself), or `delay` seconds after it
    // began, or once it is done (delay < 0).
    ChildRun RunChild(long faultAt, double delay) {
        // This process's program would be asked to take the child's start and,
        // blocked here, never answer: the child would wait out the hand-over.
        StopListeningForLaterStarts();
        // The pipes are created with O_CLOEXEC so no other end reaches the child. The descriptors
        // that dup2 puts at 3 and 4 do not carry that flag, so they stay open across the spawn.
        int ready[2];
        int go[2];
        EXPECT_EQ(pipe2(ready, O_CLOEXEC), 0);
        EXPECT_EQ(pipe2(go, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ready[1], kReadyFd);
        posix_spawn_file_actions_adddup2(&actions, go[0], kGoFd);
        // What the child prints goes to a file beside the catalogue.
        const std::string log = Root() + "child.log";
        // The log is truncated for each run, and stderr is pointed at the same file.
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        // Set in this process's environment, which is passed to the child through environ.
        setenv("KORVANE_TEST_ROOT", Root().c_str(), 1);
        setenv("KORVANE_CRASH_OP", std::to_string(static_cast<int>(op_)).c_str(), 1);
        setenv("KORVANE_CRASH_AT", std::to_string(faultAt).c_str(), 1);
        // The child is this same test binary, started with a filter for the child test only.
        std::string self = fs::read_symlink("/proc/self/exe").string();
        std::string filter = "--gtest_filter=CrashTableTest.DISABLED_OperationThatIsKilled";
        std::string disabled = "--gtest_also_run_disabled_tests";
        std::vector<char*> argv = {self.data(), filter.data(), disabled.data(), nullptr};
        pid_t child = 0;
        const int spawned =
            posix_spawn(&child, self.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        unsetenv("KORVANE_TEST_ROOT");
        // The parent keeps only the read end of ready and the write end of go, so once the child
        // is dead reads on ready reach end of file.
        close(ready[1]);
        close(go[0]);
        ChildRun run;
        EXPECT_EQ(spawned, 0);
        char signal = 0;
        // Gives up after 60 seconds; ReadWithin then returns -1.
        EXPECT_EQ(ReadWithin(ready[0], &signal, 1, 60), 1) << "the child never got ready";
        EXPECT_EQ(signal, 'r') << "the child could not prepare the operation";
        const auto start = Clock::now();
        EXPECT_EQ(write(go[1], "g", 1), 1);
        std::string said;
        // With a fault point, or with no delay, the parent waits up to 90 seconds for the done
        // line; a child that killed itself ends the wait early through end of file. Otherwise it
        // sleeps for the delay.
        if (faultAt > 0 || delay < 0) {
            char buffer[64];
            const ssize_t n = ReadWithin(ready[0], buffer, sizeof buffer, 90);
            if (n > 0) {
                said.assign(buffer, static_cast<size_t>(n));
            }
        } else {
            std::this_thread::sleep_for(std::chrono::duration<double>(delay));
        }
        run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        // Sent in every case, since a finished child only waits in pause.
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        char buffer[64];
        // Drains whatever the child wrote while the parent slept, without blocking. A done line
        // written before a late delay ran out still marks the run completed.
        const int flags = fcntl(ready[0], F_GETFL);
        fcntl(ready[0], F_SETFL, flags | O_NONBLOCK);
        for (ssize_t n; (n = read(ready[0], buffer, sizeof buffer)) > 0;) {
            said.append(buffer, static_cast<size_t>(n));
        }
        close(ready[0]);
        close(go[1]);
        run.completed = !said.empty() && said[0] == 'd';
        run.failed = !said.empty() && said[0] == 'f';
        if (!said.empty()) {
            // For "d1834\n", atol from the second character gives 1834.
            run.statements = std::atol(said.c_str() + 1);
        }
        return run;
    }

    // Returns -1 on timeout or poll error. Otherwise it returns one read, which may hold fewer
    // bytes than asked.
    static ssize_t ReadWithin(int fd, char* buffer, size_t size, int seconds) {
        pollfd wait{fd, POLLIN, 0};
        if (poll(&wait, 1, seconds * 1000) <= 0) {
            return -1;
        }
        return read(fd, buffer, size);
    }

    // The next start, as the files are: the main window on the catalogue,
    // nothing reported.
    void StartAgain() {
        // Closes this process's connection so the program opens the files fresh.
        slClose();
        if (op_ != Op::Create) {
            ASSERT_EQ(slOpen(DatabasePath(), "E"), 0) << slGetError();
            // Uses the password stored as the kill left the files, so the login follows any
            // operation that changed it.
            storedPassword_ = DecodePassword(slSelStr("SELECT pw FROM system WHERE ID = 1"));
            slClose();
        }
        // Resets forms and program state as a new process would have them.
        EZ_RESET();
        ResetProgramState();
        EZ_SETAPPPATH(ProgramFolder());
        EZ_SETENTRYPOINTS(FormDesign, FormEvents);
        if (op_ == Op::Move) {
            // After a move no readable password remains, so the login answers with the original
            // one.
            AnswerLogin(kPassword);  // the same password, old protection or new
        } else if (op_ != Op::Create) {
            AnswerLogin(storedPassword_);
        }
        // A start killed before its window was up left its note: the next
        // start asks before it opens the catalogue again.
        for (const std::string& settings :
             {ProgramFolder() + "kv.ini", AppDataFolder() + "kv.ini", ConfigIni()}) {
            if (fs::exists(StartMarkerFile(settings))) {
                Dialogs().expectMessage("Catalogue Not Opened Last Time", DatabasePath(), 1);
                break;
            }
        }
        StartProgram();
        ASSERT_TRUE(EZ_ISFORM(kMainForm));
        // The program must have opened this catalogue and not another.
        ASSERT_EQ(App().currentDatabase, DatabasePath());
        EXPECT_EQ(slDamage(), "");
        EXPECT_EQ(MissingCatalogueTable(), 0);
    }

    // A catalogue being created that was cut off holds either no table or all.
    bool ExpectCreationWholeOrAbsent() {
        // No file counts as absent.
        if (!fs::exists(DatabasePath())) {
            return false;
        }
        EXPECT_EQ(slOpen(DatabasePath(), "E"), 0) << slGetError();
        const std::string tables =
            slSelStr("SELECT count(*) FROM sqlite_master WHERE type='table'");
        const bool whole = MissingCatalogueTable() == 0;
        // Either no table at all or every table; a partial set fails.
        EXPECT_TRUE(tables == "0" || whole) << tables << " tables";
        slClose();
        return whole;
    }

    // Whole or absent, per operation; true when it is whole.
    bool ExpectWholeOrAbsent(const Rows& after) {
        switch (op_) {
            case Op::Insert: {
                // Starts from the rows after the kill and drops each new SWID, which must leave
                // exactly the baseline.
                Rows before = after;
                std::vector<long long> added;
                for (const auto& [id, row] : after) {
                    if (!baseline_.count(id)) {
                        added.push_back(id);
                        before.erase(id);
                    }
                }
                EXPECT_TRUE(before == baseline_) << "a record saved before was changed";
                // A single save adds at most one record.
                EXPECT_LE(added.size(), 1u);
                for (long long id : added) {
                    EXPECT_EQ(Stored(id, "title"), kInsertedTitle);
                    EXPECT_EQ(DecipherText(Stored(id, "RegKey"), kPassword), kInsertedCode);
                }
                return added.size() == 1;
            }
            case Op::Update: {
                Rows others = after;
                Rows othersBefore = baseline_;
                const long long target = kTarget;
                others.erase(target);
                othersBefore.erase(target);
                EXPECT_TRUE(others == othersBefore) << "a record saved before was changed";
                // An unchanged target means the save is absent.
                if (after.at(target) == baseline_.at(target)) {
                    return false;
                }
                // A changed target must carry every edit together.
                EXPECT_EQ(DecipherText(Stored(target, "RegKey"), kPassword), kUpdatedCode);
                EXPECT_EQ(Stored(target, "version"), kUpdatedVersion);
                EXPECT_EQ(Stored(target, "title"), TitleOf(kTarget));
                return true;
            }
            case Op::Attach: {
                Rows others = after;
                Rows othersBefore = baseline_;
                others.erase(kTarget);
                othersBefore.erase(kTarget);
                EXPECT_TRUE(others == othersBefore) << "a record saved before was changed";
                if (after.at(kTarget) == baseline_.at(kTarget)) {
                    return false;
                }
                EXPECT_EQ(Stored(kTarget, "LicenseFileName"), kAttached);
                const std::string copy = FilesFolder() + kAttached;
                EXPECT_TRUE(fs::exists(copy)) << "the record names a copy that is not there";
                // Compares the full 24 MiB with the source, so a truncated copy fails.
                EXPECT_TRUE(ReadFile(copy) == sourceContent_) << "the record names a partial copy";
                return true;
            }
            case Op::Import: {
                Rows before = after;
                long long imported = 0;
                for (const auto& [id, row] : after) {
                    if (baseline_.count(id)) {
                        continue;
                    }
                    before.erase(id);
                    ++imported;
                    const std::string title = Stored(id, "title");
                    // rfind with position 0 is a prefix test: the title must start with "Line ".
                    EXPECT_EQ(title.rfind("Line ", 0), 0u) << title;
                    const std::string number = title.substr(5);
                    EXPECT_EQ(DecipherText(Stored(id, "RegKey"), kPassword),
                              ImportedCodeOf(std::stoi(number)));
                    EXPECT_EQ(Stored(id, "Comments"), "notes " + number);
                }
                EXPECT_TRUE(before == baseline_) << "a record saved before was changed";
                // A cut-off import must leave none of the lines or all 5000.
                EXPECT_TRUE(imported == 0 || imported == kImportLines)
                    << imported << " of " << kImportLines << " lines imported";
                return imported == kImportLines;
            }
            case Op::Backup: {
                // A backup must never change the catalogue it reads.
                EXPECT_TRUE(after == baseline_) << "the catalogue changed";
                if (!fs::exists(BackupPath())) {
                    return false;
                }
                // The program's catalogue is remembered and reopened after the backup has been
                // read.
                const std::string open = App().currentDatabase;
                slClose();
                EXPECT_EQ(slOpen(BackupPath(), "E"), 0);
                const bool whole =
                    slSelStr("PRAGMA integrity_check") == "ok" && ReadRows() == baseline_;
                EXPECT_TRUE(whole) << "the backup is damaged or lacks records";
                slClose();
                EXPECT_EQ(slOpen(open, "E"), 0);
                return whole;
            }
            case Op::Reencrypt: {
                // Codes are left out, since re-encryption changes every one of them.
                EXPECT_TRUE(ReadRows(false) == baselineWithoutCodes_)
                    << "a record saved before was changed";
                EXPECT_TRUE(storedPassword_ == kPassword || storedPassword_ == kNewPassword)
                    << storedPassword_;
                long long wrong = 0;
                const int set = slGetUnusedSetNumber();
                if (slSel("SELECT SWID, RegKey FROM licenses", set, "E") == 0) {
                    while (slGetRow(set)) {
                        const int id = std::stoi(slFN("SWID", set));
                        // The comparison adds 1 for each code that does not open under the stored
                        // password.
                        wrong += DecipherText(slFN("RegKey", set), storedPassword_) != CodeOf(id);
                    }
                }
                slCloseSet(set);
                EXPECT_EQ(wrong, 0) << "codes under a key other than the stored password";
                // Whole when the new password is stored.
                return storedPassword_ == kNewPassword;
            }
            case Op::Restore: {
                // Whole (the backup's records and copy) or absent (the catalogue as
                // it was); once anything was replaced, what was there is kept.
                if (after == baseline_) {
                    return false;
                }
                EXPECT_TRUE(after == restoredRows_) << "a mix of the catalogue and the backup";
                EXPECT_TRUE(ReadFile(FilesFolder() + kRestoredCopy) == restoredCopy_)
                    << "the restored record names a copy that is not whole";
                int kept = 0;
                // Exactly one file with ".before-restore" in its name must sit in the data
                // folder's backups, and it must verify as a full backup.
                for (const auto& entry : fs::directory_iterator(DataFolder() + "backups")) {
                    const std::string name = entry.path().filename().string();
                    if (name.find(".before-restore") == std::string::npos) {
                        continue;
                    }
                    std::string reason;
                    EXPECT_EQ(VerifyFullBackup(entry.path().string(), reason), 0) << reason;
                    ++kept;
                }
                EXPECT_EQ(kept, 1) << "the catalogue as it was is not kept";
                return true;
            }
            case Op::KeepMine: {
                Rows others = after;
                Rows othersBefore = baseline_;
                others.erase(kTarget);
                othersBefore.erase(kTarget);
                EXPECT_TRUE(others == othersBefore) << "a record saved before was changed";
                // The other copy's change must survive in every case.
                EXPECT_EQ(Stored(kTarget, "version"), kTheirVersion) << "the other copy's change";
                EXPECT_EQ(DecipherText(Stored(kTarget, "RegKey"), kPassword), CodeOf(kTarget));
                const std::string device = Stored(kTarget, "InstOnDevice");
                // Empty means the save is absent; MY-DEVICE means it is whole.
                EXPECT_TRUE(device.empty() || device == kMyDevice) << device;
                return device == kMyDevice;
            }
            case Op::NewKey: {
                // The other copy committed the password change before the go byte, so every kill
                // finds the new password and codes compare without the code column.
                Rows others = ReadRows(false);
                Rows othersBefore = baselineWithoutCodes_;
                others.erase(kTarget);
                othersBefore.erase(kTarget);
                EXPECT_TRUE(others == othersBefore) << "a record saved before was changed";
                EXPECT_EQ(storedPassword_, kNewPassword);
                long long wrong = 0;
                const int set = slGetUnusedSetNumber();
                if (slSel("SELECT SWID, RegKey FROM licenses", set, "E") == 0) {
                    while (slGetRow(set)) {
                        const int id = std::stoi(slFN("SWID", set));
                        const std::string code = DecipherText(slFN("RegKey", set), kNewPassword);
                        // Only the target may hold the updated code instead of its baseline code.
                        wrong += code != CodeOf(id) && !(id == kTarget && code == kUpdatedCode);
                    }
                }
                slCloseSet(set);
                EXPECT_EQ(wrong, 0) << "codes under a key other than the stored password";
                return DecipherText(Stored(kTarget, "RegKey"), kNewPassword) == kUpdatedCode;
            }
            case Op::Move: {
                // Wholly old (the stored password, no key) or wholly new (a
                // derived key, no readable password); every code opens under
                // what the login with the password unlocked.
                EXPECT_TRUE(ReadRows(false) == baselineWithoutCodes_)
                    << "a record saved before was changed";
                // Moved exactly when the catalogue reports the derived key.
                const bool moved = CatalogueProtectionKind() == ProtectionKind::kDerivedKey;
                if (moved) {
                    EXPECT_NE(storedPassword_, kPassword) << "the password is still stored";
                } else {
                    EXPECT_EQ(storedPassword_, kPassword);
                    EXPECT_EQ(CatalogueProtectionKind(), ProtectionKind::kPassword);
                }
                long long wrong = 0;
                const int set = slGetUnusedSetNumber();
                if (slSel("SELECT SWID, RegKey FROM licenses", set, "E") == 0) {
                    while (slGetRow(set)) {
                        const int id = std::stoi(slFN("SWID", set));
                        // Every code must open under whatever the login unlocked, old protection
                        // or new.
                        wrong += DecipherText(slFN("RegKey", set), CurrentPassword()) != CodeOf(id);
                    }
                }
                slCloseSet(set);
                EXPECT_EQ(wrong, 0) << "codes under a key other than the catalogue's";
                return moved;
            }
            case Op::Create:  // as the kill left it; the next start completed it
                // After the next start completes the creation, the catalogue has no records and
                // one system row.
                EXPECT_EQ(after.size(), 0u);
                EXPECT_EQ(slSelStr("SELECT count(*) FROM system"), "1");
                return false;
        }
        return false;
    }

    // One kill: the next start, then what it found.
    void CheckAfterKill(const std::string& how) {
        SCOPED_TRACE(how);
        // Checked before StartAgain, because the start completes a cut-off creation.
        const bool created = op_ == Op::Create && ExpectCreationWholeOrAbsent();
        StartAgain();
        // A fatal failure in StartAgain leaves nothing to check.
        if (HasFatalFailure()) {
            return;
        }
        EXPECT_EQ(slSelStr("PRAGMA integrity_check"), "ok");
        if (op_ != Op::Create && op_ != Op::Move) {
            // Create logs in with nothing, and Move with the original password, so both are left
            // out.
            EXPECT_EQ(CurrentPassword(), storedPassword_);
        }
        if (op_ != Op::Create && op_ != Op::Reencrypt && op_ != Op::NewKey && op_ != Op::Move) {
            // Only re-encryption, the password change and the move may leave a different password
            // stored.
            EXPECT_EQ(storedPassword_, kPassword);
        }
        // Counts the kills that left the operation whole, including a creation found whole before
        // the restart.
        whole_ += ExpectWholeOrAbsent(ReadRows()) || created ? 1 : 0;
    }

    Op op_ = Op::Insert;
    Rows baseline_;
    Rows baselineWithoutCodes_;
    std::string storedPassword_;
    std::string sourceContent_;
    Rows restoredRows_;
    std::string restoredCopy_;
    int whole_ = 0;
};

TEST_P(KilledOperation, LeavesTheCatalogueWholeAndTheNextStartWorking) {
    // One run to its end: how long it takes and how many statements it runs.
    RestoreBaseline();
    const ChildRun full = RunChild(0, -1);
    ASSERT_TRUE(full.completed) << "the operation did not finish when left alone";
    CheckAfterKill("left to finish");
    ASSERT_FALSE(HasFailure());
    // A finished run must count as whole.
    ASSERT_EQ(whole_, 1);
    whole_ = 0;

    // Half the kills at statements spread over the operation, the others after
    // random delays up to a little beyond its length.
    const long points = std::min<long>(full.statements, kKills / 2);
    // Seeded by the operation, so each operation gets the same delays on every run.
    std::mt19937 random(static_cast<unsigned>(op_) + 11);
    // Delays reach 10% past the full length, so some kills land after the operation has finished.
    std::uniform_real_distribution<double> delays(0.0, full.seconds * 1.1);
    int atStatement = 0;
    int during = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        RestoreBaseline();
        const bool atPoint = kill < points;
        // Spread evenly: with 1000 statements and 12 points, kill 0 stops at 1, kill 1 at
        // 1+1000/12 = 84 and kill 11 at 1+11000/12 = 917.
        const long faultAt = atPoint ? 1 + kill * full.statements / points : 0;
        const double delay = atPoint ? 0 : delays(random);
        const ChildRun run = RunChild(faultAt, delay);
        // 'f' means the child's own checks failed before it was killed.
        EXPECT_FALSE(run.failed);
        atStatement += atPoint ? 1 : 0;
        // Counts the kills that came before the child reported it was done.
        during += run.completed ? 0 : 1;
        CheckAfterKill(atPoint ? "killed at statement " + std::to_string(faultAt)
                               : "killed after " + std::to_string(delay) + " s");
        if (HasFatalFailure()) {
            return;
        }
    }
    // Each operation prints its header and its row of the table of kills.
    std::printf("\n  %-9s | %5s | %12s | %12s | %13s | %5s | %s\n", "operation", "kills",
                "at statement", "after delay", "before its end", "whole", "length");
    std::printf("  %-9s | %5d | %12d | %12d | %13d | %5d | %.3f s, %ld statements\n\n",
                GetParam().name, kKills, atStatement, kKills - atStatement, during, whole_,
                full.seconds, full.statements);
}

// Each operation becomes its own test, named by its `name`.
INSTANTIATE_TEST_SUITE_P(
    Crash, KilledOperation,
    ::testing::Values(Operation{"insert", Op::Insert}, Operation{"update", Op::Update},
                      Operation{"attach", Op::Attach}, Operation{"import", Op::Import},
                      Operation{"backup", Op::Backup}, Operation{"create", Op::Create},
                      Operation{"reencrypt", Op::Reencrypt}, Operation{"restore", Op::Restore},
                      Operation{"keep_mine", Op::KeepMine}, Operation{"new_key", Op::NewKey},
                      Operation{"move", Op::Move}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
