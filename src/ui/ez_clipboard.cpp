// Secret clipboard texts: marked for clipboard managers so that they neither
// keep nor show them, and taken off the clipboard again after a while when the
// clipboard still holds them.
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QTimer>

#include "ui/ez_automation.h"
#include "ui/ez_internal.h"

namespace ez {

namespace {

// The convention clipboard managers (and password managers) follow for
// contents that must not enter a clipboard history.
constexpr const char* kPasswordHint = "x-kde-passwordManagerHint";

// The one pending clear: a later secret copy replaces it.
struct PendingClear {
    QString text;
    qint64 afterMs = 0;
    QElapsedTimer since;
    QPointer<QTimer> timer;
};

PendingClear& pending() {
    static PendingClear p;
    return p;
}

// Time the tests let pass without waiting (EZ_SIMELAPSE).
qint64& skippedMs() {
    static qint64 ms = 0;
    return ms;
}

bool holdsSecret(const QString& text) {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard->mimeData();
    return data && data->data(kPasswordHint) == "secret" && clipboard->text() == text;
}

void forgetPending() {
    PendingClear& p = pending();
    if (p.timer) {
        p.timer->stop();
        p.timer->deleteLater();
    }
    p.timer = nullptr;
    p.text.clear();
    p.afterMs = 0;
}

void clearNow() {
    const QString text = pending().text;
    forgetPending();
    if (holdsSecret(text))
        QGuiApplication::clipboard()->clear();
}

qint64 remainingMs() {
    const PendingClear& p = pending();
    return p.afterMs - p.since.elapsed() - skippedMs();
}

}  // namespace

void forgetSecretClipboard() {
    forgetPending();
    skippedMs() = 0;
}

}  // namespace ez

using namespace ez;

void EZ_SETCLIPBOARDSECRET(const std::string& text, int clearAfterMs) {
    forgetPending();
    auto* data = new QMimeData;
    data->setText(qs(text));
    data->setData(kPasswordHint, "secret");
    QGuiApplication::clipboard()->setMimeData(data);

    PendingClear& p = pending();
    p.text = qs(text);
    p.afterMs = std::max(0, clearAfterMs);
    p.since.start();
    skippedMs() = 0;
    p.timer = new QTimer(QCoreApplication::instance());
    p.timer->setSingleShot(true);
    p.timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(p.timer, &QTimer::timeout, [] { clearNow(); });
    p.timer->start(int(p.afterMs));
}

bool EZ_CLIPBOARDSECRET() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->data(kPasswordHint) == "secret";
}

void EZ_SIMELAPSE(int ms) {
    if (!pending().timer)
        return;
    skippedMs() += std::max(0, ms);
    if (remainingMs() <= 0)
        clearNow();
}
