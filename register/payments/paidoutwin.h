// The cash paid out window: an amount and an explanation, recorded together on OK (paidout.h); it can
// also open the cash drawer.
//
// The keyboard build's form (paidoutwin_keyboard.cpp) has no pads, no Erase button and no F5: the amount
// box shows the amount in the station's money format, selects it on entry and checks it when it is left,
// so Enter, which moves the focus to OK before OK acts, records what was just typed. F2 opens the drawer
// and leaves the focus where it was.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <cstdint>

#include "platform/runtime/money.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "register/core/state.h"

struct StationDevices;

class PaidOut : public ui::Dialog {
public:
    PaidOut(RegisterState& st, StationDevices& devices, QWidget* parent = nullptr);

    // The amount last committed from the amount box; 0 each time the window comes up.
    Money Amount;
    // 1: the explanation box had the focus last, 2: the amount box, 0: neither yet (touch build; the
    // keyboard build commits the amount as its box is left and leaves this 0).
    int16_t CurrentBox = 0;

    QLabel* Label2 = nullptr;    // "Cash Paid Out:"
    QLineEdit* Text2 = nullptr;  // the amount
    QLabel* Label1 = nullptr;    // "Explanation:"
    QLineEdit* Text1 = nullptr;  // the explanation
    QPushButton* command1 = nullptr;  // "&OK"
    QPushButton* command2 = nullptr;  // "&Cancel"
    QPushButton* command3 = nullptr;  // "&Open Drawer"
    QPushButton* command4 = nullptr;  // "&Erase", touch build
    // The touch build's keys: letters "A" to "Z", "SPACE", "<<"; the pad with "-" on key 11.
    std::array<ui::ColorButton*, 28> Letters1{};
    std::array<QPushButton*, 16> Tnumber1{};

    void Form_Activate() override;
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void Form_KeyPress(int& KeyAscii) override;
    void Text1_GotFocus();
    void Text2_GotFocus();
    void command1_Click();  // OK
    void command2_Click();  // Cancel
    void command3_Click();  // Open Drawer
    void command4_Click();  // Erase
    void Tnumber1_Click(int index);
    void Letters1_Click(int index);
    // The keyboard build's (paidoutwin_keyboard.cpp): its size and the amount box's handlers.
    void keyboardForm();
    void keyboardActivate();
    void keyboardGotFocus();
    void Text2_LostFocus();

private:
    void commitAmount();
    QLineEdit* currentBox() const { return CurrentBox == 1 ? Text1 : Text2; }
    RegisterState& st_;
    StationDevices& devices_;
};

void ShowPaidOut(RegisterState& st, StationDevices& devices, QWidget* parent);
