// A locked program holds no secret in memory: the program runs in a child of
// its own on a catalogue under a key derived from a canary password, the user
// logs in, searches, opens a licence whose four codes are canaries, copies one
// to the clipboard, opens its asset page (two seats whose codes are canaries,
// one of them chosen so that its code shows in the page's code box), opens
// Preferences on the server settings (the server password a canary too, under
// the derived key) and locks (File > Lock). While the LOGIN window waits, gdb's gcore
// writes the child's memory to a core file, and the core is searched for the
// password and every code, in every form the program keeps text in: UTF-8,
// UTF-16 (as Qt keeps it), hexadecimal and base64.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "catalogue/asset_store.h"
#include "catalogue/catalogue_fixture.h"
#include "catalogue/catalogue_lock.h"
#include "heap/wiped_heap.h"
#include "mainform/main_form.h"
#include "preferences/preferences_window.h"
#include "protection/code_cipher.h"
#include "protection/derived_key.h"
#include "protection/login.h"
#include "protection/reencrypt.h"

extern char** environ;

namespace {
namespace fs = std::filesystem;
using namespace mainid;

constexpr int kReadyFd = 3;  // the child's ends of the two pipes
constexpr int kGoFd = 4;
constexpr int kCopyCode = 180;
constexpr int kPreferencesMenu = 9105;
constexpr int kAssetTab = 3;
constexpr int kSeatList = 420;
constexpr int kSeatCodeBox = 435;
constexpr const char* kTitle = "Core Dumped Editor";
constexpr const char* kCodeColumns[] = {"RegKey", "KeyType1_Value", "KeyType2_Value",
                                        "KeyType3_Value"};

// A text unlike anything else in the program's memory, made afresh for each
// run so that no copy of it lies in the program's files.
std::string Canary(std::mt19937_64& random, const char* lead) {
    static constexpr char kLetters[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghjkmnpqrstuvwxyz23456789";
    std::string text = lead;
    for (int i = 0; i < 24; ++i) {
        text += kLetters[random() % (sizeof kLetters - 1)];
    }
    return text;
}

std::string Utf16(const std::string& ascii) {
    std::string wide;
    for (char c : ascii) {
        wide += c;
        wide += '\0';
    }
    return wide;
}

std::string Hex(const std::string& bytes, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 0xF];
    }
    return hex;
}

// Base64 of the text, without the last group (which depends on what follows).
std::string Base64Body(const std::string& bytes) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i + 3 <= bytes.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                           static_cast<unsigned char>(bytes[i + 2]);
        for (int shift : {18, 12, 6, 0}) {
            out += kAlphabet[(v >> shift) & 0x3F];
        }
    }
    return out;
}

struct Form {
    const char* name;
    std::string (*make)(const std::string&);
};
const Form kForms[] = {
    {"UTF-8", [](const std::string& s) { return s; }},
    {"UTF-16LE", [](const std::string& s) { return Utf16(s); }},
    {"hex", [](const std::string& s) { return Hex(s, false); }},
    {"HEX", [](const std::string& s) { return Hex(s, true); }},
    {"base64", [](const std::string& s) { return Base64Body(s); }},
};

ssize_t ReadWithin(int fd, char* buffer, size_t size, int seconds) {
    pollfd wait{fd, POLLIN, 0};
    if (poll(&wait, 1, seconds * 1000) <= 0) {
        return -1;
    }
    return read(fd, buffer, size);
}

class CoreDumpTest : public CatalogueTest {};

