// Character units: a column is the average character width of the
// application font, a row its line height, both taken at the 10-point size the
// forms' own texts use (bold for the width: the forms' headings are bold), so
// every caption fits the cell it was laid out for. Every conversion between
// units and pixels in the layer goes through toPixels/toUnits.
#include <QApplication>
#include <QFontMetricsF>
#include <cmath>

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

int toPixels(double units, Qt::Orientation o) {
    return int(std::lround(units * unitSize(o)));
}

double toUnits(int pixels, Qt::Orientation o) {
    return pixels / unitSize(o);
}

// Edges are converted, not sizes, so neighbouring controls stay flush.
QRect toPixelRect(const QRectF& units) {
    const int left = toPixels(units.left(), Qt::Horizontal);
    const int top = toPixels(units.top(), Qt::Vertical);
    const int right = toPixels(units.left() + units.width(), Qt::Horizontal);
    const int bottom = toPixels(units.top() + units.height(), Qt::Vertical);
    return QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
}

QRectF toUnitRect(const QRect& pixels) {
    return QRectF(toUnits(pixels.x(), Qt::Horizontal), toUnits(pixels.y(), Qt::Vertical),
                  toUnits(pixels.width(), Qt::Horizontal), toUnits(pixels.height(), Qt::Vertical));
}

}  // namespace ez
