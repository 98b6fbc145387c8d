// The back office's purchasing under the stations sweep (tests/support/sweep/sweep.h): the order quantities
// zeroed, a purchase order costed and received in part, and a quick product added with its second record.
// At every box, input box and window another station deletes, changes or copies a row the office has read
// by then, and the office keeps that change or tells it.
#include <QLineEdit>

#include "office/dbwindow/dbmain.h"
#include "office/purchasing/podialogs.h"
#include "office/purchasing/qwikprod.h"
#include "platform/ui/keys.h"
#include "platform/ui/modal.h"
#include "tests/office/sweep/office.h"

namespace office_purchasing_stations {

using office_sweep::Lay;
using office_sweep::Office;

DBMain& Grid(QDialog& d) { return static_cast<DBMain&>(d); }

// Product 1 > P&Os > Zero Order Qty Column, OK to its warning.
const sweep::Flow kZeroOrderQuantities{
    .name = "ZeroOrderQuantities",
    .lay = Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Office o(at, person);
            if (!o.up()) return;
            person.window("DBMain", [](QDialog& d) { Grid(d).po[3]->trigger(); });
            o.choose("&File/&Open Database Table", "&Product 1");
        },
    .boxes = {"All values in the Qrder Qty column will be returned to zero."},
    .setFields = {"product1|Order Qty"},
};

// Purchase Orders > P&Os: the sample's order 100 selected and costed (its total shown), 5 typed as the
// first row's quantity received, then Receive Merchandise back-ordered, the costs kept: each row cut down
// to what is still to come.
const sweep::Flow kCostAndReceiveInPart{
    .name = "CostAndReceivePurchaseOrderInPart",
    .lay = Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Office o(at, person);
            if (!o.up()) return;
            person.window("merch", [](QDialog& d) {
                auto& w = static_cast<merch&>(d);
                w.Option2[0]->setValue(true);  // back-ordered
                w.Command1_Click(0);
            });
            person.window("DBMain", [](QDialog& d) {
                Grid(d).po2[0]->trigger();
                Grid(d).po2[3]->trigger();
                ui::BoundGrid& g = *Grid(d).TDBGrid1;
                g.editCell(0, g.columnOf("Quantity Received"), "5");
                Grid(d).po2[7]->trigger();
            });
            o.choose("&File/&Open Database Table", "P&urchase Orders");
        },
    .answers =
        [](sweep::Places&, sweep::Person& person) {
            person.type("Enter the Purchase Order Number to Select", "100");
            person.type("Enter the Purchase Order Number to Calculate", "100");
        },
    .boxes = {"Total: ", "Inventory Updating Completed."},
    .done = {"Inventory Updating Completed."},
    // The cost of a row is its price times its quantity, and the quantity received is typed.
    .setFields = {"po|Derived", "po|Quantity Received"},
    .severalPieces = true,
};

// Utilities > Quick Product Add/Edit: a new product's code looked up, its description typed, "Also
// Create Product2 record" ticked, saved (F2).
const sweep::Flow kQuickProductWithProduct2{
    .name = "QuickProductWithProduct2",
    .lay = Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Office o(at, person);
            if (!o.up()) return;
            person.window("QwikProd", [](QDialog& d) {
                auto& w = static_cast<QwikProd&>(d);
                w.Text1->setFocus();
                ui::DoEvents();
                w.Text1->setText("QP2");
                ui::SendKeys("~");
                QLineEdit* box = w.Text2[0];
                box->setFocus();
                ui::DoEvents();
                box->selectAll();
                ui::TypeText(box, "Quick two");
                if (!w.Check2->isChecked()) ui::Click(w.Check2);
                ui::Click(w.Command1);
            });
            o.choose("&Utilities", "&Quick Product Add/Edit");
        },
};

SWEEP_STATIONS(kZeroOrderQuantities, kCostAndReceiveInPart, kQuickProductWithProduct2);

}  // namespace office_purchasing_stations
