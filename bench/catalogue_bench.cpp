// Costs of the list page and the detail page on a catalogue of 100,000
// licences, beside what SQLite's own command-line shell needs for the same
// queries on the same file, as the shell itself times them (its `.timer`, with
// the rows sent to /dev/null): the shell's start is not counted.
//
// The catalogue is the file named by KORVANE_BENCH_DB (/tmp/korvane_bench.db3
// when unset); a second file with the suffix "-pw" holds the same licences with
// their codes enciphered under a password. Each is filled when missing or
// empty, so both can be queried with sqlite3 afterwards.
//
// The program cases drive the real main window: the list refresh and the search
// include the event processing that lays out and paints the list.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "base/app_context.h"
#include "catalogue/asset_page.h"
#include "catalogue/asset_store.h"
#include "catalogue/detail_view.h"
#include "catalogue/licence_list.h"
#include "catalogue/main_window.h"
#include "db/engine/sl.h"
#include "db/schema.h"
#include "db/settings_row.h"
#include "protection/code_cipher.h"
#include "protection/derived_key.h"
#include "protection/password_store.h"
#include "protection/reencrypt.h"
#include "shell/form_registry.h"
#include "shell/program_reset.h"
#include "shell/startup.h"
#include "ui/ez.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kDefaultLicenceCount = 100000;
constexpr const char* kPassword = "Bench#Pass-2014";
constexpr const char* kTwoWordSearch = "studio 2013";
constexpr long long kOpenedSwid = 54321;
// The licence whose asset page is opened, with this many seats assigned.
constexpr long long kAssetSwid = 12345;
constexpr int kAssetSeats = 1000;

// How many licences the generated catalogue holds: KORVANE_BENCH_ROWS, 100,000
// when unset.
int LicenceCount() {
    const char* named = std::getenv("KORVANE_BENCH_ROWS");
    const long count = named && *named ? std::strtol(named, nullptr, 10) : 0;
    return count > 0 && count <= 100'000'000 ? static_cast<int>(count) : kDefaultLicenceCount;
}

// Another size gets a file of its own, so a smaller file is never taken for it.
std::string CataloguePath() {
    const char* named = std::getenv("KORVANE_BENCH_DB");
    if (named && *named) {
        return named;
    }
    const int count = LicenceCount();
    return count == kDefaultLicenceCount ? "/tmp/korvane_bench.db3"
                                         : "/tmp/korvane_bench_" + std::to_string(count) + ".db3";
}

std::string PasswordCataloguePath() {
    return CataloguePath() + "-pw";
}

// ------------------------------------------------------------ generated rows

// Fixed seed and plain modulo: the same catalogue on every machine.
class LicenceGenerator {
  public:
    std::vector<std::string> Next() {
        const std::string vendor = Pick(kVendors);
        const std::string title = vendor + " " + Pick(kProducts) + Pick(kEditions);
        const std::string purchased = DateText(2004, 11);
        return {
            title,
            std::to_string(1 + Below(3)),
            Below(4) == 0 ? "" : "DESK-" + std::to_string(100 + Below(40)),
            Version(),
            std::to_string(CategoryId()),
            Code(),
            "1",
            Code(),
            "4",
            Pick(kPeople),
            "5",
            Lower(Pick(kPeople)) + "@mail.example",
            purchased,
            "ORD-" + std::to_string(10000000 + Below(89999999)),
            std::to_string(Below(500)) + "." + std::to_string(10 + Below(90)),
            std::to_string(1 + Below(5)),
            Pick(kSellers),
            "https://www." + Lower(vendor) + ".example/store",
            Below(5) == 0 ? DateText(2015, 5) : "",
            "https://download." + Lower(vendor) + ".example/setup" + std::to_string(Below(90)),
            Below(6) == 0 ? "licence.key" : "",
            Below(3) == 0 ? "setup.exe" : "",
            purchased,
            DateText(2010, 5),
            Comment(),
        };
    }

