// The sync server named by the Database Server Settings: the connection the
// settings give, the words for a connection that failed, and Test Connection.
#pragma once

#include <string>

#include "sync/pg/pg_seam.h"

// The port used when none is stored.
inline constexpr int kDefaultServerPort = 5432;

// The connection named by the settings: `server` is a host name or address,
// or "host/database" (without a database the login's own database is used);
// a port of 0 or less means 5432. TLS is used when the server offers it, and
// required when the settings file says so ([SYNC] REQUIRETLS=1).
pg::Settings ServerConnectionSettings(const std::string& server, long port,
                                      const std::string& login, const std::string& password);

// Whether the settings file requires TLS of every connection to the server.
bool ServerRequiresTls();

// What went wrong, in words for the user.
std::string ConnectionFailureWords(pg::Failure failure, const std::string& detail);

// Connects with `settings` and says whether it worked and why not; true when
// it did.
bool TestServerConnection(const pg::Settings& settings, std::string& words);

// The Preferences window's Test Connection: what its server boxes hold,
// tried at once, the answer shown in a message.
void TestConnectionFromPreferences();
