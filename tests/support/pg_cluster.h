// The private PostgreSQL cluster of a test program (scripts/pg_cluster.sh):
// started once and shared by all the program's tests. KORVANE_PG_CLUSTER names
// its folder: the first test that needs it starts it there (when the test
// command's fixture has not already), and the fixture stops it after the last.
// Without that name a program starts a cluster of its own and stops it when
// it ends. Each test works in a database of its own on it.
#pragma once

#include <string>

#include "sync/pg/pg_seam.h"

struct PgCluster {
    std::string folder;
    int port = 0;
    std::string admin;
    std::string adminPassword;
};

// The running cluster; a test fails (and this throws) when it cannot start.
const PgCluster& SharedCluster();

// Settings that connect to `database` on the shared cluster as its superuser.
pg::Settings AdminSettings(const std::string& database = "postgres");

// A new empty database for the running test, named after it; a database
// of that name left by an earlier run is dropped first.
std::string FreshDatabase(const std::string& suffix = "");

// A statement run as the superuser on `database`; false (with the reason
// added to the test's failures) when it fails.
bool AdminExec(const std::string& database, const std::string& statement);

// The output of a program run by the shell (the command is built by the test
// from its own fixed words and paths).
std::string CommandOutput(const std::string& command, int* status = nullptr);

// The folder holding the server's programs (pg_dump, pg_ctl, ...).
std::string ServerBinFolder();
