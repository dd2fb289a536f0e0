/*
 * Builds the licence report window and its print, PDF and CSV outputs from per-title seat totals.
 * CreateLicenceReportWindow reads the lines for today into a ReportState kept by Shown(), then
 * opens the form. Its Loaded event fills the list from that state, and the print, PDF and CSV
 * commands read the same state, so each holds exactly the rows on screen until the window is
 * created again. ReportCells gives the cells the list, the CSV and the print table share.
 * WriteLicenceReport needs no window: it turns the lines into bytes by format and hands them to
 * WriteFileSafely.
 */
#include "catalogue/licence_report.h"

#include "base/app_context.h"
#include "base/dates.h"
#include "base/platform_paths.h"
#include "base/safe_file.h"
#include "catalogue/export_csv.h"
#include "catalogue/open_database.h"
#include "mainform/main_form.h"
#include "ui/ez.h"
#include "ui/ez_dialogs.h"
#include "ui/ez_print.h"
#include "util/text.h"

namespace {
// Control ids of the report form, placed by DesignLicenceReportWindow and matched in
// LicenceReportWindowEvents.
constexpr int kSummary = 100;
constexpr int kList = 105;
constexpr int kPrintButton = 110;
constexpr int kPdfButton = 115;
constexpr int kCsvButton = 120;
constexpr int kCloseButton = 125;
// Row colours for the list and the print table; ColourOf gives -1 for a row drawn without one.
constexpr long kOverColour = 0xC00000;
constexpr long kExpiredColour = 0xA05000;
constexpr const char* kTitle = "Licence Report";

// What the window shows, so that print and files hold exactly that.
struct ReportState {
    std::string catalogue;  // the file's name, as read
    std::string today;
    std::vector<TitleSeats> lines;
};
// A function-local static, so the report outlives each event; CreateLicenceReportWindow replaces
// it whole.
ReportState& Shown() {
    static ReportState state;
    return state;
}

const std::vector<std::string>& Header() {
    static const std::vector<std::string> header = {"Title",     "Bought",  "Assigned",
                                                    "Available", "Expires", "Status"};
    return header;
}

// Only an eight-digit, all-numeric value is reformatted, e.g. "12345678" becomes "1234-56-78";
// anything else, empty included, is returned unchanged.
std::string IsoDate(const std::string& ymd) {
    if (ymd.size() != 8 || ymd.find_first_not_of("0123456789") != std::string::npos) {
        return ymd;
    }
    return ymd.substr(0, 4) + "-" + ymd.substr(4, 2) + "-" + ymd.substr(6, 2);
}

// Singular for 1 and -1, e.g. 1 gives "1 seat" and 3 gives "3 seats".
std::string Seats(long count) {
    return std::to_string(count) + (count == 1 || count == -1 ? " seat" : " seats");
}

// Over-assignment takes precedence over expiry, e.g. bought 5, assigned 7 and expired gives
// "Over-assigned by 2 seats, expired". An expired title with nothing assigned is just "Expired",
// and a line with neither problem gives "".
std::string Status(const TitleSeats& line) {
    const SeatTotals& totals = line.totals;
    if (totals.overAssigned()) {
        return "Over-assigned by " + Seats(totals.assigned - totals.purchased) +
               (line.expired ? ", expired" : "");
    }
    if (line.expired) {
        return totals.assigned > 0 ? "Expired, " + Seats(totals.assigned) + " still assigned"
                                   : "Expired";
    }
    return "";
}

// Follows the precedence of Status: an expired title with no seats assigned gets no colour.
long ColourOf(const TitleSeats& line) {
    if (line.totals.overAssigned()) {
        return kOverColour;
    }
    return line.expired && line.totals.assigned > 0 ? kExpiredColour : -1;
}

// An expired title is counted only when it is not also over-assigned and still has seats assigned,
// so no title is counted twice, e.g. "3 titles: 1 over-assigned, 1 expired with seats still
// assigned".
std::string Summary(const std::vector<TitleSeats>& lines) {
    std::size_t over = 0;
    std::size_t expired = 0;
    for (const TitleSeats& line : lines) {
        over += line.totals.overAssigned() ? 1 : 0;
        expired += !line.totals.overAssigned() && line.expired && line.totals.assigned > 0;
    }
    return std::to_string(lines.size()) + (lines.size() == 1 ? " title" : " titles") + ": " +
           std::to_string(over) + " over-assigned, " + std::to_string(expired) +
           " expired with seats still assigned";
}

EzPrintTable PrintTable(const std::string& catalogue, const std::vector<TitleSeats>& lines,
                        const std::string& today) {
    EzPrintTable table;
    table.title = kTitle;
    table.notes = {catalogue + ", " + IsoDate(today), Summary(lines)};
    // Width shares in the order of Header(); the third field of each column is true only for
    // Bought, Assigned and Available.
    const double shares[] = {34, 8, 9, 9, 11, 27};
    for (std::size_t i = 0; i < Header().size(); ++i) {
        table.columns.push_back({Header()[i], shares[i], i >= 1 && i <= 3});
    }
    for (const TitleSeats& line : lines) {
        table.rows.push_back(ReportCells(line));
        table.rowColours.push_back(ColourOf(line));
    }
    return table;
}

void Tell(const std::string& text) {
    EZ_MSGBOX(kReportForm, text, kTitle, "Okay");
}

void FillWindow() {
    const ReportState& shown = Shown();
    EZ_CLEAR(kReportForm, kList);
    for (std::size_t row = 0; row < shown.lines.size(); ++row) {
        const TitleSeats& line = shown.lines[row];
        std::vector<std::string> cells = ReportCells(line);
        cells[4] = IsoDate(line.expires);
        // The row's index in Shown().lines is stored as the item's data.
        EZ_LVADDROW(kReportForm, kList, cells, static_cast<long long>(row));
        if (const long colour = ColourOf(line); colour >= 0) {
            // Only coloured rows get a look, which is passed the Status text of the row.
            EZ_LVSETROWLOOK(kReportForm, kList, static_cast<int>(row), colour, cells[5]);
        }
    }
    EZ_SETTEXT(kReportForm, kSummary,
               shown.catalogue + " on " + IsoDate(shown.today) + " - " + Summary(shown.lines));
}

void SaveAs(ReportFormat format) {
    const bool pdf = format == ReportFormat::Pdf;
    const std::string path = EZ_SAVEFILE(
        kReportForm, pdf ? "Save the Licence Report as PDF" : "Export the Licence Report",
        App().dataFolder, pdf ? "licence-report.pdf" : "licence-report.csv",
        pdf ? "PDF Documents|*.pdf|All Files|*.*" : "CSV Files|*.csv|All Files|*.*",
        pdf ? ".pdf" : ".csv", "");
    // An empty path from the save dialog ends without writing or telling.
    if (path.empty()) {
        return;
    }
    std::string reason;
    const ReportState& shown = Shown();
    // Writes the state the window shows rather than reading the catalogue again, so the file
    // matches the screen.
    if (!WriteLicenceReport(path, format, shown.catalogue, shown.lines, shown.today, reason)) {
        Tell("The report could not be written to|" + path + "|" + reason + "{!}");
        return;
    }
    Tell("The report was written to|" + path + "{i}");
}

void Print() {
    EzPrintChoice choice;
    if (!EZ_PRINTDIALOG(kReportForm, "Print the Licence Report", choice)) {
        return;
    }
    std::string reason;
    const ReportState& shown = Shown();
    // The printed table is built from the same shown state as the window.
    if (!EZ_PRINTTABLE(PrintTable(shown.catalogue, shown.lines, shown.today), choice, reason)) {
        Tell("The report could not be printed: " + reason + "{!}");
    }
}
}  // namespace

