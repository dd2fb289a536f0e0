// Costs of a sync with a PostgreSQL server, on the catalogue of the catalogue
// cases (KORVANE_BENCH_DB, 100,000 licences; run a case of catalogue_bench.cpp
// first to fill it, e.g. --benchmark_filter='BM_OpenRecord/|Sync'):
//
//   BM_FirstSync           the whole first sync of a copy of the catalogue into
//                          an empty server: identities, every licence out, the
//                          code lists, one transaction on each side.
//   BM_FirstSync_PgCopy    PostgreSQL's own COPY of the same 100,000 rows (all
//                          their columns, as text) into a new table, sent over
//                          the same kind of connection: the floor the first
//                          sync is set beside.
//   BM_SyncUnchanged       a sync of the synced copy with nothing changed.
//   BM_SyncTenChanged      a sync after 10 licences were changed in the file.
//
// The server is a private cluster started for the run (scripts/pg_cluster.sh,
// on 127.0.0.1) and stopped at its end, unless KORVANE_BENCH_PG names the
// folder of one already running (its port, admin and admin.pw files).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "db/engine/sl.h"
#include "shell/program_reset.h"
#include "sync/catalogue_sync.h"
#include "sync/pg/pg_seam.h"

namespace {

namespace fs = std::filesystem;

std::string CataloguePath() {
    const char* named = std::getenv("KORVANE_BENCH_DB");
    return named && *named ? named : "/tmp/korvane_bench.db3";
}

std::string FirstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// The server of the run: started on first use, stopped when the program ends.
class BenchServer {
  public:
    static BenchServer& Get() {
        static BenchServer server;
        return server;
    }
    bool Ready() const { return ready_; }

    pg::Settings SettingsFor(const std::string& database) const {
        pg::Settings settings;
        settings.host = "127.0.0.1";
        settings.port = port_;
        settings.database = database;
        settings.login = admin_;
        settings.password = password_;
        return settings;
    }

    // A new, empty database of this name (one of an earlier run is dropped).
    bool FreshDatabase(const std::string& name) {
        pg::Connection admin;
        return admin.Open(SettingsFor("postgres")) &&
               admin.Exec("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)") &&
               admin.Exec("CREATE DATABASE " + name);
    }

    ~BenchServer() {
        if (started_) {
            const std::string stop =
                std::string("'") + KORVANE_PG_CLUSTER_SCRIPT + "' stop '" + folder_ + "'";
            if (std::system(stop.c_str()) != 0) {
                std::fprintf(stderr, "the benchmark's server in %s did not stop\n",
                             folder_.c_str());
            }
        }
    }

  private:
    BenchServer() {
        const char* named = std::getenv("KORVANE_BENCH_PG");
        if (named && *named) {
            folder_ = named;
        } else {
            folder_ = "/tmp/korvane-bench-pg-" + std::to_string(::getpid());
            const std::string start =
                std::string("'") + KORVANE_PG_CLUSTER_SCRIPT + "' start '" + folder_ + "'";
            started_ = std::system(start.c_str()) == 0;
            if (!started_) {
                return;
            }
        }
        port_ = std::atoi(FirstLine(folder_ + "/port").c_str());
        admin_ = FirstLine(folder_ + "/admin");
        password_ = FirstLine(folder_ + "/admin.pw");
        ready_ = port_ > 0 && !admin_.empty();
    }

