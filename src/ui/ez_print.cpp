// Printing a table of text on a printer or into a PDF document, and the print
// dialog of the Qt seam.
#include "ui/ez_print.h"

#include <QApplication>
#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>
#include <cstdio>

#include "ui/ez.h"
#include "ui/ez_internal.h"

namespace ez {

namespace {

// Font sizes are in points and the margin is in millimetres; the margin goes into the page layout
// set by setA4 or EZ_PRINTTABLE, and every other distance is measured on the device itself.
constexpr double kBodyPoints = 9;
constexpr double kTitlePoints = 14;
constexpr double kMarginMm = 15;

// The command line prints without a window: its application object is made
// here, on the platform that needs no display.
// Its warnings (a missing runtime folder, a font it stands in for) are not
// the script's business and stay off standard error.
QtMessageHandler qtMessages = nullptr;

// Messages below critical are dropped; critical and fatal ones go to the handler that was
// installed before, or straight to standard error when there was none.
void onlySeriousMessages(QtMsgType type, const QMessageLogContext& context,
                         const QString& message) {
    if (type != QtCriticalMsg && type != QtFatalMsg)
        return;
    if (qtMessages)
        qtMessages(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

// Runs only when no application object exists yet; one the windowed program already made is left
// with its own platform and message handler.
void ensureApplication() {
    if (QGuiApplication::instance())
        return;
    // The platform is chosen when the application object is created, so it must be set before
    // EZ_INITAPP.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The previous handler is kept so that serious messages still reach it.
    qtMessages = qInstallMessageHandler(onlySeriousMessages);
    EZ_INITAPP(0, nullptr);
}

// Body text uses the application's default font at 9 points; bold is used for the captions.
QFont bodyFont(bool bold = false) {
    QFont font = QGuiApplication::font();
    font.setPointSizeF(kBodyPoints);
    font.setBold(bold);
    return font;
}

QFont titleFont() {
    QFont font = bodyFont(true);
    font.setPointSizeF(kTitlePoints);
    return font;
}

// Where the lines go on a page of the device.
struct PageGeometry {
    // Width and height are in the device's pixels, inside the margins the page layout keeps.
    double width = 0;
    double height = 0;
    double line = 0;        // the height of one row
    double titleLine = 0;   // the title's line
    double footer = 0;      // room kept at the foot for the page number
    // Both row counts are at least 1, so pageCount never divides by zero.
    int rowsFirstPage = 1;  // under the title, its notes and the captions
    int rowsOtherPage = 1;  // under the captions
};

PageGeometry measure(QPaintDevice* device, const EzPrintTable& table) {
    PageGeometry page;
    page.width = device->width();
    page.height = device->height();
    const QFontMetricsF body(bodyFont(), device);
    const QFontMetricsF title(titleFont(), device);
    page.line = body.lineSpacing() * 1.35;
    page.titleLine = title.lineSpacing() * 1.4;
    page.footer = page.line * 2;
    const double headFirst =
        page.titleLine + page.line * (double(table.notes.size()) + 0.5) + page.line * 1.3;
    const double headOther = page.line * 1.3;
    // When even the head does not fit, one row per page is still kept.
    page.rowsFirstPage = std::max(1, int((page.height - page.footer - headFirst) / page.line));
    page.rowsOtherPage = std::max(1, int((page.height - page.footer - headOther) / page.line));
    return page;
}

// With 52 and 56 rows per page: 120 rows leave 68 after the first page, and ceil(68 / 56) = 2, so
// there are 3 pages. No rows at all still gives one page, with title and captions.
int pageCount(const PageGeometry& page, std::size_t rows) {
    if (rows <= std::size_t(page.rowsFirstPage))
        return 1;
    const std::size_t rest = rows - std::size_t(page.rowsFirstPage);
    return 1 + int((rest + std::size_t(page.rowsOtherPage) - 1) / std::size_t(page.rowsOtherPage));
}

// The left edge and width of each column. Each column is as wide as its
// widest text when the page has room; the extra room goes by the columns'
// shares. When it has not, the narrow columns (numbers, dates) stay whole and
// the widest share the rest equally, their long texts cut with an ellipsis.
std::vector<std::pair<double, double>> columnSpans(const EzPrintTable& table, QPaintDevice* device,
                                                   double width) {
    const QFontMetricsF body(bodyFont(), device);
    const QFontMetricsF bold(bodyFont(true), device);
    // The gap of one and a half average characters is added to each column's natural width and
    // taken off again in drawCells as the space between columns.
    const double gap = body.averageCharWidth() * 1.5;
    const std::size_t count = table.columns.size();
    std::vector<double> natural(count);
    double shares = 0;
    // A share below 0.1, zero or negative, counts as 0.1, so every column gets part of any extra
    // room.
    for (const EzPrintColumn& column : table.columns)
        shares += std::max(0.1, column.share);
    double total = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // Captions are measured in bold and cells in the body font; rows with fewer cells than
        // columns just add nothing to the missing columns.
        double widest = bold.horizontalAdvance(qs(table.columns[i].caption));
        for (const auto& row : table.rows) {
            if (i < row.size())
                widest = std::max(widest, body.horizontalAdvance(qs(row[i])));
        }
        natural[i] = widest + gap;
        total += natural[i];
    }
    std::vector<double> widths = natural;
    // Example: width 1000, natural widths 200 and 300, shares 1 and 3: the extra 500 splits into
    // 125 and 375, giving widths 325 and 675.
    if (total <= width) {
        for (std::size_t i = 0; i < count; ++i)
            widths[i] += (width - total) * std::max(0.1, table.columns[i].share) / shares;
    } else {
        // The narrowest columns keep their width; the widest share what is left.
        std::vector<std::size_t> order(count);
        for (std::size_t i = 0; i < count; ++i)
            order[i] = i;
        // Example: width 1000, natural widths 100, 300 and 900 in sorted order. For k=0 the cap is
        // 333.3 and 100 fits, leaving 900. For k=1 the cap is 450 and 300 fits, leaving 600. For
        // k=2 the cap is 600, and 900 exceeds it, so the widest column gets 600.
        std::sort(order.begin(), order.end(),
                  [&natural](std::size_t a, std::size_t b) { return natural[a] < natural[b]; });
        double left = width;
        for (std::size_t k = 0; k < count; ++k) {
            // Each column not yet placed may take an equal part of what is left.
            const double cap = left / double(count - k);
            if (natural[order[k]] > cap) {
                for (std::size_t rest = k; rest < count; ++rest)
                    widths[order[rest]] = cap;
                break;
            }
            left -= natural[order[k]];
        }
    }
    // Spans are laid from 0 in column order as (left edge, width).
    std::vector<std::pair<double, double>> spans;
    double left = 0;
    for (double w : widths) {
        spans.emplace_back(left, w);
        left += w;
    }
    return spans;
}

void drawCells(QPainter& painter, const EzPrintTable& table,
               const std::vector<std::pair<double, double>>& spans,
               const std::vector<std::string>& cells, double top, double line) {
    // The metrics follow the painter's current font, so captions are cut by their bold widths.
    const QFontMetricsF metrics(painter.font(), painter.device());
    // The same gap as the columns were measured with, for captions too.
    const double gap = QFontMetricsF(bodyFont(), painter.device()).averageCharWidth() * 1.5;
    // Cells beyond the columns, and columns beyond the row's cells, are skipped.
    for (std::size_t i = 0; i < spans.size() && i < cells.size(); ++i) {
        const auto [left, width] = spans[i];
        const double room = std::max(0.0, width - gap);
        const bool right = table.columns[i].right;
        const QString text = metrics.elidedText(qs(cells[i]), Qt::ElideRight, room);
        // The box is the column's width less the gap, one row high, with the text centred
        // vertically.
        const QRectF box(left, top, room, line);
        painter.drawText(box, Qt::AlignVCenter | (right ? Qt::AlignRight : Qt::AlignLeft), text);
    }
}

// The rule sits 1.1 rows below the captions' top, inside the 1.3 rows the caller moves down. The
// painter is left on the body font for the rows.
void drawCaptions(QPainter& painter, const EzPrintTable& table,
                  const std::vector<std::pair<double, double>>& spans, const PageGeometry& page,
                  double top) {
    painter.setFont(bodyFont(true));
    painter.setPen(Qt::black);
    std::vector<std::string> captions;
    for (const EzPrintColumn& column : table.columns)
        captions.push_back(column.caption);
    drawCells(painter, table, spans, captions, top, page.line);
    const double rule = top + page.line * 1.1;
    painter.drawLine(QPointF(0, rule), QPointF(page.width, rule));
    painter.setFont(bodyFont());
}

// Draws the pages fromPage..toPage (from 1; 0 for all) on the painter's device.
bool drawTable(QPainter& painter, QPagedPaintDevice& device, const EzPrintTable& table,
               int fromPage, int toPage) {
    // The layout and the column spans are worked out once and used for every page.
    const PageGeometry page = measure(&device, table);
    const int pages = pageCount(page, table.rows.size());
    // Page numbers above the count are clamped: with 3 pages, fromPage 5 draws only page 3. When
    // toPage is below fromPage, nothing is drawn and the result is still true.
    const int first = fromPage > 0 ? std::min(fromPage, pages) : 1;
    const int last = toPage > 0 ? std::min(toPage, pages) : pages;
    const auto spans = columnSpans(table, &device, page.width);
    std::size_t row = 0;
    bool drawnOne = false;
    for (int number = 1; number <= pages; ++number) {
        const std::size_t rows = std::size_t(number == 1 ? page.rowsFirstPage : page.rowsOtherPage);
        const std::size_t end = std::min(table.rows.size(), row + rows);
        // Skipped pages still move row forward, so each drawn page shows the rows it would have in
        // the whole document.
        if (number < first || number > last) {
            row = end;
            continue;
        }
        // A new page is started only between drawn pages; the first drawn page goes on the page
        // the painter began on.
        if (drawnOne && !device.newPage())
            return false;
        drawnOne = true;
        double top = 0;
        if (number == 1) {
            painter.setFont(titleFont());
            painter.setPen(Qt::black);
            painter.drawText(QRectF(0, 0, page.width, page.titleLine),
                             Qt::AlignLeft | Qt::AlignVCenter, qs(table.title));
            top = page.titleLine;
            painter.setFont(bodyFont());
            for (const std::string& note : table.notes) {
                painter.drawText(QRectF(0, top, page.width, page.line),
                                 Qt::AlignLeft | Qt::AlignVCenter, qs(note));
                top += page.line;
            }
            top += page.line * 0.5;
        }
        drawCaptions(painter, table, spans, page, top);
        top += page.line * 1.3;
        for (; row < end; ++row) {
            // A missing or negative colour entry means black; otherwise the value splits as
            // 0xRRGGBB, so 0xCC0000 gives red 204.
            const long rgb = row < table.rowColours.size() ? table.rowColours[row] : -1;
            painter.setPen(rgb < 0 ? QColor(Qt::black)
                                   : QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
            drawCells(painter, table, spans, table.rows[row], top, page.line);
            top += page.line;
        }
        painter.setPen(Qt::black);
        // The page number is drawn in the last row of the page, within the footer's room.
        painter.drawText(QRectF(0, page.height - page.line, page.width, page.line),
                         Qt::AlignRight | Qt::AlignVCenter,
                         QString("Page %1 of %2").arg(number).arg(pages));
    }
    return true;
}

// A4 portrait with 15 mm margins on every side; EZ_PDFTABLE uses this layout.
void setA4(QPagedPaintDevice& device) {
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                                     QPageLayout::Millimeter));
}

}  // namespace

// Offers only all pages or a page range, then copies what was chosen into choice. Returns false
// when cancelled, and choice is then left untouched.
bool qtPrintDialog(const std::string& form, const std::string& title, EzPrintChoice& choice) {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, formParentWidget(form));
    dialog.setWindowTitle(qs(title));
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    choice = EzPrintChoice{};
    // A PDF output gives a file name; any other output gives a printer name.
    if (printer.outputFormat() == QPrinter::PdfFormat)
        choice.pdfFile = ss(printer.outputFileName());
    else
        choice.printer = ss(printer.printerName());
    choice.copies = std::max(1, printer.copyCount());
    // The pages are set only when the user chose a range; otherwise they keep a fresh
    // EzPrintChoice's values.
    if (printer.printRange() == QPrinter::PageRange) {
        choice.fromPage = printer.fromPage();
        choice.toPage = printer.toPage();
    }
    const QPageLayout layout = printer.pageLayout();
    choice.landscape = layout.orientation() == QPageLayout::Landscape;
    // The paper is stored in points, which EZ_PRINTTABLE turns back into a page size.
    const QSizeF paper = layout.pageSize().size(QPageSize::Point);
    choice.pageWidthPt = paper.width();
    choice.pageHeightPt = paper.height();
    return true;
}

}  // namespace ez

