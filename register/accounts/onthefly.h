// The on-the-fly product window `Onthefly` ("On-The-Fly"): in the middle of a sale, makes a product that
// the products database does not hold from a price, tax code, type code and quantity (and, optionally,
// two descriptions, a unit and the serial-number and food-stamp marks). OK adds the product1 row in the
// department "On-The-Fly", so the next sale finds it, and fills CurrentProduct and the new line.
//
// Entry point for the sales screen, once it has made the new line current (TransHeader.CurrentLine) and
// put the typed code, trimmed, into CurrentProduct.ProductCode:
//   if (ShowOnthefly(st, cr, &cr)) {   // DialogExchange.DialogResult is 0
//       // copy CurrentProduct.ProductCode, DescriptionOne, SalesUnit and TaxCode into the line, run the
//       // price decision, and ask for the serial number when the line carries LineFlag::SerialNumber
//   } else {
//       // take the line back (LineCount and CurrentLine one lower)
//   }
// The products database must be open (DbHandles.Product1).
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <array>
#include <string>

#include "platform/runtime/money.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "register/core/salesscreen.h"
#include "register/core/state.h"

namespace touch {
class TouchPads;
}

// Finishing the price box: the typed text cleaned as a money amount and shown with two decimals. An
// amount outside the limits shows the range box and becomes 0; a negative one shows the "Negative Price"
// box and becomes 0. `boxText` becomes what the box shows ("0.00" for 0); returns the price.
Money FinishOnTheFlyPrice(std::string& boxText);
// Finishing the quantity box: cleaned, range-checked, a negative quantity refused ("Negative Quantity")
// when settings cell 4 is on, then shown in Station.QuantityFormat and taken back from what is shown.
Money FinishOnTheFlyQuantity(const RegisterState& st, std::string& boxText);

// What the cashier entered.
struct OnTheFlyEntry {
    Money Price;
    Money Quantity = Money::fromWhole(1);
    int16_t TaxCode = 0;   // 0 to 7
    int16_t TypeCode = 0;  // 0 to 5 (LineType)
    std::string DescriptionOne, DescriptionTwo, SalesUnit;  // cut to 25, 25 and 2 characters here
    bool SerialNumbered = false;
    bool FoodStamp = false;
};

// Adds the product1 row for CurrentProduct.ProductCode (lock conflicts retried under the register's rule,
// with the "  (on-th-fly-1)" box; other errors shown with the lead-in "In On-the-fly-1.  ERROR: "), then
// fills CurrentProduct (standard price, tax code, description one, sales unit) and the current line
// (price level 0, quantity, kind, description two, flags with LineFlag::AvailabilityWarned). When the row
// cannot be written nothing of the state changes except DialogExchange.PostFailed, which becomes 1;
// returns false then.
// The screen's mouse pointer goes back to the station's after the write.
bool AddOnTheFlyProduct(RegisterState& st, SalesScreen& screen, const OnTheFlyEntry& entry);

class Onthefly : public ui::Dialog {
public:
    Onthefly(RegisterState& st, SalesScreen& screen, QWidget* parent = nullptr);

    void Form_Load();
    void Form_Activate() override;
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void Form_KeyPress(int& KeyAscii) override;
    void command1_Click();  // OK
    void Command2_Click();  // Cancel
    void command3_Click();  // Erase
    void Combo1_GotFocus();
    void Combo1_LostFocus();
    void Combo2_Click();
    void Combo2_GotFocus();
    void Combo2_LostFocus();
    void Text1_GotFocus();
    void Text2_GotFocus();
    void text3_GotFocus();
    void text3_LostFocus();
    void text4_GotFocus();
    void text4_LostFocus();
    void text5_GotFocus();
    void text5_LostFocus();
    void SSCheck1_Click();
    void SSCheck2_Click();
    void Tnumber1_Click(int index);
    void Letters1_Click(int index);
    // Finish the price and the quantity entries.
    void losttext1();
    void losttext2();
    // The keyboard build's checks, run when the price or quantity box is left (onthefly_keyboard.cpp).
    void Text1_LostFocus();
    void Text2_LostFocus();

    // Box that has or last had the focus: 1 price, 2 tax code, 3 type code, 4 quantity, 5 description 1,
    // 6 description 2, 7 unit; 0 until a box first gets it.
    int16_t FieldState = 0;
    Money Price;
    Money Quantity = Money::fromWhole(1);

    QLabel* Label1 = nullptr;
    ui::Frame3D* SSFrame1 = nullptr;  // "Required Entries:"
    QLineEdit* Text1 = nullptr;       // price
    QComboBox* Combo1 = nullptr;      // tax code
    QComboBox* Combo2 = nullptr;      // type code
    QLineEdit* Text2 = nullptr;       // quantity
    ui::Frame3D* SSFrame2 = nullptr;  // "Optional Entries:"
    QLineEdit* Text3 = nullptr;       // description 1
    QLineEdit* Text4 = nullptr;       // description 2
    QLineEdit* Text5 = nullptr;       // unit
    ui::Check3D* SSCheck2 = nullptr;  // serial-numbered item (F9)
    ui::Check3D* SSCheck1 = nullptr;  // food-stamp item (F10)
    ui::ColorButton* command1 = nullptr;
    ui::ColorButton* command2 = nullptr;
    ui::ColorButton* command3 = nullptr;  // "&Erase", touch build
    ui::Panel3D* SSPanel1 = nullptr;  // tax-code help
    ui::Panel3D* SSPanel2 = nullptr;  // type-code help
    // The touch build's keys (none in the keyboard build).
    std::array<ui::ColorButton*, 16> Tnumber1{};
    std::array<ui::ColorButton*, 28> Letters1{};

private:
    // The keyboard build's handlers (onthefly_keyboard.cpp): entering a box colours it (the price and
    // quantity selected whole) and records nothing; leaving the price or quantity box checks it.
    void keyboardHandlers();
    void keyboardActivate();
    void refocus();
    // The box black on the station's focus colour, or in its text colour on white.
    void paintBox(QWidget* box, bool focused);
    QWidget* fieldBox(int state) const;
    // Finishes the price (state 1) or quantity (state 4) entry that is pending.
    void finishPending();

    RegisterState& st_;
    SalesScreen& screen_;
    touch::TouchPads* pads_ = nullptr;
    bool loaded_ = false;
};

// Loads the window for CurrentProduct.ProductCode and the current line and shows it modally. True when OK
// wrote the product (DialogExchange.DialogResult is then 0; otherwise it stays 1).
bool ShowOnthefly(RegisterState& st, SalesScreen& screen, QWidget* owner = nullptr);