    std::string folder_;
    bool started_ = false;
    bool ready_ = false;
    int port_ = 0;
    std::string admin_;
    std::string password_;
};

// A copy of the benchmark catalogue under a name of its own, in a folder of its
// own; empty when the catalogue is missing (the catalogue cases fill it).
std::string ScratchCopy(const std::string& name) {
    const std::string source = CataloguePath();
    std::error_code error;
    if (!fs::is_regular_file(source, error)) {
        return "";
    }
    const std::string folder = fs::temp_directory_path().string() + "/korvane-sync-bench/";
    fs::create_directories(folder, error);
    const std::string target = folder + name + ".db3";
    fs::copy_file(source, target, fs::copy_options::overwrite_existing, error);
    return error ? "" : target;
}

SyncTarget TargetFor(const std::string& file, const std::string& database) {
    SyncTarget target;
    target.server = BenchServer::Get().SettingsFor(database);
    target.catalogue = CatalogueSyncName(file);
    target.machine = "bench";
    target.attachmentFolder = fs::path(file).parent_path().string() + "/files/";
    return target;
}

bool ServerReady(benchmark::State& state) {
    if (BenchServer::Get().Ready()) {
        return true;
    }
    state.SkipWithError("no PostgreSQL server (scripts/pg_cluster.sh could not start one)");
    return false;
}

void BM_FirstSync(benchmark::State& state) {
    if (!ServerReady(state)) {
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        ResetProgramState();
        const std::string file = ScratchCopy("FirstSync");
        if (file.empty() || !BenchServer::Get().FreshDatabase("korvane_bench_first") ||
            slOpen(file) != 0) {
            state.SkipWithError("no benchmark catalogue or no server database");
            break;
        }
        state.ResumeTiming();
        const SyncResult result = SyncOpenCatalogue(TargetFor(file, "korvane_bench_first"));
        state.PauseTiming();
        slClose();
        if (!result.ok) {
            state.SkipWithError(result.failure.c_str());
            break;
        }
        state.counters["licences"] = result.wentOut;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstSync)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// Every column of every licence as COPY's text form, and the table it fits.
bool CopyRows(const std::string& file, std::string& create, std::string& data) {
    if (slOpen(file) != 0) {
        return false;
    }
    std::vector<std::string> columns;
    const int set = slGetUnusedSetNumber();
    if (slSel("SELECT name FROM pragma_table_info('licenses') ORDER BY cid", set, "E") != 0) {
        slCloseSet(set);
        slClose();
        return false;
    }
    while (slGetRow(set)) {
        columns.push_back(slFN("name", set));
    }
    slCloseSet(set);
    create = "CREATE TABLE licences_copy (";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        create += (i ? ", " : "") + columns[i] + " text";
    }
    create += ")";
    const int rows = slGetUnusedSetNumber();
    bool ok = slSel("SELECT * FROM licenses", rows, "E") == 0;
    while (ok && slGetRow(rows)) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (i > 0) {
                data += '\t';
            }
            pg::AppendCopyText(data, slFN(columns[i], rows));
        }
        data += '\n';
    }
    ok = ok && slSetFailure(rows) == 0;
    slCloseSet(rows);
    slClose();
    return ok;
}

void BM_FirstSync_PgCopy(benchmark::State& state) {
    if (!ServerReady(state)) {
        return;
    }
    std::string create;
    std::string data;
    if (!CopyRows(CataloguePath(), create, data)) {
        state.SkipWithError("no benchmark catalogue");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        pg::Connection server;
        if (!BenchServer::Get().FreshDatabase("korvane_bench_copy") ||
            !server.Open(BenchServer::Get().SettingsFor("korvane_bench_copy")) ||
            !server.Exec(create)) {
            state.SkipWithError("no server database");
            break;
        }
        state.ResumeTiming();
        const bool copied = server.Exec("BEGIN") &&
                            server.CopyIn("COPY licences_copy FROM STDIN", data) &&
                            server.Exec("COMMIT");
        state.PauseTiming();
        if (!copied) {
            state.SkipWithError(server.detail().c_str());
            break;
        }
        state.ResumeTiming();
    }
    state.counters["bytes"] = static_cast<double>(data.size());
}
BENCHMARK(BM_FirstSync_PgCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// A copy of the catalogue synced once, kept for the cases of later syncs.
const std::string& SyncedCopy() {
    static const std::string file = [] {
        ResetProgramState();
        const std::string copy = ScratchCopy("Steady");
        if (copy.empty() || !BenchServer::Get().FreshDatabase("korvane_bench_steady") ||
            slOpen(copy) != 0) {
            return std::string();
        }
        const bool ok = SyncOpenCatalogue(TargetFor(copy, "korvane_bench_steady")).ok;
        slClose();
        return ok ? copy : std::string();
    }();
    return file;
}

void SyncAfterChanges(benchmark::State& state, int changed) {
    if (!ServerReady(state)) {
        return;
    }
    const std::string& file = SyncedCopy();
    if (file.empty() || slOpen(file) != 0) {
        state.SkipWithError("the synced copy of the benchmark catalogue could not be made");
        return;
    }
    // One sequence for the whole run: each repetition changes other values.
    static std::mt19937 random(2014);
    int moved = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < changed; ++i) {
            const std::string swid = std::to_string(1 + random() % 100000);
            slExe("UPDATE licenses SET Comments = 'changed " + std::to_string(random()) +
                  "' WHERE SWID = " + swid);
        }
        state.ResumeTiming();
        const SyncResult result = SyncOpenCatalogue(TargetFor(file, "korvane_bench_steady"));
        state.PauseTiming();
        if (!result.ok) {
            state.SkipWithError(result.failure.c_str());
            state.ResumeTiming();
            break;
        }
        moved = result.wentOut;
        state.ResumeTiming();
    }
    slClose();
    state.counters["went_out"] = moved;
}

void BM_SyncUnchanged(benchmark::State& state) {
    SyncAfterChanges(state, 0);
}
BENCHMARK(BM_SyncUnchanged)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_SyncTenChanged(benchmark::State& state) {
    SyncAfterChanges(state, 10);
}
BENCHMARK(BM_SyncTenChanged)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
