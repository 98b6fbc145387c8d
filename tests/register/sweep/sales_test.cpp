// The register's sales under the stations sweep (tests/support/sweep/sweep.h): while a person works through
// the register's windows, another station deletes, changes or copies a row the work has read. A sale with a
// kit and a quantity-break price, a return of a past sale and a void of a returned one, an open transaction
// stored, recalled and recorded or deleted, a gift certificate sold and one redeemed, a paid out, and the
// drawer totals corrected.
#include <sqlite3.h>

#include <gtest/gtest.h>

#include "platform/runtime/dates.h"
#include "register/accounts/lookup.h"
#include "register/payments/drawerwin.h"
#include "register/payments/paidoutwin.h"
#include "register/sales/serial.h"
#include "register/sales/tpast.h"
#include "register/sales/wo.h"
#include "tests/register/sweep/station.h"

namespace {

using register_sweep::Lay;
using register_sweep::LaySale;
using register_sweep::Station;

// The camping bundle (kit 3010: its tent 3004 and sleeping bag 3005 taken from stock) and six boxes of pens
// (1003) at their first quantity break (4.49 over five), paid in cash.
const sweep::Flow kKitSale{
    .name = "KitSale",
    .lay = Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Station r(at, person);
            if (!r.up()) return;
            r.enter("3010");
            r.enter("1003");
            r.enter("=6");
            r.tender(person, "200.00");
        },
    .allows = register_sweep::AuditLogHistory,
};

// The recall menu's "return a past transaction" given 000001 (the notebook sold before), and the refund
// paid in cash.
const sweep::Flow kReturnPast{
    .name = "ReturnPast",
    .lay = LaySale,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Station r(at, person);
            if (!r.up()) return;
            register_sweep::PastNumber(person, "1");
            register_sweep::Recall(r, person, 6);
            r.tender(person, "3.74");
        },
    .allows = register_sweep::AuditLogHistory,
};

// The sale 000001 returned as 000002, then the returned sale voided from the recall menu: refused, the return
// paid it back once (and a return itself cannot be voided).
void LayReturned(sweep::Places& at) {
    LaySale(at);
    sweep::Person person;
    Station r(at, person);
    if (!r.up()) return;
    register_sweep::PastNumber(person, "1");
    register_sweep::Recall(r, person, 6);
    r.tender(person, "3.74");
}

const sweep::Flow kVoidReturn{
    .name = "VoidReturn",
    .lay = LayReturned,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Station r(at, person);
            if (!r.up()) return;
            register_sweep::PastNumber(person, "1");
            register_sweep::Recall(r, person, 5);
        },
    .boxes = {"Transaction 000001 was returned as 000002 and cannot be voided."},
    .allows = register_sweep::AuditLogHistory,
};

// The notebook rung up and stored as an open transaction from the tender window (F7, store only).
const sweep::Flow kStoreOpen{
    .name = "StoreOpen",
    .lay = Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Station r(at, person);
            if (!r.up()) return;
            r.enter("1002");
            register_sweep::StoreOpen(r, person);
        },
    .allows = register_sweep::AuditLogHistory,
};

// The notebook stored as open transaction 000001.
void LayStored(sweep::Places& at) {
    Lay(at);
    sweep::Person person;
    Station r(at, person);
    if (!r.up()) return;
    r.enter("1002");
    register_sweep::StoreOpen(r, person);
}

// The stored transaction recalled from the list, the pens added, and the sale recorded in cash.
const sweep::Flow kRecallOpen{
    .name = "RecallOpen",
    .lay = LayStored,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Station r(at, person);
            if (!r.up()) return;
            person.window("LookUp", [](QDialog& d) { static_cast<LookUp&>(d).command1_Click(); });
            register_sweep::Recall(r, person, 0);
            r.enter("1003");
            r.tender(person, "20.00");
        },
    .allows = register_sweep::AuditLogHistory,
};

// The stored transaction deleted from the list of open transactions, and the list closed.
const sweep::Flow kDeleteOpen{
    .name = "DeleteOpen",
    .lay = LayStored,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Station r(at, person);
            if (!r.up()) return;
            person.window("LookUp", [](QDialog& d) {
                auto& w = static_cast<LookUp&>(d);
                w.command3_Click();
                w.Command2_Click();
            });
            register_sweep::Recall(r, person, 0);
        },
    .boxes = {"Are you sure you want to close/delete tranaction: 000001"},
    .allows = register_sweep::AuditLogHistory,
};

// A gift certificate (5001, 25.00) sold under the number GC100, paid in cash.
void SellGift(Station& r, sweep::Person& person) {
    person.window("serial", [](QDialog& d) {
        auto& w = static_cast<serial&>(d);
        ui::TypeText(w.Text1, "GC100");
        ui::SendKey(w.Text1, ui::vbKeyReturn);
    });
    r.enter("5001");
    r.tender(person, "25.00");
}

const sweep::Flow kGiftSold{
    .name = "GiftSold",
    .lay = Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Station r(at, person);
            if (!r.up()) return;
            SellGift(r, person);
        },
    .allows = register_sweep::AuditLogHistory,
};