  private:
    static constexpr const char* kVendors[] = {
        "Orbis",  "Kestrel",  "Nimbus",   "Quartz",  "Lumen",    "Vantage", "Harbor",
        "Cobalt", "Meridian", "Sable",    "Tundra",  "Pylon",    "Aster",   "Brightline",
        "Corvid", "Halcyon",  "Ironwood", "Juniper", "Larkspur", "Mistral"};
    static constexpr const char* kProducts[] = {
        "Office",       "PhotoStudio",  "Studio",       "Backup",        "Antivirus",
        "Media Player", "Video Editor", "Tax Pro",      "Mail",          "Disk Tools",
        "Audio Lab",    "Map Maker",    "Code Editor",  "Password Safe", "Font Manager",
        "Game Pack",    "PDF Writer",   "Sync Manager", "Web Designer",  "Chess Master"};
    static constexpr const char* kEditions[] = {"",          " Pro",    " Home", " Ultimate",
                                                " Standard", " Deluxe", " 2010", " 2013",
                                                " Plus",     " Express"};
    static constexpr const char* kPeople[] = {
        "Ada Marsh",     "Ben Okafor",  "Chen Wu",   "Dana Ruiz",  "Eli Novak",
        "Fay Lindqvist", "Gus Moretti", "Hana Sato", "Ivo Petrov", "Jo Brennan"};
    static constexpr const char* kSellers[] = {
        "Digital Shelf Ltd", "Downloads Direct", "The Software Barn",  "Vendor web shop",
        "Campus Reseller",   "MegaMart Online",  "Bundle of the Week", "Local computer store"};
    static constexpr const char* kSentences[] = {
        "Bought during the spring sale.",   "Upgraded from the 2013 edition.",
        "Licence moved to the new laptop.", "Family pack: five installs allowed.",
        "Renewal reminder sent by email.",  "Key printed on the box insert.",
        "Used for the studio recordings.",  "Only the 64-bit installer works.",
        "Support ends next year.",          "Second copy for the office PC."};

    template <size_t N>
    std::string Pick(const char* const (&list)[N]) {
        return list[Below(N)];
    }
    std::uint32_t Below(std::uint32_t limit) { return random_() % limit; }

    static std::string Lower(std::string text) {
        for (char& c : text) {
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c - 'A' + 'a');
            } else if (c == ' ') {
                c = '.';
            }
        }
        return text;
    }

    std::string Version() {
        if (Below(4) == 0) {
            return std::to_string(2005 + Below(10));
        }
        std::string version = std::to_string(1 + Below(12)) + "." + std::to_string(Below(10));
        if (Below(2) == 0) {
            version += "." + std::to_string(Below(300));
        }
        return version;
    }

    // Mostly the ten categories; a few rows name one that no longer exists.
    int CategoryId() { return Below(100) == 0 ? 99 : 1 + static_cast<int>(Below(10)); }

    std::string Code() {
        static constexpr char kSymbols[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
        std::string code;
        const int groups = 4 + static_cast<int>(Below(2));
        for (int g = 0; g < groups; ++g) {
            if (g > 0) {
                code += '-';
            }
            for (int i = 0; i < 5; ++i) {
                code += kSymbols[Below(sizeof kSymbols - 1)];
            }
        }
        return code;
    }

    std::string DateText(int firstYear, int years) {
        char text[16];
        std::snprintf(text, sizeof text, "%04d%02d%02d", firstYear + static_cast<int>(Below(years)),
                      1 + static_cast<int>(Below(12)), 1 + static_cast<int>(Below(28)));
        return text;
    }

    std::string Comment() {
        std::string comment;
        const std::uint32_t sentences = Below(5);  // 0: no comment at all
        for (std::uint32_t i = 0; i < sentences; ++i) {
            comment += (comment.empty() ? "" : " ") + Pick(kSentences);
        }
        return comment;
    }

    std::mt19937 random_{20140831u};
};

