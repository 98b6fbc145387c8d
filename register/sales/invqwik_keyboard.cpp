// The keyboard build's handlers of the quick inventory window `invqwik`: the touch build's class without
// its pads and its Erase button (no TouchPads is attached). The code is looked up as the focus leaves the
// code box (unless the product chooser opened by LookUp has it), so Enter, Down or a click into another
// box all look it up first; a product found sends the focus on to the adjustment box, an unknown code
// keeps it in the code box. The window keeps no record of the box being edited: entering an amount box
// only enables Apply, highlights the box and remembers it for the check box.
#include "register/sales/invqwik.h"

#include "platform/ui/form.h"

void invqwik::keyboardHandlers() {
    ui::On(Text1).LostFocus = [this] { Text1_LostFocus(); };
    ui::On(Text2).GotFocus = [this] { enterAmount(2); };
    ui::On(Text3).GotFocus = [this] {
        Text3->selectAll();
        enterAmount(3);
    };
}
