// The registry of live forms: creation with its design call and loaded
// message, unloading, window size and position, icon, layers and the per-form
// user data.
#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>
#include <algorithm>

#include "ui/ez_internal.h"
#include "ui/ez_qt_access.h"

namespace ez {

namespace {

// Gives 0 when the form has no window or no menus, so a menu-less form is sized by its client area
// alone; otherwise it uses the height of the menu widget's size hint.
int menuBarHeight(Form* form) {
    if (!form->window || form->menus.empty())
        return 0;
    QWidget* bar = form->window->menuWidget();
    return bar ? bar->sizeHint().height() : 0;
}

// The width is kept and only the menu bar is added to the height. For example, a 400x300 client
// under a 22-pixel bar asks for a 400x322 window.
QSize windowSizeFor(Form* form, QSize client) {
    return QSize(client.width(), client.height() + menuBarHeight(form));
}

// Only forms with 'Z' stay resizable. The others get a fixed size, so the user cannot drag them,
// and a later call replaces that fixed size.
void setClientSize(Form* form, QSize client) {
    const QSize total = windowSizeFor(form, client);
    if (form->resizable)
        form->window->resize(total);
    else
        form->window->setFixedSize(total);
}

// Converts at the form's current zoom, so once fitToScreen has lowered the zoom, the same width
// and height give a smaller client.
QSize unitSizeToPixels(const Form* form, double width, double height) {
    const double zoom = form->zoom;
    return QSize(toPixels(width, Qt::Horizontal, zoom), toPixels(height, Qt::Vertical, zoom));
}

// The screen a form opens on: its parent's when that is shown, else the
// primary screen.
QScreen* screenFor(const std::string& parent) {
    // The parent is looked up by name. An unknown, hidden or screenless parent falls back to the
    // primary screen.
    Form* owner = findForm(parent);
    if (owner && owner->window && owner->window->isVisible() && owner->window->screen())
        return owner->window->screen();
    return QGuiApplication::primaryScreen();
}

// The work area of a screen: without its panels and docks.
QRect workAreaOf(const QScreen* screen) {
    // With no screen at all, a fixed 1280 by 900 rectangle at the origin is used.
    return screen ? screen->availableGeometry() : QRect(0, 0, 1280, 900);
}

// Forms without a parent open on the primary screen.
QRect workArea() {
    return workAreaOf(QGuiApplication::primaryScreen());
}

// The room the window manager's frame takes around a window: that of a shown
// form when the window manager has framed one, else a caption bar's height.
QMargins frameAllowance() {
    // The first shown window whose frame geometry differs from its geometry is measured, and the
    // difference on each side is that side's margin; the map's order decides which form that is.
    for (const auto& [name, form] : state().forms) {
        const QWidget* window = form->window;
        if (!window || !window->isVisible())
            continue;
        const QRect frame = window->frameGeometry();
        const QRect inner = window->geometry();
        if (frame != inner)
            return QMargins(inner.left() - frame.left(), inner.top() - frame.top(),
                            frame.right() - inner.right(), frame.bottom() - inner.bottom());
    }
    // Before any form is framed, such as for the first form, only the style's title-bar height is
    // reserved, at the top.
    return QMargins(0, QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight), 0, 0);
}

// A form that would be larger than the work area, frame and menu bar
// included, is drawn smaller as a whole until it fits.
void fitToScreen(Form* form, double width, double height, const QRect& area) {
    const QMargins frame = frameAllowance();
    const double roomWidth = area.width() - frame.left() - frame.right();
    // For example, an area 1000 high with a 30-pixel frame top and a 20-pixel menu bar leaves 950
    // pixels.
    const double roomHeight = area.height() - frame.top() - frame.bottom() - menuBarHeight(form);
    const QSize client = unitSizeToPixels(form, width, height);
    // An empty client would divide by zero below.
    if (client.width() <= 0 || client.height() <= 0)
        return;
    // Continuing the example, a client 1200 high at zoom 1 gives min(1, ..., 950/1200) ≈ 0.79. The
    // 1.0 bound means a form is never drawn larger.
    const double zoom =
        std::min({1.0, roomWidth / client.width(), roomHeight / client.height()}) * form->zoom;
    // A negative result, from an area smaller than its frame, is not applied.
    if (zoom < form->zoom && zoom > 0)
        zoomForm(form, zoom);
    // The zoom is read back from the window, so later unit conversions use whatever zoom the
    // window really has.
    form->zoom = zoomOf(form->window);
}

void placeWindow(Form* form, const QRect& area, double col, double row, const std::string& props) {
    const QSize total = form->window->size();
    // Centring applies only when col and row are both 0. For example, a 400x300 window in a
    // 1000x800 area at the origin: the centre (499,399) minus (200,150) puts it at (299,249).
    if (hasProp(props, 'C') && col == 0 && row == 0) {
        form->window->move(area.center() - QPoint(total.width() / 2, total.height() / 2));
        return;
    }
    // Otherwise the window goes at an offset from the area's top-left, converted at the form's
    // zoom, so a shrunk form's offset shrinks too.
    form->window->move(area.topLeft() + QPoint(toPixels(col, Qt::Horizontal, form->zoom),
                                               toPixels(row, Qt::Vertical, form->zoom)));
}

// Moves a shown window, frame and all, back within the work area.
void keepOnScreen(Form* form, const QRect& area) {
    // Called only after show() in EZ_FORM, so the frame geometry includes the window manager's
    // frame.
    const QRect frame = form->window->frameGeometry();
    int dx = 0;
    int dy = 0;
    // Right and bottom are corrected first, then left and top may override them. A window larger
    // than the area therefore ends with its frame's top-left at the area's top-left. For example,
    // frame right 1350 against area right 1279 gives dx = -71.
    if (frame.right() > area.right())
        dx = area.right() - frame.right();
    if (frame.left() + dx < area.left())
        dx = area.left() - frame.left();
    if (frame.bottom() > area.bottom())
        dy = area.bottom() - frame.bottom();
    if (frame.top() + dy < area.top())
        dy = area.top() - frame.top();
    if (dx != 0 || dy != 0)
        form->window->move(form->window->pos() + QPoint(dx, dy));
}

Qt::WindowFlags windowFlagsFor(const std::string& props) {
    // Each form gets a title, a system menu and a close button, and CustomizeWindowHint limits the
    // buttons to the ones listed. 'Z', which also makes the form resizable, adds minimize and
    // maximize; 'M' adds minimize alone.
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (hasProp(props, 'Z'))
        flags |= Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint;
    if (hasProp(props, 'M'))
        flags |= Qt::WindowMinimizeButtonHint;
    return flags;
}

void applyPendingMenus(Form* form) {
    State& st = state();
    std::vector<PendingMenuItem> pending;
    // The shared queue is emptied before any item is added, so each queued item goes to this form
    // once.
    pending.swap(st.pendingMenus);
    for (const PendingMenuItem& item : pending)
        addMenuItem(form, item.parentId, item.id, item.caption);
}

}  // namespace

