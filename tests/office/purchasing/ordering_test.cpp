// The products grid's ordering menu: order quantities from stock, a purchase order from them, and the
// order-quantity column cleared; over a fake grid window on a copy of the sample store.
#include <gtest/gtest.h>

#include <optional>

#include "common/filenames.h"
#include "platform/ui/cursor.h"
#include "tests/office/purchasing/ordering_fixture.h"
#include "tests/support/other_station.h"
#include "tests/support/store_holder.h"

namespace {

// Runs the ordering menu on the fake grid and checks the stored quantities, the order rows, the
// counter and the query left in the grid. The quantity rule is tested alone first, with M turning
// literals into Money; then come calculating and zeroing (menu indexes 0 and 3), creating an order
// (index 1), and calculating while another holder has the store. Boxes and answers are queued
// before click(), because the menu runs to its end inside that call.
Money M(const char* t) { return *Money::parse(t); }

TEST(OrderQuantityRule, TheCasesOfTheRule) {
    struct Case {
        const char *inventory, *dueIn, *point, *upTo;
        int32_t pack;
        const char* quantity;
        // satisfied marks a product at or below its point whose stock already reaches the upper
        // level. It goes with a pack size of 1: the same amounts with a pack of 2 give false.
        bool reorder, satisfied;
    };
    // Stock and due in are added: 2 + 1 = 3 is at the point of 3, so 10 - 3 = 7 is needed. Packs
    // of 4 raise that to 8, and one pack of 7 fits exactly. A pack of zero or less orders nothing.
    // With a pack of 1 fractions stay, 4 - 1.5 = 2.5, while packs of 2 make it 4.
    const Case cases[] = {
        {"2", "1", "3", "10", 1, "7", true, false},
        {"2", "1", "3", "10", 4, "8", true, false},
        {"2", "1", "3", "10", 7, "7", true, false},
        {"2", "1", "3", "10", 0, "0", false, false},
        {"2", "1", "3", "10", -2, "0", false, false},
        {"2", "1", "5", "3", 1, "0", false, true},
        {"2", "1", "5", "3", 2, "0", false, false},
        {"3", "1", "3", "10", 1, "0", false, false},  // one unit above the point
        {"3", "1", "3", "10", 4, "0", false, false},
        {"1.5", "0", "2", "4", 1, "2.5", true, false},
        {"1.5", "0", "2", "4", 2, "4", true, false},
        {"-3", "0", "0", "2", 1, "5", true, false},  // sold below nothing
        {"2", "1", "3", "3", 1, "0", false, true},   // at the level already
    };
    for (const Case& c : cases) {
        const office::OrderQuantity q = office::OrderQuantityOf(M(c.inventory), M(c.dueIn), M(c.point), M(c.upTo), c.pack);
        EXPECT_EQ(q, (office::OrderQuantity{M(c.quantity), c.reorder, c.satisfied}))
            << c.inventory << " " << c.dueIn << " " << c.point << " " << c.upTo << " pack " << c.pack;
    }
}

class Calculation : public OrderingTest {
protected:
    FakeOrderingScreen* screen = nullptr;
    // Optional, so that the fake can be built after the base SetUp and destroyed before the base
    // TearDown; screen is valid only in between.
    std::optional<FakeOrderingScreen> fake;
    void SetUp() override {
        OrderingTest::SetUp();
        fake.emplace(st, data);
        screen = &*fake;
        // A filter and a sort order of the user's own, so that a test can see whether a run
        // replaced them or put them back.
        screen->query.WherePart = " where [Department] = '1' ";
        screen->query.OrderPart = " ORDER BY [Product Code]";
    }
    void TearDown() override {
        // The fake goes first, so that its data control has closed the products database before
        // the base fixture cleans up.
        fake.reset();
        OrderingTest::TearDown();
    }
    void click(int index) { office::OrderingMenu(st, *screen, index); }
    bool queryPutBack() const {
        // The blank at the end matters: a calculation leaves the select part without it, so this
        // comparison also notices a select part that was not restored.
        return screen->query.SelectPart == "SELECT * FROM [Product1] " &&
               screen->query.WherePart == " where [Department] = '1' " &&
               screen->query.OrderPart == " ORDER BY [Product Code]";
    }
};

TEST_F(Calculation, OneVendorsQuantitiesCountsAndSummary) {
    // Four rows get a quantity: T1, T4, T7 and TF, whose Null due in counts as zero. T0 and TN
    // have a zero or Null pack, and TA has 3 + 1 = 4, above its point of 3.
    addStock({{"T1", "T", "2", "1", "3", "10", db::Variant(1)},
              {"T4", "T", "2", "1", "3", "10", db::Variant(4)},
              {"T7", "T", "2", "1", "3", "10", db::Variant(7)},
              {"T0", "T", "2", "1", "3", "10", db::Variant(0)},
              {"TN", "T", "2", "1", "3", "10", db::Variant()},
              {"TA", "T", "3", "1", "3", "10", db::Variant(1)},
              {"TF", "T", "1.5", nullptr, "2", "4", db::Variant(1)},
              {"U1", "U", "0", "0", "3", "10", db::Variant(1)}});
    setOrderQty("TA", M("9"));  // every row is rewritten, this one to 0
    setOrderQty("U1", M("9"));  // another vendor's: untouched
    expectCalculationAsks("T");
    prompts.ExpectBox("Vendor code:  T\rLine Items Requiring Reorder:  4").title(office::kMessageTitle)
        .buttons(ui::vbOKOnly).icon(ui::Icon::None);
    click(0);
    for (const auto& [code, qty] : std::vector<std::pair<const char*, const char*>>{
             {"T1", "7"}, {"T4", "8"}, {"T7", "7"}, {"T0", "0"}, {"TN", "0"}, {"TA", "0"}, {"TF", "2.5"}, {"U1", "9"}})
        EXPECT_EQ(orderQty(code), qty) << code;
    // A completed run leaves the grid on the vendor it calculated; the department filter and the
    // sort order are gone.
    EXPECT_EQ(screen->query.SelectPart, "SELECT * FROM [Product1]");
    EXPECT_EQ(screen->query.WherePart, " where [Vendor Code] = 'T' ");
    EXPECT_EQ(screen->query.OrderPart, "");
    EXPECT_EQ(screen->stop, 1);
    EXPECT_EQ(screen->formats, 1);
    EXPECT_EQ(ui::MousePointer(), ui::vbDefault);
}

TEST_F(Calculation, ProductsAtTheirLevelAlreadyAreToldApartPackSizeOneOnly) {
    // Both rows have 2 + 1 = 3, below the point of 5 but already at the upper level of 3. Only S1,
    // with a pack of 1, is counted in the note about such items.
    addStock({{"S1", "SAT", "2", "1", "5", "3", db::Variant(1)}, {"S2", "SAT", "2", "1", "5", "3", db::Variant(2)}});
    // The blanks are trimmed and the lower case code still finds SAT, but the summary repeats it
    // as typed.
    expectCalculationAsks(" sat ");
    prompts.ExpectBox("Vendor code:  sat\rLine Items Requiring Reorder:  0\r\r (Another 1 Line Item's inventories are "
                      "at the reorder point but  INVENTORY - DUE IN >= REORDER UP TO quantity.)");
    click(0);
    EXPECT_EQ(orderQty("S1"), "0");
    EXPECT_EQ(orderQty("S2"), "0");
}

TEST_F(Calculation, AllInAnyCaseWithBlanksSelectsEveryProduct) {
    addStock({{"Z1", "ZED", "0", "0", "1", "5", db::Variant(1)}});
    expectCalculationAsks("  aLl ");
    // Of the sample store: ACME's camping bundle (none in stock) and three of FRESH's four groceries.
    prompts.ExpectBox("Vendor code:  aLl\rLine Items Requiring Reorder:  5");
    click(0);
    EXPECT_EQ(orderQty("Z1"), "5");
    EXPECT_EQ(orderQty("1001"), "0");
    EXPECT_EQ(orderQty("3010"), "12");
    // With nothing due in, the three shortfalls are 42, 14 and 15, which take two packs of 24,
    // four of 4 and three of 6.
    EXPECT_EQ(orderQty("2001"), "48");  // 6 in stock, up to 48 in packs of 24
    EXPECT_EQ(orderQty("2002"), "16");  // 10, up to 24 in packs of 4
    EXPECT_EQ(orderQty("2003"), "18");  // 15, up to 30 in packs of 6
    EXPECT_EQ(orderQty("2004"), "0");   // 50, above its point of 20
    EXPECT_EQ(screen->query.WherePart, "");
}

TEST_F(Calculation, AVendorNotFoundIsToldAndTheQueryPutBack) {
    struct Case {
        const char* answer;
        const char* told;
    };
    // An answer of blanks is trimmed to nothing and then looked up as a vendor, unlike an empty
    // answer, which ends the command without a search.
    for (const Case c : {Case{"NOBODY", "NOBODY"}, Case{"   ", ""}}) {
        expectCalculationAsks(c.answer);
        prompts.ExpectBox(std::string("Cannot find any records for Vendor Code: ") + c.told)
            .title(office::kMessageTitle)
            .buttons(ui::vbOKOnly)
            .icon(ui::Icon::Exclamation);
        // One screen serves both cases, so the count is taken anew before each click.
        const int requeries = screen->requeries;
        click(0);
        EXPECT_TRUE(queryPutBack()) << c.answer;
        EXPECT_EQ(screen->requeries, requeries + 1);
        EXPECT_EQ(screen->stop, 1);
    }
}

TEST_F(Calculation, AnEmptyAnswerChangesNothingButTheSelectPart) {
    prompts.ExpectInput("Vendor Code\n\nEnter the Vendor Code or enter ALL to calculate the entire database.").cancel();
    click(0);
    // The select part is rewritten even when the question is cancelled. The filter stays and
    // nothing is requeried, but the columns are still formatted.
    EXPECT_EQ(screen->query.SelectPart, "SELECT * FROM [Product1]");
    EXPECT_EQ(screen->query.WherePart, " where [Department] = '1' ");
    EXPECT_EQ(screen->requeries, 0);
    EXPECT_EQ(screen->formats, 1);
}

TEST_F(Calculation, AVendorCodeWithAnApostropheAndABarIsFound) {
    addStock({{"N1", "O'Neil|Co", "0", "0", "1", "4", db::Variant(1)}});
    expectCalculationAsks("O'Neil|Co");
    prompts.ExpectBox("Vendor code:  O'Neil|Co\rLine Items Requiring Reorder:  1");
    click(0);
    EXPECT_EQ(orderQty("N1"), "4");
    // The apostrophe is doubled to keep it inside the quoted literal; the bar goes in unchanged.
    EXPECT_EQ(screen->query.WherePart, " where [Vendor Code] = 'O''Neil|Co' ");
}

TEST_F(Calculation, EscapeStopsAfterTheBatchUnderWayAndTheSummaryCountsWhatWasDone) {
    std::vector<Stock> many;
    for (int i = 0; i < 30; ++i) many.push_back({"E" + std::to_string(100 + i), "ESC", "0", "0", "1", "7", db::Variant(1)});
    addStock(many);
    int calls = 0;
    // Each reading moves the clock on by 0.1, enough to use up a batch's time at every row. The
    // first row is therefore stored, events run, the handler sets the stop flag, and 29 of the 30
    // rows stay undone.
    rt::SetSteadyClock([&] { return 0.1 * ++calls; });  // every row ends a batch
    screen->onEvents = [this] { screen->stop = 1; };    // Escape, seen between batches
    expectCalculationAsks("ESC");
    prompts.ExpectBox("Vendor code:  ESC\rLine Items Requiring Reorder:  1");
    click(0);
    // The clock function refers to the local calls, so it has to be replaced before this test
    // returns.
    rt::ResetSteadyClock();
    int done = 0;
    for (const Stock& s : many) done += orderQty(s.code) == "7" ? 1 : 0;
    EXPECT_EQ(done, 1);
    EXPECT_EQ(screen->eventRuns, 1);
}

TEST_F(Calculation, WithoutAStopEveryBatchIsCommittedBeforeEventsRun) {
    std::vector<Stock> many;
    for (int i = 0; i < 5; ++i) many.push_back({"B" + std::to_string(i), "BAT", "0", "0", "1", "3", db::Variant(1)});
    addStock(many);
    int calls = 0;
    rt::SetSteadyClock([&] { return 0.1 * ++calls; });
    int seen = 0;
    // orderQty opens the store separately, so it finds a row only once its batch is committed: one
    // row at the first call, two at the second, and five at the last, which comes after the final
    // row.
    screen->onEvents = [&] {
        ++seen;
        int stored = 0;
        for (const Stock& s : many) stored += orderQty(s.code) == "3" ? 1 : 0;
        EXPECT_EQ(stored, seen) << "the rows of the batches before are in the store";
    };
    expectCalculationAsks("BAT");
    prompts.ExpectBox("Vendor code:  BAT\rLine Items Requiring Reorder:  5");
    click(0);
    rt::ResetSteadyClock();
    EXPECT_EQ(seen, 5);
}

TEST_F(Calculation, ZeroingClearsEveryProductAfterOK) {
    setOrderQty("1001", M("4"));
    prompts.ExpectBox("All values in the Qrder Qty column will be returned to zero.")
        .title("Zeroing Order Quantity")
        .buttons(ui::vbOKCancel)
        .icon(ui::Icon::Exclamation)
        .answer(ui::vbCancel);
    click(3);
    EXPECT_EQ(orderQty("1001"), "4");
    // Cancel left the 4 in place, so the zero found next comes from this second click.
    prompts.ExpectBox("All values in the Qrder Qty column will be returned to zero.").answer(ui::vbOK);
    click(3);
    EXPECT_EQ(orderQty("1001"), "0");
    EXPECT_EQ(orderQty("9001"), "0");  // whatever the grid shows
    EXPECT_EQ(screen->query.SelectPart, "SELECT * FROM [Product1]");
    EXPECT_EQ(screen->stop, 1);
}

// ---- creation ----

class Creation : public Calculation {
protected:
    std::vector<std::string> poCodes() const {
        std::vector<std::string> out;
        // One entry for each order row, so a product written twice would appear twice.
        for (const auto& r : poRows({"Product Code"})) out.push_back(r.at("Product Code"));
        return out;
    }
};

TEST_F(Creation, TheProposalIsTakenTheRowsWrittenAndTheCounterAdvanced) {
    // The proposal is the stored counter plus one in three digits, so 4 gives an ending of 005. V2
    // has a quantity of 0 and is left out.
    writeCounter(4);
    addProducts({{"V1", "V", db::Variant(M("5"))}, {"V2", "V", db::Variant(M("0"))}, {"V3", "V", db::Variant(M("2"))}});
    // Lower case finds vendor V, and the order rows keep the code as it was typed.
    screen->typedVendor = "v";
    click(1);
    EXPECT_EQ(st.FormArgs.PONumber, "261211005");
    EXPECT_EQ(poRows({"PO Number", "Product Code", "Vendor Code"}),
              (std::vector<std::map<std::string, std::string>>{
                  {{"PO Number", "261211005"}, {"Product Code", "V1"}, {"Vendor Code", "v"}},
                  {{"PO Number", "261211005"}, {"Product Code", "V3"}, {"Vendor Code", "v"}}}));
    EXPECT_EQ(counterOnDisk(), "5");
    EXPECT_EQ(screen->query.WherePart, " where [Vendor Code] = 'v' AND [Order Qty] > 0");
    EXPECT_EQ(screen->stop, 1);
}

TEST_F(Creation, NothingToOrderIsToldAndLeavesTheCounter) {
    writeCounter(4);
    addProducts({{"V1", "V", db::Variant(M("0"))}});
    screen->typedVendor = "V";
    prompts.ExpectBox("Cannot find any items to order for Vendor: V")
        .title(office::kMessageTitle)
        .buttons(ui::vbOKOnly)
        .icon(ui::Icon::Exclamation);
    click(1);
    // No row was written, so the number was not used up and the counter stays at 4.
    EXPECT_EQ(counterOnDisk(), "4");
    EXPECT_TRUE(poCodes().empty());
    EXPECT_TRUE(queryPutBack());
}

TEST_F(Creation, ACancelledDialogPutsTheQueryBackAndTheNextProposalIsTheSame) {
    writeCounter(4);
    screen->cancelPOname = true;
    click(1);
    // The second click shows that a proposal alone takes no number: the counter moves only when an
    // order is written.
    click(1);
    EXPECT_TRUE(queryPutBack());
    EXPECT_EQ(counterOnDisk(), "4");
    office::NextPONumber(st);
    EXPECT_EQ(st.FormArgs.PONumber, "261211005");
}

TEST_F(Creation, At999TheCounterWrapsAndTheNextProposalEndsIn001) {
    writeCounter(999);
    addProducts({{"V1", "V", db::Variant(M("1"))}});
    screen->typedVendor = "V";
    click(1);
    // 999 + 1 = 1000 does not fit three digits and makes the number one digit longer. The counter
    // is stored as 0, so the next proposal is 0 + 1, written 001.
    EXPECT_EQ(poRows({"PO Number"}).at(0).at("PO Number"), "2612111000");
    EXPECT_EQ(counterOnDisk(), "0");
    office::NextPONumber(st);
    EXPECT_EQ(st.FormArgs.PONumber, "261211001");
}

TEST_F(Creation, AFailureAtTheFourthOfSixRowsStillAdvancesTheCounter) {
    writeCounter(4);
    addProducts({{"V1", "V", db::Variant(M("1"))}, {"V2", "V", db::Variant(M("1"))}, {"V3", "V", db::Variant(M("1"))},
                 {"V4", "V", db::Variant(M("1"))}, {"V5", "V", db::Variant(M("1"))}, {"V6", "V", db::Variant(M("1"))}});
    refusePORow("V4");
    screen->typedVendor = "V";
    prompts.ExpectBox("Data type conversion error.\nIn Sub CreatePO.  ERROR:  3421)");
    click(1);
    // The rows before the failure stay in the order, so its number is in use. Without the advance
    // to 5, the next proposal would be the same number and its rows would join this order.
    EXPECT_EQ(poCodes(), (std::vector<std::string>{"V1", "V2", "V3"}));
    EXPECT_EQ(counterOnDisk(), "5");
    EXPECT_EQ(screen->stop, 1);
}

TEST_F(Creation, ANumberTypedOverTheProposalJoinsThatOrder) {
    writeCounter(4);
    addProducts({{"V1", "V", db::Variant(M("1"))}, {"W1", "W", db::Variant(M("2"))}});
    screen->typedVendor = "V";
    click(1);
    screen->typedVendor = "W";
    // The counter is 5 by now, so the proposal would end in 006; typing the earlier number adds W1
    // to the first order instead.
    screen->typedNumber = "261211005";
    click(1);
    EXPECT_EQ(poRows({"PO Number", "Product Code"}),
              (std::vector<std::map<std::string, std::string>>{{{"PO Number", "261211005"}, {"Product Code", "V1"}},
                                                               {{"PO Number", "261211005"}, {"Product Code", "W1"}}}));
    // The counter advances by one for each of the two runs, 4 to 5 to 6, although the second did
    // not use its proposal.
    EXPECT_EQ(counterOnDisk(), "6");
}

}  // namespace

