// The receipts' shared look-ups on a real store in a temporary folder: the components listed under a kit,
// the list amount of a line with the savings it adds up to, and the centring column.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/filenames.h"
#include "platform/db/dao.h"
#include "platform/runtime/errors.h"
#include "platform/ui/testing.h"
#include "register/core/opendb.h"
#include "register/receipts/lookups.h"
#include "store/maker.h"
#include "tests/support/store_template.h"
#include "tests/support/support.h"

namespace {

// Runs the receipt look-ups against a freshly copied empty store and checks both their results and
// the state they leave behind. Fixture tests write products and kits straight into the tables,
// fill lines of the transaction in `st`, then call the look-ups on that state. Look-ups hand their
// findings back through the scratch line of `st.SaleLine`, so several tests read that slot after a
// call. For kits the order matters: the Kits table is opened, IsKitShown finds the kit's row, and
// KitLines then reads components from it by number, while KitBlock goes through all of this in one
// call. The savings summary and the centring column are plain calculations and need no store.
Money LookupsM(const char* text) { return *Money::parse(text); }

// Index of the scratch line in the per-line arrays, cast once because they are indexed by size_t.
// Look-ups put a product's data here, apart from the transaction lines that setLine fills.
constexpr auto kScratch = static_cast<size_t>(kScratchLine);

// An empty store with the products database open, as the register holds it between transactions.
class ReceiptLookups : public ::testing::Test {
protected:
    using Fields = std::vector<std::pair<std::string, db::Variant>>;

    // The store must be copied and the paths set before OpenDb can find the products file.
    // Afterwards `st.DbHandles.Product1` is open, which the tests that close it rely on.
    void SetUp() override {
        data = (tmp.path() / "app" / "posdata").string();
        store::RegisterWithLayer();
        testsupport::CopyStore(testsupport::StoreKind::Empty, tmp.path() / "app");
        st.Station.AppPath = (tmp.path() / "app").string();
        // DataPath carries the trailing slash, while `data` does not; addRow adds its own.
        st.Station.DataPath = data + "/";
        st.Station.ComputerName = "REG1";
        st.StationSettings.RetryCount = 3;
        // A fatal failure here makes GoogleTest skip the test body, so no test runs on an unopened
        // table.
        ASSERT_TRUE(OpenDb(st, DbNumber::Products));
    }
    // Replacing the record lets go of the table handles while the temporary folder still exists.
    void TearDown() override { st.DbHandles = DbHandlesRecord{}; }

    // Writes one row through a database object of its own, separate from the handles in `st`, and
    // closes it before returning. The fields take effect as one row at Update; those not named are
    // left unset.
    void addRow(std::string_view file, const std::string& table, const Fields& fields) {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(data + "/" + std::string(file));
        db::Recordset rs = d.OpenRecordset(table, db::dbOpenTable);
        rs.AddNew();
        for (const auto& [name, value] : fields) rs.Fields(name).setValue(value);
        rs.Update();
        rs.Close();
        d.Close();
    }
    // `fields` is taken by value, so putting the product code in front changes only this copy and
    // not the caller's list.
    void addProduct(const std::string& code, Fields fields = {}) {
        fields.insert(fields.begin(), {"Product Code", code});
        addRow(suite::fn::Products, "product1", fields);
    }
    // Line `line` of the transaction.
    void setLine(int line, const std::string& code, const char* qty, const char* price, int16_t type = LineType::Product,
                 int16_t flags = 0) {
        const auto s = static_cast<size_t>(line);
        st.SaleLine.ProductCode[s] = code;
        st.SaleLine.Quantity[s] = LookupsM(qty);
        st.SaleLine.Price[s] = LookupsM(price);
        st.SaleLine.TypeCode[s] = type;
        st.SaleLine.LineFlags[s] = flags;
        if (st.TransHeader.LineCount < line) st.TransHeader.LineCount = static_cast<int16_t>(line);
    }

