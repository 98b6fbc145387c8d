// The receipt preferences `rcptinpt` ("Receipt Preferences"): four pages on a tab strip (universal
// settings, tape, tractor-fed and laser printers) over the receipt setup's working copies
// (office/setup/receiptsetup.h). Every box, option and check box writes its working cell at once (a box
// when it is left); the two lists are read only by "&OK / Save", which saves the cells and captions.tvy.
// "&Cancel" asks before dropping changes; the title bar's close drops them without asking.
#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <functional>
#include <vector>

#include "office/setup/receiptsetup.h"
#include "office/core/state.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

class rcptinpt : public ui::Dialog {
public:
    explicit rcptinpt(OfficeState& st, QWidget* parent = nullptr);

    ui::TabStrip* SSTab1 = nullptr;
    std::array<QPushButton*, 2> vaBtn1{};  // "&OK / Save", "&Cancel"
    std::array<QPushButton*, 4> vaBtn2{};  // "&More Settings": tape, tractor-fed, laser, universal
    // Page 0
    std::array<ui::Option3D*, 3> Option1{};
    ui::Check3D* Check3 = nullptr;
    std::array<QLineEdit*, 4> Text1{};
    // Page 1: tape
    QLineEdit* Text2 = nullptr;
    ui::Option3D* Option2 = nullptr;
    ui::Option3D* Option3 = nullptr;
    QLineEdit* Text3 = nullptr;
    QLineEdit* Text4 = nullptr;
    QLineEdit* Text5 = nullptr;
    QComboBox* Combo2 = nullptr;  // paper cut
    QComboBox* Combo1 = nullptr;  // printer driver
    // Page 2: tractor-fed
    QLineEdit* Text6 = nullptr;
    ui::Option3D* Option6 = nullptr;
    ui::Option3D* Option7 = nullptr;
    QLineEdit* Text7 = nullptr;
    QLineEdit* Text8 = nullptr;
    QLineEdit* Text9 = nullptr;
    QLineEdit* Text10 = nullptr;
    ui::Check3D* Check2 = nullptr;
    // Page 3: laser
    QLineEdit* Text11 = nullptr;
    ui::Option3D* Option8 = nullptr;
    ui::Option3D* Option10 = nullptr;
    QLineEdit* Text12 = nullptr;
    QLineEdit* Text13 = nullptr;
    // Tractor paper 0-3, laser lines 4-5, laser heading fonts 6-7.
    std::array<ui::Option3D*, 8> Option9{};

    void Form_Load();
    void enablepage();
    void vaBtn1_Click(int index);
    void vaBtn2_Click(int index);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    ui::Frame3D* frame(int page, const std::string& caption, QWidget* pageWidget);
    QLineEdit* box(QWidget* parent, int maxLength = 0);
    ui::Option3D* option(const std::string& caption, QWidget* parent, int cell, uint8_t value);
    ui::Check3D* check(const std::string& caption, QWidget* parent, int cell);
    void leaveCheck(QLineEdit* box, const std::function<void()>& check);
    void formatBox(QLineEdit* box, int cell, char highest);
    void statementBox(QLineEdit* box, int cell);
    void numberBox(QLineEdit* box, int cell, const office::NumberBox& rule);
    void Text1_LostFocus(int index);
    void Option9_Click(int index);
    uint8_t& cell(int n);

    OfficeState& st_;
    bool loading_ = true;
    std::vector<std::pair<int, ui::Frame3D*>> frames_;  // page, frame
};
