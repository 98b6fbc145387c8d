// Pieces that the line adjustment, tax, discount and rental windows share: the window built round the
// touch build's 16-key pad, box texts, and the value of a typed amount. The colours and keys of every
// touch window are in platform/ui/touchdialog.h and touchpads.h (the pad itself: TouchPads::numberPad).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/runtime/money.h"
#include "platform/ui/form.h"
#include "register/core/state.h"

class QLayout;
class QLineEdit;
class QPushButton;
class QWidget;

namespace adjustpad {

std::string Text(const QLineEdit* box);
void SetText(QLineEdit* box, const std::string& text);

// A pad key touched for `box`: the box takes the focus, pending events run, then the key acts in it.
void PadInto(QWidget* box, int index, bool minusKey);
// The Erase button for `box`: the box takes the focus and is emptied.
void EraseBox(QLineEdit* box);

// A typed amount checked as the amount boxes check theirs: cleaned ("$" and thousands commas go), shown
// in `mask` and read back from what is shown, then range-checked (NumberCheck's box outside the limits,
// then 0).
Money CheckedAmount(std::string text, const char* mask);

// A window of entry boxes over, in the touch build, a 16-key pad (no minus key), and the OK, Cancel and
// (touch build) Erase buttons, or in a keyboard layout with OK and Cancel beside the boxes. Up and Down move between the controls; Enter is OK and Esc Cancel, the
// button taking the focus first so that the box being left is checked.
class PadWindow : public ui::Dialog {
public:
    std::array<QPushButton*, 16> Tnumber1{};  // the touch build's pad
    QPushButton* command1 = nullptr;  // "&OK"
    QPushButton* command2 = nullptr;  // "&Cancel"
    QPushButton* command3 = nullptr;  // "&Erase", touch build

    void Form_KeyDown(int& KeyCode, int Shift) override;
    void Form_KeyPress(int& KeyAscii) override;
    virtual void command1_Click() = 0;
    void command2_Click();
    virtual void command3_Click() = 0;
    virtual void Tnumber1_Click(int index) = 0;

protected:
    explicit PadWindow(QWidget* parent) : ui::Dialog(parent) {}
    // Makes the buttons and, in the touch build, the pad and Erase (TouchPads), and lays the window out:
    // `form` over the pad over the buttons.
    void makePad(QLayout* form, RegisterBuild build);
    // The keyboard build's other layout: no pad and no Erase, OK and Cancel in a column beside `form`.
    void makeButtonsBeside(QLayout* form);

private:
    void makeButtons();
};

}  // namespace adjustpad
