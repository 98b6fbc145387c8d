// The register's records of a sale's lines under the stations sweep: a tax-exempt sale of a serial-numbered
// product on commission to a customer whose history is kept, the void of a sale that rented, sold a serial-
// numbered product and a gift certificate and was paid with another, an edited past receipt, and a quick
// inventory adjustment, each done as the cashier does it while another station works on the same rows.
#include <sqlite3.h>

#include <gtest/gtest.h>

#include "platform/runtime/dates.h"
#include "register/receipts/receiptwin.h"
#include "register/sales/invqwik.h"
#include "register/sales/serial.h"
#include "register/sales/taxover.h"
#include "register/sales/tpast.h"
#include "register/sales/transo.h"
#include "register/accounts/lookup.h"
#include "tests/register/sweep/station.h"

// A namespace of its own: the folder's files are compiled together.
namespace tender_records {
namespace {

using register_sweep::Identify;
using register_sweep::Lay;
using register_sweep::Station;
using register_sweep::TenderSplit;

constexpr int kCash = 0;

// The installed sample store with the customers' history kept (settings cell 17).
void LayHistory(sweep::Places& at) {
    Lay(at);
    const sweep::fs::path sysdef = at.data / "sysdef.tvy";
    std::string cells = testsupport::ReadBytes(sysdef);
    cells.at(SysDefCell::RecordCustomerHistory - 1) = 1;
    testsupport::WriteBytes(sysdef, cells);
}

// The serial-number window given `number` and Enter, the next time it opens.
void SerialNumber(sweep::Person& person, const std::string& number) {
    person.window("serial", [number](QDialog& d) {
        auto& w = static_cast<serial&>(d);
        ui::TypeText(w.Text1, number);
        ui::SendKey(w.Text1, ui::vbKeyReturn);
    });
}

// The cordless drill (6001, 79.99, serial-numbered, on the cashier's commission) sold to C1001 under the
// number SN100, the transaction made exempt of tax 1 (F4, F7 in the options, box 1, OK), paid in cash.
const sweep::Flow kExemptSerialSale{
    .name = "ExemptSerialSale",
    .lay = LayHistory,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Station r(at, person);
            if (!r.up()) return;
            Identify(r, person, "C1001");
            SerialNumber(person, "SN100");
            r.enter("6001");
            person.window("TransO", [](QDialog& d) {
                int f7 = ui::vbKeyF7;
                static_cast<TransO&>(d).Form_KeyDown(f7, 0);
            });
            person.window("TaxX", [](QDialog& d) {
                auto& w = static_cast<TaxX&>(d);
                w.Check1->setValue(1);
                w.command1_Click();
            });
            ui::SendKey(r.cr->Text1, ui::vbKeyF4);
            TenderSplit(r, person, {{kCash, "80.00"}});
        },
    .allows = register_sweep::AuditLogHistory,
};

// A gift certificate (5001, 25.00) sold under `number`, paid in cash.
void SellGift(Station& r, sweep::Person& person, const std::string& number) {
    SerialNumber(person, number);
    r.enter("5001");
    TenderSplit(r, person, {{kCash, "25.00"}});
}

// The installed sample store with two sales made before the flow: 000001 the certificate GC100 sold; 000002
// to C1001 the carpet cleaner rented (4001, 29.99 and tax), the drill sold under SN100 and the certificate
// GC200 sold, paid with GC100 chosen from the list of unredeemed ones (F9) and 120.00 in cash.
void LayVoidable(sweep::Places& at) {
    Lay(at);
    sweep::Person person;
    Station r(at, person);
    if (!r.up()) return;
    SellGift(r, person, "GC100");
    Identify(r, person, "C1001");
    r.enter("4001");
    SerialNumber(person, "SN100");
    r.enter("6001");
    SerialNumber(person, "GC200");
    r.enter("5001");
    person.window("LookUp", [](QDialog& d) { static_cast<LookUp&>(d).command1_Click(); });
    person.window("Tender", [](QDialog& d) {
        auto& t = static_cast<Tender&>(d);
        QLineEdit* cash = t.Text1[0];
        cash->setFocus();
        ui::SendKey(cash, ui::vbKeyF9);
        cash->setFocus();
        cash->setText("120.00");
        t.Text1[1]->setFocus();
        t.command1_Click();
    });
    ui::SendKey(r.cr->Text1, ui::vbKeyF8);
}

// The recall menu's "void a past transaction" given 000002: the rental taken back, the serial number's row
// and the certificate sold in it deleted, the certificate it was paid with unredeemed again.
const sweep::Flow kVoidRecords{
    .name = "VoidRecords",
    .lay = LayVoidable,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Station r(at, person);
            if (!r.up()) return;
            register_sweep::PastNumber(person, "2");
            register_sweep::Recall(r, person, 5);
        },
    .boxes = {"Should current drawer totals be adjusted", "Transaction 000002 Voided"},
    .allows = register_sweep::AuditLogHistory,
};

