/*
 * Builds the food-stamp return window and turns its four boxes into the amounts that settle the
 * return. Leaving a box stores its checked amount in Amounts and recomputes Balance; OK passes
 * Amounts, not the text on screen, to AcceptReturn and closes the window only if that agrees.
 * CurrentBox remembers which box the pad and Erase work on. Both builds share this path and differ
 * in how a box is entered.
 */
#include <QGridLayout>

#include "common/posboth.h"
#include "platform/runtime/format.h"
#include "platform/ui/form.h"
#include "platform/ui/geometry.h"
#include "platform/ui/keys.h"
#include "platform/ui/modal.h"
#include "platform/ui/touchdialog.h"
#include "platform/ui/touchpads.h"
#include "register/payments/foodstamp.h"
#include "register/payments/foodstampfigures.h"
#include "register/payments/foodstampwindows.h"
#include "register/sales/adjustpad.h"

namespace {

constexpr const char* kAmountMask = "########0.00";
// In the order of the ReturnBox indexes, since the same index picks the caption, the box and the
// entry of Amounts that ReturnBalance adds or subtracts.
const char* const kCaptions[4] = {"Cash From Customer:", "Food Stamps From Customer:", "Cash To Customer:",
                                  "Food Stamps To Customer:"};

}  // namespace

FSReturn::FSReturn(RegisterState& st, QWidget* parent) : adjustpad::PadWindow(parent), st_(st) {
    setObjectName("FSReturn");
    KeyPreview = true;
    setWindowTitle("Food Stamp Return");
    const std::string& money = st.Station.MoneyFormat;

    Label1 = new QLabel(
        QString::fromStdString("Food Stamp Qualified Total: " + rt::Format(st.TransTotals.SaleTotal, money)), this);
    touch::SetFont(Label1, 12, true);
    Label2 = new QLabel(this);
    auto* form = new QGridLayout;
    form->addWidget(Label1, 0, 0, 1, 2);
    for (int i = 0; i < 4; ++i) {
        const auto k = static_cast<size_t>(i);
        Label3[k] = new QLabel(kCaptions[i], this);
        Text1[k] = new QLineEdit(this);
        Text1[k]->setAlignment(Qt::AlignRight);
        Text1[k]->setMinimumWidth(ui::tw(1800));
        form->addWidget(Label3[k], i + 1, 0);
        form->addWidget(Text1[k], i + 1, 1);
        if (st.Build == RegisterBuild::Touch) ui::On(Text1[k]).GotFocus = [this, i] { Text1_GotFocus(i); };
        ui::On(Text1[k]).LostFocus = [this, i] { Text1_LostFocus(i); };
    }
    form->addWidget(Label2, 5, 0, 1, 2);
    makePad(form, st.Build);
    for (QPushButton* key : Tnumber1)
        if (key) key->setMinimumHeight(ui::tw(660));
    touch::TabChain({Text1[0], Text1[1], Text1[2], Text1[3], command1, command2, command3});

    // Opening.
    adjustSize();
    // Placed after adjustSize, which would undo its fixed size, and before the centring, which
    // needs the final size. The four boxes must exist by now, because its change handler reads
    // them all.
    if (st.Build != RegisterBuild::Touch) keyboardForm();
    suite::CenterFullScreen(*this, parent ? ui::Top(*parent->window()) : 0);
    touch::PaintText(Label1, st.StationSettings.TextColour);
    for (QLineEdit* box : Text1) {
        adjustpad::SetText(box, rt::Format(Money(), money));
        touch::PaintBox(box, st.StationSettings.FocusColour, st.StationSettings.TextColour, false);
    }
    touch::ColourKeys(Tnumber1, 16, 10, st.TouchSettings.LetterKeyColour, st.TouchSettings.FunctionKeyColour);
    Amounts.fill(Money());
}

void FSReturn::Form_Activate() { Text1[0]->setFocus(); }

void FSReturn::Form_KeyDown(int& KeyCode, int Shift) {
    PadWindow::Form_KeyDown(KeyCode, Shift);
    // The base handler has already dealt with the key, so it must not erase as well.
    if (KeyCode == 0) return;
    const touch::TouchPads* pads = touch::FindTouchPads(this);
    if (pads && pads->EraseKey(KeyCode)) KeyCode = 0;
}

void FSReturn::Text1_GotFocus(int index) {
    const auto& s = st_.StationSettings;
    // On the first entry CurrentBox is already 0, so for box 0 there is nothing to paint back.
    if (CurrentBox != index)
        touch::PaintBox(Text1[static_cast<size_t>(CurrentBox)], s.FocusColour, s.TextColour, false);
    CurrentBox = static_cast<int16_t>(index);
    QLineEdit* box = Text1[static_cast<size_t>(index)];
    touch::PaintBox(box, s.FocusColour, s.TextColour, true);
    if (box->text() == "$0.00" || box->text() == "0.00") box->clear();
}

void FSReturn::Text1_LostFocus(int index) {
    const auto k = static_cast<size_t>(index);
    Money amount = adjustpad::CheckedAmount(adjustpad::Text(Text1[k]), kAmountMask);
    // The direction of a payment lies in the box, not in a sign: -5.00 in a box from the customer
    // would raise the balance by 5.00.
    if (amount.isNegative()) amount = Money();
    Amounts[k] = amount;
    adjustpad::SetText(Text1[k], rt::Format(amount, st_.Station.MoneyFormat));
    touch::PaintBox(Text1[k], st_.StationSettings.FocusColour, st_.StationSettings.TextColour, false);
    showbalance();
}

void FSReturn::showbalance() {
    // For 8.00 in stamps and 3.00 in cash to the customer and 1.00 in cash from the customer, the
    // balance is 10.00.
    Balance = foodstamps::ReturnBalance(Amounts);
    showBalanceLine(Balance);
}

// The figure is passed in so that the keyboard build can show a balance while typing without
// changing Balance itself.
void FSReturn::showBalanceLine(Money balance) {
    Label2->setText(
        QString::fromStdString("Balance Returning To Customer: " + rt::Format(balance, st_.Station.MoneyFormat)));
}

// A refusal leaves the window open with its amounts kept.
void FSReturn::command1_Click() {
    if (foodstamps::AcceptReturn(st_, Amounts)) accept();
}

void FSReturn::command3_Click() { adjustpad::EraseBox(Text1[static_cast<size_t>(CurrentBox)]); }

// Changes the text only; Amounts follows when the box loses the focus.
void FSReturn::Tnumber1_Click(int index) { adjustpad::PadInto(Text1[static_cast<size_t>(CurrentBox)], index, false); }

void ShowFSReturn(RegisterState& st, QWidget* parent) { touch::ShowModal<FSReturn>(st, parent); }
