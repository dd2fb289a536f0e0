// The format check of a file to import: it must exist and hold licences, either
// under a first line that names its columns or in lines of ten fields. What it
// tells names the line and what is wrong with it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "entry/import_plan.h"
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
// The check of a file already read into a plan.
ImportFileCheck CheckImportPlan(const ImportPlan& plan);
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

// What Verify Format tells about a plan: whether it can be imported, the lines
// that cannot be read, the columns and values left out.
std::string ImportReport(const ImportPlan& plan);

// The check of the file named in the import window's file box; shows its
// report in a box titled "File Check Failed" for a file that cannot be
// imported, "Verify Format" for one that can, when `showMessages` is set.
long long CheckImportFile(bool showMessages);
