// The office on a station as others leave it, under the files sweep: a new station without its own
// settings, a store without its tax file, a printer kept from an earlier run, work left in doubt, and the
// office's import of product records from a file.
#include <QLineEdit>

#include "office/purchasing/importwindow.h"
#include "office/setup/taxform.h"
#include "tests/office/sweep/office.h"
#include "tests/support/support.h"

namespace {

using office_sweep::Lay;
using office_sweep::Office;

// A station whose own settings file is not made yet: the start-up lays it, the office ends.
const sweep::Flow kNewStation{
    .name = "NewStationStartUp",
    .lay =
        [](sweep::Places& at) {
            Lay(at);
            std::filesystem::remove(at.data / "Localdef.tvy");
        },
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Office o(at, person);
            if (o.up()) o.exit();
        },
};

// Sales Tax Setup on a store without its tax file: the window lays it with the defaults, and OK keeps the
// name typed.
const sweep::Flow kTaxSetupWithoutFile{
    .name = "TaxSetupWithoutFile",
    .lay =
        [](sweep::Places& at) {
            Lay(at);
            std::filesystem::remove(at.data / "tax.tvy");
        },
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Office o(at, person);
            if (!o.up()) return;
            person.window("TaxForm", [](QDialog& d) {
                auto& w = static_cast<TaxForm&>(d);
                w.Text3->setFocus();
                w.Text3->setText("State Tax");
                w.SSCommand1_Click();
            });
            o.choose("&Setup", "Sales &Tax Setup");
        },
};

// The Print Setup of an earlier run kept "Print to File (PDF)" into out/kept.pdf: the master sales report
// goes there without a question.
const sweep::Flow kKeptPrinter{
    .name = "MasterSalesReportToKeptFile",
    .lay =
        [](sweep::Places& at) {
            Lay(at);
            office_sweep::KeepPdfChoice(at);
        },
    .run = office_sweep::PrintMasterSalesReport,
    // The kept choice names the run's own folder.
    .varying = {"out/kept*.pdf", "app/posdata/printers.ini"},
};

// A purchase order's receipt left in doubt by an earlier run whose store has moved since: asked at the
// start, the person ends its doubt.
const sweep::Flow kDoubtEnded{
    .name = "StartUpEndsADoubt",
    .lay =
        [](sweep::Places& at) {
            Lay(at);
            testsupport::WriteBytes((at.data / "doubts.tvy").string(),
                                    "receiving 1001\t/srv/moved-store/storeserver.ini"
                                    "\t0f0e0d0c-0b0a-4908-8706-050403020100\t7411\t4242\t\t1001\tthe receipt of "
                                    "purchase order 1001\t\t\r\n");
        },
    .run = [](sweep::Places& at, sweep::Person& person) { Office o(at, person); },
    .boxes = {"End the doubt now?"},
};

// The office's import of product records: a file of the person's own opened, five fields mapped, merged
// into the products.
const sweep::Flow kImport{
    .name = "ImportProducts",
    .lay =
        [](sweep::Places& at) {
            Lay(at);
            testsupport::WriteBytes((at.out / "in.csv").string(),
                                    "\"ML1\",\"One-line description\",1.25,0.5,10\r\n\"ML2\",\"Two-line\r\ndescription\",2.5,1.5,20\r\n");
        },
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Office o(at, person);
            if (!o.up()) return;
            import w(o.st, o.window.get());
            w.Form_Load();
            for (int i = 0; i < 5; ++i) {
                w.Text1[static_cast<size_t>(i)]->setText(QString::number(i + 1));
                w.Text1_LostFocus(i);
            }
            w.Text2->setText("5");
            w.SSOption1[1]->setValue(true);
            w.vaBtn1_Click(0);
            w.vaBtn1_Click(1);
        },
    .answers = [](sweep::Places& at, sweep::Person& person) { person.choose("", (at.out / "in.csv").string()); },
    .boxes = {"will delete or alter the existing product database", "Records Imported."},
    .done = {"Records Imported."},
    // The file the person opens is the work's input: an odd one there is refused or imported as it reads.
    .chosen = {"out/in.csv"},
};

SWEEP_FILES(kNewStation, kTaxSetupWithoutFile, kKeptPrinter, kDoubtEnded, kImport);

}  // namespace
