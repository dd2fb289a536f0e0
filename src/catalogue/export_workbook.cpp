/*
 * Writes the export rows into an Excel workbook through libxlsxwriter, inside a temporary file
 * that takes the target's name only after the workbook has closed without error. Workbook owns the
 * library handle, its one worksheet and three cell formats; its cell method chooses a date, number
 * or text cell by column index. WriteCells puts a bold header in row 0 and each data row below it.
 * The order is fixed: open the safe file, create the workbook on its temporary path, write the
 * cells, close the workbook, then commit.
 */
#include "catalogue/export_workbook.h"

#include <xlsxwriter.h>

#include <cstdlib>

#include "base/safe_file.h"
#include "catalogue/export_csv_columns.h"
#include "catalogue/workbook_library.h"

namespace {
// These indexes match "Purchase Date", "Amount" and "Expiry Date" in ExportColumnNames.
constexpr std::size_t kPurchaseDate = 11;
constexpr std::size_t kAmount = 13;
constexpr std::size_t kExpiryDate = 18;
// The longest text a cell holds.
constexpr std::size_t kMaxCellText = 32767;

// The caller must make sure from + count is within the text; ReadIsoDate checks the length before
// it calls this.
bool Digits(const std::string& text, std::size_t from, std::size_t count) {
    for (std::size_t i = from; i < from + count; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
    }
    return true;
}

// "2014-01-15" as a date; false for any other text.
bool ReadIsoDate(const std::string& text, lxw_datetime& date) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !Digits(text, 0, 4) ||
        !Digits(text, 5, 2) || !Digits(text, 8, 2)) {
        return false;
    }
    date = {};
    // Example: "2014-01-15" gives year 2014, month 1, day 15. Years before 1900 and months or days
    // out of range return false, so the value is written as text instead.
    date.year = std::atoi(text.substr(0, 4).c_str());
    date.month = std::atoi(text.substr(5, 2).c_str());
    date.day = std::atoi(text.substr(8, 2).c_str());
    return date.year >= 1900 && date.month >= 1 && date.month <= 12 && date.day >= 1 &&
           date.day <= 31;
}

// A stored amount as a number; false when it is not one.
bool ReadAmount(const std::string& text, double& number) {
    // Only digits and dots pass, so negative amounts and amounts with commas stay text. "12.50"
    // gives 12.5, but for "1.2.3" strtod stops at the second dot, end is not at the terminator,
    // and the result is false.
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) {
        return false;
    }
    char* end = nullptr;
    number = std::strtod(text.c_str(), &end);
    return end != nullptr && *end == '\0';
}

class Workbook {
  public:
    explicit Workbook(const std::string& path) : book_(workbook_new(path.c_str())) {
        if (book_ != nullptr) {
            sheet_ = workbook_add_worksheet(book_, "Licences");
            bold_ = workbook_add_format(book_);
            format_set_bold(bold_);
            date_ = workbook_add_format(book_);
            format_set_num_format(date_, "yyyy-mm-dd");
            amount_ = workbook_add_format(book_);
            format_set_num_format(amount_, "0.00");
        }
    }
    ~Workbook() {
        if (book_ != nullptr) {
            workbook_close(book_);
        }
    }
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    bool opened() const { return book_ != nullptr && sheet_ != nullptr; }

    lxw_error text(lxw_row_t row, lxw_col_t col, const std::string& value, lxw_format* format) {
        // An empty value leaves the cell blank. This also covers empty dates and amounts, which
        // fall through to here from cell.
        if (value.empty()) {
            return LXW_NO_ERROR;
        }
        // Longer text is refused with the library's length error, and WriteCells reports it as the
        // reason.
        if (value.size() > kMaxCellText) {
            return LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED;
        }
        return worksheet_write_string(sheet_, row, col, value.c_str(), format);
    }

    lxw_error cell(lxw_row_t row, lxw_col_t col, const std::string& value) {
        lxw_datetime date;
        double number = 0;
        // A value that does not parse is kept as text, not dropped.
        if ((col == kPurchaseDate || col == kExpiryDate) && ReadIsoDate(value, date)) {
            return worksheet_write_datetime(sheet_, row, col, &date, date_);
        }
        if (col == kAmount && ReadAmount(value, number)) {
            return worksheet_write_number(sheet_, row, col, number, amount_);
        }
        return text(row, col, value, nullptr);
    }

    lxw_format* bold() const { return bold_; }

    // Writes the file; the error of the close.
    lxw_error close() {
        // book_ is cleared first so the destructor does not close the workbook a second time.
        lxw_workbook* book = book_;
        book_ = nullptr;
        return workbook_close(book);
    }

  private:
    lxw_workbook* book_;
    lxw_worksheet* sheet_ = nullptr;
    lxw_format* bold_ = nullptr;
    lxw_format* date_ = nullptr;
    lxw_format* amount_ = nullptr;
};

bool WriteCells(Workbook& book, const std::vector<std::vector<std::string>>& rows,
                std::string& reason, const std::function<void(std::size_t)>& progress) {
    const auto& names = ExportColumnNames();
    // The return value of each header write is not checked.
    for (lxw_col_t col = 0; col < names.size(); ++col) {
        book.text(0, col, names[col], book.bold());
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // Cells past the last named column are ignored, and short rows leave the rest of their
        // cells blank.
        for (std::size_t c = 0; c < rows[r].size() && c < names.size(); ++c) {
            const lxw_error error =
                book.cell(static_cast<lxw_row_t>(r + 1), static_cast<lxw_col_t>(c), rows[r][c]);
            if (error != LXW_NO_ERROR) {
                // Spreadsheet rows count from 1 and the header is row 1, so rows[0] failing at
                // column 13 reads "row 2, Amount: …".
                reason =
                    "row " + std::to_string(r + 2) + ", " + names[c] + ": " + lxw_strerror(error);
                return false;
            }
        }
        // progress receives the number of data rows written so far.
        if (progress) {
            progress(r + 1);
        }
    }
    return true;
}
}  // namespace

bool WriteExportWorkbook(const std::string& path, const std::vector<std::vector<std::string>>& rows,
                         std::string& reason, const std::function<void(std::size_t)>& progress) {
    // The workbook is written into a new private temporary beside the target
    // and appears under its name only when complete.
    SafeFileWriter file(path);
    if (!file.Open()) {
        reason = file.Error();
        return false;
    }
    Workbook book(file.TemporaryPath());
    if (!book.opened()) {
        const std::string problem = WorkbookLibraryProblem();
        // An empty problem text falls back to a generic reason.
        reason = problem.empty() ? "the file cannot be created" : problem;
        return false;
    }
    if (!WriteCells(book, rows, reason, progress)) {
        return false;
    }
    // The workbook's bytes are written at close, so a close error must stop the commit.
    if (const lxw_error closed = book.close(); closed != LXW_NO_ERROR) {
        reason = lxw_strerror(closed);
        return false;
    }
    if (!file.Commit()) {
        reason = file.Error();
        return false;
    }
    return true;
}
