// The register's layaway window under the stations sweep: a row deleted from the grid (Delete Current
// Row, Delete All Layaways) while another station changes, deletes or copies the rows the grid showed.
// The sample customer C1001 (Jane Smith) has two layaways laid before the flow, and two account rows.
#include "platform/db/dao.h"
#include "register/accounts/layaway.h"
#include "register/core/enums.h"
#include "tests/register/sweep/station.h"

namespace {

using register_sweep::Station;

// The installed sample store with C1001's two layaways.
void LayLayaways(sweep::Places& at) {
    register_sweep::Lay(at);
    db::Database d = db::DBEngine::Workspaces(0).OpenDatabase((at.data / "customer.mdb").string());
    const char* sql =
        "INSERT INTO [layaway] ([Customer Code], [Last Name], [First Name], [Product Code], [Description], [Total], "
        "[Tax Code], [Date], [Quantity], [Transaction], [Status]) VALUES ('C1001', 'Smith', 'Jane', ?, ?, ?, 1, "
        "#12/1/2026#, ?, ?, 'Open')";
    d.Execute(sql, {db::Variant(std::string("1002")), db::Variant(std::string("Coffee mug")),
                    db::Variant(*Money::parse("8.50")), db::Variant(*Money::parse("2")),
                    db::Variant(std::string("000090"))},
              db::dbFailOnError);
    d.Execute(sql, {db::Variant(std::string("1001")), db::Variant(std::string("Tea towel")),
                    db::Variant(*Money::parse("4.00")), db::Variant(*Money::parse("1")),
                    db::Variant(std::string("000091"))},
              db::dbFailOnError);
    d.Close();
}

// The sales window with C1001 as the sale's customer, one of its views opened from the View menu, and a
// button of the layaway window pressed on its first row.
void InView(sweep::Places& at, sweep::Person& person, int menuItem, int button) {
    Station r(at, person);
    if (!r.up()) return;
    r.st.CurrentCustomer.CustomerCode = "C1001";
    r.st.CurrentCustomer.CreditLimit = *Money::parse("500");
    person.window("layaway", [button](QDialog& d) {
        auto& w = static_cast<layaway&>(d);
        if (w.DBGrid1->loadedRows() > 0) w.DBGrid1->setCurrentRow(0);
        w.command1_Click(button);
        w.Command2_Click();
    });
    r.cr->menuviewarray_Click(menuItem);
}

// View > Customer Layaways: Delete Current Row on the first layaway, Yes.
const sweep::Flow kDeleteLayaway{
    .name = "LayawayDeleteRow",
    .lay = LayLayaways,
    .run = [](sweep::Places& at, sweep::Person& person) { InView(at, person, 9, 0); },
    .boxes = {"Are you sure you want to DELETE the current row?"},
};

// View > Customer Layaways: Delete All Layaways, Yes.
const sweep::Flow kDeleteAllLayaways{
    .name = "LayawayDeleteAll",
    .lay = LayLayaways,
    .run = [](sweep::Places& at, sweep::Person& person) { InView(at, person, 9, 1); },
    .boxes = {"Are you sure you want to DELETE all layaways for this customer?"},
};

// View > Customer Account: Delete Current Row on the account's first row, Yes.
const sweep::Flow kDeleteAccountRow{
    .name = "AccountDeleteRow",
    .lay = register_sweep::Lay,
    .run = [](sweep::Places& at, sweep::Person& person) { InView(at, person, 10, 0); },
    .boxes = {"Are you sure you want to DELETE the current row?"},
};

SWEEP_STATIONS(kDeleteLayaway, kDeleteAllLayaways, kDeleteAccountRow);

}  // namespace
