// The settings file: a profile file of "[Section]" lines and "key=value" lines.
// Sections and keys match without regard to ASCII case; blanks around names and
// values are ignored on reading; ";" starts a comment line.
#pragma once

#include <string>

// The value of the key in the first section of that name, cut to its first 511
// characters, or defaultValue when the file, the section or the key is missing.
std::string IniRead(const std::string& file, const std::string& section, const std::string& key,
                    const std::string& defaultValue);

// The value read as a number: its leading number, 0 when it does not start with one.
long IniReadNumber(const std::string& file, const std::string& section, const std::string& key,
                   const std::string& defaultValue);

// Sets the key, creating the file, the section or the key as needed; every other
// line keeps its place. The file is replaced as a whole, so a failed write leaves
// it as it was. False when the file cannot be written, or when a name or the value
// cannot be kept on one line of the file (a line break, an empty name, "=" in a
// key, "]" in a section name).
bool IniWrite(const std::string& file, const std::string& section, const std::string& key,
              const std::string& value);
