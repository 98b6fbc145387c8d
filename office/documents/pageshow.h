// The report window `PageShow`: the A/R summary (FormArgs.ModeWord 0) or the pay-period commission report
// (1) over office::PageShowReport, with its "&File" and "&Sort" menus. Opened by the A/R window's
// "A/R Summary Report" and by Utilities > "&Pay Period Commission Report":
//
//   office::ShowPageShow(st, printer, office::ReportKind::Commissions, this);
#pragma once

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <array>
#include <memory>

#include "office/documents/arreports.h"
#include "platform/ui/form.h"
#include "platform/ui/preparing.h"

class PageShow : public ui::Dialog, public office::ReportScreen {
public:
    PageShow(OfficeState& st, prn::Printer& printer, int16_t mode, QWidget* parent = nullptr);

    void Form_Load();
    void menusort_Click(int index) { report_.menusort_Click(index); }
    void menufile_Click(int index) { report_.menufile_Click(index); }

    // ReportScreen
    void Prepare(std::function<bool(const std::function<bool()>& stop)> tally, std::function<void()> show) override;
    void SetPreview(const std::string& text) override;
    int PreviewPageLines() const override { return kPreviewPageLines; }
    void SetPreviewPage(const std::string& text, int page, bool hasNext) override;
    void SetTitles(const std::string& caption, const std::string& label) override;
    void CheckSort(int index) override;
    void HideSortMenu() override;
    void CloseWindow() override;

    QMenuBar* MenuBar = nullptr;
    QMenu *mfile = nullptr, *msort = nullptr;
    std::array<QAction*, 3> menufile{};
    std::array<QAction*, 3> menusort{};
    QLabel* Label1 = nullptr;
    QPlainTextEdit* RText1 = nullptr;
    // Below the preview of a report longer than a page: the page shown and the buttons to the others.
    QWidget* PageRow = nullptr;
    QPushButton* cmdPrevPage = nullptr;
    QPushButton* cmdNextPage = nullptr;
    QLabel* lblPage = nullptr;

    // The lines of a preview page: a report of any length takes the memory of one page.
    static constexpr int kPreviewPageLines = 1000;

    office::PageShowReport& report() { return report_; }
    // The panel shown while the first page's figures are read.
    ui::Preparing* Preparing = nullptr;

private:
    std::unique_ptr<ui::Preparing> preparing_;
    office::PageShowReport report_;
};

namespace office {
// FormArgs.ModeWord := mode, then the report window modally until it closes.
void ShowPageShow(OfficeState& st, prn::Printer& printer, int16_t mode, QWidget* owner);
}  // namespace office
