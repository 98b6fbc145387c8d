// The purchase-order menu over a fake grid window on table PO: selecting, the due-in step, the print
// stand-in, costing, deleting, receiving and the counter's reset, with numbers that carry apostrophes.
#include <gtest/gtest.h>

#include "common/recordsetrows.h"
#include "office/purchasing/pomenu.h"
#include "tests/office/purchasing/po_fixture.h"

namespace {

using Row = std::map<std::string, std::string>;
// Drives office::PurchaseOrderMenu by item index over a fake window that is both the order screen
// and its grid. The menu changes the fake's query and asks it to reselect, and the fake then reads
// table PO again and keeps a copy of the rows as the grid's shown state. Tests queue the answers
// and expected boxes in prompts before each click, then compare the store, the counter file and
// the fake's fields. Changes by another station are made through a separate database handle, which
// leaves the fake's copy stale until its next refresh.
db::Variant PomenuM(const char* text) { return db::Variant(*Money::parse(text)); }

// One object plays both interfaces, with Grid() returning the object itself, so the menu's changes
// to the query and its reselect calls meet in the same state. The dialogs are replaced by
// functions that write the answers straight into FormArgs, so nothing modal opens.
class FakePoScreen : public office::PurchaseOrderScreen, public office::GridScreen {
public:
    // The database, the query and the record source have to be in place before refresh(), which
    // opens the recordset and takes the first copy of the rows. That copy holds the whole table,
    // since the query has no where part yet.
    FakePoScreen(OfficeState& st, const std::string& dataFolder) : st_(st) {
        Data1.DatabaseName = dataFolder + "/PO.mdb";
        query.TableName = "PO";
        query.SelectPart = "SELECT * FROM [PO]";
        Data1.RecordSource = query.Source();
        refresh();
    }
    ~FakePoScreen() override { Data1.Close(); }

    db::Recordset& GridRecordset() override { return Data1.Recordset(); }
    // Handed out by reference: the menu edits the where and order parts in place, and they take
    // effect at the next reselect().
    office::GridQueryRecord& GridQuery() override { return query; }
    void requery() override { reselect(); }
    void formatcolumns() override {}
    int16_t& stopcalc() override { return stop; }
    // Checks a rule at each point where the menu lets events run: the store must not be held from
    // other stations at that moment, as handling events may take any length of time.
    void LetEventsRun() override { EXPECT_FALSE(db::HoldsStoreFromOthers()) << "events ran while the store was held"; }

    office::GridScreen& Grid() override { return *this; }
    db::Database& GridDatabase() override { return Data1.Database(); }
    // The rows as the grid read them at its last refresh; none of them from a grid too large to copy.
    office::ShownGrid Shown() override {
        // The field names are still given but the row list is empty, and the flag false marks the
        // copy as not holding the rows. An empty list with that flag must not be read as an empty
        // order.
        if (tooLarge) return {shown.fields, {}, false};
        return shown;
    }
    void reselect() override {
        Data1.RecordSource = query.Source();
        refresh();
    }
    // The only place where the shown copy is renewed. A write through another handle does not
    // reach it, and the tests with another station rely on that difference between the copy and
    // the store. At most 1000 rows are copied, far more than the tests lay.
    void refresh() override {
        Data1.Refresh();
        RecordsetRows rows(Data1.Recordset());
        shown = {rows.FieldNames(), rows.Next(1000)};
    }
    void resetquery() override {
        query.WherePart.clear();
        query.OrderPart.clear();
        reselect();
    }
    void EnableZeroReceived(bool enabled) override { zeroEnabled = enabled; }
    // Stands for the user's choice in poorder: the test sets poorderChoice beforehand, and 0 means
    // Cancel.
    void ShowPoorder() override { st_.FormArgs.ModeWord = poorderChoice; }
    // Gives what the merch dialog gives when OK is pressed with its first due-in and first cost
    // option chosen. The order number is left alone, so a receipt uses the number the test put in
    // FormArgs.
    void ShowMerch() override {
        st_.FormArgs.ModeWord = 1;
        st_.FormArgs.DueInMode = 1;
        st_.FormArgs.CostMode = 0;
    }
    void ShowPOPrint() override { st_.FormArgs.ModeWord = 3; }

