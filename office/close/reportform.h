// The sales report window `ReportForm` ("Selvo 2000® Sales Reports"): the five screen reports of the
// column chosen in its Month menu, drawn in fixed-pitch text on a grey surface, and the printed master
// sales report. The procedures are office/close/salesreports.h and mastersales.h; the window forwards.
#pragma once

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <array>

#include "office/close/salesreports.h"
#include "office/core/state.h"
#include "platform/print/printer.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/textsurface.h"

class ReportForm : public ui::Dialog {
public:
    ReportForm(OfficeState& st, prn::Printer& printer, QWidget* parent = nullptr);

    void Form_Load();
    void Form_Activate() override;
    void rptsarray_Click(int index);
    void months_Click(int index);
    void vaBtn1_Click(int index);

    void salesreport();
    void taxrpt();
    void tenderaccounts();
    void miscinfo();
    void journalentry();
    void gettaxflags();
    void MasterSR(int16_t mode);

    int16_t ReportType = 0;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    std::array<ui::ColorButton*, 1> vaBtn1{};
    QMenuBar* MenuBar = nullptr;
    QMenu* mnureports = nullptr;
    std::array<QAction*, 10> rptsarray{};
    QMenu* Month = nullptr;
    std::array<QAction*, 13> Months{};
    // The drawing: the reports' lines, each in its colour.
    ui::TextSurface* Surface = nullptr;

private:
    void draw(int16_t kind);
    void printSetup();

    OfficeState& st_;
    prn::Printer& printer_;
};

// Opens the window modally, as the main window's "&Reports" entries and toolbar button do.
void ShowReportForm(OfficeState& st, prn::Printer& printer, QWidget* parent);
