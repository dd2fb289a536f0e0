// The cost of importing a file of 100,000 ten-field lines into a new catalogue,
// beside SQLite's own command-line shell importing the same file (".import
// --csv") into a table of the same ten columns.
//
// The file is KORVANE_IMPORT_BENCH_CSV (/tmp/korvane_import_bench.csv when
// unset), written when missing. Each iteration starts from a new, empty file.
// BM_Import is the whole Import button: the rows, their progress and the main
// window's list rebuilt with 100,000 rows; BM_ImportRows stops before the
// list rebuild's painting (the main window is not open). The Header cases
// import the same lines under a first line naming the columns, read as
// spreadsheets write CSV, beside the shell importing that file (skipping the
// header line).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "base/app_context.h"
#include "catalogue/main_window.h"
#include "db/engine/sl.h"
#include "db/schema.h"
#include "db/settings_row.h"
#include "entry/import_run.h"
#include "entry/import_window.h"
#include "shell/form_registry.h"
#include "shell/program_reset.h"
#include "ui/ez.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kLines = 100000;

std::string CsvPath() {
    const char* named = std::getenv("KORVANE_IMPORT_BENCH_CSV");
    return named && *named ? named : "/tmp/korvane_import_bench.csv";
}

std::string Quoted(const std::string& value) {
    return "\"" + value + "\"";
}

// Fixed seed: the same file on every machine. CR LF line ends, every field
// quoted, as the import's own help describes the file.
bool EnsureCsv(const std::string& path) {
    if (fs::exists(path) && fs::file_size(path) > 0) {
        return true;
    }
    std::mt19937 random(20140831u);
    auto below = [&random](std::uint32_t limit) { return static_cast<unsigned>(random() % limit); };
    static const char* kWords[] = {"Orbis",  "Kestrel", "Nimbus", "Quartz",    "Lumen",
                                   "Studio", "Office",  "Backup", "Antivirus", "Editor"};
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (int i = 0; i < kLines; ++i) {
        const std::string title = std::string(kWords[below(10)]) + " " + kWords[below(10)] + " " +
                                  std::to_string(below(1000));
        std::string code;
        for (int k = 0; k < 20; ++k) {
            code += static_cast<char>('A' + below(26));
        }
        char date[16];
        std::snprintf(date, sizeof date, "%04u%02u%02u", 2004 + below(10), 1 + below(12),
                      1 + below(28));
        const std::vector<std::string> fields = {
            title,
            std::to_string(1 + below(12)) + "." + std::to_string(below(10)),
            code,
            date,
            "ORD-" + std::to_string(10000000 + below(89999999)),
            std::to_string(below(500)) + "." + std::to_string(10 + below(90)),
            "Digital Shelf Ltd",
            "https://www.example.com/store",
            "https://download.example.com/setup" + std::to_string(below(90)),
            below(3) == 0 ? "" : "Bought during the spring sale. Key printed on the box insert."};
        std::string line;
        for (std::size_t f = 0; f < fields.size(); ++f) {
            line += (f == 0 ? "" : ",") + Quoted(fields[f]);
        }
        out << line << "\r\n";
    }
    return static_cast<bool>(out);
}

std::string ScratchFolder() {
    static std::string folder;
    if (folder.empty()) {
        char pattern[] = "/tmp/korvane-import-bench-XXXXXX";
        folder = mkdtemp(pattern) ? std::string(pattern) + "/" : "/tmp/";
    }
    return folder;
}

// The same lines under a header row with the names people give the columns.
std::string HeaderCsvPath() {
    return CsvPath() + ".header.csv";
}

bool EnsureHeaderCsv() {
    const std::string path = HeaderCsvPath();
    if (fs::exists(path) && fs::file_size(path) > 0) {
        return true;
    }
    if (!EnsureCsv(CsvPath())) {
        return false;
    }
    std::ifstream in(CsvPath(), std::ios::binary);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "Title,Version,Registration Code,Purchase Date,Order Number,Purchase Amount,"
           "Seller Name,Product Website,Download URL,Comments\r\n"
        << in.rdbuf();
    return static_cast<bool>(out);
}

