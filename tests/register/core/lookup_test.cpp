// Product look-up into a line, availability with bulk packs, rentals, gift-certificate numbers, carry-along
// kits and the tax codes of the lines, on a real store.
#include "register/core/lookup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/filenames.h"
#include "platform/ui/testing.h"
#include "register/core/opendb.h"
#include "register/core/totals.h"
#include "tests/register/core/fake_screen.h"
#include "tests/register/core/store_fixture.h"

namespace {

using Fields = std::vector<std::pair<std::string, db::Variant>>;

// Dereferences the parse result unchecked, so it is only for literals that are valid amounts.
Money LookupM(const char* text) { return *Money::parse(text); }

// Each test gets a fresh store, register state, prompt script and fake screen. Tests ring products
// into `st`, call the look-up functions on it and then read the results back from `st`. The rows
// written in SetUp are shared by the tests, so a changed quantity or code there moves the expected
// numbers in several of them.
class ProductLookup : public ::testing::Test {
protected:
    RegisterStore f;
    RegisterState st;
    ui::test::PromptScript prompts;
    FakeScreen screen;

    // Message 1 empties the entry box, then the window takes line `line` back as its delete-row command
    // does (arrays and totals).
    void expectTakenBack(int line) {
        // These are expectations, so the helper has to be called before the ExplodeKit that
        // triggers them. The action really removes the line from `st`; without it the later checks
        // on LineCount and the emptied slot would fail.
        EXPECT_CALL(screen, ClearEntryBox());
        EXPECT_CALL(screen, removeLine(line)).WillOnce([this](int l) {
            TakeBackLine(st, l);
            ComputeTotals(st, screen, TotalsMode::Display);
        });
    }