// The name has to match the string given to Hold in the tests below, and the first argument tells
// the child which store to lock.
POS_TEST_CHILD(ordering_store_holder) { return testsupport::HoldStoreWriteLock(args.at(0)); }

namespace {

class CalculationLocked : public Calculation, public OtherStation {};

TEST_F(CalculationLocked, AStoreHeldPastTheBoundGivesTheLockBoxAtOnceAndRetryRunsTheBatchAgain) {
    addStock({{"L1", "LCK", "0", "0", "1", "6", db::Variant(1)}, {"L2", "LCK", "0", "0", "1", "3", db::Variant(1)}});
    // The hold starts after addStock, which has to write to the same store.
    Hold("ordering_store_holder", data, suite::fn::Products);
    RetryOnceLetGo script;
    // The lock is released before Retry is answered, so the second attempt finds the store free.
    script.beforeRetry = [this] { LetGo(); };
    script.ExpectInput("Vendor Code\n\nEnter the Vendor Code or enter ALL to calculate the entire database.")
        .answer("LCK");
    script.ExpectBox(kStoreLockedText + "  (CreatePO)")
        .title(office::kMessageTitle)
        .buttons(ui::vbRetryCancel)
        .icon(ui::Icon::Critical)
        .answer(ui::vbRetry);
    script.ExpectBox("Vendor code:  LCK\rLine Items Requiring Reorder:  2");
    click(0);
    // No wait was recorded, so the box came up at once instead of after repeated attempts.
    EXPECT_TRUE(waits.empty());
    EXPECT_EQ(script.pending(), 0u);
    // Both rows are stored and the summary says 2, so running the batch again neither skips a row
    // nor counts one twice.
    EXPECT_EQ(orderQty("L1"), "6");
    EXPECT_EQ(orderQty("L2"), "3");
}

TEST_F(CalculationLocked, CancelAtTheLockBoxPutsTheQueryBackWithoutASummary) {
    addStock({{"L1", "LCK", "0", "0", "1", "6", db::Variant(1)}});
    Hold("ordering_store_holder", data, suite::fn::Products);
    expectCalculationAsks("LCK");
    prompts.ExpectBox(kStoreLockedText + "  (CreatePO)").answer(ui::vbCancel);
    click(0);
    // Released only after the click, so that the store is held for the whole run, and before
    // orderQty opens it.
    LetGo();
    EXPECT_TRUE(queryPutBack());
    EXPECT_EQ(orderQty("L1"), "0");
    EXPECT_EQ(screen->stop, 1);
}

}  // namespace
