// Hiding every form while the program is locked, and the idle timer that
// locks it: a single-shot timer restarted by each key press, click or move of
// the mouse anywhere in the program.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

#include "ui/ez.h"
#include "ui/ez_automation.h"
#include "ui/ez_internal.h"

namespace ez {
namespace {

std::vector<QString>& hiddenForms() {
    static std::vector<QString> names;
    return names;
}

bool isUserInput(QEvent::Type type) {
    switch (type) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
            return true;
        default:
            return false;
    }
}

class IdleWatch : public QObject {
  public:
    IdleWatch() {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this] { fire(); });
        QCoreApplication::instance()->installEventFilter(this);
    }
    void arm(int idleMs, std::function<void()> handler) {
        handler_ = std::move(handler);
        idleMs_ = handler_ ? std::max(0, idleMs) : 0;
        restart();
    }
    void fire() {
        timer_.stop();
        if (handler_) {
            // The handler may wait (a login); the next idle period starts after it.
            const std::function<void()> handler = handler_;
            handler();
            restart();
        }
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (idleMs_ > 0 && isUserInput(event->type())) {
            timer_.start(idleMs_);
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    void restart() {
        if (idleMs_ > 0) {
            timer_.start(idleMs_);
        } else {
            timer_.stop();
        }
    }
    QTimer timer_;
    int idleMs_ = 0;
    std::function<void()> handler_;
};

IdleWatch* idleWatch() {
    static QPointer<IdleWatch> watch;
    if (!watch && QCoreApplication::instance()) {
        watch = new IdleWatch;
        watch->setParent(QCoreApplication::instance());
    }
    return watch.data();
}

}  // namespace
}  // namespace ez

using namespace ez;

void EZ_HIDEFORMS(const std::string& keep) {
    const QString kept = qs(keep);
    for (const auto& [name, form] : state().forms) {
        if (name != kept && form->window && form->window->isVisible()) {
            form->window->hide();
            hiddenForms().push_back(name);
        }
    }
}

void EZ_SHOWHIDDENFORMS() {
    std::vector<QString> names;
    names.swap(hiddenForms());
    for (const QString& name : names) {
        if (Form* form = findForm(name); form && form->window) {
            form->window->show();
        }
    }
}

bool EZ_ISFORMSHOWN(const std::string& form) {
    Form* f = findForm(form);
    return f && f->window && f->window->isVisible();
}

void EZ_SETIDLEHANDLER(int idleMs, std::function<void()> handler) {
    if (IdleWatch* watch = idleWatch()) {
        watch->arm(idleMs, std::move(handler));
    }
}

void EZ_SIMIDLE() {
    if (IdleWatch* watch = idleWatch()) {
        watch->fire();
    }
}

void EZ_CLEARCLIPBOARDSECRET() {
    if (EZ_CLIPBOARDSECRET()) {
        EZ_SETCLIPBOARD("");
    }
    // The copy kept to recognise the secret when its time is up goes too.
    ez::forgetSecretClipboard();
}