using namespace ez;

std::string EZ_PDFTABLE(const EzPrintTable& table, std::string& reason) {
    ensureApplication();
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setTitle(qs(table.title));
        writer.setCreator("Korvane");
        // At 300 dpi, every measurement in measure and columnSpans is in 300-dpi pixels.
        writer.setResolution(300);
        setA4(writer);
        QPainter painter;
        if (!painter.begin(&writer)) {
            reason = "the PDF document could not be started";
            return {};
        }
        const bool drawn = drawTable(painter, writer, table, 0, 0);
        painter.end();
        if (!drawn) {
            reason = "a page of the PDF document could not be added";
            return {};
        }
    }
    // An empty document is returned as an empty string, with the reason set.
    if (bytes.isEmpty())
        reason = "the PDF document came out empty";
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

bool EZ_PRINTTABLE(const EzPrintTable& table, const EzPrintChoice& choice, std::string& reason) {
    ensureApplication();
    QPrinter printer(QPrinter::HighResolution);
    // A PDF file name wins over a printer name. An unreachable printer fails before anything is
    // drawn.
    if (!choice.pdfFile.empty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(qs(choice.pdfFile));
    } else {
        printer.setPrinterName(qs(choice.printer));
        if (!printer.isValid()) {
            reason = "the printer " + choice.printer + " cannot be reached";
            return false;
        }
    }
    printer.setDocName(qs(table.title));
    printer.setCreator("Korvane");
    printer.setCopyCount(std::max(1, choice.copies));
    // Paper comes from the choice in points; A4 is used when either side is not positive. The
    // margins are the same 15 mm as the PDF.
    const QPageSize paper =
        choice.pageWidthPt > 0 && choice.pageHeightPt > 0
            ? QPageSize(QSizeF(choice.pageWidthPt, choice.pageHeightPt), QPageSize::Point)
            : QPageSize(QPageSize::A4);
    printer.setPageLayout(QPageLayout(
        paper, choice.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
        QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&printer)) {
        reason = choice.pdfFile.empty() ? "the printer did not take the document"
                                        : "the file " + choice.pdfFile + " cannot be written";
        return false;
    }
    // The chosen page range goes straight to drawTable, where 0 means from the first page or to
    // the last.
    const bool drawn = drawTable(painter, printer, table, choice.fromPage, choice.toPage);
    painter.end();
    if (!drawn)
        reason = "a page could not be added";
    return drawn;
}
