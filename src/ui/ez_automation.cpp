// Acting as the user: each call drives the real widget, so the same wiring
// from widget to event runs as for a person at the screen.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QFocusEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeView>

#include "ui/ez_automation.h"
#include "ui/ez_internal.h"

namespace ez {

namespace {

template <typename W>
W* as(Control* c) {
    // Null for a null control, and also when its widget is not of type W.
    return c ? qobject_cast<W*>(c->widget.data()) : nullptr;
}

// What a person can reach: a control that is shown (its page too) and enabled,
// on a form that is enabled.
bool reachable(Control* c) {
    // isEnabled is false when any ancestor is disabled, which covers a disabled form; isVisibleTo
    // is false for a control on a hidden tab page, even before the window is shown.
    if (!c || !c->widget || !c->widget->isEnabled())
        return false;
    QWidget* window = c->widget->window();
    return window && c->widget->isVisibleTo(window);
}

// Types other than the three text boxes count as editable; EZ_SIMTYPE then decides by their widget
// type.
bool editable(Control* c) {
    if (auto* line = as<QLineEdit>(c))
        return !line->isReadOnly();
    if (auto* multi = as<QPlainTextEdit>(c))
        return !multi->isReadOnly();
    if (auto* rich = as<QTextEdit>(c))
        return !rich->isReadOnly();
    return true;
}

// A row of a list view a person can reach; invalid otherwise.
QModelIndex reachableRow(const std::string& form, int id, int row, Control*& c) {
    // The control is stored even when it is unreachable, so a caller holding a valid index always
    // has it too.
    c = findControl(form, id);
    return reachable(c) ? listIndex(c, row) : QModelIndex();
}

void sendFocus(QWidget* widget, QEvent::Type type) {
    QFocusEvent event(type, Qt::MouseFocusReason);
    QApplication::sendEvent(widget, &event);
}

// Focus moves to the control as a click into it would move it.
bool giveFocus(Form* form, Control* c) {
    // Focus handlers may unload the form, so it is looked up again by serial after each event and
    // the pointer is not trusted.
    const int serial = form->serial;
    // A control that already has focus gets no focus events at all.
    if (form->focusId == c->id)
        return true;
    if (Control* previous = findControl(form, form->focusId))
        sendFocus(previous->widget, QEvent::FocusOut);
    form = formBySerial(serial);
    if (!form || !c->widget)
        return false;
    sendFocus(c->widget, QEvent::FocusIn);
    // False means the form was unloaded during the focus change; callers then stop acting on it.
    return formBySerial(serial) != nullptr;
}

// Mouse press, release and (for a double click) the double-click event, at
// the centre of the widget.
void sendMouseClick(QWidget* widget, bool twice) {
    const QPointF pos = QRectF(widget->rect()).center();
    const QPointF global = widget->mapToGlobal(pos);
    // The press handler may delete the widget; the guard makes the remaining events be skipped.
    QPointer<QWidget> guard(widget);
    const auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
        if (!guard)
            return;
        QMouseEvent event(type, pos, global, Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(guard, &event);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    if (twice) {
        send(QEvent::MouseButtonDblClick, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::NoButton);
    }
}

// Typing into an editable box: the text is replaced as keystrokes would.
void typeInto(QLineEdit* line, const QString& text) {
    // With everything selected, one key press carrying the whole text replaces it, and Delete
    // clears it.
    line->selectAll();
    if (text.isEmpty()) {
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(line, &del);
        return;
    }
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(line, &press);
}

}  // namespace

}  // namespace ez

using namespace ez;

bool EZ_SIMCLICK(const std::string& form, int id) {
    Form* f = findForm(form);
    Control* c = findControl(f, id);
    if (!reachable(c))
        return false;
    const int serial = f->serial;
    if (auto* button = as<QAbstractButton>(c)) {
        // If the form was unloaded while focus moved, the button is not clicked, but the call
        // still reports true.
        if (!giveFocus(f, c))
            return true;
        // click() gives the button's press, release and clicked signals, as for a person.
        if (formBySerial(serial) && button)
            button->click();
        return true;
    }
    // Controls that are not buttons: labels, status bars, shapes and frames get real mouse events;
    // the rest only receive focus.
    switch (c->kind) {
        case Kind::Label:
        case Kind::StatusBar:
        case Kind::Shape:
        case Kind::Frame:
            sendMouseClick(c->widget, false);
            return true;
        default:
            giveFocus(f, c);
            return true;
    }
}

bool EZ_SIMDCLICK(const std::string& form, int id) {
    Control* c = findControl(form, id);
    if (!reachable(c))
        return false;
    // For a list view, the double-click signal is emitted for the current row; with no current row
    // nothing happens, but true is returned.
    if (QTreeView* view = listView(c)) {
        const QModelIndex current = view->currentIndex();
        if (current.isValid())
            emit view->doubleClicked(current);
        return true;
    }
    sendMouseClick(c->widget, true);
    return true;
}

bool EZ_SIMDCLICKPART(const std::string& form, int id, int part) {
    Control* c = findControl(form, id);
    if (!reachable(c) || c->kind != Kind::StatusBar)
        return false;
    QWidget* shown = statusPart(c->widget, part);
    // No widget for that part number: false.
    if (!shown)
        return false;
    sendMouseClick(shown, true);
    return true;
}

bool EZ_SIMTYPE(const std::string& form, int id, const std::string& text) {
    Control* c = findControl(form, id);
    if (!reachable(c) || !editable(c))
        return false;
    const QString value = qs(text);
    // Text boxes are set directly, not key by key; an editable drop-down is typed into; a date box
    // takes the text as eight digits, year, month and day.
    if (auto* line = as<QLineEdit>(c))
        line->setText(value);
    else if (auto* multi = as<QPlainTextEdit>(c))
        multi->setPlainText(value);
    else if (auto* rich = as<QTextEdit>(c))
        rich->setPlainText(value);
    else if (auto* combo = as<QComboBox>(c); combo && combo->isEditable())
        typeInto(combo->lineEdit(), value);
    else if (c->kind == Kind::DateTime)
        return EZ_SIMSETDATE(form, id, text);
    else
        return false;
    return true;
}

bool EZ_SIMFOCUS(const std::string& form, int id) {
    Form* f = findForm(form);
    Control* c = findControl(f, id);
    if (!reachable(c))
        return false;
    giveFocus(f, c);
    return true;
}

bool EZ_SIMLEAVE(const std::string& form, int id) {
    Form* f = findForm(form);
    Control* c = findControl(f, id);
    if (!c)
        return false;
    const int serial = f->serial;
    // Focus is first moved to the control if it lacks it, so the FocusOut comes from a control
    // that had focus.
    if (f->focusId != id && !giveFocus(f, c))
        return true;
    if (formBySerial(serial) && c->widget)
        sendFocus(c->widget, QEvent::FocusOut);
    return true;
}

bool EZ_SIMPICK(const std::string& form, int id, int index) {
    Control* c = findControl(form, id);
    if (!reachable(c))
        return false;
    if (auto* combo = as<QComboBox>(c)) {
        // Out-of-range indexes are refused rather than passed to Qt, where -1 would clear a
        // drop-down's choice.
        if (index < 0 || index >= combo->count())
            return false;
        combo->setCurrentIndex(index);
        return true;
    }
    if (auto* tab = as<QTabWidget>(c)) {
        if (index < 0 || index >= tab->count())
            return false;
        tab->setCurrentIndex(index);
        return true;
    }
    return false;
}

bool EZ_SIMCHECK(const std::string& form, int id, bool checked) {
    Control* c = findControl(form, id);
    auto* button = reachable(c) ? as<QAbstractButton>(c) : nullptr;
    if (!button || !button->isCheckable())
        return false;
    // The box is clicked only when its state differs, so the same handlers run as for EZ_SIMCLICK;
    // already in the wanted state, it reports true without a click.
    if (button->isChecked() != checked)
        EZ_SIMCLICK(form, id);
    return true;
}

bool EZ_SIMSETDATE(const std::string& form, int id, const std::string& ymd) {
    Control* c = findControl(form, id);
    auto* edit = reachable(c) ? as<QDateEdit>(c) : nullptr;
    if (!edit)
        return false;
    // Surrounding spaces are trimmed; anything not an exact yyyyMMdd date is refused.
    const QDate date = QDate::fromString(qs(ymd).trimmed(), "yyyyMMdd");
    if (!date.isValid())
        return false;
    edit->setDate(date);
    return true;
}

bool EZ_SIMROWCLICK(const std::string& form, int id, int row) {
    Control* c = nullptr;
    const QModelIndex index = reachableRow(form, id, row, c);
    if (!index.isValid())
        return false;
    QTreeView* view = listView(c);
    view->scrollTo(index);
    // The row becomes current and the only selection, whole row selected, before clicked is
    // emitted.
    view->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    emit view->clicked(index);
    return true;
}

bool EZ_SIMROWSELECT(const std::string& form, int id, int row, bool selected) {
    Control* c = nullptr;
    const QModelIndex index = reachableRow(form, id, row, c);
    if (!index.isValid())
        return false;
    // Select or Deselect changes only this row and leaves the selection of other rows alone.
    listView(c)->selectionModel()->select(
        index, (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                   QItemSelectionModel::Rows);
    return true;
}

bool EZ_SIMROWRIGHTCLICK(const std::string& form, int id, int row) {
    Control* c = nullptr;
    const QModelIndex index = reachableRow(form, id, row, c);
    if (!index.isValid())
        return false;
    QTreeView* view = listView(c);
    view->scrollTo(index);
    const QPoint pos = view->visualRect(index).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, view->viewport()->mapToGlobal(pos));
    // The row's centre lies inside the viewport only after layout; until then the notification is
    // called directly.
    if (view->viewport()->rect().contains(pos)) {
        QApplication::sendEvent(view->viewport(), &event);
    } else if (Form* f = findForm(form)) {
        // Not laid out yet (no event loop has run): the notification all the same.
        listRightClick(f, *findControl(f, id), row);
    }
    return true;
}

bool EZ_SIMHEADERCLICK(const std::string& form, int id, int col) {
    Control* c = findControl(form, id);
    QTreeView* view = reachable(c) ? listView(c) : nullptr;
    // Columns are checked against the model: a column count of 3 accepts 0 to 2.
    if (!view || col < 0 || col >= view->model()->columnCount())
        return false;
    emit view->header()->sectionClicked(col);
    return true;
}

bool EZ_SIMMENU(const std::string& form, int menuId) {
    Form* f = findForm(form);
    if (!f)
        return false;
    auto it = f->menuActions.find(menuId);
    if (it == f->menuActions.end() || !it->second)
        return false;
    // A disabled menu item or a disabled form refuses the choice, as it would refuse a person.
    if (!it->second->isEnabled() || (f->window && !f->window->isEnabled()))
        return false;
    it->second->trigger();
    return true;
}

bool EZ_SIMTOOLBAR(const std::string& form, int toolbarId, int button) {
    Form* f = findForm(form);
    int k = 0;
    // The button is looked up by the id toolbarId plus button; it must belong to that toolbar, and
    // k is its 1-based position in toolActions.
    Control* bar = findToolbarOf(f, toolbarId + button, k);
    if (!bar || bar->id != toolbarId)
        return false;
    QAction* action = bar->toolActions[size_t(k - 1)];
    // The toolbar itself must be reachable too, not only the action enabled.
    if (!action->isEnabled() || !reachable(bar))
        return false;
    action->trigger();
    return true;
}

bool EZ_SIMCLOSE(const std::string& form) {
    Form* f = findForm(form);
    if (!f || !f->window)
        return false;
    // close() sends a close event that the form's handler may refuse; true is returned either way.
    f->window->close();
    return true;
}

std::string EZ_SIMTOOLTIP(const std::string& form, int id) {
    Form* f = findForm(form);
    if (!f)
        return {};
    QWidget* widget = nullptr;
    // The id may be a control or a toolbar button, whose tooltip comes from the widget shown for
    // its action.
    if (Control* c = findControl(f, id)) {
        widget = c->widget;
    } else {
        int k = 0;
        if (Control* bar = findToolbarOf(f, id, k)) {
            if (auto* strip = as<QToolBar>(bar))
                widget = strip->widgetForAction(bar->toolActions[size_t(k - 1)]);
        }
    }
    if (!widget)
        return {};
    State& st = state();
    // Cleared first, so a widget whose handler records no tooltip yields an empty string.
    st.lastTooltip.clear();
    const QPoint pos = widget->rect().center();
    QHelpEvent event(QEvent::ToolTip, pos, widget->mapToGlobal(pos));
    QApplication::sendEvent(widget, &event);
    return ss(st.lastTooltip);
}
