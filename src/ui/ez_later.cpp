/*
 * Runs a step on a later event-loop turn, or at once when no application exists.
 */
#include "ui/ez_later.h"

#include <QCoreApplication>
#include <QTimer>

void EZ_LATER(std::function<void()> step) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        step();
        return;
    }
    // The timer has the application as its context, so the step is dropped if the application is
    // destroyed first.
    QTimer::singleShot(0, app, std::move(step));
}
