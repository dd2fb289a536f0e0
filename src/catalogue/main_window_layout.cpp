// The controls of "MAIN", page by page, in creation order.
#include "base/app_context.h"
#include "base/ini_file.h"
#include "base/layout_scaling.h"
#include "base/numbers.h"
#include "catalogue/clipboard_notes.h"
#include "catalogue/detail_lists.h"
#include "catalogue/main_window.h"
#include "ui/ez.h"

namespace {
// Fonts of this window beyond the program-wide ones (6-9).
constexpr int kFontBody = 6;          // Verdana 10
// Ids 20-24 are defined by DefineWindowFonts below, while kFontBody and kFontStrong (6 and 7) come
// from the program-wide set and are only selected here.
constexpr int kFontStrong = 7;        // Verdana 10 bold
constexpr int kFontLabel9Bold = 20;   // Verdana 9 bold
constexpr int kFontLabel10Bold = 21;  // Verdana 10 bold
constexpr int kFontLabel8Bold = 22;   // Verdana 8 bold
constexpr int kFontHeader = 23;       // Verdana 10 bold italic
constexpr int kFontTip = 24;          // Verdana 10

// Must run before any Style call that names ids 20-24, which is why DesignMainWindow calls it
// first.
void DefineWindowFonts() {
    EZ_DEFFONT(kFontLabel9Bold, "Verdana", 9, "BV");
    EZ_DEFFONT(kFontLabel10Bold, "Verdana", 10, "BV");
    EZ_DEFFONT(kFontLabel8Bold, "Verdana", 8, "BV");
    EZ_DEFFONT(kFontHeader, "Verdana", 10, "IBV");
    EZ_DEFFONT(kFontTip, "Verdana", 10, "L+V");
}

// Colours and font for the next control; the defaults afterwards.
void Style(int foreground, int background, int font = kFontBody) {
    // A colour of -1 is what Plain passes for the defaults, so Style(-1, -1, font) changes only
    // the font.
    EZ_COLOR(foreground, background);
    EZ_USEFONT(font);
}
// Each page calls this after a styled control, so the next control does not inherit that control's
// colours or font.
void Plain() {
    Style(-1, -1);
}

// DesignMainWindow reads these once every page is built. Some come from the key-code loop in
// DesignDetailFields (185, 195, 200, 210, 215, 225), so changing that loop's id steps affects this
// list.
const int kTooltipIds[] = {100, 110, 112, 115, 137, 150, 160, 165, 170, 180, 185, 195, 200, 210,
                           215, 225, 256, 275, 285, 290, 295, 395, 414, 450, 455, 460, 515};

// A first argument of 0 makes a top-level menu (9000, 9100, 9200), and children name their
// parent's id. Ids need not follow the order of the calls: 9037 is added before 9030. 9040 and
// 9205 also get keys in DefineKeys.
void DesignMenus() {
    EZ_MENUITEM(0, 9000, "&File");
    EZ_MENUITEM(9000, 9005, "&Open Database");
    EZ_MENUITEM(9000, 9010, "&New Database");
    EZ_MENUITEM(9000, 9015, "-");
    EZ_MENUITEM(9000, 9020, "&Backup");
    EZ_MENUITEM(9000, 9022, "&Restore From Backup");
    EZ_MENUITEM(9000, 9025, "&Import");
    EZ_MENUITEM(9000, 9035, "Ex&port...");
    EZ_MENUITEM(9000, 9037, "Licen&ce Report...");
    EZ_MENUITEM(9000, 9030, "S&ync To Cloud");
    EZ_MENUITEM(9000, 9040, "&Lock");
    EZ_MENUITEM(9000, 9045, "-");
    EZ_MENUITEM(9000, 9050, "E&xit");
    EZ_MENUITEM(0, 9100, "Options");
    EZ_MENUITEM(9100, 9105, "Preferences");
    EZ_MENUITEM(0, 9200, "&Help");
    EZ_MENUITEM(9200, 9205, "&Help");
    EZ_MENUITEM(9200, 9210, "-");
    EZ_MENUITEM(9200, 9215, "&Check for Updates");
    EZ_MENUITEM(9200, 9220, "-");
    EZ_MENUITEM(9200, 9225, "&About");
}

// Layer 1 is the list page; DesignMainWindow displays it last, so it is the page shown on start.
void DesignListPage() {
    EZ_SETLAYER(1);
    Plain();
    EZ_COMBOBOX(100, 12.875, 5.125, 33, 26.0625, "", "AETV");
    // CreateMainWindow selects item 0 of the filter again after FillDetailLists, and that later
    // selection is the one that fills the list.
    EZ_SELECTITEM(kMainForm, 100, 0);
    EZ_TEXT(105, 71.875, 5.125, 29.875, 1.5, "", "EST");
    EZ_ICONBUTTON(110, 102.125, 5.125, 3.25, 1.5, "$sm_search", "T");
    EZ_ICONBUTTON(112, 105.375, 5.125, 3.25, 1.5, "$deletex", "T");
    Style(1, 15);
    EZ_LISTVIEW(115, 2.5, 7.9375, 106.125, 22.375,
                "Title{25}|Version{8}{R}|Category{20}|Registration Code{28}|Comments{22}",
                "-!#?MSTV");
    Style(8, 32, kFontTip);
    EZ_TEXT(132, 56.5, 0.625, 48, 3.25, "", "EM");
    EZ_FITTEXT(kMainForm, mainid::kTipBox);
    // Only the font changes here; Plain afterwards brings back kFontBody for the Search label.
    Style(-1, -1, kFontLabel10Bold);
    EZ_LABEL(120, 2.625, 5.25, 9.5, 1.0625, "Category:", "I");
    Plain();
    EZ_LABEL(125, 63.75, 5.25, 7.25, 1.0625, "Search:", "I");
    Style(41, 15);
    EZ_SHAPE(130, 2.875, 7.125, 105.25, 0.5625, "I");
    Plain();
}

// Layer 2 holds the detail page's inputs. Its labels and frames are added by DesignDetailLabels on
// the same layer.
void DesignDetailFields() {
    EZ_SETLAYER(2);
    Style(2, 15);
    EZ_TEXT(137, 4.25, 7.8125, 17.5, 1.4375, "", "EFT");
    Plain();
    EZ_TEXT(145, 32.75, 6.375, 20.375, 1.4375, "", "EST");
    EZ_COMBOBOX(150, 32.75, 7.8125, 20.375, 6.25, "", "AETV");
    EZ_SELECTITEM(kMainForm, 150, 0);
    EZ_TEXT(155, 57.25, 7.4375, 30.5, 1.4375, "", "EST");
    EZ_BUTTON(160, 87.875, 7.4375, 3, 1.4375, "...", "T");
    EZ_ICONBUTTON(165, 93.875, 6.8125, 3.125, 1.3125, "$sm_write_msg", "T");
    EZ_ICONBUTTON(170, 93.875, 8.375, 3.125, 1.3125, "$deletex", "T");
    EZ_TEXT(175, 27.125, 11.125, 75.625, 2.375, "", "EMSTV");
    EZ_ICONBUTTON(180, 103.125, 11.625, 2.75, 1.375, "$copy", "T");
    // Each key-code row takes three ids spaced by 5 from a base that steps by 15. Row 0 gets combo
    // 185, text 190 and copy button 195; row 1 gets 200, 205 and 210; row 2 gets 215, 220 and 225.
    // The next fixed id, 230, stays clear of these.
    const double keyRows[3] = {13.625, 15.1875, 16.75};
    for (int k = 0; k < 3; ++k) {
        const int base = 185 + 15 * k;
        EZ_COMBOBOX(base, 3.125, keyRows[k], 23.875, 6.25, "", "AETV");
        EZ_SELECTITEM(kMainForm, base, 0);
        EZ_TEXT(base + 5, 27.125, keyRows[k], 75.625, 1.5, "", "EST");
        EZ_ICONBUTTON(base + 10, 103.125, keyRows[k], 2.75, 1.375, "$copy", "T");
    }
    EZ_TEXT(230, 13.375, 21.3125, 13.875, 1.5, "", "EST");
    EZ_TEXT(235, 35, 21.3125, 18, 1.375, "", "EMSTV");
    EZ_TEXT(240, 13.375, 22.875, 13.875, 1.375, "", ">EST");
    EZ_COMBOBOX(245, 35, 22.75, 18, 6.75, "", "AETV");
    EZ_SELECTITEM(kMainForm, 245, 0);
    EZ_TEXT(250, 13.375, 24.3125, 39.625, 2.5625, "", "EMSTV");
    EZ_TEXT(255, 13.375, 26.9375, 37.5, 1.375, "", "EMSTV");
    EZ_ICONBUTTON(256, 50.75, 26.9375, 2.625, 1.375, "$globe", "T");
    EZ_CHECKBOX(260, 13.375, 28.5, 24.75, 1.25, "Subscription Expires on:", "T");
    EZ_DATETIME(265, 38.375, 28.5, 10.75, 1.375, "DT{MM/DD/YY}", "");
    EZ_TEXT(270, 67.75, 21.3125, 31.125, 2.9375, "", "EMSTV");
    EZ_ICONBUTTON(275, 99.375, 21.9375, 3.25, 1.4375, "$globe", "T");
    EZ_TEXT(280, 67.75, 24.4375, 31.125, 1.4375, "", "EST");
    EZ_BUTTON(285, 99.125, 24.4375, 3.25, 1.4375, "...", "T");
    EZ_ICONBUTTON(290, 67.75, 26.4375, 3.5, 1.6875, "$installed", "T");
    EZ_ICONBUTTON(295, 67.75, 28.4375, 3.5, 1.6875, "$deletex", "T");
    // The same header box at 53.875, 0.75 appears on the notes and asset layers as 416 and 480.
    Style(1, 22, kFontHeader);
    EZ_TEXT(300, 53.875, 0.75, 54.625, 1.625, "", "ERT");
    Plain();
}

// Sets no layer of its own, so its controls land on layer 2, left current by DesignDetailFields;
// calling it after another page's design would move them to that page.
void DesignDetailLabels() {
    Style(-1, -1, kFontStrong);
    EZ_LABEL(305, 4.5, 11.4375, 21.625, 1.4375, "Registration Key/Code:", "^I");
    Style(-1, -1, kFontLabel9Bold);
    EZ_LABEL(310, 4.125, 6.6875, 17, 1.25, "Installed On Device", "");
    Style(-1, -1, kFontLabel10Bold);
    EZ_LABEL(315, 24, 6.5, 8.125, 1.0625, "Version:", "");
    EZ_LABEL(320, 22.625, 8.0625, 9.5, 1.0625, "Category:", "I");
    Style(-1, -1, kFontLabel9Bold);
    EZ_LABEL(325, 7.75, 21.3125, 4.75, 1.1875, "Date:", "^I");
    EZ_LABEL(330, 28.125, 21.3125, 6.125, 1.1875, "Order#", "^I");
    EZ_LABEL(335, 4.875, 23, 7.625, 1.1875, "Amount:", "^I");
    EZ_LABEL(340, 6.375, 24.9375, 6.125, 1.1875, "Seller:", "^I");
    EZ_LABEL(345, 28.125, 22.75, 6.125, 1.1875, "Method", "^I");
    EZ_LABEL(350, 3.375, 26.9375, 9, 1.1875, "Website:", "^I");
    EZ_LABEL(355, 57, 21.75, 9.25, 2.0625, "Download|Web Page:", "I");
    Style(9, 15, kFontLabel9Bold);
    EZ_LABEL(360, 57, 24.5625, 10.25, 1.25, "Setup File:", "I");
    Style(4, 15, kFontLabel8Bold);
    EZ_LABEL(365, 71.75, 28.75, 32.875, 1.125, "Remove Setup Program", "IL");
    Style(1, 15, kFontLabel8Bold);
    EZ_LABEL(370, 71.75, 26.75, 32.75, 1.0625, "Extract and Run Setup Program", "IL");
    EZ_LABEL(375, 97.875, 7, 7.625, 1.125, "Retrieve", "IL");
    Style(4, 15, kFontLabel8Bold);
    EZ_LABEL(380, 97.875, 8.5625, 6.375, 1.0625, "Remove", "IL");
    Style(2, 32);
    // "&&" in captions yields a literal ampersand, since a single & marks a mnemonic as in the
    // menu captions.
    EZ_FRAME(385, 3.125, 19.375, 51.875, 11.1875, "Purchase Details", "^");
    Plain();
    EZ_FRAME(390, 3.125, 5.5625, 51.875, 4.4375, "", "");
    Style(2, 32);
    EZ_FRAME(395, 56, 5.5625, 49.875, 4.4375, "Store a Text Registration File", "^I");
    EZ_FRAME(400, 56, 19.375, 49.875, 11.1875, "Setup && Support Details", "^");
    Plain();
}

// Layer 3 holds the notes page, the third caption of the tab control.
void DesignNotesPage() {
    EZ_SETLAYER(3);
    Plain();
    EZ_RICHTEXT(410, 1.875, 4.8125, 98.625, 26.0625, "", "?@]AESTV");
    // Called right after the rich-text box 410 exists, so the box is there to be initialised.
    InitNotesBox("");
    EZ_TOOLBAR(412, 101.125, 5.125, 7.375, 16.625, "$toolbar{S}{T}",
               "B B B B B|S50B6{Date/Time|Select All|Cut|Copy|Paste|}", "?FNORTV24X24");
    Style(1, 22, kFontHeader);
    EZ_TEXT(416, 53.875, 0.75, 54.625, 1.625, "", "ERT");
    Plain();
}

// Layer 4 holds the asset list with the editing row below it and the three totals along the
// bottom.
void DesignAssetPage() {
    EZ_SETLAYER(4);
    Plain();
    EZ_LISTVIEW(420, 3.75, 5.8125, 102.875, 17.8125,
                "Copy#{8}|Asset ID{10}{C}|License Code{35}|Notes{35}|Assigned{12}{C}", "-#MSTV");
    EZ_TEXT(425, 3.75, 23.75, 8.25, 1.4375, "", ">ENST");
    EZ_COMBOBOX(430, 12, 23.6875, 10.375, 7.3125, "", "AETV");
    EZ_SELECTITEM(kMainForm, 430, 0);
    EZ_COMBOBOX(435, 22.375, 23.6875, 34.625, 7.0625, "", "AETV");
    EZ_SELECTITEM(kMainForm, 435, 0);
    EZ_TEXT(440, 57.125, 23.6875, 35.25, 3.125, "", "EMST");
    EZ_DATETIME(445, 92.5, 23.6875, 14.125, 1.5, "T{YEAR/MM/DD}", "");
    EZ_ICONBUTTON(450, 93.875, 25.6875, 3.125, 1.75, "$save-disk", "T");
    EZ_ICONBUTTON(455, 97.375, 25.6875, 3.125, 1.75, "$newy", "T");
    EZ_ICONBUTTON(460, 101.125, 25.6875, 3.125, 1.75, "$deletex", "T");
    EZ_TEXT(465, 26.625, 29.0625, 9.625, 1.375, "", "EST");
    EZ_TEXT(470, 63.25, 29.0625, 9.625, 1.375, "", "EST");
    EZ_TEXT(475, 95.125, 29.0625, 9.625, 1.375, "", "EST");
    EZ_TEXT(480, 53.875, 0.75, 54.625, 1.625, "", "ERT");
    EZ_SHAPE(485, 3.75, 28.4375, 102.875, 0.5625, "2I");
    EZ_LABEL(490, 3.625, 29.1875, 22, 1.3125, "Total Licenses Purchased:", "I");
    EZ_LABEL(495, 40, 29.1875, 22, 1.3125, "Total Licenses Assigned:", "I");
    EZ_LABEL(500, 77.125, 29.1875, 16.625, 1.3125, "Licenses Available:", "I");
}

// Layer 0 holds the controls outside the pages: the tab strip, the main toolbar and the status
// bar.
void DesignFrameControls() {
    EZ_SETLAYER(0);
    Plain();
    EZ_TAB(505, 1.5, 3.0625, 107.75, 28.0625,
           "Software Summary|Registration && Purchase Details|Notes", "!+T");
    // From the key comments in DefineKeys, Add is mainid::kToolbar + 2, Save is + 3 and Delete is
    // + 4, so the buttons follow the caption order Sync, Add, Save, Delete, Quick Entry.
    EZ_TOOLBAR(50, 0, 0, 0, 0, "$toolbar{S}{T}", "BBBBB|4012FO{Sync|Add|Save|Delete|Quick Entry|}",
               "-FNOT24X24");
    EZ_STATUSBAR(515, "", "");
}

// Keys of the window's commands: each presses the menu item or toolbar
// button of the command, so it runs with the same checks and questions.
void DefineKeys() {
    EZ_SETSHORTCUT(kMainForm, mainid::kToolbar + 2, "Ctrl+N");  // Add
    EZ_SETSHORTCUT(kMainForm, mainid::kToolbar + 3, "Ctrl+S");  // Save
    EZ_SETSHORTCUT(kMainForm, 9205, "F1");                      // Help
    EZ_SETSHORTCUT(kMainForm, mainid::kSearchText, "Ctrl+F");
    EZ_SETSHORTCUT(kMainForm, 9040, "Ctrl+L");  // File, Lock
    // Return in the search box and Delete in the licence list each click a control rather than
    // calling code, so Delete goes through the toolbar command's confirmation questions.
    EZ_SETKEYCLICK(kMainForm, mainid::kSearchText, "Return", mainid::kSearchButton);
    EZ_SETKEYCLICK(kMainForm, mainid::kLicenceList, "Delete", mainid::kToolbar + 4);
}
}  // namespace