    void SetUp() override {
        f.prepare(st);
        AllowDrawing(screen);
        const std::string products(suite::fn::Products);
        // The three default fields come first and the product's own fields are appended, so GIFT25
        // lists Standard Sales Qty twice: the default 1, then its own 5.
        auto product = [&](const std::string& code, Fields more) {
            Fields row = {{"Product Code", code},
                          {"Description One", code + " one"},
                          {"Standard Sales Qty", Money::fromWhole(1)}};
            row.insert(row.end(), more.begin(), more.end());
            f.AddRow(products, "product1", row);
        };
        // The fully filled product. Its bulk code has a space on either side, so the expected 38
        // pieces are reached only if the code is trimmed before CASE12 is searched for. The SKU
        // starts with zeros and has to be compared as text.
        product("WIDGET", {{"Description Two", "Large"},
                           {"Sales Unit", "EA"},
                           {"Tax Code", int16_t{1}},
                           {"Standard Price", LookupM("9.99")},
                           {"Current Cost", LookupM("4.00")},
                           {"SKU", "0001234"},
                           {"Commission Code", int16_t{1}},
                           {"Location", "Aisle 1"},
                           {"Matrix Code", "?1RED"},
                           {"Serial Number", true},
                           {"Food Stamp", true},
                           {"Inventory Qty", Money::fromWhole(2)},
                           {"Bulk Product Code", " CASE12 "},
                           {"Bulk Brkdwn Qty", Money::fromWhole(12)}});
        product("CASE12", {{"Inventory Qty", Money::fromWhole(3)}, {"Standard Price", LookupM("100")}});
        // Head of a chain BOLT, BOX, CRATE, DEEPER. The last link is large on purpose: following
        // it would add 100 x 100 x 4 x 10 = 400,000 bolts to the expected 91, so a third level
        // cannot slip in unnoticed.
        product("BOLT", {{"Inventory Qty", Money::fromWhole(1)},
                         {"Bulk Product Code", "BOX"},
                         {"Bulk Brkdwn Qty", Money::fromWhole(10)}});
        product("BOX", {{"Inventory Qty", Money::fromWhole(1)},
                        {"Bulk Product Code", "CRATE"},
                        {"Bulk Brkdwn Qty", Money::fromWhole(4)}});
        product("CRATE", {{"Inventory Qty", Money::fromWhole(2)},
                          {"Bulk Product Code", "DEEPER"},
                          {"Bulk Brkdwn Qty", Money::fromWhole(100)}});
        product("DEEPER", {{"Inventory Qty", Money::fromWhole(100)}});
        // Names a bulk product that has no row and gives no breakdown quantity; only its own 2
        // pieces may count.
        product("LONE", {{"Inventory Qty", Money::fromWhole(2)}, {"Bulk Product Code", "GONE"}});
        // The lower-case k must still be read as a kit. With no stock at all it also shows that
        // kits are not reported as unavailable.
        product("KITX", {{"Kitted/Carry Along", "k"}, {"Inventory Qty", Money()}});
        product("GIFT25",
                {{"Type Code", int16_t{4}}, {"Tax Code", int16_t{1}}, {"Standard Sales Qty", Money::fromWhole(5)}});
        product("ODD", {{"Type Code", int16_t{7}}});
        product("TUX", {{"Type Code", int16_t{2}}, {"Inventory Qty", Money()}, {"Tax Code", int16_t{1}}});
        product("SVC", {{"Type Code", int16_t{1}}, {"Tax Code", int16_t{0}}, {"Standard Price", LookupM("25")}});
        product("BUNDLE", {{"Kitted/Carry Along", "C"}, {"Standard Price", LookupM("1.00")}});
        product("TRIO", {{"Kitted/Carry Along", "C"}});
        // Price levels sit in a second table, and only WIDGET has a row there. The other products
        // therefore show what happens to the levels when that row is absent.
        f.AddRow(products, "product2",
                 {{"Product Code", "WIDGET"},
                  {"Qty A", Money::fromWhole(10)},
                  {"Qty A Price", LookupM("8.99")},
                  {"Customer B Price", LookupM("-0.15")}});

        const std::string kits(suite::fn::Kits);
        // Slots 1 and 4 are left out, slot 3 names no product, and the two real components are
        // written in lower case, one with spaces around it. Only WIDGET and SVC can become lines.
        f.AddRow(kits, "Kits",
                 {{"Product Code", "BUNDLE"},
                  {"Product 2", " widget "},
                  {"Qty 2", Money::fromWhole(2)},
                  {"Product 3", "NOPE"},
                  {"Qty 3", Money::fromWhole(1)},
                  {"Product 5", "svc"},
                  {"Qty 5", Money::fromWhole(1)}});
        f.AddRow(kits, "Kits",
                 {{"Product Code", "TRIO"},
                  {"Product 1", "WIDGET"},
                  {"Qty 1", Money::fromWhole(1)},
                  {"Product 2", "SVC"},
                  {"Qty 2", Money::fromWhole(1)},
                  {"Product 3", "CASE12"},
                  {"Qty 3", Money::fromWhole(1)}});
        // ASKING has a kit row but no product row, so tests pass its name straight to ExplodeKit
        // after ringing up BUNDLE. Slot 1 has a zero quantity and slot 2 a negative one, the two
        // cases in which the cashier may have to be asked.
        f.AddRow(kits, "Kits",
                 {{"Product Code", "ASKING"},
                  {"Product 1", "WIDGET"},
                  {"Qty 1", Money()},
                  {"Product 2", "SVC"},
                  {"Qty 2", Money::fromWhole(-2)}});
        // Slot 1 holds WIDGET's SKU instead of its code, so it is found only while the SKU search
        // is on. The slots have no quantities; the test that uses this kit expects it to be
        // refused before any line is added.
        f.AddRow(kits, "Kits",
                 {{"Product Code", "BYSKU"}, {"Product 1", "0001234"}, {"Product 2", "SVC"}, {"Product 3", "NOPE"}});
        // Two of these come to 12,000,000, which the BIG kit uses to drive the transaction over
        // the system limit before its third slot is reached.
        product("HUGE", {{"Standard Price", LookupM("6000000")}});
        f.AddRow(kits, "Kits",
                 {{"Product Code", "BIG"},
                  {"Product 1", "HUGE"},
                  {"Qty 1", Money::fromWhole(1)},
                  {"Product 2", "HUGE"},
                  {"Qty 2", Money::fromWhole(1)},
                  {"Product 3", "SVC"},
                  {"Qty 3", Money::fromWhole(1)}});
        f.AddRow(std::string(suite::fn::Gift), "Gift", {{"Certificate SN", "G-100"}, {"Face Value", LookupM("25")}});

        // Opened only after the rows are in. The kit database is left to the tests, because
        // ExplodeKit closes it and each call needs it opened again.
        ASSERT_TRUE(OpenDb(st, DbNumber::Products));
        ASSERT_TRUE(OpenDb(st, DbNumber::Gift));
    }
    // Assigning an empty record drops the database handles while the store they belong to still
    // exists.
    void TearDown() override { st.DbHandles = DbHandlesRecord{}; }

