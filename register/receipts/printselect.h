// The printer selection window `printselect` ("Select Printer"): the installed printers of the printer
// object (at most 25, each "device on port") under entry 0 "Printer Not Selected", then "Print to File
// (PDF)" (" on " and its file when it is the station's printer); the entry that matches
// StationSettings.PrinterDevice and PrinterPort is selected on opening, else entry 0. OK (button,
// double-click, Enter) stores the selected entry's device name and port in StationSettings and calls
// SelectPrinter; on the PDF entry it first asks for the file (a Save dialog "Print to File (PDF)"; Cancel
// there, or a file in a folder that does not exist, which a box refuses, leaves the window open and changes
// nothing). Cancel and Esc change nothing. The touch build's two arrow buttons move the selection;
// the keyboard build has none (Tnumber1 stays empty) and the list's own Up and Down keys move it.
//
//   ShowPrintSelect(st, devices.Printer.get(), this);
#pragma once

#include <QListWidget>
#include <QPushButton>
#include <array>
#include <string>
#include <vector>

#include "platform/print/printer.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "register/core/state.h"

class printselect : public ui::Dialog {
public:
    // The most installed printers the list offers.
    static constexpr size_t kMaxPrinters = 25;

    // `printer` may be nullptr (no printer object yet): the list then holds entry 0 only and OK only
    // stores it.
    printselect(RegisterState& st, prn::Printer* printer, QWidget* parent = nullptr);

    void Form_KeyPress(int& KeyAscii) override;
    void command1_Click();  // "OK"
    void command2_Click();  // "Cancel"
    void Tnumber1_Click(int index);  // 1 up, 0 down

    QListWidget* List1 = nullptr;
    QPushButton* command1 = nullptr;
    QPushButton* command2 = nullptr;
    std::array<ui::ColorButton*, 2> Tnumber1{};  // the touch build's arrows

    // The device names and ports of the entries, index for index.
    const std::vector<std::string>& Devices() const { return devices_; }
    const std::vector<std::string>& Ports() const { return ports_; }

private:
    void touchArrows();
    // The keyboard build's (printselect_keyboard.cpp).
    void keyboardForm();

    RegisterState& st_;
    prn::Printer* printer_;
    std::vector<std::string> devices_;
    std::vector<std::string> ports_;
};

void ShowPrintSelect(RegisterState& st, prn::Printer* printer, QWidget* owner);
