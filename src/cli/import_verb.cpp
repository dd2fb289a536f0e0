// korvane --catalogue FILE --import CSV: the licences of the file imported as
// the import window imports them; lines that cannot be read are skipped and
// listed on standard error.
#include <iostream>

#include "attachments/attachments.h"
#include "cli/cli_verb.h"
#include "db/engine/sl.h"
#include "entry/import_check.h"
#include "entry/import_plan.h"
#include "entry/import_store.h"

namespace {
constexpr const char* kImportOption = "import";

// Everything goes to standard error, in this order: unknown columns, unreadable lines (with the
// field when one is named), then the plan's notes.
void ListUnreadable(const ImportPlan& plan) {
    for (const std::string& column : plan.unknownColumns) {
        std::cerr << "Column not known, left out: " << column << "\n";
    }
    for (const ImportProblem& problem : plan.unreadable) {
        std::cerr << "Line " << problem.line << (problem.field.empty() ? "" : ", " + problem.field)
                  << ": " << problem.reason << "\n";
    }
    for (const std::string& note : plan.notes) {
        std::cerr << note << "\n";
    }
}

int Import(const CliArguments& arguments) {
    const std::string path = arguments.value(kImportOption);
    ImportFileContent content;
    int error = 0;
    // The file is read before the catalogue is checked; on failure the numeric error is shown in
    // brackets.
    if (!ReadImportFile(path, content, error)) {
        std::cerr << "Unable to Open " << path << " (" << error << "); nothing was imported.\n";
        return cliexit::kFailed;
    }
    // A nonzero result means the catalogue cannot be written, and the verb stops before any plan
    // is made.
    if (slCheckWritable() != 0) {
        std::cerr << "The catalogue cannot be written: " << slGetError()
                  << "; nothing was imported.\n";
        return cliexit::kFailed;
    }
    const ImportPlan plan = ReadImportPlan(content.View(), AttachmentFolder());
    if (plan.refused()) {
        std::cerr << path << ": " << plan.refusal
                  << (plan.refusalDetail.empty() ? "" : ". " + plan.refusalDetail)
                  << " Nothing was imported.\n";
        return cliexit::kFailed;
    }
    // Problems are listed before the check for records, so an all-unreadable file still shows why
    // each line failed.
    ListUnreadable(plan);
    // The message tells an empty file apart from one in which every line failed to read.
    if (plan.records.empty()) {
        std::cerr << path
                  << (plan.unreadable.empty() ? ": the file holds no licence under its first line"
                                              : ": no line can be read")
                  << "; nothing was imported.\n";
        return cliexit::kFailed;
    }
    ImportStoreHooks hooks;
    // Returning true makes storing go on after a record fails; each failure is reported with its
    // line.
    hooks.goOnAfterFailure = [](const ImportRecord& record, std::size_t) {
        std::cerr << "Line " << record.line << ": cannot be stored: " << slGetError() << "\n";
        return true;
    };
    const ImportStoreResult result = StoreImportRecords(plan.records, !plan.hasHeader, hooks);
    std::cout << result.stored << " Record(s) Imported\n";
    if (result.protectionChanged) {
        std::cerr << "The catalogue's password was changed by another copy of the program "
                     "while the licences were imported; the rest were not written.\n";
    }
    // The count is printed first; if nothing was stored the status is 1, even when the plan held
    // records.
    if (result.stored == 0) {
        std::cerr << "Nothing was imported.\n";
        return cliexit::kFailed;
    }
    // Status 3 when storing stopped early (for example after the password changed), when any
    // record failed or when any line was unreadable. Unknown columns and notes alone still give 0.
    const bool whole = result.complete && result.failed == 0 && plan.unreadable.empty();
    return whole ? cliexit::kDone : cliexit::kPartly;
}
}  // namespace

CliVerb ImportVerb() {
    return {kImportOption,
            "CSV",
            "Import the licences of a CSV file into the catalogue. Exit status 0 when every "
            "line was imported, 3 when lines that cannot be read were skipped, 1 when nothing "
            "was imported.",
            true,
            {},
            Import};
}