constexpr const char* kInsertLicence =
    "INSERT INTO licenses (title, copy, InstOnDevice, version, CategoryID, RegKey, "
    "KeyType1_ID, KeyType1_Value, KeyType2_ID, KeyType2_Value, KeyType3_ID, KeyType3_Value, "
    "Purchase_Date, OrderNumber, PurchaseAmt, PaymentType_ID, Seller_Info, Seller_Website, "
    "ExpireDate, download_url, LicenseFileName, InstallFileName, CreateDate, ModifyDate, "
    "Comments) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";

// Positions in a generated row of the columns that hold registration codes.
constexpr int kCodeFields[] = {5, 7, 9, 11};

bool HasLicences() {
    return slIsTableNameValid("licenses") && slSelStr("SELECT count(*) FROM licenses") != "0";
}

bool FillCatalogue(const std::string& password) {
    if (!slIsTableNameValid("licenses") && CreateSchema() != 0) {
        return false;
    }
    for (const char* extra : {"Security", "Development", "Office", "Graphics", "Networking"}) {
        slExeBind("INSERT INTO Categories (Description) VALUES (?)", {slBuildBindDat(extra)});
    }
    slExeBind("UPDATE system SET pw = ? WHERE ID = 1", {slBuildBindDat(EncodePassword(password))});
    LicenceGenerator generator;
    slBegin();
    const int count = LicenceCount();
    for (int i = 0; i < count; ++i) {
        std::vector<std::string> row = generator.Next();
        std::vector<SlBound> values;
        for (size_t field = 0; field < row.size(); ++field) {
            values.push_back(slBuildBindDat(row[field]));
        }
        for (int field : kCodeFields) {
            if (!password.empty()) {
                values[size_t(field)] = slBuildBindDat(EncryptCode(row[size_t(field)], password));
            }
        }
        if (slExeBind(kInsertLicence, values, "E") != 0) {
            std::fprintf(stderr, "insert failed: %s\n", slGetError().c_str());
            slRollback();
            return false;
        }
    }
    return slCommit() == 0;
}

// Creates and fills the catalogue when it is missing or holds no licence.
bool EnsureCatalogue(const std::string& path, const std::string& password) {
    if (slOpen(path, "CE") != 0) {
        std::fprintf(stderr, "cannot open %s: %s\n", path.c_str(), slGetError().c_str());
        return false;
    }
    bool ready = HasLicences();
    if (!ready) {
        std::fprintf(stderr, "Filling %s with %d generated licences...\n", path.c_str(),
                     LicenceCount());
        App().currentDatabase = path;
        App().dataFolder = fs::path(path).parent_path().string() + "/";
        ready = FillCatalogue(password);
    }
    slClose();
    return ready;
}

// ------------------------------------------------------------- the program

// The main window open on one catalogue, as start-up leaves it. Kept between
// cases on the same file, because opening it fills the list twice.
class ProgramSession {
  public:
    static bool Use(const std::string& path, const std::string& password) {
        ProgramSession& session = Instance();
        if (session.path_ == path) {
            return true;
        }
        session.Stop();
        return session.Start(path, password);
    }

    // The window goes and the catalogue is closed, for cases without windows.
    static void Release() { Instance().Stop(); }

