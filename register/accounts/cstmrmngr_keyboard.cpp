// The keyboard build's handlers of the customer manager `cstmrMngr`: the window is the touch build's class
// without its keys, its History button and F10 (no TouchPads is attached). Each box is highlighted while it
// has the focus; the code box and the credit limit are checked as the focus leaves them, for another box
// or for a button, so the window never records which box is being edited (FieldState stays 0). The keys
// that stand for buttons (Esc, F3, F4, F6, F9) click them as a person would: the button takes the focus
// first and the box being left runs its check before the button acts. The history panel stands at the
// lower right for as long as the window is open (Form_Load).
#include <QApplication>

#include "platform/ui/geometry.h"
#include "platform/ui/keys.h"
#include "platform/ui/touchdialog.h"
#include "register/accounts/cstmrmngr.h"

void cstmrMngr::keyboardHandlers() {
    for (int field : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15, 18, 25}) {
        QLineEdit* b = box(field);
        ui::On(b).GotFocus = [this, b] { paintBox(b, true); };
        if (field == 1) ui::On(b).LostFocus = [this] { keyboardCodeLeft(); };
        else if (field == 18) ui::On(b).LostFocus = [this] { runLeavecredit(); };
        else ui::On(b).LostFocus = [this, field] { boxLostFocus(field); };
    }
    for (ui::Panel3D* help : {SSPanel1, SSPanel2}) ui::Move(*help, 3000, 1000);
    ui::ShowPanelOnFocus(Combo1, SSPanel1);
    ui::ShowPanelOnFocus(Combo2, SSPanel2);
}

void cstmrMngr::keyboardActivate() {
    // A window closing over this one leaves the focus where it was; the first activation finds it where
    // the tab order starts, in the code box.
    if (focusWidget()) return;
    Text1->setFocus();
    // The window system may not hand the focus over while the window is inactive: the code box is
    // highlighted all the same.
    if (QApplication::focusWidget() != Text1) paintBox(Text1, true);
}

void cstmrMngr::keyboardCodeLeft() {
    if (closed_) return;
    runCheckcode();
}

void cstmrMngr::keyboardKeyDown(int& KeyCode) {
    if (touch::ArrowKeys(KeyCode)) return;
    QAbstractButton* button = nullptr;
    switch (KeyCode) {
        case ui::vbKeyF1: KeyCode = 0; return;
        case ui::vbKeyF2:
            KeyCode = 0;
            command1_Click();
            return;
        case ui::vbKeyF3: button = vaBtn3; break;
        case ui::vbKeyF4: button = vaBtn4; break;
        case ui::vbKeyF6: button = vaBtn6; break;
        case ui::vbKeyF9: button = vaBtn9; break;
        case ui::vbKeyEscape: button = command2; break;
        default: return;
    }
    KeyCode = 0;
    ui::Click(button);
}
