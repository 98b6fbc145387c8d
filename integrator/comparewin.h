// compareInv: the inventory comparison window. "Open External File" counts the fields of the count file
// and keeps it open; "Report Options" opens reportoptions; "Make Report" checks the entries and runs
// docompare (comparerun.h), then offers the report in the desktop's text viewer (the opener given). While
// a run is under way its buttons, Esc and the close box do nothing.
// reportoptions: which sections the report lists and whether equal quantities are listed, kept in
// rdiopts.tvy. The marker field it once offered is no longer used (the comparison writes no product):
// its choice stays hidden and is written back as it was read.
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

#include "integrator/comparerun.h"
#include "integrator/filewindow.h"
#include "integrator/state.h"
#include "platform/devices/desktop.h"
#include "platform/files/filetable.h"
#include "platform/ui/form.h"

class compareInv : public integrator::CodeValueWindow, public integrator::CompareScreen {
public:
    compareInv(IntegratorState& st, dev::FileOpener opener, QWidget* parent);
    ~compareInv() override;

    void Command1_Click(int Index);  // 0 Open External File, 1 Make Report, 2 Exit, 3 Report Options

    void BeginStep(integrator::CompareStep step) override;
    void ShowRowCount(integrator::CompareStep step, int32_t rows) override;
    void LetEventsRun() override;

    QLabel* Label2 = nullptr;
    std::array<QPushButton*, 4> Command1{};
    QLabel* Label4 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Label11 = nullptr;

private:
    void MakeReport();

    dev::FileOpener opener_;
};

class reportoptions : public ui::Dialog {
public:
    reportoptions(IntegratorState& st, QWidget* parent);

    void Command1_Click();  // OK
    void Command2_Click();  // Cancel

    QLabel* Label1 = nullptr;
    QGroupBox* Frame1 = nullptr;
    std::array<QRadioButton*, 3> Option1{};
    QGroupBox* Frame2 = nullptr;
    std::array<QRadioButton*, 2> Option2{};
    QLabel* Label2 = nullptr;
    QGroupBox* Frame3 = nullptr;
    std::array<QRadioButton*, 3> Option3{};
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;

private:
    IntegratorState& st_;
};
