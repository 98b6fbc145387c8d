/*
 * Edits the open transaction's discount as either a percentage or a dollar amount. Two free
 * functions turn raw text into a valid value and its display text; checkpercent and checkdollar
 * apply them to the boxes, hold the results in WorkPercent and WorkDollar, and zero the other kind
 * when the new value is positive. The touch build checks a box when the other is entered and the
 * active one again at OK, while the keyboard build relies on focus loss. Only OK copies the
 * working values to TransHeader, so a cancelled window changes nothing there.
 */
#include "register/sales/transdisc.h"

#include <QGridLayout>
#include <utility>

#include "common/posboth.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/format.h"
#include "platform/runtime/strings.h"
#include "platform/ui/geometry.h"
#include "platform/ui/keys.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompts.h"
#include "platform/ui/touchdialog.h"
#include "platform/ui/touchpads.h"
#include "register/core/totals.h"
#include "register/sales/adjustpad.h"

namespace {

// Under these masks zero shows as "0.0000" and "0.00", the exact texts boxGotFocus looks for;
// change a mask and those literals together.
constexpr const char* kPercentMask = "##0.0000";
constexpr const char* kDollarMask = "########0.00";

}  // namespace

DiscountPercentEntry CheckDiscountPercent(std::string text) {
    // Eight characters just fit "100.0000", the longest text this function gives back, so its own
    // output passes when it is checked again. "12.345678" has nine and becomes 0.
    if (rt::Len(text) > 8) text.assign(1, '0');
    float percent = 0;
    try {
        percent = static_cast<float>(rt::Val(text));
    } catch (const rt::RuntimeError&) {
        percent = 0;
    }
    if (percent > 100.0f || percent < 0.0f) percent = 0;
    DiscountPercentEntry e;
    e.percent = percent;
    e.text = rt::Format(percent, kPercentMask);
    return e;
}

DiscountDollarEntry CheckDiscountDollar(std::string text, Money goods) {
    DiscountDollarEntry e;
    e.amount = adjustpad::CheckedAmount(std::move(text), kDollarMask);
    if (e.amount.isNegative()) e.amount = Money();
    // The second test matters when goods is below zero: with goods at -20.00 an amount of 0.00 is
    // larger, yet it is no discount and must not be refused. With goods at 3.00, an entry of 5.00
    // is refused.
    if (e.amount > goods && e.amount > Money()) {
        e.amount = Money();
        e.exceedsGoods = true;
    }
    e.text = rt::Format(e.amount, kDollarMask);
    return e;
}

Tdiscount::Tdiscount(RegisterState& st, QWidget* parent) : adjustpad::PadWindow(parent), st_(st) {
    setObjectName("Tdiscount");
    KeyPreview = true;
    setWindowTitle("Transaction Discount");
    Label1 = new QLabel("Percent Discount:", this);
    Label3 = new QLabel("%", this);
    Label2 = new QLabel("Dollar Discount:", this);
    Text1 = new QLineEdit(this);
    Text2 = new QLineEdit(this);
    auto* form = new QGridLayout;
    form->addWidget(Label1, 0, 0);
    form->addWidget(Text1, 0, 1);
    form->addWidget(Label3, 0, 2);
    form->addWidget(Label2, 2, 0);
    form->addWidget(Text2, 2, 1);
    if (st.Build == RegisterBuild::Touch) {
        Label4 = new QLabel("EXAMPLE:  A 5 percent discount should be entered as 5.0 -- or just 5", this);
        form->addWidget(Label4, 1, 0, 1, 3);
        makePad(form, st.Build);
        ui::On(Text1).GotFocus = [this] { boxGotFocus(1); };
        ui::On(Text2).GotFocus = [this] { boxGotFocus(2); };
    } else {
        keyboardForm(form);
    }
    touch::TabChain({Text1, Text2, command1, command2, command3});
    suite::CenterFullScreen(*this, parent ? ui::Top(*parent->window()) : 0);
}

