// The back office's windows under the stations sweep: at every window and box a person meets while a
// record is edited (a product's, a customer's, a vendor's, an employee's), a product added in the quick
// window, a payment and an adjustment entered on an account, a cell of the products grid changed, a row
// added and one deleted, and an update query run over the products, another station deletes, changes or
// copies a row the office has read; the office's writes keep that change or tell it.
#include <QLineEdit>

#include "office/dbwindow/dbmain.h"
#include "office/dbwindow/schemaform.h"
#include "office/dbwindow/sqlmaker.h"
#include "office/documents/arform.h"
#include "office/purchasing/qwikprod.h"
#include "platform/ui/keys.h"
#include "platform/ui/modal.h"
#include "tests/office/sweep/office.h"

namespace {

using office_sweep::Lay;
using office_sweep::Office;

DBMain& Grid(QDialog& d) { return static_cast<DBMain&>(d); }

// The record form's box of the field `name`.
int RowOf(SchemaForm& f, const std::string& name) {
    for (int i = 1; i <= f.FieldCount; ++i)
        if (f.form->Fields()[static_cast<size_t>(i - 1)].name == name) return i;
    throw std::logic_error("the record form has no box " + name);
}

using Typed = std::vector<std::pair<std::string, std::string>>;

// A table opened from File > Open Database Table, its first row's record form in update mode (Records >
// Update Records), the boxes typed over and Update pressed.
void UpdateFirstRecord(sweep::Places& at, sweep::Person& person, const std::string& table, const Typed& typed) {
    Office o(at, person);
    if (!o.up()) return;
    person.window("SchemaForm", [typed](QDialog& d) {
        auto& f = static_cast<SchemaForm&>(d);
        for (const auto& [field, text] : typed) f.SetBoxText(RowOf(f, field), text);
        f.UpdateButton->click();
    });
    person.window("DBMain", [](QDialog& d) {
        Grid(d).TDBGrid1->setCurrentRow(0);
        Grid(d).recordsarray_Click(8);
    });
    o.choose("&File/&Open Database Table", table);
}

// A table opened, Records > Add New Records, the boxes typed and Add pressed.
void AddRecord(sweep::Places& at, sweep::Person& person, const std::string& table, const std::vector<Typed>& records) {
    Office o(at, person);
    if (!o.up()) return;
    person.window("SchemaForm", [records](QDialog& d) {
        auto& f = static_cast<SchemaForm&>(d);
        for (const Typed& typed : records) {
            for (const auto& [field, text] : typed) f.SetBoxText(RowOf(f, field), text);
            f.AddButton->click();
        }
    });
    person.window("DBMain", [](QDialog& d) { Grid(d).recordsarray_Click(7); });
    o.choose("&File/&Open Database Table", table);
}

const sweep::Flow kProductRecord{
    .name = "ProductRecordUpdated",
    .lay = Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            UpdateFirstRecord(at, person, "&Product 1", {{"Description One", "Renamed at the office"}, {"Standard Price", "12.34"}});
        },
    .setFields = {"product1|Description One", "product1|Standard Price"},
};

const sweep::Flow kCustomerRecord{
    .name = "CustomerRecordUpdated",
    .lay = Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            UpdateFirstRecord(at, person, "&Customer", {{"Phone", "555-0199"}, {"Credit Limit", "750"}});
        },
    .setFields = {"customer|Phone", "customer|Credit Limit"},
};

const sweep::Flow kVendorRecord{
    .name = "VendorRecordUpdated",
    .lay = Lay,
    .run = [](sweep::Places& at, sweep::Person& person) { UpdateFirstRecord(at, person, "&Vendor", {{"Contact", "Sales Desk"}}); },
    .setFields = {"vendor|Contact"},
};

const sweep::Flow kEmployeeRecord{
    .name = "EmployeeRecordUpdated",
    .lay = Lay,
    .run = [](sweep::Places& at, sweep::Person& person) { UpdateFirstRecord(at, person, "Emplo&yee", {{"Last Name", "Newname"}}); },
    .setFields = {"employee|Last Name"},
};

// A/R Transactions: a payment and an adjustment (a charge) entered on the first customer's account.
const sweep::Flow kAccountEntries{
    .name = "AccountPaymentAndAdjustment",
    .lay = Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            AddRecord(at, person, "&A/R Transactions",
                      {{{"Customer Code", "C1001"}, {"Last Name", "Smith"}, {"First Name", "Jane"},
                        {"Transaction Date", "12/15/2026"}, {"Payment", "40"}, {"Reference", "Payment"}},
                       {{"Customer Code", "C1001"}, {"Last Name", "Smith"}, {"First Name", "Jane"},
                        {"Transaction Date", "12/15/2026"}, {"Charge", "2.50"}, {"Reference", "Adjustment"}}});
        },
    .severalPieces = true,
};

