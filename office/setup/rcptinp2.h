// The receipt preferences' second page `rcptinp2` ("Receipt Preferences"): the yes/no options of one
// receipt printer type (FormArgs.ModeWord: 0 tape, 1 tractor-fed, 2 laser) as 21 check boxes, of which
// each type shows its own (office::PageTwoCells). Closing it in any way writes the shown boxes into the
// working cells. "Logo and Heading" opens TM88Printer for the driver rows 2 and 6.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <array>

#include "office/core/state.h"
#include "platform/ui/controls.h"
#include "office/core/setupwindow.h"

class rcptinp2 : public office::UnloadingDialog {
public:
    // driverRow: the row the receipt window's driver list shows, saved or not.
    rcptinp2(OfficeState& st, int driverRow, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    std::array<ui::Check3D*, 21> SSCheck1{};
    std::array<QPushButton*, 2> Command1{};  // "Close", "Logo and Heading"

    void Command1_Click(int index);
    // The boxes shown for the type, counted.
    int shownBoxes() const;

private:
    void Form_Load(int driverRow);
    void Form_Unload() override;

    OfficeState& st_;
};