    // Declared first and therefore destroyed last, after `st` and anything it still holds in the
    // folder.
    testsupport::TempDir tmp;
    std::string data;
    RegisterState st;
    // Tests check that shown() is empty to prove that a look-up finished without putting a
    // question to the user.
    ui::test::PromptScript prompts;
};

// ---- list amounts ----

struct ListCase {
    const char* name;
    bool inStore;  // false: the product was deleted after the line was rung up
    const char* listPrice;
    const char* standardPrice;
    // Accepted as a fraction or as a whole percentage: 0.25 and 25 give the same list amount.
    double listDiscount;
    const char* qty;
    const char* unitPrice;
    int16_t type;
    const char* expected;
};

// The larger of the list amount and the line's own amount wins, by size and not by sign: a return
// of 2 at list price 12.00 gives -24.00, not -20.00. Payments and gift certificates keep their own
// amount whatever the product's prices are.
TEST_F(ReceiptLookups, AListAmountIsNeverBelowTheLinesAmount) {
    // Without a list price, the standard price is divided by what the discount leaves: 10.00 / 0.8
    // = 12.50, so 2 list at 25.00. With 7.00 it is 8.75, or 17.50 for 2, and the line's 20.00
    // stands. Discounts of 1, 100 and -5 leave nothing usable to divide by, so the line's amount
    // stands there too. Rounding to cents comes last: 3 x 0.3333 = 0.9999 becomes 1.00.
    const ListCase cases[] = {
        {"list price above the amount", true, "12.00", "10.00", 0, "2", "10.00", LineType::Product, "24.00"},
        // Right after a product with a list price: nothing of that one may carry over.
        {"product deleted since", false, "12.00", "10.00", 0.2, "2", "10.00", LineType::Product, "20.00"},
        {"list price below the amount, no discount", true, "9.00", "10.00", 0, "2", "10.00", LineType::Product, "20.00"},
        {"standard price grossed up", true, "0", "10.00", 0.2, "2", "10.00", LineType::Product, "25.00"},
        {"grossed up below the amount", true, "0", "7.00", 0.2, "2", "10.00", LineType::Product, "20.00"},
        {"discount as a fraction", true, "0", "10.00", 0.25, "2", "10.00", LineType::Product, "26.67"},
        {"discount as a whole percentage", true, "0", "10.00", 25, "2", "10.00", LineType::Product, "26.67"},
        {"discount 1", true, "0", "10.00", 1, "2", "10.00", LineType::Product, "20.00"},
        {"discount 100", true, "0", "10.00", 100, "2", "10.00", LineType::Product, "20.00"},
        {"discount -5", true, "0", "10.00", -5, "2", "10.00", LineType::Product, "20.00"},
        // 0.001 / 0.8 is 0.00125: the price is 0.0012, so 10,000 list at 12.00 (not 13.00).
        {"grossed-up price rounds halves to even", true, "0", "0.001", 0.2, "10000", "0.0001", LineType::Product, "12.00"},
        {"rounded to cents at the end", true, "0.3333", "0", 0, "3", "0.30", LineType::Service, "1.00"},
        {"return below list price", true, "12.00", "10.00", 0, "-2", "10.00", LineType::Product, "-24.00"},
        {"return without list price", true, "0", "10.00", 0, "-2", "10.00", LineType::Product, "-20.00"},
        {"return grossed up", true, "0", "10.00", 0.2, "-2", "10.00", LineType::Product, "-25.00"},
        {"negative price", true, "0", "10.00", 0, "1", "-5.00", LineType::Service, "-5.00"},
        {"payment on account", true, "12.00", "10.00", 0.2, "2", "10.00", LineType::Payment, "20.00"},
        {"gift certificate", true, "12.00", "10.00", 0.2, "2", "10.00", LineType::GiftCertificate, "20.00"},
    };
    int n = 0;
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new code for each case keeps the rows apart, and for the deleted product it is a code
        // that was never added.
        const std::string code = "L" + std::to_string(++n);
        if (c.inStore)
            addProduct(code, {{"List Price", LookupsM(c.listPrice)},
                              {"Standard Price", LookupsM(c.standardPrice)},
                              {"List Discount", c.listDiscount}});
        setLine(1, code, c.qty, c.unitPrice, c.type);
        // Starting at 100.00 instead of zero shows that the amount is added to the total and does
        // not replace it.
        Money listTotal = LookupsM("100.00");
        EXPECT_EQ(ListAmount(st, 1, listTotal), LookupsM(c.expected));
        EXPECT_EQ(listTotal, LookupsM("100.00") + LookupsM(c.expected));
    }
    EXPECT_TRUE(prompts.shown().empty());
}