ReportFormat ReportFormatOf(const std::string& path) {
    // The path must be longer than the extension, so a bare ".csv" is Unknown; case is ignored,
    // e.g. "Report.PDF" gives Pdf.
    const auto endsWith = [&path](std::string_view extension) {
        return path.size() > extension.size() &&
               EqualsIgnoreCase(std::string_view(path).substr(path.size() - extension.size()),
                                extension);
    };
    if (endsWith(".csv")) {
        return ReportFormat::Csv;
    }
    return endsWith(".pdf") ? ReportFormat::Pdf : ReportFormat::Unknown;
}

bool ReadLicenceReport(const std::string& today, std::vector<TitleSeats>& lines,
                       std::string& reason) {
    if (!ReadSeatReport(today, lines)) {
        reason = "the licences could not be read";
        return false;
    }
    return true;
}

std::vector<std::string> ReportCells(const TitleSeats& line) {
    return {line.title,
            std::to_string(line.totals.purchased),
            std::to_string(line.totals.assigned),
            std::to_string(line.totals.available()),
            IsoDate(line.expires),
            Status(line)};
}

std::string LicenceReportCsv(const std::vector<TitleSeats>& lines) {
    std::vector<ExportRow> rows;
    for (const TitleSeats& line : lines) {
        rows.push_back(ReportCells(line));
    }
    return CsvFileText(Header(), rows, true);
}

