// Creating controls on the form being designed, and the event filter that
// turns focus, tooltip and mouse events of every control into messages.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextLayout>
#include <QTextOption>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <algorithm>

#include "ui/ez_internal.h"
#include "ui/ez_qt_access.h"

namespace ez {

namespace {

// Rows a closed drop-down box takes; the height it was given is its list's.
constexpr double kComboRows = 1.5;

// Only these kinds raise EZ_Focus and EZ_KillFocus; the form still tracks focus on every other
// kind through focusId.
bool reportsFocus(Kind kind) {
    switch (kind) {
        case Kind::Text:
        case Kind::Combo:
        case Kind::DateTime:
        case Kind::ListView:
        case Kind::RichText:
            return true;
        default:
            return false;
    }
}

// Focus moves caused by switching windows or opening a popup are not moves
// between controls.
bool isWindowFocusChange(Qt::FocusReason reason) {
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

// Walks from the widget that got the event up through its parents to the first one carrying an id,
// so events on a control's inner parts, such as a box's viewport, count as the control's. The walk
// stops at the client area, so widgets outside any control are not attributed to one.
bool ownerOf(QObject* object, int& serial, int& id, QWidget*& owner) {
    for (QObject* o = object; o; o = o->parent()) {
        const QVariant value = o->property("ezId");
        if (value.isValid()) {
            id = value.toInt();
            serial = o->property("ezSerial").toInt();
            owner = qobject_cast<QWidget*>(o);
            return true;
        }
        if (dynamic_cast<ClientArea*>(o))
            return false;
    }
    return false;
}

// One shared filter is installed on every control's widget and its children; it only observes and
// lets events go on, except tooltips it answers.
class ControlFilter : public QObject {
  public:
    bool eventFilter(QObject* object, QEvent* event) override;

  private:
    bool tooltip(Form* form, int id, QObject* object, QHelpEvent* event);
};

bool ControlFilter::eventFilter(QObject* object, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::FocusIn && type != QEvent::FocusOut && type != QEvent::ToolTip &&
        type != QEvent::MouseButtonDblClick && type != QEvent::MouseButtonRelease)
        return false;
    int serial = 0;
    int id = 0;
    QWidget* owner = nullptr;
    // Events of widgets that belong to no control pass untouched.
    if (!ownerOf(object, serial, id, owner))
        return false;
    // The form is looked up by serial, so events still arriving for a form that was closed are
    // dropped.
    Form* form = formBySerial(serial);
    if (!form)
        return false;
    // Tooltips are answered before the control lookup; only registration of the id matters for
    // them.
    if (type == QEvent::ToolTip)
        return tooltip(form, id, object, static_cast<QHelpEvent*>(event));
    Control* control = findControl(form, id);
    if (!control)
        return false;
    switch (type) {
        case QEvent::FocusIn:
            // Focus arriving on an inner part of a control is ignored; only the widget carrying
            // the id moves the form's focus.
            if (object != owner)
                return false;
            // Focus given back with the window is where it was: no event.
            if (isWindowFocusChange(static_cast<QFocusEvent*>(event)->reason()))
                form->focusId = id;
            else
                moveFocus(form, id);
            return false;
        case QEvent::FocusOut:
            // A loss of focus counts only when the form still records this control. After EZ_FOCUS
            // has moved focusId to B, the later focus-out of A finds focusId B and raises nothing,
            // because moveFocus already reported A's loss.
            if (object == owner &&
                !isWindowFocusChange(static_cast<QFocusEvent*>(event)->reason()) &&
                form->focusId == id) {
                form->focusId = 0;
                if (reportsFocus(control->kind))
                    deliver(form, id, EZ_KillFocus, 0);
            }
            return false;
        case QEvent::MouseButtonDblClick:
            // A double-click on a part reaches the bar too, as its parts ignore
            // it: the bar reports it once, with the part under the pointer.
            if (control->kind == Kind::StatusBar && object == owner)
                deliver(
                    form, id, EZ_DClick,
                    statusPartAt(owner, static_cast<QMouseEvent*>(event)->position().toPoint()));
            else if (control->kind == Kind::Label)
                deliver(form, id, EZ_DClick, 0);
            return false;
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // A label has no click signal, so a left-button release inside it counts as a click; a
            // press dragged off the label and released outside it does not.
            if (control->kind == Kind::Label && object == owner &&
                mouse->button() == Qt::LeftButton &&
                owner->rect().contains(mouse->position().toPoint()))
                deliver(form, id, EZ_Click, 0);
            return false;
        }
        default:
            return false;
    }
}

bool ControlFilter::tooltip(Form* form, int id, QObject* object, QHelpEvent* event) {
    // Unregistered ids leave the event to the widget, which shows any fixed tooltip it has.
    if (!form->tooltipIds.count(id))
        return false;
    State& st = state();
    // The text is cleared before the event, so a handler that supplies nothing leaves it empty and
    // no tooltip shows.
    st.tooltipText.clear();
    const int serial = form->serial;
    deliver(form, id, EZ_ToolTip, 0);
    st.lastTooltip = st.tooltipText;
    auto* widget = qobject_cast<QWidget*>(object);
    // The handler may have closed the form, in which case, as with an empty text, any tooltip is
    // hidden.
    if (!formBySerial(serial) || st.lastTooltip.isEmpty() || !widget)
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPos(), st.lastTooltip, widget);
    // The event is consumed, so the widget's own fixed tooltip does not replace the supplied one.
    return true;
}

