// The re-encryption pass on a catalogue file, without windows: every code
// moves to the new key with the stored password, all or nothing, and no plain
// copy of a code stays in the file.
#include "protection/reencrypt.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "db/engine/sl.h"
#include "db/schema.h"
#include "protection/code_cipher.h"
#include "protection/password_store.h"
#include "ui/ez_dialogs.h"

namespace fs = std::filesystem;

namespace {

// Message boxes (a reported SQL failure) are recorded, not shown.
class RecordedMessages : public EzDialogSeam {
  public:
    // Records each title and returns 1 without showing anything, so a reported failure does not
    // stop the test.
    int messageBox(const EzMessageBox& box) override {
        titles.push_back(box.title);
        return 1;
    }
    std::string inputBox(const std::string&, const std::string&, const std::string&,
                         const std::string&, bool& cancelled) override {
        // Any input prompt is answered as cancelled with empty text.
        cancelled = true;
        return {};
    }
    std::string fileDialog(const EzFileDialog&) override { return {}; }
    std::string folderDialog(const std::string&, const std::string&, const std::string&) override {
        return {};
    }
    EzOpenResult shellOpen(const std::string&) override { return EzOpenResult::Failed; }
    void beep() override {}
    void showHelp(const std::string&, const std::string&) override {}
    std::vector<std::string> titles;
};

// The four code columns, in the order of Licence::codes and of the values bound in MakeCatalogue.
constexpr const char* kColumns[] = {"RegKey", "KeyType1_Value", "KeyType2_Value", "KeyType3_Value"};

// One licence's four codes, indexed like kColumns; an empty string stands for an empty field.
struct Licence {
    std::string codes[4];
};

// Codes that are easy to find in the file's bytes.
Licence MakeLicence(int n) {
    // Depends only on n, so originals_ can be rebuilt after the inserts; licence 5, field 1 is
    // "PLAIN-1-100005".
    Licence licence;
    for (int field = 0; field < 4; ++field) {
        licence.codes[field] = "PLAIN-" + std::to_string(field) + "-" + std::to_string(100000 + n);
    }
    // Licences 3, 10, 17, ... leave KeyType2_Value empty.
    if (n % 7 == 3) {
        licence.codes[2].clear();  // some records leave fields empty
    }
    return licence;
}

std::string ReadBytes(const std::string& path) {
    // Binary mode keeps the raw bytes, so enciphered values holding any byte can be searched for.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

class ReencryptTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp fills in the XXXXXX and creates the folder, so each test gets its own catalogue
        // and log.
        char pattern[] = "/tmp/korvane-reencrypt-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = std::string(pattern) + "/";
        previous_ = fs::current_path().string();
        // The working directory moves into the folder and is restored in TearDown.
        fs::current_path(folder_);
        setenv("XDG_STATE_HOME", folder_.c_str(), 1);  // the SQL log goes to Korvane/ here
        path_ = folder_ + "catalogue.db3";
        // Message boxes go to messages_ for the whole test.
        EZ_SETDIALOGSEAM(&messages_);
        ResetCipherState();
    }
    void TearDown() override {
        // The catalogue is closed before its folder is removed, and the cipher state is reset as
        // in SetUp.
        slClose();
        EZ_SETDIALOGSEAM(nullptr);
        ResetCipherState();
        fs::current_path(previous_);
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    // A catalogue of `count` licences whose codes are stored under `password`
    // (plain when empty); left open.
    void MakeCatalogue(int count, const std::string& password) {
        ASSERT_EQ(slOpen(path_, "C"), 0) << slGetError();
        ASSERT_EQ(CreateSchema(), 0);
        // Row 1 of system holds EncodePassword(password), which is empty for no password.
        ASSERT_EQ(slExeBind("UPDATE system SET pw = ? WHERE ID = 1",
                            {slBuildBindDat(EncodePassword(password))}, "E"),
                  0);
        // All inserts run in one transaction.
        ASSERT_EQ(slBegin(), 0);
        for (int n = 0; n < count; ++n) {
            const Licence licence = MakeLicence(n);
            std::vector<SlBound> values = {slBuildBindDat("Title " + std::to_string(n))};
            for (const std::string& code : licence.codes) {
                // Empty codes are stored empty whatever the password; the rest are stored plain,
                // or through EncipherText under password.
                values.push_back(code.empty()       ? slBuildBindDat("")
                                 : password.empty() ? slBuildBindDat(code)
                                                    : slBuildBindDat(EncipherText(code, password)));
            }
            ASSERT_EQ(slExeBind("INSERT INTO licenses (title, RegKey, KeyType1_Value, "
                                "KeyType2_Value, KeyType3_Value) VALUES (?,?,?,?,?)",
                                values, "E"),
                      0)
                << slGetError();
        }
        ASSERT_EQ(slCommit(), 0);
        // originals_ follows insertion order, which ExpectCodesUnder compares against SWID order.
        originals_.clear();
        for (int n = 0; n < count; ++n) {
            originals_.push_back(MakeLicence(n));
        }
    }

    // The stored codes of every licence, in SWID order.
    static std::vector<Licence> StoredCodes() {
        std::vector<Licence> stored;
        // Takes a free result-set number for this query and closes it after every row has been
        // read.
        const int set = slGetUnusedSetNumber();
        EXPECT_EQ(slSel("SELECT * FROM licenses ORDER BY SWID", set, "E"), 0);
        while (slGetRow(set)) {
            Licence licence;
            for (int field = 0; field < 4; ++field) {
                licence.codes[field] = slFN(kColumns[field], set);
            }
            stored.push_back(licence);
        }
        slCloseSet(set);
        return stored;
    }

    static std::string StoredPw() { return slSelStr("SELECT pw FROM system WHERE ID = 1"); }

    // Every code of the catalogue, read under `key` (plain when empty),
    // against the originals.
    void ExpectCodesUnder(const std::string& key) {
        const std::vector<Licence> stored = StoredCodes();
        ASSERT_EQ(stored.size(), originals_.size());
        for (std::size_t n = 0; n < stored.size(); ++n) {
            for (int field = 0; field < 4; ++field) {
                const std::string& value = stored[n].codes[field];
                const std::string& original = originals_[n].codes[field];
                // An empty original must stay exactly empty. With no key the plain code must come
                // back byte for byte; otherwise the value must be whole blocks that decipher under
                // key.
                if (original.empty()) {
                    ASSERT_EQ(value, "");
                } else if (key.empty()) {
                    ASSERT_EQ(value, original) << "licence " << n << " field " << field;
                } else {
                    ASSERT_EQ(value.size() % 8, 0u);
                    ASSERT_EQ(DecipherText(value, key), original)
                        << "licence " << n << " field " << field;
                }
            }
        }
    }

    std::string folder_;
    std::string previous_;
    std::string path_;
    // The codes as written, in insertion order; MakeCatalogue fills it and ExpectCodesUnder reads
    // it.
    std::vector<Licence> originals_;
    // Installed with EZ_SETDIALOGSEAM in SetUp and removed in TearDown.
    RecordedMessages messages_;
};

// The password the catalogue is made with and the one the pass moves it to; an empty string means
// plain codes.
struct PasswordChange {
    const char* from;
    const char* to;
};

TEST_F(ReencryptTest, EveryCodeMovesToTheNewKeyWithTheStoredPassword) {
    // Setting, changing and removing a password, and a pass from plain to plain.
    const PasswordChange changes[] = {
        {"", "Secret-A"}, {"Secret-A", "Other-B"}, {"Secret-A", ""}, {"", ""}};
    for (const PasswordChange& change : changes) {
        SCOPED_TRACE(std::string(change.from) + " -> " + change.to);
        // Each change starts from a new file of 40 licences.
        slClose();
        fs::remove(path_);
        MakeCatalogue(40, change.from);
        // 1 means success; nullptr passes no progress callback.
        ASSERT_EQ(ReencipherCatalogue(change.from, change.to, nullptr), 1);
        ExpectCodesUnder(change.to);
        // The stored password follows too; removing it stores EncodePassword(""), which is empty.
        EXPECT_EQ(StoredPw(), EncodePassword(change.to));
        if (std::string(change.to).size() > 0) {
            // Under the old key (or none) the codes are not readable.
            const std::string wrong =
                std::string(change.from).empty() ? "Not-The-Key" : change.from;
            const Licence first = StoredCodes().front();
            EXPECT_NE(DecipherText(first.codes[0], wrong), originals_[0].codes[0]);
        }
    }
    // No message box appeared in any of the four passes.
    EXPECT_TRUE(messages_.titles.empty());
}

TEST_F(ReencryptTest, SettingThenRemovingGivesBackEveryCodeByteForByte) {
    MakeCatalogue(0, "");
    // Four hand-made codes, in RegKey alone: quotes, an embedded zero (kept by the length 9),
    // UTF-8 and blanks at both ends.
    const std::string odd[] = {"O'Brien \"quoted\"", std::string("zero\0byte", 9),
                               "p\xC3\xA4ssw\xC3\xB6rter-\xE2\x82\xAC", " blanks at both ends "};
    for (const std::string& code : odd) {
        ASSERT_EQ(slExeBind("INSERT INTO licenses (title, RegKey) VALUES ('t', ?)",
                            {slBuildBindDat(code)}, "E"),
                  0);
    }
    const std::vector<Licence> before = StoredCodes();
    ASSERT_EQ(ReencipherCatalogue("", "Secret-A", nullptr), 1);
    // Set and then removed, so the codes must be exactly the bytes first inserted.
    ASSERT_EQ(ReencipherCatalogue("Secret-A", "", nullptr), 1);
    const std::vector<Licence> after = StoredCodes();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t n = 0; n < after.size(); ++n) {
        EXPECT_EQ(after[n].codes[0], before[n].codes[0]);
    }
    EXPECT_EQ(StoredPw(), "");
}

