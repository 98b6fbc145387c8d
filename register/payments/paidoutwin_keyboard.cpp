// The keyboard build's form of the cash paid out window `PaidOut`: the touch window without its pads, Erase
// button and F5 erase key, at 5955 x 2925. The amount box shows the amount in the station's money format;
// entering it selects its whole text (no highlight), and leaving it cleans, checks and shows what was
// typed and keeps it as the amount. The explanation box has no handlers of its own.
#include <QLayout>
#include <QLineEdit>

#include "platform/runtime/format.h"
#include "platform/ui/form.h"
#include "platform/ui/geometry.h"
#include "register/payments/paidoutwin.h"
#include "register/sales/adjustpad.h"

void PaidOut::keyboardForm() {
    Text1->setMinimumWidth(ui::tw(3900));
    layout()->activate();
    ui::Resize(*this, 5955, 2925);
    ui::On(Text2).GotFocus = [this] { keyboardGotFocus(); };
    ui::On(Text2).LostFocus = [this] { Text2_LostFocus(); };
}

void PaidOut::keyboardActivate() {
    adjustpad::SetText(Text2, rt::Format(Amount, st_.Station.MoneyFormat));
    Text2->setFocus();
    Text2->selectAll();
}

void PaidOut::keyboardGotFocus() { Text2->selectAll(); }

void PaidOut::Text2_LostFocus() {
    Amount = adjustpad::CheckedAmount(adjustpad::Text(Text2), "#######0.00");
    adjustpad::SetText(Text2, rt::Format(Amount, st_.Station.MoneyFormat));
}