    // The entry box's part of a new line: the next slot, made current, looked up in mode 0 and filled from
    // the current product as the entry box fills it.
    std::string RingUp(const std::string& code, Money quantity = Money()) {
        // The slot is counted and made current before the look-up, because getproduct in mode 0
        // writes quantity, flags and type into the current line. Line slots are numbered from 1.
        const int line = ++st.TransHeader.LineCount;
        st.TransHeader.CurrentLine = static_cast<int16_t>(line);
        // getproduct overwrites its argument with the result, "" when found and "1" when not, so
        // it works on a copy.
        std::string c = code;
        getproduct(st, c, 0);
        if (c == "1") {
            // Gives the slot back, so a failed look-up leaves the line count as it was.
            // CurrentLine is not restored and still points at the unused slot.
            --st.TransHeader.LineCount;
            return c;
        }
        const auto l = static_cast<size_t>(line);
        st.SaleLine.ProductCode[l] = st.CurrentProduct.ProductCode;
        st.SaleLine.DescriptionOne[l] = st.CurrentProduct.DescriptionOne;
        st.SaleLine.TaxCode[l] = st.CurrentProduct.TaxCode;
        // Zero means no quantity was given: the line then keeps the one getproduct put there. The
        // helper therefore cannot ring up a true zero.
        if (!quantity.isZero()) st.SaleLine.Quantity[l] = quantity;
        return c;
    }
};

TEST_F(ProductLookup, ByCodeIntoALine) {
    // Set beforehand so that the 0 expected below proves the mark is reset for an ordinary
    // product, not merely left alone.
    st.CurrentProduct.KitOrCarryAlong = 1;
    // Typed in lower case; the product's own spelling, WIDGET, has to come back from the table.
    ASSERT_EQ(RingUp("widget"), "");
    const auto& p = st.CurrentProduct;
    EXPECT_EQ(p.ProductCode, "WIDGET");
    EXPECT_EQ(p.DescriptionOne, "WIDGET one");
    EXPECT_EQ(p.SalesUnit, "EA");
    EXPECT_EQ(p.TaxCode, 1);
    EXPECT_EQ(p.StandardPrice, LookupM("9.99"));
    EXPECT_EQ(p.CommissionCode, 1);
    EXPECT_EQ(p.KitOrCarryAlong, 0);
    EXPECT_EQ(p.QtyA, Money::fromWhole(10));
    EXPECT_EQ(p.QtyAPrice, LookupM("8.99"));
    EXPECT_EQ(p.CustomerBPrice, LookupM("-0.15"));
    EXPECT_EQ(p.CurrentCost, LookupM("4.00"));
    EXPECT_EQ(p.Location, "");  // read for information only
    EXPECT_EQ(st.SaleLine.DescriptionTwo[1], "Large");
    // No quantity was passed to RingUp, so this 1 is the product's Standard Sales Qty.
    EXPECT_EQ(st.SaleLine.Quantity[1], Money::fromWhole(1));
    EXPECT_EQ(st.SaleLine.LineFlags[1], LineFlag::SerialNumber | LineFlag::FoodStamp | LineFlag::IdRequired);
    EXPECT_EQ(st.SaleLine.TypeCode[1], LineType::Product);
    EXPECT_EQ(st.DbHandles.Product1.Index(), "Product Code");

    // A product without price levels clears those of the one before; the commission mark stays.
    ASSERT_EQ(RingUp("KITX"), "");
    EXPECT_EQ(st.CurrentProduct.QtyA, Money());
    EXPECT_EQ(st.CurrentProduct.CustomerBPrice, Money());
    EXPECT_EQ(st.CurrentProduct.CommissionCode, 1);
    EXPECT_EQ(st.CurrentProduct.KitOrCarryAlong, 1);
    EXPECT_EQ(st.SaleLine.LineFlags[2], LineFlag::Kit);
    ASSERT_EQ(RingUp("BUNDLE"), "");
    // The mark has three values: 0 for an ordinary product, 1 for a kit and -1 for a carry-along.
    EXPECT_EQ(st.CurrentProduct.KitOrCarryAlong, -1);
}

TEST_F(ProductLookup, BySkuOnlyWhenCell46IsOne) {
    // The value 2 is included because the setting is not a plain on/off test: only exactly 1 turns
    // the SKU search on.
    for (uint8_t cell : {0, 1, 2}) {
        SCOPED_TRACE(int(cell));
        st.Settings.Cells[SysDefCell::TrySku] = cell;
        // Starts each round at slot 1 again, so the checks below can use a fixed line number.
        st.TransHeader.LineCount = 0;
        const std::string result = RingUp("0001234");
        EXPECT_EQ(result, cell == 1 ? "" : "1");
        // The SKU search needs another index. If the table were left on it, the next search by
        // product code would compare codes with SKUs, so the index must be back after success and
        // failure alike.
        EXPECT_EQ(st.DbHandles.Product1.Index(), "Product Code");
        if (cell == 1) {
            EXPECT_EQ(st.SaleLine.ProductCode[1], "WIDGET");
            EXPECT_EQ(st.TransHeader.LineCount, 1);
        }
    }
    std::string unknown = "NOSUCH";
    getproduct(st, unknown, 0);
    EXPECT_EQ(unknown, "1");
    EXPECT_EQ(st.DbHandles.Product1.Index(), "Product Code");
}

TEST_F(ProductLookup, LineKindsAndTheirTaxCodes) {
    ASSERT_EQ(RingUp("ODD"), "");
    EXPECT_EQ(st.SaleLine.TypeCode[1], LineType::Product);  // type 7 is a product

    ASSERT_EQ(RingUp("GIFT25"), "");
    EXPECT_EQ(st.SaleLine.TypeCode[2], LineType::GiftCertificate);
    // The product's Standard Sales Qty is 5, but a certificate line is always one piece because
    // each has its own number.
    EXPECT_EQ(st.SaleLine.Quantity[2], Money::fromWhole(1));
    // The product row has tax code 1; the line gets 0 because it is a certificate.
    EXPECT_EQ(st.SaleLine.TaxCode[2], 0);

    // A customer with an automatic tax code: without cell 33 payments and certificates keep 0 ...
    st.CurrentCustomer.AutoTaxCode = -1;
    st.CurrentCustomer.TaxCode = TaxCode::Tax2;
    ASSERT_EQ(RingUp("GIFT25"), "");
    EXPECT_EQ(st.SaleLine.TaxCode[3], 0);
    ASSERT_EQ(RingUp("SVC"), "");
    // SVC is nontaxable in its own row (code 0), yet without cell 33 the customer's code replaces
    // even that.
    EXPECT_EQ(st.SaleLine.TaxCode[4], TaxCode::Tax2);
    // ... with cell 33 a taxable product takes the customer's code whatever its kind, a nontaxable one stays 0.
    st.Settings.Cells[SysDefCell::KeepNontaxable] = 1;
    ASSERT_EQ(RingUp("GIFT25"), "");
    EXPECT_EQ(st.SaleLine.TaxCode[5], TaxCode::Tax2);
    ASSERT_EQ(RingUp("SVC"), "");
    EXPECT_EQ(st.SaleLine.TaxCode[6], 0);
}

TEST_F(ProductLookup, InformationOnlyLeavesTheLine) {
    st.TransHeader.LineCount = 1;
    st.TransHeader.CurrentLine = 1;
    st.SaleLine.DescriptionTwo[1] = "mine";
    st.SaleLine.Quantity[1] = Money::fromWhole(4);
    // Empties the levels first, so the 8.99 checked below can only come from this look-up.
    ClearPriceLevels(st);
    std::string code = "WIDGET";
    // Mode 1 reads the product for display. It fills Location, which mode 0 leaves empty, and must
    // not touch the current line: WIDGET would otherwise put "Large", quantity 1 and three flags
    // over the values set above.
    getproduct(st, code, 1);
    EXPECT_EQ(code, "");
    EXPECT_EQ(st.CurrentProduct.Location, "Aisle 1");
    EXPECT_EQ(st.CurrentProduct.QtyAPrice, LookupM("8.99"));
    EXPECT_EQ(st.SaleLine.DescriptionTwo[1], "mine");
    EXPECT_EQ(st.SaleLine.Quantity[1], Money::fromWhole(4));
    EXPECT_EQ(st.SaleLine.LineFlags[1], 0);
}

// Available quantities: WIDGET 2 itself, 38 with its 3 cases of 12. BOLT 1 itself, 11 with its box of 10,
// 91 with the 2 crates of 4 boxes; the crates' own bulk pack is not followed.
struct AvailabilityCase {
    const char* code;
    // The quantity on the line. AvailableQty is expected to answer 0 when that many can be
    // supplied and -1 when they cannot.
    int quantity;
    int16_t answer;
    // The stock text left in BulkInfoText, with its leading space. It is compared only when the
    // answer is not 0, so the empty texts in the table are never checked.
    const char* text;
};

TEST_F(ProductLookup, AvailabilityCountsTwoLevelsOfBulkPacks) {
    // Without this setting AvailableQty answers 0 for everything and half the table would pass for
    // the wrong reason.
    st.Settings.Cells[SysDefCell::NotifyZeroInventory] = 1;
    // The quantities sit on the edges: WIDGET 38 is the last that fits (2 + 3 x 12) and 39 the
    // first that does not. WIDGET 3 is more than its own stock but is covered by opening a case.
    const AvailabilityCase cases[] = {
        {"WIDGET", 2, 0, ""},  {"WIDGET", 3, 0, ""}, {"WIDGET", 38, 0, ""},   {"WIDGET", 39, -1, " 38"},
        {"BOLT", 11, 0, ""},   {"BOLT", 91, 0, ""},  {"BOLT", 92, -1, " 91"}, {"LONE", 2, 0, ""},
        {"LONE", 3, -1, " 2"}, {"KITX", 5, 0, ""},
    };
    for (const AvailabilityCase& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " x " + std::to_string(c.quantity));
        st.TransHeader.LineCount = 0;
        ASSERT_EQ(RingUp(c.code, Money::fromWhole(c.quantity)), "");
        // Cleared so that text from an earlier round cannot satisfy the check below.
        st.DialogExchange.BulkInfoText.clear();
        EXPECT_EQ(AvailableQty(st), c.answer);
        if (c.answer) {
            EXPECT_EQ(st.DialogExchange.BulkInfoText, c.text);
        }
    }
    // The table stands on the line's product again after following its bulk packs.
    st.TransHeader.LineCount = 0;
    // 500 is more than all the packs hold, so the whole chain has to be read before the answer is
    // known. That moves the table away from WIDGET.
    ASSERT_EQ(RingUp("WIDGET", Money::fromWhole(500)), "");
    EXPECT_EQ(AvailableQty(st), -1);
    EXPECT_EQ(st.DbHandles.Product1("Product Code").toText(), "WIDGET");
    // The product's own stock, not the total of 38 that includes the cases.
    EXPECT_EQ(st.CurrentProduct.BulkInventoryQty, Money::fromWhole(2));