// A returned item takes back the savings its sale gave; a refund alone never reads as money saved.
TEST_F(ReceiptLookups, ARefundIsNeverShownAsMoneySaved) {
    addProduct("LISTED", {{"List Price", LookupsM("12.00")}});
    addProduct("PLAIN", {{"Standard Price", LookupsM("10.00")}});
    // The totals carry the sign of the quantity. Selling 2 and returning 1 lists 24.00 - 12.00 =
    // 12.00 against 20.00 - 10.00 = 10.00 paid, so 2.00 is saved. Returning both leaves 0.00 on
    // either side and no summary.
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> lines;  // product and quantity, at 10.00
        const char* listTotal;
        const char* saved;  // "" when no summary is printed
    } cases[] = {
        {"sale", {{"LISTED", "2"}}, "24.00", "4.00"},
        {"sale and its return", {{"LISTED", "2"}, {"LISTED", "-2"}}, "0.00", ""},
        {"sale and the return of one", {{"LISTED", "2"}, {"LISTED", "-1"}}, "12.00", "2.00"},
        {"return without list price", {{"PLAIN", "-2"}}, "-20.00", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Money listTotal, saleTotal;
        int line = 0;
        for (const auto& [code, qty] : c.lines) {
            // Lines left over from an earlier case do no harm, since the totals take in only the
            // lines listed in this loop.
            setLine(++line, code, qty, "10.00");
            ListAmount(st, line, listTotal);
            saleTotal += LookupsM(qty) * LookupsM("10.00");
        }
        EXPECT_EQ(listTotal, LookupsM(c.listTotal));
        const auto summary = SavingsFigures(listTotal, saleTotal);
        // An empty `saved` text starts with the terminating zero, so this compares "a summary is
        // expected" with "a summary was made".
        EXPECT_EQ(summary.has_value(), *c.saved != 0);
        // The check above does not stop the test, so the optional is tested again before it is
        // read.
        if (summary && *c.saved != 0) {
            EXPECT_EQ(summary->YouSaved, LookupsM(c.saved));
        }
    }
}

TEST_F(ReceiptLookups, APaymentOrGiftCertificateListsWithoutLookingTheProductUp) {
    st.DbHandles.Product1.Close();  // any look-up would now fail
    // A marker in the scratch line: if it is still there at the end, no product was looked up
    // through that slot.
    st.SaleLine.ProductCode[kScratch] = "KEPT";
    for (int16_t type : {LineType::Payment, LineType::GiftCertificate}) {
        setLine(1, "PAY", "1", "35.10", type);
        Money listTotal;
        EXPECT_EQ(ListAmount(st, 1, listTotal), LookupsM("35.10"));
    }
    EXPECT_EQ(st.SaleLine.ProductCode[kScratch], "KEPT");
}

// A line whose product was deleted since it was rung up: its list data read as 0 (not those of the
// product looked up before it) and the receipt goes on, so a line at list price is listed at its own amount.
TEST_F(ReceiptLookups, SavingsLineReadsADeletedProductAsZero) {
    // SavingsLine takes the product code from the scratch line and answers in the same slot: list
    // price in Price, standard price in DollarDiscount and list discount in PercentDiscount.
    addProduct("HERE", {{"List Price", LookupsM("12.00")}, {"Standard Price", LookupsM("10.00")}, {"List Discount", 0.2}});
    st.SaleLine.ProductCode[kScratch] = "HERE";
    SavingsLine(st);
    EXPECT_EQ(st.SaleLine.Price[kScratch], LookupsM("12.00"));
    EXPECT_EQ(st.SaleLine.DollarDiscount[kScratch], LookupsM("10.00"));
    EXPECT_EQ(st.SaleLine.PercentDiscount[kScratch], 0.2);

    // The slot still holds the values of HERE, so zeros afterwards mean they were cleared and not
    // merely left unfilled.
    st.SaleLine.ProductCode[kScratch] = "GONE";
    EXPECT_NO_THROW(SavingsLine(st));
    EXPECT_EQ(st.SaleLine.Price[kScratch], Money());
    EXPECT_EQ(st.SaleLine.DollarDiscount[kScratch], Money());
    EXPECT_EQ(st.SaleLine.PercentDiscount[kScratch], 0.0);
}

