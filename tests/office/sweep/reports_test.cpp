// The back office's reports printed into a PDF file the person chose at Print Setup ("Print to File
// (PDF)"), and the sales reports read on the screen, under the files sweep.
#include "office/close/mgntrpts.h"
#include "office/close/reportform.h"
#include "tests/office/sweep/office.h"

namespace {

using office_sweep::Lay;
using office_sweep::Office;

// Reports > Print Master Sales Report into out/master.pdf; the office ends (the printer chosen is kept).
const sweep::Flow kMasterSalesReport{
    .name = "MasterSalesReport",
    .lay = Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Office o(at, person);
            if (!o.up()) return;
            o.printToFile(person, at.out / "master.pdf");
            o.choose("&Reports", "Print &Master Sales Report");
            o.exit();
        },
    // The printer chosen is kept for the next start, and it names the run's own folder.
    .varying = {"out/master*.pdf", "app/posdata/printers.ini"},
};

// Reports > Sales Reports > Tax Report on the screen (the taxes' names read from their file), then the
// other reports of the window.
const sweep::Flow kSalesReports{
    .name = "SalesReports",
    .lay = Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Office o(at, person);
            if (!o.up()) return;
            person.window("ReportForm", [](QDialog& d) {
                auto& w = static_cast<ReportForm&>(d);
                for (int report : {0, 2, 3, 4}) w.rptsarray_Click(report);
                w.vaBtn1_Click(0);
            });
            o.choose("&Reports/&Sales Reports", "&Tax Report");
        },
};

// Reports > Sales/Cost/Profit Report printed for each period into out/profit.pdf.
const sweep::Flow kProfitReport{
    .name = "ProfitReport",
    .lay = Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Office o(at, person);
            if (!o.up()) return;
            o.printToFile(person, at.out / "profit.pdf");
            person.window("mgntrpts", [](QDialog& d) {
                auto& w = static_cast<mgntrpts&>(d);
                w.vaBtn1_Click(0);
                w.vaBtn1_Click(3);
            });
            o.choose("&Reports", "Sales/&Cost/Profit Report");
        },
    .varying = {"out/profit*.pdf"},
};

// Reports > Inventory Value Report printed into out/inventory.pdf.
const sweep::Flow kInventoryReport{
    .name = "InventoryReport",
    .lay = Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Office o(at, person);
            if (!o.up()) return;
            o.printToFile(person, at.out / "inventory.pdf");
            person.window("mgntrpts", [](QDialog& d) {
                auto& w = static_cast<mgntrpts&>(d);
                w.vaBtn1_Click(2);
                w.vaBtn1_Click(3);
            });
            o.choose("&Reports", "&Inventory Value Report");
        },
    .varying = {"out/inventory*.pdf"},
};

SWEEP_FILES(kMasterSalesReport, kSalesReports, kProfitReport, kInventoryReport);
SWEEP_MEMORY(kMasterSalesReport, kSalesReports, kProfitReport, kInventoryReport);

}  // namespace
