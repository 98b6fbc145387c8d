// More of the back office's writes under the stations sweep: past receipts cleared up to a day, the
// Product2 rows made for products that have none, a grid's query saved, saved over and deleted, and the
// A/R maintenance over an account that comes to nothing and one in credit. At every box, input box and
// window another station deletes, changes or copies a row the office has read by then; the office's
// writes keep that change or tell it.
#include "office/dbwindow/dbmain.h"
#include "office/dbwindow/loadquery.h"
#include "office/documents/arform.h"
#include "platform/db/dao.h"
#include "tests/office/sweep/office.h"

namespace office_more_stations {

using office_sweep::Lay;
using office_sweep::Office;

DBMain& Grid(QDialog& d) { return static_cast<DBMain&>(d); }

// Utilities > Clear Past Receipts up to the last day of the year (the sample day's two receipts), OK.
const sweep::Flow kClearPastReceipts{
    .name = "ClearPastReceipts",
    .lay = Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Office o(at, person);
            if (!o.up()) return;
            o.choose("&Utilities", "Clear Past &Receipts");
        },
    .answers = [](sweep::Places&, sweep::Person& person) { person.type("Clear all receipts dated on or before", "12/31/2026"); },
    .boxes = {"All transaction receipts dated on or before Thursday, December 31, 2026 will be cleared.",
              "Receipts Cleared."},
    .done = {"Receipts Cleared."},
};

// The installed sample store with product 6001's Product2 row gone.
void LayProductWithoutProduct2(sweep::Places& at) {
    Lay(at);
    db::Database d = db::DBEngine::Workspaces(0).OpenDatabase((at.data / "products.mdb").string());
    d.Execute("DELETE FROM [product2] WHERE [Product Code] = ?", {db::Variant(std::string("6001"))}, db::dbFailOnError);
    d.Close();
}

// Utilities > Match Product Database Records, OK: product 6001 gets its Product2 row.
const sweep::Flow kMatchProducts{
    .name = "MatchProductRecords",
    .lay = LayProductWithoutProduct2,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Office o(at, person);
            if (!o.up()) return;
            o.choose("&Utilities", "M&atch Product Dasebase Records");
        },
    .boxes = {"A matching record will be created in the Product2 database table",
              "1 records have been added to the Product2 database table.  The Product1 database table and Product2 "
              "database table each contain 24 matching records."},
    .done = {"records have been added to the Product2 database table."},
};

// The products grid: Query > Save Query as "Cheap items"; saved again under that name (Yes, overwrite);
// then Query > Load Query, the query chosen and Delete (Yes), Cancel.
const sweep::Flow kStoredQuery{
    .name = "StoredQuerySavedOverAndDeleted",
    .lay = Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Office o(at, person);
            if (!o.up()) return;
            person.window("loadquery", [](QDialog& d) {
                auto& q = static_cast<loadquery&>(d);
                for (int i = 0; i < q.DBList1->loadedRows(); ++i)
                    if (q.DBList1->row(i).Key == "Cheap items") q.DBList1->setCurrentRow(i);
                q.Command3->click();
                q.Command2->click();
            });
            person.window("DBMain", [](QDialog& d) {
                Grid(d).queryarray_Click(1);
                Grid(d).queryarray_Click(1);
                Grid(d).queryarray_Click(3);
            });
            o.choose("&File/&Open Database Table", "&Product 1");
        },
    .answers =
        [](sweep::Places&, sweep::Person& person) {
            person.type("Enter a name", "Cheap items");
        },
    .boxes = {"Overwrite existing query?", "Are you sure you want to delete this query: Cheap items"},
    // What a query saved over holds is this grid's query, whatever the stored one held.
    .setFields = {"POSQuery|DBTable Ref", "POSQuery|Select Clause", "POSQuery|Where Clause", "POSQuery|Order Clause"},
};

// The installed sample store where Jane Smith (C1001) has paid her account to nothing and Tom Baker (C1002)
// has paid more than he owes.
void LayZeroAndCreditAccounts(sweep::Places& at) {
    Lay(at);
    db::Database d = db::DBEngine::Workspaces(0).OpenDatabase((at.data / "customer.mdb").string());
    const char* sql =
        "INSERT INTO [receive] ([Customer Code], [Last Name], [First Name], [Transaction Date], [Payment], [Charge], "
        "[Reference]) VALUES (?, ?, ?, #12/5/2026#, ?, 0, 'Payment')";
    d.Execute(sql, {db::Variant(std::string("C1001")), db::Variant(std::string("Smith")), db::Variant(std::string("Jane")),
                    db::Variant(*Money::parse("125"))},
              db::dbFailOnError);
    d.Execute(sql, {db::Variant(std::string("C1002")), db::Variant(std::string("Baker")), db::Variant(std::string("Tom")),
                    db::Variant(*Money::parse("200"))},
              db::dbFailOnError);
    d.Close();
}

// A/R > maintenance with zero balances cleared and a balance forward to the year's end, no backup: Jane
// Smith's rows go, Tom Baker's fold into a payment carried forward.
const sweep::Flow kARMaintenanceZeroAndCredit{
    .name = "ARMaintenanceZeroAndCredit",
    .lay = LayZeroAndCreditAccounts,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Office o(at, person);
            if (!o.up()) return;
            person.window("ARForm", [](QDialog& d) {
                auto& w = static_cast<ARForm&>(d);
                for (int i : {1, 2}) {
                    w.SSCheck1[static_cast<size_t>(i)]->setChecked(true);
                    w.SSCheck1_Click(i);
                }
                w.Text1->setText("12/31/2026");
                w.command3_Click();
                w.Command2_Click(1);
            });
            o.choose("", "&A/R");
        },
    .answers = [](sweep::Places&, sweep::Person& person) { person.answer("make a BACKUP copy", ui::vbNo); },
    .boxes = {"make a BACKUP copy of your customer database", "will be combined into a single Balance Forward",
              "Completed."},
    .done = {"Completed."},
};

SWEEP_STATIONS(kClearPastReceipts, kMatchProducts, kStoredQuery, kARMaintenanceZeroAndCredit);

}  // namespace office_more_stations
