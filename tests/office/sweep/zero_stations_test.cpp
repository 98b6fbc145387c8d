// The Utilities menu's zeroings under the stations sweep: the totals are read before the person is asked,
// and a register that records a sale while the question is open (another station's change of a figure, a
// copy of a row, a row gone) keeps what it did. The installed sample store holds pay-period commissions
// for MGR and CASH and consignment totals for two of SMITH's products.
#include "tests/office/sweep/office.h"

namespace {

using office_sweep::Lay;
using office_sweep::Office;

// Utilities > Zero Pay Period Commission Totals, answered Yes.
const sweep::Flow kZeroPayPeriod{
    .name = "ZeroPayPeriodCommissions",
    .lay = Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Office o(at, person);
            if (!o.up()) return;
            o.choose("&Utilities", "&Zero Pay Period Commission Totals");
        },
    .boxes = {"Employee Pay Period commission totals will be returned to zero.   Are you sure?",
              "Pay Period Commission Totals Cleared."},
    .done = {"Pay Period Commission Totals Cleared."},
};

// Utilities > Zero Consignment Totals for every consignor ("ALL").
const sweep::Flow kZeroAllConsignments{
    .name = "ZeroAllConsignments",
    .lay = Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Office o(at, person);
            if (!o.up()) return;
            o.choose("&Utilities", "&Zero Consignment Totals");
        },
    .answers = [](sweep::Places&, sweep::Person& person) { person.type("Enter the Consignor Code", "ALL"); },
    .boxes = {"All Consignment Totals Cleared."},
    .done = {"All Consignment Totals Cleared."},
};

// Utilities > Zero Consignment Totals for one consignor, typed as a person types it.
const sweep::Flow kZeroConsignor{
    .name = "ZeroOneConsignor",
    .lay = Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Office o(at, person);
            if (!o.up()) return;
            o.choose("&Utilities", "&Zero Consignment Totals");
        },
    .answers = [](sweep::Places&, sweep::Person& person) { person.type("Enter the Consignor Code", " smith"); },
    .boxes = {" 3 Consignment records found and cleared for: SMITH"},
    .done = {"Consignment records found and cleared for: SMITH"},
};

// Utilities > Zero Life Sales Totals, answered Yes: the products' and the customers' life totals.
const sweep::Flow kZeroLifeTotals{
    .name = "ZeroLifeSalesTotals",
    .lay = Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Office o(at, person);
            if (!o.up()) return;
            o.choose("&Utilities", "Zero &Life Sales Totals");
        },
    .boxes = {"All life sales totals will be returned to zero.   Are you sure?", "Life Sales Totals Cleared."},
    .done = {"Life Sales Totals Cleared."},
};

SWEEP_STATIONS(kZeroPayPeriod, kZeroAllConsignments, kZeroConsignor, kZeroLifeTotals);

}  // namespace