// When the saved column and row add up to 0 (for example 0 and 0), the form gets "_C^Z"; any other
// place, such as column 12 and row 5, gets "H^Z".
void CreateMainWindow(const std::string& parent) {
    const WindowPlace place = MainWindowPlace();
    const std::string style = (place.col + place.row == 0) ? "_C^Z" : "H^Z";
    EZ_FORM(kMainForm, parent, App().programName, place.col, place.row, place.width, place.height,
            style);
    EZ_SETFORMICON(kMainForm, "$!PGM");
    EZ_SETFORMMINMAX(kMainForm, kMainMinWidth, kMainMinHeight, 999, 999);
    // The kCreated slot is set to 99 only after the form and its limits are set.
    EZ_SETUSERDATA(kMainForm, mainslot::kCreated, 99);
    FillDetailLists();
    // The filter starts on "{All}": its change event fills the list, once the
    // code lists it filters by are there.
    EZ_SELECTITEM(kMainForm, mainid::kCategoryFilter, 0);
}

// Order matters: fonts must be defined before the pages use them, the labels must follow the
// fields to share layer 2, and keys and tooltips must come after the controls they name.
void DesignMainWindow() {
    DefineWindowFonts();
    DesignMenus();
    DesignListPage();
    DesignDetailFields();
    DesignDetailLabels();
    DesignNotesPage();
    DesignAssetPage();
    DesignFrameControls();
    DefineKeys();
    for (int id : kTooltipIds) {
        EZ_ADDTOOLTIP(kMainForm, id);
    }
    // Called last, after DesignFrameControls left layer 0 current, so the window opens on the list
    // page.
    EZ_DISPLAYLAYER(kMainForm, 1);
}