    // Counts by walking the live recordset, not the shown copy, and leaves it standing at the end.
    int shownRows() {
        int n = 0;
        db::Recordset& rs = Data1.Recordset();
        // An empty recordset is at both ends at once and has no first record to move to, so it is
        // answered before MoveFirst.
        if (rs.Bof() && rs.Eof()) return 0;
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) ++n;
        return n;
    }

    DataControl Data1;
    office::GridQueryRecord query;
    int16_t stop = 1;
    // Empty until the menu first calls EnableZeroReceived, so a test can tell "switched off" from
    // "never set".
    std::optional<bool> zeroEnabled;
    int16_t poorderChoice = 0;
    office::ShownGrid shown;
    bool tooLarge = false;

private:
    OfficeState& st_;
};

class PoMenuTest : public PurchasingTest {
protected:
    std::unique_ptr<FakePoScreen> screen;
    // The orders every test starts from (the products' due-in and stock are laid once).
    void layOrders() {
        // Clearing the table first lets the looping tests call this again for each case and start
        // from the same three rows.
        db::Database d = open("PO.mdb");
        d.Execute("DELETE FROM [PO]", db::dbFailOnError);
        const struct {
            const char* number;
            const char* code;
            const char* qty;
            const char* cost;
        } lines[] = {{"A'1", "P1", "2", "1.50"}, {"A'1", "P2", "3", "4.00"}, {"B", "P1", "6", "1.00"}};
        // The quantity is bound twice, so the received quantity starts equal to the ordered one.
        // Derived is not given; the cost test sees it as 0 on the order it does not calculate. The
        // numbers are bound as values, so the apostrophe in A'1 needs no doubling here.
        for (const auto& l : lines)
            d.Execute("INSERT INTO [PO] ([PO Number], [Product Code], [Quantity Ordered], [Quantity Received], "
                      "[Cost Per Item]) VALUES (?, ?, ?, ?, ?)",
                      {db::Variant(std::string(l.number)), db::Variant(std::string(l.code)), PomenuM(l.qty), PomenuM(l.qty),
                       PomenuM(l.cost)},
                      db::dbFailOnError);
        d.Close();
    }
    // The screen is built last because its constructor reads table PO at once; built earlier it
    // would hold the rows from before layOrders(). Both products start with 4 due in and 10 in
    // stock, the base for the sums in the tests.
    void SetUp() override {
        PurchasingTest::SetUp();
        layOrders();
        db::Database p = open("products.mdb");
        for (const char* code : {"P1", "P2"})
            p.Execute("INSERT INTO [product1] ([Product Code], [Due In], [Inventory Qty]) VALUES (?, 4, 10)",
                      {db::Variant(std::string(code))}, db::dbFailOnError);
        p.Close();
        screen = std::make_unique<FakePoScreen>(st, data);
    }
    void TearDown() override {
        // The screen goes first, so its recordset and database are closed before the fixture is
        // taken down.
        screen.reset();
        PurchasingTest::TearDown();
    }
    // The index is the item's place in the menu. Used here are 0 select, 1 print, 2 due-in update,
    // 3 cost, 5 delete, 7 receive, 9 counter reset and 11 zero received.
    void click(int index) { office::PurchaseOrderMenu(st, *screen, index); }
    // Reads through a handle of its own, so it sees what is in the store and not what the grid
    // shows. The code goes into the SQL text as it is and must not contain an apostrophe. An
    // unknown code makes at(0) throw, which fails the test.
    std::string product(const std::string& code, const std::string& field) const {
        db::Database d = open("products.mdb");
        const auto rows = testsupport::TableRows(d, "SELECT * FROM [product1] WHERE [Product Code] = '" + code + "'",
                                                 {field});
        d.Close();
        return rows.at(0).at(field);
    }
};

