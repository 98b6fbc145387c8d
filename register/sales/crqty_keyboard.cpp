// The keyboard build's form of the quantity keypad CRQty: the touch window without its pad, Erase button
// and F5 erase key. The prompt, caption, OK with its checks and Cancel are the touch window's.
#include <QLineEdit>

#include "platform/ui/form.h"
#include "platform/ui/geometry.h"
#include "register/sales/crqty.h"

void CRQty::keyboardForm() {
    // Without the pad the buttons stand under the box (1200 + 480) and the window ends below them.
    ui::Move(*command1, 150, 1830, 1440, 600);
    ui::Move(*command2, 1650, 1830, 1440, 600);
    ui::Resize(*this, 4740, 2580);
    ui::On(Text1).GotFocus = [this] { Text1_GotFocus(); };
}

void CRQty::Text1_GotFocus() { Text1->selectAll(); }
