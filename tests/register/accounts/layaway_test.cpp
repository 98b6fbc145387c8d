// The layaway window's views on a copy of the sample store (C1001 Jane Smith, limit 500.00, 150.00
// charged and 25.00 paid; C1002 Tom Baker with 140.00 owing): the account balance and available
// credit, numeric checks, the rights of editing and deleting, the turn-in of rentals (also while another
// station holds the store), and the turn-in window's procedure.
#include "register/accounts/layaway.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/runtime/dates.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/format.h"
#include "platform/ui/gridsource.h"
#include "platform/runtime/strings.h"
#include "platform/runtime/waits.h"
#include "platform/ui/keys.h"
#include "register/accounts/layawayview.h"
#include "register/accounts/rentals.h"
#include "register/accounts/rentin.h"
#include "register/core/enums.h"
#include "tests/register/accounts/products_fixture.h"
#include "tests/support/commit_unasked.h"
#include "tests/support/server_store.h"
#include "tests/support/store_holder.h"

namespace {

const char* const kLayawayTitle = "Selvo\u00ae Cash Register";
// Whole text of the box for a delete that finds its row no longer as the grid read it. The
// layaway, account and serial number tests below expect the same words, for Delete Current Row and
// for Delete All alike, and the double blank after the first sentence is part of the text.
const char* const kRowChanged =
    "This row was changed or deleted at another station.  Nothing was deleted; the rows are shown as they stand now.";

// Each test gets one register state, st, and writes other stations' changes through database
// handles of its own, so that a window has to notice them in the store. The starting state is
// customer C1001 with a limit of 500.00, protection off, and two rental products: R1 with none in
// stock, as when it is out, and R2 with 5.
struct Views : ProductStore {
    void SetUp() override {
        open();
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a customer
        // store that did not open.
        ASSERT_TRUE(OpenDb(st, DbNumber::Customer));
        st.Settings.Cells[SysDefCell::UseCreditLimit] = 1;
        st.Settings.AuthLevels[AuthFunction::ProtectionOn] = 0;
        st.CurrentCustomer.CustomerCode = "C1001";
        st.CurrentCustomer.CreditLimit = *Money::parse("500");
        // Type Code 2 is what makes a product count as a rental in these tests. The quantity of 0
        // matters as well: the turn-in goes by the stock to tell an item that is out from one that
        // is in.
        addProduct("R1", {{"Description One", "Carpet cleaner"}, {"Type Code", int16_t(2)},
                          {"Inventory Qty", *Money::parse("0")}});
        // The 5 is there to show that a turn-in sets the stock to 1 and does not add to it: adding
        // would leave 6.
        addProduct("R2", {{"Description One", "Tile saw"}, {"Type Code", int16_t(2)},
                          {"Inventory Qty", *Money::parse("5")}});
    }
    // The wait bounds belong to the process, not to the fixture. Two tests cut them to 50 ms and
    // leave it to this method to put them back, even when an assertion ends them early; otherwise
    // the short waits would carry over into later tests.
    void TearDown() override {
        st.DbHandles = DbHandlesRecord{};
        db::ResetWaitBounds();
    }

