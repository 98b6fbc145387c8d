// UpdateDueIn and UpdateInventory: the due-in quantities of an order, and receiving it into stock with
// its costs, all of it or none of it.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>

#include "common/enums.h"
#include "common/filenames.h"
#include "office/purchasing/receiving.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/errors.h"
#include "tests/office/purchasing/po_fixture.h"
#include "tests/support/commit_unasked.h"
#include "tests/support/other_station.h"
#include "tests/support/server_store.h"
#include "tests/support/store_holder.h"

// Entry point of the child process that takes the store's write lock on the data folder in
// args[0]. ReceivingLocked starts it by this name, so the name here and in the Hold calls must
// match.
POS_TEST_CHILD(receiving_store_holder) { return testsupport::HoldStoreWriteLock(args.at(0)); }

namespace {

using Row = std::map<std::string, std::string>;
// A default Variant, stored as Null, for products whose due-in or stock quantity was never filled
// in.
const db::Variant kNull;
// The parse result is dereferenced without a check, so the text must be a valid amount.
db::Variant ReceivingM(const char* text) { return db::Variant(*Money::parse(text)); }

// Tests seed products with stock() and order lines with lines(), run a receipt through receive(),
// then read back with product() and order(). The helpers open and close their own database, so
// what they read comes from the store and not from a handle the receipt used.
class ReceivingTest : public PurchasingTest {
protected:
    // Filled by position: code, due in, then stock on hand. The two costs default to 1.00 for
    // tests that do not look at them.
    struct Stock {
        std::string code;
        db::Variant dueIn, inventory, current = ReceivingM("1.00"), average = ReceivingM("1.00");
    };
    // Filled by position: order number, product code, ordered, then received. Ordered and received
    // often differ in the tests, so swapping them changes the results.
    struct Line {
        std::string number, code;
        db::Variant ordered, received, cost = ReceivingM("1.00");
    };
    void stock(const std::vector<Stock>& list) const {
        db::Database d = open("products.mdb");
        for (const Stock& s : list)
            d.Execute("INSERT INTO [product1] ([Product Code], [Description One], [Due In], [Inventory Qty], "
                      "[Current Cost], [Average Cost]) VALUES (?, 'Item', ?, ?, ?, ?)",
                      {db::Variant(s.code), s.dueIn, s.inventory, s.current, s.average}, db::dbFailOnError);
        d.Close();
    }
    void lines(const std::vector<Line>& list) const {
        db::Database d = open("PO.mdb");
        for (const Line& l : list)
            d.Execute("INSERT INTO [PO] ([PO Number], [Product Code], [Quantity Ordered], [Quantity Received], "
                      "[Cost Per Item]) VALUES (?, ?, ?, ?, ?)",
                      {db::Variant(l.number), db::Variant(l.code), l.ordered, l.received, l.cost}, db::dbFailOnError);
        d.Close();
    }
    // The code is pasted into the SQL text, so it must hold no apostrophe. A missing product gives
    // an empty row, on which at() throws and fails the test instead of comparing blanks.
    Row product(const std::string& code) const {
        db::Database d = open("products.mdb");
        auto rows = testsupport::TableRows(d, "SELECT * FROM [product1] WHERE [Product Code] = '" + code + "'",
                                           {"Due In", "Inventory Qty", "Current Cost", "Average Cost"});
        d.Close();
        return rows.empty() ? Row{} : rows[0];
    }
    std::vector<Row> order() const {
        return poRows({"PO Number", "Product Code", "Quantity Ordered", "Quantity Received"});
    }
    // UpdateInventory takes its order and choices from FormArgs. DueInMode 1 keeps the rest of a
    // line on back order, 0 closes the whole order. CostMode 1 updates the product costs, 0 leaves
    // them.
    office::ReceiptResult receive(const std::string& number, int dueInMode, int costMode = 0) {
        st.FormArgs.PONumber = number;
        st.FormArgs.DueInMode = static_cast<int16_t>(dueInMode);
        st.FormArgs.CostMode = static_cast<int16_t>(costMode);
        return office::UpdateInventory(st);
    }
    // Goes to the SQLite file directly, because the products and the orders are tables of one
    // store.db. A failed ASSERT here leaves this helper only; the calling test runs on.
    void trigger(const std::string& sql) const {
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open((data + "/store.db").c_str(), &h), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(h, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(h);
    }
};

TEST_F(ReceivingTest, DueInAddsOrReplacesEachProductOnItsOwn) {
    struct Case {
        int mode;
        std::string p1, p2, p3;
    };
    // Mode 0 adds to Due In: P1 is 4 + 6 = 10, P2 is Null taken as 0 plus 6, P3 is 0 + 2 + 3 = 5.
    // Mode 1 replaces it: 6, 6, and for P3 the 3 of its last line.
    for (const Case& c : {Case{0, "10", "6", "5"}, Case{1, "6", "6", "3"}}) {
        SCOPED_TRACE(c.mode);
        // The mode serves as the order number and as the ending of the product codes, so the
        // second pass does not touch the rows of the first.
        const std::string k = std::to_string(c.mode);
        stock({{"P1" + k, ReceivingM("4"), ReceivingM("0")}, {"P2" + k, kNull, ReceivingM("0")}, {"P3" + k, ReceivingM("0"), ReceivingM("0")}});
        // P3 is on two lines: both are added, or the last one stays.
        lines({{k, "P1" + k, ReceivingM("6"), ReceivingM("6")}, {k, "P2" + k, ReceivingM("6"), ReceivingM("6")}, {k, "P3" + k, ReceivingM("2"), ReceivingM("2")},
               {k, "X9", ReceivingM("7"), ReceivingM("7")}, {k, "P3" + k, ReceivingM("3"), ReceivingM("3")}, {"B", "P1" + k, ReceivingM("50"), ReceivingM("50")}});
        st.FormArgs.ModeWord = static_cast<int16_t>(c.mode);
        const office::DueInResult r = office::UpdateDueIn(st, k);
        EXPECT_TRUE(r.succeeded);
        // Lines are counted, not products: five lines less the unknown X9 make 4, with P3 counted
        // twice.
        EXPECT_EQ(r.itemsupdated, 4);  // the unknown product is not counted
        EXPECT_EQ(product("P1" + k).at("Due In"), c.p1);
        EXPECT_EQ(product("P2" + k).at("Due In"), c.p2);
        EXPECT_EQ(product("P3" + k).at("Due In"), c.p3);
        EXPECT_EQ(prompts.pending(), 0u);
    }
}

// With back orders the received quantity comes off Due In and off the line's ordered quantity, and
// goes onto the stock. A line with nothing left to come is deleted.
TEST_F(ReceivingTest, BackOrderedReceiptsCutTheLinesDownOrDeleteThem) {
    stock({{"P1", ReceivingM("10"), ReceivingM("20")}, {"P2", ReceivingM("3"), ReceivingM("1")}, {"P3", ReceivingM("8"), ReceivingM("5")}, {"P4", ReceivingM("2"), kNull}});
    lines({{"A", "P1", ReceivingM("10"), ReceivingM("4")},
           {"A", "P2", ReceivingM("5"), ReceivingM("7")},
           {"A", "P3", ReceivingM("8"), ReceivingM("0")},  // the received quantity zeroed
           {"A", "X9", ReceivingM("2"), ReceivingM("2")},  // no such product
           {"A", "P4", ReceivingM("1"), ReceivingM("1")},  // an empty stock receives as 0
           {"B", "P1", ReceivingM("9"), ReceivingM("9")}});
    const office::ReceiptResult r = receive("A", 1);
    EXPECT_TRUE(r.succeeded);
    // P1 to P4 count, P3 included although nothing of it was received. X9 has no product to update
    // and does not count.
    EXPECT_EQ(r.itemsupdated, 4);
    // P1 received 4 of 10: due in 10 - 4 = 6, stock 20 + 4 = 24, and the line keeps 6.
    EXPECT_EQ(product("P1").at("Due In"), "6");
    EXPECT_EQ(product("P1").at("Inventory Qty"), "24");
    // P2 received 7 where 5 were ordered and 3 were due in. Due In stops at 0 instead of going to
    // -4, the stock takes the full 7 (1 + 7 = 8), and the line goes.
    EXPECT_EQ(product("P2").at("Due In"), "0");
    EXPECT_EQ(product("P2").at("Inventory Qty"), "8");
    EXPECT_EQ(product("P3").at("Due In"), "8");
    EXPECT_EQ(product("P3").at("Inventory Qty"), "5");
    EXPECT_EQ(product("P4").at("Due In"), "1");
    EXPECT_EQ(product("P4").at("Inventory Qty"), "1");
    // The lines that stay have their received quantity set to what is still ordered, ready for the
    // next receipt: P1 goes from 4 to 6, P3 from 0 to 8. X9 and order B are as they were.
    EXPECT_EQ(order(), (std::vector<Row>{
                           {{"PO Number", "A"}, {"Product Code", "P1"}, {"Quantity Ordered", "6"}, {"Quantity Received", "6"}},
                           {{"PO Number", "A"}, {"Product Code", "P3"}, {"Quantity Ordered", "8"}, {"Quantity Received", "8"}},
                           {{"PO Number", "A"}, {"Product Code", "X9"}, {"Quantity Ordered", "2"}, {"Quantity Received", "2"}},
                           {{"PO Number", "B"}, {"Product Code", "P1"}, {"Quantity Ordered", "9"}, {"Quantity Received", "9"}}}));
    EXPECT_EQ(prompts.pending(), 0u);
}

// An order received while the connection broke as the receipt was saved (3720, the server saved it): its
// box offers no Retry; received again, the server is asked first, and the order is not received twice
// (its back-ordered line, cut down by the receipt, would otherwise add its quantity once more): the box
// names the earlier receipt by when it was entered, and nothing is received now. The rest of the order
// received later is another receipt, never taken for the one in doubt.
TEST_F(ReceivingTest, AnOrderReceivedInDoubtIsAskedAboutAndNeverReceivedTwice) {
    // The doubt can arise only where the commit is answered over a connection, so the test is
    // skipped on a local store.
    if (!testsupport::OnServerStore()) GTEST_SKIP() << "a store on a server";
    stock({{"P1", ReceivingM("10"), ReceivingM("20")}});
    lines({{"A", "P1", ReceivingM("10"), ReceivingM("4")}});
    // The clock is fixed because the later box quotes this moment, 12-16-2026 at 09:15:03, as the
    // time the receipt was entered.
    rt::SetClock(rt::MakeDate(2026, 12, 16, 9, 15, 3));
    {
        // The broken connection lasts for this block, so the next receipt can reach the server and
        // ask what became of the first.
        testsupport::CommitUnasked cut;
        prompts.ExpectBox().buttons(ui::vbOKOnly);  // not known (3720): no Retry
        EXPECT_FALSE(receive("A", 1).succeeded);
        prompts.verify();
    }
    EXPECT_EQ(product("P1").at("Inventory Qty"), "24");  // the server had it
    // A week later, so that the box can be seen to give the time of the first entry and not the
    // present one.
    rt::SetClock(rt::MakeDate(2026, 12, 23, 14, 0, 0));
    prompts.ExpectBox("The server saved the receipt of purchase order A entered on 12-16-2026 at 09:15:03 when the "
                      "connection to it broke. What was entered now was not recorded: enter it again if it is still to "
                      "be recorded.")
        .buttons(ui::vbOKOnly);
    // False, although the order did get received once: the result speaks of this entry, which was
    // not recorded. Had it run, the remaining 6 would have made the stock 30 instead of 24.
    EXPECT_FALSE(receive("A", 1).succeeded);
    prompts.verify();
    EXPECT_EQ(product("P1").at("Inventory Qty"), "24");
    EXPECT_EQ(product("P1").at("Due In"), "6");
    EXPECT_EQ(order(), (std::vector<Row>{{{"PO Number", "A"}, {"Product Code", "P1"}, {"Quantity Ordered", "6"},
                                           {"Quantity Received", "6"}}}));
    // The rest of the order, come a week later.
    EXPECT_TRUE(receive("A", 1).succeeded);
    rt::ResetClock();
    // The doubt was settled by the box before, so this receipt is an ordinary one: 24 + 6 = 30,
    // Due In 6 - 6 = 0, and the line is used up.
    EXPECT_EQ(product("P1").at("Inventory Qty"), "30");
    EXPECT_EQ(product("P1").at("Due In"), "0");
    EXPECT_EQ(order(), (std::vector<Row>{}));
    EXPECT_EQ(prompts.pending(), 0u);
}

// Without back orders nothing more is expected, so Due In loses the ordered quantity: 10 - 12,
// held at 0, where the received 7 would have left 3. The stock still grows by what came, 2 + 7 =
// 9.
TEST_F(ReceivingTest, NotBackOrderedTakesTheOrderedQuantityOffDueInAndTheWholeOrderGoes) {
    stock({{"P1", ReceivingM("10"), ReceivingM("2")}, {"P2", ReceivingM("1"), ReceivingM("0")}});
    // The apostrophe in the order number checks that it reaches the queries as a value; pasted
    // into SQL text it would end the string early.
    lines({{"A'1", "P1", ReceivingM("12"), ReceivingM("7")}, {"A'1", "X9", ReceivingM("2"), ReceivingM("2")}, {"A'1", "P2", ReceivingM("1"), ReceivingM("1")},
           {"B", "P1", ReceivingM("9"), ReceivingM("9")}});
    const office::ReceiptResult r = receive("A'1", 0);
    EXPECT_TRUE(r.succeeded);
    EXPECT_EQ(r.itemsupdated, 2);
    EXPECT_EQ(product("P1").at("Due In"), "0");
    EXPECT_EQ(product("P1").at("Inventory Qty"), "9");
    EXPECT_EQ(product("P2").at("Inventory Qty"), "1");
    // The line of the unknown X9 goes with the rest of its order, though it updated no product and
    // is not in the count of 2.
    EXPECT_EQ(order(), (std::vector<Row>{{{"PO Number", "B"}, {"Product Code", "P1"}, {"Quantity Ordered", "9"},
                                           {"Quantity Received", "9"}}}));
}

// Two offices choose order A for receiving; the other receives it first. This office's receipt reads the
// order again inside its transaction, finds it received (cut down, or gone with the whole order) and
// receives nothing: the stock is received once. An order left as it was is received as chosen.
TEST_F(ReceivingTest, AnOrderReceivedAtAnotherOfficeAfterItWasChosenIsNotReceivedAgain) {
    struct Case {
        const char* name;
        int dueInMode;   // the other office's receipt, and this one's
        bool otherFirst;
        const char* stock;  // of P1 at the end (2 before)
    };
    // The stock ends at 2 + 4 = 6 in the three cases, whichever office received. In the
    // back-ordered case a second receipt would add the remaining 6 and give 12.
    const Case cases[] = {{"back-ordered", 1, true, "6"}, {"not back-ordered", 0, true, "6"},
                          {"nobody else", 1, false, "6"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open("PO.mdb").Execute("DELETE FROM [PO]", db::dbFailOnError);
        open("products.mdb").Execute("DELETE FROM [product1]", db::dbFailOnError);
        stock({{"P1", ReceivingM("10"), ReceivingM("2")}});
        lines({{"A", "P1", ReceivingM("10"), ReceivingM("4")}});
        // The order's rows as this office saw them when choosing. This has to come before the
        // other receipt, or there would be no difference to find.
        const office::OrderSeen seen = office::OrderRowsSeen(st, "A");
        if (c.otherFirst) {
            // receive() passes no rows seen, so this receipt compares nothing and goes through,
            // playing the other office on the same state.
            ASSERT_TRUE(receive("A", c.dueInMode).succeeded);
            prompts.ExpectBox("Purchase Order A was changed at another station after it was shown: a row was added, "
                              "changed or deleted.  Nothing was received; select the order again to see it as it "
                              "stands.");
            prompts.ExpectBox("Product Database was NOT Updated by PO!").title("Transaction Rollback");
        }
        // Set here and not through receive(), because the rows seen have to be passed as the
        // second argument.
        st.FormArgs.PONumber = "A";
        st.FormArgs.DueInMode = static_cast<int16_t>(c.dueInMode);
        st.FormArgs.CostMode = 0;
        EXPECT_EQ(office::UpdateInventory(st, &seen).succeeded, !c.otherFirst);
        prompts.verify();
        EXPECT_EQ(product("P1").at("Inventory Qty"), c.stock);
    }
}

// An edit of any field of the order's rows at another station after the order was chosen (one the receipt
// does not read, as well) is told, and the receipt, which would take the row away, leaves it as edited.
TEST_F(ReceivingTest, AnOrderEditedAtAnotherStationAfterItWasChosenKeepsTheEditAndReceivesNothing) {
    // One field after another, text and amounts, so the comparison has to cover the whole row and
    // not just the quantities and the cost.
    const std::pair<const char*, db::Variant> edits[] = {{"Description One", db::Variant(std::string("Blue mugs"))},
                                                         {"Vendor Code", db::Variant(std::string("V2"))},
                                                         {"Derived", ReceivingM("12.50")},
                                                         {"Quantity Received", ReceivingM("5")}};
    for (const auto& [field, value] : edits) {
        SCOPED_TRACE(field);
        open("PO.mdb").Execute("DELETE FROM [PO]", db::dbFailOnError);
        open("products.mdb").Execute("DELETE FROM [product1]", db::dbFailOnError);
        stock({{"P1", ReceivingM("10"), ReceivingM("2")}});
        lines({{"A", "P1", ReceivingM("10"), ReceivingM("4")}});
        const office::OrderSeen seen = office::OrderRowsSeen(st, "A");
        // A column name cannot be bound as a parameter, so it is pasted in while the value is
        // bound. There is no WHERE because the table holds a single row.
        open("PO.mdb").Execute(std::string("UPDATE [PO] SET [") + field + "] = ?", {value}, db::dbFailOnError);
        prompts.ExpectBox("Purchase Order A was changed at another station after it was shown: a row was added, "
                          "changed or deleted.  Nothing was received; select the order again to see it as it stands.");
        prompts.ExpectBox("Product Database was NOT Updated by PO!").title("Transaction Rollback");
        st.FormArgs.PONumber = "A";
        st.FormArgs.DueInMode = 0;
        st.FormArgs.CostMode = 0;
        EXPECT_FALSE(office::UpdateInventory(st, &seen).succeeded);
        prompts.verify();
        // Unchanged at 2, and the edited row is still there. DueInMode 0 would have deleted it,
        // and the other station's edit with it.
        EXPECT_EQ(product("P1").at("Inventory Qty"), "2");
        ASSERT_EQ(order().size(), 1u);
    }
}

TEST_F(ReceivingTest, TheCostUpdate) {
    struct Case {
        const char* name;
        db::Variant inventory, current, average, received, cost;
        int noAverage;
        std::string newCurrent, newAverage;
    };
    // Weighted: (10 x 2.00 + 5 x 2.30) / 15 = 2.10. With an average of 0 the current cost stands
    // in: (3 x 1.50 + 1 x 2.00) / 4 = 1.625, rounded to 1.63. With no stock, negative stock or no
    // earlier cost the average becomes the new cost, 2.25. With the NoAverageCost cell set, the
    // current cost changes and the average stays at 2.
    const std::vector<Case> cases = {
        {"weighted", ReceivingM("10"), ReceivingM("2.00"), ReceivingM("2.00"), ReceivingM("5"), ReceivingM("2.30"), 0, "2.3", "2.1"},
        {"current as base, half up", ReceivingM("3"), ReceivingM("1.50"), ReceivingM("0"), ReceivingM("1"), ReceivingM("2.00"), 0, "2", "1.63"},
        {"no stock", ReceivingM("0"), ReceivingM("1.50"), ReceivingM("1.40"), ReceivingM("4"), ReceivingM("2.25"), 0, "2.25", "2.25"},
        {"negative stock", ReceivingM("-2"), ReceivingM("1.50"), ReceivingM("1.40"), ReceivingM("4"), ReceivingM("2.25"), 0, "2.25", "2.25"},
        {"no costs", ReceivingM("5"), ReceivingM("0"), ReceivingM("0"), ReceivingM("4"), ReceivingM("2.25"), 0, "2.25", "2.25"},
        {"cell 15", ReceivingM("10"), ReceivingM("2.00"), ReceivingM("2.00"), ReceivingM("5"), ReceivingM("2.30"), 1, "2.3", "2"},
    };
    int n = 0;
    std::vector<Line> list;
    for (const Case& c : cases) {
        // The code is the product and the order number at once, so each case is a separate
        // receipt. The second loop has to count in the same way, hence the reset of n before it.
        const std::string code = "P" + std::to_string(++n);
        stock({{code, ReceivingM("0"), c.inventory, c.current, c.average}});
        list.push_back({code, code, c.received, c.received, c.cost});
    }
    lines(list);
    n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string code = "P" + std::to_string(++n);
        st.Settings.Cells[SysDefCell::NoAverageCost] = static_cast<uint8_t>(c.noAverage);
        EXPECT_TRUE(receive(code, 1, 1).succeeded);
        EXPECT_EQ(product(code).at("Current Cost"), c.newCurrent);
        EXPECT_EQ(product(code).at("Average Cost"), c.newAverage);
    }
    // Without the cost choice the costs stay.
    stock({{"Q", ReceivingM("0"), ReceivingM("1"), ReceivingM("1.00"), ReceivingM("1.00")}});
    // Applied, a cost of 9.00 would make the current cost 9 and the average (1 + 9) / 2 = 5, so
    // the 1 expected for both shows that it was ignored.
    lines({{"Q", "Q", ReceivingM("1"), ReceivingM("1"), ReceivingM("9.00")}});
    EXPECT_TRUE(receive("Q", 1, 0).succeeded);
    EXPECT_EQ(product("Q").at("Current Cost"), "1");
    EXPECT_EQ(product("Q").at("Average Cost"), "1");
}

TEST_F(ReceivingTest, WeightedAverageRoundsHalfACentUp) {
    EXPECT_EQ(office::WeightedAverageCost(*Money::parse("3"), *Money::parse("1.50"), *Money::parse("1"),
                                          *Money::parse("2.00")),
              *Money::parse("1.63"));
    // 1.004 is below half a cent and rounds down, so the result is in whole cents even when
    // nothing is added to the stock.
    EXPECT_EQ(office::WeightedAverageCost(*Money::parse("1"), *Money::parse("1.004"), *Money::parse("0"),
                                          *Money::parse("0")),
              *Money::parse("1.00"));
    // The quantities 2 and -2 add up to 0, which leaves nothing to divide by: a runtime error and
    // not a cost of 0.
    EXPECT_THROW(office::WeightedAverageCost(*Money::parse("2"), *Money::parse("1"), *Money::parse("-2"),
                                             *Money::parse("1")),
                 rt::RuntimeError);
}

// The first trigger fails after P1 and P2 have been handled, the second once the products are
// updated and the order is to be deleted. In both cases the work already done in the two tables
// has to be undone.
TEST_F(ReceivingTest, AFailureAtTheThirdLineOrAtTheFinalDeletionChangesNothing) {
    struct Case {
        const char* name;
        int dueInMode;
        std::string triggerName, triggerSql;
    };
    for (const Case& c :
         {Case{"third line", 1, "third",
               "CREATE TRIGGER third BEFORE UPDATE ON [product1] WHEN NEW.[Product Code] = 'P3' "
               "BEGIN SELECT RAISE(ABORT, 'Disk full'); END;"},
          Case{"final deletion", 0, "gone",
               "CREATE TRIGGER gone BEFORE DELETE ON [PO] BEGIN SELECT RAISE(ABORT, 'Disk full'); END;"}}) {
        SCOPED_TRACE(c.name);
        db::Database d = open("products.mdb");
        d.Execute("DELETE FROM [product1] WHERE [Product Code] LIKE 'P*'", db::dbFailOnError);
        d.Close();
        stock({{"P1", ReceivingM("5"), ReceivingM("1")}, {"P2", ReceivingM("5"), ReceivingM("1")}, {"P3", ReceivingM("5"), ReceivingM("1")}});
        lines({{"A", "P1", ReceivingM("5"), ReceivingM("2")}, {"A", "P2", ReceivingM("5"), ReceivingM("5")}, {"A", "P3", ReceivingM("5"), ReceivingM("5")}});
        // Set after the rows are in, so the failure strikes the receipt and not the seeding.
        trigger(c.triggerSql);
        const Row before = product("P1");
        const int beeps = prompts.beeps();
        const auto rowsBefore = order();
        // The trigger's abort reaches the user as error 3421 from UpdateInventory, and the second
        // box then says that the receipt was rolled back.
        prompts.ExpectBox("Data type conversion error.\nIn Sub UpdateInventory.  ERROR:  3421)")
            .title(office::kMessageTitle).buttons(ui::vbOKOnly).icon(ui::Icon::Information);
        prompts.ExpectBox("Product Database was NOT Updated by PO!")
            .title("Transaction Rollback").buttons(ui::vbOKOnly).icon(ui::Icon::Information);
        EXPECT_FALSE(receive("A", c.dueInMode).succeeded);
        EXPECT_EQ(prompts.pending(), 0u);
        EXPECT_EQ(prompts.beeps(), beeps + 1);
        EXPECT_EQ(product("P1"), before);
        // P2 was seeded with the same quantities and costs as P1, so the one row serves as the
        // earlier state of both.
        EXPECT_EQ(product("P2"), before);
        EXPECT_EQ(order(), rowsBefore);
        // Dropped before the next statement, because the trigger of the second case would refuse
        // that DELETE on PO as well.
        trigger("DROP TRIGGER " + c.triggerName);
        open("PO.mdb").Execute("DELETE FROM [PO]", db::dbFailOnError);
    }
}

// An order number with no rows is an error and not an empty success, so a mistyped number is told
// to the user.
TEST_F(ReceivingTest, AnOrderWithoutRowsIsTheNoCurrentRecordErrorAndChangesNothing) {
    stock({{"P1", ReceivingM("5"), ReceivingM("1")}});
    prompts.ExpectBox("No current record.\nIn Sub UpdateInventory.  ERROR:  3021)");
    prompts.ExpectBox("Product Database was NOT Updated by PO!").title("Transaction Rollback");
    const office::ReceiptResult r = receive("NONE", 1);
    EXPECT_FALSE(r.succeeded);
    EXPECT_EQ(r.itemsupdated, 0);
    EXPECT_EQ(prompts.pending(), 0u);
}

// Adds to the receiving helpers a second process that holds the store (Hold, LetGo) and the record
// of waits between quiet retries.
class ReceivingLocked : public ReceivingTest, public OtherStation {};

TEST_F(ReceivingLocked, AStoreHeldPastTheBoundGivesTheLockBoxAtOnceAndRetryReceivesEverything) {
    stock({{"P1", ReceivingM("5"), ReceivingM("1")}, {"P2", ReceivingM("5"), ReceivingM("1")}});
    lines({{"A", "P1", ReceivingM("5"), ReceivingM("5")}, {"A", "P2", ReceivingM("5"), ReceivingM("5")}});
    Hold("receiving_store_holder", data, suite::fn::PO);
    // The boxes of this test are expected on this script and not on prompts, since it can act
    // between showing the box and answering Retry.
    RetryOnceLetGo script;
    script.beforeRetry = [this] {
        // Nothing changed and nothing held while the box waits: a reader gets through.
        EXPECT_EQ(product("P1").at("Inventory Qty"), "1");
        // The lock has to go before Retry is answered; otherwise the second attempt would run into
        // it again.
        LetGo();
    };
    script.ExpectBox(kStoreLockedText + "  (UpdateInventory)")
        .title(office::kMessageTitle)
        .buttons(ui::vbRetryCancel)
        .icon(ui::Icon::Critical)
        .answer(ui::vbRetry);
    const auto start = std::chrono::steady_clock::now();
    const office::ReceiptResult r = receive("A", 1);
    // One wait of the layer's bound, then the box: no quiet retries on top (counted, not timed; the time
    // only tells a box that came at once from one that came after a long hold).
    EXPECT_TRUE(waits.empty());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_TRUE(r.succeeded);
    // Two attempts but a count of 2: the count covers the attempt that succeeded and adds nothing
    // from the one that was locked out.
    EXPECT_EQ(r.itemsupdated, 2);
    EXPECT_EQ(script.pending(), 0u);
    EXPECT_EQ(product("P1").at("Inventory Qty"), "6");
    EXPECT_EQ(product("P2").at("Inventory Qty"), "6");
    EXPECT_TRUE(order().empty());
}

TEST_F(ReceivingLocked, CancelAtTheLockBoxReceivesNothing) {
    stock({{"P1", ReceivingM("5"), ReceivingM("1")}});
    lines({{"A", "P1", ReceivingM("5"), ReceivingM("5")}});
    Hold("receiving_store_holder", data, suite::fn::PO);
    // Cancel ends the receipt without a second attempt, and the rollback box follows as it does
    // after other failures.
    prompts.ExpectBox(kStoreLockedText + "  (UpdateInventory)").answer(ui::vbCancel);
    prompts.ExpectBox("Product Database was NOT Updated by PO!").title("Transaction Rollback");
    EXPECT_FALSE(receive("A", 1).succeeded);
    LetGo();
    EXPECT_EQ(product("P1").at("Inventory Qty"), "1");
    EXPECT_EQ(order().size(), 1u);
}

}  // namespace
