// CreatePO: the rows of one purchase order from the products the grid shows, kept up to a failure, and
// the store held by another station.
#include <gtest/gtest.h>

#include <chrono>

#include "common/filenames.h"
#include "office/purchasing/purchaseorders.h"
#include "tests/office/purchasing/po_fixture.h"
#include "tests/support/other_station.h"
#include "tests/support/store_holder.h"

// The name given here is the one the locked tests pass to Hold as a string, so the two must be
// spelled alike; the child's first argument is handed on to HoldStoreWriteLock.
POS_TEST_CHILD(createpo_store_holder) { return testsupport::HoldStoreWriteLock(args.at(0)); }

namespace {

using Row = std::map<std::string, std::string>;

class CreatePOTest : public PurchasingTest {
protected:
    DataControl grid;

    // The grid's data is closed before the base fixture tears down, so no recordset of this test
    // is still open at that point.
    void TearDown() override {
        grid.Close();
        PurchasingTest::TearDown();
    }
    // CreatePO gets only the station and the recordset, so the number and the vendor travel in
    // st.FormArgs. selectForCreation must come before it, because it fills the grid whose
    // Recordset is passed on. A test may call this more than once.
    void create(const std::string& number, const std::string& vendor) {
        st.FormArgs.PONumber = number;
        st.FormArgs.VendorCode = vendor;
        selectForCreation(grid, vendor);
        office::CreatePO(st, grid.Recordset());
    }
    // The codes come in the order poRows gives them and are not sorted, so the tests that compare
    // them check the order as well.
    std::vector<std::string> codes() const {
        std::vector<std::string> out;
        for (const Row& r : poRows({"Product Code"})) out.push_back(r.at("Product Code"));
        return out;
    }
};

// Each product is given as code, vendor, order quantity and current cost. V1 with 5 at 125 cents
// becomes "5" and "1.25"; V2 with a quantity of 0 gets no row, which leaves two rows for three
// products.
TEST_F(CreatePOTest, OneRowForEachProductWithAnOrderQuantityAsThePartsTableSays) {
    addProducts({{"V1", "V", db::Variant(Money::fromWhole(5)), db::Variant(Money::fromCents(125))},
                 {"V2", "V", db::Variant(Money::fromWhole(0))},
                 {"V3", "V", db::Variant(Money::fromWhole(2)), db::Variant(Money::fromCents(1999))}});
    create("261211005", "V");
    const std::vector<Row> rows = poRows();
    // The test has to stop here on a wrong count, since rows[0] and rows[1] are indexed below.
    ASSERT_EQ(rows.size(), 2u);
    // The whole row is compared, so an extra or missing column fails too. Quantity Received starts
    // out equal to Quantity Ordered, not at 0.
    EXPECT_EQ(rows[0], (Row{{"PO Number", "261211005"}, {"Product Code", "V1"}, {"Vendor Code", "V"},
                            {"Quantity Ordered", "5"}, {"Quantity Received", "5"}, {"Cost Per Item", "1.25"},
                            {"Description One", "Item V1"}, {"Sales Unit", "EA"}, {"SKU", "SV1"},
                            {"Open Indexed", "OV1"}, {"Derived", "0"}}));
    EXPECT_EQ(rows[1].at("Product Code"), "V3");
    EXPECT_EQ(rows[1].at("Quantity Ordered"), "2");
    EXPECT_EQ(rows[1].at("Quantity Received"), "2");
    EXPECT_EQ(rows[1].at("Cost Per Item"), "19.99");
    EXPECT_EQ(rows[1].at("Derived"), "0");
    EXPECT_EQ(prompts.pending(), 0u);
}

// The products hold "VEND" and "vend" and both match "Vend". The rows carry the text from
// FormArgs, not the spelling stored with each product.
TEST_F(CreatePOTest, TheVendorTypedInOtherCaseSelectsTheSameProductsAndIsWrittenAsTyped) {
    addProducts({{"V1", "VEND", db::Variant(Money::fromWhole(5))}, {"V2", "vend", db::Variant(Money::fromWhole(1))}});
    create("A1", "Vend");
    const std::vector<Row> rows = poRows({"Product Code", "Vendor Code"});
    EXPECT_EQ(rows, (std::vector<Row>{{{"Product Code", "V1"}, {"Vendor Code", "Vend"}},
                                      {{"Product Code", "V2"}, {"Vendor Code", "Vend"}}}));
}

// Typing "all" finds the product whose vendor is "ALL" and leaves out V2 of vendor V, so the word
// does not stand for every vendor.
TEST_F(CreatePOTest, AllIsAVendorCodeLikeAnyOther) {
    addProducts({{"V1", "ALL", db::Variant(Money::fromWhole(5))}, {"V2", "V", db::Variant(Money::fromWhole(1))}});
    create("A1", "all");
    EXPECT_EQ(codes(), std::vector<std::string>{"V1"});
}

// A default Variant is a Null cost. It must arrive in the order as Null, which poRows shows as
// "<null>", and not as a cost of 0.
TEST_F(CreatePOTest, AnEmptyCurrentCostGivesAnEmptyCostPerItem) {
    addProducts({{"V1", "V", db::Variant(Money::fromWhole(3)), db::Variant()}});
    create("A1", "V");
    EXPECT_EQ(poRows({"Cost Per Item"}), (std::vector<Row>{{{"Cost Per Item", "<null>"}}}));
}

// The second call uses the same number for another vendor: V1 stays as written and W1 is added,
// neither replaced nor refused.
TEST_F(CreatePOTest, ANumberAlreadyInTheTableGetsTheNewRowsBesideTheOld) {
    addProducts({{"V1", "V", db::Variant(Money::fromWhole(3))}, {"W1", "W", db::Variant(Money::fromWhole(4))}});
    create("261211002", "V");
    create("261211002", "W");
    const std::vector<Row> rows = poRows({"PO Number", "Product Code", "Vendor Code"});
    EXPECT_EQ(rows, (std::vector<Row>{{{"PO Number", "261211002"}, {"Product Code", "V1"}, {"Vendor Code", "V"}},
                                      {{"PO Number", "261211002"}, {"Product Code", "W1"}, {"Vendor Code", "W"}}}));
}

TEST_F(CreatePOTest, AFailureAtTheFourthOfSixRowsKeepsThreeAndTellsItWithNothingHeld) {
    addProducts({{"V1", "V", db::Variant(Money::fromWhole(1))}, {"V2", "V", db::Variant(Money::fromWhole(2))},
                 {"V3", "V", db::Variant(Money::fromWhole(3))}, {"V4", "V", db::Variant(Money::fromWhole(4))},
                 {"V5", "V", db::Variant(Money::fromWhole(5))}, {"V6", "V", db::Variant(Money::fromWhole(6))}});
    // The refusal is set after the products are added and before the run. V1 to V3 are then
    // already written and stay, while V4 ends the run, so V5 and V6 are not written either.
    refusePORow("V4");
    prompts.ExpectBox("Data type conversion error.\nIn Sub CreatePO.  ERROR:  3421)")
        .title(office::kMessageTitle).buttons(ui::vbOKOnly).icon(ui::Icon::Information);
    create("A1", "V");
    EXPECT_EQ(codes(), (std::vector<std::string>{"V1", "V2", "V3"}));
    EXPECT_EQ(prompts.pending(), 0u);
    EXPECT_EQ(prompts.beeps(), 1);
}

class CreatePOLocked : public CreatePOTest, public OtherStation {};

TEST_F(CreatePOLocked, AStoreHeldPastTheBoundGivesTheLockBoxAtOnceAndRetryWritesTheRest) {
    addProducts({{"V1", "V", db::Variant(Money::fromWhole(1))}, {"V2", "V", db::Variant(Money::fromWhole(2))}});
    // The products are added before the hold begins, so only CreatePO's own writing meets the held
    // order store.
    Hold("createpo_store_holder", data, suite::fn::PO);
    RetryOnceLetGo script;
    // The lock is let go as the box is answered, so the retried write finds the store free.
    // Without this the retry would meet the same lock again.
    script.beforeRetry = [this] { LetGo(); };
    script.ExpectBox(kStoreLockedText + "  (CreatePO)")
        .title(office::kMessageTitle)
        .buttons(ui::vbRetryCancel)
        .icon(ui::Icon::Critical)
        .answer(ui::vbRetry);
    const auto start = std::chrono::steady_clock::now();
    create("A1", "V");
    // The time covers the wait for the lock, the box and the writing of both rows, so the limit is
    // a ceiling and not the expected wait.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_TRUE(waits.empty());  // no quiet retries on top of the layer's wait
    EXPECT_EQ(script.pending(), 0u);
    // Each code appears once: the retry neither skips the row that met the lock nor writes one
    // twice.
    EXPECT_EQ(codes(), (std::vector<std::string>{"V1", "V2"}));
}

TEST_F(CreatePOLocked, CancelAtTheLockBoxWritesNothing) {
    addProducts({{"V1", "V", db::Variant(Money::fromWhole(1))}});
    Hold("createpo_store_holder", data, suite::fn::PO);
    prompts.ExpectBox(kStoreLockedText + "  (CreatePO)").answer(ui::vbCancel);
    create("A1", "V");
    // The other station lets go before the table is read, so the empty result is read from a free
    // store and shows what the cancelled run left.
    LetGo();
    EXPECT_TRUE(codes().empty());
}

}  // namespace
