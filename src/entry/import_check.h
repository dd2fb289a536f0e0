// The format check of a file to import: it must exist, hold something, end its
// lines with CR (or, holding no CR at all, with LF) and give exactly ten fields
// on every line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "util/byte_buffer.h"

inline constexpr std::size_t kImportFieldCount = 10;

struct ImportFileCheck {
    // The number of line ends (CRs, or the lines of an LF-ended file) when the
    // file passes; -1 when it does not.
    long long result = -1;
    // What the check tells the user; empty when the file does not exist.
    std::string message;
};

ImportFileCheck CheckImportPath(const std::string& path);
// The same check of a file's content already read.
ImportFileCheck CheckImportContent(std::string_view content);

// A file's bytes, read whole.
class ImportFileContent {
  public:
    std::string_view View() const { return bytes_.view(); }

  private:
    friend bool ReadImportFile(const std::string& path, ImportFileContent& content, int& error);
    ByteBuffer bytes_;
};

// The whole file as bytes; false with the system's error number when it
// cannot be read.
bool ReadImportFile(const std::string& path, ImportFileContent& content, int& error);

// The check of the file named in the import window's file box; shows its
// message in a box titled "File Check Failed" when `showMessages` is set.
long long CheckImportFile(bool showMessages);
