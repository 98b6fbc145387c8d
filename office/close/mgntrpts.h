// The management reports window `mgntrpts` ("Management Reports"): FormArgs.ModeWord 0 the Sales, Cost,
// and Profit report, 1 the Inventory Value report. At its first activation it adds up product1 once
// (office/close/mgtreports.h) behind the "Reading Data..." panel, then shows the summary lines on its
// surface, the department lines in its detail box and the print buttons.
#pragma once

#include <QLabel>
#include <QPlainTextEdit>
#include <array>

#include "office/close/mgtreports.h"
#include "office/core/state.h"
#include "platform/print/printer.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/textsurface.h"

class mgntrpts : public ui::Dialog {
public:
    mgntrpts(OfficeState& st, prn::Printer& printer, QWidget* parent = nullptr);

    void Form_Load();
    void Form_Activate() override;
    void vaBtn1_Click(int index);
    // The pass over product1; on success the screen report of the mode is drawn.
    bool Tally();
    void ShowSales();
    void ShowInventory();
    void PrintSales(int period);
    void PrintInventory();

    const office::MgtTallies& tallies() const { return tallies_; }

    QLabel* Label1 = nullptr;
    QPlainTextEdit* Text1 = nullptr;
    QFrame* Frame1 = nullptr;
    QLabel* Label27 = nullptr;
    std::array<ui::ColorButton*, 4> vaBtn1{};
    // The window's surface: the summary lines in white.
    ui::TextSurface* Surface = nullptr;

private:
    void showReport(const office::MgtScreen& screen);

    OfficeState& st_;
    prn::Printer& printer_;
    office::MgtTallies tallies_;
    bool tallied_ = false;
};

// Opens the window modally in the mode FormArgs.ModeWord holds.
void ShowMgntrpts(OfficeState& st, prn::Printer& printer, QWidget* parent);