// The window keeps only the serial and looks its form up each time, so it finds nothing once the
// form has left the registry.
FormWindow::FormWindow(int serial) : serial_(serial) {}

void FormWindow::closeEvent(QCloseEvent* event) {
    // Qt's close is always refused here; requestClose decides, and a close it allows goes through
    // unloadForm.
    event->ignore();
    if (Form* form = formBySerial(serial_))
        requestClose(form);
}

// Returns true only when the form is gone afterwards. The closing flag keeps a second request from
// starting while the EZ_Close handler runs.
bool requestClose(Form* form) {
    if (form->closing)
        return false;
    const int serial = form->serial;
    form->closing = true;
    const int cancel = deliver(form, 0, EZ_Close, 0);
    // The handler may have unloaded the form, so the old pointer is not used again.
    form = formBySerial(serial);
    if (!form)
        return true;  // the handler unloaded it
    // A nonzero answer from the handler cancels the close and clears the flag, so the form can be
    // closed later.
    if (cancel != 0) {
        form->closing = false;
        return false;
    }
    // False, because EZ_Close has already been delivered.
    unloadForm(form, false);
    return formBySerial(serial) == nullptr;
}

ClientArea::ClientArea(int serial, QWidget* parent) : QWidget(parent), serial_(serial) {}

