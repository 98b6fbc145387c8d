// The rental turn-in window `Rentin` ("Rental Turn-In"): the cashier types or scans the code of a
// returned rental; the window puts it back into stock and takes its row out of `Rent` (RentalTurnIn,
// rentals.h) and shows the outcome and the rental's customer, due date, due time and reservation. It stays
// open for the next code. The keyboard build (rentin_keyboard.cpp) has no pads, no OK and Erase buttons
// and no F5 key: Enter in the code box turns the item in. Shown by the Actions menu after the rights
// check of EditRentals:
//
//   ShowRentin(st, this);
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>

class QGridLayout;

#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "register/core/state.h"

namespace touch {
class TouchPads;
}

class Rentin : public ui::Dialog {
public:
    Rentin(RegisterState& st, QWidget* parent = nullptr);

    void Form_Load();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void Text1_Click();  // processes the code in the box
    void Text1_KeyDown(int& KeyCode, int Shift);
    void Text1_KeyPress(int& KeyAscii);
    void vaBtn1_Click();  // Close
    void vaBtn2_Click();  // Erase
    void vaBtn3_Click();  // OK
    void Letters1_Click(int index);
    void Tnumber1_Click(int index);

    QLineEdit* Text1 = nullptr;
    std::array<QLabel*, 6> Label1{};
    std::array<QLabel*, 6> Label2{};
    QPushButton *vaBtn1 = nullptr, *vaBtn2 = nullptr, *vaBtn3 = nullptr;  // Close; touch only: Erase, OK
    std::array<ui::ColorButton*, 28> Letters1{};
    std::array<ui::ColorButton*, 14> Tnumber1{};

private:
    void keyboardForm(QGridLayout* results);

    RegisterState& st_;
    touch::TouchPads* pads_ = nullptr;
};

void ShowRentin(RegisterState& st, QWidget* parent = nullptr);
