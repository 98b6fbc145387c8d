// Pieces that the line adjustment, tax, discount and rental windows share: their 16-key pad, the window
// built round it, box texts, and the value of a typed amount. The colours and keys of every touch window
// are in touchdialog.h.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/runtime/money.h"
#include "platform/ui/form.h"
#include "register/core/state.h"

class QGridLayout;
class QLayout;
class QLineEdit;
class QPushButton;
class QWidget;

namespace adjustpad {

std::string Text(const QLineEdit* box);
void SetText(QLineEdit* box, const std::string& text);

// The numeric value of a plain numeric text (as CleanMoneyText leaves it) as money: exact for decimal texts,
// the leading number otherwise; a value beyond money's range is clamped to it (and so fails NumberCheck).
Money MoneyValue(std::string_view text);

// The keys of a 16-key pad: 0 to 9 the digits, 10 ".", 11 "<<" (backspace) or "-" when `minusKey`, 12 and
// 13 the previous and next control, 14 and 15 the caret left and right. Runs on the focused control (the
// caller puts the focus in its box first).
void PadAction(int index, bool minusKey);
// The caption of pad key `index`.
QString PadCaption(int index, bool minusKey);
// A pad's keys, each running `click` with its index, laid out 7 8 9 up / 4 5 6 down / 1 2 3 left /
// 0 . << (or -) right.
QGridLayout* MakePad(QWidget* parent, std::array<QPushButton*, 16>& keys, bool minusKey,
                     const std::function<void(int)>& click);
// A pad key touched for `box`: the box takes the focus, pending events run, then the key acts in it.
void PadInto(QWidget* box, int index, bool minusKey);
// The Erase button for `box`: the box takes the focus and is emptied.
void EraseBox(QLineEdit* box);

// A typed amount checked as the amount boxes check theirs: cleaned ("$" and thousands commas go), shown
// in `mask` and read back from what is shown, then range-checked (NumberCheck's box outside the limits,
// then 0).
Money CheckedAmount(std::string text, const char* mask);

// A window of entry boxes over a 16-key pad (no minus key) and the OK, Cancel and Erase buttons. Up and
// Down move between the controls; Enter is OK and Esc Cancel, the button taking the focus first so that
// the box being left is checked.
class PadWindow : public ui::Dialog {
public:
    std::array<QPushButton*, 16> Tnumber1{};
    QPushButton* command1 = nullptr;  // "&OK"
    QPushButton* command2 = nullptr;  // "&Cancel"
    QPushButton* command3 = nullptr;  // "&Erase"

    void Form_KeyDown(int& KeyCode, int Shift) override;
    void Form_KeyPress(int& KeyAscii) override;
    virtual void command1_Click() = 0;
    void command2_Click();
    virtual void command3_Click() = 0;
    virtual void Tnumber1_Click(int index) = 0;

protected:
    explicit PadWindow(QWidget* parent) : ui::Dialog(parent) {}
    // Makes the buttons and the pad's keys and lays the window out: `form` over the pad over the buttons.
    void makePad(QLayout* form);
};

}  // namespace adjustpad