// Unlike a missing product, which reads as zero, a table that cannot be read raises an error. It
// leaves the running total untouched and shows no prompt.
TEST_F(ReceiptLookups, ALookUpOnAClosedTablePassesTheErrorToTheReceipt) {
    st.DbHandles.Product1.Close();
    setLine(1, "ANY", "1", "1.00");
    Money listTotal;
    EXPECT_THROW(ListAmount(st, 1, listTotal), rt::RuntimeError);
    EXPECT_EQ(listTotal, Money());
    EXPECT_TRUE(prompts.shown().empty());
}

// The list total must be strictly greater: 49.00 against 40.00 saves 9.00, while an equal total or
// one a cent lower gives no summary.
TEST(SavingsSummary, ShowsOnlyWhenTheListTotalExceedsTheSale) {
    const auto shown = SavingsFigures(LookupsM("49.00"), LookupsM("40.00"));
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->ListPrice, LookupsM("49.00"));
    EXPECT_EQ(shown->YourPrice, LookupsM("40.00"));
    EXPECT_EQ(shown->YouSaved, LookupsM("9.00"));
    EXPECT_FALSE(SavingsFigures(LookupsM("40.00"), LookupsM("40.00")).has_value());
    EXPECT_FALSE(SavingsFigures(LookupsM("39.99"), LookupsM("40.00")).has_value());
}

// ---- kits ----

class KitLookups : public ReceiptLookups {
protected:
    // The base set-up has to come first, because the rows go into the store it copies. CAMP fills
    // only component numbers 1, 2 and 5, leaving gaps, and writes two codes with spaces or in
    // lower case to show that they are normalised before the look-up.
    void SetUp() override {
        ReceiptLookups::SetUp();
        addProduct("ABC", {{"Description One", "Tent Stakes"}});
        addProduct("C2", {{"Description One", "Ground Sheet"}, {"Type Code", int16_t(LineType::Service)}});
        addProduct("C5", {{"Description One", "Mallet"}});
        addRow(suite::fn::Kits, "Kits",
               {{"Product Code", "CAMP"}, {"Show Kit", int16_t(1)},
                {"Product 1", " abc "}, {"Qty 1", LookupsM("12")},
                {"Product 2", "C2"}, {"Qty 2", LookupsM("1")},
                {"Product 5", "c5"}, {"Qty 5", LookupsM("0.5")}});
        addRow(suite::fn::Kits, "Kits",
               {{"Product Code", "HIDDEN"}, {"Show Kit", int16_t(0)}, {"Product 1", "ABC"}, {"Qty 1", LookupsM("1")}});
    }
    bool kitsOpen() const { return st.DbHandles.Kits.isOpen(); }
};

