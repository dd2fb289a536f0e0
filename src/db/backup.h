// The backup copy of the open catalogue.
#pragma once

#include <string>

// Writes a consistent copy of the open catalogue, as of its last commit, to
// `target`: under a temporary name in the same folder first, renamed to
// `target` only when the copy is complete and passed an integrity check (a file
// already at `target` is then replaced). On failure no file is left under either
// name and `reason` holds the system's text for it (or the engine's, when the
// failure was not a file access). Returns 0 or -1.
int WriteCatalogueBackup(const std::string& target, std::string& reason);

// A full backup: one folder holding a copy of the catalogue, copies of the
// attachment copies of its "files" folder under "files/", and a list of every
// file with its size and check sum ("backup.txt", written last: a folder
// without it is not a whole backup).
inline constexpr const char* kBackupListName = "backup.txt";

// Writes a full backup of the open catalogue (whose file is `catalogue`) and
// of the files in `filesFolder` (which may be missing) into the new folder
// `target` (made 0700; nothing may stand at that name). Every copy is read back
// and compared with its original before the list is written. On failure the
// folder is removed again and `reason` says why. Returns 0 or -1.
int WriteFullBackup(const std::string& target, const std::string& catalogue,
                    const std::string& filesFolder, std::string& reason);

// Checks a full backup whole: its list, every file in it (size and check sum)
// and the catalogue copy (the engine's integrity check). 0, or -1 with `reason`.
int VerifyFullBackup(const std::string& folder, std::string& reason);

// Puts the catalogue and attachment copies of a full backup in place of
// `catalogue` and `filesFolder`. The catalogue must be closed. The backup is
// first copied beside the catalogue and checked; then a note naming that copy
// is written, and the two are moved into place. A restore cut off after the
// note is finished by FinishInterruptedRestore, before or at the next start.
// 0, or -1 with `reason` (nothing changed unless the note was written).
int RestoreFullBackup(const std::string& backup, const std::string& catalogue,
                      const std::string& filesFolder, std::string& reason);

// Finishes a restore that was cut off once its note was written; nothing when
// there is none. 0, or -1 with `reason`.
int FinishInterruptedRestore(const std::string& catalogue, const std::string& filesFolder,
                             std::string& reason);

// The note of a restore in progress, beside the catalogue.
std::string RestoreNoteOf(const std::string& catalogue);
