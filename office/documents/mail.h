// The address labels window `mail` ("Print Address Labels"): every customer or those of one Sort Code, in
// one of three orders, shown in a grid (its first rows at once) with their count (once the list's keys
// are all read, on the window's later turns); "&Print" puts them on sheets of 30 labels
// (office/documents/addresslabels.h), "Align La&bels" opens the offsets window in its label mode. Opened
// by the Utilities menu and the toolbar's "Mailing Labels" after the rights check:
//
//   office::ShowMail(st, printer, this);
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <memory>

#include "common/recordsetrows.h"
#include "office/documents/addresslabels.h"
#include "platform/ui/boundgrid.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

class mail : public ui::Dialog {
public:
    mail(OfficeState& st, prn::Printer& printer, QWidget* parent = nullptr);
    ~mail() override;

    void Form_Load();
    void Command1_Click(int index);  // 0 Print, 1 Print Setup, 2 Exit, 3 Apply, 4 Align Labels
    void Option1_Click(int index);   // the sort order
    void Option2_Click(int index);   // every customer (0) or the Sort Code (1)
    void Text1_Change();
    void Text1_LostFocus();

    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr;
    QLabel* Picture1 = nullptr;
    std::array<ui::Frame3D*, 1> Frame1{};
    ui::Frame3D* Frame2 = nullptr;
    std::array<ui::Option3D*, 2> Option2{};
    std::array<ui::Option3D*, 3> Option1{};
    QLineEdit* Text1 = nullptr;
    ui::BoundGrid* grdDataGrid = nullptr;
    std::array<QPushButton*, 5> Command1{};

    std::string SortCodeFilter;

private:
    void requery(int sortIndex);
    int sortIndex() const;
    // The selection of the options and the Sort Code, in order `sort`.
    office::LabelSelection Selection(int sort) const;
    void closeRows();
    // The count of the labels selected: the rows of the list, once its keys are all read.
    void showCount();
    int counting_ = 0;  // the list whose count is awaited

    OfficeState& st_;
    prn::Printer& printer_;
    db::Database customers_;
    db::Recordset rs_;
    std::unique_ptr<RecordsetRows> rows_;
};

namespace office {
void ShowMail(OfficeState& st, prn::Printer& printer, QWidget* owner);
}  // namespace office
