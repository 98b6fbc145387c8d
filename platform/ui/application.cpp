#include "platform/ui/application.h"

#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <cstdio>
#include <new>
#include <string>

#include "platform/runtime/errors.h"
#include "platform/ui/cursor.h"
#include "platform/ui/prompts.h"

namespace ui {

namespace {

// The window whose work `receiver` does: the receiver's own window, a parent's (an action's window), else
// the window in front.
QWidget* WorkWindow(QObject* receiver) {
    for (QObject* o = receiver; o; o = o->parent())
        if (o->isWidgetType()) return static_cast<QWidget*>(o)->window();
    if (QWidget* w = QApplication::activeModalWidget()) return w;
    return QApplication::activeWindow();
}

constexpr char kOpeningFailed[] = "ui.openingFailed";

thread_local int t_workDepth = 0;

// A dialog whose showing failed: nothing of it is seen (not even behind the box), and it is closed once its
// own loop runs (closed before exec waits, it would be waited for with nothing on screen).
void CloseFailedOpening(QObject* receiver) {
    if (!receiver || !receiver->isWidgetType()) return;
    auto* dialog = qobject_cast<QDialog*>(static_cast<QWidget*>(receiver));
    if (!dialog || !dialog->isWindow()) return;
    dialog->setProperty(kOpeningFailed, true);
    dialog->setWindowOpacity(0.0);
    QMetaObject::invokeMethod(dialog, [guard = QPointer<QDialog>(dialog)] {
        if (guard && guard->isVisible()) guard->reject();
    }, Qt::QueuedConnection);
}

// After the box: the pointer as it was before the work.
void EndFailedWork(int pointerBefore) {
    if (pointerBefore == vbDefault && MousePointer() == vbHourglass) SetMousePointer(vbDefault);
}

}  // namespace

void TellOutOfMemory(QObject* receiver) {
    try {
        std::string title;
        if (QWidget* w = WorkWindow(receiver)) title = w->windowTitle().toStdString();
        MsgBox(rt::OutOfMemoryText(), vbOKOnly + vbCritical, title);
    } catch (const std::exception&) {
        // Not even the box could be made: said on the error stream, and the program goes on.
        std::fputs("Out of memory (error 7).\n", stderr);
    }
}

int WorkDepth() { return t_workDepth; }
InWork::InWork() { ++t_workDepth; }
InWork::~InWork() { --t_workDepth; }

bool RunWork(QObject* receiver, const std::function<void()>& work) {
    const int pointer = MousePointer();
    QPointer<QObject> guard;  // the work may end its own window
    try {
        const InWork inWork;
        guard = receiver;
        work();
        return true;
    } catch (const std::bad_alloc&) {
    } catch (const rt::RuntimeError& e) {
        if (e.number() != rt::err::kOutOfMemory) throw;
    }
    TellOutOfMemory(guard.data());
    EndFailedWork(pointer);
    return false;
}

bool OpeningFailed(const QWidget& window) { return window.property(kOpeningFailed).toBool(); }

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
    const int pointer = MousePointer();
    const bool showing = event->type() == QEvent::Show;
    QPointer<QObject> guard;  // the work may end its own window
    try {
        const InWork inWork;
        guard = receiver;
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc&) {
    } catch (const rt::RuntimeError& e) {
        if (e.number() != rt::err::kOutOfMemory) throw;
    }
    if (showing) CloseFailedOpening(guard.data());
    TellOutOfMemory(guard.data());
    EndFailedWork(pointer);
    return true;
}

}  // namespace ui
