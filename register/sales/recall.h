// The recall menu `Recall` ("ReCall Past Transactions") that F6 opens, and the sales window's side of the
// past-transaction flows (pastflow.h): the windows they open.
//
//   RecallWindows windows(st, crWindow);
//   RecallKey(st, cr, windows);
//
// The menu's eight buttons are F2, F3, F4, F5, F7, F8, F9 and Esc; every other key is swallowed. A button
// leaves its choice in DialogExchange.DialogResult (RecallChoice, or -1 for Cancel) and closes the menu;
// the close box leaves what the caller set (0). Buttons 3 and 4 (the last transaction's voids) are
// enabled only while there is a last transaction.
#pragma once

#include <QLabel>
#include <array>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "register/core/state.h"
#include "register/sales/pastflow.h"

class Recall : public ui::Dialog {
public:
    explicit Recall(RegisterState& st, QWidget* parent = nullptr);

    void Form_Activate() override;
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void Form_KeyPress(int& KeyAscii) override;
    void vaBtn1_Click(int index);

    ui::Frame3D* Frame1 = nullptr;             // "Recall Options:"
    std::array<ui::ColorButton*, 8> vaBtn1{};  // 0 to 6 the choices, 7 "Cancel"
    std::array<QLabel*, 7> Label1{};           // the choices' captions

private:
    RegisterState& st_;
};

// The recall menu, modal and centred; its choice in DialogExchange.DialogResult.
void ShowRecall(RegisterState& st, QWidget* owner);

class CR;

// The windows of the past-transaction flows, over the sales window `owner`.
class RecallWindows : public PastWindows {
public:
    RecallWindows(RegisterState& st, CR* owner);
    void Recall() override;
    void TPast() override;
    std::string OpenTransactionList() override;
    int16_t PastReceipt() override;
    void ReprintLast() override;

private:
    RegisterState& st_;
    CR& cr_;
    QWidget* owner_;
};
