// The customer manager `cstmrMngr`: one customer's record on a touch keyboard, edited or created under
// CurrentCustomer.CustomerCode, ending by identifying the customer for the transaction (OK) or releasing
// it (Cancel). The record operations are CustomerRecord's (custrecord.h); the window shows the boxes,
// runs the leave checks of the code and the credit limit when the next field gets the focus, and holds
// the keypads, the history panel and the buttons to the notes and the customer's views. The keyboard
// build's form (cstmrmngr_keyboard.cpp) has no keypads and no History button, checks the code and the
// credit limit as their boxes lose the focus and shows the history panel while the window is open.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <array>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "register/accounts/custrecord.h"
#include "register/core/state.h"

class QEvent;
class QWidget;

namespace touch {
class TouchPads;
}

class cstmrMngr : public ui::Dialog {
public:
    cstmrMngr(RegisterState& st, QWidget* parent = nullptr);

    void Form_Load();
    void Form_Activate() override;
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void Form_KeyPress(int& KeyAscii) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    void command1_Click();  // "OK - Identify Customer"
    void Command2_Click();  // "Cancel  -  Release Customer"
    void vaBtn1_Click();    // Help
    void vaBtn3_Click();    // Notes
    void vaBtn4_Click();    // Rented
    void vaBtn6_Click();    // Account
    void vaBtn9_Click();    // Layaway
    void vaBtn10_Click();   // History (the touch build's)
    void SSCheck1_Click();
    void Letters1_Click(int index);
    void Tnumber1_Click(int index);
    // The window closes through here when a record step failed: the customer is no longer identified.
    void rollbackexit();

    // The text box of a field number (1 to 12, 15, 18, 25), else nullptr.
    QLineEdit* box(int field) const;

    CustomerRecord Record;
    // The field that has the focus: the box number, 13 Combo2, 14 Combo1; 0 until the first activation
    // (always 0 in the keyboard build, whose boxes check themselves as they lose the focus).
    int16_t FieldState = 0;

    ui::Panel3D* Panel3D1 = nullptr;
    ui::ColorButton* vaBtn1 = nullptr;
    ui::ColorButton* vaBtn3 = nullptr;
    ui::ColorButton* vaBtn4 = nullptr;
    ui::ColorButton* vaBtn6 = nullptr;
    ui::ColorButton* vaBtn9 = nullptr;
    ui::ColorButton* vaBtn10 = nullptr;  // nullptr in the keyboard build
    QLineEdit *Text1 = nullptr, *Text2 = nullptr, *Text25 = nullptr, *Text3 = nullptr, *Text4 = nullptr,
              *Text5 = nullptr, *Text6 = nullptr, *Text7 = nullptr, *Text8 = nullptr, *Text9 = nullptr,
              *Text10 = nullptr, *Text15 = nullptr, *Text11 = nullptr, *Text12 = nullptr, *Text18 = nullptr;
    QLabel* Label16 = nullptr;  // open text 1's caption
    QLabel* Label17 = nullptr;  // open text 2's caption
    QLabel* Label10 = nullptr;  // "Tax Code:"
    QLabel* Label11 = nullptr;  // "Price Code:"
    QLabel* Label12 = nullptr;  // "Credit Limit:"
    ui::Check3D* SSCheck1 = nullptr;
    QComboBox* Combo2 = nullptr;  // tax code
    QComboBox* Combo1 = nullptr;  // price code
    ui::ColorButton* command2 = nullptr;
    ui::ColorButton* command1 = nullptr;
    ui::Frame3D* SSFrame1 = nullptr;  // "Customer History"
    std::array<QLabel*, 6> Label9{};
    ui::Panel3D* SSPanel1 = nullptr;  // price-code help
    ui::Panel3D* SSPanel2 = nullptr;  // tax-code help
    std::array<ui::ColorButton*, 30> Letters1{};
    std::array<ui::ColorButton*, 16> Tnumber1{};

    // The keyboard form's size, in twips.
    static constexpr int kKeyboardWidth = 8940;
    static constexpr int kKeyboardHeight = 6375;

private:
    // The keyboard build's handlers (cstmrmngr_keyboard.cpp): each box is highlighted while it has the
    // focus and the code and credit-limit boxes are checked as they lose it; the keys that stand for
    // buttons click them, so that the box being left is checked first.
    void keyboardHandlers();
    void keyboardActivate();
    void keyboardKeyDown(int& KeyCode);
    void keyboardCodeLeft();
    CustomerBoxes boxes() const;
    void showBoxes(const CustomerBoxes& b);
    void boxGotFocus(int field);
    void boxLostFocus(int field);
    void listGotFocus(int field);
    // The leave check of the field that had the focus; false when the window closed through rollbackexit.
    bool leaveCheck(int comingTo);
    bool runCheckcode();
    void runLeavecredit();
    void setTaxListEnabled(bool on);
    void hideHistory();
    void refocus();
    // The control the keypads type into: the box or list of FieldState.
    QWidget* focusTarget() const;
    void setcolors();
    void paintBox(QWidget* box, bool focused);

    RegisterState& st_;
    touch::TouchPads* pads_ = nullptr;
    bool loaded_ = false;
    bool closed_ = false;
};

// Shows the customer manager modally on CurrentCustomer.CustomerCode (a new customer when no record has
// that code).
void ShowCstmrMngr(RegisterState& st, QWidget* parent = nullptr);
