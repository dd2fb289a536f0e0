// Printing: a table of text (a report) drawn page by page on a printer chosen
// in the print dialog, or written as a PDF document with a text layer. Works
// without any window: when the program has no application object yet (the
// command line), one is made on the offscreen platform.
#pragma once

#include <string>
#include <vector>

#include "ui/ez_dialogs.h"

struct EzPrintColumn {
    std::string caption;
    double share = 1;    // the column's part of the page's width
    bool right = false;  // right-aligned (numbers)
};

struct EzPrintTable {
    std::string title;               // above the table on the first page; the PDF's title
    std::vector<std::string> notes;  // lines under the title, first page only
    std::vector<EzPrintColumn> columns;
    std::vector<std::vector<std::string>> rows;  // one printed line each
    std::vector<long> rowColours;  // 0xRRGGBB per row, -1 for black; may be shorter than rows
};

// The table as a PDF document (A4 portrait, the columns' captions repeated at
// the top of every page, "Page n of m" at the foot), its bytes; empty, with
// the reason, when it cannot be drawn.
std::string EZ_PDFTABLE(const EzPrintTable& table, std::string& reason);

// Prints the table where the print dialog chose (a printer, or a PDF file);
// false with the reason.
bool EZ_PRINTTABLE(const EzPrintTable& table, const EzPrintChoice& choice, std::string& reason);
