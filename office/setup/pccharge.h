// The back office's card-processing setup for this station: `pccharge` ("Charge Card Setup") with the
// slip printer, the card program and its folder, and the processor; its "&More" opens `pccharge2`
// ("Charge Card Setup  (Screen 2)") with the slip's comment lines and options and the PC-Charge user.
// "&OK / Save" writes the station's charge.tvy whole; "&Cancel" and the close box write nothing and put
// the AVS cell back. The rules are office/setup/chargesetup.h.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <vector>

#include "office/setup/chargesetup.h"
#include "office/core/state.h"
#include "platform/print/printer.h"
#include "platform/ui/controls.h"

class pccharge : public QDialog {
public:
    // `printer`: the office's printer object, whose installed printers the slip printer list shows and
    // whose current printer the slip printer becomes when the window goes.
    pccharge(OfficeState& st, prn::Printer& printer, QWidget* parent = nullptr);

    void Form_Load();
    void Option1_Click();
    void OptCCcompany_Click();
    void Text1_LostFocus();
    void Command2_Click();
    void Command1_Click(int index);

    QComboBox* Combo1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QPushButton* Command2 = nullptr;
    std::array<ui::Option3D*, 4> Option1{};
    ui::Frame3D* Frame1 = nullptr;
    std::array<ui::Option3D*, 26> OptCCcompany{};
    QLineEdit* Text2 = nullptr;
    std::array<QLabel*, 2> Image1{};
    std::array<QPushButton*, 3> Command1{};

    // The program button selected (-1 when none).
    int program() const;

    void done(int result) override;
    void reject() override;

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    int processor() const;
    void setprocessor();
    void Form_Unload();

    OfficeState& st_;
    prn::Printer& printer_;
    std::string processorIndex_;
    uint8_t useAvsAtLoad_ = 0;
    std::vector<office::SlipPrinterEntry> printers_;
};

class pccharge2 : public QDialog {
public:
    // `pcCharge`: whether "PC-Charge" is the program selected in the first window now.
    pccharge2(OfficeState& st, bool pcCharge, QWidget* parent = nullptr);

    void Form_Load();
    void Text2_LostFocus();

    std::array<QLineEdit*, 5> Text1{};
    ui::Check3D* Check1 = nullptr;
    QLineEdit* Text5 = nullptr;
    QLineEdit* Text2 = nullptr;
    QLineEdit* Text3 = nullptr;
    QLineEdit* Text4 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    ui::Check3D* Check3 = nullptr;
    ui::Check3D* Check2 = nullptr;
    ui::Check3D* Check4 = nullptr;
    QPushButton* vaBtn1 = nullptr;

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void Form_Unload();

    OfficeState& st_;
    bool pcCharge_;
    bool unloaded_ = false;
};
