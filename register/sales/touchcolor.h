// The touch options window ("Touch Options"): the four key colours, the return to the main key page,
// the display cycle without product keys and the resting mouse pointer.
#pragma once

#include <array>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "register/core/state.h"
#include "register/sales/touchdefs.h"

class QLineEdit;

class touchcolor : public ui::Dialog {
public:
    // `health` learns that the options were saved, so that the file is written at shutdown.
    touchcolor(RegisterState& st, TouchFileHealth& health, QWidget* parent = nullptr);

    void Form_Load();
    void command1_Click(int index);

    std::array<ui::ColorButton*, 6> Command1{};
    ui::Frame3D* Frame1 = nullptr;
    std::array<QLineEdit*, 4> Text1{};
    ui::Check3D* Check1 = nullptr;
    ui::Check3D* Check2 = nullptr;
    std::array<ui::Option3D*, 2> Option1{};

    // The sample boxes' colours.
    std::array<long, 4> SampleColour{};

private:
    void paintSample(int i);
    RegisterState& st_;
    TouchFileHealth& health_;
};