const char* kSelect = "Select Purchase Order\n\nEnter the Purchase Order Number to Select.  Enter 'ALL' for all "
                      "Purchase Orders.";

// The answer is trimmed and "all" is taken in either case. ALL empties the remembered number and
// switches the zero-received item off, since that item needs one particular order. Any other
// answer is remembered and switches it on, even NOPE, which finds no rows.
TEST_F(PoMenuTest, SelectAllOrOneNumber) {
    prompts.ExpectInput(kSelect).answer(" all ");
    click(0);
    EXPECT_EQ(screen->shownRows(), 3);
    EXPECT_EQ(st.FormArgs.PONumber, "");
    EXPECT_EQ(screen->zeroEnabled, false);

    prompts.ExpectInput(kSelect).answer("NOPE");
    click(0);
    EXPECT_EQ(screen->shownRows(), 0);
    EXPECT_EQ(st.FormArgs.PONumber, "NOPE");
    EXPECT_EQ(screen->zeroEnabled, true);

    // The apostrophe has to be escaped on its way into the where part, or the query would break at
    // it. Two rows show that it matched the order's own number.
    prompts.ExpectInput(kSelect).answer("A'1");
    click(0);
    EXPECT_EQ(screen->shownRows(), 2);
    EXPECT_EQ(prompts.pending(), 0u);
}

// Yes adds the ordered quantities to the 4 already due in: P1 becomes 4 + 2 = 6 and P2 becomes 4 +
// 3 = 7. No replaces them, so order B leaves P1 at 6, where adding would give 12. Cancel ends the
// item before the number is asked, and for that reason no input is queued there.
TEST_F(PoMenuTest, UpdateDueInYesAddsNoReplacesCancelAsksNothing) {
    const std::string question =
        "Updating the due-in quantity is normally done with the PRINT PURCHASE ORDER function.  Select 'CANCEL' to "
        "cancel this update.\r\rSelect 'Yes' to update the existing due-in quantities by adding quantities being "
        "ordered, or select 'No' to replace the existing due-in quantities with quantities being ordered.";
    const char* ask = "Update Due-In Quantities\n\nEnter the Purchase Order Number to use to Update Due-In Quantities.";
    prompts.ExpectBox(question).title("Update or Replace Due-in Quantities").buttons(ui::vbYesNoCancel).answer(ui::vbYes);
    prompts.ExpectInput(ask).answer(" A'1 ");
    prompts.ExpectBox("Due-In Updating Completed.\rNumber of Items Updated:  2").icon(ui::Icon::Information);
    click(2);
    EXPECT_EQ(product("P1", "Due In"), "6");
    EXPECT_EQ(product("P2", "Due In"), "7");

    prompts.ExpectBox(question).answer(ui::vbNo);
    prompts.ExpectInput(ask).answer("B");
    prompts.ExpectBox("Due-In Updating Completed.\rNumber of Items Updated:  1");
    click(2);
    EXPECT_EQ(product("P1", "Due In"), "6");

    prompts.ExpectBox(question).answer(ui::vbCancel);
    click(2);

    prompts.ExpectBox(question).answer(ui::vbYes);
    prompts.ExpectInput(ask).answer("ZZ");
    prompts.ExpectBox("Cannot find any records for Purchase Order: ZZ").icon(ui::Icon::Exclamation);
    click(2);
    // The query the click found is put back: the order of the last due-in step.
    EXPECT_EQ(screen->query.Source(), "SELECT * FROM [PO] where [PO Number] = 'B' ");
    EXPECT_EQ(prompts.pending(), 0u);
}

