// The keyboard build's form of the food-stamp tender window `Foodstamp`: the touch window without its pad,
// Erase button and F5 erase key. The proposed amount is selected when the box is entered, so that typing
// replaces it; F2 calculates (Text1_KeyDown, shared with the touch build), and Calculate and OK clean and
// check what was typed.
#include <QLineEdit>

#include "platform/ui/form.h"
#include "platform/ui/geometry.h"
#include "register/payments/foodstampwindows.h"

void Foodstamp::keyboardForm() {
    ui::Resize(*this, 6390, 6810);
    ui::On(Text1).GotFocus = [this] { Text1_GotFocus(); };
}

void Foodstamp::Text1_GotFocus() { Text1->selectAll(); }
