// The data integrator's runs that update products, under the stations sweep (tests/support/sweep/sweep.h):
// while the person answers the run's boxes and windows, the office edits the same products (another
// station deletes, changes or copies a row the run has read by then), and the run keeps that edit or
// tells it.
#include <QDialog>

#include "integrator/importwin.h"
#include "integrator/updatewin.h"
#include "tests/integrator/sweep/mervane.h"

namespace integrator_stations {

using integrator_sweep::Bring;
using integrator_sweep::BroughtFile;
using integrator_sweep::Mervane;
using integrator_sweep::TypePositions;

// The sample store, and the file the person brings.
std::function<void(sweep::Places&)> LayWith(std::string name, std::string bytes) {
    return [name, bytes](sweep::Places& at) {
        integrator_sweep::Lay(at);
        Bring(at, name, bytes);
    };
}

// An update window opened from its menu on update.csv: code at 1 and value at 2, Begin Update and Yes.
void Update(sweep::Places& at, sweep::Person& person, const char* window, const std::function<void(Main&)>& open) {
    Mervane m(at, person);
    if (!m.up()) return;
    person.choose("", BroughtFile(at, "update.csv"));
    person.window(window, [](QDialog& d) {
        auto& w = static_cast<costprice&>(d);
        w.Command1_Click(0);
        TypePositions(w.Text1, {"1", "2"}, [&](int i) { w.Text1_LostFocus(i); });
        w.Command1_Click(1);
    });
    open(*m.main);
}

const std::vector<std::string> kUpdateBoxes = {"BACKUP", "This update procedure will alter", "Records Updated."};

// Add Inventory: each product's stock moved by the count's quantity (1001 twice).
const sweep::Flow kAddInventory{
    .name = "AddInventory",
    .lay = LayWith("update.csv", "1001,6\r\n1002,12\r\n1001,1\r\n4444,3\r\n"),
    .run = [](sweep::Places& at, sweep::Person& p) { Update(at, p, "AddInv", [](Main& m) { m.menuInv_Click(2); }); },
    .boxes = kUpdateBoxes,
    .done = {"Records Updated."},
};

// Add Inventory over a count long enough for several batches: a station that ends between two of them is
// started again, told what the store holds, and goes on after it, nothing added twice.
std::string LongCount() {
    const char* const codes[] = {"1001", "1002", "1003", "1004", "1005", "2001", "2002", "2003", "2004", "3001"};
    std::string bytes;
    for (int i = 0; i < 240; ++i) bytes += std::string(codes[i % 10]) + "," + std::to_string(i % 7 + 1) + "\r\n";
    return bytes + "4444,3\r\n";
}

const sweep::Flow kAddInventoryInBatches{
    .name = "AddInventoryInBatches",
    .lay = LayWith("update.csv", LongCount()),
    .run = [](sweep::Places& at, sweep::Person& p) { Update(at, p, "AddInv", [](Main& m) { m.menuInv_Click(2); }); },
    .boxes = kUpdateBoxes,
    .done = {"Records Updated."},
};

// Subtract Inventory: each product's stock moved down by the count's quantity.
const sweep::Flow kSubtractInventory{
    .name = "SubtractInventory",
    .lay = LayWith("update.csv", "1003,4\r\n1004,1\r\n"),
    .run = [](sweep::Places& at, sweep::Person& p) { Update(at, p, "AddInv", [](Main& m) { m.menuInv_Click(3); }); },
    .boxes = kUpdateBoxes,
    .done = {"Records Updated."},
};

// Price Update: the price list's prices set on the products it names.
const sweep::Flow kPriceUpdate{
    .name = "PriceUpdate",
    .lay = LayWith("update.csv", "1001,9.99\r\n1002,3.79\r\n9999,1.00\r\n"),
    .run = [](sweep::Places& at, sweep::Person& p) { Update(at, p, "costprice", [](Main& m) { m.mprice_Click(); }); },
    .boxes = kUpdateBoxes,
    .done = {"Records Updated."},
    .setFields = {"product1|Standard Price"},
};

// Import Products, Merge: the file's code, description, price, cost and quantity merged into the products
// (1001 there already, 9101 and 9102 new).
const sweep::Flow kImportProductsMerge{
    .name = "ImportProductsMerge",
    .lay = LayWith("products.csv", "1001,Coffee Mug Large,9.49,3.60,30\r\n9101,\"Desk Organizer, Bamboo\",14.99,6.25,8\r\n"
                                   "9102,Sticky Notes,2.49,0.80,100\r\n"),
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Mervane m(at, person);
            if (!m.up()) return;
            person.choose("", BroughtFile(at, "products.csv"));
            person.window("import", [](QDialog& d) {
                auto& w = static_cast<::import&>(d);
                w.Command1_Click(0);
                TypePositions(w.Text1, {"1", "2", "3", "4", "5"}, [&](int i) { w.Text1_LostFocus(i); });
                w.Option1[1]->setChecked(true);
                w.Command1_Click(1);
            });
            m.main->menuImport_Click(0);
        },
    .boxes = {"BACKUP", "This import procedure will delete or alter", "Records Imported."},
    .done = {"Records Imported."},
    // The file's values are set on the product whatever it held.
    .setFields = {"product1|Description One", "product1|Standard Price", "product1|Current Cost",
                  "product1|Inventory Qty"},
};

SWEEP_STATIONS(kAddInventory, kAddInventoryInBatches, kSubtractInventory, kPriceUpdate, kImportProductsMerge);

}  // namespace integrator_stations
