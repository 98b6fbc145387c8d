// The past-number window `TPast` ("Past Transaction Number"): a past transaction's number typed or
// touched in, for the recall menu's choices and the past-receipt menu item. OK takes a number that
// ParsePastNumber (pastflow.h) accepts into Numbering.PastBlock/PastSequence and closes, leaving
// DialogExchange.DialogResult as it was; it refuses anything else with "Invalid Transaction Number" and
// stays. Cancel, Esc and the close box set DialogExchange.DialogResult to -1.
//
//   ShowTPast(st, owner);
//   if (st.DialogExchange.DialogResult < 0) return;
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "register/core/state.h"

namespace touch {
class TouchPads;
}

class TPast : public ui::Dialog {
public:
    explicit TPast(RegisterState& st, QWidget* parent = nullptr);

    void Form_Activate() override;
    void Command1_Click();  // "&OK"
    void Command2_Click();  // "&Cancel"
    void Command3_Click();  // "&Erase"
    void Tnumber1_Click(int index);
    void Text1_KeyPress(int& KeyAscii);
    void Text1_KeyDown(int& KeyCode, int Shift);

    // Closing by the close box counts as Cancel.
    void done(int r) override;

    QLabel* Label1 = nullptr;  // "Enter Transaction Number:"
    QLineEdit* Text1 = nullptr;
    // The touch build's keypad: 0 to 9, 10 ".", 11 "<<"; and its Erase button.
    std::array<ui::ColorButton*, 12> Tnumber1{};
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;

private:
    RegisterState& st_;
    touch::TouchPads* pads_ = nullptr;
    bool closing_ = false;
};

void ShowTPast(RegisterState& st, QWidget* owner);
