// import: the product and customer import window (IntegratorState.ImportMode 0 products, 1 customers).
// "Open Import File" counts the fields of the chosen file, shows a sample and keeps the file open;
// "Begin Import" checks the entries, asks, and runs doimportproduct or doimportcustomer (importrun.h).
#pragma once

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <array>
#include <string>

#include "integrator/filewindow.h"
#include "integrator/importrun.h"
#include "integrator/state.h"

class import : public integrator::FileWindow, public integrator::ImportScreen {
public:
    import(IntegratorState& st, QWidget* parent);
    ~import() override;

    void Text1_GotFocus(int Index);
    void Text1_LostFocus(int Index);
    void Command1_Click(int Index);  // 0 Open Import File, 1 Begin Import, 2 Exit

    void ShowCounts(int32_t imported, int32_t duplicates) override;
    void LetEventsRun() override;

    const std::array<int16_t, integrator::kImportTargets>& positions() const { return positions_; }

    QLabel* Label2 = nullptr;
    std::array<QLabel*, integrator::kImportTargets> Label1{};
    std::array<QLineEdit*, integrator::kImportTargets> Text1{};
    QLabel* Label8 = nullptr;
    QGroupBox* Frame1 = nullptr;
    std::array<QRadioButton*, 2> Option1{};
    QCheckBox* Check1 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label7 = nullptr;
    std::array<QPushButton*, 3> Command1{};

private:
    void BeginImport();

    std::array<int16_t, integrator::kImportTargets> positions_{};
};
