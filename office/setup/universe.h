// The store texts `Universe` ("Universal Receipt Settings"): caption lines 5 to 9 of the receipt setup's
// working copy (the two default invoice lines, the open-transaction caption and the two bottom lines).
// A box is cut to its length when left; closing in any way writes the five boxes back.
#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <array>

#include "office/core/state.h"
#include "office/core/setupwindow.h"

class Universe : public office::UnloadingDialog {
public:
    explicit Universe(OfficeState& st, QWidget* parent = nullptr);

    std::array<QLineEdit*, 5> Text1{};  // caption lines 5 to 9
    QPushButton* vaBtn1 = nullptr;       // "&Close"

    void Text1_LostFocus(int index);
    void vaBtn1_Click();

private:
    void Form_Unload() override;

    OfficeState& st_;
};
