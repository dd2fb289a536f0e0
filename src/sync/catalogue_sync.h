// Keeping the open catalogue in step with its copy on a PostgreSQL server.
//
// The local file stays the working copy. A sync runs one transaction on the
// server and one on the file: the server's catalogue row is locked, the
// licences changed there since this file's last sync come in, the licences
// changed here (also by another program: each is compared with what it was at
// the last sync) go out, deletions travel as deletions. A licence changed on
// both sides keeps both changes where they touch different fields; where the
// same field changed, the server's value stays and this side's version becomes
// a new licence titled "<title> (conflict <machine> <date>)". Codes travel as
// the catalogue stores them: enciphered under its password, if it has one.
// The server's commit comes first; should the file's fail, the next sync finds
// its own changes on the server already and completes without a conflict.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "sync/pg/pg_seam.h"

// The server's tables live in their own schema, at this version.
inline constexpr const char* kServerSchema = "korvane";
inline constexpr int kServerSchemaVersion = 1;
// Attachments larger than this stay local.
inline constexpr long long kSyncAttachmentLimit = 50LL * 1024 * 1024;

struct SyncTarget {
    pg::Settings server;
    std::string catalogue;         // its name on the server
    std::string machine;           // named in the titles of conflict copies
    std::string attachmentFolder;  // the catalogue's "files" folder, with a separator
    long long attachmentLimit = kSyncAttachmentLimit;  // larger copies stay local
};

struct SyncResult {
    bool ok = false;
    std::string failure;                 // in words, when not ok
    int cameIn = 0;                      // licences added, changed or deleted here
    int wentOut = 0;                     // licences added, changed or deleted on the server
    std::vector<std::string> conflicts;  // titles of the conflict copies made
    std::vector<std::string> notes;      // what else the user should know
    bool plainCodes = false;             // the catalogue has no password

    // "Sync done: 2 licences came in, 1 went out, 1 conflict." and the rest.
    std::string Summary() const;
};

// The name a catalogue file has on the server: its file name without folder
// and extension.
std::string CatalogueSyncName(const std::string& path);

// Syncs the catalogue open in the engine.
SyncResult SyncOpenCatalogue(const SyncTarget& target);

// For tests of a sync broken off part way: called with the name of each step
// ("connected", "identified", "pulled", "pushed", "server-committed") as it is
// reached.
void SetSyncStepHook(std::function<void(const std::string&)> hook);

// Whether the open catalogue has been synced with the server before (and so
// was told that its codes travel as they are, when it has no password).
bool CatalogueSyncedBefore();

// The names of the catalogues kept on the server (none when nothing was
// synced to it yet); false with the reason in words when it cannot be asked.
bool ServerCatalogueNames(const pg::Settings& settings, std::vector<std::string>& names,
                          std::string& failure);

// What makes the open catalogue's codes readable (its stored password and key
// facts), empty for a catalogue without a password: two files whose codes one
// password reads give equal texts. False when it cannot be read.
bool ReadCatalogueProtection(std::string& packed);

// This computer's name, for the titles of conflict copies.
std::string SyncMachineName();