void LayGift(sweep::Places& at) {
    Lay(at);
    sweep::Person person;
    Station r(at, person);
    if (!r.up()) return;
    SellGift(r, person);
}

// The sleeping bag (3005, 39.99 and tax: 42.89) paid with the certificate GC100 chosen from the list of
// unredeemed ones (F9) and 20.00 in cash.
const sweep::Flow kGiftRedeemed{
    .name = "GiftRedeemed",
    .lay = LayGift,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Station r(at, person);
            if (!r.up()) return;
            r.enter("3005");
            person.window("LookUp", [](QDialog& d) { static_cast<LookUp&>(d).command1_Click(); });
            person.window("Tender", [](QDialog& d) {
                auto& t = static_cast<Tender&>(d);
                QLineEdit* cash = t.Text1[0];
                cash->setFocus();
                ui::SendKey(cash, ui::vbKeyF9);
                cash->setFocus();
                cash->setText("20.00");
                t.Text1[1]->setFocus();
                t.command1_Click();
            });
            ui::SendKey(r.cr->Text1, ui::vbKeyF8);
        },
    .allows = register_sweep::AuditLogHistory,
};

// A paid out of 12.50 for stamps, from the Options menu.
const sweep::Flow kPaidOut{
    .name = "PaidOut",
    .lay = Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Station r(at, person);
            if (!r.up()) return;
            person.window("PaidOut", [](QDialog& d) {
                auto& w = static_cast<PaidOut&>(d);
                w.Text2->setFocus();
                ui::SendKeys("12.5{DOWN}");
                ui::SendKeys("Stamps~");
            });
            r.cr->mnuoptionarray_Click(0);
        },
    .allows = register_sweep::WithAuditLog(register_sweep::CellsOverAnotherSave),
};

// The drawer totals window from the View menu: the check amount corrected to 12.50 and saved.
const sweep::Flow kDrawerTotals{
    .name = "DrawerTotals",
    .lay = Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Station r(at, person);
            if (!r.up()) return;
            person.window("Drawer", [](QDialog&) { ui::SendKeys("{DOWN}12.5~"); });
            r.cr->menuviewarray_Click(1);
        },
    .allows = register_sweep::WithAuditLog(register_sweep::CellsOverAnotherSave),
    // The amount the cashier counted and typed stands, whatever the drawer held when the window opened.
    .setFields = {"Drawers|Check"},
};

// What each flow's clean run leaves in the store, as the other station reads it: a flow that stopped doing its
// work (a window that no longer opens, a key that moved) would sweep nothing.
TEST(SalesFlows, EachLeavesItsWorkInTheStore) {
    const std::string stock = "SELECT [Product Code], [Inventory Qty] FROM product1 WHERE [Product Code] IN ";
    const struct {
        const sweep::Flow& flow;
        std::string sql, before, after;
    } cases[] = {
        {kKitSale, stock + "('1003', '3004', '3005', '3010') ORDER BY 1", "1003|40;3004|5;3005|8;3010|0;",
         "1003|34;3004|4;3005|7;3010|0;"},
        {kReturnPast, stock + "('1002')", "1002|59;", "1002|60;"},
        {kVoidReturn, stock + "('1002')", "1002|60;", "1002|60;"},
        {kStoreOpen, "SELECT [Transaction Number] FROM OpenTran", "", "000001;"},
        {kRecallOpen, "SELECT [Transaction Number] FROM OpenTran", "000001;", ""},
        {kRecallOpen, stock + "('1002', '1003') ORDER BY 1", "1002|60;1003|40;", "1002|59;1003|39;"},
        {kDeleteOpen, "SELECT [Transaction Number] FROM OpenTran", "000001;", ""},
        {kGiftSold, "SELECT [Certificate SN], Redeemed, [Face Value] FROM Gift", "", "GC100|0|25;"},
        {kGiftRedeemed, "SELECT [Certificate SN], Redeemed FROM Gift", "GC100|0;", "GC100|-1;"},
        {kPaidOut, "SELECT Explanation, Amount FROM PaidOut", "", "Stamps|12.5;"},
        {kDrawerTotals, "SELECT [Check] FROM Drawers", "", "12.5;"},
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

SWEEP_STATIONS(kKitSale, kReturnPast, kVoidReturn, kStoreOpen, kRecallOpen, kDeleteOpen, kGiftSold, kGiftRedeemed,
               kPaidOut, kDrawerTotals);
SWEEP_MEMORY(register_sweep::UnderMemory(kKitSale), register_sweep::UnderMemory(kReturnPast),
             register_sweep::UnderMemory(kVoidReturn), register_sweep::UnderMemory(kStoreOpen),
             register_sweep::UnderMemory(kDeleteOpen), register_sweep::UnderMemory(kGiftSold),
             register_sweep::UnderMemory(kGiftRedeemed), register_sweep::UnderMemory(kDrawerTotals));

}  // namespace