// The child: the program as the user runs it. The password comes through the
// pipe, as from the keyboard, and is typed into the LOGIN window.
TEST_F(CoreDumpTest, DISABLED_ProgramThatIsLocked) {
    std::array<char, 128> typed{};
    ssize_t length = 0;
    for (ssize_t n; length < static_cast<ssize_t>(typed.size()) &&
                    (n = read(kGoFd, typed.data() + length, 1)) == 1 && typed[length] != '\n';) {
        ++length;
    }
    ASSERT_GT(length, 0);
    bool lockShown = false;
    user.whenFormLoaded(kLoginForm, [&] {
        if (!EZ_ISFORM(kMainForm)) {
            std::string password(typed.data(), static_cast<size_t>(length));
            user.type(kLoginForm, loginid::kPassword, password);
            WipeText(password);
            std::memset(typed.data(), 0, typed.size());
            user.click(kLoginForm, loginid::kLogin);
            return;
        }
        // Locked: the parent takes the core now, then ends this program.
        lockShown = true;
        char signal = CatalogueLocked() ? 'L' : 'f';
        ASSERT_EQ(write(kReadyFd, &signal, 1), 1);
        char done = 0;
        ASSERT_EQ(read(kGoFd, &done, 1), 1);
        user.click(kLoginForm, loginid::kCancel);
    });
    StartProgram();
    ASSERT_TRUE(EZ_ISFORM(kMainForm));
    // A search reads every code of the catalogue to compare it.
    ASSERT_TRUE(user.type(kMainForm, kSearchText, "dumped"));
    ASSERT_TRUE(user.click(kMainForm, kSearchButton));
    OpenTitle(kTitle);
    ASSERT_TRUE(user.click(kMainForm, kCopyCode));
    // The asset page, the second seat chosen: its code is in the code box.
    ASSERT_TRUE(user.pick(kMainForm, kTabs, kAssetTab));
    ASSERT_EQ(user.listRows(kMainForm, kSeatList).size(), 2u);
    ASSERT_TRUE(user.rowClick(kMainForm, kSeatList, 1));
    ASSERT_FALSE(user.text(kMainForm, kSeatCodeBox).empty());
    // Preferences on the server settings, the server password in its box.
    ASSERT_TRUE(user.menu(kMainForm, kPreferencesMenu));
    ASSERT_TRUE(user.pick(kPreferencesForm, prefid::kTabs, 2));
    ASSERT_TRUE(user.menu(kMainForm, kLockMenu));
    EXPECT_TRUE(lockShown);
}

struct Protection {
    const char* name;
    bool derived;  // a key derived from the password, or the old protection
};
void PrintTo(const Protection& protection, std::ostream* out) {
    *out << protection.name;
}

class LockedCore : public CoreDumpTest, public ::testing::WithParamInterface<Protection> {};

