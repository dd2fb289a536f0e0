// File > Licence Report: for every title the seats bought, assigned and
// available and its expiry, over-assigned titles first, then expired titles
// that still have seats assigned, then the rest. Shown in its own window,
// printed, saved as PDF or exported as CSV; the command line writes the same
// files through the same functions.
#pragma once

#include <string>
#include <vector>

#include "catalogue/asset_store.h"

inline constexpr const char* kReportForm = "REPORT";

enum class ReportFormat { Unknown, Csv, Pdf };

// The format a file name asks for by its extension (any case).
ReportFormat ReportFormatOf(const std::string& path);

// The report of the open catalogue on `today` (YYYYMMDD); false with the
// reason when it cannot be read.
bool ReadLicenceReport(const std::string& today, std::vector<TitleSeats>& lines,
                       std::string& reason);

// A line's cells: title, bought, assigned, available, expires (YYYY-MM-DD),
// and what is wrong with it ("" when nothing).
std::vector<std::string> ReportCells(const TitleSeats& line);
// The CSV file: byte-order mark, header, one row per title, text fields
// guarded against formulas.
std::string LicenceReportCsv(const std::vector<TitleSeats>& lines);

// Writes the report of the catalogue named `catalogue` (its file's name, in the
// PDF's heading) to `path` in `format`, put in place only when complete; false
// with the reason.
bool WriteLicenceReport(const std::string& path, ReportFormat format, const std::string& catalogue,
                        const std::vector<TitleSeats>& lines, const std::string& today,
                        std::string& reason);

// The menu command: the report window, on the report as it is now.
void LicenceReportCommand();

// The window "REPORT".
// Reads the report of the open catalogue and opens the window on it.
void CreateLicenceReportWindow(const std::string& parent);
void DesignLicenceReportWindow();
void LicenceReportWindowEvents(int id, int msg, int& value, int& cancel);