    // At exit only the scratch folder goes; the window dies with the process.
    ~ProgramSession() {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

  private:
    static ProgramSession& Instance() {
        static ProgramSession session;
        return session;
    }

    bool Start(const std::string& path, const std::string& password) {
        ResetProgramState();
        if (!EnsureCatalogue(path, password)) {
            return false;
        }
        char pattern[] = "/tmp/korvane-bench-XXXXXX";
        if (!mkdtemp(pattern)) {
            return false;
        }
        folder_ = std::string(pattern) + "/";
        std::ofstream(folder_ + "kv.ini").close();

        EZ_RESET();
        EZ_SETAPPPATH(folder_);
        EZ_SETENTRYPOINTS(FormDesign, FormEvents);
        AppContext& app = App();
        app.programFolder = folder_;
        app.settingsFile = folder_ + "kv.ini";
        app.currentDatabase = path;
        app.dataFolder = fs::path(path).parent_path().string() + "/";
        if (slOpen(path, "E") != 0 || slSel("SELECT * FROM system WHERE id=1", 5, "CE") != 0) {
            return false;
        }
        LoadSettingsRow(true);
        SetCurrentPassword(password);
        CreateMainWindow("");
        EZ_DOEVENTS(255);
        path_ = path;
        return EZ_ISFORM(kMainForm);
    }

    void Stop() {
        if (path_.empty()) {
            return;
        }
        EZ_RESET();
        slClose();
        ResetProgramState();
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
        path_.clear();
    }

    std::string path_;
    std::string folder_;
};

bool OpenSession(benchmark::State& state, const std::string& path, const std::string& password) {
    if (ProgramSession::Use(path, password)) {
        return true;
    }
    state.SkipWithError("the catalogue could not be opened in the main window");
    return false;
}

void CountListRows(benchmark::State& state) {
    state.counters["rows"] = static_cast<double>(EZ_LVROWCOUNT(kMainForm, mainid::kLicenceList));
}

void RefreshList(benchmark::State& state, const std::string& path, const std::string& password) {
    if (!OpenSession(state, path, password)) {
        return;
    }
    for (auto _ : state) {
        FillLicenceList();
        EZ_DOEVENTS(1);
    }
    CountListRows(state);
}

void BM_ListRefresh(benchmark::State& state) {
    RefreshList(state, CataloguePath(), "");
}
BENCHMARK(BM_ListRefresh)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ListRefreshWithPassword(benchmark::State& state) {
    RefreshList(state, PasswordCataloguePath(), kPassword);
}
BENCHMARK(BM_ListRefreshWithPassword)->Unit(benchmark::kMillisecond)->UseRealTime();

// The list read in slices from the event loop, as at start-up: the time until
// it is shown, and in longest_turn_ms the longest turn of the event loop while
// it is read, which is the longest that typed input waits.
void BM_ListInSlices(benchmark::State& state) {
    if (!OpenSession(state, CataloguePath(), "")) {
        return;
    }
    using Clock = std::chrono::steady_clock;
    SetListSlices(0, kRowsPerListSlice);
    double longestTurn = 0;
    for (auto _ : state) {
        HoldListRefreshes(true);
        FillLicenceList();  // due once the hold ends
        bool listed = false;
        const auto start = Clock::now();
        ReleaseListRefreshesInSlices([&listed](const auto&) { listed = true; });
        while (!listed) {
            const auto turn = Clock::now();
            EZ_DOEVENTS(1);
            longestTurn =
                std::max(longestTurn, std::chrono::duration<double>(Clock::now() - turn).count());
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    SetListSlices(kSlicedListFrom, kRowsPerListSlice);
    state.counters["longest_turn_ms"] = longestTurn * 1000;
    CountListRows(state);
}
BENCHMARK(BM_ListInSlices)->Unit(benchmark::kMillisecond)->UseManualTime();

void Search(benchmark::State& state, const std::string& path, const std::string& password) {
    if (!OpenSession(state, path, password)) {
        return;
    }
    EZ_SETTEXT(kMainForm, mainid::kSearchText, kTwoWordSearch);
    for (auto _ : state) {
        RunSearch();
        EZ_DOEVENTS(1);
    }
    CountListRows(state);
}

void BM_Search(benchmark::State& state) {
    Search(state, CataloguePath(), "");
}
BENCHMARK(BM_Search)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same licences with their codes enciphered: every code and key value of
// every row that the plain columns do not already match is deciphered.
void BM_SearchWithPassword(benchmark::State& state) {
    Search(state, PasswordCataloguePath(), kPassword);
}
BENCHMARK(BM_SearchWithPassword)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenRecord(benchmark::State& state) {
    if (!OpenSession(state, CataloguePath(), "")) {
        return;
    }
    for (auto _ : state) {
        LoadLicenceRecord(kOpenedSwid);
    }
}
BENCHMARK(BM_OpenRecord)->Unit(benchmark::kMillisecond)->UseRealTime();

// Gives licence kAssetSwid its seats (as many as were bought) when it has not
// got them yet: each to a device, with a code, a note and a date.
bool EnsureAssetSeats() {
    if (!EnsureSeatTables()) {
        return false;
    }
    const std::string swid = std::to_string(kAssetSwid);
    if (slSelStr("SELECT count(*) FROM SeatAssignments WHERE SWID = " + swid) ==
        std::to_string(kAssetSeats)) {
        return true;
    }
    slBegin();
    bool stored = slExe("DELETE FROM SeatAssignments WHERE SWID = " + swid, "E") == 0 &&
                  SetPurchased(kAssetSwid, kAssetSeats);
    for (int k = 1; stored && k <= kAssetSeats; ++k) {
        SeatAssignment seat;
        seat.swid = kAssetSwid;
        seat.copy = k;
        seat.holder = "DESK-" + std::to_string(1000 + k);
        seat.code = "SEAT-" + std::to_string(100000 + k * 7919 % 900000) + "-KEY";
        seat.notes = "Seat " + std::to_string(k) + " of the site licence.";
        seat.assigned =
            "2014" + std::string(k % 12 < 9 ? "0" : "") + std::to_string(k % 12 + 1) + "15";
        stored = InsertAssignment(seat);
    }
    if (!stored) {
        slRollback();
        return false;
    }
    return slCommit() == 0;
}

// The fourth tab chosen on a licence with 1,000 seats: the seats read, listed
// and marked, the totals of its title and the Devices list, and the page drawn.
void BM_AssetPage(benchmark::State& state) {
    if (!OpenSession(state, CataloguePath(), "")) {
        return;
    }
    if (!EnsureAssetSeats()) {
        state.SkipWithError("the seats could not be stored");
        return;
    }
    App().settings.useassets = 1;
    ShowAssetTabAsSet();
    LoadLicenceRecord(kAssetSwid);
    EZ_DOEVENTS(255);
    for (auto _ : state) {
        state.PauseTiming();
        EZ_SELTAB(kMainForm, mainid::kTabs, 2);
        EZ_DOEVENTS(255);
        state.ResumeTiming();
        EZ_SELTAB(kMainForm, mainid::kTabs, 4);
        EZ_DOEVENTS(1);
    }
    state.counters["rows"] = static_cast<double>(EZ_LVROWCOUNT(kMainForm, 420));
    EZ_SELTAB(kMainForm, mainid::kTabs, 2);
    App().settings.useassets = 0;
    ShowAssetTabAsSet();
}
BENCHMARK(BM_AssetPage)->Unit(benchmark::kMillisecond)->UseRealTime();

// ------------------------------------------------------ the shell, same file

std::string SqlLiteral(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c;
        if (c == '\'') {
            quoted += '\'';
        }
    }
    return quoted + "'";
}

// The program's search statement with its bound patterns written in: "?n" is
// the n-th pattern.
// The columns the list shows, as the shell reads them.
constexpr const char* kShellListColumns = "SWID, title, version, CategoryID, RegKey, Comments";

// The search as the shell can run it: every word in one of the eleven searched
// columns, by SQLite's own LIKE (which ignores the case of ASCII letters only;
// the program's search also ignores accents and the case of every script).
std::string SearchSqlWithLiterals(const std::string& text) {
    static constexpr const char* kSearched[] = {"title",          "version",       "InstOnDevice",
                                                "OrderNumber",    "Seller_Info",   "Seller_Website",
                                                "Comments",       "RegKey",        "KeyType1_Value",
                                                "KeyType2_Value", "KeyType3_Value"};
    std::string sql = "SELECT " + std::string(kShellListColumns) + " FROM licenses WHERE ";
    bool firstWord = true;
    for (const std::string& pattern : SearchPatterns(text)) {
        sql += firstWord ? "(" : " AND (";
        firstWord = false;
        bool firstColumn = true;
        for (const char* column : kSearched) {
            sql += (firstColumn ? "" : " OR ") + std::string(column) + " LIKE " +
                   SqlLiteral(pattern) + " ESCAPE '\\'";
            firstColumn = false;
        }
        sql += ")";
    }
    return sql;
}

// The shell's own measure of the statements, without its start: sqlite3 reads
// a script that switches its `.timer` on and sends the rows to /dev/null, and
// prints one "Run Time: real ..." line per statement on its standard output.
// Returns the sum of the real times in seconds (and adds the shell's user and
// system time to `cpuSeconds`), or a negative number when the shell could not
// be run or printed no time.
double ShellRunTime(const std::string& path, const std::string& sql, double& cpuSeconds) {
    int toShell[2];
    int fromShell[2];
    if (pipe(toShell) != 0) {
        return -1;
    }
    if (pipe(fromShell) != 0) {
        close(toShell[0]);
        close(toShell[1]);
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toShell[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromShell[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, toShell[1]);
    posix_spawn_file_actions_addclose(&actions, fromShell[0]);
    std::string program = "sqlite3";
    std::string batch = "-batch";
    std::vector<char*> argv = {program.data(), batch.data(), const_cast<char*>(path.c_str()),
                               nullptr};
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, "sqlite3", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(toShell[0]);
    close(fromShell[1]);
    if (spawned != 0) {
        close(toShell[1]);
        close(fromShell[0]);
        return -1;
    }
    const bool ended =
        sql.find_last_not_of(" \n") != std::string::npos && sql[sql.find_last_not_of(" \n")] == ';';
    const std::string script =
        ".output /dev/null\n.timer on\n" + sql + (ended ? "" : ";") + "\n.quit\n";
    const bool sent =
        write(toShell[1], script.data(), script.size()) == static_cast<ssize_t>(script.size());
    close(toShell[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t got; (got = read(fromShell[0], buffer, sizeof buffer)) > 0;) {
        output.append(buffer, static_cast<size_t>(got));
    }
    close(fromShell[0]);
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        !sent) {
        return -1;
    }
    double seconds = 0;
    int lines = 0;
    const std::string marker = "Run Time: real ";
    for (auto at = output.find(marker); at != std::string::npos; at = output.find(marker, at + 1)) {
        char* end = nullptr;
        seconds += std::strtod(output.c_str() + at + marker.size(), &end);
        double user = 0;
        double system = 0;
        if (std::sscanf(end, " user %lf sys %lf", &user, &system) == 2) {
            cpuSeconds += user + system;
        }
        ++lines;
    }
    return lines > 0 ? seconds : -1;
}

void TimeShell(benchmark::State& state, const std::string& path, const std::string& sql) {
    // The program cases fill missing catalogues; run alone, this case does.
    if (!EnsureCatalogue(path, path == PasswordCataloguePath() ? kPassword : "")) {
        state.SkipWithError("the catalogue could not be filled");
        return;
    }
    double cpuSeconds = 0;
    for (auto _ : state) {
        const double seconds = ShellRunTime(path, sql, cpuSeconds);
        if (seconds < 0) {
            state.SkipWithError("sqlite3 is not installed, printed no time or the query failed");
            return;
        }
        state.SetIterationTime(seconds);
    }
    // The CPU column is this process's; the shell's own, as its timer gives it,
    // is a counter, to set against the program cases' CPU time on a busy machine.
    state.counters["shell_cpu_ms"] =
        benchmark::Counter(cpuSeconds * 1e3, benchmark::Counter::kAvgIterations);
}

const std::string kListQuery =
    std::string("SELECT * FROM categories; SELECT ") + kShellListColumns + " FROM licenses;";

void BM_ListRefresh_SqliteShell(benchmark::State& state) {
    TimeShell(state, CataloguePath(), kListQuery);
}
BENCHMARK(BM_ListRefresh_SqliteShell)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_ListRefreshWithPassword_SqliteShell(benchmark::State& state) {
    TimeShell(state, PasswordCataloguePath(), kListQuery);
}
BENCHMARK(BM_ListRefreshWithPassword_SqliteShell)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_Search_SqliteShell(benchmark::State& state) {
    TimeShell(state, CataloguePath(),
              std::string("SELECT * FROM categories; ") + SearchSqlWithLiterals(kTwoWordSearch));
}
BENCHMARK(BM_Search_SqliteShell)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_OpenRecord_SqliteShell(benchmark::State& state) {
    TimeShell(state, CataloguePath(),
              "SELECT * FROM licenses WHERE SWID = " + std::to_string(kOpenedSwid));
}
BENCHMARK(BM_OpenRecord_SqliteShell)->Unit(benchmark::kMillisecond)->UseManualTime();

// The statements the asset page runs, by the shell: the licence's seats, the
// totals of its title, the number bought kept with it and the Devices list.
void BM_AssetPage_SqliteShell(benchmark::State& state) {
    ProgramSession::Release();  // the engine holds one catalogue at a time
    if (!EnsureCatalogue(CataloguePath(), "")) {
        state.SkipWithError("the catalogue could not be filled");
        return;
    }
    if (slOpen(CataloguePath(), "E") != 0 || !EnsureAssetSeats()) {
        slClose();
        state.SkipWithError("the seats could not be stored");
        return;
    }
    slClose();
    const std::string swid = std::to_string(kAssetSwid);
    std::string totals = SeatTotalsSql();
    totals.replace(totals.find('?'), 1, swid);
    TimeShell(state, CataloguePath(),
              "SELECT * FROM SeatAssignments WHERE SWID = " + swid + " ORDER BY Copy, SeatID; " +
                  totals + "; SELECT Purchased FROM SeatCounts WHERE SWID = " + swid +
                  "; SELECT Description FROM Devices ORDER BY Description;");
}
BENCHMARK(BM_AssetPage_SqliteShell)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

// ------------------------------------------- setting a password, both ways

namespace {

// The engine leaves a cell alone when its new bytes equal the old ones: this
// rewrite changes no page, so it times a read of the four columns.
constexpr const char* kRewriteCodesSql =
    "BEGIN; UPDATE licenses SET RegKey = RegKey || '', KeyType1_Value = KeyType1_Value || '', "
    "KeyType2_Value = KeyType2_Value || '', KeyType3_Value = KeyType3_Value || ''; COMMIT;";

// Every non-empty code replaced by other bytes of the same length (turned by
// one character), so every page holding a code is written.
constexpr const char* kTurnCodesSql =
    "BEGIN; UPDATE licenses SET "
    "RegKey = substr(RegKey, 2) || substr(RegKey, 1, 1), "
    "KeyType1_Value = substr(KeyType1_Value, 2) || substr(KeyType1_Value, 1, 1), "
    "KeyType2_Value = substr(KeyType2_Value, 2) || substr(KeyType2_Value, 1, 1), "
    "KeyType3_Value = substr(KeyType3_Value, 2) || substr(KeyType3_Value, 1, 1); COMMIT;";

// Every non-empty code grown to the length its enciphered form takes (a
// 12-byte header and the code, in whole 8-byte blocks): records of the size
// the pass writes.
std::string GrownCodesSql() {
    std::string set;
    for (const char* column : {"RegKey", "KeyType1_Value", "KeyType2_Value", "KeyType3_Value"}) {
        const std::string name = column;
        set += (set.empty() ? "" : ", ") + name + " = CASE WHEN " + name + " <> '' THEN " + name +
               " || zeroblob((length(" + name + ") + 19) / 8 * 8 - length(" + name + ")) ELSE " +
               name + " END";
    }
    return "BEGIN; UPDATE licenses SET " + set + "; COMMIT;";
}

// A fresh copy of the plain catalogue for one run of a pass that changes it.
std::string ScratchCopy() {
    const std::string copy = CataloguePath() + "-scratch";
    std::error_code ignored;
    fs::remove(copy + "-journal", ignored);
    fs::copy_file(CataloguePath(), copy, fs::copy_options::overwrite_existing, ignored);
    return copy;
}

// The program's pass: every code of 100,000 licences enciphered under a new
// password and the stored password written, in one transaction, then the
// file compacted - what the user waits for after confirming.
void BM_ReencryptSetPassword(benchmark::State& state) {
    ProgramSession::Release();  // no main window holds a catalogue
    if (!EnsureCatalogue(CataloguePath(), "")) {
        state.SkipWithError("the catalogue could not be filled");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        const std::string copy = ScratchCopy();
        const bool opened = slOpen(copy, "E") == 0;
        state.ResumeTiming();
        if (!opened || ReencipherCatalogue("", kPassword, nullptr) != 1) {
            state.SkipWithError("the pass failed");
            break;
        }
        state.PauseTiming();
        slClose();
        state.ResumeTiming();
    }
    slClose();
}
BENCHMARK(BM_ReencryptSetPassword)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The same four columns of every row rewritten by the sqlite3 shell in one
// transaction, on the same copy of the catalogue, by the shell's own timer.
void TimeShellRewrite(benchmark::State& state, const std::string& sql) {
    if (!EnsureCatalogue(CataloguePath(), "")) {
        state.SkipWithError("the catalogue could not be filled");
        return;
    }
    double cpuSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string copy = ScratchCopy();
        state.ResumeTiming();
        const double seconds = ShellRunTime(copy, sql, cpuSeconds);
        if (seconds < 0) {
            state.SkipWithError("sqlite3 is not installed, printed no time or the update failed");
            break;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["shell_cpu_ms"] =
        benchmark::Counter(cpuSeconds * 1e3, benchmark::Counter::kAvgIterations);
}

// The same bytes written back: no page changes.
void BM_ReencryptSetPassword_SqliteShell(benchmark::State& state) {
    TimeShellRewrite(state, kRewriteCodesSql);
}
BENCHMARK(BM_ReencryptSetPassword_SqliteShell)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

// Other bytes of the same length.
void BM_ReencryptSetPassword_SqliteShellTurned(benchmark::State& state) {
    TimeShellRewrite(state, kTurnCodesSql);
}
BENCHMARK(BM_ReencryptSetPassword_SqliteShellTurned)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

// Codes grown to the size of their enciphered form.
void BM_ReencryptSetPassword_SqliteShellGrown(benchmark::State& state) {
    TimeShellRewrite(state, GrownCodesSql());
}
BENCHMARK(BM_ReencryptSetPassword_SqliteShellGrown)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

// Setting a password under the new protection: the key derived at its full
// cost, every code of 100,000 licences sealed under it with a nonce of its own,
// the protection row and `pw` written in one transaction, then the compaction.
void BM_ReencryptSetDerivedPassword(benchmark::State& state) {
    ProgramSession::Release();
    if (!EnsureCatalogue(CataloguePath(), "")) {
        state.SkipWithError("the catalogue could not be filled");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        const std::string copy = ScratchCopy();
        const bool opened = slOpen(copy, "E") == 0;
        state.ResumeTiming();
        ProtectionRow row;
        if (!opened || !MakeDerivedKey(KeySlot::kNext, kPassword, row) ||
            ReencipherCatalogue("", KeyHandle(KeySlot::kNext), nullptr, &row) != 1) {
            state.SkipWithError("the pass failed");
            break;
        }
        state.PauseTiming();
        WipeDerivedKeys();
        slClose();
        state.ResumeTiming();
    }
    slClose();
}
BENCHMARK(BM_ReencryptSetDerivedPassword)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// Codes grown to the size of their sealed form (a 24-byte nonce and a 16-byte
// tag around the code), by the sqlite3 shell in one transaction.
std::string SealedCodesSql() {
    std::string set;
    for (const char* column : {"RegKey", "KeyType1_Value", "KeyType2_Value", "KeyType3_Value"}) {
        const std::string name = column;
        set += (set.empty() ? "" : ", ") + name + " = CASE WHEN " + name + " <> '' THEN " + name +
               " || zeroblob(40) ELSE " + name + " END";
    }
    return "BEGIN; UPDATE licenses SET " + set + "; COMMIT;";
}

void BM_ReencryptSetDerivedPassword_SqliteShellSealed(benchmark::State& state) {
    TimeShellRewrite(state, SealedCodesSql());
}
BENCHMARK(BM_ReencryptSetDerivedPassword_SqliteShellSealed)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

}  // namespace