TEST_P(LockedCore, HoldsNeitherThePasswordNorAnyCode) {
    if (!FreedMemoryIsWiped()) {
        GTEST_SKIP() << "a sanitizer build: its allocator keeps freed memory its own way, and a "
                        "core of its shadow memory would be terabytes";
    }
    std::mt19937_64 random(std::random_device{}());
    const std::string password = Canary(random, "Pw-");
    std::vector<std::string> codes;
    for (const char* lead : {"RK-", "K1-", "K2-", "K3-"}) {
        codes.push_back(Canary(random, lead));
    }
    const std::vector<std::string> seatCodes = {Canary(random, "S1-"), Canary(random, "S2-")};
    // Only the derived key seals the server password; the old protection
    // stores it as typed, so it is no secret of this program's memory there.
    const std::string serverPassword = GetParam().derived ? Canary(random, "Srv-") : "";

    // The catalogue: one licence with the four codes, enciphered under the
    // password.
    fs::create_directories(DataFolder());
    MakeCatalogue(DatabasePath());
    ASSERT_EQ(slOpen(DatabasePath()), 0);
    ASSERT_EQ(slExeBind("INSERT INTO licenses (title, copy, CategoryID, RegKey, KeyType1_ID, "
                        "KeyType1_Value, KeyType2_ID, KeyType2_Value, KeyType3_ID, KeyType3_Value) "
                        "VALUES (?, 1, 1, ?, 1, ?, 2, ?, 3, ?)",
                        {slBuildBindDat(kTitle), slBuildBindDat(codes[0]), slBuildBindDat(codes[1]),
                         slBuildBindDat(codes[2]), slBuildBindDat(codes[3])},
                        "E"),
              0)
        << slGetError();
    // Two seats of the licence, each with a code of its own, and the asset page
    // shown at start.
    const long long swid = slGetInsertID();
    ASSERT_TRUE(EnsureSeatTables());
    for (size_t i = 0; i < seatCodes.size(); ++i) {
        SeatAssignment seat;
        seat.swid = swid;
        seat.copy = static_cast<long>(i + 1);
        seat.holder = "Seat Holder " + std::to_string(i + 1);
        seat.person = true;
        seat.code = seatCodes[i];
        ASSERT_TRUE(InsertAssignment(seat));
    }
    ASSERT_EQ(slExe("UPDATE system SET useassets = 1 WHERE ID = 1", "E"), 0) << slGetError();
    if (GetParam().derived) {
        ProtectionRow row;
        ASSERT_TRUE(MakeDerivedKey(KeySlot::kNext, password, row));
        ASSERT_EQ(ReencipherCatalogue("", KeyHandle(KeySlot::kNext), nullptr, &row), 1);
        ASSERT_EQ(
            slExeBind("UPDATE system SET ServerPW = ? WHERE ID = 1",
                      {slBuildBindDat(EncipherText(serverPassword, KeyHandle(KeySlot::kNext)), "")},
                      "E"),
            0)
            << slGetError();
        WipeDerivedKeys();
    } else {
        ASSERT_EQ(ReencipherCatalogue("", password, nullptr), 1);
    }
    for (size_t i = 0; i < codes.size(); ++i) {
        EXPECT_EQ(slSelStr(std::string("SELECT count(*) FROM licenses WHERE ") + kCodeColumns[i] +
                           " = '" + codes[i] + "'"),
                  "0")
            << kCodeColumns[i] << " is not enciphered";
    }
    for (const std::string& code : seatCodes) {
        EXPECT_EQ(RowsIn("SeatAssignments", "LicenseCode", code), 0) << "a seat's code is plain";
    }
    slClose();

    // The child, started on it.
    int ready[2];
    int go[2];
    ASSERT_EQ(pipe2(ready, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(go, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ready[1], kReadyFd);
    posix_spawn_file_actions_adddup2(&actions, go[0], kGoFd);
    const std::string log = Root() + "child.log";
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    setenv("KORVANE_TEST_ROOT", Root().c_str(), 1);
    std::string self = fs::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=CoreDumpTest.DISABLED_ProgramThatIsLocked";
    std::string disabled = "--gtest_also_run_disabled_tests";
    std::vector<char*> argv = {self.data(), filter.data(), disabled.data(), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    unsetenv("KORVANE_TEST_ROOT");
    close(ready[1]);
    close(go[0]);
    ASSERT_EQ(spawned, 0);
    const std::string line = password + "\n";
    ASSERT_EQ(write(go[1], line.data(), line.size()), static_cast<ssize_t>(line.size()));

    char signal = 0;
    const ssize_t got = ReadWithin(ready[0], &signal, 1, 90);
    const std::string core = Root() + "core";
    int dumped = -1;
    if (got == 1 && signal == 'L') {
        const std::string command = "gcore -o '" + core + "' " + std::to_string(child) + " > '" +
                                    Root() + "gcore.log' 2>&1";
        dumped = std::system(command.c_str());
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(ready[0]);
    close(go[1]);
    ASSERT_EQ(got, 1) << "the child never locked:\n" << ReadFile(log);
    ASSERT_EQ(signal, 'L') << "the lock was not in force:\n" << ReadFile(log);

    const std::string gcoreLog = ReadFile(Root() + "gcore.log");
    const std::string corePath = core + "." + std::to_string(child);
    if (dumped != 0 || !fs::exists(corePath)) {
        if (gcoreLog.find("ptrace: Operation not permitted") != std::string::npos) {
            GTEST_SKIP() << "this machine does not let gdb attach to a process (ptrace refused), "
                            "so no core can be taken:\n"
                         << gcoreLog;
        }
        FAIL() << "gcore wrote no core (exit " << dumped << "):\n" << gcoreLog;
    }
    const std::string memory = ReadFile(corePath);
    fs::remove(corePath);
    ASSERT_GT(memory.size(), 1u << 20) << "the core is too small to be the program's";

    // The scan finds text where the program keeps it: the LOGIN window's words.
    EXPECT_NE(memory.find(Utf16("Enter Your Password")), std::string::npos);

    std::vector<std::pair<std::string, std::string>> secrets = {{"the password", password}};
    for (size_t i = 0; i < codes.size(); ++i) {
        secrets.push_back({kCodeColumns[i], codes[i]});
    }
    for (size_t i = 0; i < seatCodes.size(); ++i) {
        secrets.push_back({"the code of seat " + std::to_string(i + 1), seatCodes[i]});
    }
    if (!serverPassword.empty()) {
        secrets.push_back({"the server password", serverPassword});
    }
    for (const auto& [what, secret] : secrets) {
        for (const Form& form : kForms) {
            const std::string pattern = form.make(secret);
            size_t found = 0;
            for (size_t at = memory.find(pattern); at != std::string::npos;
                 at = memory.find(pattern, at + 1)) {
                ++found;
            }
            EXPECT_EQ(found, 0u) << what << " (" << secret << ") in " << form.name
                                 << " is in the core " << found << " times";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Protections, LockedCore,
                         ::testing::Values(Protection{"derived_key", true},
                                           Protection{"old_protection", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