// Neither printing with the add choice nor cancelling may touch the products or open a box, so P1
// keeps its 4 and no prompt is queued at all.
TEST_F(PoMenuTest, ThePrintStandInAsksNoDueInQuestion) {
    st.FormArgs.PONumber = "A'1";
    screen->poorderChoice = 1;  // add
    click(1);
    screen->poorderChoice = 0;  // Cancel in poorder
    click(1);
    EXPECT_EQ(product("P1", "Due In"), "4");
    EXPECT_EQ(prompts.pending(), 0u);
}

// Each row's Derived becomes quantity times cost: 2 x 1.50 = 3 and 3 x 4.00 = 12, together the 15
// in the box. Order B is not part of the calculation and keeps 0. The number typed also becomes
// the current order in FormArgs.
TEST_F(PoMenuTest, CostOfAnOrderWithAnApostrophe) {
    prompts.ExpectInput("Calculate Purchase Order Cost\n\nEnter the Purchase Order Number to Calculate.").answer("A'1");
    prompts.ExpectBox("Total: 15").title("Addition Results").icon(ui::Icon::Information);
    click(3);
    EXPECT_EQ(poRows({"PO Number", "Derived"}),
              (std::vector<Row>{{{"PO Number", "A'1"}, {"Derived", "3"}},
                                {{"PO Number", "A'1"}, {"Derived", "12"}},
                                {{"PO Number", "B"}, {"Derived", "0"}}}));
    EXPECT_EQ(st.FormArgs.PONumber, "A'1");
    EXPECT_EQ(prompts.pending(), 0u);
}

TEST_F(PoMenuTest, DeleteTakesTheAnswerAsAValue) {
    const char* ask = "Delete Purchase Order\n\nEnter the PO Number of the Purchase Order to Delete.  Enter 'ALL' to "
                      "Delete all Purchase Orders.";
    // None of these answers is the number of an order, so each must delete nothing and raise no
    // box. The first would match every row if it were pasted into the SQL. " ALL" shows that the
    // leading blank counts here, unlike in the select item, so only the exact word, in either
    // case, empties the table.
    for (const char* answer : {"x' OR 'a'='a", " ALL", "B'"}) {
        prompts.ExpectInput(ask).answer(answer);
        click(5);
    }
    EXPECT_EQ(poRows({"PO Number"}).size(), 3u);
    prompts.ExpectInput(ask).answer("A'1");
    click(5);
    EXPECT_EQ(poRows({"PO Number"}), (std::vector<Row>{{{"PO Number", "B"}}}));
    prompts.ExpectInput(ask).answer("all");
    click(5);
    EXPECT_TRUE(poRows({"PO Number"}).empty());
    EXPECT_EQ(prompts.pending(), 0u);
}

// A grid too large to copy (the whole order table of a large store) gives the menu none of its rows: the order
// the grid last selected is taken from the store as it stood when the item was chosen, so a row another station
// changes while the number is asked is told and nothing is deleted; another order typed is deleted as it stands.
TEST_F(PoMenuTest, AGridTooLargeToCopyKeepsTheSelectedOrderAsItStoodWhenTheItemWasChosen) {
    const char* ask = "Delete Purchase Order\n\nEnter the PO Number of the Purchase Order to Delete.  Enter 'ALL' to "
                      "Delete all Purchase Orders.";
    screen->tooLarge = true;
    st.FormArgs.PONumber = "A'1";
    // The change runs while the number is being asked, after the item was chosen. P2's quantity
    // goes from 3 to 9 in that gap, so the rows no longer match those taken at the click.
    prompts.ExpectInput(ask).answer("A'1").meanwhile([&] {
        open("PO.mdb").Execute("UPDATE [PO] SET [Quantity Ordered] = 9 WHERE [PO Number] = 'A''1' AND "
                               "[Product Code] = 'P2'",
                               db::dbFailOnError);
    });
    prompts.ExpectBox("Purchase Order A'1 was changed at another station after it was shown: a row was added, "
                      "changed or deleted.  Nothing was deleted; select the order again to see it as it stands.");
    click(5);
    // Confirms that the refusal was really shown before the table is examined and the next prompts
    // are queued.
    prompts.verify();
    EXPECT_EQ(poRows({"PO Number"}).size(), 3u);
    // Set again so that A'1 is the selected order at the second click too. B is then an order the
    // grid had not selected, and it is deleted without a comparison with earlier rows.
    st.FormArgs.PONumber = "A'1";
    prompts.ExpectInput(ask).answer("B");
    click(5);
    EXPECT_EQ(poRows({"PO Number"}), (std::vector<Row>{{{"PO Number", "A'1"}}, {{"PO Number", "A'1"}}}));
    EXPECT_EQ(prompts.pending(), 0u);
}

