// The data integrator's flows under the files sweep (tests/support/sweep/sweep.h): each write, sync, rename
// and close failed in turn with a full disk and a failing one, each read served an odd file, the files a
// person brings among them (a FIFO, a device, empty, cut, 64 GiB, random bytes, saved over between two
// opens and between two reads of a run).
#include <QDialog>

#include "integrator/asciitest.h"
#include "integrator/comparewin.h"
#include "integrator/importwin.h"
#include "integrator/updatewin.h"
#include "platform/ui/modal.h"
#include "tests/integrator/sweep/mervane.h"

namespace {

using integrator_sweep::Bring;
using integrator_sweep::BroughtFile;
using integrator_sweep::Mervane;
using integrator_sweep::TypePositions;

// A column the runs do not take, long enough that a run reads its file in more than one piece: the file can
// change between two reads of one run.
const std::string kNotes(30000, 'n');

// A spreadsheet's export of products: code, description, price, cost, quantity and notes.
std::string ProductFile() {
    return "1001,Coffee Mug Large,9.49,3.60,30," + kNotes + "\r\n" +
           "9101,\"Desk Organizer, Bamboo\",14.99,6.25,8," + kNotes + "\r\n" +
           "9102,Sticky Notes,2.49,0.80,100," + kNotes + "\r\n";
}

// Customers: code, last and first name, company, address, city, state, postal code, phone, life sales and
// notes.
std::string CustomerFile() {
    return "C1001,Smith,Jane,,12 Elm St,Springfield,IL,62701,555-0101,120.50," + kNotes + "\r\n" +
           "C2001,Lopez,Ana,Lopez Florist,4 Oak Ave,Springfield,IL,62702,555-0199,0," + kNotes + "\r\n" +
           "C2002,Novak,Petr,,88 Birch Rd,Shelbyville,IL,62565,555-0142,15," + kNotes + "\r\n";
}

// A count or a price list: code and value, and the notes column on every record.
std::string CodeValueFile(std::initializer_list<std::pair<const char*, const char*>> records) {
    std::string out;
    for (const auto& [code, value] : records) out += std::string(code) + "," + value + "," + kNotes + "\r\n";
    return out;
}

// The sample store, and the file the person brings.
std::function<void(sweep::Places&)> LayWith(std::string name, std::string bytes) {
    return [name, bytes](sweep::Places& at) {
        integrator_sweep::Lay(at);
        Bring(at, name, bytes);
    };
}

// ------------------------------------------------------------------------------------------ the imports

// Import Products (mode 0) or Import Customers (1): the file opened, the targets mapped to its fields in
// order, Replace or Merge, Begin Import and Yes.
void Import(sweep::Places& at, sweep::Person& person, int mode, const char* fileName, bool replace) {
    Mervane m(at, person);
    if (!m.up()) return;
    person.choose("", BroughtFile(at, fileName));
    person.window("import", [mode, replace](QDialog& d) {
        auto& w = static_cast<::import&>(d);
        w.Command1_Click(0);
        const auto leave = [&](int i) { w.Text1_LostFocus(i); };
        if (mode == 0) TypePositions(w.Text1, {"1", "2", "3", "4", "5"}, leave);
        else TypePositions(w.Text1, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}, leave);
        w.Option1[replace ? 0 : 1]->setChecked(true);
        w.Command1_Click(1);
    });
    m.main->menuImport_Click(mode);
    // Whatever the file held, a Replace never leaves the table without its rows.
    const char* table = mode == 0 ? "product1" : "customer";
    if (replace && integrator_sweep::StoreRows(at, table) <= 0)
        throw std::runtime_error(std::string("the Replace left ") + table + " without a row");
}

const std::vector<std::string> kImportBoxes = {"BACKUP", "This import procedure will delete or alter",
                                               "Records Imported."};

const sweep::Flow kImportProductsReplace{
    .name = "ImportProductsReplace",
    .lay = LayWith("products.csv", ProductFile()),
    .run = [](sweep::Places& at, sweep::Person& p) { Import(at, p, 0, "products.csv", true); },
    .boxes = kImportBoxes,
    .done = {"Records Imported."},
    .chosen = {"in/*"},
    .unseen = integrator_sweep::SetAsideTableCopies,
};

