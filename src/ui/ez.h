// The toolkit layer: forms addressed by name, controls by numeric id, one event
// entry point. Every form is a real top-level window; positions and sizes are
// character units (see ez_units). Text crosses this interface as UTF-8.
//
// Nothing outside src/ui/ sees a Qt type.
#pragma once

#include <functional>
#include <string>
#include <vector>

// ---------------------------------------------------------------- entry points

using EzStartUpFn = void (*)();
using EzFormDesignFn = void (*)(const std::string& form);
// value is passed by reference, so a handler may hand a value back (message 800).
using EzFormEventsFn = void (*)(const std::string& form, int id, int msg, int& value, int& cancel);

// Creates the application, calls startUp once, then runs the event loop until
// the form "MAIN" is unloaded (or no form is left). Returns the exit code.
int EZ_GUIRUN(EzStartUpFn startUp, EzFormDesignFn design, EzFormEventsFn events, int argc,
              char** argv);

// For tests: creates the application object (no loop) and installs the two
// routing entry points. Safe to call more than once.
void EZ_INITAPP(int argc, char** argv);
void EZ_SETENTRYPOINTS(EzFormDesignFn design, EzFormEventsFn events);
// Unloads every form and forgets fonts, colours, layers and slots.
void EZ_RESET();

// ----------------------------------------------------------- message numbers

enum EzMessage : int {
    EZ_Close = 0,
    EZ_Click = 1,
    EZ_DClick = 2,
    EZ_Focus = 3,
    EZ_KillFocus = 4,
    EZ_Change = 6,
    EZ_ToolTip = 8,
    EZ_Notify = 10,
    EZ_Loaded = 87,
    EZ_FreeNow = 88,
    EZ_Subclass = 99,
    EZ_Size = 102,
    EZ_Hotkey = 130,
    EZ_OwnerDraw = 300,
    EZ_EraseBG = 320,
    EZ_SelValues = 800,
    EZ_ItemClick = 910,
};
// Notification codes carried in the value of EZ_Notify.
enum EzNotifyCode : int {
    EZ_NotifyRightClick = 5,
    EZ_NotifyTextChanged = 6,
};

// -------------------------------------------------------------------- forms

// Creates a form, calls FormDesign(name), shows it and then delivers its loaded
// message (87). Properties: "C" centred (with column/row 0), "_C" centred too,
// "Z" resizable, "M" minimise box, "T" tool-like caption; others are ignored.
void EZ_FORM(const std::string& name, const std::string& parent, const std::string& caption,
             double col, double row, double width, double height, const std::string& props);
// Delivers the close message (0) and then destroys the form. Unloading "MAIN"
// ends the event loop.
void EZ_UNLOADFORM(const std::string& form);
// Asks every open form but `keep` to close as its close box does, in turn:
// each may refuse in its close message. True when all of them are gone; the
// first refusal stops the asking.
bool EZ_CLOSEOTHERFORMS(const std::string& keep);
bool EZ_ISFORM(const std::string& form);
void EZ_DOEVENTS(int count);
void EZ_MINIMIZEFORM(const std::string& form);
bool EZ_ISMINIMIZED(const std::string& form);
void EZ_SETFORMMINMAX(const std::string& form, double minW, double minH, double maxW, double maxH);
void EZ_SETFORMICON(const std::string& form, const std::string& iconName);
// The form's own client position and size in character units.
void EZ_GETFORMPOS(const std::string& form, double& col, double& row);
void EZ_GETSIZE(const std::string& form, double& width, double& height);
void EZ_RESIZEFORM(const std::string& form, double width, double height);
// The work area of the screen that forms open on, in character units.
void EZ_GETSCREENSIZE(double& width, double& height);
// The program folder, with trailing separator; tests may point it elsewhere.
std::string EZ_APPPATH();
void EZ_SETAPPPATH(const std::string& folder);

// -------------------------------------------------- fonts, colours, layers

