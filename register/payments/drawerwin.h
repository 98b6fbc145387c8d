// The drawer totals window: this station's drawer totals one tender kind a row, corrected or zeroed by a
// cashier with the right, saved onto a fresh read of the row (only the slots changed), and printed.
//
// The keyboard build's form (drawerwin_keyboard.cpp) has no pad, no Erase button and no F4: its rows stand
// 410 twips apart, the boxes show the station's money format, each box is selected and highlighted when
// entered and checked when left, and "C&lear" (F5) zeroes the totals. F2 prints what is saved, leaving
// the box being typed as it is; "&Print", "C&lear" and OK first move the focus on, so that the box being
// typed is checked before they act.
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
    QPushButton* command4 = nullptr;  // "&Zero All"; "C&lear" in the keyboard build
    QPushButton* command5 = nullptr;  // "&Erase", touch build
    // The touch build's pad: 0 to 9, ".", "<<", previous and next box, caret left and right.
    std::array<QPushButton*, 16> Tnumber1{};

    // The boxes refuse typing: the cashier may not change the totals.
    bool locked() const { return locked_; }

    void Form_Activate() override;
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void Form_KeyPress(int& KeyAscii) override;
    void Text1_GotFocus(int index);
    // The keyboard build's entry and leave handlers of a box.
    void keyboardGotFocus(int index);
    void Text1_LostFocus(int index);
    void command1_Click();  // OK
    void command2_Click();  // Cancel / Undo
    void command3_Click();  // Print
    void command4_Click();  // Zero All
    void command5_Click();  // Erase
    void Tnumber1_Click(int index);
    // F2: prints the saved totals unless the window holds other amounts.
    void PrintTotals();
    // F5: with the right to change the totals, every amount 0 but the cash, MiscText.DrawerCash; Print
    // disabled and Cancel become Undo. Nothing is saved until OK.
    void ZeroAll();

private:
    // The touch build's pad, Erase button and layout; the keyboard build's places and handlers.
    void touchForm();
    void keyboardForm();
    void commit(int index);
    // The box being typed is checked before a button acts, and the focus left in the cash box.
    void settleBox();
    void commitCurrent();
    void keyboardSettle();
    void showAmounts();
    bool keyboard() const;
    RegisterState& st_;
    StationDevices& devices_;
    bool locked_ = false;
};

void ShowDrawer(RegisterState& st, StationDevices& devices, QWidget* parent);
