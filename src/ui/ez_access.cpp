// Names for assistive tools: every control of a form is named after what a
// sighted user reads for it. A control with a caption (a button, a check box,
// a titled frame) is named by it; a box, a list or a date is named by the
// label beside it or just above it, else by the page it is on; a picture
// button by its tooltip, else by the label right after it. The names are given once the form is
// designed, when every label is there.
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>
#include <limits>

#include "ui/ez_internal.h"

namespace ez {

namespace {

// Rows a caption above a box may end before the box begins.
constexpr double kAboveRows = 2.5;
// Columns a caption on the box's line may end before the box begins.
constexpr double kBesideColumns = 30;

QString spokenText(const QString& raw) {
    QString text = withoutMnemonics(raw);
    text.replace('|', ' ');
    text.replace('\n', ' ');
    text = text.simplified();
    while (text.endsWith(':'))
        text.chop(1);
    return text.trimmed();
}

bool sharesLayer(const Control& a, const Control& b) {
    return a.layer == 0 || b.layer == 0 || a.layer == b.layer;
}

// Whether the label stands on a control's line right before it: it is that
// control's caption and names nothing below it.
bool captionsALine(const Form* form, const Control& label) {
    const QRectF l = label.units;
    for (const auto& [id, other] : form->controls) {
        if (other.kind == Kind::Label || other.kind == Kind::Frame || other.kind == Kind::Shape ||
            other.kind == Kind::Tab || other.docked || !sharesLayer(label, other))
            continue;
        const QRectF box = other.units;
        const double gap = box.left() - l.right();
        if (l.top() < box.top() + 1.5 && l.bottom() > box.top() && gap > -1 && gap < 3)
            return true;
    }
    return false;
}

// The label a sighted user reads for the control: the nearest one ending to
// its left on its line, else the nearest one ending just above it and
// standing over it that is not another control's caption.
QString labelFor(const Form* form, const Control& control) {
    QRectF box = control.units;
    if (control.kind == Kind::Combo)
        box.setHeight(std::min(box.height(), 1.5));  // the closed box, not its list
    QString beside;
    double besideGap = std::numeric_limits<double>::max();
    QString above;
    double aboveGap = std::numeric_limits<double>::max();
    for (int id : form->order) {
        auto it = form->controls.find(id);
        if (it == form->controls.end())
            continue;
        const Control& label = it->second;
        if (label.kind != Kind::Label || !sharesLayer(label, control))
            continue;
        const QString text = spokenText(label.rawText);
        if (text.isEmpty())
            continue;
        const QRectF l = label.units;
        const bool sameLine = l.top() < box.bottom() && l.bottom() > box.top();
        const double gapLeft = box.left() - l.right();
        if (sameLine && gapLeft > -1 && gapLeft < kBesideColumns && gapLeft < besideGap) {
            beside = text;
            besideGap = gapLeft;
        }
        const bool over = l.left() < box.right() && l.right() > box.left();
        const double gapAbove = box.top() - l.bottom();
        if (over && gapAbove > -0.5 && gapAbove < kAboveRows && gapAbove < aboveGap &&
            !captionsALine(form, label)) {
            above = text;
            aboveGap = gapAbove;
        }
    }
    return beside.isEmpty() ? above : beside;
}

// The label that starts right after a picture button on its line ("Save",
// "Exit" beside their pictures).
QString labelAfter(const Form* form, const Control& control) {
    const QRectF box = control.units;
    for (int id : form->order) {
        auto it = form->controls.find(id);
        if (it == form->controls.end() || it->second.kind != Kind::Label ||
            !sharesLayer(it->second, control))
            continue;
        const QRectF l = it->second.units;
        const double gap = l.left() - box.right();
        if (l.top() < box.bottom() && l.bottom() > box.top() && gap > -0.5 && gap < 3) {
            const QString text = spokenText(it->second.rawText);
            if (!text.isEmpty())
                return text;
        }
    }
    return {};
}

// The caption of the page a control of a layer is shown on: layer n is shown
// with tab n of the form's tabs.
QString pageFor(const Form* form, const Control& control) {
    if (control.layer <= 0)
        return {};
    for (const auto& [id, other] : form->controls) {
        auto* tabs = qobject_cast<QTabWidget*>(other.widget.data());
        if (other.kind == Kind::Tab && tabs && control.layer <= tabs->count())
            return spokenText(tabs->tabText(control.layer - 1));
    }
    return {};
}

// The text a box was made with, when it is a prompt ("Select File") or a
// note: its first line.
QString initialText(const QWidget* widget) {
    const QString text = widget->property("ezInitialText").toString();
    return spokenText(text.section('\n', 0, 0).left(80));
}

// The caption of the list column a box stands under: the boxes of a row
// that is typed into below a list ("Copy#", "Asset ID", ...).
QString columnAbove(const Form* form, const Control& control) {
    const QRectF box = control.units;
    for (const auto& [id, other] : form->controls) {
        auto* view = qobject_cast<QAbstractItemView*>(other.widget.data());
        QAbstractItemModel* model = view ? view->model() : nullptr;
        const QRectF list = other.units;
        const double gap = box.top() - list.bottom();
        if (!model || other.kind != Kind::ListView || !sharesLayer(other, control) || gap < -0.5 ||
            gap > 1 || box.left() < list.left() - 0.5 || box.left() >= list.right())
            continue;
        auto* tree = qobject_cast<QTreeView*>(view);
        double left = list.left();
        for (int c = 0; tree && c < model->columnCount(); ++c) {
            const double right =
                left + toUnits(tree->header()->sectionSize(c), Qt::Horizontal, zoomOf(tree));
            if (box.left() >= left - 0.5 && box.left() < right - 0.5)
                return spokenText(model->headerData(c, Qt::Horizontal).toString());
            left = right;
        }
    }
    return {};
}

// The captions of a list's header.
QString headerOf(QWidget* widget) {
    auto* view = qobject_cast<QAbstractItemView*>(widget);
    QAbstractItemModel* model = view ? view->model() : nullptr;
    if (!model)
        return {};
    QStringList captions;
    for (int c = 0; c < model->columnCount(); ++c) {
        const QString caption = spokenText(model->headerData(c, Qt::Horizontal).toString());
        if (!caption.isEmpty())
            captions << caption;
    }
    return captions.join(", ");
}

// The tooltip the program gives a control when the pointer rests on it.
QString tooltipOf(Form* form, const Control& control) {
    if (!control.widget->toolTip().isEmpty())
        return spokenText(control.widget->toolTip());
    if (!form->tooltipIds.count(control.id))
        return {};
    State& st = state();
    st.tooltipText.clear();
    deliver(form, control.id, EZ_ToolTip, 0);
    return spokenText(st.tooltipText);
}

QString nameFor(Form* form, const Control& control) {
    QWidget* widget = control.widget;
    switch (control.kind) {
        case Kind::Label:
        case Kind::CheckBox:
        case Kind::Option:
        case Kind::Frame:
        case Kind::Shape:
            return {};  // their own text, or nothing to read (a line, a box)
        case Kind::Button: {
            if (!spokenText(control.rawText).isEmpty())
                return {};
            QString name = tooltipOf(form, control);
            if (name.isEmpty())
                name = labelAfter(form, control);
            return name.isEmpty() ? labelFor(form, control) : name;
        }
        case Kind::Tab: {
            auto* tabs = qobject_cast<QTabWidget*>(widget);
            QStringList captions;
            for (int i = 0; tabs && i < tabs->count(); ++i)
                captions << spokenText(tabs->tabText(i));
            return captions.join(", ");
        }
        case Kind::Toolbar:
            return QStringLiteral("Toolbar");
        case Kind::StatusBar:
            return QStringLiteral("Status bar");
        case Kind::ListView: {
            const QString label = labelFor(form, control);
            if (!label.isEmpty())
                return label;
            const QString header = headerOf(widget);
            return header.isEmpty() ? pageFor(form, control) : header;
        }
        default: {
            QString name = labelFor(form, control);
            if (name.isEmpty())
                name = columnAbove(form, control);
            if (name.isEmpty())
                name = tooltipOf(form, control);
            if (name.isEmpty())
                name = pageFor(form, control);
            if (name.isEmpty())
                name = initialText(widget);
            if (name.isEmpty() && control.kind == Kind::Progress)
                name = QStringLiteral("Progress");
            return name;
        }
    }
}

// Ctrl+Tab and Ctrl+Shift+Tab leave a box in which Tab is typed as text.
class TabLeaver : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        auto* widget = qobject_cast<QWidget*>(object);
        if (!tab || !(key->modifiers() & Qt::ControlModifier) || !widget || !widget->parentWidget())
            return false;
        const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
        QKeyEvent plain(QEvent::KeyPress, back ? Qt::Key_Backtab : Qt::Key_Tab,
                        back ? Qt::ShiftModifier : Qt::NoModifier);
        QCoreApplication::sendEvent(widget->parentWidget(), &plain);
        return true;
    }
};

}  // namespace

void nameControls(Form* form) {
    if (!form || !form->window)
        return;
    const int serial = form->serial;
    for (int id : std::vector<int>(form->order)) {
        form = formBySerial(serial);
        if (!form)
            return;
        Control* control = findControl(form, id);
        if (!control || !control->widget->accessibleName().isEmpty())
            continue;
        const QString name = nameFor(form, *control);
        form = formBySerial(serial);
        control = form ? findControl(form, id) : nullptr;
        if (control && !name.isEmpty()) {
            control->widget->setAccessibleName(name);
            // The parts of a drop-down box are read by the box's name too.
            if (auto* combo = qobject_cast<QComboBox*>(control->widget.data())) {
                if (combo->lineEdit())
                    combo->lineEdit()->setAccessibleName(name);
                combo->view()->setAccessibleName(name);
            }
        }
        if (control && control->kind == Kind::RichText &&
            !control->widget->property("ezTabLeaver").toBool()) {
            control->widget->setProperty("ezTabLeaver", true);
            control->widget->installEventFilter(new TabLeaver(control->widget));
        }
    }
    if (form && form->window && form->window->menuWidget())
        form->window->menuWidget()->setAccessibleName(QStringLiteral("Menu bar"));
}

}  // namespace ez
