/*
 * Starts the tests' shared PostgreSQL cluster once, through a shell script that leaves the port,
 * superuser name and password in files of the cluster's folder, and offers helpers built on it.
 * AdminSettings, AdminExec and FreshDatabase all reach the cluster through SharedCluster, so the
 * first of them to run starts it. The other two helpers run a shell command for its output and
 * find the newest installed server programs.
 */
#include "support/pg_cluster.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {
// Empty when the file is missing or empty.
std::string FirstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

std::string OwnFolder() {
    // A non-empty folder from the environment is used as given, and no exit hook is registered for
    // it.
    if (const char* given = std::getenv("KORVANE_PG_CLUSTER"); given != nullptr && *given != 0) {
        return given;
    }
    // Run by hand: a folder of this process, stopped and removed at its end.
    static std::string folder;
    // Made only once per process; the exit hook then stops the cluster in that folder when the
    // process ends.
    if (folder.empty()) {
        char pattern[] = "/tmp/korvane-pg-XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            throw std::runtime_error("no temporary folder for the cluster");
        }
        folder = pattern;
        std::atexit([] {
            // Paths are put in single quotes for the shell, and the script's output is discarded.
            const std::string stop = std::string("'") + KORVANE_PG_CLUSTER_SCRIPT + "' stop '" +
                                     folder + "' >/dev/null 2>&1";
            (void)std::system(stop.c_str());
        });
    }
    return folder;
}

PgCluster StartCluster() {
    PgCluster cluster;
    cluster.folder = OwnFolder();
    // Idempotent: a running cluster is left as it is.
    const std::string start =
        std::string("'") + KORVANE_PG_CLUSTER_SCRIPT + "' start '" + cluster.folder + "'";
    if (std::system(start.c_str()) != 0) {
        throw std::runtime_error("the private PostgreSQL cluster did not start");
    }
    // atoi gives 0 for a missing or unreadable port file, which the check below rejects; an empty
    // password is accepted.
    cluster.port = std::atoi(FirstLine(cluster.folder + "/port").c_str());
    cluster.admin = FirstLine(cluster.folder + "/admin");
    cluster.adminPassword = FirstLine(cluster.folder + "/admin.pw");
    if (cluster.port == 0 || cluster.admin.empty()) {
        throw std::runtime_error("the private PostgreSQL cluster left no port or login");
    }
    return cluster;
}
}  // namespace

const PgCluster& SharedCluster() {
    // StartCluster runs on the first call only; if it throws, the static stays uninitialised and
    // the next call tries again.
    static const PgCluster cluster = StartCluster();
    return cluster;
}

pg::Settings AdminSettings(const std::string& database) {
    const PgCluster& cluster = SharedCluster();
    pg::Settings settings;
    settings.host = "127.0.0.1";
    settings.port = cluster.port;
    settings.database = database;
    settings.login = cluster.admin;
    settings.password = cluster.adminPassword;
    return settings;
}

bool AdminExec(const std::string& database, const std::string& statement) {
    pg::Connection connection;
    if (!connection.Open(AdminSettings(database))) {
        ADD_FAILURE() << "cannot connect as the superuser: " << connection.detail();
        return false;
    }
    if (!connection.Exec(statement)) {
        ADD_FAILURE() << statement << ": " << connection.detail();
        return false;
    }
    return true;
}

std::string FreshDatabase(const std::string& suffix) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "t_";
    // Letters and digits are lowercased and every other character becomes '_', e.g. suite "Sync",
    // test "Opens", suffix "-b" give "t_sync_opens_b".
    for (const char c : std::string(info->test_suite_name()) + "_" + info->name() + suffix) {
        name += std::isalnum(static_cast<unsigned char>(c)) != 0
                    ? static_cast<char>(std::tolower(static_cast<unsigned char>(c)))
                    : '_';
    }
    // At most 60 characters, inside PostgreSQL's 63-byte limit for identifiers.
    name = name.substr(0, 60);
    // FORCE ends other sessions still on the old database; failures are only added to the test's
    // failures, and the name is returned anyway.
    AdminExec("postgres", "DROP DATABASE IF EXISTS \"" + name + "\" WITH (FORCE)");
    AdminExec("postgres", "CREATE DATABASE \"" + name + "\"");
    return name;
}

std::string CommandOutput(const std::string& command, int* status) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    // When the shell cannot be started, the output is empty and `*status` is left untouched.
    if (pipe == nullptr) {
        return output;
    }
    std::array<char, 65536> buffer{};
    std::size_t got = 0;
    while ((got = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        output.append(buffer.data(), got);
    }
    const int result = pclose(pipe);
    if (status != nullptr) {
        *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    }
    return output;
}

std::string ServerBinFolder() {
    std::string best;
    std::error_code error;
    // Through the error code, a missing folder yields no entries and an empty result.
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", error)) {
        const std::string bin = entry.path().string() + "/bin";
        // Paths are compared as text, so ".../16/bin" wins over ".../15/bin"; only folders holding
        // pg_dump count.
        if (std::filesystem::exists(bin + "/pg_dump") && bin > best) {
            best = bin;
        }
    }
    return best;
}
