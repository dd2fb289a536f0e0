#include "about/about_window.h"

#include "base/app_context.h"
#include "ui/ez.h"
#include "ui/ez_dialogs.h"

namespace {
constexpr int kFontName = 30;  // Tahoma 24, for the name and version
constexpr int kFontStrong = 7;
constexpr int kFontFrame = 4;

constexpr int kWindowText = 0;
constexpr int kWindowBack = 41;

// Opens the program's web site in the desktop's browser. When the desktop has
// nothing to open it with, the user is given the address to visit by hand.
void OpenWebsite() {
    const std::string& address = App().webAddress;
    if (EZ_SHELLOPEN(address) != EzOpenResult::Opened) {
        EZ_MSGBOX(kAboutForm,
                  "The web site could not be opened in a browser.|Please visit " + address + "{!}",
                  App().programName, "Ok");
    }
    EZ_UNLOADFORM(kAboutForm);
}
}  // namespace

void CreateAboutWindow(const std::string& parent) {
    EZ_COLOR(kWindowText, kWindowBack);
    EZ_FORM(kAboutForm, parent, App().programName, 0, 0, 50, 19.5, "CT");
    EZ_COLOR(-1, -1);
}

void DesignAboutWindow() {
    EZ_DEFFONT(kFontName, "Tahoma", 24, "IL+V");
    // Yellow on the window's own blue: on a white ground the yellow name could
    // not be read.
    EZ_COLOR(14, kWindowBack);
    EZ_USEFONT(kFontName);
    EZ_LABEL(aboutid::kName, 2.125, 1.375, 45.625, 3.0625, ProgramTitle(), "CI");
    EZ_COLOR(31, 15);
    EZ_USEFONT(kFontStrong);
    EZ_LABEL(aboutid::kDescription, 6, 5.75, 38.625, 2.625,
             "The easiest way to save and organize all of your software registration details",
             "CI");
    EZ_LABEL(aboutid::kNotice, 5.25, 9.4375, 38.625, 2.5625, kAboutNotice, "CI");
    EZ_COLOR(2, 33);
    EZ_ODBUTTON(aboutid::kWebsite, 21.25, 16.5, 8.75, 1.6875, "Website", "T");
    EZ_COLOR(-1, -1);
    EZ_USEFONT(kFontFrame);
    EZ_FRAME(aboutid::kFrame, 3.75, 4.75, 43.125, 3.9375, "", "I");
    EZ_USEFONT(-1);
}

void AboutWindowEvents(int id, int msg, int& value, int& cancel) {
    (void)value;
    (void)cancel;
    // The toolkit paints the owner-drawn button raised itself (its draw
    // request needs nothing more); the form's own events need nothing either.
    if (id == aboutid::kWebsite && msg == EZ_Click) {
        OpenWebsite();
    }
}
