// Private to the toolkit layer: the registry of live forms, the design state,
// event delivery and the helpers the ez_*.cpp files share.
#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QMainWindow>
#include <QModelIndex>
#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ui/ez.h"
#include "ui/ez_dialogs.h"

class QAction;
class QMenu;
class QAbstractButton;
class QTreeView;

namespace ez {

// ------------------------------------------------------------------ text

inline QString qs(const std::string& s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}
inline std::string ss(const QString& s) {
    const QByteArray b = s.toUtf8();
    return std::string(b.constData(), size_t(b.size()));
}
inline bool hasProp(const std::string& props, char letter) {
    return props.find(letter) != std::string::npos;
}
// "&&" -> "&", a single "&" (a mnemonic marker) is dropped.
QString withoutMnemonics(const QString& text);

// ----------------------------------------------------------------- units

struct Form;

// Character units <-> pixels; the only conversion in the layer (ez_units.cpp).
// `zoom` is the share of its size a form is drawn at (below 1 when the form
// was shrunk to fit its screen).
double unitSize(Qt::Orientation o);
int toPixels(double units, Qt::Orientation o, double zoom = 1.0);
double toUnits(int pixels, Qt::Orientation o, double zoom = 1.0);
QRect toPixelRect(const QRectF& units, double zoom = 1.0);
QRectF toUnitRect(const QRect& pixels, double zoom = 1.0);
// The zoom of the form the widget belongs to (1 when it was not shrunk).
double zoomOf(const QWidget* widget);
// Draws the whole form at `zoom` of its size: its fonts, its controls' places
// and sizes, its lists' columns and its toolbars' pictures.
void zoomForm(Form* form, double zoom);

// ------------------------------------------------------------- registry

enum class Kind {
    Label,
    Text,
    Button,
    CheckBox,
    Option,
    Combo,
    ListView,
    Tab,
    Toolbar,
    StatusBar,
    Progress,
    RichText,
    DateTime,
    Frame,
    Shape,
};

struct Control {
    int id = 0;
    Kind kind = Kind::Label;
    QString className;  // the name the control list reports
    QPointer<QWidget> widget;
    int layer = 0;
    QRectF units;            // geometry as last placed, in character units
    bool docked = false;     // toolbar along the top or status bar along the bottom
    bool multiLine = false;  // text boxes
    QString rawText;         // text as the program set it (labels, frames, buttons)
    std::vector<QPointer<QAction>> toolActions;  // toolbar buttons 1..n
    std::vector<Qt::Alignment> columnAlign;      // list views
    int clickedRow = -1;  // list views: stored number of the last (right-)clicked row
};

class FormWindow;

struct Form {
    int serial = 0;
    QString name;
    QPointer<FormWindow> window;
    QPointer<QWidget> client;
    std::map<int, Control> controls;
    std::vector<int> order;  // creation order
    std::map<int, QPointer<QAction>> menuActions;
    std::map<int, QPointer<QMenu>> menus;
    std::map<int, long long> userData;
    std::map<int, std::string> userStrings;
    QString backgroundPicture;  // painted over the client area, scaled to it
    bool resizable = false;
    double zoom = 1.0;  // below 1: drawn smaller to fit its screen
    bool loaded = false;
    bool closing = false;
    bool freeing = false;  // its release message has been delivered
    int shownLayer = -1;   // -1: every layer shown
    int focusId = 0;
    std::set<int> tooltipIds;  // controls and toolbar buttons that raise EZ_ToolTip
};

// The top-level window of a form; the client area is its central widget.
class FormWindow : public QMainWindow {
  public:
    explicit FormWindow(int serial);
    int serial() const { return serial_; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    int serial_;
};

// The client area: re-docks bars and reports resizes.
class ClientArea : public QWidget {
  public:
    explicit ClientArea(int serial, QWidget* parent);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;  // the form's picture (ez_pictures.cpp)

  private:
    int serial_;
    QString picturePath_;  // the picture rendered at the client's size, kept
    QPixmap picture_;      // until the path or the size changes
};

struct PendingMenuItem {
    int parentId;
    int id;
    std::string caption;
};

struct State {
    EzFormDesignFn design = nullptr;
    EzFormEventsFn events = nullptr;
    std::map<QString, std::unique_ptr<Form>> forms;
    int nextSerial = 1;

