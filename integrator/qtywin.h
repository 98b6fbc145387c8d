// makeqty and combnqty, the twin quantity utility windows, as one class (QtyUtility::Create makes
// "makeqty", QtyUtility::Combine "combnqty"). "Open Existing Database" counts the fields of the input
// file and keeps it open; "Save New Database As..." names the output file (a new name is welcome, a
// chosen file is replaced); "Begin" checks the entries and runs docreateqty or docombine (qtyrun.h). The
// position boxes start at 1 (and 2 for the quantity), which count as the positions from the start. While
// a run is under way its buttons, Esc and the close box do nothing.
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
#include "integrator/qtyrun.h"
#include "integrator/state.h"

class makeqty : public integrator::FileWindow, public integrator::QtyScreen {
public:
    makeqty(IntegratorState& st, integrator::QtyUtility utility, QWidget* parent);
    ~makeqty() override;

    void Text1_GotFocus(int Index);
    void Text1_LostFocus(int Index);
    void Command1_Click(int Index);  // 0 Open Existing Database, 1 Save New Database As..., 2 Begin, 3 Exit

    void ShowGathered(int32_t rows) override;
    void ShowWritten(int32_t rows) override;
    void LetEventsRun() override;

    const std::string& outputPath() const { return output_; }

    QLabel* Label2 = nullptr;
    std::array<QLabel*, 2> Label1{};     // Label1(1) in combnqty only
    std::array<QLineEdit*, 2> Text1{};   // Text1(1) in combnqty only
    QLabel* Label8 = nullptr;
    QLabel* Label4 = nullptr;            // combnqty only
    QCheckBox* Check1 = nullptr;
    std::array<QPushButton*, 4> Command1{};
    QLabel* R = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label7 = nullptr;

private:
    void SaveNewDatabaseAs();
    void Begin();

    integrator::QtyUtility utility_;
    std::string output_;
    std::array<int16_t, 2> positions_{};
};
