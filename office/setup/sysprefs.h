// office/setup/: the setup windows (rights, preferences, equipment, tax, receipts, card, monitor) and their rules.
//
// The system preferences: `sysprefs` with the 28 yes/no options and "&OK / Save", "&Cancel" and
// "&More", and its page two `sysprefs2` with the seven lists, the two amounts, the last transaction
// number and the eleven texts. Both edit the working copies (Settings.EditCells, PrefsEdit, Numbering);
// only "&OK / Save" writes. The rules are office/setup/sysprefsrules.h.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <string>

#include "office/core/state.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

class sysprefs : public ui::Dialog {
public:
    explicit sysprefs(OfficeState& st, QWidget* parent = nullptr);

    std::array<ui::Check3D*, 28> SSCheck1{};
    QLabel* Label1 = nullptr;
    std::array<QPushButton*, 3> Command1{};  // "&OK / Save", "&Cancel", "&More"

    void Command1_Click(int index);
    void SSCheck1_KeyPress(int index, int& KeyAscii);

protected:
    // The close box abandons the changes without asking.
    void closeEvent(QCloseEvent* e) override;

private:
    void Form_Load();
    void setcaptions();
    void showoptions();
    void readoptions();

    OfficeState& st_;
    std::string keptNumberText_;
    int16_t keptSequence_ = 0;
    int16_t keptBlock_ = 0;
};

class sysprefs2 : public ui::Dialog {
public:
    explicit sysprefs2(OfficeState& st, QWidget* parent = nullptr);

    std::array<QComboBox*, 7> Combo2{};
    std::array<QLineEdit*, 3> Text1{};   // the two amounts and the last transaction number
    std::array<QLineEdit*, 11> Text2{};  // the texts
    QPushButton* Command1 = nullptr;     // "&Close"

    void Text1_GotFocus(int index);
    void Text1_LostFocus(int index);
    void Command1_Click();

private:
    void Form_Load();
    void filllists();

    OfficeState& st_;
};