const sweep::Flow kImportProductsMerge{
    .name = "ImportProductsMerge",
    .lay = LayWith("products.csv", ProductFile()),
    .run = [](sweep::Places& at, sweep::Person& p) { Import(at, p, 0, "products.csv", false); },
    .boxes = kImportBoxes,
    .done = {"Records Imported."},
    .chosen = {"in/*"},
};

const sweep::Flow kImportCustomersReplace{
    .name = "ImportCustomersReplace",
    .lay = LayWith("customers.csv", CustomerFile()),
    .run = [](sweep::Places& at, sweep::Person& p) { Import(at, p, 1, "customers.csv", true); },
    .boxes = kImportBoxes,
    .done = {"Records Imported."},
    .chosen = {"in/*"},
    .unseen = integrator_sweep::SetAsideTableCopies,
};

const sweep::Flow kImportCustomersMerge{
    .name = "ImportCustomersMerge",
    .lay = LayWith("customers.csv", CustomerFile()),
    .run = [](sweep::Places& at, sweep::Person& p) { Import(at, p, 1, "customers.csv", false); },
    .boxes = kImportBoxes,
    .done = {"Records Imported."},
    .chosen = {"in/*"},
};

// ------------------------------------------------------------------------------------------ the updates

// An update window as a person works it: the file opened, code at 1 and value at 2, Begin Update and Yes.
void WorkUpdateWindow(QDialog& d) {
    auto& w = static_cast<costprice&>(d);
    w.Command1_Click(0);
    TypePositions(w.Text1, {"1", "2"}, [&](int i) { w.Text1_LostFocus(i); });
    w.Command1_Click(1);
}

// An update window opened from its menu on update.csv.
void Update(sweep::Places& at, sweep::Person& person, const char* window, const std::function<void(Main&)>& open) {
    Mervane m(at, person);
    if (!m.up()) return;
    person.choose("", BroughtFile(at, "update.csv"));
    person.window(window, WorkUpdateWindow);
    open(*m.main);
}

const std::vector<std::string> kUpdateBoxes = {"BACKUP", "This update procedure will alter", "Records Updated."};

const sweep::Flow kPriceUpdate{
    .name = "PriceUpdate",
    .lay = LayWith("update.csv", CodeValueFile({{"1001", "9.99"}, {"1002", "3.79"}, {"9999", "1.00"}})),
    .run = [](sweep::Places& at, sweep::Person& p) { Update(at, p, "costprice", [](Main& m) { m.mprice_Click(); }); },
    .boxes = kUpdateBoxes,
    .done = {"Records Updated."},
    .chosen = {"in/*"},
};

const sweep::Flow kCostUpdate{
    .name = "CostUpdate",
    .lay = LayWith("update.csv", CodeValueFile({{"1003", "1.85"}, {"1004", "11.40"}, {"ZZ", "2"}})),
    .run = [](sweep::Places& at, sweep::Person& p) { Update(at, p, "costprice", [](Main& m) { m.mcost_Click(); }); },
    .boxes = kUpdateBoxes,
    .done = {"Records Updated."},
    .chosen = {"in/*"},
};

const sweep::Flow kReplaceInventory{
    .name = "ReplaceInventory",
    .lay = LayWith("update.csv", CodeValueFile({{"1001", "20"}, {"1005", "\"1,200\""}, {"1002", "many"}})),
    .run = [](sweep::Places& at, sweep::Person& p) { Update(at, p, "replaceInv", [](Main& m) { m.menuInv_Click(1); }); },
    .boxes = kUpdateBoxes,
    .done = {"Records Updated."},
    .chosen = {"in/*"},
};

const sweep::Flow kAddInventory{
    .name = "AddInventory",
    .lay = LayWith("update.csv", CodeValueFile({{"1001", "6"}, {"1002", "12"}, {"1001", "1"}, {"4444", "3"}})),
    .run = [](sweep::Places& at, sweep::Person& p) { Update(at, p, "AddInv", [](Main& m) { m.menuInv_Click(2); }); },
    .boxes = kUpdateBoxes,
    .done = {"Records Updated."},
    .chosen = {"in/*"},
};

