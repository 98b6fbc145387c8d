// Windows and their event handlers: activation, the window-level key preview, the controls' key and
// focus handlers.
//
//   class Tender : public ui::Dialog {          // ui::Dialog = ui::Form<QDialog>
//   public:
//       Tender(AppState& s, QWidget* parent) : ui::Dialog(parent), s_(s) {
//           KeyPreview = true;
//           ui::On(Text1).KeyPress = [this](int& KeyAscii) { Text1_KeyPress(KeyAscii); };
//           ui::On(Text1).LostFocus = [this] { Text1_LostFocus(); };
//       }
//       void Form_Activate() override;                           // shown, or a modal window it opened closed
//       void Form_KeyDown(int& KeyCode, int Shift) override;     // before the control's KeyDown
//       void Form_KeyPress(int& KeyAscii) override;              // before the control's KeyPress
//   };
//
// Keys: KeyDown gets the key code (keys.h: F1 = 112, Delete = 46, keypad 0 = 96 ...) and the shift bits
// (shift 1, ctrl 2, alt 4); KeyPress gets the character code (Windows-1252; Enter 13, Esc 27,
// Backspace 8). The window's handler runs first when KeyPreview is on, then the control's. Setting
// KeyCode to 0 swallows the key: the control sees nothing more of it (no KeyDown, no KeyPress, no
// typing, no default button). Setting KeyAscii to 0 swallows the character; changing it types the new
// character instead. Tab is no KeyDown or KeyPress: it moves the focus. In a QDialog a key that is not
// swallowed goes on to the dialog: Enter presses the default button, Esc rejects the dialog.
//
// Focus: GotFocus / LostFocus run when the focus moves between controls of one window, and for the first
// control to get the focus when a window opens; a message box, a dialog or another program taking the
// focus and giving it back runs neither. LostFocus (the "leave check") runs before the next control's
// GotFocus and before a button's Click (ui::Click, or a mouse press on a button that takes the focus).
//
// Activation: Form_Activate runs when the window is shown and, through ui::RunModal (modal.h), when a
// modal window it opened closes; never when a message box, input box or common dialog closes over it.
#pragma once

#include <QDialog>
#include <QMainWindow>
#include <QShowEvent>
#include <QWidget>
#include <functional>

namespace ui {

class FormHooks {
public:
    virtual ~FormHooks();

    bool KeyPreview = false;

    virtual void Form_Activate() {}
    virtual void Form_KeyDown(int& KeyCode, int Shift) { (void)KeyCode; (void)Shift; }
    virtual void Form_KeyUp(int& KeyCode, int Shift) { (void)KeyCode; (void)Shift; }
    virtual void Form_KeyPress(int& KeyAscii) { (void)KeyAscii; }

    // Runs Form_Activate (not re-entered while it runs).
    void activate();
    int activations() const { return activations_; }

private:
    bool activating_ = false;
    int activations_ = 0;
};

// Installs the application-wide router that calls the handlers (done by every Form and by On()).
void InstallKeyRouter();

template <class W>
class Form : public W, public FormHooks {
public:
    explicit Form(QWidget* parent = nullptr) : W(parent) { InstallKeyRouter(); }

protected:
    void showEvent(QShowEvent* e) override {
        W::showEvent(e);
        if (!e->spontaneous()) activate();
    }
};

using Dialog = Form<QDialog>;
using MainWindow = Form<QMainWindow>;
using Window = Form<QWidget>;

// The window-level hooks of a widget's window, or nullptr.
FormHooks* FormOf(QWidget* widget);

// The event handlers of one control. Unset handlers are skipped.
struct Handlers {
    std::function<void(int& KeyCode, int Shift)> KeyDown;
    std::function<void(int& KeyCode, int Shift)> KeyUp;
    std::function<void(int& KeyAscii)> KeyPress;
    std::function<void()> GotFocus;
    std::function<void()> LostFocus;
};

// The handlers of a control, created on first use and kept with it.
Handlers& On(QWidget* control);
// The handlers of a control when it has any, else nullptr.
Handlers* HandlersOf(QWidget* control);

// A help panel brought up in front whenever `box` receives the focus (its GotFocus handler).
inline void ShowPanelOnFocus(QWidget* box, QWidget* panel) {
    On(box).GotFocus = [panel] {
        panel->show();
        panel->raise();
    };
}

}  // namespace ui