ControlFilter* controlFilter() {
    // Created once on first use without a parent and never deleted, so it outlives every form it
    // filters.
    static ControlFilter* filter = new ControlFilter;
    return filter;
}

QRectF unitRect(double col, double row, double w, double h) {
    return QRectF(col, row, w, h);
}

// Colours and the fill every new control takes from the design state.
void styleNew(QWidget* widget, bool fill) {
    const State& st = state();
    applyColors(widget, st.foreground, st.background, fill);
}

QString labelText(const QString& raw) {
    QString text = withoutMnemonics(raw);
    text.replace('|', '\n');
    return text;
}

// Returns the first entry equal to text ignoring case, or -1.
int exactItem(QComboBox* combo, const QString& text) {
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemText(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void addButtonLike(int id, double col, double row, double w, double h, QAbstractButton* button) {
    // Strong focus lets the button take the focus both by Tab and by a click.
    button->setFocusPolicy(Qt::StrongFocus);
    // Push buttons and icon buttons alike are recorded as Kind::Button with class "BUTTON".
    Control* c = addControl(id, Kind::Button, "BUTTON", button, unitRect(col, row, w, h));
    if (!c)
        return;
    styleNew(button, false);
    // The lambda captures the serial, not the form, so a click reaching it after the form has gone
    // is delivered by serial and not through a stale pointer.
    const int serial = state().designing->serial;
    QObject::connect(button, &QAbstractButton::clicked, button, [serial, id] {
        if (!programChangeActive())
            deliver(serial, id, EZ_Click, 0);
    });
}

void addCheckLike(int id, double col, double row, double w, double h, Kind kind,
                  QAbstractButton* button, const std::string& text) {
    Control* c = addControl(id, kind, "BUTTON", button, unitRect(col, row, w, h));
    if (!c)
        return;
    c->rawText = qs(text);
    // Check boxes and options fill their background only when a background colour has been set.
    styleNew(button, state().background >= 0);
    const int serial = state().designing->serial;
    // A user's click raises EZ_Change from toggled and then EZ_Click. An option switched off
    // because another in its group was chosen emits toggled as well, and so reports EZ_Change 0
    // without a click.
    QObject::connect(button, &QAbstractButton::toggled, button, [serial, id](bool on) {
        if (!programChangeActive())
            deliver(serial, id, EZ_Change, on ? 1 : 0);
    });
    QObject::connect(button, &QAbstractButton::clicked, button, [serial, id](bool on) {
        if (!programChangeActive())
            deliver(serial, id, EZ_Click, on ? 1 : 0);
    });
}

QString dateDisplayFormat(const std::string& format) {
    const QString f = qs(format);
    // The format is the text between the first '{' and the last '}'; without such braces the
    // default "MM/DD/YYYY" applies.
    const qsizetype open = f.indexOf('{');
    const qsizetype close = f.lastIndexOf('}');
    QString body = open >= 0 && close > open ? f.mid(open + 1, close - open - 1) : "MM/DD/YYYY";
    // Replacements run from longest to shortest. "YYYY" has become lower case before "YY" is
    // replaced, so the replacement cannot hit it twice: "{DD.MM.YY}" gives "dd.MM.yyyy", and "MM"
    // is kept as the month.
    body.replace("YEAR", "yyyy");
    body.replace("YYYY", "yyyy");
    // Two-digit years are shown with four digits: a typed "25" would
    // otherwise be read as 1925.
    body.replace("YY", "yyyy");
    body.replace("DD", "dd");
    return body;
}

// Keeps the whole text of a multi-line box in view by choosing the largest
// face, from the designed one down, in which the wrapped text fits the box.
class TextFitter : public QObject {
  public:
    // Parented to the box, so it is destroyed with it. points_ is the designed size at zoom 1: a
    // 10-point font on a form drawn at zoom 0.5 is stored as 20.
    explicit TextFitter(QPlainTextEdit* edit)
        : QObject(edit),
          edit_(edit),
          viewport_(edit->viewport()),
          points_(edit->font().pointSizeF() / zoomOf(edit)) {
        // Scroll bars are turned off because the fitted text always shows whole.
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit->viewport()->installEventFilter(this);
        QObject::connect(edit, &QPlainTextEdit::textChanged, this, [this] { fit(); });
        fit();
    }

    // The viewport is compared as it was installed: while the box is being
    // destroyed its own members may no longer be called.
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Resize && object == viewport_)
            fit();
        return false;
    }

  private:
    void fit() {
        // A font set in pixels has no point size, which reads as -1, and is left alone.
        if (points_ <= 0)
            return;
        const qreal margin = edit_->document()->documentMargin();
        // The usable width excludes the document margin on both sides and the cursor's width, as
        // the box's own layout does.
        const qreal width = edit_->viewport()->width() - 2 * margin - edit_->cursorWidth();
        const qreal room = edit_->viewport()->height() - 2 * margin;
        const QStringList paragraphs = edit_->toPlainText().split('\n');
        QFont font = edit_->font();
        // A form drawn smaller than laid out draws its faces smaller too.
        const qreal zoom = zoomOf(edit_);
        qreal points = points_ * zoom;
        const qreal smallest = kSmallest * zoom;
        // Sizes are tried from the designed one down in half-point steps until the text fits with
        // a pixel to spare. For example, with points_ 10 at zoom 1, the sizes tried are 10, 9.5
        // and so on down to 7.5; if none fits, the loop ends at 7, which is then used without
        // being measured.
        for (; points > smallest; points -= 0.5) {
            font.setPointSizeF(points);
            if (heightOf(paragraphs, font, width) < room - 1)
                break;
        }
        font.setPointSizeF(std::max(points, smallest));
        // The font is set only when it differs, so a fit that finds the same size changes nothing.
        if (font != edit_->font())
            edit_->setFont(font);
    }

    // The height of the text laid out as the box lays it out: each paragraph
    // wrapped at the width, one line spacing per line.
    static qreal heightOf(const QStringList& paragraphs, const QFont& font, qreal width) {
        int lines = 0;
        for (const QString& paragraph : paragraphs) {
            QTextLayout layout(paragraph, font);
            QTextOption option;
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(option);
            layout.beginLayout();
            int count = 0;
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                // The width is kept at least 1 so that a box narrower than its margins still lays
                // out one character per line.
                line.setLineWidth(std::max<qreal>(1, width));
                ++count;
            }
            layout.endLayout();
            // A paragraph that yields no line, such as an empty one, still takes one line. Three
            // paragraphs wrapping to 2, 1 and 1 lines at a spacing of 15 give 60.
            lines += std::max(1, count);
        }
        return lines * QFontMetricsF(font).lineSpacing();
    }

    static constexpr qreal kSmallest = 7.0;  // at the size the form was laid out for
    QPlainTextEdit* edit_;
    // Only compared, never called.
    const QObject* viewport_;
    qreal points_;
};

