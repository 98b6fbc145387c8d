// The quick product window beside other stations: a sale recorded while a product is shown, and the
// store held by another station while the window saves.
#include <gtest/gtest.h>

#include <chrono>

#include "tests/office/purchasing/fixture.h"
#include "tests/support/commit_unasked.h"
#include "tests/support/other_station.h"
#include "tests/support/server_store.h"
#include "tests/support/store_holder.h"

POS_TEST_CHILD(quick_store_holder) { return testsupport::HoldStoreWriteLock(args.at(0)); }
POS_TEST_CHILD(quick_product2_holder) { return testsupport::HoldTableDenyRead(args.at(0), "product2"); }

// A register recording a sale of `args[2]` of product `args[1]`: the stock goes down in its own write.
POS_TEST_CHILD(quick_register_sale) {
    store::RegisterWithLayer();
    db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(args.at(0));
    d.Execute("UPDATE [product1] SET [Inventory Qty] = [Inventory Qty] - ? WHERE [Product Code] = ?",
              {db::Variant(std::stoi(args.at(2))), db::Variant(args.at(1))}, db::dbFailOnError);
    d.Close();
    return 0;
}

namespace {

class QuickSharing : public QwikProdTest, public OtherStation {};

TEST_F(QuickSharing, ASaleMadeWhileTheProductIsShownStaysWhenOnlyThePriceChanges) {
    open();
    lookUp("1001");
    ASSERT_EQ(box(3), "24");
    testsupport::Child reg("quick_register_sale", {data + "/products.mdb", "1001", "2"});
    ASSERT_EQ(reg.wait(), 0);
    ASSERT_EQ(stored("1001", "Inventory Qty").toMoney(), Money::fromWhole(22));
    type(4, "9.49");
    ui::SendKeys("{TAB}");  // through the stock box without changing it
    ui::Click(w->Command1);
    EXPECT_FALSE(inFieldEntry());
    EXPECT_EQ(stored("1001", "Standard Price").toMoney(), Money::fromCents(949));
    EXPECT_EQ(stored("1001", "Inventory Qty").toMoney(), Money::fromWhole(22));
}

TEST_F(QuickSharing, AStoreHeldPastTheBoundGivesTheSaveRecordBoxAtOnce) {
    open();
    lookUp("1001");
    type(4, "9.49");
    Hold("quick_store_holder", data, suite::fn::Products);
    prompts.ExpectBox("Couldn't update; currently locked by user 'Admin' on machine 'another station'.  (SaveRecord)")
        .title(office::kMessageTitle)
        .buttons(ui::vbRetryCancel)
        .icon(ui::Icon::Critical)
        .answer(ui::vbCancel);
    const auto start = std::chrono::steady_clock::now();
    ui::SendKeys("{F2}");
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(50));
    EXPECT_LT(took, std::chrono::seconds(20));
    EXPECT_TRUE(waits.empty());  // no quiet retries on top of the layer's wait
    EXPECT_TRUE(inFieldEntry());
    EXPECT_EQ(box(4), "9.49");
    LetGo();
    ui::SendKeys("{F2}");
    EXPECT_FALSE(inFieldEntry());
    EXPECT_EQ(stored("1001", "Standard Price").toMoney(), Money::fromCents(949));
}

// A new product with its product2 row ticked is saved whole or not at all: product2 held by another
// station refuses its row, and the product is not left stored without it; once free, one save writes both.
TEST_F(QuickSharing, ANewProductWhoseProduct2RowIsRefusedIsNotStoredWithoutIt) {
    open();
    w->Check2->setValue(1);
    lookUp("NEW9");
    type(0, "Ninth");
    Hold("quick_product2_holder", data, suite::fn::Products);
    prompts
        .ExpectBox("Couldn't lock table 'product2'; currently in use by user 'Admin' on machine 'another station'.  "
                   "(SaveRecord)")
        .title(office::kMessageTitle)
        .buttons(ui::vbRetryCancel)
        .icon(ui::Icon::Critical)
        .answer(ui::vbCancel);
    ui::Click(w->Command1);
    EXPECT_TRUE(inFieldEntry());
    EXPECT_EQ(box(0), "Ninth");
    EXPECT_EQ(count("product1", "NEW9"), 0);
    LetGo();
    EXPECT_EQ(count("product2", "NEW9"), 0);
    ui::Click(w->Command1);
    EXPECT_FALSE(inFieldEntry());
    EXPECT_EQ(count("product1", "NEW9"), 1);
    EXPECT_EQ(count("product2", "NEW9"), 1);
}

// A new product saved with its product2 row whose commit the server did not tell about (3720; the server
// saved both) is asked about before the same save runs again: told it was saved, nothing is added a second
// time, and the window goes on as saved.
TEST_F(QuickSharing, ASaveWhoseCommitIsNotKnownIsAskedAboutBeforeItRunsAgain) {
    if (!testsupport::OnServerStore()) GTEST_SKIP() << "a store on a server";
    open();
    w->Check2->setValue(1);
    lookUp("NEW8");
    type(0, "Eighth");
    {
        testsupport::CommitUnasked cut;
        prompts.ExpectBox().title(office::kMessageTitle).buttons(ui::vbOKOnly);
        ui::Click(w->Command1);
        prompts.verify();
    }
    const std::string told = prompts.shown().back().text;
    EXPECT_EQ(told.rfind("The connection to the server broke as the changes were saved, and whether the server "
                         "saved them is not known: look for them before entering them again.",
                         0),
              0u)
        << told;
    EXPECT_TRUE(told.ends_with("\nIn Sub saverecord.  ERROR:  3720)")) << told;
    EXPECT_TRUE(inFieldEntry());
    EXPECT_EQ(count("product1", "NEW8"), 1);  // the server had it
    EXPECT_EQ(count("product2", "NEW8"), 1);
    prompts
        .ExpectBox("The server saved the product NEW8 added in Quick Product when the connection to it broke. It is "
                   "not made again.")
        .title(office::kMessageTitle)
        .buttons(ui::vbOKOnly)
        .icon(ui::Icon::Information);
    ui::Click(w->Command1);
    prompts.verify();
    EXPECT_FALSE(inFieldEntry());
    EXPECT_EQ(w->StatusBar1->panelText(4), "Last Saved:  NEW8  ");
    EXPECT_EQ(count("product1", "NEW8"), 1);
    EXPECT_EQ(count("product2", "NEW8"), 1);
}

}  // namespace

namespace {

TEST_F(QuickSharing, AProductDeletedElsewhereMeanwhileIsReportedNotWrittenBack) {
    open();
    lookUp("1003");
    type(4, "5.25");
    db::Database d = products();
    d.Execute("DELETE FROM [product1] WHERE [Product Code] = ?", {db::Variant("1003")}, db::dbFailOnError);
    d.Close();
    prompts.ExpectBox("No current record.\nIn Sub saverecord.  ERROR:  3021)").title(office::kMessageTitle);
    ui::SendKeys("{F2}");
    EXPECT_TRUE(inFieldEntry());
    EXPECT_EQ(count("product1", "1003"), 0);
}

}  // namespace