// A new empty catalogue, opened, with the import window (and the main window
// when asked) as the File menu leaves them, `file` in its file box.
bool FreshCatalogue(const std::string& path, bool withMainWindow, const std::string& file) {
    EZ_RESET();
    slClose();
    ResetProgramState();
    fs::remove(path);
    const std::string folder = ScratchFolder();
    std::ofstream(folder + "kv.ini").close();
    EZ_SETAPPPATH(folder);
    EZ_SETENTRYPOINTS(FormDesign, FormEvents);
    AppContext& app = App();
    app.programFolder = folder;
    app.settingsFile = folder + "kv.ini";
    app.currentDatabase = path;
    app.dataFolder = folder;
    app.startDate = "20140831";
    if (slOpen(path, "CE") != 0 || CreateSchema() != 0 ||
        slSel("SELECT * FROM system WHERE id=1", 5, "CE") != 0) {
        return false;
    }
    LoadSettingsRow(true);
    if (withMainWindow) {
        CreateMainWindow("");
        EZ_DOEVENTS(255);
    }
    CreateImportWindow(withMainWindow ? "MAIN" : "");
    EZ_SETTEXT(kImportForm, importid::kFile, file);
    EZ_DOEVENTS(255);
    return true;
}

void TimeImport(benchmark::State& state, bool withMainWindow, bool header = false) {
    if (!EnsureCsv(CsvPath()) || !EnsureHeaderCsv()) {
        state.SkipWithError("the import file could not be written");
        return;
    }
    const std::string path = ScratchFolder() + "import.db3";
    for (auto _ : state) {
        state.PauseTiming();
        const bool ready =
            FreshCatalogue(path, withMainWindow, header ? HeaderCsvPath() : CsvPath());
        state.ResumeTiming();
        if (!ready || RunImport() != 0) {
            state.SkipWithError("the import did not complete");
            return;
        }
        EZ_DOEVENTS(1);
    }
    state.counters["rows"] = std::stod("0" + slSelStr("SELECT count(*) FROM licenses"));
    EZ_RESET();
    slClose();
}

void BM_Import(benchmark::State& state) {
    TimeImport(state, true);
}
BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ImportRows(benchmark::State& state) {
    TimeImport(state, false);
}
BENCHMARK(BM_ImportRows)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ImportHeaderRows(benchmark::State& state) {
    TimeImport(state, false, true);
}
BENCHMARK(BM_ImportHeaderRows)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// One run of `sqlite3 file command`; adds the child's processor time.
bool RunShell(const std::string& path, const std::string& command, double& cpuSeconds) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::string program = "sqlite3";
    std::vector<char*> argv = {program.data(), const_cast<char*>(path.c_str()),
                               const_cast<char*>(command.c_str()), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, "sqlite3", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return false;
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) {
        return false;
    }
    cpuSeconds += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                  static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void TimeShellImport(benchmark::State& state, bool header) {
    if (!EnsureCsv(CsvPath()) || !EnsureHeaderCsv()) {
        state.SkipWithError("the import file could not be written");
        return;
    }
    const std::string path = ScratchFolder() + "shell.db3";
    double cpuSeconds = 0;
    double unused = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(path);
        const bool ready =
            RunShell(path,
                     "CREATE TABLE licenses (title text, version text, RegKey text, "
                     "Purchase_Date date, OrderNumber text, PurchaseAmt float(12,2), "
                     "Seller_Info text, Seller_Website text, download_url text, Comments blob)",
                     unused);
        state.ResumeTiming();
        const std::string import =
            header ? ".import --csv --skip 1 " + HeaderCsvPath() : ".import --csv " + CsvPath();
        if (!ready || !RunShell(path, import + " licenses", cpuSeconds)) {
            state.SkipWithError("sqlite3 is not installed or the import failed");
            return;
        }
    }
    state.counters["shell_cpu_ms"] =
        benchmark::Counter(cpuSeconds * 1e3, benchmark::Counter::kAvgIterations);
}

void BM_Import_SqliteShell(benchmark::State& state) {
    TimeShellImport(state, false);
}
BENCHMARK(BM_Import_SqliteShell)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ImportHeader_SqliteShell(benchmark::State& state) {
    TimeShellImport(state, true);
}
BENCHMARK(BM_ImportHeader_SqliteShell)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
