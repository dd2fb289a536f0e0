// korvane --catalogue FILE --report OUT.pdf|OUT.csv: the File menu's licence
// report without a window, as a PDF document or a CSV file by OUT's name.
#include <iostream>

#include "base/app_context.h"
#include "base/dates.h"
#include "base/platform_paths.h"
#include "catalogue/licence_report.h"
#include "cli/cli_catalogue.h"
#include "cli/cli_verb.h"

namespace {
constexpr const char* kReportOption = "report";

// Gives status 1 with the reason on standard error; Usage gives 2 and adds the usage line.
int Fail(const std::string& reason) {
    std::cerr << reason << "\n";
    return cliexit::kFailed;
}

int Usage(const std::string& problem) {
    std::cerr
        << "korvane: " << problem
        << "\n\nUsage: korvane --catalogue FILE [--password-stdin] --report OUT.pdf|OUT.csv\n";
    return cliexit::kUsage;
}

int WriteReport(const std::string& path, ReportFormat format) {
    // The date is taken once and passed both to the reading and to the writing, so the two use the
    // same day.
    const std::string today = DateToYmd("");
    std::vector<TitleSeats> lines;
    std::string reason;
    if (!ReadLicenceReport(today, lines, reason)) {
        return Fail("The report could not be made: " + reason + "; nothing was written.");
    }
    // The report is headed with the file name of the catalogue that is open.
    if (!WriteLicenceReport(path, format, FileNameOf(App().currentDatabase), lines, today,
                            reason)) {
        return Fail("The report could not be written to " + path + ": " + reason);
    }
    // Example: one title prints "1 title written to OUT.pdf".
    std::cout << lines.size() << (lines.size() == 1 ? " title" : " titles") << " written to "
              << path << "\n";
    return cliexit::kDone;
}

int Report(const CliArguments& arguments) {
    const std::string catalogue = arguments.value(kCatalogueOption);
    const std::string path = arguments.value(kReportOption);
    // The argument checks come first and give status 2; a missing catalogue file is a failure (1),
    // not a usage error.
    if (catalogue.empty()) {
        return Usage("--report needs --catalogue FILE");
    }
    const ReportFormat format = ReportFormatOf(path);
    if (format == ReportFormat::Unknown) {
        return Usage("--report writes a file whose name ends in .pdf or .csv, not " + path);
    }
    // A report reads what is there; it never creates a catalogue to report on.
    if (!FileExists(catalogue)) {
        return Fail("There is no catalogue at " + catalogue + "; nothing was done.");
    }
    // needsCatalogue is false for this verb, so it opens the catalogue itself, and only after
    // checking that the file exists. CloseCliCatalogue runs whatever the status, even after a
    // failed open.
    int status = OpenCliCatalogue(arguments);
    if (status == cliexit::kDone) {
        status = WriteReport(path, format);
    }
    CloseCliCatalogue();
    return status;
}
}  // namespace

CliVerb ReportVerb() {
    return {kReportOption,
            "OUT",
            "Write the File menu's Licence Report to OUT: a PDF document when OUT ends in .pdf, "
            "a CSV file when it ends in .csv (any other name is a usage error). For every title "
            "the seats bought, assigned and available and its expiry; over-assigned titles "
            "first, then expired titles with seats still assigned. The catalogue must exist (it "
            "is not created).",
            false,
            {},
            Report};
}
