// The Modify Receipt window `Rcptselect` ("Modify Receipt "): for the sale being tendered, whether a
// receipt prints, on which layout (tape, tractor-fed, laser), in standard or invoice format, how many
// copies, which statement file follows it, on which printer, and whether the changes end with the
// transaction. It works on twelve settings cells in memory and never writes a settings file:
//
//   receipt printing  140 (1 on, 0 off)          layout  100 (0 tape, 1 tractor-fed, 2 laser)
//   format            72 / 99 / 125 (0 standard, 1 invoice)       by layout: tape / tractor-fed / laser
//   copies            62 / 88 / 115 (1 to 99)
//   statement file    71 / 97 / 124 (0 none, 1 to 26 "A" to "Z")
//   keep the changes  142 (0 "Yes": reset after the transaction, 1 "No": keep them)
//
//   ShowRcptselect(st, devices.Printer.get(), this);   // the tender window's F6, after its rights check
//
// Opening turns receipt printing on; Cancel (Esc) puts all twelve cells back as they were. OK (Enter),
// "Printer" (F2, the printer selection window), "Defaults" (F3, the stored settings read again) and
// "Invoice" (F4, the invoice lines window; F4 while it is disabled beeps) act after the copies and
// statement lists have stored their choices, however they are set off. When the next transaction
// begins, NewTransaction reads the stored settings again unless cell 142 keeps the changes.
//
// The keyboard build (rcptselect_keyboard.cpp) types the copies into the box Text1 (1 to 99, anything
// else becomes 1, checked as the box is left and before a button acts) in place of the list and its
// arrows, and opens showing receipt printing as cell 140 holds it.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <array>
#include <cstdint>

#include "platform/print/printer.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "register/core/state.h"

class Rcptselect : public ui::Dialog {
public:
    // The twelve cells, in the order they are kept for Cancel.
    static constexpr std::array<int, 12> kCells = {100, 140, 142, 72, 99, 125, 62, 88, 115, 71, 97, 124};

    // `printer` may be nullptr (no printer object): the printer selection window then lists entry 0 only.
    Rcptselect(RegisterState& st, prn::Printer* printer, QWidget* parent = nullptr);

    void Form_Load();
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void Form_KeyPress(int& KeyAscii) override;
    void Form_Click();
    // Shows the cells: keep-the-changes, layout, and the layout's format, copies and statement file;
    // enables "Invoice" for an invoice-format tractor-fed or laser layout.
    void resetdefaults();
    // 1 "On", 2 "0ff", 3 tape, 4 tractor-fed, 5 laser, 6 standard, 7 invoice format, 10 "Yes", 11 "No".
    void SSOption_Click(int index);
    void List1_LostFocus();
    void Text1_GotFocus();
    void Text1_LostFocus();
    void Combo1_Change();
    void Combo1_LostFocus();
    void Tnumber1_Click(int index);  // 0 up, 1 down
    void command1_Click(int index);  // 0 "OK", 1 "Printer", 2 "Defaults", 3 "Invoice"
    void command2_Click();           // "Cancel"

    // The list that last lost the focus: 0 none, 1 the statement list, 2 the copies list.
    int16_t ListMarker = 0;

    ui::Frame3D* SSFrame1 = nullptr;  // "Receipt Printing:"
    ui::Frame3D* SSFrame2 = nullptr;  // "Printer: "
    ui::Frame3D* SSFrame3 = nullptr;  // "Receipt Format:"
    ui::Frame3D* SSFrame4 = nullptr;  // "Reset Defaults after Current Transaction:"
    // SSOption[n] is the option of SSOption_Click(n); 0, 8 and 9 are not made.
    std::array<ui::Option3D*, 12> SSOption{};
    QListWidget* List1 = nullptr;  // copies, " 1" to " 99" (the touch build's)
    QLineEdit* Text1 = nullptr;    // copies typed (the keyboard build's)
    QComboBox* Combo1 = nullptr;   // statement file, "None" and "A" to "Z"
    QLabel* Label3 = nullptr;      // the current printer
    std::array<ui::ColorButton*, 4> command1{};
    ui::ColorButton* command2 = nullptr;
    std::array<ui::ColorButton*, 2> Tnumber1{};  // the touch build's

protected:
    void mousePressEvent(QMouseEvent* e) override;

private:
    int layout() const;
    void setCell(int cell, int value);
    // The format, copies and statement cells of the current layout.
    int formatCell() const;
    int copiesCell() const;
    int statementCell() const;
    void showPrinter();
    // The choice of the list (or copies box) that has the focus stored, as leaving it would store it.
    void storeFocusedList();
    // The touch build's copies list and arrows; the keyboard build's copies box.
    void touchForm();
    void keyboardForm();

    RegisterState& st_;
    prn::Printer* printer_;
    std::array<uint8_t, 12> kept_{};
    bool editing_ = false;  // Combo1_Change running
};

void ShowRcptselect(RegisterState& st, prn::Printer* printer, QWidget* owner);