// Receiving adds each received quantity to the stock, 10 + 2 = 12 and 10 + 3 = 13, and then
// removes the order's rows from table PO. The where part is cleared afterwards, so the grid does
// not stay on an order that no longer exists.
TEST_F(PoMenuTest, ReceiveAnOrderWithAnApostrophe) {
    st.FormArgs.PONumber = "A'1";
    prompts.ExpectBox("Inventory Updating Completed.\rNumber of Items Updated:  2").icon(ui::Icon::Information);
    click(7);
    EXPECT_EQ(product("P1", "Inventory Qty"), "12");
    EXPECT_EQ(product("P2", "Inventory Qty"), "13");
    EXPECT_EQ(poRows({"PO Number"}), (std::vector<Row>{{{"PO Number", "B"}}}));
    EXPECT_EQ(screen->query.WherePart, "");
    EXPECT_EQ(prompts.pending(), 0u);
}

// The file stores the last number used, one below the answer: 5 is stored as 4 and announced as
// 005. Answers outside 1 to 999, such as 0, 1000 and -3, count as 1 and store 0. 12.7 loses its
// fraction and stores 11.
TEST_F(PoMenuTest, ResetPoNumber) {
    struct Case {
        const char* answer;
        std::string stored, announced;
    };
    writeCounter(7);
    // The counter in memory is set to the same 7 as the file, so both agree before the first
    // reset.
    st.SptOnlyData.PoCounter = 7;
    // The cases run in this order on one counter. "abc" is no number and leaves the counter as it
    // was, so its expected 11 and 012 come from the 12.7 case before it.
    for (const Case& c : {Case{"5", "4", "005"}, Case{"1", "0", "001"}, Case{"999", "998", "999"},
                          Case{"0", "0", "001"}, Case{"1000", "0", "001"}, Case{"-3", "0", "001"},
                          Case{"12.7", "11", "012"}, Case{"abc", "11", "012"}}) {
        SCOPED_TRACE(c.answer);
        prompts.ExpectInput("Reset PO Number\n\nEnter the Next PO Number (1 to 999).").answer(c.answer);
        prompts.ExpectBox("The next PO Number assigned will be the date ( YYMMDD) plus:  " + c.announced)
            .buttons(ui::vbOKOnly);
        click(9);
        EXPECT_EQ(counterOnDisk(), c.stored);
    }
    EXPECT_EQ(prompts.pending(), 0u);
}

// The grid starts on the whole table, with the order known only from FormArgs. Afterwards B still
// has its 6 received, and the grid shows just the two rows of A'1.
TEST_F(PoMenuTest, ZeroReceivedClearsOnlyTheCurrentOrder) {
    st.FormArgs.PONumber = "A'1";
    click(11);
    EXPECT_EQ(poRows({"Quantity Received"}),
              (std::vector<Row>{{{"Quantity Received", "0"}}, {{"Quantity Received", "0"}}, {{"Quantity Received", "6"}}}));
    EXPECT_EQ(screen->shownRows(), 2);
    EXPECT_EQ(screen->zeroEnabled, true);
}

}  // namespace

