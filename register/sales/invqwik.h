// The quick inventory window `invqwik` ("Quick Inventory Adjustments"): a product code, its description,
// stock, current and average cost (getinventory2), an adjustment and a new cost, and Apply (QuickApply,
// invqwik_apply.h), one product after another. LookUp opens the product chooser in single-product mode.
// The keyboard build (invqwik_keyboard.cpp) has no pads and no Erase button; it looks the code up as the
// code box is left. Shown by the Actions menu after the rights check of QuickInventory:
//
//   ShowInvqwik(st, this);
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <cstdint>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "register/core/state.h"
#include "register/sales/invqwik_apply.h"

namespace touch {
class TouchPads;
}

class invqwik : public ui::Dialog {
public:
    invqwik(RegisterState& st, QWidget* parent = nullptr);

    void Form_Load();
    void Text1_GotFocus();
    void Text1_KeyDown(int& KeyCode, int Shift);
    void Text1_KeyPress(int& KeyAscii);
    // The code looked up as the focus leaves its box (not while the chooser is open): true when a
    // product was found and the focus went on to the adjustment box.
    bool Text1_LostFocus();
    void amountGotFocus(int box);  // 2 adjustment, 3 new cost
    void amountKeyDown(int box, int& KeyCode, int Shift);
    void amountKeyPress(int& KeyAscii);
    void Check1_Click();
    void Letters1_Click(int index);
    void Tnumber1_Click(int index);
    void vaBtn1_Click(int index);  // 0 Close, 1 LookUp, 2 Clear, 3 Erase
    void vaBtn2_Click();           // Apply
    void lostfocus1();

    QLineEdit *Text1 = nullptr, *Text2 = nullptr, *Text3 = nullptr;
    std::array<QLabel*, 12> Label3{};
    ui::Check3D* Check1 = nullptr;
    QPushButton* vaBtn2 = nullptr;
    std::array<QPushButton*, 4> vaBtn1{};  // no Erase (3) in the keyboard build
    std::array<QPushButton*, 16> Tnumber1{};
    std::array<ui::ColorButton*, 27> Letters1{};

    int16_t State = 1;
    int16_t LookingUp = 0;
    int16_t LastAmountBox = 1;

private:
    QLineEdit* stateBox() const;
    // Looks the code box up and shows the product; when product1 has no such code, beeps, says so in the
    // inventory line, disables Apply and returns false.
    bool showProduct();
    // An amount box entered: Apply enabled, the box highlighted and remembered for the check box.
    void enterAmount(int box);
    void keyboardHandlers();
    // The focus to the adjustment box, the code box being left (its look-up runs once).
    void toAdjustment();
    void paintAmount(QLineEdit* box, bool focused);

    RegisterState& st_;
    touch::TouchPads* pads_ = nullptr;
    QuickLookup shown_;
    int lookups_ = 0;
};

void ShowInvqwik(RegisterState& st, QWidget* parent = nullptr);