    // Opens a new handle on each call, apart from those in st.DbHandles. What is read through it
    // comes from the store and not from a record a window or the fixture is positioned on.
    db::Database customers() { return db::DBEngine::Workspaces(0).OpenDatabase(data + "/customer.mdb"); }
    // Sets the fields given and no others. AnEmptyAmountCountsAsZeroInTheBalance needs this: it
    // leaves Payment out to get a row with an empty amount.
    void addRow(const std::string& table, const Fields& fields) {
        db::Database d = customers();
        db::Recordset rs = d.OpenRecordset(table, db::dbOpenTable);
        rs.AddNew();
        for (const auto& [name, value] : fields) rs.Fields(name).setValue(value);
        rs.Update();
    }
    // Adds the rental's row and leaves the stock alone, so a test that wants the item to be out
    // must see that its quantity is 0. The due date and time come back later in three forms:
    // 20-Dec-26 in the grid, 12/20/2026 and 5:00:00 PM in the turn-in window. The two blanks in
    // Reserve For must show as no reservation.
    void rent(const std::string& product, const std::string& customer) {
        addRow("Rent", {{"Product Code", product}, {"Description", "x"}, {"Customer Code", customer},
                        {"Last Name", "Smith"}, {"Date Due", rt::DateSerial(2026, 12, 20)},
                        {"Time Due", rt::TimeSerial(17, 0, 0)}, {"Reserve For", "  "}});
    }
    // True for a row of this product under any customer. Tests where the item may be rented out
    // again must look at the customer separately.
    bool rented(const std::string& product) {
        db::Database d = customers();
        db::Recordset rs = d.OpenRecordset("SELECT * FROM [Rent] WHERE [Product Code] = ?", {product});
        return !rs.Eof();
    }
    // Seeks with the register's own Product1 handle, which moves its current record. A product
    // that is not there gives 0, the same as one with no stock, so the tables below use "" for a
    // missing product and skip the check.
    Money stock(const std::string& code) {
        db::Recordset& p = st.DbHandles.Product1;
        p.Seek("=", {code});
        return p.NoMatch() ? Money() : p("Inventory Qty").toMoney();
    }
    // The window learns which view to show from DialogResult, so that is set before the window is
    // built and loaded. The check is an EXPECT because gtest's ASSERT macros cannot be used in a
    // function that returns a value; after a failed load the test goes on with the window it got.
    std::unique_ptr<layaway> view(int16_t v) {
        st.DialogExchange.DialogResult = v;
        auto w = std::make_unique<layaway>(st);
        EXPECT_TRUE(w->Form_Load());
        return w;
    }
    static std::string S(const QLabel* l) { return l->text().toStdString(); }
    // Turns protection on and asks level 60 for the four editing rights; that 60 is the number in
    // the refusal box. Call it before view(), since the tests read the grid's editing flags right
    // after the load.
    void denyEditing() {
        st.Settings.AuthLevels[AuthFunction::ProtectionOn] = 1;
        for (int16_t f : {AuthFunction::EditLayaways, AuthFunction::EditSerialNumbers, AuthFunction::EditAccount,
                          AuthFunction::EditRentals})
            st.Settings.AuthLevels[f] = 60;
    }
};

TEST_F(Views, TheAccountShowsTheBalanceAndTheAvailableCredit) {
    struct Case {
        const char* name;
        const char* code;
        const char* limit;
        const char* balance;
        const char* available;
    };
    // The balance is charges less payments: 150.00 - 25.00 = 125.00 for C1001. The credit is the
    // limit less that balance: 500 - 125 = 375, and 300 - 140 = 160 for C1002. In the last case
    // 100 - 125 is -25, which must show as $0.00.
    const Case cases[] = {
        {"the sample account", "C1001", "500", "$125.00", "(Available Credit: $375.00)"},
        {"a second account", "C1002", "300", "$140.00", "(Available Credit: $160.00)"},
        {"no rows: the whole limit", "C1009", "300", "$0.00", "(Available Credit: $300.00)"},
        {"above the limit: none, never negative", "C1001", "100", "$125.00", "(Available Credit: $0.00)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        st.CurrentCustomer.CustomerCode = c.code;
        st.CurrentCustomer.CreditLimit = *Money::parse(c.limit);
        auto w = view(LayawayView::Account);
        EXPECT_EQ(S(w->Label1), std::string("Customer Account Transactions - ") + c.code);
        EXPECT_EQ(w->windowTitle().toStdString(), kLayawayTitle);
        EXPECT_EQ(S(w->Label3), c.balance);
        EXPECT_EQ(S(w->Label4), c.available);
        // isHidden tells whether a widget was hidden explicitly, so it gives an answer here
        // although the test does not show the window. isVisible would be false for each child of a
        // window that is not on screen.
        EXPECT_FALSE(w->Label2->isHidden());
        EXPECT_FALSE(w->Label4->isHidden());
        // The date, the payment and the charge first.
        EXPECT_EQ(w->DBGrid1->columnField(0), "Transaction Date");
        EXPECT_EQ(w->DBGrid1->columnField(1), "Payment");
        EXPECT_EQ(w->DBGrid1->columnField(2), "Charge");
        EXPECT_TRUE(w->command1[1]->isHidden());
    }
    // Without cell 32 no available credit shows.
    st.Settings.Cells[SysDefCell::UseCreditLimit] = 0;
    EXPECT_TRUE(view(LayawayView::Account)->Label4->isHidden());
}

TEST_F(Views, AnEmptyAmountCountsAsZeroInTheBalance) {
    // Payment is left out, so the row holds no amount there at all. The charge must still count:
    // 125.00 + 10.00 = 135.00, and 500.00 - 135.00 leaves 365.00 of credit.
    addRow("receive", {{"Customer Code", "C1001"}, {"Transaction Date", rt::DateSerial(2026, 1, 2)},
                       {"Charge", *Money::parse("10")}});
    auto w = view(LayawayView::Account);
    EXPECT_EQ(S(w->Label3), "$135.00");
    EXPECT_EQ(S(w->Label4), "(Available Credit: $365.00)");
}

// Rows that fail to come in (here the page after the first forty) leave no balance and no credit shown as
// if the account were clear.
class RowsFailingAfterAPage : public ui::GridSource {
public:
    // The order fixes the cell numbers used in Next: cell 2 is the Charge.
    std::vector<std::string> FieldNames() override { return {"Transaction Date", "Payment", "Charge"}; }
    // The first call fills the whole page asked for with charges of 1.00, the second throws. A
    // full page tells the reader that more rows may follow, so a total has to ask again and meets
    // the error. Stopping at the first forty rows would give a believable but wrong balance of
    // $40.00.
    std::vector<ui::GridRow> Next(int count) override {
        if (served_) throw rt::RuntimeError(3262);
        served_ = true;
        std::vector<ui::GridRow> rows;
        for (int i = 0; i < count; ++i) {
            ui::GridRow r;
            r.Key = std::to_string(i);
            r.Cells.resize(3);
            r.Cells[2].kind = ui::GridValue::Kind::Number;
            r.Cells[2].number = *Money::parse("1");
            rows.push_back(r);
        }
        return rows;
    }
    // The balance is worked out by reading alone, so writing, adding and deleting do nothing here.
    ui::GridRow Write(const std::string&, int, const std::string&) override { return {}; }
    ui::GridRow Add(int, const std::string&, const std::string&) override { return {}; }
    void DeleteRow(const std::string&) override {}

private:
    // Set by the first page and not cleared again, so one object serves one page in its life. A
    // second balance test needs a new source.
    bool served_ = false;
};

TEST_F(Views, ABalanceThatCannotBeReadSaysSo) {
    auto w = view(LayawayView::Account);
    RowsFailingAfterAPage rows;
    // The window was loaded from the sample rows and so showed a good balance first. Swapping the
    // source and calling showbalance again proves that the old figures are replaced and do not
    // stay on the labels.
    w->DBGrid1->setSource(&rows);
    w->showbalance();
    EXPECT_EQ(S(w->Label3), "Could not be read");
    EXPECT_EQ(S(w->Label4), "(Available Credit: could not be read)");
    // rows is declared after w and so is destroyed before it. Without this line the grid would
    // hold a pointer to a source that no longer exists while the window is torn down.
    w->DBGrid1->setSource(nullptr);
}

// An amount typed in any form a window shows one is stored as that amount; a text that is none is refused
// with a box and the cell keeps its amount (never 0). A cell opened and left as it opened writes nothing.
TEST_F(Views, AnAmountIsReadInEveryFormItIsShownAndAnythingElseIsRefused) {
    auto w = view(LayawayView::Account);
    ui::BoundGrid& g = *w->DBGrid1;
    // The payment's row is found by its amount, so the test does not depend on the order of the
    // account's rows. The -1 stays if no row holds 25.00, and the ASSERT below then ends the test
    // before the number is used as a row.
    int paid = -1;
    for (int r = 0; r < g.loadedRows(); ++r)
        if (g.value(r, "Payment").number == *Money::parse("25")) paid = r;
    ASSERT_GE(paid, 0);
    const int col = g.columnOf("Payment");
    // Reads the store through a handle of its own, so an edit that reached the grid alone would
    // show up. The sum over all of C1001's rows equals the one edited payment because the sample's
    // 25.00 is all the customer has paid.
    const auto stored = [&] {
        db::Database d = customers();
        db::Recordset rs =
            d.OpenRecordset("SELECT SUM([Payment]) AS p FROM [receive] WHERE [Customer Code] = ?", {"C1001"});
        return rs("p").toMoney();
    };
    // Dollar sign, thousands comma, parentheses for a negative and a percent sign are all read: "(
    // 2.50)" is -2.5 and "12%" is 0.12. A comma that does not set off three digits, as in "$1,23",
    // or a blank inside the number, as in "1 234", makes the text no number.
    const struct {
        const char* typed;
        const char* amount;  // nullptr: refused, the 25.00 stays
    } cases[] = {
        {"$5.00", "5"},   {"1,234.57", "1234.57"}, {"( 2.50)", "-2.5"}, {"-1", "-1"}, {"12%", "0.12"},
        {"30", "30"},     {"abc", nullptr},        {"1 234", nullptr},  {"True", nullptr},
        {"$1,23", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Puts the cell back to 25 before each case, so a refused text has a known amount to keep
        // and no case depends on the one before it.
        ASSERT_TRUE(g.editCell(paid, col, "25"));
        if (!c.amount) {
            prompts.ExpectBox("\"" + std::string(c.typed) + "\" is not a number, so Payment was not changed.")
                .title(kLayawayTitle)
                .icon(ui::Icon::Exclamation);
        }
        EXPECT_EQ(g.editCell(paid, col, c.typed), c.amount != nullptr);
        prompts.verify();
        const Money want = *Money::parse(c.amount ? c.amount : "25");
        EXPECT_EQ(g.value(paid, "Payment").number, want);
        EXPECT_EQ(stored(), want);
        // The balance must follow the edit at once. With 5 typed it is 150 - 5 = 145.00; with "(
        // 2.50)" it is 150 + 2.50 = 152.50; after a refused text it is 125.00 as before.
        EXPECT_EQ(S(w->Label3), rt::Format(*Money::parse("150") - want, "$########0.00"));
    }
    // A blank cell is 0; a text column is not checked.
    EXPECT_TRUE(g.editCell(paid, col, " "));
    EXPECT_EQ(stored(), Money());
    EXPECT_TRUE(g.editCell(paid, g.columnOf("Reference"), "abc"));
    EXPECT_EQ(g.value(paid, "Reference").text, "abc");
}

TEST_F(Views, ACodeWithAnApostropheFindsItsRows) {
    // In SQL text an apostrophe ends a quoted literal, so a code put into the statement as it
    // stands would break the query after the O. Both views are tried, as they read different
    // tables.
    addRow("receive", {{"Customer Code", "O'NEIL"}, {"Transaction Date", rt::DateSerial(2026, 1, 2)},
                       {"Payment", Money()}, {"Charge", *Money::parse("40")}});
    addRow("layaway", {{"Customer Code", "O'NEIL"}, {"Product Code", "1001"}, {"Quantity", *Money::parse("2")},
                       {"Total", *Money::parse("17.98")}, {"Date", rt::DateSerial(2026, 3, 4)}});
    st.CurrentCustomer.CustomerCode = "O'NEIL";
    st.Station.QuantityFormat = "########0.00 ";
    auto a = view(LayawayView::Account);
    EXPECT_EQ(S(a->Label1), "Customer Account Transactions - O'NEIL");
    EXPECT_EQ(a->DBGrid1->loadedRows(), 1);
    EXPECT_EQ(S(a->Label3), "$40.00");
    auto l = view(LayawayView::Layaways);
    EXPECT_EQ(S(l->Label1), "View Customer Layaways - O'NEIL");
    ASSERT_EQ(l->DBGrid1->loadedRows(), 1);
    // columnOf gives -1 for a column the grid does not have. A customer's own view leaves the
    // Customer Code out, as the heading already names it; the Rented List keeps it, since its rows
    // belong to different customers.
    EXPECT_EQ(l->DBGrid1->columnOf("Customer Code"), -1);
    EXPECT_EQ(l->DBGrid1->cellText(0, l->DBGrid1->columnOf("Quantity")), "2.00 ");
    EXPECT_EQ(l->DBGrid1->cellText(0, l->DBGrid1->columnOf("Total")), "$17.98");
    EXPECT_EQ(l->DBGrid1->cellText(0, l->DBGrid1->columnOf("Date")), "04-Mar-26");
    EXPECT_FALSE(l->command1[1]->isHidden());
}

TEST_F(Views, WithoutTheEditRightTheGridIsReadOnlyAndBothDeletesAreRefused) {
    denyEditing();
    addRow("layaway", {{"Customer Code", "C1001"}, {"Product Code", "1001"}, {"Quantity", *Money::parse("1")}});
    auto w = view(LayawayView::Layaways);
    EXPECT_FALSE(w->DBGrid1->allowUpdate());
    EXPECT_FALSE(w->DBGrid1->allowAddNew());
    w->DBGrid1->setCurrentRow(0);
    // 0 is Delete Current Row and 1 is Delete All. The refusal is the one box expected for each,
    // so the right is checked before any question about deleting is asked.
    for (int index : {0, 1}) {
        prompts.ExpectBox("Required Authorization Level = 60").title("Access Denied").icon(ui::Icon::Critical);
        w->command1_Click(index);
        prompts.verify();
    }
    EXPECT_EQ(w->DBGrid1->loadedRows(), 1);
    // With the right: both allowed; Delete All empties the customer's layaways.
    st.Settings.AuthLevels[AuthFunction::ProtectionOn] = 0;
    addRow("layaway", {{"Customer Code", "C1001"}, {"Product Code", "1002"}, {"Quantity", *Money::parse("1")}});
    // A layaway of another customer for the same product as one of C1001's. It must outlast the
    // Delete All, which goes by customer and not by product.
    addRow("layaway", {{"Customer Code", "C1002"}, {"Product Code", "1002"}, {"Quantity", *Money::parse("1")}});
    auto r = view(LayawayView::Layaways);
    EXPECT_TRUE(r->DBGrid1->allowUpdate());
    EXPECT_TRUE(r->DBGrid1->allowAddNew());
    prompts.ExpectBox("Are you sure you want to DELETE all layaways for this customer?")
        .title(kLayawayTitle)
        .icon(ui::Icon::Question)
        .buttons(ui::vbYesNoCancel)
        .answer(ui::vbYes);
    // F6 is the key for Delete All. The handler takes the key code by reference and sets it to 0
    // once it has dealt with the key, which is why the test passes a variable and looks at it
    // afterwards.
    int f6 = ui::vbKeyF6;
    r->Form_KeyDown(f6, 0);
    EXPECT_EQ(f6, 0);
    EXPECT_EQ(r->DBGrid1->loadedRows(), 0);
    db::Database d = customers();
    db::Recordset left = d.OpenRecordset("SELECT * FROM [layaway]", db::dbOpenSnapshot);
    // With no row left there would be no current record to read, so the test stops here instead of
    // failing inside the field access.
    ASSERT_FALSE(left.Eof());
    EXPECT_EQ(left("Customer Code").toText(), "C1002");
}

TEST_F(Views, TheSerialNumbersAndTheRentedListHaveNoDeleteAll) {
    rent("R1", "C1001");
    for (int16_t v : {LayawayView::SerialNumbers, LayawayView::RentedList}) {
        SCOPED_TRACE(v);
        auto w = view(v);
        EXPECT_TRUE(w->command1[1]->isHidden());
        int f6 = ui::vbKeyF6;
        // In views without Delete All the key is still used up, set to 0, but no box is queued, as
        // none may come: the hidden button's work must not be reachable through its key.
        w->Form_KeyDown(f6, 0);  // no question
        EXPECT_EQ(f6, 0);
        EXPECT_EQ(S(w->Label1), v == LayawayView::RentedList ? "Rented List" : "Serial Numbers");
        EXPECT_EQ(w->MenuBar->isHidden(), v != LayawayView::RentedList);
    }
    auto w = view(LayawayView::RentedList);
    EXPECT_TRUE(w->sorter[1]->isChecked());
    EXPECT_EQ(w->command1[0]->text().toStdString(), "Record Item Turn-In");
    EXPECT_EQ(w->DBGrid1->cellText(0, w->DBGrid1->columnOf("Date Due")), "20-Dec-26");
    // The sort choices work as one group: picking 3 clears the check that was on 1 at the start.
    // The row count shows that the list still has its row after the change of order.
    w->sorter_Click(3);
    EXPECT_TRUE(w->sorter[3]->isChecked());
    EXPECT_FALSE(w->sorter[1]->isChecked());
    EXPECT_EQ(w->DBGrid1->loadedRows(), 1);
}

TEST_F(Views, ATurnInPutsARentalBackAndDeletesTheRow) {
    struct Case {
        const char* name;
        const char* code;
        const char* stockAfter;  // "" when there is no such product
    };
    // R2 goes from 5 to 1, because a rental item counts as one piece. GONE has no product record,
    // yet its rental must still be cleared from the list. 1001 is of another type, so its row goes
    // and its stock of 24 stays.
    const Case cases[] = {
        {"a rental: 1 whatever it held", "R2", "1"},
        {"a product not in the table", "GONE", ""},
        {"not a rental: unchanged", "1001", "24"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rent(c.code, "C1001");
        auto w = view(LayawayView::CustomerRented);
        EXPECT_EQ(S(w->Label1), "Current Customer Rented List - C1001");
        EXPECT_EQ(w->DBGrid1->columnOf("Customer Code"), -1);
        ASSERT_EQ(w->DBGrid1->loadedRows(), 1);
        w->DBGrid1->setCurrentRow(0);
        prompts.ExpectBox("Turn-In of this item will DELETE the current row.  Continue Anyway?")
            .title(kLayawayTitle)
            .icon(ui::Icon::Question)
            .buttons(ui::vbYesNoCancel)
            .answer(ui::vbYes);
        int f5 = ui::vbKeyF5;
        // F5 does the same as a click on the first button, which other tests use. Each case ends
        // with the customer's rental deleted, so the next one again finds exactly one row in the
        // view.
        w->Form_KeyDown(f5, 0);
        prompts.verify();
        EXPECT_FALSE(rented(c.code));
        EXPECT_EQ(w->DBGrid1->loadedRows(), 0);
        if (*c.stockAfter) {
            EXPECT_EQ(stock(c.code), *Money::parse(c.stockAfter));
        }
    }
}

TEST_F(Views, ATurnInCancelledWhileAnotherStationHoldsTheStoreKeepsTheRow) {
    rt::ScopedWaitHook quiet([](int64_t) {});
    // Short bounds let the wait for the held store give up after 50 ms, so the box comes quickly.
    db::SetWaitBounds(std::chrono::milliseconds(50), std::chrono::milliseconds(50));
    rent("R1", "C1001");
    auto w = view(LayawayView::RentedList);
    w->DBGrid1->setCurrentRow(0);
    testsupport::Child other("customer_store_writer", {data + "/customer.mdb"});
    // The child reports "held" when it has the lock. The test must wait for that line: a turn-in
    // started earlier could get through before the store is held.
    ASSERT_EQ(other.readLine(), "held");
    prompts.ExpectBox("Turn-In of this item will DELETE the current row.  Continue Anyway?").answer(ui::vbYes);
    // The turn-in is one transaction: the lock is met as it begins.
    prompts.ExpectBox("Couldn't update; currently locked by user 'Admin' on machine 'another station'.  (inventoryturnin)")
        .title(kLayawayTitle)
        .buttons(ui::vbRetryCancel)
        .answer(ui::vbCancel);
    w->command1_Click(0);
    prompts.verify();
    // The child lets go and must have ended before the store is read. Then the row, the grid and
    // the stock of 0 must all be as they were: the stock may not be raised for a rental that is
    // still open.
    other.writeLine("go");
    EXPECT_EQ(other.wait(), 0);
    EXPECT_TRUE(rented("R1"));
    EXPECT_EQ(w->DBGrid1->loadedRows(), 1);
    EXPECT_EQ(stock("R1"), Money());
    // Again, with the store free: done.
    prompts.ExpectBox("Turn-In of this item will DELETE the current row.  Continue Anyway?").answer(ui::vbYes);
    // The same window with the same current row is used again, so a cancelled turn-in leaves the
    // view ready for another try.
    w->command1_Click(0);
    EXPECT_FALSE(rented("R1"));
    EXPECT_EQ(stock("R1"), *Money::parse("1"));
}

// The row a view shows was turned in at another station meanwhile (and the item perhaps rented out again
// to another customer): the turn-in is told and changes nothing, neither the stock nor the other rental,
// and the rows are read again. A layaway row another station deleted or changed is told the same way.
TEST_F(Views, ARowTurnedInOrDeletedAtAnotherStationIsToldAndNothingElseChanges) {
    struct Case {
        const char* name;
        bool rentedAgain;  // to C1002, after the turn-in elsewhere
    };
    for (const Case& c : {Case{"turned in", false}, Case{"turned in and rented again", true}}) {
        SCOPED_TRACE(c.name);
        rent("R1", "C1001");
        auto w = view(LayawayView::RentedList);
        ASSERT_EQ(w->DBGrid1->loadedRows(), 1);
        w->DBGrid1->setCurrentRow(0);
        {
            // The block closes this handle before the turn-in starts. The grid still shows the
            // deleted row, which is the state under test.
            db::Database d = customers();
            d.Execute("DELETE FROM [Rent] WHERE [Product Code] = 'R1'");
        }
        // The new row has the same product code but another customer. A turn-in that looked for
        // the product code alone would find it and end the rental of C1002.
        if (c.rentedAgain) rent("R1", "C1002");
        prompts.ExpectBox("Turn-In of this item will DELETE the current row.  Continue Anyway?").answer(ui::vbYes);
        prompts.ExpectBox("R1 was turned in at another station.").title(kLayawayTitle).icon(ui::Icon::Exclamation);
        w->command1_Click(0);
        prompts.verify();
        EXPECT_EQ(rented("R1"), c.rentedAgain);
        EXPECT_EQ(stock("R1"), Money());
        EXPECT_EQ(w->DBGrid1->loadedRows(), c.rentedAgain ? 1 : 0);
        if (c.rentedAgain) {
            EXPECT_EQ(w->DBGrid1->value(0, "Customer Code").text, "C1002");
        }
        db::Database d = customers();
        // Clears the rental to C1002 that the second case leaves behind.
        d.Execute("DELETE FROM [Rent]");
    }
    addRow("layaway", {{"Customer Code", "C1001"}, {"Product Code", "1001"}, {"Quantity", *Money::parse("1")}});
    auto w = view(LayawayView::Layaways);
    ASSERT_EQ(w->DBGrid1->loadedRows(), 1);
    w->DBGrid1->setCurrentRow(0);
    {
        db::Database d = customers();
        // The row still exists, with a quantity of 2 where the grid shows 1. The delete must
        // compare what the row holds and not merely find it; afterwards the grid shows the 2,
        // which proves the rows were read again.
        d.Execute("UPDATE [layaway] SET [Quantity] = 2 WHERE [Customer Code] = 'C1001'");
    }
    prompts.ExpectBox("Are you sure you want to DELETE the current row?").answer(ui::vbYes);
    prompts.ExpectBox(kRowChanged).title(kLayawayTitle).icon(ui::Icon::Critical);
    w->command1_Click(0);
    prompts.verify();
    ASSERT_EQ(w->DBGrid1->loadedRows(), 1);
    EXPECT_EQ(w->DBGrid1->value(0, "Quantity").number, *Money::parse("2"));
}

// Delete All Layaways with one of the rows changed or deleted at another station since the view read them:
// every row is kept (none deleted before it either), told, and the rows read again.
TEST_F(Views, DeleteAllWithARowChangedAtAnotherStationDeletesNoneAndTellsIt) {
    const char* const changes[] = {"UPDATE [layaway] SET [Quantity] = 5 WHERE [Product Code] = '1002'",
                                   "DELETE FROM [layaway] WHERE [Product Code] = '1002'"};
    for (const char* change : changes) {
        SCOPED_TRACE(change);
        // The case before leaves its rows in place, as nothing may be deleted, so the table is
        // emptied to get three known rows.
        customers().Execute("DELETE FROM [layaway]");
        for (const char* code : {"1001", "1002", "1003"})
            addRow("layaway", {{"Customer Code", "C1001"}, {"Product Code", code}, {"Quantity", *Money::parse("1")}});
        auto w = view(LayawayView::Layaways);
        ASSERT_EQ(w->DBGrid1->loadedRows(), 3);
        customers().Execute(change);
        prompts.ExpectBox("Are you sure you want to DELETE all layaways for this customer?").answer(ui::vbYes);
        prompts.ExpectBox(kRowChanged).title(kLayawayTitle).icon(ui::Icon::Critical);
        w->command1_Click(1);
        prompts.verify();
        db::Database d = customers();
        // Counts the two rows the other station did not touch. 1001 was added before 1002, so a
        // Delete All that went row by row without undoing its work could already have removed it,
        // and the count would be 1.
        db::Recordset left = d.OpenRecordset("SELECT * FROM [layaway] WHERE [Product Code] <> '1002'");
        int kept = 0;
        for (; !left.Eof(); left.MoveNext()) ++kept;
        EXPECT_EQ(kept, 2);
        EXPECT_EQ(w->DBGrid1->loadedRows(), std::string(change).starts_with("UPDATE") ? 3 : 2);
    }
}

// Delete Current Row in the customer's account and in the serial numbers, on a row another station
// changed after the grid showed it: the row stays as that station left it, and the box says why.
TEST_F(Views, ARowOfTheAccountOrTheSerialNumbersChangedAtAnotherStationIsNotDeleted) {
    {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(data + "/serialno.mdb");
        d.Execute("INSERT INTO [serialno] ([Serial Number], [Customer Code], [Quantity]) VALUES ('SN-0001', 'C1001', 1)");
    }
    struct Case {
        const char* name;
        int16_t view;
        const char* file;
        const char* change;
        // A count of 1 proves two things at once: the row was not deleted, and the other station's
        // value was not written over. Either would give 0.
        const char* count;  // the rows left that hold the change
    };
    const Case cases[] = {
        {"account", LayawayView::Account, "/customer.mdb",
         "UPDATE [Receive] SET [Charge] = 151 WHERE [Customer Code] = 'C1001' AND [Charge] = 150",
         "SELECT Count(*) FROM [Receive] WHERE [Customer Code] = 'C1001' AND [Charge] = 151"},
        {"serial numbers", LayawayView::SerialNumbers, "/serialno.mdb",
         "UPDATE [serialno] SET [Quantity] = 2 WHERE [Serial Number] = 'SN-0001'",
         "SELECT Count(*) FROM [serialno] WHERE [Serial Number] = 'SN-0001' AND [Quantity] = 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = view(c.view);
        ASSERT_GT(w->DBGrid1->loadedRows(), 0);
        // The account case relies on the charge of 150.00 being in the first row, since that is
        // the row the statement changes. If another row came first, the delete would go through
        // without the expected box.
        w->DBGrid1->setCurrentRow(0);
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(data + c.file);
        // dbFailOnError turns a failed update into an error here. Otherwise the row might stay
        // unchanged and the test would go wrong later, at the boxes, where the cause is hard to
        // see.
        d.Execute(c.change, db::dbFailOnError);
        prompts.ExpectBox("Are you sure you want to DELETE the current row?").answer(ui::vbYes);
        prompts.ExpectBox(kRowChanged).title(kLayawayTitle).icon(ui::Icon::Critical);
        w->command1_Click(0);
        prompts.verify();
        db::Recordset rs = d.OpenRecordset(c.count, db::dbOpenSnapshot);
        EXPECT_EQ(rs.Fields(0).Value().toInt64(), 1);
    }
}

// The same rental with a field changed at another station while the view showed it (a reservation made,
// the due date moved, a name corrected): the turn-in is told and changes nothing; the rows are read again
// and a second turn-in, of the row as it stands, is done.
TEST_F(Views, ARentalChangedAtAnotherStationIsToldAndNotTurnedIn) {
    // Each statement changes one field and leaves product and customer as they were, so the row
    // can still be found. The turn-in therefore has to compare the other fields too, among them
    // First Name, which rent() does not fill.
    const char* const changes[] = {"UPDATE [Rent] SET [Reserve For] = 'Baker' WHERE [Product Code] = 'R1'",
                                   "UPDATE [Rent] SET [Date Due] = [Date Due] + 1 WHERE [Product Code] = 'R1'",
                                   "UPDATE [Rent] SET [First Name] = 'Janet' WHERE [Product Code] = 'R1'"};
    for (const char* change : changes) {
        SCOPED_TRACE(change);
        rent("R1", "C1001");
        auto w = view(LayawayView::CustomerRented);
        ASSERT_EQ(w->DBGrid1->loadedRows(), 1);
        w->DBGrid1->setCurrentRow(0);
        customers().Execute(change);
        prompts.ExpectBox("Turn-In of this item will DELETE the current row.  Continue Anyway?").answer(ui::vbYes);
        prompts.ExpectBox("The rental of R1 was changed at another station.  It was not turned in; look at it again "
                          "before turning it in.")
            .title(kLayawayTitle)
            .icon(ui::Icon::Exclamation);
        w->command1_Click(0);
        prompts.verify();
        EXPECT_TRUE(rented("R1"));
        EXPECT_EQ(stock("R1"), Money());
        ASSERT_EQ(w->DBGrid1->loadedRows(), 1);
        // The rows were read again after the refusal, so the row is chosen anew. This time the
        // grid holds the row as the store does, and the same click goes through.
        w->DBGrid1->setCurrentRow(0);
        prompts.ExpectBox("Turn-In of this item will DELETE the current row.  Continue Anyway?").answer(ui::vbYes);
        w->command1_Click(0);
        prompts.verify();
        EXPECT_FALSE(rented("R1"));
        EXPECT_EQ(stock("R1"), *Money::parse("1"));
        db::Database p = db::DBEngine::Workspaces(0).OpenDatabase(data + "/products.mdb");
        // The finished turn-in raised the stock to 1. It goes back to 0 because the next case
        // checks that a refused turn-in leaves it at 0.
        p.Execute("UPDATE [product1] SET [Inventory Qty] = 0 WHERE [Product Code] = 'R1'");
    }
}

TEST_F(Views, AViewThatCannotBeOpenedShowsTheErrorAndNoWindow) {
    // The path changes after SetUp has opened the store, so the failure comes from the view
    // opening its file. The window is built by hand here because view() expects the load to
    // succeed.
    st.Station.DataPath = data + "/nowhere/";
    st.DialogExchange.DialogResult = LayawayView::SerialNumbers;
    layaway w(st);
    prompts.ExpectBox().title(kLayawayTitle).icon(ui::Icon::Critical);
    EXPECT_FALSE(w.Form_Load());
    prompts.verify();
}

// ---- the turn-in window's procedure ----

TEST_F(Views, RentalTurnInShowsTheOutcomeAndTheRentalsCustomer) {
    struct Case {
        const char* name;
        const char* code;
        const char* status;
        bool hasRow;
        const char* stockAfter;
    };
    // The status follows the product and the customer follows the rental's row, independently of
    // each other. R2 has 5 in stock and so was not out, yet its row is cleared, its customer shown
    // and its stock set to 1. The unknown code also loses its row. The small "r1" must be found as
    // R1.
    const Case cases[] = {
        {"out and back", "r1", "Turn-In Recorded.", true, "1"},
        {"in stock: not rented out, still 1", "R2", "Item Was Not Rented Out!", true, "1"},
        {"unknown", "NOPE", "Item is Not In Database.", true, ""},
        {"not a rental", "1001", "Not a Rental-Type Item.", false, "24"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.hasRow) rent(rt::UCase(c.code), "C1001");
        const TurnInLines lines = RentalTurnIn(st, c.code);
        EXPECT_EQ(lines.product, rt::UCase(c.code));
        EXPECT_EQ(lines.status, c.status);
        EXPECT_EQ(lines.customer, c.hasRow ? "C1001" : "");
        EXPECT_EQ(lines.reservedFor, "");
        EXPECT_FALSE(lines.keepCode);
        EXPECT_FALSE(rented(rt::UCase(c.code)));
        if (*c.stockAfter) {
            EXPECT_EQ(stock(rt::UCase(c.code)), *Money::parse(c.stockAfter));
        }
    }
}

TEST_F(Views, ARentalTurnInWhoseStockStepFailedShowsNoStatusAndKeepsTheRow) {
    rt::ScopedWaitHook quiet([](int64_t) {});
    db::SetWaitBounds(std::chrono::milliseconds(50), std::chrono::milliseconds(50));
    rent("R1", "C1001");
    // A previous item's customer in slot 251 never shows for this one.
    st.SaleLine.ProductCode[kScratchLine] = "C9999";
    testsupport::Child other("customer_store_writer", {data + "/customer.mdb"});
    ASSERT_EQ(other.readLine(), "held");
    // The stock and the row are one transaction: the lock is met as it begins.
    prompts.ExpectBox("Couldn't update; currently locked by user 'Admin' on machine 'another station'.  (getproductrent)")
        .buttons(ui::vbRetryCancel)
        .answer(ui::vbCancel);
    // RentalTurnIn asks no question first, so the lock's box is the only one expected. After
    // Cancel the lines are empty and keepCode is true, as the turn-in is still to be done; when it
    // is settled, as in the test above, keepCode is false.
    const TurnInLines lines = RentalTurnIn(st, "R1");
    other.writeLine("go");
    EXPECT_EQ(other.wait(), 0);
    EXPECT_EQ(lines.status, "");
    EXPECT_EQ(lines.customer, "");
    EXPECT_TRUE(lines.keepCode);
    EXPECT_TRUE(rented("R1"));
    EXPECT_EQ(stock("R1"), Money());
}

// A turn-in whose save the server did not tell about (3720; the server saved it): the stock and the
// rental's row went together. The register started again and the same item entered: the server is asked
// first, the cashier told that this turn-in was saved, and the window shows it recorded, never "Item Was
// Not Rented Out!" from its own stock; nothing is written twice and nothing is left to ask. An item rented
// out again since (at another station) is another rental: told, and turned in now.
TEST_F(Views, ATurnInWhoseSaveIsNotKnownIsAskedAboutWhenTheItemIsEnteredAgain) {
    // The broken connection at the commit can happen only with a store on a server, so with any
    // other store the test is skipped and not failed.
    if (!testsupport::OnServerStore()) GTEST_SKIP() << "a store on a server";
    struct Case {
        const char* name;
        bool rentedAgain;
        const char* told;
        const char* customer;
    };
    const Case cases[] = {
        {"the same rental", false,
         "The server saved the turn-in of R1 when the connection to it broke. It is not made again.", ""},
        {"rented out again since", true,
         "The server saved the turn-in of R1 when the connection to it broke. R1 was rented out again since: that "
         "rental is turned in now.",
         "C1002"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rent("R1", "C1001");
        {
            // The cut lasts as long as this block, so it hits the first turn-in alone. The second
            // one, after the block, can reach the server and ask.
            testsupport::CommitUnasked cut;
            prompts.ExpectBox().title(kLayawayTitle);  // not known (3720)
            const TurnInLines lines = RentalTurnIn(st, "R1");
            prompts.verify();
            EXPECT_EQ(lines.status, "");
            EXPECT_TRUE(lines.keepCode);
        }
        EXPECT_NE(prompts.shown().back().text.find("whether the server saved them is not known"), std::string::npos)
            << prompts.shown().back().text;
        EXPECT_FALSE(rented("R1"));  // the server had both
        EXPECT_EQ(stock("R1"), *Money::parse("1"));
        if (c.rentedAgain) {
            rent("R1", "C1002");
            db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(data + "/products.mdb");
            // rent() does not change the stock, which the saved turn-in set to 1. It must be 0 for
            // the item to be out again, or the second turn-in would find it in stock.
            d.Execute("UPDATE [Product1] SET [Inventory Qty] = 0 WHERE [Product Code] = 'R1'");
        }

        RegisterState again;  // the register started again on the same station
        // Only the station's own settings are carried over. Whatever the new state knows of the
        // doubtful save must come from what was stored outside the old one.
        again.Station = st.Station;
        again.StationSettings = st.StationSettings;
        prompts.ExpectBox(c.told).title(kLayawayTitle).buttons(ui::vbOKOnly);
        const TurnInLines lines = RentalTurnIn(again, "R1");
        prompts.verify();
        EXPECT_EQ(lines.status, "Turn-In Recorded.");
        // For the same rental the row is already gone, so there is no customer to show, though the
        // status says recorded. Rented out again, the new row is the one turned in, and its
        // customer C1002 shows.
        EXPECT_EQ(lines.customer, c.customer);
        EXPECT_FALSE(lines.keepCode);
        EXPECT_FALSE(rented("R1"));
        EXPECT_EQ(stock("R1"), *Money::parse("1"));
        EXPECT_EQ(testsupport::ReadBytes(data + "/doubts.tvy"), "\r\n");
        // Entered once more, it is a turn-in of its own: the item is in stock.
        EXPECT_EQ(RentalTurnIn(again, "R1").status, "Item Was Not Rented Out!");
        // TearDown drops the handles of st and not those of this second state, so they are let go
        // here.
        again.DbHandles = DbHandlesRecord{};
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(data + "/products.mdb");
        // Back to 0 for the next case. With a 1 left over, the check that the server saved the
        // stock would pass without proving it.
        d.Execute("UPDATE [Product1] SET [Inventory Qty] = 0 WHERE [Product Code] = 'R1'");
    }
}

// The same from the rented list: the turn-in done again after its save was not known is told as saved,
// never as turned in at another station, and the rows are read again.
TEST_F(Views, AViewsTurnInWhoseSaveIsNotKnownIsToldAsSavedWhenDoneAgain) {
    if (!testsupport::OnServerStore()) GTEST_SKIP() << "a store on a server";
    rent("R1", "C1001");
    auto w = view(LayawayView::RentedList);
    ASSERT_EQ(w->DBGrid1->loadedRows(), 1);
    w->DBGrid1->setCurrentRow(0);
    {
        testsupport::CommitUnasked cut;
        prompts.ExpectBox("Turn-In of this item will DELETE the current row.  Continue Anyway?").answer(ui::vbYes);
        prompts.ExpectBox().title(kLayawayTitle);  // not known (3720)
        w->command1_Click(0);
        prompts.verify();
    }
    EXPECT_FALSE(rented("R1"));
    // While the outcome is unknown the grid is not read again, so the row can be chosen and turned
    // in once more. That second try is what gets the answer from the server.
    EXPECT_EQ(w->DBGrid1->loadedRows(), 1);  // as it was shown
    w->DBGrid1->setCurrentRow(0);
    prompts.ExpectBox("Turn-In of this item will DELETE the current row.  Continue Anyway?").answer(ui::vbYes);
    prompts.ExpectBox("The server saved the turn-in of R1 when the connection to it broke. It is not made again.")
        .title(kLayawayTitle)
        .buttons(ui::vbOKOnly);
    w->command1_Click(0);
    prompts.verify();
    EXPECT_EQ(w->DBGrid1->loadedRows(), 0);
    EXPECT_EQ(stock("R1"), *Money::parse("1"));
}

TEST_F(Views, TheTurnInWindowShowsTheLinesAndWaitsForTheNextCode) {
    rent("R1", "C1001");
    // The order of the two builds matters, as R1 is rented out once, before the loop. The touch
    // build turns it in; the keyboard build then finds it in stock with no rental row, so its
    // status differs and its customer, date and time are empty.
    for (RegisterBuild build : {RegisterBuild::Touch, RegisterBuild::Keyboard}) {
        st.Build = build;
        Rentin w(st);
        w.Form_Load();
        EXPECT_EQ(w.windowTitle().toStdString(), "Rental Turn-In");
        EXPECT_EQ(w.Letters1[0] != nullptr, build == RegisterBuild::Touch);
        w.Text1->setText("   ");
        int enter = 13;
        w.Text1_KeyPress(enter);  // blanks: nothing
        EXPECT_EQ(enter, 0);
        EXPECT_EQ(w.Label2[0]->text().toStdString(), "");
        w.Text1->setText(" r1 ");
        w.vaBtn3_Click();
        // The labels hold, in order, the product, status, customer, due date, due time and
        // reservation. The code typed as " r1 " must lose its blanks and come out as R1.
        const char* expected[6] = {"R1", build == RegisterBuild::Touch ? "Turn-In Recorded." : "Item Was Not Rented Out!",
                                   build == RegisterBuild::Touch ? "C1001" : "", build == RegisterBuild::Touch ? "12/20/2026" : "",
                                   build == RegisterBuild::Touch ? "5:00:00 PM" : "", ""};
        for (size_t i = 0; i < 6; ++i) EXPECT_EQ(w.Label2[i]->text().toStdString(), expected[i]) << i;
        EXPECT_EQ(w.Text1->text().toStdString(), "");
        w.Text1->setText("X");
        // In this window F5 empties the code box, while in the rented views the same key turns the
        // current row in.
        int f5 = ui::vbKeyF5;
        w.Text1_KeyDown(f5, 0);
        EXPECT_EQ(w.Text1->text().toStdString(), "");
    }
}

}  // namespace
