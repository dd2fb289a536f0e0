// The export as an Excel workbook: the one place that uses libxlsxwriter.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// Writes the header and rows (columns as ExportColumnNames) to the workbook
// file `path`: text as text cells, so nothing is read as a number or formula;
// the two dates as date cells; the amount as a number cell. False with the
// reason.
bool WriteExportWorkbook(const std::string& path, const std::vector<std::vector<std::string>>& rows,
                         std::string& reason, const std::function<void(std::size_t)>& progress);
