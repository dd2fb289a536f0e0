// The workbook writer (libxlsxwriter) is loaded when an export first writes a
// workbook rather than when the program starts: it and the archive library it
// brings would delay every start for a file format most sessions never write.
// The functions the export calls are defined here and forward to the
// library's own; until it is loaded they fail as the library fails.
#include "catalogue/workbook_library.h"

#include <xlsxwriter.h>

#include "util/loaded_library.h"

namespace {

// Each field is resolved by name into a pointer typed with decltype from the library's own
// declaration, so every forwarded call is checked against xlsxwriter.h. The flag is taken from
// usable() after every resolve, and it is the only thing the forwarders test before calling a
// pointer.
struct Xlsxwriter {
    Xlsxwriter() {
        library.resolve("workbook_new", bookNew);
        library.resolve("workbook_add_worksheet", addWorksheet);
        library.resolve("workbook_add_format", addFormat);
        library.resolve("workbook_close", close);
        library.resolve("format_set_bold", setBold);
        library.resolve("format_set_num_format", setNumFormat);
        library.resolve("worksheet_write_string", writeString);
        library.resolve("worksheet_write_number", writeNumber);
        library.resolve("worksheet_write_datetime", writeDatetime);
        library.resolve("lxw_strerror", strerror);
        loaded = library.usable();
    }

    // Default member initializers run before the constructor body, so the resolves in the body are
    // not undone by the "= nullptr" on the pointers below.
    LoadedLibrary library{"libxlsxwriter.so.4", "the workbook library"};
    bool loaded = false;
    decltype(&::workbook_new) bookNew = nullptr;
    decltype(&::workbook_add_worksheet) addWorksheet = nullptr;
    decltype(&::workbook_add_format) addFormat = nullptr;
    decltype(&::workbook_close) close = nullptr;
    decltype(&::format_set_bold) setBold = nullptr;
    decltype(&::format_set_num_format) setNumFormat = nullptr;
    decltype(&::worksheet_write_string) writeString = nullptr;
    decltype(&::worksheet_write_number) writeNumber = nullptr;
    decltype(&::worksheet_write_datetime) writeDatetime = nullptr;
    decltype(&::lxw_strerror) strerror = nullptr;
};

// The function-local static is built once, on the first call, and later calls reuse it without
// trying again. Every forwarder and WorkbookLibraryProblem come through here, so whichever of them
// runs first loads the library.
const Xlsxwriter& Library() {
    static const Xlsxwriter lx;
    return lx;
}

}  // namespace

// Calling this loads the library when nothing has asked for it yet, so the reason it reports is
// current.
std::string WorkbookLibraryProblem() {
    return Library().library.failure();
}

extern "C" {

lxw_workbook* workbook_new(const char* filename) {
    const Xlsxwriter& lx = Library();
    return lx.loaded ? lx.bookNew(filename) : nullptr;
}

lxw_worksheet* workbook_add_worksheet(lxw_workbook* workbook, const char* sheetname) {
    const Xlsxwriter& lx = Library();
    return lx.loaded ? lx.addWorksheet(workbook, sheetname) : nullptr;
}

lxw_format* workbook_add_format(lxw_workbook* workbook) {
    const Xlsxwriter& lx = Library();
    return lx.loaded ? lx.addFormat(workbook) : nullptr;
}

// When the library is missing, closing a workbook and writing a cell report
// LXW_ERROR_CREATING_XLSX_FILE, so the caller's usual error path runs.
lxw_error workbook_close(lxw_workbook* workbook) {
    const Xlsxwriter& lx = Library();
    return lx.loaded ? lx.close(workbook) : LXW_ERROR_CREATING_XLSX_FILE;
}

// The void setters do nothing without the library. The format they would change came from
// workbook_add_format, which returned null in that case.
void format_set_bold(lxw_format* format) {
    const Xlsxwriter& lx = Library();
    if (lx.loaded) {
        lx.setBold(format);
    }
}

void format_set_num_format(lxw_format* format, const char* num_format) {
    const Xlsxwriter& lx = Library();
    if (lx.loaded) {
        lx.setNumFormat(format, num_format);
    }
}

lxw_error worksheet_write_string(lxw_worksheet* worksheet, lxw_row_t row, lxw_col_t col,
                                 const char* string, lxw_format* format) {
    const Xlsxwriter& lx = Library();
    return lx.loaded ? lx.writeString(worksheet, row, col, string, format)
                     : LXW_ERROR_CREATING_XLSX_FILE;
}

lxw_error worksheet_write_number(lxw_worksheet* worksheet, lxw_row_t row, lxw_col_t col,
                                 double number, lxw_format* format) {
    const Xlsxwriter& lx = Library();
    return lx.loaded ? lx.writeNumber(worksheet, row, col, number, format)
                     : LXW_ERROR_CREATING_XLSX_FILE;
}

lxw_error worksheet_write_datetime(lxw_worksheet* worksheet, lxw_row_t row, lxw_col_t col,
                                   lxw_datetime* datetime, lxw_format* format) {
    const Xlsxwriter& lx = Library();
    return lx.loaded ? lx.writeDatetime(worksheet, row, col, datetime, format)
                     : LXW_ERROR_CREATING_XLSX_FILE;
}

// When the library is missing, the loader's failure text is returned in place of the library's
// message for the error number.
char* lxw_strerror(lxw_error error_num) {
    const Xlsxwriter& lx = Library();
    return lx.loaded ? lx.strerror(error_num) : const_cast<char*>(lx.library.failure().c_str());
}

}  // extern "C"
