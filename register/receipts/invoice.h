// The invoice lines window `Invoice` ("Edit Invoice Lines "): the two extra lines that the tractor-fed
// and laser layouts print on an invoice-format receipt, receipt caption lines 5 and 6 of
// Settings.Captions, edited in memory for the sale being tendered (no file is written; the next
// transaction reads captions.tvy again unless settings cell 142 keeps the changes).
//
//   ShowInvoice(st, this);      // from the Modify Receipt window's "Invoice" button or F4
//
// OK (Enter) stores the first 78 characters of each box as lines 5 and 6; Cancel (Esc) puts back the two
// lines as they were when the window opened; "&Default Lines" (F3) reads the nine caption lines of
// captions.tvy again and shows lines 5 and 6 anew, the window staying open. The touch build adds its
// number and letter pads and highlights the box being edited; the case key's setting is
// DialogExchange.LetterCase, which the register's other on-screen keyboards share. The keyboard build
// (invoice_keyboard.cpp) has no keys and no highlight, in a window sized to its boxes.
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

class Invoice : public ui::Dialog {
public:
    // The most characters of a line that the receipt keeps.
    static constexpr int kLineLength = 78;

    Invoice(RegisterState& st, QWidget* parent = nullptr);

    void Form_Load();
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void Form_KeyPress(int& KeyAscii) override;
    void Text1_GotFocus(int index);
    void vaBtn1_Click(int index);  // 0 "&OK", 1 "&Cancel", 2 "&Default Lines"
    // Number pad: 0 to 9 the digits, 10 ".", 11 "#", 12 previous line, 13 next line, 14 and 15 the
    // cursor left and right.
    void Tnumber1_Click(int index);
    // Letter pad: 0 to 25 "A" to "Z", 26 "SPACE", 27 "<<", 28 "Erase", 29 the case key.
    void Letters1_Click(int index);

    // The line box that has or last had the focus (0 or 1).
    int CurrentBox = 0;

    std::array<QLabel*, 2> Label2{};  // "Line One:", "Line Two:"
    std::array<QLineEdit*, 2> Text1{};
    QLabel* Label1 = nullptr;  // the explanation
    std::array<ui::ColorButton*, 3> vaBtn1{};
    // The touch build's keys (none in the keyboard build).
    std::array<ui::ColorButton*, 16> Tnumber1{};
    std::array<ui::ColorButton*, 30> Letters1{};

private:
    void keyboardForm();
    void refocus();
    void paintBox(int index, bool focused);

    RegisterState& st_;
    touch::TouchPads* pads_ = nullptr;
    // Caption lines 5 and 6 as they were when the window opened.
    std::array<std::string, 2> kept_{};
};

// Loads the window on caption lines 5 and 6 and shows it modally.
void ShowInvoice(RegisterState& st, QWidget* owner);
