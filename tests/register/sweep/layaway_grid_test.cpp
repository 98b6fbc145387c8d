// The register's layaway window under the stations sweep: rows deleted from its grid (Delete All
// Layaways over two rows, Delete Current Row in the customer's account and in the serial numbers) while
// another station changes, deletes or copies the rows the grid showed. The sample customer C1001 (Jane
// Smith) has two layaways and two serial numbers laid before the flow, and two account rows.
#include "platform/db/dao.h"
#include "register/accounts/layaway.h"
#include "register/core/enums.h"
#include "tests/register/sweep/station.h"

namespace {

using register_sweep::Identify;
using register_sweep::Station;

// The customer manager's OK (identifying the customer) writes her record and the audit log.
const auto kGridAllows = register_sweep::WithAuditLog(register_sweep::CellsOverAnotherSave);

// The installed sample store with C1001's two layaways.
void LayTwoLayaways(sweep::Places& at) {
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

// The sample store with two serial numbers sold to C1001.
void LaySerialNumbers(sweep::Places& at) {
    register_sweep::Lay(at);
    db::Database d = db::DBEngine::Workspaces(0).OpenDatabase((at.data / "serialno.mdb").string());
    const char* sql =
        "INSERT INTO [serialno] ([Serial Number], [Customer Code], [Last Name], [First Name], [Product Code], "
        "[Description], [Quantity], [Total], [Transaction Date], [Transaction]) VALUES (?, 'C1001', 'Smith', 'Jane', "
        "'1002', 'Coffee mug', 1, 8.99, #12/1/2026#, ?)";
    for (const char* serial : {"SN-0001", "SN-0002"})
        d.Execute(sql, {db::Variant(std::string(serial)), db::Variant(std::string("000090"))}, db::dbFailOnError);
    d.Close();
}

// The sales window with C1001 identified (F3), one of the customer views opened from the View menu, and
// a button of the layaway window pressed on its first row, then Close.
void DeleteInView(sweep::Places& at, sweep::Person& person, int menuItem, int button) {
    Station r(at, person);
    if (!r.up()) return;
    Identify(r, person, "C1001");
    person.window("layaway", [button](QDialog& d) {
        auto& w = static_cast<layaway&>(d);
        if (w.DBGrid1->loadedRows() > 0) w.DBGrid1->setCurrentRow(0);
        w.command1_Click(button);
        w.Command2_Click();
    });
    r.cr->menuviewarray_Click(menuItem);
}

// View > Customer Layaways: Delete All Layaways, Yes.
const sweep::Flow kDeleteAllLayaways{
    .name = "LayawayDeleteAll",
    .lay = LayTwoLayaways,
    .run = [](sweep::Places& at, sweep::Person& person) { DeleteInView(at, person, 9, 1); },
    .boxes = {"Are you sure you want to DELETE all layaways for this customer?"},
    .allows = kGridAllows,
};

// View > Customer Account: Delete Current Row on the account's first row, Yes.
const sweep::Flow kDeleteAccountRow{
    .name = "AccountDeleteRow",
    .lay = register_sweep::Lay,
    .run = [](sweep::Places& at, sweep::Person& person) { DeleteInView(at, person, 10, 0); },
    .boxes = {"Are you sure you want to DELETE the current row?"},
    .allows = kGridAllows,
};

// View > Serial Numbers: Delete Current Row on the first serial number, Yes.
const sweep::Flow kDeleteSerialNumber{
    .name = "SerialNumberDeleteRow",
    .lay = LaySerialNumbers,
    .run = [](sweep::Places& at, sweep::Person& person) { DeleteInView(at, person, 14, 0); },
    .boxes = {"Are you sure you want to DELETE the current row?"},
    .allows = kGridAllows,
};

SWEEP_STATIONS(kDeleteAllLayaways, kDeleteAccountRow, kDeleteSerialNumber);

}  // namespace