    // Only product lines, and only with cell 12 on.
    st.Settings.Cells[SysDefCell::NotifyZeroInventory] = 0;
    // The line still asks for 500, which gave -1 a moment ago, so the 0 comes from the setting
    // alone.
    EXPECT_EQ(AvailableQty(st), 0);
    st.Settings.Cells[SysDefCell::NotifyZeroInventory] = 1;
    st.SaleLine.TypeCode[1] = LineType::Service;
    EXPECT_EQ(AvailableQty(st), 0);
    // A line whose product has gone is not reported.
    st.SaleLine.TypeCode[1] = LineType::Product;
    st.SaleLine.ProductCode[1] = "GONE";
    EXPECT_EQ(AvailableQty(st), 0);
}

// BulkInfo builds the same stock text as AvailableQty but without comparing it to the line's
// quantity. Here each line asks for just 1 and the full total is still shown. A service has no
// stock, hence "N/A".
TEST_F(ProductLookup, BulkInfoText) {
    ASSERT_EQ(RingUp("WIDGET"), "");
    BulkInfo(st);
    EXPECT_EQ(st.DialogExchange.BulkInfoText, " 38");
    ASSERT_EQ(RingUp("BOLT"), "");
    BulkInfo(st);
    EXPECT_EQ(st.DialogExchange.BulkInfoText, " 91");
    ASSERT_EQ(RingUp("LONE"), "");
    BulkInfo(st);
    EXPECT_EQ(st.DialogExchange.BulkInfoText, " 2");
    ASSERT_EQ(RingUp("SVC"), "");
    BulkInfo(st);
    EXPECT_EQ(st.DialogExchange.BulkInfoText, "N/A");
}

