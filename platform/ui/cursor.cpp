/*
 * Shows the wait pointer through Qt's stack of override cursors. Hourglass objects count in a
 * shared depth, SetMousePointer() keeps one setting beside it, and MousePointer() reports the
 * hourglass while either holds.
 */
#include "platform/ui/cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace ui {

namespace {

int& PointerDepth() {
    static int depth = 0;
    return depth;
}

int& PointerSetting() {
    static int pointer = vbDefault;
    return pointer;
}

// The override pointer needs a GUI application; a console program has no pointer to change.
bool HasPointer() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

void PushWait() {
    if (HasPointer()) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void PopWait() {
    if (HasPointer()) QGuiApplication::restoreOverrideCursor();
}

}  // namespace

Hourglass::Hourglass() {
    PushWait();
    ++PointerDepth();
}

Hourglass::~Hourglass() {
    PopWait();
    --PointerDepth();
}

void SetMousePointer(int pointer) {
    const bool want = pointer == vbHourglass;
    const bool have = PointerSetting() == vbHourglass;
    // Touches the stack only when the setting changes, so setting 11 twice and then 0 pushes once
    // and pops once.
    if (want && !have) PushWait();
    if (!want && have) PopWait();
    PointerSetting() = want ? vbHourglass : vbDefault;
}

int MousePointer() { return PointerSetting() == vbHourglass || PointerDepth() > 0 ? vbHourglass : vbDefault; }

}  // namespace ui
