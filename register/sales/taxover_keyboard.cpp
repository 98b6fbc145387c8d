// The keyboard build's form of the manual tax window `Taxmanl`: the three boxes right-aligned with OK and
// Cancel beside them, no pad and no Erase button. Entering a box selects its whole text (no highlight),
// and each box is checked when the focus leaves it, so Enter, which moves the focus to OK before OK acts,
// checks the box being left first.
#include <QGridLayout>
#include <QLineEdit>

#include "platform/ui/form.h"
#include "register/sales/taxover.h"

void Taxmanl::keyboardForm(QGridLayout* form) {
    makeButtonsBeside(form);
    for (int n = 1; n <= 3; ++n) {
        QLineEdit* b = box(n);
        b->setAlignment(Qt::AlignRight);
        ui::On(b).GotFocus = [b] { b->selectAll(); };
        ui::On(b).LostFocus = [this, n] { checktax(n); };
    }
}