TEST_F(ProductLookup, RentalItemOutWhenItsInventoryIsZero) {
    ASSERT_EQ(RingUp("TUX"), "");
    ASSERT_EQ(RingUp("WIDGET"), "");  // the table now stands on another product
    st.TransHeader.CurrentLine = 1;
    EXPECT_EQ(RentalAvailable(st), 0);
    st.TransHeader.CurrentLine = 2;
    EXPECT_EQ(RentalAvailable(st), 1);
}

TEST_F(ProductLookup, GiftCertificateNumbers) {
    std::string sold = "G-100";
    // The number is passed in and out through the same string: "OKSN" means it may be sold, an
    // unchanged number means refused. Callers have to compare the text, as there is no return
    // value.
    CheckGiftSN(st, sold);
    EXPECT_EQ(sold, "G-100");
    std::string fresh = "G-101";
    CheckGiftSN(st, fresh);
    EXPECT_EQ(fresh, "OKSN");
    // Without the gift database the number stays: a refusal.
    st.DbHandles.GiftDb = db::Database();
    std::string unread = "G-102";
    CheckGiftSN(st, unread);
    EXPECT_EQ(unread, "G-102");
}

TEST_F(ProductLookup, CarryAlongKitAddsItsComponents) {
    int shown = 0;
    EXPECT_CALL(screen, ShowLine()).WillRepeatedly([&] { ++shown; });
    // Expected exactly once: a second call, for SVC, would fail the test.
    EXPECT_CALL(screen, AskSerial());  // WIDGET carries a serial number
    // With the SKU search on, NOPE is tried as a SKU too and must still be skipped.
    st.Settings.Cells[SysDefCell::TrySku] = 1;
    ASSERT_EQ(RingUp("BUNDLE"), "");
    ASSERT_TRUE(OpenDb(st, DbNumber::Kits));
    std::string code = "BUNDLE";
    EXPECT_TRUE(ExplodeKit(st, screen, code));
    // The caller's string is used as the working code, so it ends as the last component added, not
    // as the kit's name.
    EXPECT_EQ(code, "SVC");
    ASSERT_EQ(st.TransHeader.LineCount, 3);  // slot 1 empty, slot 3 not a product
    EXPECT_EQ(st.TransHeader.CurrentLine, 3);
    const auto& l = st.SaleLine;
    EXPECT_EQ(l.ProductCode[2], "WIDGET");
    EXPECT_EQ(l.DescriptionOne[2], "WIDGET one");
    EXPECT_EQ(l.Quantity[2], Money::fromWhole(2));
    EXPECT_EQ(l.Price[2], LookupM("9.99"));
    EXPECT_EQ(l.TaxCode[2], 1);
    EXPECT_EQ(l.ProductCode[3], "SVC");
    EXPECT_EQ(l.Price[3], LookupM("25"));
    EXPECT_EQ(shown, 2);
    // 2 x 9.99 + 25 = 44.98. RingUp does not fill in a price, so BUNDLE's own 1.00 is not part of
    // the sum.
    EXPECT_EQ(st.TransTotals.SaleTotal, LookupM("44.98"));  // the carry-along line itself has no price yet
    // The next explosion needs OpenDb again.
    EXPECT_FALSE(st.DbHandles.Kits.isOpen());
}

