// Modal windows and the event loop.
//
//   Recall dlg(state, this);                 // a QDialog (usually a ui::Dialog, form.h)
//   int r = ui::RunModal(dlg);               // every modal window opens here
//   if (state.DialogExchange.DialogResult == 1) ...
//   ui::DoEvents();                          // let pending events run
//
// When the modal window closes, the window that opened it (its parent's window, else the window that was
// active) gets its Form_Activate. A message box or common dialog does not: they do not come here.
//
// Tests act on a modal window when it opens through a modal driver; ui::test::ModalScript (testing.h)
// is the usual one:
//   ui::test::ModalScript modals;
//   modals.Expect("Recall", [](QDialog& d) { ui::TypeText(nullptr, "42"); ui::SendKeys("~"); });
// A window the script does not expect, or one still open after its action, fails the test and is
// closed (rejected), so that nothing ever waits for a person.
#pragma once

#include <QDialog>
#include <deque>
#include <functional>
#include <string>

namespace ui {

// Runs the events that are waiting, then returns.
void DoEvents();

// Shows a window and makes it the active one (waits, at most about a second, for the window system).
// True when the window became active.
bool ShowActive(QWidget& window);

// Opens the dialog modally and returns its result (QDialog::Accepted / Rejected or its done() code).
int RunModal(QDialog& dialog);
// The window whose Form_Activate runs when the dialog closes (nullptr when none).
QWidget* OpenerOf(QDialog& dialog);

// Hook for tests: called when a modal window has opened (inside its event loop).
class ModalDriver {
public:
    virtual ~ModalDriver();
    virtual void opened(QDialog& dialog) = 0;
};

// Makes a driver the current one for its lifetime.
class ScopedModalDriver {
public:
    explicit ScopedModalDriver(ModalDriver& driver);
    ~ScopedModalDriver();
    ScopedModalDriver(const ScopedModalDriver&) = delete;
    ScopedModalDriver& operator=(const ScopedModalDriver&) = delete;

private:
    ModalDriver* previous_;
};

// A script of the modal windows a test expects, in order, each with the action that drives it. A window
// is named by its objectName, else its class name (as moc or RTTI gives it).
class ScriptedModals : public ModalDriver {
public:
    using Action = std::function<void(QDialog&)>;
    using FailureFn = std::function<void(const std::string& message)>;
    explicit ScriptedModals(FailureFn fail);
    ~ScriptedModals() override;  // a window expected and never opened is a failure

    void Expect(std::string name, Action action);
    void opened(QDialog& dialog) override;
    // Names of the modal windows opened so far.
    const std::deque<std::string>& history() const { return opened_; }
    void verify();

private:
    struct Step {
        std::string name;
        Action action;
    };
    FailureFn fail_;
    std::deque<Step> steps_;
    std::deque<std::string> opened_;
};

// The name a script knows a window by.
std::string WindowName(const QWidget& window);

}  // namespace ui
