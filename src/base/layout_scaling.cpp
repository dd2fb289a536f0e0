#include "base/layout_scaling.h"

#include <algorithm>
#include <vector>

#include "base/app_context.h"
#include "base/ini_file.h"
#include "base/numbers.h"
#include "ui/ez.h"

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

bool KeepsHeight(const std::string& className) {
    return className == "LABEL" || className == "TEXT" || className == "BUTTON" ||
           className == "DATETIME";
}
}  // namespace

void CaptureLayout(const std::string& form) {
    auto& table = LayoutTable();
    const std::string& ini = App().settingsFile;
    Reference().width = TextToDouble(IniRead(ini, "PREVSTATE", "W", "110"));
    Reference().height = TextToDouble(IniRead(ini, "PREVSTATE", "H", "33"));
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
