// The grid preference windows: `gridpref` ("Grid Preferences", from the grid window's Preferences menu)
// and `gridcolor` ("Grid Colors", from gridpref's "&Row Colors"). Both work on GridPrefs itself; gridpref's
// Cancel puts back only the four row colours it found.
#pragma once

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <array>

#include "office/core/state.h"
#include "platform/ui/form.h"

class gridpref : public ui::Dialog {
public:
    gridpref(OfficeState& st, QWidget* parent = nullptr);
    void showsettings();
    void Command1_Click();  // &Save/Apply
    void Command2_Click();  // &Cancel
    void Command3_Click();  // Reset &Defaults
    void Command4_Click();  // &Row Colors

    std::array<QRadioButton*, 3> Option1{};
    QCheckBox* Check1 = nullptr;
    std::array<QRadioButton*, 4> Option2{};
    std::array<QRadioButton*, 2> Option3{};
    QCheckBox* Check2 = nullptr;
    std::array<QRadioButton*, 4> Option4{};
    QPushButton *Command1 = nullptr, *Command2 = nullptr, *Command3 = nullptr, *Command4 = nullptr;

private:
    OfficeState& st_;
    int32_t evenBack_, oddBack_, evenText_, oddText_;
};

class gridcolor : public ui::Dialog {
public:
    gridcolor(OfficeState& st, QWidget* parent = nullptr);
    void Command1_Click(int index);

    std::array<QPushButton*, 6> Command1{};
    QLineEdit* Text1 = nullptr;  // "Odd Row Text"
    QLineEdit* Text2 = nullptr;  // "Even Row Text"
    // The example's colours: background and text of Text1 and Text2.
    long text1Back = 0, text1Fore = 0, text2Back = 0, text2Fore = 0;

private:
    void paintExample();
    OfficeState& st_;
    long dialogColor_ = 0;  // the colour last chosen in this visit
};
