// The management reports window `mgntrpts` ("Management Reports"): FormArgs.ModeWord 0 the Sales, Cost,
// and Profit report, 1 the Inventory Value report. At its first activation it shows its title and the
// "Preparing the report…" panel and, once drawn, adds up product1 once (office/close/mgtreports.h) in
// slices with its events running (ui::Preparing: Esc or Cancel closes it with nothing shown), then shows
// the summary lines on its surface, the department lines in its detail box and the print buttons.
#pragma once

#include <QLabel>
#include <QPlainTextEdit>
#include <array>
#include <memory>

#include "office/close/mgtreports.h"
#include "office/core/state.h"
#include "platform/print/printer.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/preparing.h"
#include "platform/ui/textsurface.h"

class mgntrpts : public ui::Dialog {
public:
    mgntrpts(OfficeState& st, prn::Printer& printer, QWidget* parent = nullptr);

    void Form_Load();
    void Form_Activate() override;
    void vaBtn1_Click(int index);
    // The pass over product1, asking `stop` between slices; false when stopped or failed.
    bool Tally(const ui::StopCheck& stop);
    // The screen report of the mode, from the figures added up.
    void ShowReport();
    void ShowSales();
    void ShowInventory();
    void PrintSales(int period);
    void PrintInventory();

    const office::MgtTallies& tallies() const { return tallies_; }

    QLabel* Label1 = nullptr;
    QPlainTextEdit* Text1 = nullptr;
    std::array<ui::ColorButton*, 4> vaBtn1{};
    // The window's surface: the summary lines in white.
    ui::TextSurface* Surface = nullptr;
    // The panel shown while the figures are added up.
    ui::Preparing* Preparing = nullptr;

private:
    void showReport(const office::MgtScreen& screen);

    OfficeState& st_;
    prn::Printer& printer_;
    std::unique_ptr<ui::Preparing> preparing_;
    office::MgtTallies tallies_;
    bool tallied_ = false;
};

// Opens the window modally in the mode FormArgs.ModeWord holds.
void ShowMgntrpts(OfficeState& st, prn::Printer& printer, QWidget* parent);