namespace {

// The due-in update and the receipt work on the order as the grid last showed it: a row another station
// added to it, changed or deleted since is told, and neither writes anything, the other station's row
// left as it left it. Selected again, the order is received as it stands.
TEST_F(PoMenuTest, AnOrderChangedAtAnotherStationAfterTheGridShowedItIsNeitherUpdatedNorReceived) {
    // The changed rows are all of product P2, while P1's line stays as it was. That lets the test
    // see that a refusal is for the whole order: P1 must not be updated or received either.
    struct Case {
        const char* name;
        const char* other;       // the other station's statement
        size_t rows;           // of order A'1 afterwards
        const char* received;  // items received once the order is selected again
    };
    const Case cases[] = {
        {"a row added",
         "INSERT INTO [PO] ([PO Number], [Product Code], [Quantity Ordered], [Quantity Received]) VALUES ('A''1', 'P2', 5, 5)",
         3, "3"},
        {"a row changed", "UPDATE [PO] SET [Quantity Ordered] = 7 WHERE [PO Number] = 'A''1' AND [Product Code] = 'P2'", 2, "2"},
        {"a row deleted", "DELETE FROM [PO] WHERE [PO Number] = 'A''1' AND [Product Code] = 'P2'", 1, "1"},
    };
    const std::string question =
        "Updating the due-in quantity is normally done with the PRINT PURCHASE ORDER function.  Select 'CANCEL' to "
        "cancel this update.\r\rSelect 'Yes' to update the existing due-in quantities by adding quantities being "
        "ordered, or select 'No' to replace the existing due-in quantities with quantities being ordered.";
    const char* ask = "Update Due-In Quantities\n\nEnter the Purchase Order Number to use to Update Due-In Quantities.";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case ends by receiving the order, which removes its rows and raises the stock, so
        // both tables are laid afresh before the next one.
        layOrders();
        open("products.mdb").Execute("UPDATE [product1] SET [Due In] = 4, [Inventory Qty] = 10", db::dbFailOnError);
        prompts.ExpectInput(kSelect).answer("A'1");
        // Selecting the order makes the fake copy its rows. The other station's statement has to
        // come after this click, or the copy would already include the change and nothing would be
        // refused.
        click(0);
        open("PO.mdb").Execute(c.other, db::dbFailOnError);

        prompts.ExpectBox(question).answer(ui::vbYes);
        prompts.ExpectInput(ask).answer("A'1");
        prompts.ExpectBox("Purchase Order A'1 was changed at another station after it was shown: a row was added, "
                          "changed or deleted.  Nothing was updated; select the order again to see it as it stands.");
        click(2);
        prompts.ExpectBox("Purchase Order A'1 was changed at another station after it was shown: a row was added, "
                          "changed or deleted.  Nothing was received; select the order again to see it as it stands.");
        // A refused receipt raises two boxes in this order: first the reason, then the notice that
        // the product database was not updated.
        prompts.ExpectBox("Product Database was NOT Updated by PO!").title("Transaction Rollback");
        click(7);
        prompts.verify();
        // The starting values 4 and 10 show that neither attempt left part of its work behind, for
        // the changed line or for the unchanged one.
        for (const char* code : {"P1", "P2"}) {
            EXPECT_EQ(product(code, "Due In"), "4");
            EXPECT_EQ(product(code, "Inventory Qty"), "10");
        }
        db::Database d = open("PO.mdb");
        EXPECT_EQ(testsupport::TableRows(d, "SELECT * FROM [PO] WHERE [PO Number] = 'A''1'", {"Product Code"}).size(),
                  c.rows);
        d.Close();

        // Selecting again renews the copy, so the rows now agree with the store and the receipt
        // goes through. The items counted are the order's rows as they now stand: 3 with the added
        // P2 line, although only two products are involved, 2 after the change and 1 after the
        // deletion.
        prompts.ExpectInput(kSelect).answer("A'1");
        click(0);
        prompts.ExpectBox(std::string("Inventory Updating Completed.\rNumber of Items Updated:  ") + c.received);
        click(7);
        EXPECT_EQ(prompts.pending(), 0u);
    }
}

