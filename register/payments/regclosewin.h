// The close window "Close Registers": the three close choices (printed report, drawer reports, products'
// day totals), OK to close the registers (regclose.h), Cancel or Escape to leave, F6 to cut the paper.
#pragma once

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <array>
#include <exception>

#include "platform/ui/form.h"
#include "register/core/state.h"
#include "register/payments/regclose.h"

struct StationDevices;

class RegClose : public ui::Dialog {
public:
    RegClose(RegisterState& st, StationDevices& devices, QWidget* parent = nullptr);

    CloseOptionsRecord Options;

    QLabel* Label1 = nullptr;       // "Close Register(s)"
    QGroupBox* SSFrame1 = nullptr;  // "Print Master Sales Report"
    std::array<QRadioButton*, 3> Option1{};
    QCheckBox* Check1 = nullptr;    // "&Print Drawer Totals"
    QCheckBox* Check2 = nullptr;    // "Clear Product Database Daily &Sales Totals"
    std::array<QPushButton*, 2> command1{};  // "OK", "Cancel"
    QPushButton* Command2 = nullptr;         // "Cut (F6)", hidden
    QLabel* Picture2 = nullptr;

    void command1_Click(int index);
    void Command2_Click();
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void Form_KeyPress(int& KeyAscii) override;
    // The stop of the register that OK met (its box shown), for ShowRegClose to pass on; taken once.
    std::exception_ptr takeStop();

private:
    RegisterState& st_;
    StationDevices& devices_;
    std::exception_ptr stop_;
};

// Shows the close window modally; closing it closes every database of the station and opens the
// products again. A stop of the register met by OK (RegisterStop, its box shown) is thrown on from here.
void ShowRegClose(RegisterState& st, StationDevices& devices, QWidget* parent);
