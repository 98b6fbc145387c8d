#include "platform/ui/idlework.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>

namespace ui {

namespace {

bool (*gWork)() = nullptr;
bool gConnected = false;

}  // namespace

void SetIdleWork(bool (*work)()) {
    gWork = work;
    if (gConnected || !QCoreApplication::instance()) return;
    QAbstractEventDispatcher* events = QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread());
    if (!events) return;
    gConnected = true;
    QObject::connect(events, &QAbstractEventDispatcher::aboutToBlock, events, [events] {
        // (a slice's own waits are none: it steps statements, it lets no events run)
        if (gWork && gWork()) events->wakeUp();
    });
}

}  // namespace ui