void Tdiscount::Form_Activate() {
    touch::PaintText(Text1, st_.StationSettings.TextColour);
    touch::PaintText(Text2, st_.StationSettings.TextColour);
    WorkPercent = st_.TransHeader.TransPercentDiscount;
    WorkDollar = st_.TransHeader.TransDollarDiscount;
    adjustpad::SetText(Text1, rt::Format(WorkPercent, kPercentMask));
    adjustpad::SetText(Text2, rt::Format(WorkDollar, kDollarMask));
    touch::ColourKeys(Tnumber1, 14, 10, st_.TouchSettings.LetterKeyColour, st_.TouchSettings.FunctionKeyColour);
    // Comes last because on the touch build gaining focus runs boxGotFocus, which reads the text
    // set above and clears a zero.
    Text1->setFocus();
}

void Tdiscount::boxGotFocus(int n) {
    // The box being left is checked while ActiveBox still names it. Coming back to the same box
    // checks nothing, so an entry in progress is not reformatted.
    if (ActiveBox != 0 && ActiveBox != n) {
        if (ActiveBox == 1)
            checkpercent();
        else
            checkdollar();
    }
    ActiveBox = static_cast<int16_t>(n);
    QLineEdit* box = n == 1 ? Text1 : Text2;
    touch::PaintBox(box, st_.StationSettings.FocusColour, st_.StationSettings.TextColour, true);
    if (n == 1 && box->text() == "0.0000") box->clear();
    if (n == 2 && box->text() == "0.00") box->clear();
}

void Tdiscount::checkpercent() {
    const DiscountPercentEntry e = CheckDiscountPercent(adjustpad::Text(Text1));
    WorkPercent = e.percent;
    // Only a positive percentage displaces the dollar amount. With 10.00 stored and the percentage
    // left at zero, OK keeps the 10.00.
    if (WorkPercent > 0.0f) {
        WorkDollar = Money();
        adjustpad::SetText(Text2, "0.00");
    }
    adjustpad::SetText(Text1, e.text);
    if (st_.Build == RegisterBuild::Touch)
        touch::PaintBox(Text1, st_.StationSettings.FocusColour, st_.StationSettings.TextColour, false);
}

bool Tdiscount::checkdollar() {
    // The goods total is taken afresh at each check, so the limit follows the transaction as it
    // stands.
    const Money goods = GoodsTotal(st_);
    const DiscountDollarEntry e = CheckDiscountDollar(adjustpad::Text(Text2), goods);
    if (e.exceedsGoods) {
        ui::MsgBox("Discount can not exceed the merchandise in this sale (" + rt::Format(goods, kDollarMask) +
                       ").  Payments on account are not discounted.",
                   ui::vbOKOnly + ui::vbCritical, "Discount Exceeds Sale");
    }
    WorkDollar = e.amount;
    if (WorkDollar > Money()) {
        WorkPercent = 0;
        adjustpad::SetText(Text1, "0.0000");
    }
    adjustpad::SetText(Text2, e.text);
    if (st_.Build == RegisterBuild::Touch)
        touch::PaintBox(Text2, st_.StationSettings.FocusColour, st_.StationSettings.TextColour, false);
    return !e.exceedsGoods;
}

void Tdiscount::command1_Click() {
    if (st_.Build != RegisterBuild::Touch) {
        // The boxes were checked as the focus left them. An amount refused on the way to OK is not taken
        // as no discount: the window stays open for another, as the touch form's does.
        if (dollarRefused_) {
            dollarRefused_ = false;
            Text2->setFocus();
            return;
        }
    } else if (ActiveBox == 1) {
        checkpercent();
    } else if (!checkdollar()) {
        // A refused amount is not taken as no discount: the window stays open for another.
        Text2->setFocus();
        return;
    }
    // Both fields are written, zero included, so changing 10 percent to 5.00 dollars also removes
    // the old percentage.
    st_.TransHeader.TransPercentDiscount = WorkPercent;
    st_.TransHeader.TransDollarDiscount = WorkDollar;
    st_.DialogExchange.Confirmed = -1;
    accept();
}

void Tdiscount::command3_Click() { adjustpad::EraseBox(activeBox()); }

void Tdiscount::Tnumber1_Click(int index) { adjustpad::PadInto(activeBox(), index, false); }

bool ShowTdiscount(RegisterState& st, QWidget* parent) { return touch::ShowModal<Tdiscount>(st, parent); }