// A date box selects the part (month, day, year) the cursor is in when it
// gets the focus or a click, so typed digits replace that part and move on
// to the next; otherwise a digit typed beside the cursor makes the date
// invalid and is dropped.
class DateSectionSelector : public QObject {
  public:
    explicit DateSectionSelector(QDateEdit* edit) : QObject(edit), edit_(edit) {
        // The box's inner line edit is filtered too, since it is what receives the click; the
        // filter object is parented to the box and dies with it.
        if (QLineEdit* line = edit->findChild<QLineEdit*>())
            line->installEventFilter(this);
        edit->installEventFilter(this);
    }

    bool eventFilter(QObject* object, QEvent* event) override {
        (void)object;
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonRelease) {
            QPointer<QDateEdit> edit = edit_;
            // The selection is made on the next turn of the event loop, after the box has handled
            // the event and placed its cursor. The guarded pointer and the context object both
            // keep it from touching a destroyed box.
            QTimer::singleShot(0, edit_, [edit] {
                if (edit)
                    edit->setSelectedSection(edit->currentSection());
            });
        }
        return false;
    }

  private:
    QDateEdit* edit_;
};

}  // namespace

void installControlFilter(QWidget* widget, int serial, int id) {
    // These properties are what ownerOf looks for when mapping an event back to its control.
    widget->setProperty("ezId", id);
    widget->setProperty("ezSerial", serial);
    widget->installEventFilter(controlFilter());
    // Only the children that exist now get the filter; parts created later do not.
    for (QWidget* child : widget->findChildren<QWidget*>())
        child->installEventFilter(controlFilter());
}

