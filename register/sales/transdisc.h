// The "Transaction Discount" window `Tdiscount`: one discount for the whole open transaction, a percentage
// (TransHeader.TransPercentDiscount, 5 is five percent) or a dollar amount (TransHeader.TransDollarDiscount);
// after OK at most one of the two is non-zero. ComputeTotals turns it into TransTotals.DiscountAmount.
// Opened from the transaction options window (transo.h), which checks the right to give discounts. The
// keyboard build's form has no pad, Erase button or example line; it checks each box as the focus leaves
// it, and its OK checks nothing again:
//
//   ShowTdiscount(st, parent);   // OK: the discount stored, DialogExchange.Confirmed -1
#pragma once

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <cstdint>
#include <string>

#include "platform/runtime/money.h"
#include "platform/ui/form.h"
#include "register/core/state.h"
#include "register/sales/adjustpad.h"

// ---- the checks, without the window ----

// A typed percentage: a text of more than 8 characters is 0; the leading number, in single precision; above
// 100 or below 0 it is 0 (no message). Shown as "##0.0000".
struct DiscountPercentEntry {
    float percent = 0;
    std::string text;
};
DiscountPercentEntry CheckDiscountPercent(std::string text);

// A typed dollar amount: cleaned ("$" and thousands commas go), range-checked (NumberCheck's box outside
// the limits, then 0), a negative amount 0. Shown as "########0.00". The discount comes off the goods
// only (GoodsTotal: payments on account are never discounted): an amount above `goods` is refused, 0 with
// `exceedsGoods` set (the window then says so).
struct DiscountDollarEntry {
    Money amount;
    std::string text;
    bool exceedsGoods = false;
};
DiscountDollarEntry CheckDiscountDollar(std::string text, Money goods);

// ---- the window ----

class Tdiscount : public adjustpad::PadWindow {
public:
    explicit Tdiscount(RegisterState& st, QWidget* parent = nullptr);

    // Working values and the active box (1 the percentage, 2 the dollar amount, 0 none yet).
    float WorkPercent = 0;
    Money WorkDollar;
    int16_t ActiveBox = 0;

    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr;
    QLabel* Label4 = nullptr;  // the example line, touch build
    QLineEdit* Text1 = nullptr;  // percentage
    QLineEdit* Text2 = nullptr;  // dollar amount

    void Form_Activate() override;
    void command1_Click() override;
    void command3_Click() override;
    void Tnumber1_Click(int index) override;
    void checkpercent();
    // False when the amount was refused as larger than the goods (the box has said so; the amount is 0).
    bool checkdollar();

private:
    // The touch build's: the box entered becomes the one being edited, the one left is checked.
    void boxGotFocus(int n);
    // The keyboard build's (transdisc_keyboard.cpp): right-aligned boxes with OK and Cancel beside them and
    // no example line; entering a box selects its text, leaving it checks it, and OK checks nothing again.
    void keyboardForm(QGridLayout* form);
    // The keyboard form's last dollar check refused the amount: OK goes back to the dollar box once.
    bool dollarRefused_ = false;
    QLineEdit* activeBox() const { return ActiveBox == 1 ? Text1 : Text2; }
    RegisterState& st_;
};

// Opens the window modally; true when closed with OK.
bool ShowTdiscount(RegisterState& st, QWidget* parent = nullptr);
