// korvane --catalogue FILE --export OUT.csv|OUT.xlsx: every licence of the
// catalogue written as the File menu's export writes them.
#include <iostream>

#include "catalogue/export_csv.h"
#include "cli/cli_verb.h"

namespace {
// The rows are read in full before WriteExportFile is called, so when reading fails OUT is never
// touched and the status is 1 with the reason on standard error.
constexpr const char* kExportOption = "export";

int Export(const CliArguments& arguments) {
    const std::string path = arguments.value(kExportOption);
    std::vector<ExportRow> rows;
    std::string reason;
    if (!ReadExportRows(nullptr, rows, reason)) {
        std::cerr << "The licences could not be read: " << reason << "\n";
        return cliexit::kFailed;
    }
    if (!WriteExportFile(path, rows, reason)) {
        std::cerr << "The export failed: " << reason << "\n";
        return cliexit::kFailed;
    }
    std::cout << rows.size() << " Licences Exported\n";
    return cliexit::kDone;
}
}  // namespace

// needsCatalogue is true, so Export finds the catalogue of --catalogue open and logged in; the
// empty braces give the verb no options beyond --export itself.
CliVerb ExportVerb() {
    return {kExportOption,
            "OUT",
            "Export every licence to OUT: a CSV file, or an Excel workbook when OUT ends in "
            ".xlsx. Codes are written in plain text.",
            true,
            {},
            Export};
}