void ClientArea::resizeEvent(QResizeEvent* event) {
    // Bars are docked on every resize, but EZ_Size goes out only after EZ_Loaded and not while
    // closing, so sizing inside EZ_FORM sends no size events.
    QWidget::resizeEvent(event);
    Form* form = formBySerial(serial_);
    if (!form)
        return;
    dockBars(form);
    if (form->loaded && !form->closing)
        deliver(form, 0, EZ_Size, 0);
}

Form* findForm(const QString& name) {
    State& st = state();
    // The registry is keyed by name; the std::string overload converts through qs first.
    auto it = st.forms.find(name);
    return it == st.forms.end() ? nullptr : it->second.get();
}

Form* findForm(const std::string& name) {
    return findForm(qs(name));
}

// A linear scan, because the registry is keyed by name and not by serial.
Form* formBySerial(int serial) {
    for (auto& [name, form] : state().forms) {
        if (form->serial == serial)
            return form.get();
    }
    return nullptr;
}

// An entry without a widget counts as no control, and a null form gives nullptr.
Control* findControl(Form* form, int id) {
    if (!form)
        return nullptr;
    auto it = form->controls.find(id);
    if (it == form->controls.end() || !it->second.widget)
        return nullptr;
    return &it->second;
}

Control* findControl(const std::string& form, int id) {
    return findControl(findForm(form), id);
}

QWidget* formParentWidget(const std::string& form) {
    Form* f = findForm(form);
    // Only a shown window is offered as a parent; a hidden or unknown form gives nullptr.
    if (f && f->window && f->window->isVisible())
        return f->window;
    return nullptr;
}

// Steps in order: an optional EZ_Close, whose answer is ignored unlike in requestClose, then
// EZ_FreeNow, then removal. After each handler the form is found again by serial, because the
// handler may have unloaded it.
void unloadForm(Form* form, bool deliverClose) {
    State& st = state();
    const int serial = form->serial;
    // A form already closing has an EZ_Close under way, so it is not sent again.
    if (deliverClose && !form->closing) {
        form->closing = true;
        deliver(form, 0, EZ_Close, 0);
        form = formBySerial(serial);
        if (!form)
            return;
    }
    if (form->freeing)
        return;  // already going: an unload from the release handler changes nothing
    form->closing = true;
    form->freeing = true;
    deliver(form, 0, EZ_FreeNow, 0);
    form = formBySerial(serial);
    if (!form)
        return;
    const bool wasMain = form->name == "MAIN";
    // Taken out of the registry first: whatever the window still reports
    // while it goes (focus, hide) finds no form and is dropped.
    auto node = st.forms.extract(form->name);
    // The extracted node owns the Form until this function returns, so form stays usable below.
    if (st.designing == form)
        st.designing = nullptr;
    if (st.controlListForm == form->name)
        st.controlList.clear();
    // Through a QPointer, a window already destroyed reads as null.
    QPointer<FormWindow> window = form->window;
    if (window) {
        window->hide();
        window->deleteLater();
    }
    // Unloading MAIN or the last form ends the event loop with code 0.
    if (wasMain || st.forms.empty())
        QCoreApplication::exit(0);
}

void destroyAllForms() {
    State& st = state();
    // The map is moved out, so the registry is empty before any window is hidden. No EZ_Close or
    // EZ_FreeNow is sent. The Forms are freed when the map leaves scope, and the windows later
    // through deleteLater.
    auto forms = std::move(st.forms);
    st.forms.clear();
    st.designing = nullptr;
    for (auto& [name, form] : forms) {
        if (form->window) {
            form->window->hide();
            form->window->deleteLater();
        }
    }
}

bool shownOnLayer(const Form* form, const Control& control) {
    // Layer 0 is always shown, and a negative shownLayer shows every layer. For example, with
    // shownLayer 2, layers 0 and 2 show and layer 1 hides.
    return control.layer == 0 || form->shownLayer < 0 || control.layer == form->shownLayer;
}

