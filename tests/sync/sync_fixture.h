// Two catalogue files, as on two machines, kept in step through a database of
// their own on the test program's private PostgreSQL cluster.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "support/pg_cluster.h"
#include "support/program_fixture.h"
#include "sync/catalogue_sync.h"

class SyncTest : public ProgramTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The catalogue files of the two machines (same file name, other folders).
    std::string Desktop() const { return Root() + "desktop/Korvane.db3"; }
    std::string Laptop() const { return Root() + "laptop/Korvane.db3"; }

    // Opens `file`, syncs it as `machine` and closes it again.
    SyncResult SyncFile(const std::string& file, const std::string& machine);
    SyncTarget TargetFor(const std::string& file, const std::string& machine) const;

    // Statements run on a catalogue file as another program would.
    void OnFile(const std::string& file, const std::vector<std::string>& statements);
    // A licence added with the given title, version and registration code.
    void AddLicence(const std::string& file, const std::string& title,
                    const std::string& version = "", const std::string& code = "");
    // title -> "version|RegKey|Comments|category" of every licence of the file.
    std::map<std::string, std::string> Licences(const std::string& file);
    // The SWID of the licence with that title; 0 when none.
    long long SwidOf(const std::string& file, const std::string& title);

    std::string database_;
    long long attachmentLimit_ = kSyncAttachmentLimit;  // of the targets made
};
