// Start-up and memory of the program as a user starts it: the built program is
// started on a catalogue and timed until the X server maps its first window,
// beside a bare Qt main window started the same way; its resident memory with
// the benchmark catalogue open and listed is set beside the same program on an
// empty catalogue.
//
// These cases need an X display (run the benchmarks under xvfb-run); the
// program draws through the same X server as a user's would. The catalogue is
// the one the list cases use (KORVANE_BENCH_DB, KORVANE_BENCH_ROWS), filled by
// them when missing: run BM_ListRefresh_SqliteShell first on a new machine.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "db/engine/sl.h"
#include "db/schema.h"

// Xlib last: its macros (None, Status, Bool) would clash with the headers above.
#include <X11/Xlib.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kMapTimeoutSeconds = 30;
// The program counts as idle when it used no processor time for this long.
constexpr auto kQuietFor = std::chrono::milliseconds(400);

std::string BenchCatalogue() {
    if (const char* named = std::getenv("KORVANE_BENCH_DB"); named && *named) {
        return named;
    }
    const char* rows = std::getenv("KORVANE_BENCH_ROWS");
    const long count = rows && *rows ? std::strtol(rows, nullptr, 10) : 0;
    return count > 0 && count != 100000 ? "/tmp/korvane_bench_" + std::to_string(count) + ".db3"
                                        : "/tmp/korvane_bench.db3";
}

// A scratch home for one started program: its settings, data and socket stay
// out of the user's, and no running copy is asked to take the start.
class ScratchHome {
  public:
    ScratchHome() {
        char pattern[] = "/tmp/korvane-start-XXXXXX";
        if (mkdtemp(pattern)) {
            root_ = pattern;
        }
    }
    ~ScratchHome() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    bool ok() const { return !root_.empty(); }
    const std::string& root() const { return root_; }

    std::vector<std::string> environment() const {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (entry.rfind("XDG_", 0) != 0 && entry.rfind("HOME=", 0) != 0 &&
                entry.rfind("QT_QPA_PLATFORM=", 0) != 0) {
                env.push_back(entry);
            }
        }
        for (const char* name : {"config", "data", "state", "runtime"}) {
            fs::create_directories(root_ + "/" + name);
            fs::permissions(root_ + "/" + name, fs::perms::owner_all);
        }
        env.push_back("HOME=" + root_);
        env.push_back("XDG_CONFIG_HOME=" + root_ + "/config");
        env.push_back("XDG_DATA_HOME=" + root_ + "/data");
        env.push_back("XDG_STATE_HOME=" + root_ + "/state");
        env.push_back("XDG_RUNTIME_DIR=" + root_ + "/runtime");
        env.push_back("QT_QPA_PLATFORM=xcb");
        return env;
    }

  private:
    std::string root_;
};

// An empty catalogue, as New Database makes one.
bool MakeEmptyCatalogue(const std::string& path) {
    std::error_code ignored;
    fs::remove(path, ignored);
    if (slOpen(path, "CE") != 0) {
        return false;
    }
    const bool made = CreateSchema() == 0;
    slClose();
    return made;
}

// Watches the X server for the first top-level window mapped.
// One connection serves the whole run: the server refuses new clients after a
// burst of short-lived ones.
class MapWatch {
  public:
    static MapWatch& Shared() {
        static MapWatch watch;
        return watch;
    }

    // Forgets the events of earlier starts.
    void reset() {
        if (display_) {
            XSync(display_, True);
        }
    }

    MapWatch() : display_(XOpenDisplay(nullptr)) {
        if (display_) {
            XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
            XSync(display_, True);
        }
    }
    ~MapWatch() {
        if (display_) {
            XCloseDisplay(display_);
        }
    }
    bool ok() const { return display_ != nullptr; }

    // Seconds from `start` until a window that is not a pop-up is mapped on
    // the root, or -1 after the time-out.
    double waitForMap(Clock::time_point start) {
        const auto deadline = start + std::chrono::duration<double>(kMapTimeoutSeconds);
        for (;;) {
            while (XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type == MapNotify && !event.xmap.override_redirect) {
                    return std::chrono::duration<double>(Clock::now() - start).count();
                }
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) {
                return -1;
            }
            pollfd wait{ConnectionNumber(display_), POLLIN, 0};
            poll(&wait, 1, static_cast<int>(left.count()));
        }
    }

  private:
    Display* display_;
};

class StartedProgram {
  public:
    StartedProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
        std::vector<char*> args;
        for (const std::string& a : argv) {
            args.push_back(const_cast<char*>(a.c_str()));
        }
        args.push_back(nullptr);
        std::vector<char*> envp;
        for (const std::string& e : env) {
            envp.push_back(const_cast<char*>(e.c_str()));
        }
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    ~StartedProgram() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
    }
    bool ok() const { return pid_ > 0; }

    // Processor time used so far, in clock ticks.
    long long cpuTicks() const {
        std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), {});
        const auto close = text.rfind(')');
        if (close == std::string::npos) {
            return -1;
        }
        std::istringstream fields(text.substr(close + 2));
        std::string field;
        long long utime = 0;
        long long stime = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i == 14) {
                utime = std::atoll(field.c_str());
            } else if (i == 15) {
                stime = std::atoll(field.c_str());
            }
        }
        return utime + stime;
    }

    // Waits until the program used no processor time for kQuietFor.
    void waitUntilIdle() const {
        long long last = cpuTicks();
        auto quietSince = Clock::now();
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        while (Clock::now() - quietSince < kQuietFor && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            const long long now = cpuTicks();
            if (now != last) {
                last = now;
                quietSince = Clock::now();
            }
        }
    }

    // The resident set in bytes.
    long long residentBytes() const {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("VmRSS:", 0) == 0) {
                return std::atoll(line.c_str() + 6) * 1024;
            }
        }
        return -1;
    }

  private:
    pid_t pid_ = -1;
};