TEST_F(ProductLookup, CarryAlongKitAsksForMissingQuantitiesAndSerialNumbers) {
    std::vector<std::string> asked;
    // Stands in for the cashier. It notes the product and keypad mode at the moment of asking,
    // then answers 4, so that ExplodeKit can go on with a usable quantity.
    EXPECT_CALL(screen, AskQuantity()).WillRepeatedly([&] {
        const auto l = static_cast<size_t>(st.TransHeader.CurrentLine);
        asked.push_back("quantity " + st.SaleLine.ProductCode[l] + " mode " +
                        std::to_string(st.DialogExchange.KeypadPriceMode));
        st.SaleLine.Quantity[l] = Money::fromWhole(4);
    });
    EXPECT_CALL(screen, AskSerial()).WillRepeatedly([&] {
        asked.push_back("serial " + st.SaleLine.ProductCode[static_cast<size_t>(st.TransHeader.CurrentLine)]);
    });
    // Set to 1 so that the "mode 0" in the expected text proves ExplodeKit switches the keypad to
    // quantity entry before asking.
    st.DialogExchange.KeypadPriceMode = 1;
    ASSERT_EQ(RingUp("BUNDLE"), "");
    ASSERT_TRUE(OpenDb(st, DbNumber::Kits));
    std::string code = "ASKING";
    EXPECT_TRUE(ExplodeKit(st, screen, code));
    // A negative slot quantity is kept while negative quantities are allowed.
    std::vector<std::string> expected = {"quantity WIDGET mode 0", "serial WIDGET"};
    EXPECT_EQ(asked, expected);
    EXPECT_EQ(st.SaleLine.Quantity[2], Money::fromWhole(4));
    EXPECT_EQ(st.SaleLine.Quantity[3], Money::fromWhole(-2));
    // WIDGET 4 x 9.99 = 39.96 and SVC -2 x 25 = -50 give -10.04, so a kit can bring the total
    // below zero.
    EXPECT_EQ(st.TransTotals.SaleTotal, LookupM("39.96") - LookupM("50"));

    // With negative quantities refused the slot's -2 is asked for too.
    asked.clear();
    st.Settings.Cells[SysDefCell::NoNegativeQty] = 1;
    ASSERT_TRUE(OpenDb(st, DbNumber::Kits));
    code = "ASKING";
    EXPECT_TRUE(ExplodeKit(st, screen, code));
    expected = {"quantity WIDGET mode 0", "serial WIDGET", "quantity SVC mode 0"};
    EXPECT_EQ(asked, expected);
    // No new kit line was rung up. The second explosion simply appends its two components after
    // the three lines already there.
    EXPECT_EQ(st.TransHeader.LineCount, 5);
}