bool WriteLicenceReport(const std::string& path, ReportFormat format, const std::string& catalogue,
                        const std::vector<TitleSeats>& lines, const std::string& today,
                        std::string& reason) {
    std::string bytes;
    switch (format) {
        case ReportFormat::Csv:
            bytes = LicenceReportCsv(lines);
            break;
        case ReportFormat::Pdf:
            // An empty result means the PDF could not be made; EZ_PDFTABLE fills the reason
            // itself.
            bytes = EZ_PDFTABLE(PrintTable(catalogue, lines, today), reason);
            if (bytes.empty()) {
                return false;
            }
            break;
        case ReportFormat::Unknown:
            reason = "the file's name must end in .pdf or .csv";
            return false;
    }
    // Reached for Csv and for a non-empty Pdf; any write failure comes back through the reason.
    return WriteFileSafely(path, bytes, &reason);
}

void LicenceReportCommand() {
    // A nonzero result means no catalogue is open, and no window is made.
    if (RequireOpenDatabase() != 0) {
        return;
    }
    CreateLicenceReportWindow(kMainForm);
}

void CreateLicenceReportWindow(const std::string& parent) {
    // The state is built locally and moved into Shown() only after a successful read, so a failed
    // read leaves the previous report in place.
    ReportState state;
    state.catalogue = FileNameOf(App().currentDatabase);
    state.today = DateToYmd("");
    std::string reason;
    if (!ReadLicenceReport(state.today, state.lines, reason)) {
        return;  // the engine's error has been shown
    }
    Shown() = std::move(state);
    // An open report window is unloaded first, so the new form's Loaded event fills its list from
    // the new state.
    if (EZ_ISFORM(kReportForm)) {
        EZ_UNLOADFORM(kReportForm);
    }
    EZ_FORM(kReportForm, parent, kTitle, 0, 0, 104, 30, "C");
}

void DesignLicenceReportWindow() {
    EZ_LABEL(kSummary, 2, 0.75, 100, 1.25, "", "");
    EZ_LISTVIEW(kList, 2, 2.25, 100, 23.5,
                "Title{32}|Bought{8}{R}|Assigned{9}{R}|Available{9}{R}|Expires{11}|Status{28}", "");
    EZ_BUTTON(kPrintButton, 2, 26.5, 16, 2, "&Print...", "");
    EZ_BUTTON(kPdfButton, 20, 26.5, 18, 2, "Save as P&DF...", "");
    EZ_BUTTON(kCsvButton, 40, 26.5, 18, 2, "E&xport CSV...", "");
    EZ_BUTTON(kCloseButton, 86, 26.5, 16, 2, "&Close", "");
}

void LicenceReportWindowEvents(int id, int msg, int&, int&) {
    // Id 0 with Loaded is the form itself, filled once from Shown(); apart from this, only clicks
    // are handled.
    if (id == 0 && msg == EZ_Loaded) {
        FillWindow();
        return;
    }
    if (msg != EZ_Click) {
        return;
    }
    switch (id) {
        case kPrintButton:
            Print();
            break;
        case kPdfButton:
            SaveAs(ReportFormat::Pdf);
            break;
        case kCsvButton:
            SaveAs(ReportFormat::Csv);
            break;
        case kCloseButton:
            EZ_UNLOADFORM(kReportForm);
            break;
        default:
            break;
    }
}