Control* addControl(int id, Kind kind, const QString& className, QWidget* widget,
                    const QRectF& units) {
    State& st = state();
    Form* form = st.designing;
    // Without a form being designed, or one without a client area, the widget is deleted and null
    // returned, so callers must not touch the widget after a null result.
    if (!form || !form->client) {
        delete widget;
        return nullptr;
    }
    // Creating an id again replaces the old control: its widget is deleted and the id moves to the
    // end of the creation order.
    if (auto old = form->controls.find(id); old != form->controls.end()) {
        delete old->second.widget.data();
        form->controls.erase(old);
        form->order.erase(std::remove(form->order.begin(), form->order.end(), id),
                          form->order.end());
    }
    widget->setParent(form->client);
    Control& c = form->controls[id];
    c.id = id;
    c.kind = kind;
    c.className = className;
    c.widget = widget;
    c.layer = st.layer;
    c.units = units;
    form->order.push_back(id);
    if (st.font >= 0)
        widget->setFont(fontNumber(st.font));
    installControlFilter(widget, form->serial, id);
    placeControl(c);
    // Layer 0 always shows; a negative shown layer shows every layer; otherwise only the shown
    // layer's controls do. For example, a control on layer 2 starts hidden while layer 1 is shown.
    widget->setVisible(c.layer == 0 || form->shownLayer < 0 || c.layer == form->shownLayer);
    return &c;
}

