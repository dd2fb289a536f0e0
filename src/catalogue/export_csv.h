// File menu "Export...": the licences of the list as shown (filter and search
// applied) written to a CSV file that spreadsheet programs read without
// questions: UTF-8, a header row, quoted fields where needed, CR LF line ends.
#pragma once

#include <string>
#include <vector>

// One field quoted the standard way: a field holding a comma, a quote, a CR or
// an LF is put in quotes with its quotes doubled; any other field is as is.
std::string CsvField(const std::string& value);
// The fields joined by commas and ended by CR LF.
std::string CsvRow(const std::vector<std::string>& fields);

// The command: asks for the file (and, under a password, for the password
// again), writes it under a temporary name with a progress window and puts it
// in place when complete.
void ExportCommand();

// The progress window "EXPORT".
void DesignExportWindow();
void ExportWindowEvents(int id, int msg, int& value, int& cancel);
