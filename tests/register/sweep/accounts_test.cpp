// The register's account work under the stations sweep: layaways made, paid, picked up and cancelled,
// rentals out and in, a sale charged to the customer's account and a payment on account, and the customer
// window's record, new code and notes, each done as the cashier does it through the register's windows
// while another station works on the same customers, accounts and products.
#include "register/accounts/layaway.h"
#include "register/accounts/notes.h"
#include "register/accounts/rentin.h"
#include "tests/register/sweep/station.h"

namespace {

using register_sweep::Identify;
using register_sweep::Station;
using register_sweep::TenderSplit;

constexpr int kCash = 0;
constexpr int kInHouse = 6;

// The installed sample store with the credit limits on (settings cell 32): C1001 Jane Smith owes 125.00
// of a 500.00 limit, C1002 Tom Baker 140.00; 4001 the carpet cleaner for rent, one in stock.
void LayAccounts(sweep::Places& at) {
    register_sweep::Lay(at);
    const sweep::fs::path sysdef = at.data / "sysdef.tvy";
    std::string cells = testsupport::ReadBytes(sysdef);
    cells.at(SysDefCell::UseCreditLimit - 1) = 1;
    testsupport::WriteBytes(sysdef, cells);
}

// A layaway for C1001 made at the register: the layaway switch on, the coffee mug (8.99 and 7.25 % tax:
// 9.64), 5.00 down in cash and the rest charged to her account.
void MakeLayaway(Station& r, sweep::Person& person) {
    Identify(r, person, "C1001");
    r.cr->mnuoptionarray_Click(9);
    r.enter("1001");
    TenderSplit(r, person, {{kCash, "5.00"}, {kInHouse, "4.64"}});
}

// The accounts' store with C1001's layaway of the coffee mug made before the flow.
void LayLayaway(sweep::Places& at) {
    LayAccounts(at);
    sweep::Person person;
    Station r(at, person);
    if (!r.up()) return;
    MakeLayaway(r, person);
}

// The accounts' store with the carpet cleaner rented out to C1001 before the flow.
void LayRental(sweep::Places& at) {
    LayAccounts(at);
    sweep::Person person;
    Station r(at, person);
    if (!r.up()) return;
    Identify(r, person, "C1001");
    r.enter("4001");
    TenderSplit(r, person, {{kCash, "40.00"}});
}

const auto kAllows = register_sweep::WithAuditLog(register_sweep::CellsOverAnotherSave);

const sweep::Flow kNewLayaway{
    .name = "NewLayaway",
    .lay = LayAccounts,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Station r(at, person);
            if (!r.up()) return;
            MakeLayaway(r, person);
        },
    .allows = kAllows,
};

// A payment on her layaway: C1001 pays the 4.64 left on it in cash.
const sweep::Flow kLayawayPayment{
    .name = "LayawayPayment",
    .lay = LayLayaway,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Station r(at, person);
            if (!r.up()) return;
            Identify(r, person, "C1001");
            register_sweep::EnterAmount(r, person, "8001", "4.64");
            TenderSplit(r, person, {{kCash, "4.64"}});
        },
    .allows = kAllows,
};

// The layaway window of the identified customer, its current row taken through `act`, then Close.
void InLayaways(sweep::Places& at, sweep::Person& person, std::function<void(layaway&)> act) {
    Station r(at, person);
    if (!r.up()) return;
    Identify(r, person, "C1001");
    person.window("layaway", [act](QDialog& d) {
        auto& w = static_cast<layaway&>(d);
        if (w.DBGrid1->loadedRows() > 0) w.DBGrid1->setCurrentRow(0);
        act(w);
        w.Command2_Click();
    });
    r.cr->menuviewarray_Click(9);
}

// The layaway picked up: its row deleted from the customer's layaways.
const sweep::Flow kLayawayPickedUp{
    .name = "LayawayPickedUp",
    .lay = LayLayaway,
    .run = [](sweep::Places& at, sweep::Person& person) { InLayaways(at, person, [](layaway& w) { w.command1_Click(0); }); },
    .boxes = {"Are you sure you want to DELETE the current row?"},
    .allows = kAllows,
};

// The layaway cancelled: every layaway of the customer deleted.
const sweep::Flow kLayawayCancelled{
    .name = "LayawayCancelled",
    .lay = LayLayaway,
    .run = [](sweep::Places& at, sweep::Person& person) { InLayaways(at, person, [](layaway& w) { w.command1_Click(1); }); },
    .boxes = {"Are you sure you want to DELETE all layaways for this customer?"},
    .allows = kAllows,
};

