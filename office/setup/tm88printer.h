// The logo and heading window `TM88Printer` ("Logo and Heading"): the tape receipt's heading font, the
// logo picture and the lines advanced after it (cells 151 to 153 of the receipt setup's working copy).
// There is no cancel: closing it in any way keeps the choices in the working copy.
#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <array>

#include "office/core/state.h"
#include "platform/ui/controls.h"
#include "office/core/setupwindow.h"

class TM88Printer : public office::UnloadingDialog {
public:
    explicit TM88Printer(OfficeState& st, QWidget* parent = nullptr);

    std::array<ui::Check3D*, 2> Check1{};  // standard heading fonts, logo
    QLineEdit* Text1 = nullptr;            // lines to advance after the logo
    QPushButton* Command1 = nullptr;       // "Close"

    void Text1_LostFocus();
    void Command1_Click();

private:
    void Form_Unload() override;

    OfficeState& st_;
};
