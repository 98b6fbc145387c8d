// GoogleTest side of the prompt and modal scripts: include in test programs only.
//
//   ui::test::PromptScript prompts;     // the current prompt service while it lives
//   ui::test::ModalScript modals;       // the current modal driver while it lives
//   prompts.ExpectBox("Printer not ready.").buttons(ui::vbRetryCancel).answer(ui::vbCancel);
//   modals.Expect("Tender", [](QDialog& d) { ui::SendKeys("10~"); });
// A prompt or modal window the script did not expect, one that differs from it, a prompt while the store
// is locked, or an expectation never met adds a GoogleTest failure (the test goes on). A program that
// includes this header also fails a test for any prompt or modal window that comes with no script in
// place, instead of waiting for a person.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include "platform/ui/modal.h"
#include "platform/ui/prompt_script.h"

namespace ui::test {

// Prompts and modal windows that no script expects fail the test they come in (set once per program).
inline const bool kReporterSet = (SetTestFailureReporter([](const std::string& m) { ADD_FAILURE() << m; }), true);

class PromptScript : public ScriptedPrompts {
public:
    PromptScript() : ScriptedPrompts([](const std::string& m) { ADD_FAILURE() << m; }), scope_(*this) {}

private:
    ScopedPromptService scope_;
};

class ModalScript : public ScriptedModals {
public:
    ModalScript() : ScriptedModals([](const std::string& m) { ADD_FAILURE() << m; }), scope_(*this) {}

private:
    ScopedModalDriver scope_;
};

// The left mouse button pressed at `at` in `w`, as the mouse sends it (for handlers that act on the press).
inline void MousePress(QWidget* w, QPointF at = {5, 5}) {
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

// A click of the left mouse button at `at` in `w`: the press, then the release.
inline void MouseClick(QWidget* w, QPointF at = {5, 5}) {
    MousePress(w, at);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// A double-click at `at` in `w`: a click, then the second press as the mouse reports it.
inline void MouseDoubleClick(QWidget* w, QPointF at = {5, 5}) {
    MouseClick(w, at);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(w, &dbl);
}

}  // namespace ui::test
