// The drawer totals window: this station's drawer totals one tender kind a row, corrected or zeroed by a
// cashier with the right, saved onto a fresh read of the row (only the slots changed), and printed.
#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <cstdint>

#include "platform/ui/form.h"
#include "register/core/state.h"
#include "register/payments/drawers.h"

struct StationDevices;

class Drawer : public ui::Dialog {
public:
    Drawer(RegisterState& st, StationDevices& devices, QWidget* parent = nullptr);

    DrawerEdits Amounts;
    int16_t CurrentBox = 0;

    QGroupBox* SSFrame1 = nullptr;
    std::array<QLineEdit*, 12> Text1{};
    std::array<QLabel*, 12> Label1{};
    QLabel* Label2 = nullptr;  // "Cash Paid Out:"
    QLabel* Label5 = nullptr;  // its amount
    QPushButton* command1 = nullptr;  // "&OK"
    QPushButton* command2 = nullptr;  // "&Cancel", "&Undo" after Zero All
    QPushButton* command3 = nullptr;  // "&Print"
    QPushButton* command4 = nullptr;  // "&Zero All"
    QPushButton* command5 = nullptr;  // "&Erase", touch build
    // The touch build's pad: 0 to 9, ".", "<<", previous and next box, caret left and right.
    std::array<QPushButton*, 16> Tnumber1{};

    // The boxes refuse typing: the cashier may not change the totals.
    bool locked() const { return locked_; }

    void Form_Activate() override;
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void Form_KeyPress(int& KeyAscii) override;
    void Text1_GotFocus(int index);
    void command1_Click();  // OK
    void command2_Click();  // Cancel / Undo
    void command3_Click();  // Print
    void command4_Click();  // Zero All
    void command5_Click();  // Erase
    void Tnumber1_Click(int index);
    // F2: prints the saved totals unless the window holds other amounts.
    void PrintTotals();

private:
    void commit(int index);
    void commitCurrent();
    void showAmounts();
    RegisterState& st_;
    StationDevices& devices_;
    bool locked_ = false;
};

void ShowDrawer(RegisterState& st, StationDevices& devices, QWidget* parent);
