// The keyboard build's form of the transaction discount window `Tdiscount`: the two boxes right-aligned
// with OK and Cancel beside them, no pad, Erase button or example line. Entering a box selects its whole
// text (no highlight), and each box is checked when the focus leaves it, so Enter, which moves the focus
// to OK before OK acts, checks the box being left first.
#include <QGridLayout>
#include <QLineEdit>

#include "platform/ui/form.h"
#include "register/sales/transdisc.h"

void Tdiscount::keyboardForm(QGridLayout* form) {
    makeButtonsBeside(form);
    Text1->setAlignment(Qt::AlignRight);
    Text2->setAlignment(Qt::AlignRight);
    ui::On(Text1).GotFocus = [this] {
        dollarRefused_ = false;
        Text1->selectAll();
    };
    ui::On(Text2).GotFocus = [this] {
        dollarRefused_ = false;
        Text2->selectAll();
    };
    ui::On(Text1).LostFocus = [this] { checkpercent(); };
    ui::On(Text2).LostFocus = [this] { dollarRefused_ = !checkdollar(); };
}