// Properties of a font: "B" bold, "I" italic, "U" underline; others ignored.
void EZ_DEFFONT(int number, const std::string& face, double points, const std::string& props);
void EZ_DEFCOLORL(int number, int r, int g, int b);
// Defines colour `number` as the platform's system colour `systemIndex`.
void EZ_DEFSYSCOLOR(int number, int systemIndex);
// Colours and font used by the controls created after these calls; -1 = default.
void EZ_COLOR(int foreground, int background);
void EZ_USEFONT(int number);
void EZ_SETLAYER(int layer);
void EZ_DISPLAYLAYER(const std::string& form, int layer);
void EZ_SETIMAGEFOLDER(const std::string& folder);
// Paints the form's client area with a picture, stretched to it: "$name" is a
// picture compiled into the program, anything else a file (absolute, or in the
// image folder). The picture lives as long as the form; "" removes it. A
// picture that cannot be loaded leaves the form's own colour.
void EZ_SETFORMPICTURE(const std::string& form, const std::string& picture);

// ----------------------------------------------------------------- controls
// All creators act on the form being designed. Positions: column, row, width,
// height in character units.

// Label. Properties: "C" centred, ">" right-aligned; "|" starts a new line.
void EZ_LABEL(int id, double col, double row, double w, double h, const std::string& text,
              const std::string& props);
// Text box. Properties: "M" multi-line, "*" masked, ">" right-aligned,
// "D" created disabled.
void EZ_TEXT(int id, double col, double row, double w, double h, const std::string& text,
             const std::string& props);
void EZ_BUTTON(int id, double col, double row, double w, double h, const std::string& text,
               const std::string& props);
// Owner-drawn button: the toolkit paints it as a raised three-dimensional button.
void EZ_ODBUTTON(int id, double col, double row, double w, double h, const std::string& text,
                 const std::string& props);
void EZ_ICONBUTTON(int id, double col, double row, double w, double h, const std::string& iconName,
                   const std::string& props);
void EZ_CHECKBOX(int id, double col, double row, double w, double h, const std::string& text,
                 const std::string& props);
void EZ_OPTION(int id, double col, double row, double w, double h, const std::string& text,
               const std::string& props);
// Drop-down list; with "E" in the properties the entry is editable. The height
// is that of the opened list; the closed box is one line high.
void EZ_COMBOBOX(int id, double col, double row, double w, double h, const std::string& items,
                 const std::string& props);
// Columns from a format such as "Title{25}|Version{8}{R}|Notes{20}{C}".
void EZ_LISTVIEW(int id, double col, double row, double w, double h, const std::string& columns,
                 const std::string& props);
// Tabs from "A|B|C"; "&&" shows one ampersand.
void EZ_TAB(int id, double col, double row, double w, double h, const std::string& tabs,
            const std::string& props);
// Button definition "BBBBB|4012FO{Sync|Add|Save|Delete|Quick Entry|}": one
// letter per button ("B" button, " " separator) before the bar, captions in
// braces. Button k (from 1) is reported as control id + k. A toolbar placed with
// width 0 is docked at the top of the form.
void EZ_TOOLBAR(int id, double col, double row, double w, double h, const std::string& strip,
                const std::string& buttons, const std::string& props);
void EZ_STATUSBAR(int id, const std::string& text, const std::string& props);
void EZ_PROGRESSBAR(int id, double col, double row, double w, double h, const std::string& props);
void EZ_RICHTEXT(int id, double col, double row, double w, double h, const std::string& text,
                 const std::string& props);
// Format "DT{MM/DD/YY}" or "T{YEAR/MM/DD}".
void EZ_DATETIME(int id, double col, double row, double w, double h, const std::string& format,
                 const std::string& props);
void EZ_FRAME(int id, double col, double row, double w, double h, const std::string& text,
              const std::string& props);
void EZ_SHAPE(int id, double col, double row, double w, double h, const std::string& props);

// The keyboard; keys written as "Ctrl+N", "Delete", "F1", "Return".
// A menu item or toolbar button: the keys press it anywhere in its form (the
// menu and the button's tip show them). Any other control: the keys raise
// EZ_Hotkey (130) for it. Forms other than "MAIN" close on Escape as by their
// close box; Return on a list view's current row raises its item click.
void EZ_SETSHORTCUT(const std::string& form, int id, const std::string& keys);
// While the focus is in control `scopeId`, the keys click `targetId` (a button,
// a toolbar button or a menu item) as the mouse would.
void EZ_SETKEYCLICK(const std::string& form, int scopeId, const std::string& keys, int targetId);