// A/R > maintenance: the voided transactions removed, the zero balances cleared and every customer's rows up
// to a cut-off folded into one balance forward; no backup copy.
const sweep::Flow kARMaintenance{
    .name = "ARMaintenance",
    .lay = Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Office o(at, person);
            if (!o.up()) return;
            person.window("ARForm", [](QDialog& d) {
                auto& w = static_cast<ARForm&>(d);
                for (int i : {0, 1, 2}) {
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

// Utilities > Quick Product Add/Edit: a new product's code looked up, its description and price typed,
// saved (F2); then an existing product's price changed and saved.
const sweep::Flow kQuickProduct{
    .name = "QuickProductAdded",
    .lay = Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Office o(at, person);
            if (!o.up()) return;
            person.window("QwikProd", [](QDialog& d) {
                auto& w = static_cast<QwikProd&>(d);
                auto lookUp = [&](const char* code) {
                    w.Text1->setFocus();
                    ui::DoEvents();
                    w.Text1->setText(code);
                    ui::SendKeys("~");
                };
                auto type = [&](int field, const char* text) {
                    QLineEdit* box = w.Text2[static_cast<size_t>(field)];
                    box->setFocus();
                    ui::DoEvents();
                    box->selectAll();
                    ui::TypeText(box, text);
                };
                lookUp("QP1");
                type(0, "Quick one");
                type(4, "3.25");
                ui::Click(w.Command1);
                lookUp("6001");
                type(4, "81.50");
                ui::Click(w.Command1);
            });
            o.choose("&Utilities", "&Quick Product Add/Edit");
        },
    .setFields = {"product1|Standard Price"},
    .severalPieces = true,
};

// Utilities > Quick Product Add/Edit: an existing product looked up, then File > Delete Record (Yes).
const sweep::Flow kQuickProductDeleted{
    .name = "QuickProductDeleted",
    .lay = Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Office o(at, person);
            if (!o.up()) return;
            person.window("QwikProd", [](QDialog& d) {
                auto& w = static_cast<QwikProd&>(d);
                w.Text1->setFocus();
                ui::DoEvents();
                w.Text1->setText("6001");
                ui::SendKeys("~");
                w.farray_Click(0);
            });
            o.choose("&Utilities", "&Quick Product Add/Edit");
        },
    .boxes = {"Delete this Product from the Database?"},
};

// The products grid: the first row's price typed into its cell.
const sweep::Flow kGridCell{
    .name = "GridCellChanged",
    .lay = Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Office o(at, person);
            if (!o.up()) return;
            person.window("DBMain", [](QDialog& d) {
                ui::BoundGrid& g = *Grid(d).TDBGrid1;
                g.editCell(0, g.columnOf("Standard Price"), "9.99");
                g.editCell(0, g.columnOf("Description Two"), "Edited in the grid");
            });
            o.choose("&File/&Open Database Table", "&Product 1");
        },
    .setFields = {"product1|Standard Price", "product1|Description Two"},
    .severalPieces = true,
};

// The products grid: a row added on its new-row line (its code, then its description).
const sweep::Flow kGridRowAdded{
    .name = "GridRowAdded",
    .lay = Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Office o(at, person);
            if (!o.up()) return;
            person.window("DBMain", [](QDialog& d) {
                ui::BoundGrid& g = *Grid(d).TDBGrid1;
                g.moveLast();
                const int row = g.loadedRows();
                g.editCell(row, g.columnOf("Product Code"), "GRID1");
                g.editCell(row, g.columnOf("Description One"), "Added in the grid");
            });
            o.choose("&File/&Open Database Table", "&Product 1");
        },
    .severalPieces = true,
};

// The products grid: the first row marked and deleted (Yes to the question).
const sweep::Flow kGridRowDeleted{
    .name = "GridRowDeleted",
    .lay = Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Office o(at, person);
            if (!o.up()) return;
            person.window("DBMain", [](QDialog& d) {
                Grid(d).TDBGrid1->markRow(0, true);
                Grid(d).editarray_Click(4);
            });
            o.choose("&File/&Open Database Table", "&Product 1");
        },
    .boxes = {"Marked rows will be permanently deleted!"},
};

// The products grid: Records > Zero Bar Code Labels, OK to its warning.
const sweep::Flow kGridZeroLabels{
    .name = "GridZeroBarCodeLabels",
    .lay = Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Office o(at, person);
            if (!o.up()) return;
            person.window("DBMain", [](QDialog& d) { Grid(d).recordsarray_Click(10); });
            o.choose("&File/&Open Database Table", "&Product 1");
        },
    .boxes = {"All values in the Bar Code Labels column will be returned to zero."},
    .setFields = {"product1|Bar Code Labels"},
};

// The products grid: the cursor on the price column, Format > Round Column to one place.
const sweep::Flow kGridRound{
    .name = "GridRoundColumn",
    .lay = Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Office o(at, person);
            if (!o.up()) return;
            person.window("DBMain", [](QDialog& d) {
                ui::BoundGrid& g = *Grid(d).TDBGrid1;
                g.setCurrentIndex(g.model()->index(0, g.columnOf("Standard Price")));
                Grid(d).formatarray_Click(7);
            });
            o.choose("&File/&Open Database Table", "&Product 1");
        },
    .answers = [](sweep::Places&, sweep::Person& person) { person.type("ROUND NUMBERS", "1"); },
};

// Query > Update Query on the products: no backup; the statement typed into the builder, OK.
const sweep::Flow kUpdateQuery{
    .name = "UpdateQueryOverProducts",
    .lay = Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Office o(at, person);
            if (!o.up()) return;
            person.window("SQLmaker", [](QDialog& d) {
                auto& b = static_cast<SQLmaker&>(d);
                b.SetBoxText(0, "UPDATE [Product1] SET [Standard Price] = [Standard Price] + 1, [Bar Code Labels] = 3");
                b.SetBoxText(1, "WHERE [Standard Price] < 50");
                b.Command1->click();
            });
            person.window("DBMain", [](QDialog& d) { Grid(d).queryarray_Click(10); });
            o.choose("&File/&Open Database Table", "&Product 1");
        },
    .answers = [](sweep::Places&, sweep::Person& person) { person.answer("BACKUP", ui::vbNo); },
    .boxes = {"BACKUP"},
    .setFields = {"product1|Bar Code Labels"},
};

SWEEP_STATIONS(kProductRecord, kCustomerRecord, kVendorRecord, kEmployeeRecord, kAccountEntries, kARMaintenance,
               kQuickProduct, kQuickProductDeleted, kGridCell, kGridRowAdded, kGridRowDeleted, kGridZeroLabels,
               kGridRound, kUpdateQuery);

}  // namespace
