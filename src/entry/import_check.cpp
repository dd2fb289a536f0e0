/*
 * Reads an import file whole and turns its plan into a pass/fail check and a report. The path and
 * content entry points build a plan with ReadImportPlan against the attachment folder.
 * CheckImportPlan turns the plan into a count or -1, and ImportReport into text whose sections are
 * joined by "||".
 */
#include "entry/import_check.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "attachments/attachments.h"
#include "base/platform_paths.h"
#include "entry/import_window.h"
#include "ui/ez.h"
#include "ui/ez_dialogs.h"

namespace {
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

std::string JoinNames(const std::vector<std::string>& names) {
    std::string joined;
    for (const std::string& name : names) {
        joined += (joined.empty() ? "" : ", ") + name;
    }
    return joined;
}
}  // namespace

bool ReadImportFile(const std::string& path, ImportFileContent& content, int& error) {
    content = ImportFileContent();
    // Cleared first, so that the errno taken after a failed open comes from fopen.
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
        // For a 100-byte file the capacity is 101: the first fread asks for 101, gets 100, and the
        // loop ends at once. An empty file, or one whose size cannot be told, gets 1.
        bytes.reserve(end > 0 ? static_cast<std::size_t>(end) + 1 : 1);
        std::rewind(file.get());
    }
    for (;;) {
        const std::size_t spare = bytes.capacity() - bytes.size();
        // With no spare capacity, the next request is the current size but at least 64 KiB, so the
        // buffer roughly doubles for a file that keeps going.
        const std::size_t room = spare > 0 ? spare : std::max<std::size_t>(bytes.size(), 1 << 16);
        char* into = bytes.extend(room);
        const std::size_t got = std::fread(into, 1, room, file.get());
        // Drops the unfilled part of the extension, so the buffer holds only bytes actually read.
        bytes.shrink(bytes.size() - (room - got));
        if (got < room) {
            break;
        }
    }
    if (std::ferror(file.get()) != 0) {
        // A read error that set no errno is reported as EIO.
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
        // An unreadable file is checked as empty content, so it fails as a file without data
        // rather than as a missing one.
        return CheckImportContent({});  // told as a file without data
    }
    return CheckImportContent(content.View());
}

ImportFileCheck CheckImportContent(std::string_view content) {
    return CheckImportPlan(ReadImportPlan(content, AttachmentFolder()));
}

ImportFileCheck CheckImportPlan(const ImportPlan& plan) {
    ImportFileCheck check;
    if (plan.refused()) {
        check.message = plan.refusal;
        return check;
    }
    // With a header, the count is the data lines, readable or not; without one, it is the plan's
    // lineEnds.
    check.result = plan.hasHeader
                       ? static_cast<long long>(plan.records.size() + plan.unreadable.size())
                       : plan.lineEnds;
    check.message = "File Appears to be Correct";
    return check;
}

std::string ImportReport(const ImportPlan& plan) {
    if (plan.refused()) {
        return plan.refusal + (plan.refusalDetail.empty() ? "" : "||" + plan.refusalDetail);
    }
    std::string report = "File Appears to be Correct";
    const std::size_t lines = plan.records.size() + plan.unreadable.size();
    // The count line appears only when there is a header or some line could not be read.
    if (plan.hasHeader || !plan.unreadable.empty()) {
        report += "||" + std::to_string(plan.records.size()) + " of " + std::to_string(lines) +
                  " licences can be imported.";
    }
    if (!plan.unknownColumns.empty()) {
        report += "||Columns not known, left out: " + JoinNames(plan.unknownColumns);
    }
    if (!plan.unreadable.empty()) {
        report += "||" + std::to_string(plan.unreadable.size()) + " lines cannot be read:|" +
                  DescribeUnreadable(plan.unreadable);
    }
    if (!plan.notes.empty()) {
        report += "||Left out:|" + JoinNames(plan.notes);
    }
    return report;
}

long long CheckImportFile(bool showMessages) {
    const std::string path = EZ_GETTEXT(kImportForm, importid::kFile);
    if (!FileExists(path)) {
        return -1;
    }
    ImportFileContent content;
    int error = 0;
    const bool read = ReadImportFile(path, content, error);
    // A failed read goes on as empty content, as in CheckImportPath.
    const ImportPlan plan = ReadImportPlan(read ? content.View() : "", AttachmentFolder());
    if (showMessages) {
        EZ_MSGBOX("", ImportReport(plan), plan.refused() ? "File Check Failed" : "Verify Format",
                  "Ok");
    }
    return CheckImportPlan(plan).result;
}
