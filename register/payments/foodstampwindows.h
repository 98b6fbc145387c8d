// The two food-stamp windows of the tender window's F10, as classes (the openers are in foodstamp.h).
// `Foodstamp` splits a sale between food stamps and other tenders; `FSReturn` settles a food-stamp return
// in stamps and cash. Their arithmetic is in foodstampfigures.h; the windows read the boxes, call it and
// show what it leaves.
#pragma once

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <cstdint>

#include "platform/runtime/money.h"
#include "platform/ui/form.h"
#include "register/core/salesscreen.h"
#include "register/core/state.h"
#include "register/payments/foodstampfigures.h"
#include "register/sales/adjustpad.h"

namespace touch {
class TouchPads;
}

// "Food Stamps ": the stamps tendered against the qualified total, what goes back in stamps and coins, and
// what the rest of the sale still needs. The sales window `screen` is where ComputeTotals would report an
// aborted transaction. The keyboard build has no pad and no Erase, and F5 does nothing.
class Foodstamp : public ui::Dialog {
public:
    Foodstamp(RegisterState& st, SalesScreen& screen, QWidget* parent = nullptr);

    // The coin change applied to the rest of the sale (0 when none), and whether the tendered box has
    // had its first value.
    Money ChangeApplied;
    bool Started = false;

    QLabel* Label10 = nullptr;  // non-qualified items
    QLabel* Label11 = nullptr;  // non-qualified sales tax
    QLabel* Label12 = nullptr;  // their sum
    QLabel* Label13 = nullptr;  // the qualified total
    QLineEdit* Text1 = nullptr;  // food stamps tendered
    QLabel* Label14 = nullptr;  // stamps to return
    QLabel* Label15 = nullptr;  // coins to return
    QLabel* Label16 = nullptr;  // change to apply
    QGroupBox* SSFrame1 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label17 = nullptr;  // currency required
    QPushButton* command1 = nullptr;  // "&OK"
    QPushButton* command2 = nullptr;  // "&Cancel"
    QPushButton* command3 = nullptr;  // "Calcula&te"
    QPushButton* vaBtn1 = nullptr;    // "&Erase", touch build
    // The touch build's keypad: 0 to 9 the digits, 10 ".", 11 "<<", 12 and 13 the caret left and right.
    std::array<QPushButton*, 14> Tnumber1{};

    void Form_Activate() override;
    // Both false when a total left the limits: the transaction was cleared and the window closes as
    // cancelled.
    bool showtotals();
    bool applystamps();
    void command1_Click();  // OK
    void command2_Click();  // Cancel
    void command3_Click();  // Calculate
    void vaBtn1_Click();    // Erase
    void Tnumber1_Click(int index);
    void Text1_KeyDown(int& KeyCode, int Shift);
    void Text1_KeyPress(int& KeyAscii);
    // The keyboard build's (foodstamp_keyboard.cpp): its size, and the amount selected on entry so that
    // typing replaces it.
    void keyboardForm();
    void Text1_GotFocus();

    // Closing the window any other way is Cancel.
    void reject() override;
    // The opening's totals left the limits: the window is not to be shown.
    bool abortedOnOpening() const { return aborted_; }

private:
    void showQualified();
    // A total left the limits and the transaction was cleared: nothing is tendered in stamps.
    void aborted();
    bool aborted_ = false;
    RegisterState& st_;
    SalesScreen& screen_;
    touch::TouchPads* pads_ = nullptr;
};

// "Food Stamp Return": the cash and stamps that change hands, which must come to the return's total.
// Enter is OK and Esc Cancel, Up and Down move between the controls; a box's amount is taken when it
// loses the focus (also to OK). The keyboard build has no pad and no Erase, and F5 does nothing.
class FSReturn : public adjustpad::PadWindow {
public:
    explicit FSReturn(RegisterState& st, QWidget* parent = nullptr);

    foodstamps::ReturnAmounts Amounts{};
    Money Balance;
    int16_t CurrentBox = 0;

    QLabel* Label1 = nullptr;  // the qualified total
    std::array<QLabel*, 4> Label3{};
    std::array<QLineEdit*, 4> Text1{};
    QLabel* Label2 = nullptr;  // the balance returning to the customer

    void Form_Activate() override;
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void showbalance();
    void command1_Click() override;  // OK
    void command3_Click() override;  // Erase
    void Tnumber1_Click(int index) override;
    // The touch build's entry: the box left before is painted back, and "0.00" is emptied for the pad.
    void Text1_GotFocus(int index);
    void Text1_LostFocus(int index);
    // The keyboard build's (fsreturn_keyboard.cpp): entering a box selects and highlights its text, and the
    // balance line follows every keystroke, while the balance OK compares moves only when a box is left.
    void keyboardForm();
    void keyboardGotFocus(int index);
    void Text1_Change(int index);

private:
    void showBalanceLine(Money balance);
    RegisterState& st_;
};
