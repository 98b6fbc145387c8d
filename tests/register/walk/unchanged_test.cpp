// Every window of both registers that their menus and keys open, on a copy of the sample store, left with
// nothing typed (by OK or Enter, then by each other way out), leaves every file and every table as it was.
// The menu items that do their work without a window (a price update, a toggle, the drawer opened) are
// not walked: their work is theirs.
#include <gtest/gtest.h>

#include <QAction>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "common/enums.h"
#include "register/sales/imagefrm.h"
#include "register/sales/tpast.h"
#include "register/tender/tender.h"
#include "tests/register/sales/build_param.h"
#include "tests/register/sales/till.h"
#include "tests/support/window_walk.h"

namespace {

using Param = std::tuple<RegisterBuild, testsupport::Leave>;

struct Unchanged : till::Till, ::testing::WithParamInterface<Param> {
    Unchanged() { SetRegisterBuild(st, std::get<0>(GetParam())); }
};

TEST_P(Unchanged, EveryWindowOfTheMenusAndKeysLeftWithNothingTypedWritesNothing) {
    const RegisterBuild build = std::get<0>(GetParam());
    testsupport::WindowWalk walk(app, build == RegisterBuild::Touch ? "tamber" : "Selvo", std::get<1>(GetParam()));
    walk.defaults = {
        {"", "*-lock", "the store's lock file of a database, laid by its first open"},
        {"Quick Inventory Adjustments", "posdata/auditlog.txt",
         "the audit log's line for the adjustments window entered, which the adjustments that follow go under",
         false},
        {"the tender", "posdata/auditlog.txt", "the audit log's line for a tender window cancelled", false},
        {"Return Commission ID", "posdata/auditlog.txt", "the audit log's line for an identification cancelled",
         false},
        {"Identify Cashier", "posdata/auditlog.txt", "the audit log's line for an identification cancelled", false},
        {"Switch Cashiers", "posdata/auditlog.txt", "the audit log's line for an identification cancelled", false},
        {"Manager OverRide", "posdata/auditlog.txt", "the audit log's line for an identification cancelled", false},
    };
    QPointer<CR> window(cr.get());
    walk.walker.note(*cr);
    walk.walker.classes.insert("CR");  // the sales window, under the fixture's watch (WatchedCR)
    walk.menus(*cr, "sales", "Exit",
               {"Select Printer", "View or Print Past Receipts", "Close Register(s)", "Backup", "Cash Paid Out",
                "Return Commission ID", "Rental Due Date", "Rental Turn-In", "Quick Inventory Adjustments",
                "Drawer Totals", "Product Information (Current)", "Customer Layaways",
                "Customer Account Transactions", "Customer Rented", "Rented List", "Serial Numbers",
                "Identify Cashier", "Switch Cashiers", "Manager OverRide", "Primary Text Color",
                "Main Input Box Background Color", "Main Input Box Text Color", "Focused Text Box Color",
                "Touch Screen Options", "Customer Display Background", "Customer Display Text Color",
                "Customer Display Frame Color", "About Selvo 2000 Point-of-Sale"});
    ASSERT_TRUE(window);
    const std::pair<const char*, int> keys[] = {
        {"F9: the product chooser", ui::vbKeyF9}, {"F3: the customer", ui::vbKeyF3},
        {"F6: recall", ui::vbKeyF6}, {"F11: a card", ui::vbKeyF11}};
    for (const auto& [name, key] : keys) walk.step(name, [&] { ui::SendKey(cr->Text1, key); }, cr.get());
    // The customer selection's look-ups, each a window of its own.
    for (const char* button : {" &LookUp by Customer Code", "Lookup By Customer &Name", "LookUp by &Company Name"}) {
        walk.walker.press["CustSel"] = {button};
        walk.step(std::string("F3: the customer > ") + button, [&] { ui::SendKey(cr->Text1, ui::vbKeyF3); }, cr.get());
    }
    walk.walker.press.erase("CustSel");
    enter("1001");
    const std::pair<const char*, int> withALine[] = {
        {"a line, then F7: its adjustment", ui::vbKeyF7}, {"a line, then F8: the tender", ui::vbKeyF8}};
    for (const auto& [name, key] : withALine) walk.step(name, [&] { ui::SendKey(cr->Text1, key); }, cr.get());
    // The transaction options' buttons, each window behind them.
    for (const char* button :
         {"Nontaxable Transaction", "Tax Exempt Transaction", "Manual Tax OverRide", "Transaction Discount"}) {
        walk.walker.press["TransO"] = {button};
        walk.step(std::string("a line, then F4: the transaction options > ") + button,
                  [&] { ui::SendKey(cr->Text1, ui::vbKeyF4); }, cr.get());
    }
    walk.menus(*cr, "a line, then", "Exit", {"Product Information (Current)", "Return Commission ID"});
    // The tender's own keys: the receipt's choices (and the invoice behind them, on a laser printer whose
    // receipts default to invoices), the transaction stored.
    walk.walker.press["Rcptselect"] = {"Invoice"};
    const auto cells = st.Settings.Cells;
    st.Settings.Cells[SysDefCell::DefaultReceiptType] = 2;
    st.Settings.Cells[SysDefCell::LaserInvoiceDefault] = 1;
    for (const auto& [name, key] : {std::pair<const char*, int>{"F6: the receipt's choices", ui::vbKeyF6},
                                    std::pair<const char*, int>{"F7: the transaction stored", ui::vbKeyF7}}) {
        walk.walker.inside["Tender"] = [key = key](QDialog& d) {
            ui::SendKey(d.focusWidget() ? d.focusWidget() : &d, key);
        };
        walk.step(std::string("a line, then F8: the tender > ") + name, [&] { ui::SendKey(cr->Text1, ui::vbKeyF8); },
                  cr.get());
    }
    st.Settings.Cells = cells;
    // A sale paid in cash: its work is its own; the windows after it (the sale recorded, the receipt's
    // choices) are each judged alone.
    walk.walker.alone = {"Trecorded", "Rcptselect", "receipt", "Invoice", "printselect", "WO"};
    walk.walker.inside["Tender"] = [&](QDialog& d) {
        auto& t = static_cast<Tender&>(d);
        t.Text1[0]->setFocus();
        t.Text1[0]->setText("20.00");
        if (build == RegisterBuild::Touch) t.Text1[1]->setFocus();
        t.command1_Click();
    };
    walk.run("a line, then F8: a sale paid", [&] { ui::SendKey(cr->Text1, ui::vbKeyF8); }, cr.get());
    walk.walker.inside.erase("Tender");
    // The past receipt of that sale, its number given.
    const std::string sold = std::to_string(st.Numbering.Block * 1000 + st.Numbering.Sequence);
    walk.walker.press["TPast"] = {"&OK"};
    walk.walker.fill["TPast"] = [&](QDialog& d) { static_cast<TPast&>(d).Text1->setText(QString::fromStdString(sold)); };
    walk.menus(*cr, "a sale, then", "Exit", {"View or Print Past Receipts"});
    walk.walker.press.erase("TPast");
    // The commission's ID of a sales return (a store that takes returns off the commissions).
    st.Settings.Cells[SysDefCell::ReturnsOffCommissions] = 1;
    walk.run("Sales Return", [&] { cr->mnuoptionarray_Click(6); }, cr.get());
    walk.menus(*cr, "a sales return, then", "Exit", {"Return Commission ID"});
    walk.run("Sales Return", [&] { cr->mnuoptionarray_Click(6); }, cr.get());
    walk.step("6001: its serial number", [&] { enter("6001"); }, cr.get());
    // A code no product has, made on the fly at the question's Yes.
    walk.answers.boxes["Would you like to create it?"] = ui::vbYes;
    walk.step("a code no product has", [&] { enter("NO-SUCH-1"); }, cr.get());
    walk.answers.boxes.erase("Would you like to create it?");
    walk.step("Show Second Monitor", [&] { cr->menuParray_Click(build == RegisterBuild::Keyboard ? 13 : 8); },
              cr.get());
    // A stored customer identified (as the customer selection leaves one): F3 opens the customer's own
    // window, and its notes behind its button.
    st.CurrentCustomer.CustomerCode = "C1001";
    st.CurrentCustomer.Identified = -1;
    walk.walker.press["cstmrMngr"] = {"Notes"};
    walk.step("a customer, then F3: the customer's window", [&] { ui::SendKey(cr->Text1, ui::vbKeyF3); }, cr.get());
    EXPECT_EQ(walk.written, std::vector<std::string>{}) << testsupport::Listed(walk.written);
}

// The food-stamp windows of the tender (F10), on a line of bread, in a sale and in a sales return.
struct FoodStamps : Unchanged {};

TEST_P(FoodStamps, TheFoodStampWindowsLeftWithNothingTypedWriteNothing) {
    const RegisterBuild build = std::get<0>(GetParam());
    for (const bool salesReturn : {false, true}) {
        testsupport::WindowWalk walk(app, build == RegisterBuild::Touch ? "tamber" : "Selvo", std::get<1>(GetParam()));
        walk.defaults = {{"", "*-lock", "the store's lock file of a database, laid by its first open"},
                         {"the tender", "posdata/auditlog.txt", "the audit log's line for a tender window cancelled",
                          false},
                         // Not a default: the food-stamp window proposes the qualified total in stamps, and its
                         // OK tenders them; on a line of bread alone they pay the sale, which is recorded.
                         {"bread, then F8: the tender > F10 (OK)", "posdata/*", "OK tenders the proposed stamps",
                          false}};
        st.Settings.Cells[SysDefCell::UseFoodStamps] = 1;
        if (salesReturn) walk.run("Sales Return", [&] { cr->mnuoptionarray_Click(6); }, cr.get());
        enter("2003");
        walk.walker.inside["Tender"] = [](QDialog& d) {
            ui::SendKey(d.focusWidget() ? d.focusWidget() : &d, ui::vbKeyF10);
        };
        const bool ok = std::get<1>(GetParam()) == testsupport::Leave::Ok;
        walk.step(std::string(salesReturn ? "a return of bread" : "bread") + ", then F8: the tender > F10" +
                      (ok ? " (OK)" : ""),
                  [&] { ui::SendKey(cr->Text1, ui::vbKeyF8); }, cr.get());
        EXPECT_EQ(walk.written, std::vector<std::string>{}) << testsupport::Listed(walk.written);
        EXPECT_EQ(walk.walker.classes.count(salesReturn ? "FSReturn" : "Foodstamp"), 1u);
        if (salesReturn || ok) break;  // (OK recorded the sale: the return is walked by the other ways)
        walk.answers.boxes[""] = ui::vbYes;  // the transaction aborted for the return
        cr->abortTransaction();
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, FoodStamps,
                         ::testing::Combine(::testing::Values(RegisterBuild::Touch, RegisterBuild::Keyboard),
                                            ::testing::ValuesIn(testsupport::EveryWayOut())),
                         [](const auto& info) {
                             std::string n = testsupport::NameOfWay(std::get<1>(info.param));
                             if (n == "the close box") n = "CloseBox";
                             return std::string(std::get<0>(info.param) == RegisterBuild::Touch ? "Touch" : "Keyboard") +
                                    n;
                         });

// The register's start: its splash, then the sign-on, left with nothing typed.
struct Start : SalesStore, ::testing::WithParamInterface<Param> {
    Start() { SetRegisterBuild(st, std::get<0>(GetParam())); }
};

TEST_P(Start, TheStartLeftAtItsSignOnWritesNothing) {
    const RegisterBuild build = std::get<0>(GetParam());
    testsupport::WindowWalk walk(app, build == RegisterBuild::Touch ? "tamber" : "Selvo", std::get<1>(GetParam()));
    walk.defaults = {
        {"", "*-lock", "the store's lock file of a database, laid by its first open"},
        {"", "posdata/auditlog.txt", "the audit log's line for an identification cancelled", false},
        // A new station's first start lays its own files and its drawer's row before the sign-on asks.
        {"start", "posdata/Sdata.tvy", "the station file, laid with its defaults where none was"},
        {"start", "posdata/Ndata.tvy", "the transaction-number file, laid with its first values where none was"},
        {"start", "posdata/*def.tvy", "the build's own screen settings, laid with their defaults where none were"},
        {"start", "posdata/pos-register.lock", "the lock of one register a station, which the station's file keeps"},
        {"start", "posdata/store.db|Drawers", "the station's drawer row, added at zero where the station had none",
         false},
    };
    std::unique_ptr<imagefrm> splash;
    walk.step("start", [&] {
        splash = std::make_unique<imagefrm>(st, env());
        walk.walker.note(*splash);
        splash->Form_Load();
    });
    splash.reset();
    EXPECT_EQ(walk.written, std::vector<std::string>{}) << testsupport::Listed(walk.written);
    EXPECT_EQ(walk.walker.classes.count("imagefrm"), 1u);
}

INSTANTIATE_TEST_SUITE_P(Ways, Start,
                         ::testing::Combine(::testing::Values(RegisterBuild::Touch, RegisterBuild::Keyboard),
                                            ::testing::ValuesIn(testsupport::EveryWayOut())),
                         [](const auto& info) {
                             std::string n = testsupport::NameOfWay(std::get<1>(info.param));
                             if (n == "the close box") n = "CloseBox";
                             return std::string(std::get<0>(info.param) == RegisterBuild::Touch ? "Touch" : "Keyboard") +
                                    n;
                         });

INSTANTIATE_TEST_SUITE_P(Ways, Unchanged,
                         ::testing::Combine(::testing::Values(RegisterBuild::Touch, RegisterBuild::Keyboard),
                                            ::testing::ValuesIn(testsupport::EveryWayOut())),
                         [](const auto& info) {
                             std::string n = testsupport::NameOfWay(std::get<1>(info.param));
                             if (n == "the close box") n = "CloseBox";
                             return std::string(std::get<0>(info.param) == RegisterBuild::Touch ? "Touch" : "Keyboard") +
                                    n;
                         });

}  // namespace