TEST_F(ReencryptTest, ARecordWithoutCodesIsNotWrittenAndEmptyFieldsKeepTheirValue) {
    MakeCatalogue(0, "");
    // SWID 1 has no code (NULL RegKey, empty KeyType1_Value); SWID 2 has one code and a NULL
    // field.
    slExe("INSERT INTO licenses (title, RegKey, KeyType1_Value) VALUES ('none', NULL, '')");
    slExe("INSERT INTO licenses (title, RegKey, KeyType1_Value) VALUES ('one', 'ABC-123', NULL)");
    // The trigger logs the SWID of every row the pass updates.
    slExe(
        "CREATE TABLE writes (swid); CREATE TRIGGER logged AFTER UPDATE ON licenses BEGIN "
        "INSERT INTO writes VALUES (new.SWID); END;");
    ASSERT_EQ(ReencipherCatalogue("", "Secret-A", nullptr), 1);
    // Only record 2 was written, and only once.
    EXPECT_EQ(slSelStr("SELECT group_concat(swid) FROM writes"), "2");
    EXPECT_EQ(slSelStr("SELECT count(*) FROM licenses WHERE RegKey IS NULL AND "
                       "KeyType1_Value = ''"),
              "1");
    // The NULL field of record 2 stays NULL and does not become an empty string.
    EXPECT_EQ(slSelStr("SELECT count(*) FROM licenses WHERE KeyType1_Value IS NULL"), "1");
    EXPECT_EQ(DecipherText(slSelStr("SELECT RegKey FROM licenses WHERE SWID = 2"), "Secret-A"),
              "ABC-123");
}