// Menus of the form being designed. parentId 0 = the menu bar; "-" is a separator.
void EZ_MENUITEM(int parentId, int id, const std::string& caption);

// ------------------------------------------------------------ text and state

void EZ_SETTEXT(const std::string& form, int id, const std::string& text);  // id 0 = caption
// A control's text in colour 0xRRGGBB (-1: its own) with a tooltip shown when
// the pointer rests on it ("" for none); kept until changed again.
void EZ_SETTEXTLOOK(const std::string& form, int id, long rgb, const std::string& tip);
long EZ_GETTEXTCOLOR(const std::string& form, int id);  // -1: its own
std::string EZ_GETTEXTTIP(const std::string& form, int id);
// A multi-line text box that shows its whole text: no scroll bar; when the text
// needs more room, it is drawn in a smaller face (not below 7 points). It takes
// the focus from a click, not from Tab.
void EZ_FITTEXT(const std::string& form, int id);
std::string EZ_GETTEXT(const std::string& form, int id);
void EZ_SETSBPARTS(const std::string& form, int id, int count, const std::string& percents);
void EZ_SETSBTEXT(const std::string& form, int id, int part, const std::string& text);
std::string EZ_GETSBTEXT(const std::string& form, int id, int part);
void EZ_SELTAB(const std::string& form, int id, int tab);  // tab from 1
int EZ_GETTAB(const std::string& form, int id);
// Replaces the tabs of a tab control ("A|B|C"). The current tab is kept when it
// is still there; otherwise tab 1 is selected, with its change event.
void EZ_SETTABS(const std::string& form, int id, const std::string& tabs);
void EZ_CLEAR(const std::string& form, int id);   // empties a list, combo, text or rich text
void EZ_ENABLE(const std::string& form, int id);  // id 0 = the whole form
void EZ_DISABLE(const std::string& form, int id);
bool EZ_ISENABLED(const std::string& form, int id);
bool EZ_ISVISIBLE(const std::string& form, int id);
void EZ_SETREADONLY(const std::string& form, int id, bool readOnly);
void EZ_SETCHECK(const std::string& form, int id, bool checked);
bool EZ_GETCHECK(const std::string& form, int id);
void EZ_FOCUS(const std::string& form, int id);
int EZ_GETFOCUS(const std::string& form);  // id of the control with the focus, or 0
void EZ_SETPROGRESS(const std::string& form, int id, int percent);

// Date controls: "YYYYMMDD"; an empty or invalid text leaves the date unchanged.
void EZ_SETDATE(const std::string& form, int id, const std::string& ymd);
std::string EZ_GETDATE(const std::string& form, int id);

// Combo boxes; indexes from 0, -1 = none.
void EZ_ADDITEM(const std::string& form, int id, const std::string& text);
void EZ_SELECTITEM(const std::string& form, int id, int index);
int EZ_GETSELECTED(const std::string& form, int id);
int EZ_FINDITEM(const std::string& form, int id, const std::string& text);  // exact, any case
int EZ_GETITEMCOUNT(const std::string& form, int id);
std::string EZ_GETITEMTEXT(const std::string& form, int id, int index);

// List views; rows and columns from 0. Each row carries a hidden number.
int EZ_LVADDROW(const std::string& form, int id, const std::vector<std::string>& cells,
                long long hidden);
