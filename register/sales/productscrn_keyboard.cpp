// The keyboard build's handlers of the line adjustment window `productscrn`: the window is the touch build's
// class without its keys, Erase button and F5 (no TouchPads is attached). Everything is typed: entering a
// number box selects its text, and each of the four is checked when the focus leaves it (for another box,
// or for OK and Cancel as Enter, Esc and a click on a button move it), so OK finds the box checked and does
// not check it again. The window never records which box is being edited (ActiveBox stays 0), and F6 and
// F9 leave the focus where it is.
#include <QApplication>
#include <QLineEdit>

#include "platform/ui/form.h"
#include "platform/ui/geometry.h"
#include "platform/ui/keys.h"
#include "platform/ui/touchdialog.h"
#include "register/core/rights.h"
#include "register/sales/adjustpad.h"
#include "register/sales/productscrn.h"

void productscrn::keyboardForm() {
    ui::Resize(*this, 8445, 4965);
    for (QLineEdit* box : {Text1, Text2, Text5, Text6}) box->setAlignment(Qt::AlignRight);
    ui::On(Text1).GotFocus = [this] { Text1_GotFocus(); };
    ui::On(Text2).GotFocus = [this] { Text2_GotFocus(); };
    ui::On(Text5).GotFocus = [this] { text5_GotFocus(); };
    ui::On(Text6).GotFocus = [this] { text6_GotFocus(); };
    ui::On(Text1).LostFocus = [this] { Text1_LostFocus(); };
    ui::On(Text2).LostFocus = [this] { Text2_LostFocus(); };
    ui::On(Text5).LostFocus = [this] { text5_LostFocus(); };
    ui::On(Text6).LostFocus = [this] { text6_LostFocus(); };
    // The text boxes are highlighted only; leaving them colours them back (the touch window's handler).
    for (QLineEdit* box : {Text3, Text4, Text7, Text8})
        ui::On(box).GotFocus = [this, box] {
            touch::PaintBox(box, st_.StationSettings.FocusColour, st_.StationSettings.TextColour, true);
        };
    ui::ShowPanelOnFocus(Combo1, SSPanel1);
}

void productscrn::keyboardActivate(QWidget* first) {
    // The window system may not hand the focus over while the window is inactive: the box is entered all
    // the same.
    if (QApplication::focusWidget() == first) return;
    if (ui::Handlers* h = ui::HandlersOf(first); h && h->GotFocus) h->GotFocus();
}

namespace {

void EnterNumberBox(QLineEdit* box, const RegisterState& st) {
    box->selectAll();
    touch::PaintBox(box, st.StationSettings.FocusColour, st.StationSettings.TextColour, true);
}

}  // namespace

void productscrn::Text1_GotFocus() { EnterNumberBox(Text1, st_); }

void productscrn::Text2_GotFocus() {
    PriceTextAtFocus = adjustpad::Text(Text2);
    EnterNumberBox(Text2, st_);
}

void productscrn::text5_GotFocus() { EnterNumberBox(Text5, st_); }

void productscrn::text6_GotFocus() { EnterNumberBox(Text6, st_); }

void productscrn::Text1_LostFocus() { leaveqty(); }

void productscrn::Text2_LostFocus() { leaveprice(); }

void productscrn::text5_LostFocus() { leavepercent(); }

void productscrn::text6_LostFocus() { leavedollar(); }

void productscrn::keyboardKeyDown(int& KeyCode) {
    switch (KeyCode) {
        case ui::vbKeyF6:
            // Refused: the "Access Denied" box, and the key goes on.
            if (CheckAuthorization(st_, AuthFunction::AcceptLayaways, 0) == 0) {
                KeyCode = 0;
                toggleShown(SSCheck1);
            }
            break;
        case ui::vbKeyF9:
            KeyCode = 0;
            toggleShown(SSCheck2);
            break;
        default: break;
    }
}
