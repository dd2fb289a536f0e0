// Character units: a column is the average character width of the
// application font, a row its line height, both taken at the 10-point size the
// forms' own texts use (bold for the width: the forms' headings are bold), so
// every caption fits the cell it was laid out for. Every conversion between
// units and pixels in the layer goes through toPixels/toUnits.
//
// A form larger than its screen is drawn smaller as a whole: its zoom scales
// the units of its controls and its fonts alike, so its layout keeps its
// proportions and every caption still fits its cell.
#include <QApplication>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QToolBar>
#include <QTreeView>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "ui/ez_internal.h"

namespace ez {

double unitSize(Qt::Orientation o) {
    QFont reference = QApplication::font();
    reference.setPointSizeF(10);
    if (o == Qt::Horizontal) {
        reference.setBold(true);
    }
    const QFontMetricsF metrics(reference);
    // The captions were laid out for narrower fonts than a Linux desktop offers:
    // a column gets a little more than the average bold character.
    constexpr double kCaptionAllowance = 1.08;
    const double size =
        o == Qt::Horizontal ? metrics.averageCharWidth() * kCaptionAllowance : metrics.height();
    return size > 0 ? size : (o == Qt::Horizontal ? 7.0 : 16.0);
}

int toPixels(double units, Qt::Orientation o, double zoom) {
    return int(std::lround(units * unitSize(o) * zoom));
}

double toUnits(int pixels, Qt::Orientation o, double zoom) {
    return pixels / (unitSize(o) * (zoom > 0 ? zoom : 1.0));
}

// Edges are converted, not sizes, so neighbouring controls stay flush.
QRect toPixelRect(const QRectF& units, double zoom) {
    const int left = toPixels(units.left(), Qt::Horizontal, zoom);
    const int top = toPixels(units.top(), Qt::Vertical, zoom);
    const int right = toPixels(units.left() + units.width(), Qt::Horizontal, zoom);
    const int bottom = toPixels(units.top() + units.height(), Qt::Vertical, zoom);
    return QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
}

QRectF toUnitRect(const QRect& pixels, double zoom) {
    return QRectF(toUnits(pixels.x(), Qt::Horizontal, zoom),
                  toUnits(pixels.y(), Qt::Vertical, zoom),
                  toUnits(pixels.width(), Qt::Horizontal, zoom),
                  toUnits(pixels.height(), Qt::Vertical, zoom));
}

double zoomOf(const QWidget* widget) {
    const QWidget* window = widget ? widget->window() : nullptr;
    const QVariant zoom = window ? window->property("ezZoom") : QVariant();
    return zoom.isValid() && zoom.toDouble() > 0 ? zoom.toDouble() : 1.0;
}

namespace {
QFont zoomed(QFont font, double zoom) {
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * zoom);
    else if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, int(std::lround(font.pixelSize() * zoom))));
    return font;
}
}  // namespace

void zoomForm(Form* form, double zoom) {
    QWidget* window = form ? form->window.data() : nullptr;
    if (!window || zoom <= 0)
        return;
    const double change = zoom / zoomOf(window);
    window->setProperty("ezZoom", zoom);
    // Widgets with a font of their own get it smaller; the others inherit the
    // window's. The fonts are read before any is changed.
    std::vector<std::pair<QWidget*, QFont>> own;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (widget->testAttribute(Qt::WA_SetFont))
            own.emplace_back(widget, widget->font());
    }
    window->setFont(zoomed(window->font(), change));
    for (auto& [widget, font] : own)
        widget->setFont(zoomed(font, change));
    // A docked strip keeps to the top three rows: its pictures shrink with
    // the form, and further until it fits there.
    const int room = toPixels(3.0, Qt::Vertical, zoom);
    for (QToolBar* bar : window->findChildren<QToolBar*>()) {
        int side = std::max(8, int(std::lround(bar->iconSize().height() * change)));
        bar->setIconSize(QSize(side, side));
        while (bar->sizeHint().height() > room && side > 8) {
            side -= 2;
            bar->setIconSize(QSize(side, side));
        }
    }
    for (QTreeView* view : window->findChildren<QTreeView*>()) {
        QHeaderView* header = view->header();
        for (int i = 0; i < header->count(); ++i)
            header->resizeSection(i,
                                  std::max(1, int(std::lround(header->sectionSize(i) * change))));
    }
    for (auto& [id, control] : form->controls)
        placeControl(control);
}

}  // namespace ez
