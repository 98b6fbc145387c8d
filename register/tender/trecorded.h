// Trecorded: the small window that ends a recorded or stored transaction, with its number in the caption,
// the change due on its large button and the outcome below. Over a tender window it is made once and
// shown again for each transaction.
//
//   st.DialogExchange.DialogMessage = "Transaction Recorded";
//   ShowTrecorded(st, tender);   // modal; DialogMessage is "done" once shown
#pragma once

#include <QLabel>
#include <QPushButton>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "register/core/state.h"

class Trecorded : public ui::Dialog {
public:
    // `tender` is the window it is placed over (may be null).
    Trecorded(RegisterState& st, QWidget* tender, QWidget* parent = nullptr);

    void Form_Activate() override;
    void Form_KeyPress(int& KeyAscii) override;
    void Command1_Click();
    void vaBtn1_Click();
    // Placed over the tender window (none: where it is).
    void placeOver(QWidget* tender);

    QPushButton* Command1 = nullptr;   // the change due
    QLabel* Label1 = nullptr;          // the outcome
    QLabel* Label2 = nullptr;          // "Change Due:"
    ui::ColorButton* vaBtn1 = nullptr; // "Clear"

protected:
    void reject() override;
    // Hidden, not closed: it is shown again for the next transaction.
    void done(int r) override;

private:
    RegisterState& st_;
};

void ShowTrecorded(RegisterState& st, QWidget* tender);
