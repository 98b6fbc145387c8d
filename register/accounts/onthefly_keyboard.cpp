// The keyboard build's handlers of the on-the-fly window `Onthefly`: the window is the touch build's class
// without its keys, Erase button and F5 (no TouchPads is attached). Everything is typed: entering the
// price or quantity box selects its text, and each of them is checked when the focus leaves it (for
// another box, or for OK as Enter and a click on OK move it), so OK finds both checked and does not check
// them again. The window never records which box is being edited (FieldState stays 0).
#include <QApplication>

#include "platform/runtime/format.h"
#include "platform/ui/touchdialog.h"
#include "register/accounts/onthefly.h"

namespace {

constexpr const char* kKbPriceMask = "#########.00";

}  // namespace

void Onthefly::keyboardHandlers() {
    auto enterNumber = [this](QLineEdit* box) {
        box->selectAll();
        paintBox(box, true);
    };
    ui::On(Text1).GotFocus = [this, enterNumber] { enterNumber(Text1); };
    ui::On(Text1).LostFocus = [this] { Text1_LostFocus(); };
    ui::On(Text2).GotFocus = [this, enterNumber] { enterNumber(Text2); };
    ui::On(Text2).LostFocus = [this] { Text2_LostFocus(); };
    for (QLineEdit* box : {Text3, Text4, Text5}) ui::On(box).GotFocus = [this, box] { paintBox(box, true); };
    ui::ShowPanelOnFocus(Combo1, SSPanel1);
    ui::ShowPanelOnFocus(Combo2, SSPanel2);
}

void Onthefly::keyboardActivate() {
    Text1->setFocus();
    // The window system may not hand the focus over while the window is inactive: the price box is
    // entered all the same.
    if (QApplication::focusWidget() != Text1) {
        Text1->selectAll();
        paintBox(Text1, true);
    }
}

void Onthefly::Text1_LostFocus() {
    std::string t = Text1->text().toStdString();
    Price = FinishOnTheFlyPrice(t);
    // A zero price reads ".00" here, as the mask shows it.
    Text1->setText(QString::fromStdString(rt::Format(Price, kKbPriceMask)));
    paintBox(Text1, false);
}

void Onthefly::Text2_LostFocus() { losttext2(); }