TEST_F(ReencryptTest, AnEmptyCatalogueCompletesOverTheRangeZeroToZero) {
    MakeCatalogue(0, "");
    // Every (done, total) pair the callback receives.
    std::vector<std::pair<long long, long long>> calls;
    ASSERT_EQ(ReencipherCatalogue(
                  "", "Secret-A",
                  [&calls](long long done, long long total) { calls.emplace_back(done, total); }),
              1);
    ASSERT_EQ(calls.size(), 1u);
    // Even with no records there is one report, with both values 0.
    EXPECT_EQ(calls[0], std::make_pair(0LL, 0LL));
    EXPECT_EQ(StoredPw(), EncodePassword("Secret-A"));
}

// The records are rewritten in runs by SWID: numbers far apart, below zero and
// the largest there is are all reached, each record once.
TEST_F(ReencryptTest, RecordsAreReachedWhateverTheirNumbers) {
    MakeCatalogue(2300, "");
    // SWIDs 1 to 2300 become SWID × 7919 − 9000000, which keeps their order. Since 1136 × 7919 =
    // 8995984 and 1137 × 7919 = 9003903, the first 1136 fall below zero, and the largest then
    // becomes the largest 64-bit value.
    ASSERT_EQ(slExe("UPDATE licenses SET SWID = SWID * 7919 - 9000000", "E"), 0);
    ASSERT_EQ(slExe("UPDATE licenses SET SWID = 9223372036854775807 WHERE SWID = "
                    "(SELECT max(SWID) FROM licenses)",
                    "E"),
              0);
    ASSERT_EQ(slSelStr("SELECT count(*) FROM licenses WHERE SWID < 0"), "1136");
    ASSERT_EQ(ReencipherCatalogue("", "Secret-A", nullptr), 1);
    ExpectCodesUnder("Secret-A");
    // Back to plain, so each record must be reached on the way back too.
    ASSERT_EQ(ReencipherCatalogue("Secret-A", "", nullptr), 1);
    ExpectCodesUnder("");
    EXPECT_TRUE(messages_.titles.empty());
}