const sweep::Flow kSubtractInventory{
    .name = "SubtractInventory",
    .lay = LayWith("update.csv", CodeValueFile({{"1003", "4"}, {"1004", "1"}})),
    .run = [](sweep::Places& at, sweep::Person& p) { Update(at, p, "AddInv", [](Main& m) { m.menuInv_Click(3); }); },
    .boxes = kUpdateBoxes,
    .done = {"Records Updated."},
    .chosen = {"in/*"},
};

// An Add Inventory run whose earlier batch's save is not known, on a store that has moved since: kept at the
// start-up, ended when the run asks again, and noted so in the run's log.
const sweep::Flow kDoubtEnded{
    .name = "DoubtEnded",
    .lay =
        [](sweep::Places& at) {
            integrator_sweep::Lay(at);
            Bring(at, "update.csv", CodeValueFile({{"1001", "6"}}));
            testsupport::WriteBytes(at.data / "doubts.tvy",
                                    "integrator Add Inventory\t/nonexistent/moved-store/storeserver.ini"
                                    "\t0f0e0d0c-0b0a-4908-8706-050403020100\t7411\t4242\t\tthe Add Inventory run\t"
                                    "the batch of the Add Inventory run with the records 1001 to 1002\t\tlook in "
                                    "the log.\r\n");
            testsupport::WriteBytes(at.data / "Addlog.txt",
                                    "Date/Time: 12-12-2026  17:40:02\r\n"
                                    "1001           - inventory quantity increased by  6 - save not known\r\n"
                                    "1002           - inventory quantity increased by  12 - save not known\r\n");
        },
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            person.answer("End the doubt now?", ui::vbNo);
            Mervane m(at, person);
            if (!m.up()) return;
            person.answer("End the doubt now?", ui::vbYes);
            person.choose("", BroughtFile(at, "update.csv"));
            person.window("AddInv", WorkUpdateWindow);
            m.main->menuInv_Click(2);
        },
    .boxes = {"BACKUP", "End the doubt now?", "This update procedure will alter"},
    .chosen = {"in/*"},
};

// An Add Inventory run that stopped part way after its first batch (the station's file keeps its note):
// told at the start-up, and run again on the same file it goes on after that batch, adding to its log.
const sweep::Flow kGoingOn{
    .name = "GoingOn",
    .lay =
        [](sweep::Places& at) {
            integrator_sweep::Lay(at);
            Bring(at, "update.csv", "1001,6\r\n1002,12\r\n1001,1\r\n4444,3\r\n");
            // The place after the first two records: their end (byte 18), no comma pending, the file's 33
            // bytes and the hash of the 17 before it.
            testsupport::WriteBytes(at.data / "doubts.tvy",
                                    "integrator Add Inventory%1Eended x:1:2\t\trun under way\t\t0\t"
                                    "12-12-2026 at 17:40:02\t1%092%09the records 1001 to 1002%09"
                                    "18 0 33 5304967822875073595%090%09%09%09\tthe Add Inventory run\t\tlook in "
                                    "the log.\r\n");
            testsupport::WriteBytes(at.data / "Addlog.txt",
                                    "Date/Time: 12-12-2026  17:40:02\r\n"
                                    "1001           - inventory quantity increased by  6\r\n"
                                    "1002           - inventory quantity increased by  12\r\n");
        },
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Mervane m(at, person);
            if (!m.up()) return;
            person.answer("Go on with the rest of it now?", ui::vbYes);
            person.choose("", BroughtFile(at, "update.csv"));
            person.window("AddInv", WorkUpdateWindow);
            m.main->menuInv_Click(2);
        },
    .boxes = {"BACKUP", "stopped part way", "This update procedure will alter", "Records Updated."},
    .done = {"Records Updated."},
    .chosen = {"in/*"},
    // A batch that fails keeps the run, gone on with, as one that stopped part way: its note in the
    // station's file, told at the next start and asked about by the next run.
    .allows = [](const std::string& what, const std::string& left, const std::string&) {
        return what == "app/posdata/doubts.tvy" && left.rfind("integrator Add Inventory%1Eended ", 0) == 0;
    },
};

// ------------------------------------------------------------------------------------- the comparison