    // Design context: the form being designed and what new controls take.
    Form* designing = nullptr;
    int layer = 0;
    int foreground = -1;
    int background = -1;
    int font = -1;
    std::vector<PendingMenuItem> pendingMenus;

    std::map<int, QFont> fonts;
    std::map<int, QColor> colors;
    QString tooltipText;
    QString lastTooltip;

    QString controlListForm;
    std::vector<int> controlList;

    QString appPath;
    QString imageFolder;
    std::function<void(const std::string&)> formLoadedHook;
};

State& state();

Form* findForm(const QString& name);
Form* findForm(const std::string& name);
Form* formBySerial(int serial);
Control* findControl(Form* form, int id);
Control* findControl(const std::string& form, int id);
// Toolbar button ids (toolbar id + k) as (toolbar control, k from 1).
Control* findToolbarOf(Form* form, int buttonId, int& index);

// Delivers one event to FormEvents; returns the cancel flag the handler left.
// Events of a form that is gone are dropped.
int deliver(int serial, int id, int msg, int value);
int deliver(Form* form, int id, int msg, int value);

// While one of these lives, widget signals raise nothing: the program's own
// changes raise their single change event explicitly.
class ProgramChange {
  public:
    ProgramChange();
    ~ProgramChange();
    ProgramChange(const ProgramChange&) = delete;
    ProgramChange& operator=(const ProgramChange&) = delete;
};
bool programChangeActive();

// ---------------------------------------------------------------- forms

void unloadForm(Form* form, bool deliverClose);
// The close box: the form's close message may refuse. True when the form is gone.
bool requestClose(Form* form);
void destroyAllForms();
void applyLayers(Form* form);
void dockBars(Form* form);
QWidget* formParentWidget(const std::string& form);
// Qt's print dialog over the form; false when cancelled.
bool qtPrintDialog(const std::string& form, const std::string& title, EzPrintChoice& choice);

// ------------------------------------------------------------- controls

// Registers a new control of the form being designed, places it and wires the
// events common to all kinds. Returns nullptr when no form is being designed.
Control* addControl(int id, Kind kind, const QString& className, QWidget* widget,
                    const QRectF& units);
void placeControl(Control& control);
void applyColors(QWidget* widget, int foreground, int background, bool fill);
QColor paletteColor(int number);
QFont fontNumber(int number);
void addMenuItem(Form* form, int parentId, int id, const std::string& caption);
void installControlFilter(QWidget* widget, int serial, int id);
// The widget that receives focus events for a control.
QWidget* focusTarget(Control& control);
// Moves the form's focus record and raises lose/gain focus events as a
// keyboard move between controls would.
void moveFocus(Form* form, int id);

// Gives every control of the form that has no name for assistive tools the
// name a sighted user reads for it (ez_access.cpp).
void nameControls(Form* form);

// --------------------------------------------------------------- keyboard
// The form closes on Escape as by its close box.
void closeOnEscape(Form* form);

// -------------------------------------------------------------- list view
// Selects the row alone and raises the right-click notification.
void listRightClick(Form* form, Control& control, int row);
// The status bar part (from 1) under a point of the bar, 0 outside every part.
int statusPartAt(QWidget* bar, const QPoint& pos);
// The widget showing a part (from 1) of a status bar, nullptr when none.
QWidget* statusPart(QWidget* bar, int part);
// The view of a list-view control with every added row shown; nullptr for
// other controls.
QTreeView* listView(Control* control);
// The first cell of a shown row; invalid when there is no such row.
QModelIndex listIndex(Control* control, int row);
void listClear(Control& control);

// -------------------------------------------------------------- clipboard
// Forgets a pending clear of a secret clipboard text (EZ_RESET).
void forgetSecretClipboard();

// ------------------------------------------------------------------ icons
QIcon iconByName(const QString& name);
QIcon iconForCaption(const QString& caption);

}  // namespace ez