// An empty result means the kit is shown and "Not one" means it is not. Any non-zero SalesReturn
// counts as a return, so -1 and 1 behave alike.
TEST_F(KitLookups, ShowKitListsTheComponentsInASaleOnly) {
    struct Case {
        const char* name;
        const char* code;
        int16_t salesReturn;
        const char* result;
    } cases[] = {
        {"shown, in a sale", "CAMP", 0, ""},
        {"shown, in a return", "CAMP", -1, "Not one"},
        {"shown, in a return marked 1", "CAMP", 1, "Not one"},
        {"not shown", "HIDDEN", 0, "Not one"},
        {"no kits row", "NOKIT", 0, "Not one"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Opened again for each case, because IsKitShown closes the table whenever the kit is not
        // shown.
        ASSERT_TRUE(OpenDb(st, DbNumber::Kits));
        st.TransHeader.SalesReturn = c.salesReturn;
        EXPECT_EQ(IsKitShown(st, c.code), c.result);
        const bool shown = std::string(c.result).empty();
        EXPECT_EQ(kitsOpen(), shown);
        if (shown) {
            // The table must be left on the kit's own row, since KitLines reads the components
            // from the current record.
            EXPECT_EQ(st.DbHandles.Kits("Product Code").toText(), c.code);
        }
    }
}

// KitLines puts component `n` in the scratch line and returns whether it is to be listed. Unused
// numbers return false but keep the table open, so a caller has to go on past the gaps: 3 and 4
// are empty here, yet 5 is listed.
TEST_F(KitLookups, ComponentsAreTrimmedCapitalisedAndLookedUp) {
    ASSERT_TRUE(OpenDb(st, DbNumber::Kits));
    ASSERT_EQ(IsKitShown(st, "CAMP"), "");
    std::vector<int> listed;
    for (int16_t n = 1; n <= 16; ++n) {
        SCOPED_TRACE(n);
        if (!KitLines(st, n)) continue;
        listed.push_back(n);
        if (n == 1) {
            EXPECT_EQ(st.SaleLine.ProductCode[kScratch], "ABC");
            EXPECT_EQ(st.SaleLine.DescriptionOne[kScratch], "Tent Stakes");
            EXPECT_EQ(st.SaleLine.Quantity[kScratch], LookupsM("12"));
        }
        EXPECT_TRUE(kitsOpen());
    }
    EXPECT_EQ(listed, (std::vector<int>{1, 2, 5}));
    EXPECT_TRUE(kitsOpen());
}

// False alone does not tell a gap from the end; the difference is that a number above 16 also
// closes the table.
TEST_F(KitLookups, NumbersAboveSixteenCloseTheTable) {
    for (int16_t n : {17, 20}) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(OpenDb(st, DbNumber::Kits));
        ASSERT_EQ(IsKitShown(st, "CAMP"), "");
        EXPECT_FALSE(KitLines(st, n));
        EXPECT_FALSE(kitsOpen());
    }
}

