// Quick inventory adjustment on a copy of the sample store: the apply's quantities, costs and weighted
// average as a table, the range checks that write nothing, the audit lines, a product gone before the
// apply, another station's change between look-up and apply, and the window's keys.
#include "register/sales/invqwik.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/runtime/waits.h"
#include "platform/ui/keys.h"
#include "register/core/enums.h"
#include "register/sales/invqwik_apply.h"
#include "tests/register/accounts/products_fixture.h"

// Another station that takes `args[2]` off the stock of product `args[1]`.
POS_TEST_CHILD(stock_taker) {
    store::RegisterWithLayer();
    db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(args.at(0));
    db::Recordset p = d.OpenRecordset("product1", db::dbOpenTable);
    p.setIndex("Product Code");
    p.Seek("=", {args.at(1)});
    if (p.NoMatch()) return 1;
    p.Edit();
    p.Fields("Inventory Qty").setValue(p("Inventory Qty").toMoney() - *Money::parse(args.at(2)));
    p.Update();
    return 0;
}

namespace {

Money InvqwikM(const char* s) { return *Money::parse(s); }

struct Quick : ProductStore {
    void SetUp() override {
        open();
        st.Station.QuantityFormat = "########0.00 ";
        st.Station.MoneyFormat = "$########0.00";
    }
    void TearDown() override { st.DbHandles = DbHandlesRecord{}; }