void placeControl(Control& c) {
    if (!c.widget || c.docked)
        return;
    QRectF u = c.units;
    // The height given to a drop-down box sets its list; the closed box is at most 1.5 rows high,
    // so a height of 8 draws 1.5 rows.
    if (c.kind == Kind::Combo)
        u.setHeight(std::min(u.height(), kComboRows));
    QRect r = toPixelRect(u, zoomOf(c.widget));
    // A date box shows its whole date: it is never narrower than the date and
    // its calendar button need.
    if (c.kind == Kind::DateTime)
        r.setWidth(std::max(r.width(), c.widget->sizeHint().width()));
    c.widget->setGeometry(r);
    if (auto* tool = qobject_cast<QToolButton*>(c.widget.data()); tool && c.kind == Kind::Button) {
        // The icon fills the smaller side less 6 pixels, but is never under 8: a 30 by 24 button
        // gets an 18-pixel icon.
        const int side = std::max(8, std::min(r.width(), r.height()) - 6);
        tool->setIconSize(QSize(side, side));
    }
}

void moveFocus(Form* form, int id) {
    // Nothing is reported when the focus stays on the same control.
    const int old = form->focusId;
    if (old == id)
        return;
    // focusId is set before any event, so handlers that read or move the focus already see the new
    // control.
    form->focusId = id;
    const int serial = form->serial;
    if (Control* previous = findControl(form, old); previous && reportsFocus(previous->kind))
        deliver(form, old, EZ_KillFocus, 0);
    // The kill-focus handler may close the form or move the focus again. For example, if it
    // focuses C, focusId is no longer id and B's focus event is skipped.
    form = formBySerial(serial);
    if (!form || form->focusId != id)
        return;
    if (Control* next = findControl(form, id); next && reportsFocus(next->kind))
        deliver(form, id, EZ_Focus, 0);
}

QWidget* focusTarget(Control& control) {
    return control.widget;
}

}  // namespace ez

using namespace ez;

void EZ_LABEL(int id, double col, double row, double w, double h, const std::string& text,
              const std::string& props) {
    auto* label = new QLabel(labelText(qs(text)));
    // "C" centred, ">" right-aligned (a caption that ends at its box).
    const Qt::Alignment across = hasProp(props, 'C')   ? Qt::AlignHCenter
                                 : hasProp(props, '>') ? Qt::AlignRight
                                                       : Qt::AlignLeft;
    label->setAlignment(across | Qt::AlignVCenter);
    // Explicit line breaks ("|") are kept as laid out, without further wrapping.
    label->setWordWrap(h >= 2 && !qs(text).contains('|'));
    Control* c = addControl(id, Kind::Label, "LABEL", label, unitRect(col, row, w, h));
    if (!c)
        return;
    // The raw text keeps its '|' and mnemonic markers for EZ_GETTEXT.
    c->rawText = qs(text);
    styleNew(label, state().background >= 0);
}

void EZ_TEXT(int id, double col, double row, double w, double h, const std::string& text,
             const std::string& props) {
    const bool multi = hasProp(props, 'M');
    QWidget* widget = nullptr;
    if (multi) {
        auto* edit = new QPlainTextEdit(qs(text));
        // Tab moves to the next control instead of inserting a tab character.
        edit->setTabChangesFocus(true);
        // A box about one line high has no room for a scroll bar.
        if (h < 2) {
            edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        }
        widget = edit;
    } else {
        auto* edit = new QLineEdit(qs(text));
        // '*' hides the typed characters, as in a password box; '>' aligns the text right. Both
        // apply only to single-line boxes.
        if (hasProp(props, '*'))
            edit->setEchoMode(QLineEdit::Password);
        if (hasProp(props, '>'))
            edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        widget = edit;
    }
    widget->setProperty("ezInitialText", qs(text));
    Control* c = addControl(id, Kind::Text, "TEXT", widget, unitRect(col, row, w, h));
    if (!c)
        return;
    c->multiLine = multi;
    styleNew(widget, false);
    // 'D' creates the box disabled.
    if (hasProp(props, 'D'))
        widget->setEnabled(false);
    const int serial = state().designing->serial;
    const auto changed = [serial, id] {
        if (!programChangeActive())
            deliver(serial, id, EZ_Change, 0);
    };
    if (auto* edit = qobject_cast<QPlainTextEdit*>(widget))
        QObject::connect(edit, &QPlainTextEdit::textChanged, edit, changed);
    else if (auto* line = qobject_cast<QLineEdit*>(widget))
        QObject::connect(line, &QLineEdit::textChanged, line, changed);
}

