#include "base/layout_scaling.h"

#include <algorithm>
#include <vector>

#include "base/app_context.h"
#include "base/ini_file.h"
#include "base/numbers.h"
#include "ui/ez.h"
#include "util/text.h"

namespace {
struct ControlPlace {
    double col = 0;
    double row = 0;
    double width = 0;
    double height = 0;
};

// One table for the program: only the main window scales.
std::vector<ControlPlace>& LayoutTable() {
    static std::vector<ControlPlace> table;
    return table;
}

// The window size, in character units, that the recorded places belong to:
// the size the settings file gave when the window was laid out.
struct ReferenceSize {
    double width = 110;
    double height = 33;
};

ReferenceSize& Reference() {
    static ReferenceSize size;
    return size;
}

// Room the screen keeps for the window's caption and menu bar, and its borders.
constexpr double kFrameRows = 3;
constexpr double kFrameColumns = 1;

// A settings value as a number: blanks, an optional sign, digits with at most
// one decimal point, and nothing else. Anything other counts as missing.
double NumberOr(const std::string& text, double fallback) {
    const std::string value = TrimBlanks(text, " \t");
    size_t i = value.empty() || (value[0] != '-' && value[0] != '+') ? 0 : 1;
    bool digits = false;
    bool point = false;
    for (; i < value.size(); ++i) {
        if (value[i] >= '0' && value[i] <= '9') {
            digits = true;
        } else if (value[i] == '.' && !point) {
            point = true;
        } else {
            return fallback;
        }
    }
    return digits ? TextToDouble(value) : fallback;
}

double Within(double value, double lowest, double highest) {
    return std::max(lowest, std::min(value, highest));
}

bool KeepsHeight(const std::string& className) {
    return className == "LABEL" || className == "TEXT" || className == "BUTTON" ||
           className == "DATETIME";
}
}  // namespace

WindowPlace MainWindowPlace() {
    const std::string& ini = App().settingsFile;
    const auto read = [&ini](const char* key, double fallback) {
        return NumberOr(IniRead(ini, "PREVSTATE", key, ""), fallback);
    };
    double screenWidth = 0;
    double screenHeight = 0;
    EZ_GETSCREENSIZE(screenWidth, screenHeight);
    const double roomWidth = std::max(kMainMinWidth, screenWidth - kFrameColumns);
    const double roomHeight = std::max(kMainMinHeight, screenHeight - kFrameRows);
    WindowPlace place;
    place.width = Within(read("W", kMainMinWidth), kMainMinWidth, roomWidth);
    place.height = Within(read("H", kMainMinHeight), kMainMinHeight, roomHeight);
    place.col = Within(read("C", 0), 0, roomWidth - place.width);
    place.row = Within(read("R", 0), 0, roomHeight - place.height);
    return place;
}

void CaptureLayout(const std::string& form) {
    auto& table = LayoutTable();
    const WindowPlace place = MainWindowPlace();
    Reference().width = place.width;
    Reference().height = place.height;
    EZ_STARTCLIST(form);
    const int count = EZ_GETCLISTCOUNT();
    table.assign(count, ControlPlace{});
    for (int i = 1; i <= count; ++i) {
        ControlPlace& place = table[i - 1];
        EZ_GETSIZEC(form, EZ_GETCLISTID(i), place.col, place.row, place.width, place.height);
        // A combo box's stored height covers its opened list.
        if (EZ_GETCLISTCLASS(i) == "COMBOBOX") {
            place.height *= 5;
        }
    }
    EZ_ENDCLIST();
}

void ScaleLayout(const std::string& form) {
    auto& table = LayoutTable();
    EZ_SETREDRAWSTATE(form, false);
    const double refWidth = Reference().width;
    const double refHeight = Reference().height;
    double width = 0;
    double height = 0;
    EZ_GETSIZE(form, width, height);
    const double fx = refWidth > 0 ? width / refWidth : 1;
    const double fy = refHeight > 0 ? height / refHeight : 1;
    EZ_STARTCLIST(form);
    const int count = std::min<int>(EZ_GETCLISTCOUNT(), static_cast<int>(table.size()));
    for (int i = 1; i <= count; ++i) {
        const std::string className = EZ_GETCLISTCLASS(i);
        if (className == "SYSHEADER32") {
            continue;
        }
        const ControlPlace& place = table[i - 1];
        const double newHeight = KeepsHeight(className) ? place.height : place.height * fy;
        EZ_RESIZEC(form, EZ_GETCLISTID(i), place.col * fx, place.row * fy, place.width * fx,
                   newHeight);
    }
    EZ_ENDCLIST();
    EZ_SETREDRAWSTATE(form, true);
    EZ_REDRAWFORM(form);
}