TEST_F(ProductLookup, CarryAlongKitStopsWhenTheTransactionIsAborted) {
    ASSERT_EQ(RingUp("BUNDLE"), "");
    ASSERT_TRUE(OpenDb(st, DbNumber::Kits));
    prompts.ExpectBox("Exceeded System Limits -- This Transaction will be aborted.");
    std::string code = "BIG";
    EXPECT_FALSE(ExplodeKit(st, screen, code));
    EXPECT_EQ(code, "HUGE");  // the third component was never added
    // Not just the kit's components go: the abort empties the whole transaction, including the
    // BUNDLE line rung up before it. ExplodeKit has to notice this and stop, or SVC would land in
    // a new, empty transaction.
    EXPECT_EQ(st.TransHeader.LineCount, 0);
    EXPECT_EQ(st.SaleLine.ProductCode[2], "");
}

TEST_F(ProductLookup, CarryAlongKitThatWouldPass250LinesIsTakenBack) {
    EXPECT_CALL(screen, AskSerial()).Times(::testing::AnyNumber());  // WIDGET's number
    st.TransHeader.LineCount = 248;
    for (int i = 1; i <= 248; ++i) st.SaleLine.ProductCode[static_cast<size_t>(i)] = "SVC";
    ASSERT_EQ(RingUp("TRIO"), "");  // line 249
    ASSERT_TRUE(OpenDb(st, DbNumber::Kits));
    prompts.ExpectBox("Transactions are limited to 250 line items.").icon(ui::Icon::Information);
    expectTakenBack(249);
    std::string code = "TRIO";
    EXPECT_FALSE(ExplodeKit(st, screen, code));
    EXPECT_EQ(st.TransHeader.LineCount, 248);
    EXPECT_EQ(st.SaleLine.ProductCode[249], "");
    EXPECT_EQ(st.SaleLine.ProductCode[250], "");
    EXPECT_FALSE(st.DbHandles.Kits.isOpen());

    // The window's delete-row command takes it back.
    int deleted = 0;
    EXPECT_CALL(screen, ClearEntryBox());
    // This action only records the line number and removes nothing, which is enough to show that
    // ExplodeKit asks for the kit's own line.
    EXPECT_CALL(screen, removeLine(248)).WillOnce([&](int line) { deleted = line; });
    st.TransHeader.LineCount = 246;
    ASSERT_EQ(RingUp("TRIO"), "");  // line 247: 247 + 3 = 250 fits
    ASSERT_TRUE(OpenDb(st, DbNumber::Kits));
    code = "TRIO";
    EXPECT_TRUE(ExplodeKit(st, screen, code));
    EXPECT_EQ(st.TransHeader.LineCount, 250);
    st.TransHeader.LineCount = 247;
    ASSERT_EQ(RingUp("TRIO"), "");  // line 248
    ASSERT_TRUE(OpenDb(st, DbNumber::Kits));
    prompts.ExpectBox("Transactions are limited to 250 line items.");
    code = "TRIO";
    EXPECT_FALSE(ExplodeKit(st, screen, code));
    EXPECT_EQ(deleted, 248);
}

