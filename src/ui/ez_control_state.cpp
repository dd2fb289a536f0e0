// Text and state of controls. A change made by the program raises the same
// single change event a user's change raises.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTabWidget>
#include <QTextEdit>

#include "ui/ez_internal.h"

namespace ez {

namespace {

// Returns the control's widget cast to W. The result is null when the control is null, when its
// widget is gone, or when the widget is not a W, so the functions below use the cast both to reach
// the widget and to act only on controls of the fitting type.
template <typename W>
W* as(Control* c) {
    return c ? qobject_cast<W*>(c->widget.data()) : nullptr;
}

// Ids that are not controls may name a menu entry or a toolbar button. The menu map is tried
// first, and an entry whose action has been destroyed falls through to the toolbar search.
QAction* menuAction(Form* form, int id) {
    if (!form)
        return nullptr;
    auto it = form->menuActions.find(id);
    if (it != form->menuActions.end() && it->second)
        return it->second.data();
    int k = 0;
    // findToolbarOf fills k with the button's number counted from 1, hence the k - 1 index into
    // the bar's actions.
    if (Control* bar = findToolbarOf(form, id, k))
        return bar->toolActions[size_t(k - 1)].data();
    return nullptr;
}

// Returns the first entry equal to text ignoring case, or -1. For entries "Red" and "Blue", the
// text "blue" gives 1 and "green" gives -1.
int exactItem(QComboBox* combo, const QString& text) {
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemText(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// An editable box shows the text as typed and reports the matching entry or -1. A fixed box can
// only select an entry, so an unmatched text leaves it with nothing selected and reports -1.
void setComboText(Form* form, Control* c, QComboBox* combo, const QString& text) {
    int value = 0;
    {
        ProgramChange quiet;
        if (combo->isEditable()) {
            combo->setEditText(text);
            value = exactItem(combo, text);
        } else {
            combo->setCurrentIndex(exactItem(combo, text));
            value = combo->currentIndex();
        }
    }
    // The event is delivered after the quiet scope has closed, so the handler sees the new text,
    // and the widget's own change signal, raised inside the scope, adds no second event.
    deliver(form, c->id, EZ_Change, value);
}

// Strips mnemonic markers and turns each '|' into a line break, so "Name|Address" shows on two
// lines.
QString labelText(const QString& raw) {
    QString text = withoutMnemonics(raw);
    text.replace('|', '\n');
    return text;
}

// Windows line ends become single newlines before they reach a multi-line box, so "a\r\nb" is
// stored as two lines and not as a line ending in a carriage return.
QString plain(const std::string& text) {
    QString s = qs(text);
    s.replace("\r\n", "\n");
    return s;
}

}  // namespace

}  // namespace ez

using namespace ez;

void EZ_SETTEXT(const std::string& form, int id, const std::string& text) {
    Form* f = findForm(form);
    if (!f)
        return;
    // Id 0 names the form itself, whose text is its window title.
    if (id == 0) {
        if (f->window)
            f->window->setWindowTitle(qs(text));
        return;
    }
    Control* c = findControl(f, id);
    // Without a control of this id, the text goes to a menu entry or toolbar button of that id, if
    // there is one.
    if (!c) {
        if (QAction* action = menuAction(f, id))
            action->setText(qs(text));
        return;
    }
    const QString value = qs(text);
    switch (c->kind) {
        case Kind::Label:
            // The raw text, with its '|' and mnemonic markers, is kept for EZ_GETTEXT, while the
            // label shows the processed form.
            c->rawText = value;
            as<QLabel>(c)->setText(labelText(value));
            return;
        case Kind::Button:
        case Kind::CheckBox:
        case Kind::Option:
            // Button captions are passed on unchanged, so an '&' stays the toolkit's own shortcut
            // marker.
            c->rawText = value;
            if (auto* button = as<QAbstractButton>(c))
                button->setText(value);
            return;
        case Kind::Frame:
            c->rawText = value;
            as<QGroupBox>(c)->setTitle(value);
            return;
        // Even when the text does not change, the box reports one EZ_Change with value 0.
        case Kind::Text: {
            {
                ProgramChange quiet;
                if (auto* multi = as<QPlainTextEdit>(c))
                    multi->setPlainText(plain(text));
                else if (auto* line = as<QLineEdit>(c))
                    line->setText(value);
            }
            deliver(f, id, EZ_Change, 0);
            return;
        }
        case Kind::Combo:
            setComboText(f, c, as<QComboBox>(c), value);
            return;
        // Rich text boxes report a notify event, not EZ_Change.
        case Kind::RichText: {
            {
                ProgramChange quiet;
                as<QTextEdit>(c)->setPlainText(plain(text));
            }
            deliver(f, id, EZ_Notify, EZ_NotifyTextChanged);
            return;
        }
        // The text of a status bar means the text of its first part.
        case Kind::StatusBar:
            EZ_SETSBTEXT(form, id, 1, text);
            return;
        // A date box takes the text as a date written yyyyMMdd.
        case Kind::DateTime:
            EZ_SETDATE(form, id, text);
            return;
        // Other kinds, such as tabs, list views and progress bars, ignore the text.
        default:
            return;
    }
}

std::string EZ_GETTEXT(const std::string& form, int id) {
    Form* f = findForm(form);
    if (!f)
        return {};
    if (id == 0)
        return f->window ? ss(f->window->windowTitle()) : std::string();
    Control* c = findControl(f, id);
    if (!c) {
        QAction* action = menuAction(f, id);
        return action ? ss(action->text()) : std::string();
    }
    switch (c->kind) {
        case Kind::Label:
        case Kind::Frame:
            // Labels and frames return the text exactly as last set, not the processed text on
            // screen.
            return ss(c->rawText);
        case Kind::Button:
        case Kind::CheckBox:
        case Kind::Option:
            return ss(as<QAbstractButton>(c)->text());
        case Kind::Text:
            if (auto* multi = as<QPlainTextEdit>(c))
                return ss(multi->toPlainText());
            return ss(as<QLineEdit>(c)->text());
        case Kind::Combo:
            return ss(as<QComboBox>(c)->currentText());
        case Kind::RichText:
            return ss(as<QTextEdit>(c)->toPlainText());
        // A tab control's text is the caption of its current page, without mnemonic markers.
        case Kind::Tab: {
            auto* tab = as<QTabWidget>(c);
            return ss(withoutMnemonics(tab->tabText(tab->currentIndex())));
        }
        case Kind::StatusBar:
            return EZ_GETSBTEXT(form, id, 1);
        // This is the date as displayed, in the box's display format; EZ_GETDATE gives it as
        // yyyyMMdd.
        case Kind::DateTime:
            return ss(as<QDateEdit>(c)->text());
        default:
            return {};
    }
}

void EZ_SELTAB(const std::string& form, int id, int tab) {
    Form* f = findForm(form);
    auto* widget = as<QTabWidget>(findControl(f, id));
    // Tabs are counted from 1; a number outside 1 to count is ignored and raises no event.
    if (!widget || tab < 1 || tab > widget->count())
        return;
    {
        ProgramChange quiet;
        widget->setCurrentIndex(tab - 1);
    }
    // The value is the tab number from 1, the same number a user's switch reports.
    deliver(f, id, EZ_Change, tab);
}

int EZ_GETTAB(const std::string& form, int id) {
    auto* widget = as<QTabWidget>(findControl(form, id));
    // Gives 1 for the first tab, and 0 for a missing control or a tab control with no current
    // page.
    return widget ? widget->currentIndex() + 1 : 0;
}

void EZ_SETTEXTLOOK(const std::string& form, int id, long rgb, const std::string& tip) {
    Control* c = findControl(form, id);
    if (!c || !c->widget)
        return;
    QWidget* widget = c->widget;
    QPalette palette = widget->palette();
    // A negative rgb restores the application's default text colour. Otherwise only the low 24
    // bits are used, so 0x1FF0000 gives pure red.
    const QColor colour =
        rgb < 0 ? QApplication::palette().color(QPalette::Text) : QColor(QRgb(rgb & 0xFFFFFF));
    palette.setColor(QPalette::Text, colour);
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
    // Styled boxes draw their text from the style sheet, not the palette.
    widget->setStyleSheet(
        rgb < 0 ? QString()
                : QStringLiteral("color: #%1").arg(rgb & 0xFFFFFF, 6, 16, QLatin1Char('0')));
    // The colour is kept on the widget so that EZ_GETTEXTCOLOR can return it; -1 stands for the
    // default colour.
    widget->setProperty("ezTextColour", rgb < 0 ? -1LL : static_cast<long long>(rgb & 0xFFFFFF));
    widget->setToolTip(qs(tip));
}

long EZ_GETTEXTCOLOR(const std::string& form, int id) {
    Control* c = findControl(form, id);
    if (!c || !c->widget)
        return -1;
    const QVariant value = c->widget->property("ezTextColour");
    // A control whose colour was never set has no such property and reads as -1.
    return value.isValid() ? static_cast<long>(value.toLongLong()) : -1;
}

std::string EZ_GETTEXTTIP(const std::string& form, int id) {
    Control* c = findControl(form, id);
    return c && c->widget ? ss(c->widget->toolTip()) : std::string();
}

void EZ_SETTABS(const std::string& form, int id, const std::string& tabs) {
    Form* f = findForm(form);
    auto* widget = as<QTabWidget>(findControl(f, id));
    if (!widget)
        return;
    // Captions are split at '|' without dropping empty ones, so an empty string still gives one
    // untitled tab.
    const QStringList captions = qs(tabs).split('|');
    const int current = widget->currentIndex();
    {
        ProgramChange quiet;
        // Surplus tabs go from the end, existing ones are renamed, and missing ones are added as
        // empty pages. For example, three tabs and "A|B" leave two tabs named A and B.
        while (widget->count() > captions.size())
            widget->removeTab(widget->count() - 1);
        for (int i = 0; i < captions.size(); ++i) {
            if (i < widget->count())
                widget->setTabText(i, captions[i]);
            else
                widget->addTab(new QWidget, captions[i]);
        }
    }
    // The tabs' names change with them, and controls of a page that is new
    // are named by it.
    widget->setAccessibleName(QString());
    nameControls(f);
    // When the page that was current has been removed, the first tab is selected, and that
    // selection raises its change event.
    if (current >= captions.size())
        EZ_SELTAB(form, id, 1);
}

void EZ_CLEAR(const std::string& form, int id) {
    Control* c = findControl(form, id);
    if (!c)
        return;
    switch (c->kind) {
        case Kind::Text:
        case Kind::RichText:
            // Text boxes are cleared through EZ_SETTEXT, so clearing raises their change event.
            EZ_SETTEXT(form, id, "");
            return;
        case Kind::Combo: {
            // A drop-down box is emptied quietly and raises no event.
            ProgramChange quiet;
            as<QComboBox>(c)->clear();
            return;
        }
        case Kind::ListView:
            listClear(*c);
            return;
        default:
            return;
    }
}

void EZ_ENABLE(const std::string& form, int id) {
    Form* f = findForm(form);
    if (!f)
        return;
    // As with text, id 0 stands for the whole window, and ids that are not controls fall back to
    // menu and toolbar actions.
    if (id == 0) {
        if (f->window)
            f->window->setEnabled(true);
    } else if (Control* c = findControl(f, id)) {
        c->widget->setEnabled(true);
    } else if (QAction* action = menuAction(f, id)) {
        action->setEnabled(true);
    }
}

void EZ_DISABLE(const std::string& form, int id) {
    Form* f = findForm(form);
    if (!f)
        return;
    if (id == 0) {
        if (f->window)
            f->window->setEnabled(false);
    } else if (Control* c = findControl(f, id)) {
        c->widget->setEnabled(false);
    } else if (QAction* action = menuAction(f, id)) {
        action->setEnabled(false);
    }
}

bool EZ_ISENABLED(const std::string& form, int id) {
    Form* f = findForm(form);
    if (!f)
        return false;
    if (id == 0)
        return f->window && f->window->isEnabled();
    // The widget counts as disabled also when its window is disabled.
    if (Control* c = findControl(f, id))
        return c->widget->isEnabled();
    QAction* action = menuAction(f, id);
    return action && action->isEnabled();
}

bool EZ_ISVISIBLE(const std::string& form, int id) {
    Form* f = findForm(form);
    if (!f)
        return false;
    if (id == 0)
        return f->window && f->window->isVisible();
    Control* c = findControl(f, id);
    // Only a control that was itself hidden, for example by layer switching, reads as invisible; a
    // control of a window not yet shown reads as visible.
    return c && !c->widget->isHidden();
}

void EZ_SETREADONLY(const std::string& form, int id, bool readOnly) {
    Control* c = findControl(form, id);
    // The kinds are tried in turn. A drop-down box can be made read-only only when it is editable;
    // other kinds are left unchanged.
    if (auto* line = as<QLineEdit>(c))
        line->setReadOnly(readOnly);
    else if (auto* multi = as<QPlainTextEdit>(c))
        multi->setReadOnly(readOnly);
    else if (auto* rich = as<QTextEdit>(c))
        rich->setReadOnly(readOnly);
    else if (auto* date = as<QDateEdit>(c))
        date->setReadOnly(readOnly);
    else if (auto* combo = as<QComboBox>(c); combo && combo->lineEdit())
        combo->lineEdit()->setReadOnly(readOnly);
}

void EZ_SETCHECK(const std::string& form, int id, bool checked) {
    Form* f = findForm(form);
    auto* button = as<QAbstractButton>(findControl(f, id));
    // Only buttons that can be checked, meaning check boxes and options, take a check state.
    if (!button || !button->isCheckable())
        return;
    {
        ProgramChange quiet;
        button->setChecked(checked);
    }
    // The event is raised even when the state was already as asked.
    deliver(f, id, EZ_Change, checked ? 1 : 0);
}

bool EZ_GETCHECK(const std::string& form, int id) {
    auto* button = as<QAbstractButton>(findControl(form, id));
    return button && button->isChecked();
}

void EZ_FOCUS(const std::string& form, int id) {
    Form* f = findForm(form);
    Control* c = findControl(f, id);
    if (!c)
        return;
    // The form is remembered by serial because the focus events that moveFocus delivers may close
    // it.
    const int serial = f->serial;
    moveFocus(f, id);
    // The widget gets the focus only after the events, and only if the form still exists. Its
    // focus-in then finds focusId already equal to id and raises nothing more.
    if (formBySerial(serial) && c->widget)
        c->widget->setFocus(Qt::OtherFocusReason);
}

int EZ_GETFOCUS(const std::string& form) {
    Form* f = findForm(form);
    return f ? f->focusId : 0;
}

void EZ_SETPROGRESS(const std::string& form, int id, int percent) {
    // The value is clamped to the bar's range: 150 shows as 100 and -5 as 0.
    if (auto* bar = as<QProgressBar>(findControl(form, id)))
        bar->setValue(std::clamp(percent, 0, 100));
}

void EZ_SETDATE(const std::string& form, int id, const std::string& ymd) {
    Form* f = findForm(form);
    auto* edit = as<QDateEdit>(findControl(f, id));
    if (!edit)
        return;
    // Exactly eight digits, year first, are accepted after trimming; an impossible or unreadable
    // date leaves the box unchanged and raises no event.
    const QDate date = QDate::fromString(qs(ymd).trimmed(), "yyyyMMdd");
    if (!date.isValid())
        return;
    {
        ProgramChange quiet;
        edit->setDate(date);
    }
    deliver(f, id, EZ_Change, 0);
}

std::string EZ_GETDATE(const std::string& form, int id) {
    auto* edit = as<QDateEdit>(findControl(form, id));
    return edit ? ss(edit->date().toString("yyyyMMdd")) : std::string();
}

void EZ_ADDITEM(const std::string& form, int id, const std::string& text) {
    auto* combo = as<QComboBox>(findControl(form, id));
    if (!combo)
        return;
    // A new entry does not select itself.
    ProgramChange quiet;
    // The toolkit makes the first entry added to an empty box the current one, so the earlier
    // selection (often none) and any typed text are put back quietly.
    const int current = combo->currentIndex();
    const QString editText = combo->currentText();
    combo->addItem(qs(text));
    if (combo->currentIndex() != current)
        combo->setCurrentIndex(current);
    if (combo->isEditable() && combo->currentText() != editText)
        combo->setEditText(editText);
}

void EZ_SELECTITEM(const std::string& form, int id, int index) {
    Form* f = findForm(form);
    auto* combo = as<QComboBox>(findControl(f, id));
    if (!combo)
        return;
    {
        ProgramChange quiet;
        // An index outside the entries clears the selection, and the event then reports -1.
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
    }
    deliver(f, id, EZ_Change, combo->currentIndex());
}

int EZ_GETSELECTED(const std::string& form, int id) {
    auto* combo = as<QComboBox>(findControl(form, id));
    if (!combo)
        return -1;
    // The comparison with the entry is case-sensitive, so a typed "red" with "Red" chosen gives
    // -1, although EZ_FINDITEM would find that entry.
    const int index = combo->currentIndex();
    // Typed text that differs from the chosen entry means no entry is chosen.
    if (combo->isEditable() && index >= 0 && combo->currentText() != combo->itemText(index))
        return -1;
    return index;
}

int EZ_FINDITEM(const std::string& form, int id, const std::string& text) {
    auto* combo = as<QComboBox>(findControl(form, id));
    // The search ignores case and returns the first match or -1.
    return combo ? exactItem(combo, qs(text)) : -1;
}

int EZ_GETITEMCOUNT(const std::string& form, int id) {
    auto* combo = as<QComboBox>(findControl(form, id));
    return combo ? combo->count() : 0;
}

std::string EZ_GETITEMTEXT(const std::string& form, int id, int index) {
    auto* combo = as<QComboBox>(findControl(form, id));
    return combo && index >= 0 && index < combo->count() ? ss(combo->itemText(index))
                                                         : std::string();
}

void EZ_ADDTOOLTIP(const std::string& form, int id) {
    // Only registered ids ask the program for their tooltip when hovered.
    if (Form* f = findForm(form))
        f->tooltipIds.insert(id);
}

void EZ_SETTOOLTIP(const std::string& text) {
    // Meant to be called from the tooltip event handler; the text supplied here is what the
    // hovering shows.
    state().tooltipText = qs(text);
}

void EZ_STARTCLIST(const std::string& form) {
    State& st = state();
    // The list is a copy of the form's controls in creation order, with a re-created id at its new
    // place at the end. An unknown form gives an empty list.
    st.controlListForm = qs(form);
    st.controlList.clear();
    if (Form* f = findForm(form))
        st.controlList = f->order;
}

int EZ_GETCLISTCOUNT() {
    return int(state().controlList.size());
}

int EZ_GETCLISTID(int index) {
    const auto& list = state().controlList;
    // Positions count from 1; any other number gives id 0.
    return index >= 1 && index <= int(list.size()) ? list[size_t(index - 1)] : 0;
}

std::string EZ_GETCLISTCLASS(int index) {
    State& st = state();
    // The class is looked up afresh by the stored form name, so a control removed since the list
    // was taken gives an empty string.
    Control* c = findControl(findForm(st.controlListForm), EZ_GETCLISTID(index));
    return c ? ss(c->className) : std::string();
}

void EZ_ENDCLIST() {
    state().controlList.clear();
    state().controlListForm.clear();
}

void EZ_GETSIZEC(const std::string& form, int id, double& col, double& row, double& w, double& h) {
    // All four values are 0 when the control is missing.
    col = row = w = h = 0;
    Control* c = findControl(form, id);
    if (!c)
        return;
    const double zoom = zoomOf(c->widget);
    // A docked control's position comes from its actual pixels; other controls report the units
    // they were given.
    QRectF u = c->docked ? toUnitRect(c->widget->geometry(), zoom) : c->units;
    // A drop-down box reports the height of the closed box, not the list height it was created
    // with.
    if (c->kind == Kind::Combo)
        u.setHeight(toUnits(c->widget->height(), Qt::Vertical, zoom));
    col = u.x();
    row = u.y();
    w = u.width();
    h = u.height();
}

void EZ_RESIZEC(const std::string& form, int id, double col, double row, double w, double h) {
    Control* c = findControl(form, id);
    // Docked controls keep their place. For others, the new units replace the stored ones and the
    // widget is placed again.
    if (!c || c->docked)
        return;
    c->units = QRectF(col, row, w, h);
    placeControl(*c);
}
