#include "platform/ui/modal.h"

#include "platform/ui/preparing.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <cctype>
#include <functional>
#include <memory>
#include <new>
#include <typeinfo>
#include <utility>

#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/prompts.h"

namespace ui {

void DoEvents() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool ShowActive(QWidget& window) {
    window.show();
    window.activateWindow();
    QElapsedTimer t;
    t.start();
    while (!window.isActiveWindow() && t.elapsed() < 1000) {
        DoEvents();
        if (!window.isActiveWindow()) QThread::msleep(2);
    }
    return window.isActiveWindow();
}

namespace {
ModalDriver*& CurrentDriver() {
    static ModalDriver* driver = nullptr;
    return driver;
}
}  // namespace

QWidget* OpenerOf(QDialog& dialog) {
    if (QWidget* p = dialog.parentWidget()) return p->window();
    QWidget* w = QApplication::activeModalWidget();
    if (!w) w = QApplication::activeWindow();
    return w == &dialog ? nullptr : w;
}

int RunModal(QDialog& dialog) {
    QPointer<QWidget> opener = OpenerOf(dialog);
    QPointer<QDialog> guard(&dialog);
    if (ModalDriver* driver = CurrentDriver()) {
        // The driver acts once the dialog's own loop runs: a window that lets events run while it is being
        // shown (its activation) would otherwise be closed before exec waits, and exec would wait for ever.
        // The driver acts once the dialog's own loop runs. Memory that runs out in the driver's turn closes
        // the dialog (exec never waits for a script that could not act).
        const int outside = QThread::currentThread()->loopLevel();
        std::shared_ptr<std::function<void()>> act = std::make_shared<std::function<void()>>();
        *act = [driver, guard, outside, weak = std::weak_ptr<std::function<void()>>(act)] {
            if (!guard || OpeningFailed(*guard)) return;
            try {
                if (QThread::currentThread()->loopLevel() <= outside) {
                    if (const auto again = weak.lock()) QTimer::singleShot(0, guard.data(), [again] { (*again)(); });
                    return;
                }
                // A window preparing its report is acted on once the report is there (or it closed).
                if (IsPreparing(*guard)) {
                    if (const auto again = weak.lock()) WhenPrepared(*guard, [again] { (*again)(); });
                    return;
                }
                driver->opened(*guard);
            } catch (const std::bad_alloc&) {
                if (guard && guard->isVisible()) guard->reject();
                throw;
            }
        };
        QTimer::singleShot(0, &dialog, [act] { (*act)(); });
    } else if (UnderTest()) {
        // A test that did not script this window: a failure, and the window closes at once.
        QTimer::singleShot(0, &dialog, [guard] {
            if (!guard || OpeningFailed(*guard)) return;
            ReportTestFailure("Modal window \"" + WindowName(*guard) + "\" opened with no modal script in place");
            guard->reject();
        });
    }
    const int result = dialog.exec();
    if (opener && opener->isVisible()) {
        opener->activateWindow();  // the focus goes back to the window that opened it
        if (FormHooks* f = dynamic_cast<FormHooks*>(opener.data())) f->activate();
    }
    return result;
}

ModalDriver::~ModalDriver() = default;

ScopedModalDriver::ScopedModalDriver(ModalDriver& driver) : previous_(CurrentDriver()) {
    CurrentDriver() = &driver;
}

ScopedModalDriver::~ScopedModalDriver() { CurrentDriver() = previous_; }

std::string WindowName(const QWidget& window) {
    if (!window.objectName().isEmpty()) return window.objectName().toStdString();
    const char* meta = window.metaObject()->className();
    // Classes without their own meta-object report their Qt base; RTTI knows the real class.
    const char* rtti = typeid(window).name();
    std::string name = meta;
    if (name.rfind("Q", 0) == 0 || name.rfind("ui::", 0) == 0) {
        // Itanium names: "N2ns5ClassE" or "5Class"; keep the last component.
        std::string r = rtti;
        std::string last;
        std::size_t i = 0;
        if (!r.empty() && r[0] == 'N') i = 1;
        while (i < r.size() && std::isdigit(static_cast<unsigned char>(r[i]))) {
            std::size_t n = 0;
            while (i < r.size() && std::isdigit(static_cast<unsigned char>(r[i]))) n = n * 10 + (r[i++] - '0');
            last = r.substr(i, n);
            i += n;
        }
        if (!last.empty()) name = last;
    }
    return name;
}

ScriptedModals::ScriptedModals(FailureFn fail) : fail_(std::move(fail)) {}

ScriptedModals::~ScriptedModals() { verify(); }

void ScriptedModals::verify() {
    for (const auto& s : steps_) fail_("Expected modal window \"" + s.name + "\" was never opened");
    steps_.clear();
}

void ScriptedModals::Expect(std::string name, Action action) {
    steps_.push_back(Step{std::move(name), std::move(action)});
}

void ScriptedModals::opened(QDialog& dialog) {
    QPointer<QDialog> guard(&dialog);
    const std::string name = WindowName(dialog);
    opened_.push_back(name);
    ShowActive(dialog);
    if (steps_.empty() || steps_.front().name != name) {
        fail_("Unexpected modal window \"" + name + "\"" +
              (steps_.empty() ? std::string() : "; the script expected \"" + steps_.front().name + "\""));
    } else {
        Step step = std::move(steps_.front());
        steps_.pop_front();
        if (step.action) step.action(dialog);
        if (!guard) return;
        if (!guard->isVisible()) return;
        fail_("Modal window \"" + name + "\" is still open after its scripted action");
    }
    if (guard && guard->isVisible()) guard->reject();
}

}  // namespace ui
