// The serial-number window `serial`: a keypad with letters that asks for the serial number of a
// serialised item, or the number of a gift certificate, on the current line (TransHeader.CurrentLine).
// OK writes SaleLine.SerialNumber (the first 25 characters, blanks round them dropped); Cancel and the
// close box leave the line's number as it was. The window checks nothing about the number: whether a
// gift certificate's number is free is the caller's check once it has closed.
//
// The keyboard build's form (serial_keyboard.cpp) has no keys and no buttons at all: a click in the box
// stores the number and the window stays; Enter stores it and closes; Esc closes and the line keeps the
// number it had.
//
// Entry point for callers:
//   ShowSerial(st, crWindow);   // modal; made for this showing and gone afterwards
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

inline constexpr int kSerialNumberLength = 25;

// The serial number OK stores for a typed text: its first 25 characters, blanks off both ends.
std::string SerialNumberOf(const std::string& typed);
// The window's caption for the line's kind.
std::string SerialCaption(int16_t typeCode);

class serial : public ui::Dialog {
public:
    explicit serial(RegisterState& st, QWidget* parent = nullptr);

    void Form_Activate() override;
    void vaBtn1_Click();  // OK
    void vaBtn2_Click();  // Cancel
    void vaBtn3_Click();  // Erase
    void Letters1_Click(int index);
    void Tnumber1_Click(int index);
    void Text1_KeyPress(int& KeyAscii);
    void Text1_KeyDown(int& KeyCode, int Shift);
    // The keyboard build's handlers: a click in the box stores it; Enter stores and closes, Esc closes.
    void Text1_Click();
    void keyboardText1_KeyPress(int& KeyAscii);

    // True when OK (the keyboard build: Enter or a click in the box) stored the number.
    bool stored() const { return stored_; }

    QLabel* Label1 = nullptr;  // product code of the line
    QLabel* Label2 = nullptr;  // description one of the line
    QLabel* Label3 = nullptr;  // "Enter Serial Number:"
    QLineEdit* Text1 = nullptr;
    QLabel* Label4 = nullptr;  // the keyboard build's note under the box
    // The touch build's keys and Erase button (none in the keyboard build).
    std::array<ui::ColorButton*, 28> Letters1{};  // 0-25 "A"-"Z", 26 "SPACE", 27 "<<"
    std::array<ui::ColorButton*, 14> Tnumber1{};  // 0-9 digits, 10 ".", 11 "-", 12 cursor left, 13 right
    ui::ColorButton* vaBtn1 = nullptr;             // "&OK"
    ui::ColorButton* vaBtn2 = nullptr;             // "&Cancel"
    ui::ColorButton* vaBtn3 = nullptr;             // "&Erase"

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // The keyboard build's form: sized without keys or buttons, the note, and the box's handlers
    // (serial_keyboard.cpp).
    void keyboardForm();
    void storeNumber();

    RegisterState& st_;
    touch::TouchPads* pads_ = nullptr;
    bool stored_ = false;
};

// Shows the serial-number window modally for the current line. True when a number (possibly empty) was
// stored; false after Cancel or the close box.
bool ShowSerial(RegisterState& st, QWidget* owner = nullptr);
