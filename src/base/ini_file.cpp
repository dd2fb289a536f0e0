#include "base/ini_file.h"

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/numbers.h"
#include "base/safe_file.h"
#include "util/text.h"

namespace fs = std::filesystem;

namespace {

// A value is read into a buffer of 512 bytes, terminator included.
constexpr std::size_t kMaxValueLength = 511;

std::string_view TrimSpaceAndTab(std::string_view text) {
    return TrimView(text, " \t");
}

// The name of a "[Section]" line; nullopt for any other line.
std::optional<std::string_view> SectionName(std::string_view line) {
    const std::string_view trimmed = TrimSpaceAndTab(line);
    if (trimmed.empty() || trimmed.front() != '[') {
        return std::nullopt;
    }
    const std::size_t close = trimmed.find(']');
    const std::size_t length = close == std::string_view::npos ? std::string_view::npos : close - 1;
    return TrimSpaceAndTab(trimmed.substr(1, length));
}

struct KeyValue {
    std::string_view key;
    std::string_view value;
};

// The key and value of a "key=value" line; comments and lines without "=" have none.
std::optional<KeyValue> SplitKeyLine(std::string_view line) {
    const std::string_view trimmed = TrimSpaceAndTab(line);
    if (trimmed.empty() || trimmed.front() == ';') {
        return std::nullopt;
    }
    const std::size_t equals = trimmed.find('=');
    if (equals == std::string_view::npos) {
        return std::nullopt;
    }
    return KeyValue{TrimSpaceAndTab(trimmed.substr(0, equals)),
                    TrimSpaceAndTab(trimmed.substr(equals + 1))};
}

// The file's lines without their line ends ("\r\n" or "\n"); nullopt when it
// cannot be read.
std::optional<std::vector<std::string>> ReadLines(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    const std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        return std::nullopt;
    }
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string::npos) {
            end = content.size();
        }
        std::string line = content.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// Where a key lives: the first section of the given name, its extent, and the
// first line of the key inside it.
struct KeyPlace {
    std::optional<std::size_t> sectionLine;
    std::size_t sectionEnd = 0;  // one past the section's last line
    std::optional<std::size_t> keyLine;
};

KeyPlace FindKey(const std::vector<std::string>& lines, std::string_view section,
                 std::string_view key) {
    KeyPlace place;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (const auto name = SectionName(lines[i])) {
            if (place.sectionLine) {
                place.sectionEnd = i;
                return place;
            }
            if (EqualsIgnoreCase(*name, section)) {
                place.sectionLine = i;
            }
            continue;
        }
        if (!place.sectionLine || place.keyLine) {
            continue;
        }
        const auto pair = SplitKeyLine(lines[i]);
        if (pair && EqualsIgnoreCase(pair->key, key)) {
            place.keyLine = i;
        }
    }
    place.sectionEnd = lines.size();
    return place;
}

bool FitsOnOneLine(std::string_view text) {
    return text.find_first_of("\r\n") == text.npos;
}

bool CanBeStored(std::string_view section, std::string_view key, std::string_view value) {
    return !section.empty() && !key.empty() && FitsOnOneLine(section) && FitsOnOneLine(key) &&
           FitsOnOneLine(value) && section.find(']') == section.npos && key.find('=') == key.npos &&
           key.front() != '[' && key.front() != ';';
}

void SetKeyLine(std::vector<std::string>& lines, std::string_view section, std::string_view key,
                std::string_view value) {
    const std::string keyLine = std::string(key) + "=" + std::string(value);
    const KeyPlace place = FindKey(lines, section, key);
    if (place.keyLine) {
        lines[*place.keyLine] = keyLine;
        return;
    }
    if (!place.sectionLine) {
        lines.push_back("[" + std::string(section) + "]");
        lines.push_back(keyLine);
        return;
    }
    // After the section's last line that is not blank, so a blank line that
    // separates it from the next section stays where it is.
    std::size_t insertAt = *place.sectionLine + 1;
    for (std::size_t i = insertAt; i < place.sectionEnd; ++i) {
        if (!TrimSpaceAndTab(lines[i]).empty()) {
            insertAt = i + 1;
        }
    }
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), keyLine);
}

// Writes the lines to a new private file beside the target and puts it in the
// target's place, so the target is never left half written and nobody else can
// read or redirect the new file. A file replaced keeps the mode it had.
bool ReplaceFile(const fs::path& file, const std::vector<std::string>& lines, bool existed) {
    std::string content;
    for (const std::string& line : lines) {
        content += line;
        content += "\r\n";
    }
    SafeFileWriter writer(file.string());
    if (existed) {
        writer.KeepModeOf(file.string());
    }
    return writer.Open() && writer.Write(content) && writer.Commit();
}

// The file a write goes to: the target of a link, so the link itself survives.
fs::path WriteTarget(const std::string& file) {
    std::error_code error;
    if (fs::is_symlink(file, error)) {
        const fs::path target = fs::canonical(file, error);
        if (!error) {
            return target;
        }
    }
    return file;
}

bool IsWritable(const fs::path& file) {
    std::ofstream probe(file, std::ios::binary | std::ios::app);
    return static_cast<bool>(probe);
}

}  // namespace

std::string IniRead(const std::string& file, const std::string& section, const std::string& key,
                    const std::string& defaultValue) {
    const std::string_view wantedKey = TrimSpaceAndTab(key);
    const auto lines = ReadLines(file);
    if (!lines || wantedKey.empty()) {
        return defaultValue;
    }
    const KeyPlace place = FindKey(*lines, TrimSpaceAndTab(section), wantedKey);
    if (!place.keyLine) {
        return defaultValue;
    }
    const std::string_view value = SplitKeyLine((*lines)[*place.keyLine])->value;
    return std::string(value.substr(0, kMaxValueLength));
}

long IniReadNumber(const std::string& file, const std::string& section, const std::string& key,
                   const std::string& defaultValue) {
    return TextToLong(IniRead(file, section, key, defaultValue));
}

bool IniWrite(const std::string& file, const std::string& section, const std::string& key,
              const std::string& value) {
    const std::string_view sectionName = TrimSpaceAndTab(section);
    const std::string_view keyName = TrimSpaceAndTab(key);
    if (!CanBeStored(sectionName, keyName, value)) {
        return false;
    }
    const fs::path target = WriteTarget(file);
    std::error_code error;
    const bool existed = fs::exists(target, error);
    std::vector<std::string> lines;
    if (existed) {
        if (!fs::is_regular_file(target, error) || !IsWritable(target)) {
            return false;
        }
        auto read = ReadLines(target);
        if (!read) {
            return false;
        }
        lines = std::move(*read);
    }
    SetKeyLine(lines, sectionName, keyName, value);
    return ReplaceFile(target, lines, existed);
}