// The bar starts at nought, moves part way during a pass over more records
// than one statement rewrites, and ends at the total.
TEST_F(ReencryptTest, ProgressMovesUpToTheTotal) {
    MakeCatalogue(2503, "");
    std::vector<long long> steps;
    ASSERT_EQ(ReencipherCatalogue("", "Secret-A",
                                  [&](long long done, long long total) {
                                      // The total stays the record count in every report.
                                      EXPECT_EQ(total, 2503);
                                      steps.push_back(done);
                                  }),
              1);
    ASSERT_GE(steps.size(), 3u);
    EXPECT_EQ(steps.front(), 0);
    EXPECT_EQ(steps.back(), 2503);
    EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
    // Sorted with no equal neighbours, so the reported counts strictly increase.
    EXPECT_EQ(std::adjacent_find(steps.begin(), steps.end()), steps.end());  // no step twice
    ExpectCodesUnder("Secret-A");
}

TEST_F(ReencryptTest, AFailingWriteRollsEverythingBack) {
    // Thirty licences under Secret-A; the trigger aborts any update of SWID 20.
    MakeCatalogue(30, "Secret-A");
    // The 20th licence cannot be written.
    slExe(
        "CREATE TRIGGER refused BEFORE UPDATE ON licenses WHEN old.SWID = 20 BEGIN "
        "SELECT RAISE(ABORT, 'refused'); END;");
    // -1 reports failure; the records rewritten before SWID 20 must be rolled back with the rest.
    EXPECT_EQ(ReencipherCatalogue("Secret-A", "Other-B", nullptr), -1);
    ExpectCodesUnder("Secret-A");
    EXPECT_EQ(StoredPw(), EncodePassword("Secret-A"));
    // The failing statement was reported.
    ASSERT_EQ(messages_.titles.size(), 1u);
    // The failing statement goes to the SQL log under the XDG_STATE_HOME set in SetUp.
    EXPECT_NE(ReadBytes(folder_ + "Korvane/!kvLog.txt").find("UPDATE licenses"), std::string::npos);
}

TEST_F(ReencryptTest, NoPlainCodeStaysInTheFileOrItsJournal) {
    MakeCatalogue(300, "");
    ASSERT_EQ(ReencipherCatalogue("", "Secret-A", nullptr), 1);
    // Closed first, so the file and any journal hold their final bytes.
    slClose();
    std::string bytes = ReadBytes(path_);
    if (fs::exists(path_ + "-journal")) {
        bytes += ReadBytes(path_ + "-journal");
    }
    ASSERT_FALSE(bytes.empty());
    // No original code may appear anywhere in the raw bytes, including unused pages.
    for (const Licence& licence : originals_) {
        for (const std::string& code : licence.codes) {
            if (!code.empty()) {
                ASSERT_EQ(bytes.find(code), std::string::npos) << code;
            }
        }
    }
    // The titles are not enciphered: the search itself works.
    EXPECT_NE(bytes.find("Title 123"), std::string::npos);
}