void applyLayers(Form* form) {
    // Hiding the control that has the focus would hand the focus on to the next
    // control, and so along every control being hidden, each reporting that it
    // gained and lost it. The control leaves the focus once, here, instead.
    if (QWidget* focused = QApplication::focusWidget()) {
        // Kept because clearFocus can run a lost-focus handler.
        const int serial = form->serial;
        for (auto& [id, control] : form->controls) {
            if (control.widget && !shownOnLayer(form, control) &&
                (control.widget == focused || control.widget->isAncestorOf(focused))) {
                focused->clearFocus();
                break;
            }
        }
        // The lost-focus handler may have unloaded the form.
        form = formBySerial(serial);
        if (!form)
            return;
    }
    // Every control's visibility is set again, so switching layers also shows controls hidden
    // before.
    for (auto& [id, control] : form->controls) {
        if (control.widget)
            control.widget->setVisible(shownOnLayer(form, control));
    }
}

}  // namespace ez

using namespace ez;

void EZ_FORM(const std::string& name, const std::string& parent, const std::string& caption,
             double col, double row, double width, double height, const std::string& props) {
    // Every form is a top-level window of its own; it opens on its parent's screen.
    State& st = state();
    const QString qname = qs(name);
    // A form already open is only raised and activated; the new caption, size, position and props
    // are ignored.
    if (Form* existing = findForm(qname)) {
        if (existing->window) {
            existing->window->raise();
            existing->window->activateWindow();
        }
        return;
    }
    auto owned = std::make_unique<Form>();
    Form* form = owned.get();
    form->serial = st.nextSerial++;
    form->name = qname;
    form->resizable = hasProp(props, 'Z');
    // The window and client area get the serial, not the Form pointer, and look the form up each
    // time.
    form->window = new FormWindow(form->serial);
    form->window->setWindowFlags(windowFlagsFor(props));
    form->window->setWindowTitle(qs(caption));
    form->client = new ClientArea(form->serial, form->window);
    form->window->setCentralWidget(form->client);
    // Every form except MAIN closes on Escape.
    if (qname != "MAIN")
        closeOnEscape(form);
    if (st.background >= 0)
        applyColors(form->client, -1, st.background, true);
    const int serial = form->serial;
    // Registered before the design call, so findForm finds the new form from inside it.
    st.forms[qname] = std::move(owned);

    // The design target and layer are saved and restored around the design call, so a form created
    // from another form's design call hands control back to that form. New controls start on layer
    // 0.
    Form* outer = st.designing;
    const int outerLayer = st.layer;
    st.designing = form;
    st.layer = 0;
    applyPendingMenus(form);
    if (st.design)
        st.design(name);
    st.designing = outer;
    st.layer = outerLayer;

    form = formBySerial(serial);
    if (!form)
        return;  // unloaded while being designed
    // Looked up again after nameControls as well, since it too may let the form be unloaded.
    nameControls(form);
    form = formBySerial(serial);
    if (!form)
        return;
    const QRect area = workAreaOf(screenFor(parent));
    // Fitting comes first because it may lower the zoom that sizing and placing then use.
    // keepOnScreen comes after show() so the frame is known. loaded is set just before EZ_Loaded,
    // which turns on EZ_Size.
    fitToScreen(form, width, height, area);
    setClientSize(form, unitSizeToPixels(form, width, height));
    placeWindow(form, area, col, row, props);
    form->window->show();
    keepOnScreen(form, area);
    dockBars(form);
    form->loaded = true;
    deliver(form, 0, EZ_Loaded, 0);
    // The hook runs only if the EZ_Loaded handler left the form alive.
    if (st.formLoadedHook && formBySerial(serial))
        st.formLoadedHook(name);
}

void EZ_UNLOADFORM(const std::string& form) {
    if (Form* f = findForm(form))
        unloadForm(f, true);
}

bool EZ_CLOSEOTHERFORMS(const std::string& keep) {
    const QString kept = qs(keep);
    std::vector<int> serials;
    // Serials are collected first, because each close changes the map being walked. An unknown
    // keep name closes every form.
    for (const auto& [name, form] : state().forms) {
        if (name != kept)
            serials.push_back(form->serial);
    }
    for (int serial : serials) {
        Form* form = formBySerial(serial);
        // Stops at the first cancelled close and returns false; forms already closed stay closed.
        if (form && !requestClose(form))
            return false;
    }
    return true;
}

bool EZ_ISFORM(const std::string& form) {
    return findForm(form) != nullptr;
}

void EZ_MINIMIZEFORM(const std::string& form) {
    if (Form* f = findForm(form); f && f->window)
        f->window->showMinimized();
}

