// The A/R window `ARForm` ("Accounts Receivable (A/R)"): the customer (or range of customers) whose
// statements are shown or printed, the A/R summary, and the A/R maintenance (office/documents/armaint.h).
// Opened from "&A/R" and the toolbar's "Accounts Receivable" once their rights check allows it:
//
//   office::ShowARForm(st, printer, this);
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>

#include "office/documents/armaint.h"
#include "office/documents/customercodes.h"
#include "office/documents/statement.h"
#include "platform/print/printer.h"
#include "platform/ui/boundcombo.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

class ARForm : public ui::Dialog, public office::ARFormScreen {
public:
    ARForm(OfficeState& st, prn::Printer& printer, QWidget* parent = nullptr);
    ~ARForm() override;

    void Form_Load();
    void bindcustomers();
    void SSCheck2_Click();
    void SSCheck1_Click(int index);
    void Command1_Click();
    void Command2_Click(int index);
    void command3_Click();

    // The statement window's arguments for the choice on screen (what Command1 hands over).
    office::StatementArgs StatementChoice() const;

    // ARFormScreen
    void ReleaseLists() override;
    void BindLists() override { bindcustomers(); }
    void LetEventsRun() override;

    ui::Frame3D* SSFrame2 = nullptr;
    QLabel *Label2 = nullptr, *Label3 = nullptr, *Label1 = nullptr;
    std::array<ui::BoundCombo*, 2> DBCombo1{};
    ui::Check3D* SSCheck2 = nullptr;
    ui::ColorButton* Command1 = nullptr;
    ui::Frame3D* SSFrame1 = nullptr;
    std::array<ui::Check3D*, 3> SSCheck1{};
    QLineEdit* Text1 = nullptr;
    QPushButton* Command3 = nullptr;
    std::array<QPushButton*, 2> Command2{};

private:
    OfficeState& st_;
    prn::Printer& printer_;
    office::CustomerCodes codes_;
};

namespace office {
void ShowARForm(OfficeState& st, prn::Printer& printer, QWidget* owner);
}  // namespace office
