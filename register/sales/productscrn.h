// The line adjustment window `productscrn`: the highlighted line (TransHeader.CurrentLine) of the open
// transaction — its quantity, price, tax code, descriptions, sales unit, serial number, percent or dollar
// discount, and its layaway and food-stamp marks — edited on working copies and written back on OK.
//
//   // F7 on the sales screen: message 2 without lines, else the window with the touch keys dimmed, then
//   // the current line's quantity × price on the pole display.
//   AdjustHighlightedLine(st, this, [this](int g) { greykeys(g); });
//   // OK leaves DialogExchange.Confirmed at -1 (Cancel leaves it alone): the entry box, on its next focus,
//   // redraws the lines, runs ComputeTotals and refreshes the product and transaction boxes.
//
// The line keeps its price net of its per-unit dollar discount when that discount is above 0.01; the
// window shows and edits the price before the discount. A quantity change re-prices the line through
// Determineprice while it carries no dollar discount and no override price.
//
// The keyboard build's form is the same window without the keys, the Erase button and the F5 erase key
// (no TouchPads attached): the number boxes select their text on entry, each of the four is checked when
// the focus leaves it (Enter and a click on OK move the focus first, so OK finds it checked), and F6 and
// F9 leave the focus where it is (productscrn_keyboard.cpp).
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/runtime/money.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "register/core/salesscreen.h"
#include "register/core/state.h"

namespace touch {
class TouchPads;
}

// ---- the checks of the window, without the window ----

// A typed quantity: cleaned, range-checked (NumberCheck's box outside the limits, then 0), shown in the
// quantity format and read back from what is shown, so it takes the format's decimals.
struct AdjustedQuantity {
    std::string text;
    Money quantity;
};
AdjustedQuantity AdjustQuantity(std::string text, const std::string& quantityFormat);

// A typed price: cleaned, range-checked, shown as "#########.00". A negative price gives `previous` back
// with `negative` set (the window's message 3).
struct AdjustedPrice {
    std::string text;
    Money price;
    bool negative = false;
};
AdjustedPrice AdjustPrice(std::string text, Money previous);

// The line's two discounts from a typed percent or dollar amount on a unit price.
struct LineDiscount {
    Money dollar;
    double percent = 0;         // a fraction: 0.1 is 10 percent
    bool exceedsPrice = false;  // the dollar amount was above the price (the window's message 1)
    std::string dollarText;     // "#########.00"
    std::string percentText;    // percent × 100, "##0.0000#######"
};
// Percent: above 100, below 0, or a price of 0 or less give no discount (no message). Otherwise the dollar
// amount is price × percent held to four decimals and rounded to cents, and the percent is taken back from
// it (the rounded percent).
LineDiscount DiscountFromPercent(std::string text, Money price);
// Dollar amount: cleaned and range-checked; above the price it becomes 0 (exceedsPrice), negative 0
// quietly; the percent is amount / price when both are above 0.
LineDiscount DiscountFromDollar(std::string text, Money price);
// A percent fraction as the percent box shows it.
std::string LinePercentText(double percent);

// What OK writes into the line.
struct LineEdits {
    Money quantity;
    Money price;  // before the dollar discount
    Money dollarDiscount;
    double percentDiscount = 0;
    int16_t priceLevel = 0;
    int16_t taxCode = 0;  // -1: no entry chosen, the line keeps its code
    std::string descriptionOne, descriptionTwo, serialNumber, salesUnit;
    bool layaway = false;
    bool foodStamp = false;
};
// Writes the edits into line `line`. A negative quantity while settings cell 4 refuses them leaves the
// line's quantity as it was and returns false; everything else is written in either case. Texts are cut to
// the line's widths (25 characters, the sales unit 2); flags other than layaway and food stamp stay.
bool StoreLineEdits(RegisterState& st, int line, const LineEdits& edits);

// ---- the window ----

class productscrn : public ui::Dialog {
public:
    productscrn(RegisterState& st, QWidget* parent = nullptr);

    // Shared state of the window (each opening refills it from the line).
    Money WorkQuantity;
    Money WorkPrice;
    Money WorkDollarDiscount;
    double WorkPercentDiscount = 0;
    int16_t WorkPriceLevel = 0;
    int16_t ActiveBox = 0;  // 1 quantity, 2 price, 3 and 4 descriptions, 5 percent, 6 dollar, 7 unit,
                            // 8 serial number, 9 tax list; 0 none
    std::string PriceTextAtFocus;