// File > View or Print Past Receipts given 000001 (the notebook sold before): Edit > Allow Editing, a line
// added at the end of the receipt, and Exit, which files the edited receipt.
const sweep::Flow kEditPastReceipt{
    .name = "EditPastReceipt",
    .lay = register_sweep::LaySale,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Station r(at, person);
            if (!r.up()) return;
            person.window("TPast", [](QDialog& d) {
                auto& w = static_cast<TPast&>(d);
                w.Text1->setText("1");
                w.Command1_Click();
            });
            person.window("receipt", [](QDialog& d) {
                auto& w = static_cast<receipt&>(d);
                w.mnuAllowEditing->setChecked(true);
                w.mnuAllowEditing_Click();
                w.Text1->moveCursor(QTextCursor::End);
                w.Text1->insertPlainText("Exchanged for a blue one\n");
                w.command2_Click();
            });
            r.cr->menufilearray_Click(2);
        },
    .boxes = {"All changes made to past receipts will be saved!"},
    .allows = register_sweep::AuditLogHistory,
};

// Actions > Quick Inventory: the pens (1003, 40 in stock at 1.75) looked up by code and 12 added, their cost
// left as shown and the average cost kept up, Apply, and Close.
const sweep::Flow kQuickInventory{
    .name = "QuickInventory",
    .lay = Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Station r(at, person);
            if (!r.up()) return;
            person.window("invqwik", [&person](QDialog& d) {
                auto& w = static_cast<invqwik&>(d);
                w.Text1->setFocus();
                ui::TypeText(w.Text1, "1003");
                ui::SendKey(w.Text1, ui::vbKeyReturn);
                ui::TypeText(w.Text2, "12");
                person.pause("the adjustment typed");
                w.vaBtn2_Click();
                w.vaBtn1_Click(0);
            });
            r.cr->mnuoptionarray_Click(13);
        },
    .allows = register_sweep::AuditLogHistory,
};

// What each flow's clean run leaves in the store, as the other station reads it: a flow that stopped doing its
// work (a window that no longer opens, a key that moved) would sweep nothing.
TEST(TenderRecordFlows, EachLeavesItsWorkInTheStore) {
    const struct {
        const sweep::Flow& flow;
        std::string sql, before, after;
    } cases[] = {
        {kExemptSerialSale, "SELECT [Customer Code], [Product Code], Quantity, Amount, [Transaction] FROM History", "",
         "C1001|6001|1|79.99|000001;"},
        {kExemptSerialSale, "SELECT [Serial Number], [Product Code], Total, [Transaction] FROM serialno", "",
         "SN100|6001|79.99|000001;"},
        {kExemptSerialSale, "SELECT [Product Code], Amount, [Transaction Number], [Tax Code] FROM taxexempt", "",
         "6001|79.99|000001|TE1;"},
        {kExemptSerialSale, "SELECT [Day Com Products], [Period Com Products] FROM employee WHERE [Employee ID] = 'CASH'",
         "0|1250;", "79.99|1329.99;"},
        {kEditPastReceipt,
         "SELECT [Transaction], instr(Receipt, 'Exchanged for a blue one') > 0 FROM Receipt WHERE [Transaction] = '000001'",
         "000001|0;", "000001|1;"},
        {kQuickInventory,
         "SELECT [Inventory Qty], [Current Cost], [Average Cost] FROM product1 WHERE [Product Code] = '1003'",
         "40|1.75|1.75;", "52|1.75|1.75;"},
        {kVoidRecords, "SELECT [Product Code], [Customer Code] FROM Rent", "4001|C1001;", ""},
        {kVoidRecords, "SELECT [Serial Number], [Transaction] FROM serialno", "SN100|000002;", ""},
        {kVoidRecords, "SELECT [Certificate SN], Redeemed, [Redeem Trns Number] FROM Gift ORDER BY 1",
         "GC100|-1|000002;GC200|0|Null;", "GC100|0|Voided;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flow.name + ": " + c.sql);
        testsupport::TempDir root;
        sweep::Places at{root.path(), root.path() / "app", root.path() / "app" / "posdata", root.path() / "out"};
        sweep::fs::create_directories(at.out);
        rt::SetClock(rt::MakeDate(2026, 12, 13, 14, 5, 9));
        c.flow.lay(at);
        EXPECT_EQ(register_sweep::StoreRows(at, c.sql), c.before);
        sweep::Person person;
        if (c.flow.answers) c.flow.answers(at, person);
        c.flow.run(at, person);
        EXPECT_EQ(register_sweep::StoreRows(at, c.sql), c.after);
        EXPECT_TRUE(person.problems().empty());
    }
}

SWEEP_STATIONS(kExemptSerialSale, kVoidRecords, kEditPastReceipt, kQuickInventory);
SWEEP_MEMORY(register_sweep::UnderMemory(kExemptSerialSale), register_sweep::UnderMemory(kVoidRecords));

}  // namespace
}  // namespace tender_records
