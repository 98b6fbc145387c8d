// The back office's batch work under the stations sweep (tests/support/sweep/sweep.h): a purchase order
// made from the products' order quantities, its due-in counted and the goods received. At every box, input box and window another station deletes, changes
// or copies a row the work has read by then, and the work keeps that change or tells it.
#include <QAction>

#include "office/dbwindow/dbmain.h"
#include "office/purchasing/podialogs.h"
#include "tests/office/sweep/office.h"

namespace office_batch_stations {

using office_sweep::Lay;
using office_sweep::Office;

DBMain& Grid(QDialog& d) { return static_cast<DBMain&>(d); }

// Product 1 > P&Os > Calculate PO Order Quantities for the vendor FRESH, then Create Purchase Order for it
// under the number proposed; Purchase Orders > P&Os > Select PO, Update Due-In Quantities (added) and
// Receive Merchandise (back-ordered, the costs updated from the order).
const sweep::Flow kMakeAndReceivePurchaseOrder{
    .name = "MakeAndReceivePurchaseOrder",
    .lay = Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Office o(at, person);
            if (!o.up()) return;
            person.window("POname", [](QDialog& d) {
                auto& w = static_cast<POname&>(d);
                w.text1[1]->setText("FRESH");
                w.Command1_Click(0);
            });
            person.window("DBMain", [](QDialog& d) {
                Grid(d).po[0]->trigger();
                Grid(d).po[1]->trigger();
            });
            o.choose("&File/&Open Database Table", "&Product 1");
            const std::string number = o.st.FormArgs.PONumber;
            if (number.empty()) return;
            person.type("Enter the Purchase Order Number to Select", number);
            person.type("Enter the Purchase Order Number to use to Update Due-In Quantities", number);
            person.window("merch", [](QDialog& d) {
                auto& w = static_cast<merch&>(d);
                w.Option1[1]->setValue(true);  // the costs updated from the order
                w.Command1_Click(0);
            });
            person.window("DBMain", [](QDialog& d) {
                Grid(d).po2[0]->trigger();
                Grid(d).po2[2]->trigger();
                Grid(d).po2[7]->trigger();
            });
            o.choose("&File/&Open Database Table", "P&urchase Orders");
        },
    .answers = [](sweep::Places&, sweep::Person& person) { person.type("Enter the Vendor Code", "FRESH"); },
    .boxes = {"Vendor code:  FRESH", "Updating the due-in quantity is normally done", "Due-In Updating Completed.",
              "Inventory Updating Completed."},
    .done = {"Due-In Updating Completed.", "Inventory Updating Completed."},
    // The order quantity is worked out from the stock and the reorder levels, whatever the field held.
    .setFields = {"product1|Order Qty"},
    .severalPieces = true,
};

// The sample's purchase order 100 received whole (not back-ordered), its costs kept: the stock of each of
// its products moved by the quantity received, the order gone.
const sweep::Flow kReceivePurchaseOrder{
    .name = "ReceivePurchaseOrder",
    .lay = Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Office o(at, person);
            if (!o.up()) return;
            person.window("merch", [](QDialog& d) {
                auto& w = static_cast<merch&>(d);
                w.Option2[1]->setValue(true);  // not back-ordered: the order goes with the receipt
                w.Command1_Click(0);
            });
            person.window("DBMain", [](QDialog& d) {
                Grid(d).po2[0]->trigger();
                Grid(d).po2[7]->trigger();
            });
            o.choose("&File/&Open Database Table", "P&urchase Orders");
        },
    .answers = [](sweep::Places&, sweep::Person& person) { person.type("Enter the Purchase Order Number to Select", "100"); },
    .boxes = {"Inventory Updating Completed."},
    .done = {"Inventory Updating Completed."},
};

// The month and year closes and the accounting export are the files sweep's flows (close_test.cpp).
SWEEP_STATIONS(kMakeAndReceivePurchaseOrder, kReceivePurchaseOrder);

}  // namespace office_batch_stations