TEST_F(ProductLookup, CarryAlongKitCountsOnlyTheComponentsThatAreProducts) {
    EXPECT_CALL(screen, AskSerial()).Times(::testing::AnyNumber());  // WIDGET's number
    // BUNDLE names WIDGET, NOPE (not a product, nor a SKU) and SVC: two lines, which fit after 248.
    st.Settings.Cells[SysDefCell::TrySku] = 1;
    st.TransHeader.LineCount = 247;
    for (int i = 1; i <= 247; ++i) st.SaleLine.ProductCode[static_cast<size_t>(i)] = "SVC";
    ASSERT_EQ(RingUp("BUNDLE"), "");  // line 248
    ASSERT_TRUE(OpenDb(st, DbNumber::Kits));
    std::string code = "BUNDLE";
    EXPECT_TRUE(ExplodeKit(st, screen, code));
    EXPECT_EQ(st.TransHeader.LineCount, 250);
    EXPECT_EQ(st.SaleLine.ProductCode[248], "BUNDLE");
    EXPECT_EQ(st.SaleLine.ProductCode[249], "WIDGET");
    EXPECT_EQ(st.SaleLine.ProductCode[250], "SVC");
    // Counting the components tried NOPE as a SKU, so the index has to be put back here as well.
    EXPECT_EQ(st.DbHandles.Product1.Index(), "Product Code");

    // A component found by its SKU counts as a product: one line more than there is room for.
    st.TransHeader.LineCount = 248;
    ASSERT_EQ(RingUp("BUNDLE"), "");  // line 249
    ASSERT_TRUE(OpenDb(st, DbNumber::Kits));
    prompts.ExpectBox("Transactions are limited to 250 line items.");
    expectTakenBack(249);
    code = "BYSKU";
    EXPECT_FALSE(ExplodeKit(st, screen, code));
    EXPECT_EQ(st.TransHeader.LineCount, 248);
    EXPECT_EQ(st.DbHandles.Product1.Index(), "Product Code");
}

TEST_F(ProductLookup, TaxCodesForTheCustomerAndBack) {
    ASSERT_EQ(RingUp("WIDGET"), "");
    ASSERT_EQ(RingUp("SVC"), "");
    ASSERT_EQ(RingUp("GIFT25"), "");
    ASSERT_EQ(RingUp("TUX"), "");
    // Changes the line only; its tax code can then no longer be decided from a product row.
    st.SaleLine.ProductCode[4] = "GONE";  // another station removed the product
    // Exemption and manual tax are set so that the checks below show putcusttax clearing them: a
    // new customer's code replaces what was chosen by hand.
    st.TransHeader.ExemptSet = TaxSet::All;
    st.TransHeader.ManualTax1 = Money::fromWhole(1);
    st.CurrentCustomer.TaxCode = TaxCode::Exempt;

    putcusttax(st);
    EXPECT_EQ(st.TransHeader.ExemptSet, 0);
    EXPECT_EQ(st.TransHeader.ManualTax1, Money());
    std::vector<int16_t> codes = {st.SaleLine.TaxCode[1], st.SaleLine.TaxCode[2], st.SaleLine.TaxCode[3],
                                  st.SaleLine.TaxCode[4]};
    // Without cell 33 the customer's code 8 goes on every line except the certificate, even on the
    // one whose product is gone.
    EXPECT_EQ(codes, (std::vector<int16_t>{8, 8, 0, 8}));

    st.Settings.Cells[SysDefCell::KeepNontaxable] = 1;
    // The first call left 8 here. Set to 0 so that the line counts as nontaxable by its own code,
    // the only source left when the product cannot be read.
    st.SaleLine.TaxCode[4] = 0;
    putcusttax(st);
    codes = {st.SaleLine.TaxCode[1], st.SaleLine.TaxCode[2], st.SaleLine.TaxCode[3], st.SaleLine.TaxCode[4]};
    EXPECT_EQ(codes, (std::vector<int16_t>{8, 0, 8, 0}));  // the gone product's line keeps its own 0

    st.SaleLine.TaxCode[4] = 3;
    putdefaulttax(st);
    codes = {st.SaleLine.TaxCode[1], st.SaleLine.TaxCode[2], st.SaleLine.TaxCode[3], st.SaleLine.TaxCode[4]};
    // Back to the products' own codes: WIDGET 1 and SVC 0. The certificate gets 0 although its row
    // says 1, and the gone product's line keeps its 3.
    EXPECT_EQ(codes, (std::vector<int16_t>{1, 0, 0, 3}));
}

}  // namespace
