// The file-system services the program needs, in its own terms: folders are
// texts ending in a separator, so a folder and a file name join by concatenation.
#pragma once

#include <string>

// The per-user application-data folder (XDG data home: $XDG_DATA_HOME or
// ~/.local/share, created when missing) + "/" + name + "/" + subName, with the
// separators trimmed from both ends of name and subName; name + "/" + subName is
// cut to 63 characters and the whole to 259. An empty subName gives a text
// ending in "/". Empty when no such folder can be found. The name and sub folders
// themselves are not created.
std::string GetAppDataFolder(const std::string& name, const std::string& subName);

bool FileExists(const std::string& path);
bool FolderExists(const std::string& path);
// Creates one folder level, readable by the user alone; true when it exists
// afterwards.
bool CreateFolder(const std::string& path);
// Creates (or truncates) the file, readable by the user alone, and closes it
// again; a link at the name is not followed. True on success.
bool CreateEmptyFile(const std::string& path);
// Waits until what was written to the file (or, for a folder, its list of
// names) is on the disk, so a power cut cannot leave it empty or missing;
// 0, or the system's error number.
int FlushToDisk(const std::string& path);
// "/a/b/c.db3" -> "/a/b/"
std::string FolderOf(const std::string& path);
// "/a/b/c.db3" -> "c.db3"
std::string FileNameOf(const std::string& path);