// The count compared with the products: the report made, and not looked at now.
const sweep::Flow kCompare{
    .name = "Compare",
    .lay = LayWith("count.csv", CodeValueFile({{"1001", "24"}, {"1002", "58"}, {"1004", "12"}, {"7777", "3"}})),
    .run = [](sweep::Places& at, sweep::Person& p) { integrator_sweep::Compare(at, p, "count.csv"); },
    .answers = [](sweep::Places&, sweep::Person& p) { p.answer("Do you want to see it now?", ui::vbNo); },
    .boxes = {"BACKUP", "Your Inventory Report is available in:"},
    .done = {"Your Inventory Report is available in:"},
    .chosen = {"in/*"},
};

// The report options changed and kept for the next start (the external file's unmatched records only, equal
// quantities too).
const sweep::Flow kReportOptions{
    .name = "ReportOptions",
    .lay = integrator_sweep::Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Mervane m(at, person);
            if (!m.up()) return;
            person.window("reportoptions", [](QDialog& d) {
                auto& w = static_cast<reportoptions&>(d);
                w.Option1[1]->setChecked(true);
                w.Option2[1]->setChecked(true);
                w.Command1_Click();
            });
            person.window("compareInv", [](QDialog& d) { static_cast<compareInv&>(d).Command1_Click(3); });
            m.main->menuInv_Click(0);
        },
    .boxes = {"BACKUP"},
};

// ---------------------------------------------------------------------------------- the quantity files

const sweep::Flow kCreateQuantities{
    .name = "CreateQuantities",
    .lay = LayWith("scans.txt", "1001," + kNotes + "\r\n1002," + kNotes + "\r\n1001," + kNotes + "\r\n"),
    .run = [](sweep::Places& at, sweep::Person& p) { integrator_sweep::Quantities(at, p, 1, "makeqty"); },
    .boxes = {"BACKUP", "counts.txt Completed."},
    .done = {"counts.txt Completed."},
    .chosen = {"in/*"},
};

const sweep::Flow kCombineQuantities{
    .name = "CombineQuantities",
    .lay = LayWith("scans.txt", CodeValueFile({{"1001", "2"}, {"1002", "5"}, {"1001", "3.5"}})),
    .run = [](sweep::Places& at, sweep::Person& p) { integrator_sweep::Quantities(at, p, 2, "combnqty"); },
    .boxes = {"BACKUP", "counts.txt Completed."},
    .done = {"counts.txt Completed."},
    .chosen = {"in/*"},
};

// --------------------------------------------------------------------------------- start-up, export, test

// The start-up with the backup offer taken: products.mdb copied to products.bak.
const sweep::Flow kBackup{
    .name = "Backup",
    .lay = integrator_sweep::Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Mervane m(at, person, true);
        },
    .boxes = {"BACKUP", "Backup Successful."},
    .done = {"Backup Successful."},
};

// Export Addresses to a new file in the person's folder.
const sweep::Flow kExportAddresses{
    .name = "ExportAddresses",
    .lay = integrator_sweep::Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Mervane m(at, person);
            if (!m.up()) return;
            person.choose("", (at.out / "addresses.csv").string());
            person.window("expfrm", [](QDialog&) { ui::DoEvents(); });
            m.main->mexport_Click();
        },
    .boxes = {"BACKUP", "addresses.csv Completed."},
    .done = {"addresses.csv Completed."},
};

// Test Ascii File through Browse: the file chosen is tested at once.
const sweep::Flow kAsciiTest{
    .name = "AsciiTest",
    .lay = LayWith("products.csv", ProductFile()),
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Mervane m(at, person);
            if (!m.up()) return;
            person.choose("", BroughtFile(at, "products.csv"));
            person.window("asciitest", [](QDialog& d) { static_cast<asciitest&>(d).Command4_Click(); });
            m.main->mAscii_Click(0);
        },
    .boxes = {"BACKUP", "All record lengths tested correct."},
    .chosen = {"in/*"},
};

SWEEP_FILES(kImportProductsReplace, kImportProductsMerge, kImportCustomersReplace, kImportCustomersMerge, kPriceUpdate,
            kCostUpdate, kReplaceInventory, kAddInventory, kSubtractInventory, kDoubtEnded, kGoingOn, kCompare,
            kReportOptions, kCreateQuantities, kCombineQuantities, kBackup, kExportAddresses, kAsciiTest);

}  // namespace