int EZ_LVROWCOUNT(const std::string& form, int id);
int EZ_LVCOLCOUNT(const std::string& form, int id);
std::string EZ_LVGETCELL(const std::string& form, int id, int row, int col);
long long EZ_LVGETHIDDEN(const std::string& form, int id, int row);
// Selecting a row also makes it the current one (where the keyboard acts).
void EZ_LVSELECT(const std::string& form, int id, int row, bool selected);
// The first shown row whose hidden number is `hidden`, or -1.
int EZ_LVFINDHIDDEN(const std::string& form, int id, long long hidden);
// First selected row after `after` (-1 to start), or -1.
int EZ_LVNEXTSELECTED(const std::string& form, int id, int after);
// Sorts by a column as text without regard to case; descending when dir = 1.
void EZ_LVSORT(const std::string& form, int id, int col, int dir);
void EZ_LVENSUREVISIBLE(const std::string& form, int id, int row);
// Row of the list's last item click or right-click, -1 when none.
int EZ_LVCLICKEDROW(const std::string& form, int id);
// Marks a row: its text in colour 0xRRGGBB (-1: the list's own), chosen for a
// light background and lightened on a dark one so it stays readable, and a
// tooltip shown over any of its cells above the cell's own text ("" for none).
// The mark stays with the row through sorting, until the list is cleared.
void EZ_LVSETROWLOOK(const std::string& form, int id, int row, long rgb, const std::string& tip);
// The colour a row's text is drawn in (0xRRGGBB), -1 for the list's own.
long EZ_LVGETROWCOLOR(const std::string& form, int id, int row);
// The tooltip shown when the pointer rests on a cell.
std::string EZ_LVGETCELLTIP(const std::string& form, int id, int row, int col);

// Rich-text boxes (plain text content).
void EZ_RTSELECT(const std::string& form, int id, int start, int end);
void EZ_RTGETSEL(const std::string& form, int id, int& start, int& end);
// The selected text, lines separated by "\n"; empty when nothing is selected.
std::string EZ_RTGETSELTEXT(const std::string& form, int id);
void EZ_RTREPLACESEL(const std::string& form, int id, const std::string& text);
void EZ_RTSELECTALL(const std::string& form, int id);
void EZ_RTCUT(const std::string& form, int id);
void EZ_RTCOPY(const std::string& form, int id);
void EZ_RTPASTE(const std::string& form, int id);

// Per-form user-data slots (numbers) and user strings.
void EZ_SETUSERDATA(const std::string& form, int slot, long long value);
long long EZ_GETUSERDATA(const std::string& form, int slot);
void EZ_SETUSERSTRING(const std::string& form, int slot, const std::string& text);
std::string EZ_GETUSERSTRING(const std::string& form, int slot);

// Tooltips: registered controls raise EZ_ToolTip when the pointer rests on them;
// the handler answers with EZ_SETTOOLTIP.
void EZ_ADDTOOLTIP(const std::string& form, int id);
void EZ_SETTOOLTIP(const std::string& text);

// Clipboard text.
void EZ_SETCLIPBOARD(const std::string& text);
std::string EZ_GETCLIPBOARD();
// Puts a secret text (a password, a registration code) on the clipboard, marked
// so that clipboard managers neither keep nor show it, and empties the clipboard
// after clearAfterMs milliseconds when it still holds that text. The windows
// need not do anything meanwhile; a later secret copy replaces the pending clear.
void EZ_SETCLIPBOARDSECRET(const std::string& text, int clearAfterMs);
// Empties the clipboard when it holds a secret text put there by the program.
void EZ_CLEARCLIPBOARDSECRET();

// ------------------------------------------------------------- the lock

// Hides every shown form but `keep` (their controls keep what they hold), and
// shows them again.
void EZ_HIDEFORMS(const std::string& keep);
void EZ_SHOWHIDDENFORMS();
bool EZ_ISFORMSHOWN(const std::string& form);
// Calls `handler` after `idleMs` milliseconds without a key press, click or
// mouse move in the program, and again after each further idle period;
// 0 or no handler turns it off.
void EZ_SETIDLEHANDLER(int idleMs, std::function<void()> handler);

// ------------------------------------------------------- layout (scaling)

void EZ_STARTCLIST(const std::string& form);
int EZ_GETCLISTCOUNT();
int EZ_GETCLISTID(int index);             // index from 1
std::string EZ_GETCLISTCLASS(int index);  // "LABEL", "TEXT", "COMBOBOX", ...
void EZ_ENDCLIST();
void EZ_GETSIZEC(const std::string& form, int id, double& col, double& row, double& w, double& h);
void EZ_RESIZEC(const std::string& form, int id, double col, double row, double w, double h);
void EZ_SETREDRAWSTATE(const std::string& form, bool on);
void EZ_REDRAWFORM(const std::string& form);