// The component's own type decides, not the kit's. A component that is not listed still leaves the
// table open for the next number.
TEST_F(KitLookups, RentalsPaymentsAndGiftCertificatesAreNotListed) {
    struct Case {
        int16_t type;
        bool listed;
    } cases[] = {
        {LineType::Product, true},  {LineType::Service, true},          {LineType::Rental, false},
        {LineType::Payment, false}, {LineType::GiftCertificate, false}, {LineType::SpecialCharge, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const std::string code = "T" + std::to_string(c.type);
        addProduct(code, {{"Description One", "Part"}, {"Type Code", c.type}});
        // Show Kit is -1 here and 1 in the other shown kits; both count as shown. The component
        // sits at number 3 with nothing before it.
        addRow(suite::fn::Kits, "Kits", {{"Product Code", "K" + code}, {"Show Kit", int16_t(-1)}, {"Product 3", code}});
        ASSERT_TRUE(OpenDb(st, DbNumber::Kits));
        ASSERT_EQ(IsKitShown(st, "K" + code), "");
        EXPECT_EQ(KitLines(st, 3), c.listed);
        EXPECT_TRUE(kitsOpen());
    }
}

// An unknown component returns false like a gap, though its code stays in the scratch line. The
// kit's row remains current, so number 2 can be read without calling IsKitShown again.
TEST_F(KitLookups, AComponentNotInTheProductTableIsPassedOver) {
    addRow(suite::fn::Kits, "Kits",
           {{"Product Code", "ODD"}, {"Show Kit", int16_t(1)}, {"Product 1", "NOWHERE"}, {"Product 2", "C5"}});
    ASSERT_TRUE(OpenDb(st, DbNumber::Kits));
    ASSERT_EQ(IsKitShown(st, "ODD"), "");
    EXPECT_FALSE(KitLines(st, 1));
    EXPECT_EQ(st.SaleLine.ProductCode[kScratch], "NOWHERE");
    EXPECT_TRUE(KitLines(st, 2));
    EXPECT_EQ(st.SaleLine.DescriptionOne[kScratch], "Mallet");
}

// KitBlock opens the Kits table itself, so no OpenDb comes before it, and it closes the table
// again when done. The gaps at 3 and 4 leave no empty entries: component 5 is the third in the
// block.
TEST_F(KitLookups, TheBlockListsTheComponentsPerKitAndClosesTheTable) {
    setLine(1, "CAMP", "3", "59.95", LineType::Product, LineFlag::Kit);
    const std::vector<KitComponentLine> block = KitBlock(st, 1);
    // Fatal on purpose, as the checks below index the first three entries.
    ASSERT_EQ(block.size(), 3u);
    EXPECT_EQ(block[0].DescriptionOne, "Tent Stakes");
    EXPECT_EQ(block[0].Quantity, LookupsM("12"));  // per kit, not times the line's 3
    EXPECT_EQ(block[1].DescriptionOne, "Ground Sheet");
    EXPECT_EQ(block[1].Quantity, LookupsM("1"));
    EXPECT_EQ(block[2].DescriptionOne, "Mallet");
    EXPECT_EQ(block[2].Quantity, LookupsM("0.5"));
    EXPECT_FALSE(kitsOpen());
    EXPECT_TRUE(prompts.shown().empty());
}

// Each case breaks one condition: the kit flag, the line type, the sale or the kit's Show Kit
// setting. The block is then empty and the table is closed.
TEST_F(KitLookups, OnlyAProductOrServiceLineMarkedAsAKitHasABlock) {
    struct Case {
        const char* name;
        const char* code;
        int16_t type;
        int16_t flags;
        int16_t salesReturn;
    } cases[] = {
        {"not marked as a kit", "CAMP", LineType::Product, LineFlag::Layaway, 0},
        {"a rental", "CAMP", LineType::Rental, LineFlag::Kit, 0},
        {"a special charge", "CAMP", LineType::SpecialCharge, LineFlag::Kit, 0},
        {"a kit in a return", "CAMP", LineType::Product, LineFlag::Kit, -1},
        {"a kit not shown", "HIDDEN", LineType::Service, LineFlag::Kit, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setLine(1, c.code, "1", "59.95", c.type, c.flags);
        st.TransHeader.SalesReturn = c.salesReturn;
        EXPECT_TRUE(KitBlock(st, 1).empty());
        EXPECT_FALSE(kitsOpen());
    }
    // A service line marked as a kit has one.
    st.TransHeader.SalesReturn = 0;
    // Same line type as the HIDDEN case above, so that case was empty because of the kit's setting
    // and not because it is a service.
    setLine(1, "CAMP", "1", "59.95", LineType::Service, LineFlag::Kit);
    EXPECT_EQ(KitBlock(st, 1).size(), 3u);
}

// ---- centring ----

TEST(CenterColumn, HalvesGoToEvenInBothRoundings) {
    // For length 3 on 80, 1.5 rounds to 2 and 41 - 2 = 39; for length 5, 2.5 also rounds to 2,
    // giving 39 again. For length 6 on 39, 20.5 - 3 = 17.5 rounds to 18. Text wider than the line
    // is not clamped: 100 on 80 gives 41 - 50 = -9.
    struct Case {
        size_t length;
        int16_t width;
        int16_t column;
    } cases[] = {
        {0, 80, 41},  {1, 80, 41}, {3, 80, 39},  {5, 80, 39},  {7, 80, 37},
        {78, 80, 2},  {80, 80, 1}, {82, 80, 0},  {100, 80, -9},
        {4, 39, 18},  {5, 39, 18}, {0, 39, 20},  {6, 39, 18},  {8, 39, 16},  {1, 39, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + " on " + std::to_string(c.width));
        EXPECT_EQ(CenterColumn(std::string(c.length, 'X'), c.width), c.column);
    }
    EXPECT_EQ(CenterColumn("ABC", 80), 39);
    // Characters, not bytes: "Café" is four.
    EXPECT_EQ(CenterColumn("Caf\u00e9", 39), 18);
    // Both words have five characters and start at column 39. Counted as six UTF-8 bytes, the
    // accented one would start at 41 - 3 = 38.
    EXPECT_EQ(CenterColumn("Caf\u00e9s", 80), CenterColumn("Cafes", 80));
}

}  // namespace