void EZ_FITTEXT(const std::string& form, int id) {
    Control* c = findControl(form, id);
    auto* edit = c ? qobject_cast<QPlainTextEdit*>(c->widget.data()) : nullptr;
    // The property keeps a box from getting a second fitter. Only multi-line boxes are fitted;
    // other controls are ignored.
    if (edit && !edit->property("ezFitText").toBool()) {
        edit->setProperty("ezFitText", true);
        // It shows a text; Tab passes it by.
        edit->setFocusPolicy(Qt::ClickFocus);
        new TextFitter(edit);
    }
}

void EZ_BUTTON(int id, double col, double row, double w, double h, const std::string& text,
               const std::string& props) {
    (void)props;
    auto* button = new QPushButton(qs(text));
    addButtonLike(id, col, row, w, h, button);
    // Looked up again because addControl may have returned null, in which case nothing is stored.
    if (Control* c = findControl(state().designing, id))
        c->rawText = qs(text);
}

void EZ_ODBUTTON(int id, double col, double row, double w, double h, const std::string& text,
                 const std::string& props) {
    // Drawn the same as a plain button; the properties are passed on and ignored.
    EZ_BUTTON(id, col, row, w, h, text, props);
}

void EZ_ICONBUTTON(int id, double col, double row, double w, double h, const std::string& iconName,
                   const std::string& props) {
    (void)props;
    auto* button = new QToolButton;
    // An icon button keeps no raw text.
    button->setIcon(iconByName(qs(iconName)));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    addButtonLike(id, col, row, w, h, button);
}

void EZ_CHECKBOX(int id, double col, double row, double w, double h, const std::string& text,
                 const std::string& props) {
    (void)props;
    addCheckLike(id, col, row, w, h, Kind::CheckBox, new QCheckBox(qs(text)), text);
}

void EZ_OPTION(int id, double col, double row, double w, double h, const std::string& text,
               const std::string& props) {
    (void)props;
    addCheckLike(id, col, row, w, h, Kind::Option, new QRadioButton(qs(text)), text);
}

void EZ_COMBOBOX(int id, double col, double row, double w, double h, const std::string& items,
                 const std::string& props) {
    auto* combo = new QComboBox;
    const bool editable = hasProp(props, 'E');
    if (editable) {
        combo->setEditable(true);
        // Pressing Enter in the editable box does not add the typed text as an entry, and typing
        // is not completed from the entries.
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setCompleter(nullptr);
    }
    // Empty parts are dropped, so "a||b" gives two entries.
    for (const QString& item : qs(items).split('|', Qt::SkipEmptyParts))
        combo->addItem(item);
    // The box starts with no entry chosen.
    combo->setCurrentIndex(-1);
    // The rest of the designed height sets how many entries the open list shows, never fewer than
    // 5: a height of 10 shows 8.
    combo->setMaxVisibleItems(std::max(5, int(h - kComboRows)));
    Control* c = addControl(id, Kind::Combo, "COMBOBOX", combo, unitRect(col, row, w, h));
    if (!c)
        return;
    styleNew(combo, false);
    const int serial = state().designing->serial;
    // Choosing an entry reports its index; in an editable box that index is -1 when the typed text
    // matches no entry.
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [serial, id](int index) {
        if (!programChangeActive())
            deliver(serial, id, EZ_Change, index);
    });
    if (editable) {
        // textEdited fires only for the user's typing, and reports the index of the entry matching
        // the typed text exactly, ignoring case, or -1.
        QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, combo,
                         [serial, id, combo](const QString& text) {
                             if (!programChangeActive())
                                 deliver(serial, id, EZ_Change, exactItem(combo, text));
                         });
    }
}

