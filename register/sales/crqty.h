// The quantity keypad CRQty: asks for the quantity of the current line (TransHeader.CurrentLine) or,
// with DialogExchange.KeypadPriceMode not 0, for its unit price (the payment amount of a payment on
// account, the face value of a gift certificate). OK writes SaleLine.Quantity or SaleLine.Price of that
// line and sets DialogExchange.Confirmed to -1; Cancel and the close box store nothing.
//
// Entry point for callers:
//   st.DialogExchange.KeypadPriceMode = 0;       // 0 quantity, else price
//   bool stored = ShowCRQty(st, crWindow);       // modal; grey the touch keys around it where needed
//
// The keypad is made once per owner window (LoadCRQty, called at start-up or on first use) and only
// hidden when it closes, so it keeps its place on the screen; after its close box it is made afresh.
//
// The keyboard build's form is the same window without the pad, the Erase button and the F5 erase key
// (no TouchPads attached), its buttons under the box; entering the box selects its text
// (crqty_keyboard.cpp).
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <array>
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "register/core/state.h"

namespace touch {
class TouchPads;
}

// Prompt (Label3) and window caption for a keypad mode and the line's kind (SaleLine.TypeCode).
struct KeypadTexts {
    std::string prompt;
    std::string caption;
};
KeypadTexts KeypadCaptions(int16_t priceMode, int16_t typeCode);

// What OK does with the typed text.
enum class KeypadOutcome {
    Erased,    // more than 14 characters: the box is emptied, the window stays open
    Ignored,   // an empty box: nothing happens
    StayOpen,  // refused (out of range, or a negative quantity not allowed): the text stays for correction
    Stored,    // the line took the value; DialogExchange.Confirmed is -1 and the window closes
};
// The rules of OK on `text` for the current line, in the mode DialogExchange.KeypadPriceMode. An amount
// outside the transaction limits shows the "Illegal Numeric Expression" box. `text` is emptied for
// Erased and Stored.
KeypadOutcome KeypadOK(RegisterState& st, std::string& text);

class CRQty : public ui::Dialog {
public:
    explicit CRQty(RegisterState& st, QWidget* parent = nullptr);

    void Form_Activate() override;
    void command1_Click();  // OK
    void command2_Click();  // Cancel
    void command3_Click();  // Erase
    void Tnumber1_Click(int index);
    void Text1_KeyPress(int& KeyAscii);
    void Text1_KeyDown(int& KeyCode, int Shift);
    // The keyboard build's: the whole text selected.
    void Text1_GotFocus();

    // True after the last showing stored a value.
    bool stored() const { return stored_; }
    // True once the close box has unloaded the window.
    bool unloaded() const { return unloaded_; }
    RegisterState& state() { return st_; }

    QLabel* Label1 = nullptr;  // product code of the line
    QLabel* Label2 = nullptr;  // description one of the line
    QLabel* Label3 = nullptr;  // the prompt
    QLineEdit* Text1 = nullptr;
    // The touch build's pad and Erase button (none in the keyboard build).
    std::array<ui::ColorButton*, 13> Tnumber1{};  // 0-9 digits, 10 ".", 11 "<<", 12 "-"
    ui::ColorButton* command1 = nullptr;           // "&OK"
    ui::ColorButton* command2 = nullptr;           // "&Cancel"
    ui::ColorButton* command3 = nullptr;           // "&Erase"

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    // The keyboard build's form: the buttons moved up under the box, the window sized to them, and the
    // box's focus handler (crqty_keyboard.cpp).
    void keyboardForm();

    RegisterState& st_;
    touch::TouchPads* pads_ = nullptr;
    bool stored_ = false;
    bool unloaded_ = false;
};

// The keypad of `owner` (made, centred and kept as its child on first use; nullptr: a keypad of its own
// that the caller deletes).
CRQty* LoadCRQty(RegisterState& st, QWidget* owner);

// Shows the keypad modally for the current line in the mode the caller has put into
// DialogExchange.KeypadPriceMode. True when a value was stored. Without an owner the keypad lives for
// this showing only.
bool ShowCRQty(RegisterState& st, QWidget* owner = nullptr);
