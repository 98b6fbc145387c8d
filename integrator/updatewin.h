// costprice: the one window of the three update windows of one shape. As the price and cost window
// (IntegratorState.CostMode 0 price, 1 cost) it is "costprice"; as UpdateKind::ReplaceInventory
// "replaceInv"; as UpdateKind::AddInventory "AddInv" (IntegratorState.SubtractMode 0 add, 1 subtract).
// "Open External File" counts the fields of the chosen file, shows a sample and keeps the file open;
// "Begin Update" checks the entries, asks, and runs doupdate (updaterun.h). While a run is under way
// its buttons, Esc and the close box do nothing.
#pragma once

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <array>
#include <string>

#include "integrator/filewindow.h"
#include "integrator/state.h"
#include "integrator/updaterun.h"

class costprice : public integrator::CodeValueWindow, public integrator::UpdateScreen {
public:
    costprice(IntegratorState& st, integrator::UpdateKind kind, QWidget* parent);
    ~costprice() override;

    void Command1_Click(int Index);  // 0 Open External File, 1 Begin Update, 2 Exit

    void ShowCounts(int32_t updated, int32_t notMatched) override;
    void LetEventsRun() override;

    QLabel* Label2 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label7 = nullptr;
    std::array<QPushButton*, 3> Command1{};

private:
    void BeginUpdate();

    integrator::UpdateKind kind_;
};