void EZ_TAB(int id, double col, double row, double w, double h, const std::string& tabs,
            const std::string& props) {
    (void)props;
    auto* tab = new QTabWidget;
    // Unlike drop-down items, empty captions are kept as untitled tabs.
    for (const QString& caption : qs(tabs).split('|'))
        tab->addTab(new QWidget, caption);
    Control* c = addControl(id, Kind::Tab, "TAB", tab, unitRect(col, row, w, h));
    if (!c)
        return;
    tab->lower();  // the pages' controls are the form's own, in front of it
    const int serial = state().designing->serial;
    QObject::connect(tab, &QTabWidget::currentChanged, tab, [serial, id](int index) {
        if (!programChangeActive())
            deliver(serial, id, EZ_Change, index + 1);
    });
}

void EZ_PROGRESSBAR(int id, double col, double row, double w, double h, const std::string& props) {
    (void)props;
    auto* bar = new QProgressBar;
    // The range 0 to 100 matches the clamping in EZ_SETPROGRESS; no percentage text is drawn.
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    if (addControl(id, Kind::Progress, "PROGRESSBAR", bar, unitRect(col, row, w, h)))
        styleNew(bar, false);
}

void EZ_DATETIME(int id, double col, double row, double w, double h, const std::string& format,
                 const std::string& props) {
    (void)props;
    // A new date box shows today's date.
    auto* edit = new QDateEdit(QDate::currentDate());
    edit->setDisplayFormat(dateDisplayFormat(format));
    edit->setCalendarPopup(true);
    Control* c = addControl(id, Kind::DateTime, "DATETIME", edit, unitRect(col, row, w, h));
    if (!c)
        return;
    styleNew(edit, false);
    placeControl(*c);  // now that the font is set, wide enough for the whole date
    new DateSectionSelector(edit);
    const int serial = state().designing->serial;
    // Every change of the date by the user reports EZ_Change with value 0.
    QObject::connect(edit, &QDateEdit::dateChanged, edit, [serial, id] {
        if (!programChangeActive())
            deliver(serial, id, EZ_Change, 0);
    });
}

void EZ_FRAME(int id, double col, double row, double w, double h, const std::string& text,
              const std::string& props) {
    (void)props;
    auto* frame = new QGroupBox(qs(text));
    Control* c = addControl(id, Kind::Frame, "FRAME", frame, unitRect(col, row, w, h));
    if (!c)
        return;
    c->rawText = qs(text);
    // A frame fills its background only when a background colour has been set.
    styleNew(frame, state().background >= 0);
    frame->lower();  // a frame surrounds controls; it must not cover them
}

void EZ_SHAPE(int id, double col, double row, double w, double h, const std::string& props) {
    (void)props;
    auto* shape = new QFrame;
    shape->setFrameShape(QFrame::Box);
    shape->setLineWidth(1);
    if (addControl(id, Kind::Shape, "SHAPE", shape, unitRect(col, row, w, h))) {
        // A shape always fills its background and sits behind the controls drawn over it.
        styleNew(shape, true);
        shape->lower();
    }
}

QWidget* ezControlWidget(const std::string& form, int id) {
    Control* c = findControl(form, id);
    // Null when the form or control does not exist.
    return c ? c->widget.data() : nullptr;
}

int ezUnitsToPixels(double units, bool horizontal) {
    // Converts without a zoom argument, unlike placeControl, which passes the widget's zoom.
    return toPixels(units, horizontal ? Qt::Horizontal : Qt::Vertical);
}

double ezPixelsToUnits(int pixels, bool horizontal) {
    return toUnits(pixels, horizontal ? Qt::Horizontal : Qt::Vertical);
}
