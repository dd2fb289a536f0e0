// File menu "Export...": the licences of the list as shown (filter and search
// applied) written to a CSV file that spreadsheet programs read without
// questions (UTF-8 with a byte-order mark, a header row, quoted fields where
// needed, CR LF line ends, no field that opens as a formula) or to an Excel
// workbook. The command line exports every licence the same way.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "catalogue/export_csv_columns.h"

// One field quoted the standard way: a field holding a comma, a quote, a CR or
// an LF is put in quotes with its quotes doubled; any other field is as is.
std::string CsvField(const std::string& value);
// The fields joined by commas and ended by CR LF.
std::string CsvRow(const std::vector<std::string>& fields);

using ExportRow = std::vector<std::string>;

// The licences with every code deciphered, in the columns of ExportColumnNames:
// the SWIDs given, in their order, or every licence by SWID when `only` is
// null. False with the reason when the catalogue cannot be read.
bool ReadExportRows(const std::vector<long long>* only, std::vector<ExportRow>& rows,
                    std::string& reason);

// The whole CSV file: byte-order mark, header, rows, each field guarded
// against formulas.
std::string ExportCsvText(const std::vector<ExportRow>& rows);

// A CSV file as the export writes one, with these columns: byte-order mark,
// header, rows, every field guarded against formulas; with `wholeNumbers`, a
// field that is a whole number ("-2") is written as it is, a number a
// spreadsheet reads as one and never as a formula.
std::string CsvFileText(const std::vector<std::string>& header, const std::vector<ExportRow>& rows,
                        bool wholeNumbers = false);

// True for a path ending in ".xlsx" (any case): written as a workbook.
bool IsWorkbookPath(const std::string& path);

// Writes the rows to `path` as CSV or workbook (by its name), put in place only
// when complete; false with the reason. `progress` gets the rows written.
bool WriteExportFile(const std::string& path, const std::vector<ExportRow>& rows,
                     std::string& reason, const std::function<void(std::size_t)>& progress = {});

// The command: asks for the file (and, under a password, for the password
// again), writes it with a progress window.
void ExportCommand();

// The progress window "EXPORT".
void CreateExportWindow(const std::string& parent);
void DesignExportWindow();
void ExportWindowEvents(int id, int msg, int& value, int& cancel);