    void product(const char* onHand, const char* average, const char* cost) {
        addProduct("P100", {{"Description One", "Widget"}, {"Inventory Qty", InvqwikM(onHand)},
                            {"Average Cost", InvqwikM(average)}, {"Current Cost", InvqwikM(cost)}});
    }
    Money stored(const char* field) {
        db::Recordset& p = st.DbHandles.Product1;
        p.Seek("=", {"P100"});
        return p(field).toMoney();
    }
    // Looks P100 up and applies as the window does: the new cost box as the look-up filled it unless given.
    QuickApplyResult apply(const char* adjustment, const char* newCost = nullptr, bool average = true) {
        QuickLookup shown = getinventory2(st, "P100");
        EXPECT_TRUE(shown.found);
        return QuickApply(st, {"P100", adjustment, newCost ? newCost : shown.cost, shown.cost, shown.average, average});
    }
    std::string auditLog() {
        std::ifstream in(data + "/auditlog.txt", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(Quick, TheApplyWritesTheQuantityTheCostAndTheWeightedAverage) {
    struct Case {
        const char* name;
        const char* onHand;
        const char* average;
        const char* cost;
        const char* adjustment;
        const char* newCost;  // nullptr: the box as the look-up filled it
        const char* qty;
        const char* writtenCost;
        const char* writtenAverage;
        const char* qtyFormat;
    };
    const Case cases[] = {
        {"10 at 4.00 and 10 at 5.00", "10", "4", "4", "10", "5.00", "20", "5", "4.5", nullptr},
        {"3 at 1.00 and 1 at 2.00", "3", "1", "1", "1", "2", "4", "2", "1.25", nullptr},
        {"2 at 1.00 and 1 at 1.01: 1.0033", "2", "1", "1", "1", "1.01", "3", "1.01", "1", nullptr},
        {"1 at 1.00 and 1 at 1.01: 1.005 up", "1", "1", "1", "1", "1.01", "2", "1.01", "1.01", nullptr},
        {"a negative adjustment keeps the average", "10", "4", "4", "-3", "5", "7", "5", "4", nullptr},
        {"none on hand: the new cost", "0", "4", "4", "5", "6", "5", "6", "6", nullptr},
        {"a stored average 0 weights the cost", "2", "0", "3", "2", "5", "4", "5", "4", nullptr},
        {"no decimals: 2 and 0.4 is 2", "2", "1", "1", "0.4", "1", "2", "1", "1", "########0 "},
        {"an untouched cost to cents", "1", "1.2345", "1.2345", "0", nullptr, "1", "1.23", "1.2345", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        st.Station.QuantityFormat = c.qtyFormat ? c.qtyFormat : "########0.00 ";
        st.DbHandles.Product1.Seek("=", {"P100"});
        if (!st.DbHandles.Product1.NoMatch()) st.DbHandles.Product1.Delete();
        product(c.onHand, c.average, c.cost);
        const QuickApplyResult r = apply(c.adjustment, c.newCost);
        EXPECT_TRUE(r.written);
        EXPECT_EQ(stored("Inventory Qty"), InvqwikM(c.qty));
        EXPECT_EQ(stored("Current Cost"), InvqwikM(c.writtenCost));
        EXPECT_EQ(stored("Average Cost"), InvqwikM(c.writtenAverage));
    }
    EXPECT_TRUE(prompts.shown().empty());
}

TEST_F(Quick, TheSummaryLineAndTheAuditLog) {
    st.Settings.Cells[SysDefCell::AuditLogOn] = 1;
    product("10", "4", "4");
    {
        invqwik w(st);
        w.Form_Load();  // the start event
    }
    const QuickApplyResult r = apply("10", "5.00");
    EXPECT_EQ(r.summary, "Last Item Updated: P100, 20.00 , $5.00, $4.50");
    EXPECT_EQ(r.adjustmentText, "20.00 ");
    EXPECT_EQ(r.newCostText, "5.00");
    // Without the average: three amounts.
    EXPECT_EQ(apply("1", "5.00", false).summary, "Last Item Updated: P100, 21.00 , $5.00");
    const std::string log = auditLog();
    EXPECT_NE(log.find("Entered the Quick Products Adjustments Window -- Adjustments follow."), std::string::npos);
    EXPECT_NE(log.find("Product Code: P100  Adjustment:  10 \r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Product Code: P100  Adjustment:  1 \r\n"), std::string::npos) << log;
    // A product gone before the apply: nothing written, no summary, no audit line.
    QuickLookup shown = getinventory2(st, "P100");
    st.DbHandles.Product1.Seek("=", {"P100"});
    st.DbHandles.Product1.Delete();
    const QuickApplyResult gone = QuickApply(st, {"P100", "5", shown.cost, shown.cost, shown.average, true});
    EXPECT_FALSE(gone.written);
    EXPECT_EQ(gone.summary, "");
    EXPECT_EQ(st.DialogExchange.DialogResult, 1);
    EXPECT_EQ(auditLog(), log);
}

TEST_F(Quick, ATotalOrACostOutOfRangeWritesNothing) {
    product("9999999", "4", "4");
    prompts.ExpectBox(" 10000000\nThis number is too large or too small.\nPlease check the number and enter again.")
        .title("Illegal Numeric Expression")
        .icon(ui::Icon::Critical);
    EXPECT_FALSE(apply("1", "5").written);
    prompts.ExpectBox().title("Illegal Numeric Expression");
    EXPECT_FALSE(apply("-1", "99999999").written);
    prompts.verify();
    EXPECT_EQ(stored("Inventory Qty"), InvqwikM("9999999"));
    EXPECT_EQ(stored("Current Cost"), InvqwikM("4"));
}

TEST_F(Quick, AnotherStationsChangeBetweenLookUpAndApplyIsCounted) {
    product("10", "4", "4");
    QuickLookup shown = getinventory2(st, "P100");
    EXPECT_EQ(shown.inventory, "10.00 ");
    testsupport::Child other("stock_taker", {data + "/products.mdb", "P100", "3"});
    ASSERT_EQ(other.wait(), 0);
    QuickApplyResult r = QuickApply(st, {"P100", "10", "5.00", shown.cost, shown.average, true});
    EXPECT_EQ(stored("Inventory Qty"), InvqwikM("17"));
    // (7 x 4.00 + 10 x 5.00) / 17 = 4.5882 -> 4.59
    EXPECT_EQ(stored("Average Cost"), InvqwikM("4.59"));
    EXPECT_EQ(r.summary, "Last Item Updated: P100, 17.00 , $5.00, $4.59");
    // The range check counts it too: shown 9999999 plus 3.99 would fail; the record holds 3 less.
    st.DbHandles.Product1.Seek("=", {"P100"});
    st.DbHandles.Product1.Edit();
    st.DbHandles.Product1.Fields("Inventory Qty").setValue(InvqwikM("9999999"));
    st.DbHandles.Product1.Update();
    shown = getinventory2(st, "P100");
    testsupport::Child again("stock_taker", {data + "/products.mdb", "P100", "3"});
    ASSERT_EQ(again.wait(), 0);
    r = QuickApply(st, {"P100", "3.99", "5.00", shown.cost, shown.average, true});
    EXPECT_TRUE(r.written);
    EXPECT_EQ(stored("Inventory Qty"), InvqwikM("9999999.99"));
    EXPECT_TRUE(prompts.shown().empty());
}

// A receipt at another station changes the costs between the look-up and the apply: the average is
// weighted from the average as it stands, and a cost box left as the look-up filled it takes the cost as it
// stands (to cents) rather than writing back the one shown; a cost typed is written.
TEST_F(Quick, CostsChangedElsewhereBetweenLookUpAndApplyAreTheOnesWorkedFrom) {
    struct Case {
        const char* name;
        const char* typedCost;  // nullptr: the box as the look-up filled it
        const char* cost, *average;  // stored after
    };
    const Case cases[] = {
        // (10 x 2.50 + 10 x 3.00) / 20
        {"the box untouched", nullptr, "3", "2.75"},
        // (10 x 2.50 + 10 x 4.00) / 20
        {"a cost typed", "4.00", "4", "3.25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        st.DbHandles.Product1.Seek("=", {"P100"});
        if (!st.DbHandles.Product1.NoMatch()) st.DbHandles.Product1.Delete();
        product("10", "2", "2");
        const QuickLookup shown = getinventory2(st, "P100");
        {
            db::Workspace station;
            db::Database d = station.OpenDatabase(data + "/products.mdb");
            d.Execute("UPDATE [product1] SET [Current Cost] = 3, [Average Cost] = 2.5 WHERE [Product Code] = 'P100'");
            d.Close();
        }
        const QuickApplyResult r =
            QuickApply(st, {"P100", "10", c.typedCost ? c.typedCost : shown.cost, shown.cost, shown.average, true});
        EXPECT_TRUE(r.written);
        EXPECT_EQ(stored("Inventory Qty"), InvqwikM("20"));
        EXPECT_EQ(stored("Current Cost"), InvqwikM(c.cost));
        EXPECT_EQ(stored("Average Cost"), InvqwikM(c.average));
    }
}

TEST_F(Quick, AStoreHeldByAnotherStationIsOfferedRetryAfterTheRollback) {
    rt::ScopedWaitHook quiet([](int64_t) {});
    db::SetWaitBounds(std::chrono::milliseconds(50), std::chrono::milliseconds(50));
    st.Settings.Cells[SysDefCell::AuditLogOn] = 1;
    product("10", "4", "4");
    const QuickLookup shown = getinventory2(st, "P100");
    testsupport::Child other("customer_store_writer", {data + "/products.mdb"});
    ASSERT_EQ(other.readLine(), "held");
    // The prompt service fails a box shown while this process holds the store: it comes after the rollback.
    prompts.ExpectBox().title("Selvo\u00ae Cash Register").icon(ui::Icon::Critical).buttons(ui::vbRetryCancel)
        .answer(ui::vbCancel);
    QuickApplyResult r = QuickApply(st, {"P100", "10", "5.00", shown.cost, shown.average, true});
    prompts.verify();
    EXPECT_NE(prompts.shown().back().text.find("  (getinventory2)"), std::string::npos) << prompts.shown().back().text;
    EXPECT_FALSE(r.written);
    EXPECT_EQ(st.DialogExchange.PostFailed, 1);
    other.writeLine("go");
    EXPECT_EQ(other.wait(), 0);
    EXPECT_EQ(stored("Inventory Qty"), InvqwikM("10"));
    EXPECT_EQ(auditLog(), "");
    // Once the other station has let go: written, and its audit line only.
    r = QuickApply(st, {"P100", "10", "5.00", shown.cost, shown.average, true});
    db::ResetWaitBounds();
    EXPECT_TRUE(r.written);
    EXPECT_EQ(stored("Inventory Qty"), InvqwikM("20"));
    EXPECT_EQ(auditLog(), "Product Code: P100  Adjustment:  10 \r\n");
}

TEST_F(Quick, TheWindowLooksUpAppliesAndStartsOver) {
    product("10", "4", "4");
    invqwik w(st);
    w.Form_Load();
    w.show();
    w.Text1->setFocus();
    w.Text1_GotFocus();
    w.Text1->setText("P100");
    int enter = 13;
    w.Text1_KeyPress(enter);
    EXPECT_EQ(w.Label3[11]->text().toStdString(), "Widget");
    EXPECT_EQ(w.Label3[4]->text().toStdString(), "10.00 ");
    EXPECT_EQ(w.Text3->text().toStdString(), "4.00");
    EXPECT_EQ(w.State, 2);
    EXPECT_TRUE(w.vaBtn2->isEnabled());
    w.Text2->setText("10");
    w.Text3->setText("5");
    enter = 13;
    w.amountKeyPress(enter);
    EXPECT_EQ(w.Label3[5]->text().toStdString(), "Last Item Updated: P100, 20.00 , $5.00, $4.50");
    EXPECT_EQ(w.Text1->text().toStdString(), "");
    EXPECT_EQ(w.State, 1);
    EXPECT_FALSE(w.vaBtn2->isEnabled());
    // An unknown code: a beep and the words in the inventory line.
    w.Text1->setText("NOPE");
    enter = 13;
    w.Text1_KeyPress(enter);
    EXPECT_EQ(w.Label3[4]->text().toStdString(), "Product Not Found in Database.");
    EXPECT_EQ(prompts.beeps(), 1);
    EXPECT_FALSE(w.vaBtn2->isEnabled());
    w.hide();
}

}  // namespace
