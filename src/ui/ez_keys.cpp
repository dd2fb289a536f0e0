// The keyboard: shortcuts of menu items and toolbar buttons, keys that act on
// another control while the focus is in one, and keys that move the focus.
// A key always ends in the same event as the mouse would raise, so the program
// runs the same command with the same questions.
#include <QAbstractButton>
#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>
#include <QShortcut>
#include <QTreeView>

#include "ui/ez_internal.h"

namespace ez {

namespace {

QKeySequence sequenceOf(const std::string& keys) {
    return QKeySequence(qs(keys), QKeySequence::PortableText);
}

// The action behind a menu item or a toolbar button, or nullptr.
QAction* actionOf(Form* form, int id) {
    if (auto it = form->menuActions.find(id); it != form->menuActions.end() && it->second)
        return it->second.data();
    int index = 0;
    if (Control* bar = findToolbarOf(form, id, index))
        return bar->toolActions[size_t(index - 1)].data();
    return nullptr;
}

bool isToolbarButton(Form* form, int id) {
    int index = 0;
    return findToolbarOf(form, id, index) != nullptr;
}

// The key pressed, with its modifiers; the keypad's Enter counts as Return.
QKeyCombination combinationOf(const QKeyEvent* event) {
    Qt::Key key = Qt::Key(event->key());
    if (key == Qt::Key_Enter)
        key = Qt::Key_Return;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return QKeyCombination(modifiers, key);
}

// Clicks a control as the mouse would: a menu item or toolbar button is
// triggered, a button clicked, any other control gets the click event.
void clickControl(int serial, int id) {
    Form* form = formBySerial(serial);
    if (!form)
        return;
    if (QAction* action = actionOf(form, id)) {
        if (action->isEnabled())
            action->trigger();
        return;
    }
    Control* control = findControl(form, id);
    if (!control || !control->widget || !control->widget->isEnabled())
        return;
    if (auto* button = qobject_cast<QAbstractButton*>(control->widget.data()))
        button->click();
    else
        deliver(form, id, EZ_Click, 0);
}

// While the focus is in the control, a key clicks another control.
class KeyClickFilter : public QObject {
  public:
    KeyClickFilter(QObject* owner, int serial, QKeyCombination keys, int target)
        : QObject(owner), serial_(serial), keys_(keys), target_(target) {}

    bool eventFilter(QObject* object, QEvent* event) override {
        (void)object;
        if (event->type() == QEvent::ShortcutOverride &&
            combinationOf(static_cast<QKeyEvent*>(event)) == keys_) {
            event->accept();  // the key is ours here, not a window shortcut's
            return true;
        }
        if (event->type() != QEvent::KeyPress ||
            combinationOf(static_cast<QKeyEvent*>(event)) != keys_)
            return false;
        clickControl(serial_, target_);
        return true;
    }

  private:
    int serial_;
    QKeyCombination keys_;
    int target_;
};

}  // namespace

void closeOnEscape(Form* form) {
    if (!form || !form->window)
        return;
    auto* shortcut = new QShortcut(QKeySequence(Qt::Key_Escape), form->window);
    QPointer<FormWindow> window = form->window;
    QObject::connect(shortcut, &QShortcut::activated, shortcut, [window] {
        if (window)
            window->close();
    });
}

}  // namespace ez

using namespace ez;

void EZ_SETSHORTCUT(const std::string& formName, int id, const std::string& keys) {
    Form* form = findForm(formName);
    const QKeySequence sequence = sequenceOf(keys);
    if (!form || !form->window || sequence.isEmpty())
        return;
    if (QAction* action = actionOf(form, id)) {
        action->setShortcut(sequence);
        action->setShortcutContext(Qt::WindowShortcut);
        if (isToolbarButton(form, id))
            action->setToolTip(action->text() + " (" + sequence.toString(QKeySequence::NativeText) +
                               ")");
        return;
    }
    auto* shortcut = new QShortcut(sequence, form->window);
    const int serial = form->serial;
    QObject::connect(shortcut, &QShortcut::activated, shortcut,
                     [serial, id] { deliver(serial, id, EZ_Hotkey, 0); });
}

void EZ_SETKEYCLICK(const std::string& formName, int scopeId, const std::string& keys,
                    int targetId) {
    Form* form = findForm(formName);
    Control* scope = findControl(form, scopeId);
    const QKeySequence sequence = sequenceOf(keys);
    if (!scope || !scope->widget || sequence.isEmpty())
        return;
    auto* filter = new KeyClickFilter(scope->widget, form->serial, sequence[0], targetId);
    scope->widget->installEventFilter(filter);
}