// Removing a password shrinks every record: the freed pages are dropped and
// no copy under the old key stays in the file.
TEST_F(ReencryptTest, RemovingAPasswordLeavesNoEncipheredCopyAndNoFreePage) {
    // 600 licences whose codes are stored enciphered: a 14-byte code such as "PLAIN-0-100000"
    // takes 32 bytes, so removing the password shrinks every record.
    MakeCatalogue(600, "Secret-A");
    const std::vector<Licence> enciphered = StoredCodes();
    ASSERT_EQ(ReencipherCatalogue("Secret-A", "", nullptr), 1);
    ExpectCodesUnder("");
    // No free page is left that could still hold old record bytes.
    EXPECT_EQ(slSelStr("PRAGMA freelist_count"), "0");
    slClose();
    const std::string bytes = ReadBytes(path_);
    // Each old enciphered value is searched for as raw bytes in the closed file.
    for (const Licence& licence : enciphered) {
        for (const std::string& value : licence.codes) {
            if (!value.empty()) {
                ASSERT_EQ(bytes.find(value), std::string::npos);
            }
        }
    }
}

// A child process runs the pass on 5,000 licences and is killed outright at a
// given record; the catalogue it leaves must be wholly under one password.
TEST_F(ReencryptTest, AProcessKilledDuringThePassLeavesOneConsistentPassword) {
    MakeCatalogue(5000, "Secret-A");
    slClose();
    // The file as left under Secret-A, written back before each kill so every run starts from the
    // same catalogue.
    const std::string pristine = ReadBytes(path_);
    // The child is killed at the first report of done at least 1, at least 2500, and once done
    // reaches the full 5000.
    for (long long killAt : {1LL, 2500LL, 5000LL}) {
        SCOPED_TRACE(killAt);
        { std::ofstream(path_, std::ios::binary | std::ios::trunc) << pristine; }
        int ready[2];
        // The pipe tells the parent the child has reached the kill point, so the kill lands
        // exactly there.
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // In the child: open the restored file, run the pass to Other-B and stop inside the
        // callback; _exit leaves without running the process's exit handlers.
        if (child == 0) {
            close(ready[0]);
            if (slOpen(path_, "E") != 0) {
                // Exit codes 2 and 3 would be a normal exit and fail WIFSIGNALED below.
                _exit(2);
            }
            ReencipherCatalogue("Secret-A", "Other-B", [&](long long done, long long) {
                if (done >= killAt) {
                    const char byte = 'k';
                    (void)!write(ready[1], &byte, 1);
                    pause();  // killed here
                }
            });
            _exit(3);  // never reached
        }
        close(ready[1]);
        char byte = 0;
        ASSERT_EQ(read(ready[0], &byte, 1), 1);
        close(ready[0]);
        // SIGKILL ends the child with no chance to roll back or close the catalogue.
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));

        ASSERT_EQ(slOpen(path_, "E"), 0);
        const std::string stored = StoredPw();
        // Every code must read under the stored password, whichever one it is.
        const std::string key = DecodePassword(stored);
        EXPECT_EQ(key, "Secret-A");  // the transaction never committed
        ExpectCodesUnder(key);
        slClose();
    }
}

}  // namespace

namespace {

// The cipher keeps the schedules of two keys: codes read under one key and
// written under another, with a third key now and then, all come out right.
TEST(CipherScheduleCache, AlternatingKeysGiveTheSameResultsAsOneKeyAtATime) {
    // Fixed random words 7 and 9 make each stored value depend only on the code and the key.
    ResetCipherState();
    const std::string keys[] = {"Secret-A", "Other-B", "Third-C"};
    std::vector<std::string> stored;
    for (int i = 0; i < 30; ++i) {
        // Keys run A, B, C, B, A, C, ...: i % 3 == 2 picks Third-C, otherwise i % 2 chooses
        // between the first two.
        const std::string& key = keys[i % 3 == 2 ? 2 : i % 2];
        stored.push_back(detail::EncipherTextWithRandom("code-" + std::to_string(i), key, 7, 9));
    }
    for (int i = 0; i < 30; ++i) {
        const std::string& key = keys[i % 3 == 2 ? 2 : i % 2];
        ResetCipherState();  // a fresh schedule for this one key
        const std::string alone =
            detail::EncipherTextWithRandom("code-" + std::to_string(i), key, 7, 9);
        EXPECT_EQ(stored[i], alone) << i;
    }
    // Deciphering in reverse order switches keys in a different sequence than enciphering did.
    for (int i = 29; i >= 0; --i) {
        const std::string& key = keys[i % 3 == 2 ? 2 : i % 2];
        EXPECT_EQ(DecipherText(stored[i], key), "code-" + std::to_string(i));
    }
    // Leaves no schedule or password behind for the tests that follow.
    ResetCipherState();
}

}  // namespace
