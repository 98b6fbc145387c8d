// The store's databases compacted, repaired and copied, by the chooser's list and by "Other File...",
// and the quick product window's choice, under the files sweep.
#include <sqlite3.h>

#include "platform/db/dbfiles.h"

#include "office/documents/arform.h"
#include "office/purchasing/qwikprod.h"
#include "tests/office/sweep/office.h"

namespace {

using office_sweep::ChooseDatabase;
using office_sweep::Lay;
using office_sweep::Office;

// The sample store, and a database file of the person's own outside it (a copy of the vendors).
void LayWithOwnDatabase(sweep::Places& at) {
    Lay(at);
    db::CopyFile((at.data / "vendor.mdb").string(), (at.out / "old.mdb").string());
}

// The sample store with pages its rows no longer use (a table filled and dropped), for a compaction to
// give back.
void LayWithFreePages(sweep::Places& at) {
    Lay(at);
    sqlite3* c = nullptr;
    sqlite3_open((at.data / "store.db").c_str(), &c);
    sqlite3_exec(c, "CREATE TABLE scratch (b BLOB); INSERT INTO scratch VALUES (zeroblob(600000)); DROP TABLE scratch;",
                 nullptr, nullptr, nullptr);
    sqlite3_close(c);
}

// File > Compact Database... of the store's sales database.
const sweep::Flow kCompact{
    .name = "CompactStoreDatabase",
    .lay = LayWithFreePages,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Office o(at, person);
            if (!o.up()) return;
            person.window("DatabaseChooser", [](QDialog& d) { ChooseDatabase(d, "Sales.mdb"); });
            o.choose("&File", "&Compact Database...");
        },
    .boxes = {"Database Compacted."},
    .done = {"Database Compacted."},
};

// File > Compact Database... > Other File...: a database of the person's own.
const sweep::Flow kCompactOther{
    .name = "CompactOtherFile",
    .lay = LayWithOwnDatabase,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Office o(at, person);
            if (!o.up()) return;
            person.window("DatabaseChooser", [](QDialog& d) { ChooseDatabase(d, ""); });
            o.choose("&File", "&Compact Database...");
        },
    .answers = [](sweep::Places& at, sweep::Person& person) { person.choose("Compact", (at.out / "old.mdb").string()); },
    .boxes = {"Database Compacted."},
    .done = {"Database Compacted."},
};

// File > Repair Database... of the store's customer database, and of a database of the person's own.
const sweep::Flow kRepair{
    .name = "RepairDatabases",
    .lay = LayWithOwnDatabase,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Office o(at, person);
            if (!o.up()) return;
            person.window("DatabaseChooser", [](QDialog& d) { ChooseDatabase(d, "customer.mdb"); });
            o.choose("&File", "&Repair Database...");
            person.window("DatabaseChooser", [](QDialog& d) { ChooseDatabase(d, ""); });
            o.choose("&File", "&Repair Database...");
        },
    .answers = [](sweep::Places& at, sweep::Person& person) { person.choose("Repair", (at.out / "old.mdb").string()); },
    .boxes = {"Repair Completed."},
    .done = {"Repair Completed."},
};

// A/R > maintenance with its backup copy of the customers at a name the person chose, then the zero
// balances cleared.
const sweep::Flow kCustomerCopy{
    .name = "CustomerBackupCopy",
    .lay = Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Office o(at, person);
            if (!o.up()) return;
            person.window("ARForm", [](QDialog& d) {
                auto& w = static_cast<ARForm&>(d);
                w.SSCheck1[1]->setChecked(true);
                w.command3_Click();
                w.Command2_Click(1);
            });
            o.choose("", "&A/R");
        },
    .answers = [](sweep::Places& at, sweep::Person& person) { person.choose("", (at.out / "customer.mdb").string()); },
    .boxes = {"make a BACKUP copy of your customer database", "Completed."},
    .done = {"Completed."},
};

// Utilities > Quick Product Add/Edit: product2 records made too (off in the sample store); the window
// closes and keeps the choice.
const sweep::Flow kQuickProduct{
    .name = "QuickProductChoice",
    .lay = Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Office o(at, person);
            if (!o.up()) return;
            person.window("QwikProd", [](QDialog& d) {
                auto& w = static_cast<QwikProd&>(d);
                w.Check2->setValue(1);
            });
            o.choose("&Utilities", "&Quick Product Add/Edit");
        },
};

SWEEP_FILES(kCompact, kCompactOther, kRepair, kCustomerCopy, kQuickProduct);

}  // namespace
