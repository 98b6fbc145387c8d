// WO, the window "Open Transaction": the tender window's question how to store the transaction.
//
//   int16_t choice = ShowWO(st, tender);   // 2 store and print the ticket, 3 store only, -1 cancelled
#pragma once

#include <QPushButton>
#include <array>

#include "platform/ui/form.h"
#include "register/core/state.h"

class WO : public ui::Dialog {
public:
    explicit WO(RegisterState& st, QWidget* parent = nullptr);

    void Form_KeyDown(int& KeyCode, int Shift) override;
    // Button 0 stores and prints (2), 1 stores only (3), 2 cancels (-1); the window closes.
    void vaBtn1_Click(int index);

    std::array<QPushButton*, 3> vaBtn1{};

protected:
    void reject() override;

private:
    RegisterState& st_;
};

// Shows WO modally; the choice is also left in DialogExchange.DialogResult.
int16_t ShowWO(RegisterState& st, QWidget* parent);
