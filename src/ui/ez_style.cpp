// Palette numbers and font numbers, and the colours and font that new
// controls take.
#include <QApplication>
#include <QFontDatabase>
#include <QPalette>
#include <array>

#include "ui/ez_internal.h"

namespace ez {

namespace {

// 0-15: the classic sixteen text-mode colours; 16-31: light tints and greys
// for backgrounds.
constexpr std::array<QRgb, 32> kBuiltInColors = {
    qRgb(0, 0, 0),       qRgb(0, 0, 170),     qRgb(0, 170, 0),     qRgb(0, 170, 170),
    qRgb(170, 0, 0),     qRgb(170, 0, 170),   qRgb(170, 85, 0),    qRgb(170, 170, 170),
    qRgb(85, 85, 85),    qRgb(85, 85, 255),   qRgb(85, 255, 85),   qRgb(85, 255, 255),
    qRgb(255, 85, 85),   qRgb(255, 85, 255),  qRgb(255, 255, 85),  qRgb(255, 255, 255),
    qRgb(255, 255, 224), qRgb(224, 255, 255), qRgb(230, 230, 250), qRgb(240, 255, 240),
    qRgb(255, 240, 245), qRgb(245, 245, 220), qRgb(220, 230, 245), qRgb(200, 215, 235),
    qRgb(248, 248, 248), qRgb(240, 240, 240), qRgb(224, 224, 224), qRgb(208, 208, 208),
    qRgb(192, 192, 192), qRgb(160, 160, 160), qRgb(128, 128, 128), qRgb(96, 96, 96),
};

// The platform's numbered system colours, taken from the application palette.
QColor systemColor(int index) {
    const QPalette p = QApplication::palette();
    // Some indices share a role: 0 and 15 give Button, 1 and 16 Dark, 2 and 13 Highlight, 6 and 21
    // Shadow. 10, 11, 12, 19 and any index outside 0-24 fall to the window colour.
    switch (index) {
        case 0:
            return p.color(QPalette::Button);
        case 1:
            return p.color(QPalette::Dark);
        case 2:
        case 13:
            return p.color(QPalette::Highlight);
        case 3:
            return p.color(QPalette::Mid);
        case 4:
            return p.color(QPalette::Window);
        case 5:
            return p.color(QPalette::Base);
        case 6:
        case 21:
            return p.color(QPalette::Shadow);
        case 7:
            return p.color(QPalette::WindowText);
        case 8:
            return p.color(QPalette::Text);
        case 9:
        case 14:
            return p.color(QPalette::HighlightedText);
        case 15:
            return p.color(QPalette::Button);
        case 16:
            return p.color(QPalette::Dark);
        case 17:
            return p.color(QPalette::Disabled, QPalette::Text);
        case 18:
            return p.color(QPalette::ButtonText);
        case 20:
            return p.color(QPalette::Light);
        case 22:
            return p.color(QPalette::Midlight);
        case 23:
            return p.color(QPalette::ToolTipText);
        case 24:
            return p.color(QPalette::ToolTipBase);
        default:
            return p.color(QPalette::Window);
    }
}

QFont builtInFont(int number) {
    // Numbers 1, 3, 4 and 5 vary the application font and 2 replaces it with the fixed-pitch
    // system font; 0 and every other number give it unchanged.
    QFont font = QApplication::font();
    switch (number) {
        case 1:
            font.setBold(true);
            break;
        case 2:
            font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
            break;
        case 3:
            font.setItalic(true);
            break;
        case 4:
            // Two points larger and bold: 9 points gives 11.
            font.setPointSizeF(font.pointSizeF() + 2);
            font.setBold(true);
            break;
        case 5:
            // One point smaller but never below 6: 9 gives 8, and 6.5 gives 6.
            font.setPointSizeF(std::max(6.0, font.pointSizeF() - 1));
            break;
        default:
            break;
    }
    return font;
}

}  // namespace

QColor paletteColor(int number) {
    State& st = state();
    // Colours defined by the program come first, so EZ_DEFCOLORL and EZ_DEFSYSCOLOR can redefine
    // any of the built-in numbers 0-31.
    auto it = st.colors.find(number);
    if (it != st.colors.end())
        return it->second;
    if (number >= 0 && number < int(kBuiltInColors.size()))
        return QColor(kBuiltInColors[size_t(number)]);
    // An unknown number gives an invalid QColor, which applyColors treats as leaving that colour
    // unchanged.
    return QColor();
}

QFont fontNumber(int number) {
    State& st = state();
    auto it = st.fonts.find(number);
    // Fonts defined with EZ_DEFFONT override the built-in variants of the same number.
    return it != st.fonts.end() ? it->second : builtInFont(number);
}

void applyColors(QWidget* widget, int foreground, int background, bool fill) {
    // A negative number keeps the widget's own colour for that side.
    const QColor fore = foreground >= 0 ? paletteColor(foreground) : QColor();
    const QColor back = background >= 0 ? paletteColor(background) : QColor();
    if (!fore.isValid() && !back.isValid())
        return;
    QPalette p = widget->palette();
    if (fore.isValid()) {
        // Only the Active and Inactive groups are set, so disabled widgets keep the palette's
        // greyed text.
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
            p.setColor(QPalette::Active, role, fore);
            p.setColor(QPalette::Inactive, role, fore);
        }
    }
    if (back.isValid()) {
        // setColor without a group sets every group, so the background is also the same when
        // disabled.
        for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
            p.setColor(role, back);
    }
    widget->setPalette(p);
    // The background fills automatically only when asked; the rich-text box passes false and
    // paints its area from Base.
    if (back.isValid() && fill)
        widget->setAutoFillBackground(true);
}

QString withoutMnemonics(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A lone '&' is dropped and "&&" gives one '&': "Save && &Exit" becomes "Save & Exit".
        if (text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') {
                out += '&';
                ++i;
            }
            continue;
        }
        out += text[i];
    }
    return out;
}

}  // namespace ez

using namespace ez;

void EZ_DEFFONT(int number, const std::string& face, double points, const std::string& props) {
    QFont font(qs(face).trimmed());
    if (points > 0)
        font.setPointSizeF(points);
    // Each style is set from props every time, so redefining a number without 'B' clears its bold.
    font.setBold(hasProp(props, 'B'));
    font.setItalic(hasProp(props, 'I'));
    font.setUnderline(hasProp(props, 'U'));
    state().fonts[number] = font;
}

void EZ_DEFCOLORL(int number, int r, int g, int b) {
    // Components are clamped: (300, -5, 128) is stored as (255, 0, 128).
    state().colors[number] =
        QColor(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
}

void EZ_DEFSYSCOLOR(int number, int systemIndex) {
    // The colour is read from the palette now and stored, so later palette changes do not follow
    // it.
    state().colors[number] = systemColor(systemIndex);
}

void EZ_COLOR(int foreground, int background) {
    // Only stored; controls created afterwards read it, as EZ_RICHTEXT reads st.foreground.
    state().foreground = foreground;
    state().background = background;
}

void EZ_USEFONT(int number) {
    state().font = number;
}
