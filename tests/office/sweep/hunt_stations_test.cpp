// The back office's set-wide clearings under the stations sweep (tests/support/sweep/sweep.h): the transaction
// log cleared up to a day, a purchase order (and every order) deleted by its number, an order's received
// quantities zeroed, and the accounting export's rows already exported deleted from their grid. At the grid,
// the input box or the warning another station deletes, changes or copies a row the office has read; a
// deletion takes the rows only as the grid showed them, or tells that they changed and deletes nothing.
#include "office/dbwindow/dbmain.h"
#include "platform/db/dao.h"
#include "platform/runtime/dates.h"
#include "tests/office/sweep/office.h"

namespace office_clearing_stations {

using office_sweep::Lay;
using office_sweep::Office;

DBMain& Grid(QDialog& d) { return static_cast<DBMain&>(d); }

// The installed sample store with two entries in the transaction log: 000201 of January 5, 2026 and 000377
// of June 10, 2026.
void LayTransactionLog(sweep::Places& at) {
    Lay(at);
    db::Database d = db::DBEngine::Workspaces(0).OpenDatabase((at.data / "TACTION.mdb").string());
    const char* sql =
        "INSERT INTO [Transaction Log] ([Transaction Number], [Transaction Date], [Transaction Total], "
        "[Sales Total], [Cashier ID], [Computer Name]) VALUES (?, ?, ?, ?, 'Cashier', 'REG1')";
    d.Execute(sql, {db::Variant(std::string("000201")), db::Variant(rt::DateSerial(2026, 1, 5)),
                    db::Variant(*Money::parse("21.40")), db::Variant(*Money::parse("20.00"))},
              db::dbFailOnError);
    d.Execute(sql, {db::Variant(std::string("000377")), db::Variant(rt::DateSerial(2026, 6, 10)),
                    db::Variant(*Money::parse("53.50")), db::Variant(*Money::parse("50.00"))},
              db::dbFailOnError);
    d.Close();
}

// Utilities > Clear Transaction Log up to March 31, 2026, OK: the January entry goes, the June one stays.
const sweep::Flow kClearTransactionLog{
    .name = "ClearTransactionLog",
    .lay = LayTransactionLog,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Office o(at, person);
            if (!o.up()) return;
            o.choose("&Utilities", "Clear &Transaction Log");
        },
    .answers =
        [](sweep::Places&, sweep::Person& person) {
            person.type("Clear all Transaction Log entries dated on or before", "03/31/2026");
        },
    .boxes = {"All transaction log entries dated on or before Tuesday, March 31, 2026 will be cleared.",
              "Transactions Cleared."},
    .done = {"Transactions Cleared."},
};

// Purchase Orders > P&Os > Delete Purchase Order given the sample's order 100.
const sweep::Flow kDeletePurchaseOrder{
    .name = "DeletePurchaseOrder",
    .lay = Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Office o(at, person);
            if (!o.up()) return;
            person.window("DBMain", [](QDialog& d) { Grid(d).po2[5]->trigger(); });
            o.choose("&File/&Open Database Table", "P&urchase Orders");
        },
    .answers =
        [](sweep::Places&, sweep::Person& person) {
            person.type("Enter the PO Number of the Purchase Order to Delete", "100");
        },
};

// Purchase Orders > P&Os > Delete Purchase Order given ALL.
const sweep::Flow kDeleteEveryPurchaseOrder{
    .name = "DeleteEveryPurchaseOrder",
    .lay = Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Office o(at, person);
            if (!o.up()) return;
            person.window("DBMain", [](QDialog& d) { Grid(d).po2[5]->trigger(); });
            o.choose("&File/&Open Database Table", "P&urchase Orders");
        },
    .answers =
        [](sweep::Places&, sweep::Person& person) {
            person.type("Enter the PO Number of the Purchase Order to Delete", "ALL");
        },
};

// The installed sample store where order 100's quantities have all been received.
void LayReceived(sweep::Places& at) {
    Lay(at);
    db::Database d = db::DBEngine::Workspaces(0).OpenDatabase((at.data / "PO.mdb").string());
    d.Execute("UPDATE [PO] SET [Quantity Received] = [Quantity Ordered]", db::dbFailOnError);
    d.Close();
}

// Purchase Orders > P&Os: the sample's order 100 selected, then Zero Quantity Received Column.
const sweep::Flow kZeroReceivedQuantities{
    .name = "ZeroReceivedQuantities",
    .lay = LayReceived,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Office o(at, person);
            if (!o.up()) return;
            person.window("DBMain", [](QDialog& d) {
                Grid(d).po2[0]->trigger();
                Grid(d).po2[11]->trigger();
            });
            o.choose("&File/&Open Database Table", "P&urchase Orders");
        },
    .answers =
        [](sweep::Places&, sweep::Person& person) {
            person.type("Enter the Purchase Order Number to Select", "100");
        },
    // The column is set to 0 whatever a row held: the person's command.
    .setFields = {"po|Quantity Received"},
};

// The installed sample store where the older of the two closes waiting for the accounting export has been
// exported ("E").
void LayOneExported(sweep::Places& at) {
    Lay(at);
    db::Database d = db::DBEngine::Workspaces(0).OpenDatabase((at.data / "QBImport.mdb").string());
    d.Execute("UPDATE [QBImport] SET [Exported] = 'E' WHERE [Date] = (SELECT MIN([Date]) FROM [QBImport])",
              db::dbFailOnError);
    d.Close();
}

// The accounting export's grid (File > Open Database Table > QuickBooks Import Data): Records > Delete
// Exported Records, OK to its warning: the exported close goes, the other stays.
const sweep::Flow kDeleteExportedRecords{
    .name = "DeleteExportedRecords",
    .lay = LayOneExported,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Office o(at, person);
            if (!o.up()) return;
            person.window("DBMain", [](QDialog& d) { Grid(d).recordsarray_Click(11); });
            o.choose("&File/&Open Database Table", "&QuickBooks Import Data");
        },
    .boxes = {"All QuickBooks records with an E in the Exported Field will be deleted."},
};

// The same, where the grid opens under the table's saved start-up query (the closes with a sales figure below 0):
// the exported rows the criterion leaves out were never shown, and go as they stand.
void LayOneExportedUnderAStartupQuery(sweep::Places& at) {
    LayOneExported(at);
    db::Database d = db::DBEngine::Workspaces(0).OpenDatabase((at.data / "POSQuery.mdb").string());
    d.Execute("INSERT INTO [POSQuery] ([Query Name], [DBTable Ref], [Select Clause], [Where Clause], [Order Clause]) "
              "VALUES (?, ?, ?, ?, ?)",
              {std::string("Startup 22"), int16_t{22}, std::string("SELECT * FROM [QBImport] "),
               std::string("WHERE [Sales] < 0 "), std::string("")},
              db::dbFailOnError);
    d.Close();
}

const sweep::Flow kDeleteExportedRecordsUnderAQuery{
    .name = "DeleteExportedRecordsUnderAQuery",
    .lay = LayOneExportedUnderAStartupQuery,
    .run = kDeleteExportedRecords.run,
    .boxes = {"All QuickBooks records with an E in the Exported Field will be deleted."},
};

SWEEP_STATIONS(kClearTransactionLog, kDeletePurchaseOrder, kDeleteEveryPurchaseOrder, kZeroReceivedQuantities,
               kDeleteExportedRecords, kDeleteExportedRecordsUnderAQuery);

}  // namespace office_clearing_stations
