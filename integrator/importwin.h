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

#include "integrator/importrun.h"
#include "integrator/state.h"
#include "platform/files/filetable.h"
#include "platform/ui/form.h"

class import : public ui::Dialog, public integrator::ImportScreen {
public:
    import(IntegratorState& st, QWidget* parent);
    ~import() override;

    void Text1_GotFocus(int Index);
    void Text1_LostFocus(int Index);
    void Command1_Click(int Index);  // 0 Open Import File, 1 Begin Import, 2 Exit

    void ShowCounts(int32_t imported, int32_t duplicates) override;
    void LetEventsRun() override;

    bool fileOpen() const { return fileOpen_; }
    int16_t fieldCount() const { return fieldCount_; }
    const std::array<int16_t, integrator::kImportTargets>& positions() const { return positions_; }

    QLabel* Label2 = nullptr;
    std::array<QLabel*, integrator::kImportTargets> Label1{};
    std::array<QLineEdit*, integrator::kImportTargets> Text1{};
    QLabel* Label8 = nullptr;
    QGroupBox* Frame1 = nullptr;
    std::array<QRadioButton*, 2> Option1{};
    QCheckBox* Check1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label3 = nullptr;
    QTextEdit* Text2 = nullptr;
    std::array<QPushButton*, 3> Command1{};

    void reject() override;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void OpenImportFile();
    void BeginImport();

    IntegratorState& st_;
    files::FileTable files_;
    static constexpr int kFileNo = 1;
    bool fileOpen_ = false;
    bool running_ = false;
    int16_t fieldCount_ = 0;
    std::array<int16_t, integrator::kImportTargets> positions_{};
};
