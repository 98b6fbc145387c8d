// selvodata, the automatic connection window ("&Selvo 2000 Automatic Printing" of the editors' Database
// menu), shown not modal: the label content, the dollar sign and the source of the quantities. Print
// asks for the purchase order where one is needed, hides the window, runs prntform modally and unloads;
// after a run that left a partial sheet, its unload refills the editor that opened it (a window that is
// not modal activates nothing when it closes).
#pragma once

#include <QLabel>
#include <QPushButton>
#include <array>

#include "labels/pageeditor.h"
#include "labels/state.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

class selvodata : public ui::Window {
public:
    selvodata(LabelState& st, labels::PageEditor& editor);

    void Form_Load();
    void Form_Activate() override;
    void Check1_Click();
    void command1_Click();  // Print
    void Command2_Click();  // Cancel
    void SSOption1_Click() {}

    QLabel* Label2 = nullptr;
    ui::Check3D* Check1 = nullptr;
    ui::Check3D* Check2 = nullptr;
    std::array<ui::Option3D*, 4> Option1{};
    ui::Frame3D* SSFrame1 = nullptr;
    std::array<ui::Option3D*, 4> SSOption1{};  // 1 to 3
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;

private:
    void enableoptions();
    void Unload();

    LabelState& st_;
    labels::PageEditor& editor_;
};
