// selvodmp, the manual connection window ("Selvo 2000 &Manual" of the editors' Database menu), shown
// not modal: the products connection, the dollar sign, the label content and auto enter. Its rules are
// labels/connection.h.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <array>

#include "labels/connection.h"
#include "labels/state.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

class selvodmp : public ui::Window {
public:
    explicit selvodmp(LabelState& st);

    void Form_Load();
    void Form_Activate() override;
    void Check1_Click();
    void command1_Click(int index);  // 0 OK, 1 Cancel

    QLabel* Label2 = nullptr;
    ui::Check3D* Check1 = nullptr;
    ui::Check3D* Check2 = nullptr;
    ui::Check3D* Check4 = nullptr;
    std::array<ui::Option3D*, 3> Option1{};
    std::array<QPushButton*, 2> Command1{};

private:
    void enableoptions();

    LabelState& st_;
};
