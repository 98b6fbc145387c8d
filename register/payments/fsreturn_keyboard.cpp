// The keyboard build's form of the food-stamp return window `FSReturn`: the touch window without its pad,
// Erase button and F5 erase key. Entering a box selects its text and highlights it (a "0.00" stays, to be
// typed over); leaving it keeps its amount and the balance (Text1_LostFocus, shared with the touch build),
// so Enter, which moves the focus to OK before OK acts, settles on what was just typed. The balance line
// follows every keystroke, reading the four boxes as they stand; the balance OK compares moves only when
// a box is left.
#include <QLineEdit>
#include <string>

#include "common/moneytext.h"
#include "common/posboth.h"
#include "platform/ui/form.h"
#include "platform/ui/geometry.h"
#include "platform/ui/touchdialog.h"
#include "register/payments/foodstampfigures.h"
#include "register/payments/foodstampwindows.h"
#include "register/sales/adjustpad.h"

void FSReturn::keyboardForm() {
    ui::Resize(*this, 5565, 5910);
    for (int i = 0; i < 4; ++i) {
        QLineEdit* box = Text1[static_cast<size_t>(i)];
        ui::On(box).GotFocus = [this, i] { keyboardGotFocus(i); };
        QObject::connect(box, &QLineEdit::textChanged, this, [this, i] { Text1_Change(i); });
    }
}

void FSReturn::keyboardGotFocus(int index) {
    QLineEdit* box = Text1[static_cast<size_t>(index)];
    box->selectAll();
    touch::PaintBox(box, st_.StationSettings.FocusColour, st_.StationSettings.TextColour, true);
}

void FSReturn::Text1_Change(int /*index*/) {
    foodstamps::ReturnAmounts typed{};
    for (size_t k = 0; k < typed.size(); ++k) {
        std::string text = adjustpad::Text(Text1[k]);
        suite::CleanMoneyText(text);
        typed[k] = suite::MoneyOfText(text);
    }
    showBalanceLine(foodstamps::ReturnBalance(typed));
}
