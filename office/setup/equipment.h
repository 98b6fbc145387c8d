// The equipment setup `Equipment` ("Equipment Connections"): this station's cash drawer on the
// "Cash Drawer" tab and its pole display on the "Pole Display" tab. "&OK / Save" writes the settings
// cells at once and leaves the pole lines for the next write of misc32.tvy; "&Cancel" stores nothing.
// The rules are office/setup/equipmentrules.h.
#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <array>

#include "office/setup/equipmentrules.h"
#include "office/core/state.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

class Equipment : public ui::Dialog {
public:
    explicit Equipment(OfficeState& st, QWidget* parent = nullptr);

    ui::TabStrip* SSTab1 = nullptr;
    std::array<ui::Frame3D*, 10> Frame{};  // Frame[1] to Frame[9]; Frame[0] unused
    std::array<ui::Option3D*, 7> Option1{};
    std::array<ui::Option3D*, 4> Option2{};
    std::array<ui::Option3D*, 5> Option3{};
    std::array<ui::Option3D*, 4> Option5{};
    QComboBox* Combo1 = nullptr;  // the unique drawer signals
    QComboBox* Combo2 = nullptr;  // the pole port settings
    QComboBox* Combo3 = nullptr;  // the drawer speed
    std::array<QLineEdit*, 2> Text1{};  // ASCII number, times to send
    std::array<QLineEdit*, 2> Text2{};  // the pole lines
    std::array<QPushButton*, 2> vaBtn1{};  // "&OK / Save", "&Cancel"

    void SSTab1_Click();
    void Option1_Click(int index);
    void Option2_Click(int index);
    void Option3_Click(int index);
    void Option5_Click(int index);
    void Text1_GotFocus(int index);
    void Text1_LostFocus(int index);
    void Text2_LostFocus(int index);
    void vaBtn1_Click(int index);

    const office::EquipmentValues& values() const { return v_; }

private:
    void Form_Load();
    void filllists();
    void showtab();
    void showchoices();

    OfficeState& st_;
    office::EquipmentValues v_;
};