// One start, timed until its first window is mapped; -1 when it failed.
double TimeStart(const std::vector<std::string>& argv, const ScratchHome& home,
                 StartedProgram** kept = nullptr) {
    MapWatch& watch = MapWatch::Shared();
    if (!watch.ok()) {
        return -1;
    }
    watch.reset();
    const auto start = Clock::now();
    auto* program = new StartedProgram(argv, home.environment());
    const double seconds = program->ok() ? watch.waitForMap(start) : -1;
    if (kept && seconds >= 0) {
        *kept = program;
    } else {
        delete program;
    }
    return seconds;
}

bool HaveDisplay(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (display && *display && MapWatch::Shared().ok()) {
        return true;
    }
    state.SkipWithError("needs an X display: run the benchmarks under xvfb-run");
    return false;
}

void RunStarts(benchmark::State& state, const std::vector<std::string>& argv,
               const ScratchHome& home) {
    for (auto _ : state) {
        const double seconds = TimeStart(argv, home);
        if (seconds < 0) {
            state.SkipWithError("the program showed no window");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

// The program on an empty catalogue (argument 0) or on the benchmark
// catalogue (argument 1), started until its main window is mapped.
void BM_StartUp(benchmark::State& state) {
    if (!HaveDisplay(state)) {
        return;
    }
    ScratchHome home;
    std::string catalogue = BenchCatalogue();
    if (state.range(0) == 0) {
        catalogue = home.root() + "/empty.db3";
        if (!MakeEmptyCatalogue(catalogue)) {
            state.SkipWithError("the empty catalogue could not be made");
            return;
        }
    } else if (!fs::exists(catalogue)) {
        state.SkipWithError("no benchmark catalogue: run BM_ListRefresh_SqliteShell first");
        return;
    }
    RunStarts(state, {KORVANE_PROGRAM, catalogue}, home);
}
BENCHMARK(BM_StartUp)
    ->ArgName("bench_catalogue")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

void BM_StartUp_BareQt(benchmark::State& state) {
    if (!HaveDisplay(state)) {
        return;
    }
    ScratchHome home;
    RunStarts(state, {KORVANE_BARE_WINDOW}, home);
}
BENCHMARK(BM_StartUp_BareQt)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The program on an empty catalogue and the bare Qt window started in turns,
// so that a machine whose speed drifts during the run weighs on both alike;
// the counters give each side's median and their ratio.
void BM_StartUp_VersusBareQt(benchmark::State& state) {
    if (!HaveDisplay(state)) {
        return;
    }
    ScratchHome home;
    const std::string catalogue = home.root() + "/empty.db3";
    if (!MakeEmptyCatalogue(catalogue)) {
        state.SkipWithError("the empty catalogue could not be made");
        return;
    }
    std::vector<double> program;
    std::vector<double> bare;
    for (auto _ : state) {
        const double bareSeconds = TimeStart({KORVANE_BARE_WINDOW}, home);
        const double programSeconds = TimeStart({KORVANE_PROGRAM, catalogue}, home);
        if (bareSeconds < 0 || programSeconds < 0) {
            state.SkipWithError("a program showed no window");
            return;
        }
        bare.push_back(bareSeconds);
        program.push_back(programSeconds);
        state.SetIterationTime(programSeconds);
    }
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    state.counters["program_ms"] = median(program) * 1000;
    state.counters["bare_qt_ms"] = median(bare) * 1000;
    state.counters["ratio"] = median(program) / median(bare);
}
BENCHMARK(BM_StartUp_VersusBareQt)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

// Resident memory of the program once idle with the benchmark catalogue open
// and its list shown, less the same on an empty catalogue, per licence.
void BM_Memory(benchmark::State& state) {
    if (!HaveDisplay(state)) {
        return;
    }
    const std::string catalogue = BenchCatalogue();
    if (!fs::exists(catalogue)) {
        state.SkipWithError("no benchmark catalogue: run BM_ListRefresh_SqliteShell first");
        return;
    }
    if (slOpen(catalogue, "E") != 0) {
        state.SkipWithError("the benchmark catalogue could not be opened");
        return;
    }
    const double licences = std::atof(slSelStr("SELECT count(*) FROM licenses").c_str());
    slClose();
    ScratchHome home;
    const std::string empty = home.root() + "/empty.db3";
    if (!MakeEmptyCatalogue(empty)) {
        state.SkipWithError("the empty catalogue could not be made");
        return;
    }
    double perLicence = 0;
    double emptyBytes = 0;
    double fullBytes = 0;
    for (auto _ : state) {
        long long resident[2] = {-1, -1};
        const std::string files[2] = {empty, catalogue};
        for (int i = 0; i < 2; ++i) {
            StartedProgram* program = nullptr;
            if (TimeStart({KORVANE_PROGRAM, files[i]}, home, &program) < 0) {
                state.SkipWithError("the program showed no window");
                return;
            }
            program->waitUntilIdle();
            resident[i] = program->residentBytes();
            delete program;
        }
        emptyBytes = double(resident[0]);
        fullBytes = double(resident[1]);
        perLicence = (fullBytes - emptyBytes) / licences;
    }
    state.counters["bytes_per_licence"] = perLicence;
    state.counters["rss_empty_MB"] = emptyBytes / 1e6;
    state.counters["rss_listed_MB"] = fullBytes / 1e6;
    state.counters["licences"] = licences;
}
BENCHMARK(BM_Memory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