// The carpet cleaner rented out to C1001 (29.99 a day and tax), paid in cash.
const sweep::Flow kRentOut{
    .name = "RentOut",
    .lay = LayAccounts,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Station r(at, person);
            if (!r.up()) return;
            Identify(r, person, "C1001");
            r.enter("4001");
            TenderSplit(r, person, {{kCash, "40.00"}});
        },
    .allows = kAllows,
};

// The carpet cleaner turned in at the turn-in window (Actions, Rental Turn-In): its code typed and OK.
const sweep::Flow kTurnIn{
    .name = "TurnIn",
    .lay = LayRental,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Station r(at, person);
            if (!r.up()) return;
            person.window("Rentin", [](QDialog& d) {
                auto& w = static_cast<Rentin&>(d);
                w.Text1->setText("4001");
                w.vaBtn3_Click();
                w.vaBtn1_Click();
            });
            r.cr->mnuoptionarray_Click(12);
        },
    .allows = kAllows,
    // A rental item is one unit, in (1) or out (0): its turn-in puts it in, whatever its stock read.
    .setFields = {"product1|Inventory Qty"},
};

// The carpet cleaner turned in from the customer's rented list (View, Customer Rented): its row chosen,
// Record Item Turn-In, Yes.
const sweep::Flow kTurnInFromList{
    .name = "TurnInFromList",
    .lay = LayRental,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Station r(at, person);
            if (!r.up()) return;
            Identify(r, person, "C1001");
            person.window("layaway", [](QDialog& d) {
                auto& w = static_cast<layaway&>(d);
                if (w.DBGrid1->loadedRows() > 0) w.DBGrid1->setCurrentRow(0);
                w.command1_Click(0);
                w.Command2_Click();
            });
            r.cr->menuviewarray_Click(11);
        },
    .boxes = {"Turn-In of this item will DELETE the current row.  Continue Anyway?"},
    .allows = kAllows,
    // A rental item is one unit, in (1) or out (0): its turn-in puts it in, whatever its stock read.
    .setFields = {"product1|Inventory Qty"},
};

// The coffee mug charged whole to C1001's account (9.64 of the 375.00 she has left).
const sweep::Flow kCharge{
    .name = "Charge",
    .lay = LayAccounts,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Station r(at, person);
            if (!r.up()) return;
            Identify(r, person, "C1001");
            r.enter("1001");
            TenderSplit(r, person, {{kInHouse, "9.64"}});
        },
    .allows = kAllows,
};

// A payment on account: Tom Baker pays 40.00 of his 140.00 in cash.
const sweep::Flow kPayOnAccount{
    .name = "PayOnAccount",
    .lay = LayAccounts,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Station r(at, person);
            if (!r.up()) return;
            Identify(r, person, "C1002");
            register_sweep::EnterAmount(r, person, "8001", "40.00");
            TenderSplit(r, person, {{kCash, "40.00"}});
        },
    .allows = kAllows,
};

// C1001's record edited in the customer window: her phone changed, OK.
const sweep::Flow kEditCustomer{
    .name = "EditCustomer",
    .lay = LayAccounts,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Station r(at, person);
            if (!r.up()) return;
            Identify(r, person, "C1001", [](cstmrMngr& w) {
                w.Text8->setFocus();
                w.Text8->setText("217-555-0199");
                w.Text9->setFocus();
            });
        },
    .allows = kAllows,
    .setFields = {"customer|Phone"},
};

// A new customer code typed in the selection window: the customer window opens on it, her last name
// typed, OK.
const sweep::Flow kNewCustomer{
    .name = "NewCustomer",
    .lay = LayAccounts,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Station r(at, person);
            if (!r.up()) return;
            Identify(r, person, "C2001", [](cstmrMngr& w) {
                w.Text2->setFocus();
                ui::TypeText(w.Text2, "Jones");
                w.Text25->setFocus();
            });
        },
    .allows = kAllows,
};

// C1001's notes edited: the Notes button of the customer window, the notes typed over, Close; then OK.
const sweep::Flow kNotes{
    .name = "Notes",
    .lay = LayAccounts,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Station r(at, person);
            if (!r.up()) return;
            person.window("Notes", [](QDialog& d) {
                auto& w = static_cast<Notes&>(d);
                w.Text1->setFocus();
                w.Text1->selectAll();
                w.Text1->insertPlainText("Calls before noon.");
                w.command1_Click();
            });
            Identify(r, person, "C1001", [](cstmrMngr& w) { w.vaBtn3_Click(); });
        },
    .allows = kAllows,
};

SWEEP_STATIONS(kNewLayaway, kLayawayPayment, kLayawayPickedUp, kLayawayCancelled, kRentOut, kTurnIn, kTurnInFromList,
               kCharge,
               kPayOnAccount, kEditCustomer, kNewCustomer, kNotes);

}  // namespace