// Delete Purchase Order works on the order (or, given ALL, on every order) as the grid showed it when the item
// was chosen: a row another station added, changed or deleted since is told, and nothing is deleted, the other
// station's row left as it left it; the whole table is shown again. Asked again, it deletes as the rows stand.
TEST_F(PoMenuTest, OrdersChangedAtAnotherStationAfterTheGridShowedThemAreNotDeleted) {
    // The counts start from three rows, two of A'1 and one of B. A row added gives 4 after the
    // refusal and a row deleted gives 2, so the refusal itself removes nothing. Deleting A'1 again
    // leaves B's single row, and deleting ALL leaves none.
    struct Case {
        const char* name;
        const char* answer;      // typed in the input box
        const char* other;       // the other station's statement
        const char* told;        // the box
        size_t rowsAfterRefusal;  // of the table
        size_t rowsAfterAgain;    // of the table, once deleted again
    };
    const char* orderChanged = "Purchase Order A'1 was changed at another station after it was shown: a row was "
                               "added, changed or deleted.  Nothing was deleted; select the order again to see it as "
                               "it stands.";
    const char* everyChanged = "The purchase orders were changed at another station after they were shown: a row was "
                               "added, changed or deleted.  Nothing was deleted; the orders are shown again as they "
                               "stand.";
    // The first three cases change the order that is asked for. The last two change other orders
    // and answer ALL, which has to compare the whole table and has its own wording for the
    // refusal.
    const Case cases[] = {
        {"a row added to the order",
         "A'1", "INSERT INTO [PO] ([PO Number], [Product Code], [Quantity Ordered]) VALUES ('A''1', 'P2', 5)",
         orderChanged, 4, 1},
        {"a row of the order changed", "A'1",
         "UPDATE [PO] SET [Quantity Received] = 1 WHERE [PO Number] = 'A''1' AND [Product Code] = 'P2'",
         orderChanged, 3, 1},
        {"a row of the order deleted", "A'1", "DELETE FROM [PO] WHERE [PO Number] = 'A''1' AND [Product Code] = 'P2'",
         orderChanged, 2, 1},
        {"another order given a row", "ALL",
         "INSERT INTO [PO] ([PO Number], [Product Code], [Quantity Ordered]) VALUES ('C', 'P1', 1)", everyChanged, 4,
         0},
        {"another order's row changed", "all", "UPDATE [PO] SET [Quantity Ordered] = 9 WHERE [PO Number] = 'B'",
         everyChanged, 3, 0},
    };
    const char* ask = "Delete Purchase Order\n\nEnter the PO Number of the Purchase Order to Delete.  Enter 'ALL' to "
                      "Delete all Purchase Orders.";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        layOrders();
        // Puts the grid on the whole table and renews its copy before the other station writes, so
        // the copy covers every order the cases touch.
        screen->resetquery();
        open("PO.mdb").Execute(c.other, db::dbFailOnError);

        prompts.ExpectInput(ask).answer(c.answer);
        prompts.ExpectBox(c.told);
        click(5);
        // Checks that the refusal was shown before the second round queues its own prompts.
        prompts.verify();
        EXPECT_EQ(poRows({"PO Number"}).size(), c.rowsAfterRefusal);

        // The copy now holds the other station's row too, so the same answer finds nothing changed
        // and deletes without a box.
        screen->resetquery();
        prompts.ExpectInput(ask).answer(c.answer);
        click(5);
        EXPECT_EQ(poRows({"PO Number"}).size(), c.rowsAfterAgain);
        EXPECT_EQ(prompts.pending(), 0u);
    }
}

}  // namespace
