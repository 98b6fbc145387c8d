// The keyboard build's handlers of the rental due-date window `Rental`: entering a box selects its whole
// text (no highlight), and each box is checked when the focus leaves it, so Enter, which moves the
// focus to OK before OK acts, checks the box being left first.
#include <QLineEdit>

#include "platform/ui/form.h"
#include "register/sales/rentdue.h"

void Rental::keyboardHandlers() {
    ui::On(Text1).GotFocus = [this] { Text1->selectAll(); };
    ui::On(Text2).GotFocus = [this] { Text2->selectAll(); };
    ui::On(Text1).LostFocus = [this] { checktime(); };
    ui::On(Text2).LostFocus = [this] { checkdays(); };
}
