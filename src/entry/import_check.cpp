#include "entry/import_check.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "base/platform_paths.h"
#include "csv/csv_line.h"
#include "csv/text_lines.h"
#include "entry/import_window.h"
#include "ui/ez.h"
#include "ui/ez_dialogs.h"

namespace {
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

long long LineEnds(std::string_view content) {
    if (EndsLinesWithCr(content)) {
        return static_cast<long long>(std::count(content.begin(), content.end(), '\r'));
    }
    long long lines = 0;
    ForEachTextLine(content, [&lines](std::string_view) { ++lines; });
    return lines;
}
}  // namespace

bool ReadImportFile(const std::string& path, ImportFileContent& content, int& error) {
    content = ImportFileContent();
    errno = 0;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        error = errno;
        return false;
    }
    // Room for the whole file and one byte more, so that the end is seen in
    // one read; a file that grew meanwhile gets more room.
    ByteBuffer bytes;
    if (std::fseek(file.get(), 0, SEEK_END) == 0) {
        const long end = std::ftell(file.get());
        bytes.reserve(end > 0 ? static_cast<std::size_t>(end) + 1 : 1);
        std::rewind(file.get());
    }
    for (;;) {
        const std::size_t spare = bytes.capacity() - bytes.size();
        const std::size_t room = spare > 0 ? spare : std::max<std::size_t>(bytes.size(), 1 << 16);
        char* into = bytes.extend(room);
        const std::size_t got = std::fread(into, 1, room, file.get());
        bytes.shrink(bytes.size() - (room - got));
        if (got < room) {
            break;
        }
    }
    if (std::ferror(file.get()) != 0) {
        error = errno != 0 ? errno : EIO;
        return false;
    }
    content.bytes_ = std::move(bytes);
    error = 0;
    return true;
}

ImportFileCheck CheckImportPath(const std::string& path) {
    if (!FileExists(path)) {
        return ImportFileCheck();
    }
    ImportFileContent content;
    int error = 0;
    if (!ReadImportFile(path, content, error)) {
        return CheckImportContent({});  // told as a file without data
    }
    return CheckImportContent(content.View());
}

ImportFileCheck CheckImportContent(std::string_view content) {
    ImportFileCheck check;
    if (content.empty()) {
        check.message = "File is empty or does not contain Quoted-comma-separated columns";
        return check;
    }
    const long long ends = LineEnds(content);
    if (ends == 0) {
        check.message = "File has no data";
        return check;
    }
    bool allTen = true;
    ForEachTextLine(content, [&allTen](std::string_view line) {
        allTen = allTen && CountCsvFields(line) == kImportFieldCount;
    });
    if (!allTen) {
        check.message = "Columns are not Correct";
        return check;
    }
    check.result = ends;
    check.message = "File Appears to be Correct";
    return check;
}

long long CheckImportFile(bool showMessages) {
    const ImportFileCheck check = CheckImportPath(EZ_GETTEXT(kImportForm, importid::kFile));
    if (showMessages && !check.message.empty()) {
        EZ_MSGBOX("", check.message, "File Check Failed", "Ok");
    }
    return check.result;
}
