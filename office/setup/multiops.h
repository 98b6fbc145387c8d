// The second-monitor setup `multiops` ("Second Monitor Setup"): the customer display's message, its three
// colours, the scroll, slide-show, food-stamp and title-bar options and the slide interval, read from and
// written to Monitor.tvy of this station (office/setup/monitorsetup.h). "&Cancel" writes nothing.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>

#include "office/setup/monitorsetup.h"
#include "office/core/state.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

class multiops : public ui::Dialog {
public:
    explicit multiops(OfficeState& st, QWidget* parent = nullptr);

    QLineEdit* Text1 = nullptr;                 // "Message Text:"
    std::array<QPushButton*, 3> Command1{};     // "Message Color", "Text Color", "Background Color"
    QPushButton* Command2 = nullptr;            // "&OK/Save"
    QPushButton* Command3 = nullptr;            // "&Cancel"
    ui::Check3D* Check1 = nullptr;              // scroll
    ui::Check3D* Check2 = nullptr;              // slide show only
    ui::Check3D* Check3 = nullptr;              // food stamps
    ui::Check3D* Check4 = nullptr;              // title bar
    QComboBox* Combo1 = nullptr;                // slide interval
    ui::Frame3D* Frame1 = nullptr;              // "Color Selection:"
    QLabel* Label3 = nullptr;                   // "Message Text" sample
    QLabel* Label4 = nullptr;                   // "Transaction Text" sample

    void Command1_Click(int index);
    void Command2_Click();
    void Command3_Click();
    const office::MonitorSetup& values() const { return m_; }

private:
    void Form_Load();
    void showColours();

    OfficeState& st_;
    office::MonitorSetup m_;
};