    // Controls.
    QLabel *LabelPrice = nullptr, *LabelQuantity = nullptr, *LabelTax = nullptr, *LabelDescription1 = nullptr,
           *LabelDescription2 = nullptr, *LabelUnit = nullptr, *LabelSerial = nullptr, *LabelPercent = nullptr,
           *LabelPercentSign = nullptr, *LabelDollar = nullptr;
    QLineEdit* Text2 = nullptr;  // price
    QLineEdit* Text1 = nullptr;  // quantity
    QComboBox* Combo1 = nullptr; // tax code
    QLineEdit* Text3 = nullptr;  // description 1
    QLineEdit* Text4 = nullptr;  // description 2
    QLineEdit* Text7 = nullptr;  // sales unit
    QLineEdit* Text8 = nullptr;  // serial number
    QLineEdit* Text5 = nullptr;  // percent discount
    QLineEdit* Text6 = nullptr;  // dollar discount
    ui::Check3D* SSCheck1 = nullptr;  // "Place Item on Layaway (F6)"
    ui::Check3D* SSCheck2 = nullptr;  // "Food Stamp Item (F9)"
    QLabel* Label1 = nullptr;   // "ITEM:  " + product code
    QLabel* Label10 = nullptr;  // price level used
    QLabel* Label13 = nullptr;  // discounted price
    QLabel* Label14 = nullptr;  // rounded percent
    ui::Panel3D* SSPanel1 = nullptr;  // tax-code legend
    QPushButton* command1 = nullptr;  // "&OK"
    QPushButton* command2 = nullptr;  // "&Cancel"
    // The touch build's Erase button and keys (none in the keyboard build).
    QPushButton* command3 = nullptr;  // "&Erase"
    std::array<QPushButton*, 16> Tnumber1{};
    std::array<QPushButton*, 28> Letters1{};

    // Handlers and the window's procedures.
    void Form_Activate() override;
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void Form_KeyPress(int& KeyAscii) override;
    void command1_Click();  // OK
    void Command2_Click();  // Cancel
    void command3_Click();  // Erase
    void Tnumber1_Click(int index);
    void Letters1_Click(int index);
    void SSCheck_Click();
    void leaveqty();
    void leaveprice();
    void leavepercent();
    void leavedollar();
    void previewprice();
    void showprice();
    void setcolors();
    void focusbox();
    void mbox(int n);

    // The control of a box number (nullptr for 0 or unknown).
    QWidget* boxControl(int box) const;

    // The keyboard build's handlers (productscrn_keyboard.cpp).
    void Text1_GotFocus();  // also Text2, text5, text6: the whole text selected and highlighted
    void Text2_GotFocus();
    void text5_GotFocus();
    void text6_GotFocus();
    void Text1_LostFocus();  // the quantity check
    void Text2_LostFocus();  // the price check
    void text5_LostFocus();  // the percent check
    void text6_LostFocus();  // the dollar check

private:
    void keyboardForm();
    // The box the window opens in is entered even while the window system holds the focus back.
    void keyboardActivate(QWidget* first);
    void keyboardKeyDown(int& KeyCode);
    // F6 and F9 toggle the layaway and food-stamp marks only where their box is shown; true when toggled.
    static bool toggleShown(ui::Check3D* box);
    void boxGotFocus(int box);
    void runLeaving(int box);
    // The discount a discount box was left with: the working values, both boxes, the price shown again.
    void takeDiscount(const LineDiscount& d, QLineEdit* left);
    void priceTextChanged(const QString& text);
    void showWorkPrice();
    size_t slot() const;

    RegisterState& st_;
    touch::TouchPads* pads_ = nullptr;
    QString lastPriceText_;
};

// Opens the window modally on the current line (nothing without one). True when it was closed with OK.
bool ShowProductscrn(RegisterState& st, QWidget* parent = nullptr);

// The F7 command: with no lines the register's message 2 ("A Product must first be entered into the
// transaction!"); otherwise the window, with the screen's greykeys(1) before and greykeys(0) after it, then
// PoleDisplay mode 1 with the current line's quantity × price. `parent` owns the window (the sales window).
void AdjustHighlightedLine(RegisterState& st, SalesScreen& screen, QWidget* parent = nullptr);