bool EZ_ISMINIMIZED(const std::string& form) {
    Form* f = findForm(form);
    return f && f->window && f->window->isMinimized();
}

void EZ_SETFORMMINMAX(const std::string& form, double minW, double minH, double maxW, double maxH) {
    Form* f = findForm(form);
    // Only resizable forms take limits, and the limits include the menu bar.
    if (!f || !f->window || !f->resizable)
        return;
    f->window->setMinimumSize(windowSizeFor(f, unitSizeToPixels(f, minW, minH)));
    const QSize most = windowSizeFor(f, unitSizeToPixels(f, maxW, maxH));
    // The maximum is capped at Qt's largest widget size, so a huge value stays within range.
    f->window->setMaximumSize(most.boundedTo(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)));
}

void EZ_SETFORMICON(const std::string& form, const std::string& iconName) {
    if (Form* f = findForm(form); f && f->window)
        f->window->setWindowIcon(iconByName(qs(iconName)));
}

void EZ_GETFORMPOS(const std::string& form, double& col, double& row) {
    // Unknown forms give 0,0. The origin is the client area's top-left on screen, converted
    // without the form's zoom.
    col = row = 0;
    Form* f = findForm(form);
    if (!f || !f->client)
        return;
    const QPoint origin = f->client->mapToGlobal(QPoint(0, 0));
    col = toUnits(origin.x(), Qt::Horizontal);
    row = toUnits(origin.y(), Qt::Vertical);
}

void EZ_GETSIZE(const std::string& form, double& width, double& height) {
    width = height = 0;
    Form* f = findForm(form);
    if (!f || !f->client)
        return;
    // Converted with the form's zoom, so a form shrunk to fit reads back in the units it was
    // created with.
    width = toUnits(f->client->width(), Qt::Horizontal, f->zoom);
    height = toUnits(f->client->height(), Qt::Vertical, f->zoom);
}

void EZ_RESIZEFORM(const std::string& form, double width, double height) {
    if (Form* f = findForm(form); f && f->window)
        setClientSize(f, unitSizeToPixels(f, width, height));
}

void EZ_GETSCREENSIZE(double& width, double& height) {
    // Always the primary screen's work area, whatever screen the forms are on.
    const QRect area = workArea();
    width = toUnits(area.width(), Qt::Horizontal);
    height = toUnits(area.height(), Qt::Vertical);
}

void EZ_SETLAYER(int layer) {
    // Negative layers are stored as 0.
    state().layer = std::max(0, layer);
}

void EZ_DISPLAYLAYER(const std::string& form, int layer) {
    if (Form* f = findForm(form)) {
        // Any value is accepted; a negative one shows all layers.
        f->shownLayer = layer;
        applyLayers(f);
    }
}

void EZ_SETUSERDATA(const std::string& form, int slot, long long value) {
    // Slots are map keys, so any int works; an unset slot reads back as 0.
    if (Form* f = findForm(form))
        f->userData[slot] = value;
}

long long EZ_GETUSERDATA(const std::string& form, int slot) {
    Form* f = findForm(form);
    if (!f)
        return 0;
    auto it = f->userData.find(slot);
    return it == f->userData.end() ? 0 : it->second;
}

void EZ_SETUSERSTRING(const std::string& form, int slot, const std::string& text) {
    if (Form* f = findForm(form))
        f->userStrings[slot] = text;
}

std::string EZ_GETUSERSTRING(const std::string& form, int slot) {
    Form* f = findForm(form);
    // An unknown form or slot gives an empty string.
    if (!f)
        return {};
    auto it = f->userStrings.find(slot);
    return it == f->userStrings.end() ? std::string() : it->second;
}

void EZ_SETREDRAWSTATE(const std::string& form, bool on) {
    // While off, the client is not repainted until the state is turned on again.
    if (Form* f = findForm(form); f && f->client)
        f->client->setUpdatesEnabled(on);
}

void EZ_REDRAWFORM(const std::string& form) {
    if (Form* f = findForm(form); f && f->client)
        f->client->update();
}

QWidget* ezFormWindow(const std::string& form) {
    Form* f = findForm(form);
    // data() of the QPointer, so a window that has been destroyed gives nullptr.
    return f ? f->window.data() : nullptr;
}
