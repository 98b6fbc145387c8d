// The unit price of a line: standard, sale, quantity-break and customer prices, the binding customer
// price of settings cells 21 and 22, and the percent-off and cost rules of negative customer prices.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/filenames.h"
#include "platform/runtime/errors.h"
#include "platform/ui/testing.h"
#include "register/core/lookup.h"
#include "register/core/opendb.h"
#include "register/core/pricing.h"
#include "tests/register/core/store_fixture.h"

namespace {

using Fields = std::vector<std::pair<std::string, db::Variant>>;

// The parse result is dereferenced without a check, so the text has to be a well-formed amount.
// Add skips an empty customer price before it gets here.
Money PricesM(const char* text) { return *Money::parse(text); }

// One product with its price levels, built as Product().Sale("8.00").Break("10", "9.00").
struct Product {
    // The defaults describe a plain product: 10.00 standard, no promotion, no cost, no breaks and
    // no customer prices. A case names only what differs, so a default changed here moves the
    // expected 10.00 of many cases.
    const char* standard = "10.00";
    const char* promotional = "0";
    bool promotionalOn = false;
    const char* cost = "0";
    // Break quantities and prices from A on; customer prices from A on ("" stays 0).
    std::vector<std::pair<const char*, const char*>> breaks;
    // The position picks the level: {"", "", "7.00"} sets only the price of customer level C.
    std::vector<const char*> customer;
    // When false, Add writes no product2 row at all, and the breaks and customer prices of this
    // product are ignored.
    bool withLevels = true;

    // The setters change the object and return it, which lets a whole product be written as one
    // expression inside the case table.
    Product& Standard(const char* p) {
        standard = p;
        return *this;
    }
    // The promotional price, switched on.
    Product& Sale(const char* p) {
        promotional = p;
        promotionalOn = true;
        return *this;
    }
    // The promotional price, switched off.
    Product& SaleOff(const char* p) {
        promotional = p;
        promotionalOn = false;
        return *this;
    }
    Product& Cost(const char* c) {
        cost = c;
        return *this;
    }
    // The order of the calls gives the letters: the first break becomes Qty A, the second Qty B,
    // and so on. Nothing sorts them by quantity.
    Product& Break(const char* quantity, const char* price) {
        breaks.emplace_back(quantity, price);
        return *this;
    }
    Product& CustomerPrices(std::vector<const char*> prices) {
        customer = std::move(prices);
        return *this;
    }
    Product& NoLevels() {
        withLevels = false;
        return *this;
    }
};

// A test adds a product, rings it up as a new line and reads the price and level back from that
// line. Customer and settings have to be in place before Ring, because Ring prices the line at
// once.
class Prices : public ::testing::Test {
protected:
    RegisterStore f;
    RegisterState st;
    ui::test::PromptScript prompts;
    // Counts up within one test, giving the codes P1, P2 and so on, so a product added later does
    // not share the code of an earlier one.
    int next = 0;

    void SetUp() override { f.prepare(st); }
    void TearDown() override { st.DbHandles = DbHandlesRecord{}; }

    // Adds the product under a new code and opens the products again.
    std::string Add(const Product& p) {
        const std::string code = "P" + std::to_string(++next);
        const std::string products(suite::fn::Products);
        // Replacing the whole record lets go of every table handle in the state, not just those of
        // the products, before rows are written. Only the products are opened again below.
        st.DbHandles = DbHandlesRecord{};
        f.AddRow(products, "product1",
                 {{"Product Code", code},
                  {"Standard Price", PricesM(p.standard)},
                  {"Promotional Price", PricesM(p.promotional)},
                  {"Promotional O/R", p.promotionalOn},
                  {"Current Cost", PricesM(p.cost)},
                  {"Standard Sales Qty", Money::fromWhole(1)}});
        if (p.withLevels) {
            Fields row = {{"Product Code", code}};
            const std::string letters = "ABCDE";
            // Index 0 fills "Qty A" and "Qty A Price", index 1 the B pair. There are five letters,
            // so a product can have at most five breaks, and the same limit holds for the customer
            // prices below.
            for (size_t i = 0; i < p.breaks.size(); ++i) {
                row.push_back({std::string("Qty ") + letters[i], PricesM(p.breaks[i].first)});
                row.push_back({std::string("Qty ") + letters[i] + " Price", PricesM(p.breaks[i].second)});
            }
            // An empty text leaves the column out of the row, while "0" writes a zero explicitly.
            for (size_t i = 0; i < p.customer.size(); ++i)
                if (*p.customer[i]) row.push_back({std::string("Customer ") + letters[i] + " Price", PricesM(p.customer[i])});
            f.AddRow(products, "product2", row);
        }
        EXPECT_TRUE(OpenDb(st, DbNumber::Products));
        return code;
    }
    // A new line of the product, looked up and priced as the entry box does it.
    int Ring(const std::string& code, const char* quantity = "1") {
        // The count is raised first, so the first line is number 1 and index 0 of the line arrays
        // stays unused here. CurrentLine must follow it, as Determineprice is given only the state
        // and finds its line there.
        const int line = ++st.TransHeader.LineCount;
        st.TransHeader.CurrentLine = static_cast<int16_t>(line);
        // A copy is needed because getproduct changes the string it is handed: the check below
        // expects it empty after a product was found.
        std::string c = code;
        getproduct(st, c, 0);
        EXPECT_EQ(c, "");
        const auto l = static_cast<size_t>(line);
        // Code and quantity go on the line before the pricing, which depends on both: with a break
        // at 10, quantity 10 stays at standard and 11 gets the break price.
        st.SaleLine.ProductCode[l] = st.CurrentProduct.ProductCode;
        st.SaleLine.Quantity[l] = PricesM(quantity);
        Determineprice(st);
        return line;
    }
    Money Price(int line) const { return st.SaleLine.Price[static_cast<size_t>(line)]; }
    int16_t Level(int line) const { return st.SaleLine.PriceLevel[static_cast<size_t>(line)]; }
    // Sets only the two customer fields these tests need. The price code is taken as it comes, so
    // a case can pass an empty, lower-case or unknown one.
    void Customer(const char* priceCode) {
        st.CurrentCustomer.Identified = -1;
        st.CurrentCustomer.PriceCode = priceCode;
    }
    void Cells(bool always, bool zero) {
        st.Settings.Cells[SysDefCell::AlwaysCustomerPrice] = always ? 1 : 0;
        st.Settings.Cells[SysDefCell::ZeroCustomerPrice] = zero ? 1 : 0;
    }
};

// One row of the decision table: the product, the quantity, the customer and the settings going
// in, then the price and level expected on the line.
struct PriceCase {
    const char* name;
    Product product;
    const char* quantity;
    const char* priceCode;  // nullptr: no customer identified
    bool always, zero;      // cells 21 and 22
    const char* price;
    int16_t level;
};

// Sale, break and customer prices compete, and the lowest wins, with two exceptions in the table.
// A binding customer price (cell 21) wins even when higher: 7.00 is charged although the sale
// price is 5.00 and the break 4.00. A binding price of 0 counts only with cell 22 on; otherwise
// the usual comparison gives the break's 9.00.
TEST_F(Prices, Decision) {
    using namespace PriceLevel;
    // Negative customer prices are rules. Between 0 and -1 they are a percentage off standard:
    // -0.15 on 9.99 gives 8.4915, rounded to 8.49. Exactly -1 charges the cost unrounded, 4.1234.
    // Below -1 the fraction is added to cost: -1.25 on 4.00 gives 5.00, and -2.25 gives 5.00 too,
    // since the whole part is dropped. A break needs a quantity above its own, and a break with a
    // price of 0 or a quantity of 0 or less is passed over.
    const std::vector<PriceCase> cases = {
        {"standard", Product(), "1", nullptr, false, false, "10.00", Standard},
        {"no price levels", Product().NoLevels(), "1", nullptr, false, false, "10.00", Standard},
        {"sale price", Product().Sale("8.00"), "1", nullptr, false, false, "8.00", SalePrice},
        {"sale price not switched on", Product().SaleOff("8.00"), "1", nullptr, false, false, "10.00", Standard},
        {"sale price equal to standard", Product().Sale("10.00"), "1", nullptr, false, false, "10.00", Standard},
        {"sale price of 0", Product().Sale("0"), "1", nullptr, false, false, "0", SalePrice},
        {"quantity equal to the break", Product().Break("10", "9.00"), "10", nullptr, false, false, "10.00", Standard},
        {"quantity above the break", Product().Break("10", "9.00"), "11", nullptr, false, false, "9.00", QuantityA},
        {"break price 0", Product().Break("10", "0"), "11", nullptr, false, false, "10.00", Standard},
        {"break quantity 0", Product().Break("0", "9.00"), "11", nullptr, false, false, "10.00", Standard},
        {"break quantity negative", Product().Break("-5", "9.00"), "11", nullptr, false, false, "10.00", Standard},
        {"breaks compared in turn", Product().Break("5", "9.00").Break("10", "9.50").Break("20", "8.00"), "25", nullptr,
         false, false, "8.00", QuantityC},
        {"a higher later break does not win", Product().Break("5", "9.00").Break("10", "9.50"), "25", nullptr, false,
         false, "9.00", QuantityA},
        {"break below the sale price", Product().Sale("9.50").Break("2", "9.00"), "3", nullptr, false, false, "9.00",
         QuantityA},
        {"customer price lowest", Product().CustomerPrices({"7.00"}), "1", "A", false, false, "7.00", CustomerA},
        {"customer price wins ties", Product().CustomerPrices({"", "10.00"}), "1", "B", false, false, "10.00",
         CustomerB},
        {"customer price above a sale price equal to standard", Product().Sale("10.00").CustomerPrices({"12.00"}), "1",
         "A", false, false, "10.00", SalePrice},
        {"lower break beats the customer price", Product().Break("1", "6.00").CustomerPrices({"7.00"}), "2", "A", false,
         false, "6.00", QuantityA},
        {"customer price binding", Product().Sale("5.00").Break("1", "4.00").CustomerPrices({"", "", "7.00"}), "2", "C",
         true, false, "7.00", CustomerC},
        {"binding customer price of 0 with cell 22", Product().CustomerPrices({"", "", "0"}), "1", "C", true, true, "0",
         NoPrice},
        {"binding customer price of 0 without cell 22", Product().Break("1", "9.00").CustomerPrices({"", "", "0"}), "2",
         "C", true, false, "9.00", QuantityA},
        {"price code S", Product().CustomerPrices({"5.00"}), "1", "S", true, true, "10.00", Standard},
        {"lower-case price code", Product().CustomerPrices({"", "", "", "6.00"}), "1", "d", true, false, "6.00",
         CustomerD},
        {"empty price code with cells 21 and 22", Product().CustomerPrices({"5.00"}), "1", "", true, true, "10.00",
         Standard},
        {"unknown price code with cells 21 and 22", Product().CustomerPrices({"5.00"}), "1", "Z", true, true, "10.00",
         Standard},
        {"customer not identified", Product().CustomerPrices({"5.00"}), "1", nullptr, true, true, "10.00", Standard},
        {"percent off", Product().Standard("9.99").CustomerPrices({"-0.15"}), "1", "A", false, false, "8.49",
         CustomerA},
        {"at cost", Product().Cost("4.1234").CustomerPrices({"-1"}), "1", "A", false, false, "4.1234", CustomerA},
        {"cost plus", Product().Cost("4.00").CustomerPrices({"-1.25"}), "1", "A", false, false, "5.00", CustomerA},
        {"cost plus, whole part ignored", Product().Cost("4.00").CustomerPrices({"-2.25"}), "1", "A", false, false,
         "5.00", CustomerA},
        {"percent off a standard price of 0", Product().Standard("0").CustomerPrices({"-0.15"}), "1", "A", false, false,
         "0", Standard},
    };
    for (const PriceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The state is shared by the cases, so the customer of the previous one has to be wiped;
        // otherwise a case with a null price code would still be priced for that customer.
        st.CurrentCustomer = CurrentCustomerRecord{};
        if (c.priceCode) Customer(c.priceCode);
        Cells(c.always, c.zero);
        const int line = Ring(Add(c.product), c.quantity);
        EXPECT_EQ(Price(line), PricesM(c.price));
        // The price alone does not tell which rule won: 10.00 is expected at the standard, sale
        // and customer B levels in different cases.
        EXPECT_EQ(Level(line), c.level);
    }
}

TEST_F(Prices, PercentOffWritesTheLineDiscountsAndHoldsThePrice) {
    Customer("B");
    // Worked through: 15 percent of 9.99 is 1.4985, rounded to 1.50, and 9.99 less 1.50 leaves
    // 8.49 for customer B. The sale price of 8.00 is lower and wins.
    const std::string code = Add(Product().Standard("9.99").Sale("8.00").CustomerPrices({"", "-0.15"}));
    const int line = Ring(code);
    const auto l = static_cast<size_t>(line);
    // The sale price undercuts the customer price; the discounts of the percent rule stay on the line.
    EXPECT_EQ(Price(line), PricesM("8.00"));
    EXPECT_EQ(Level(line), PriceLevel::SalePrice);
    // The rule is stored as a positive fraction, although the customer price that carries it is
    // negative.
    EXPECT_DOUBLE_EQ(st.SaleLine.PercentDiscount[l], 0.15);
    EXPECT_EQ(st.SaleLine.DollarDiscount[l], PricesM("1.50"));
    // The rule's -0.15 has been replaced in the current product by the amount it works out to.
    EXPECT_EQ(st.CurrentProduct.CustomerBPrice, PricesM("8.49"));

    // A line with a dollar discount, or at the override level, keeps its price.
    st.SaleLine.Price[l] = PricesM("1.23");
    // The 1.50 left on the line by the first pricing is the dollar discount that holds 1.23 here.
    Determineprice(st);
    EXPECT_EQ(Price(line), PricesM("1.23"));
    // With the dollar discount gone, the override level has to hold the price. The percent
    // discount stays at 0.15 until the reset below.
    st.SaleLine.DollarDiscount[l] = Money();
    st.SaleLine.PriceLevel[l] = PriceLevel::OverRide;
    Determineprice(st);
    EXPECT_EQ(Price(line), PricesM("1.23"));
    // Reset: the line priced from scratch.
    st.SaleLine.PriceLevel[l] = 0;
    // Level and both discounts are now zero, so the line counts as not yet priced and 1.23 gives
    // way to 8.00.
    st.SaleLine.PercentDiscount[l] = 0;
    Determineprice(st);
    EXPECT_EQ(Price(line), PricesM("8.00"));
}

TEST_F(Prices, CostRulesUseEachLinesOwnCost) {
    Customer("A");
    // The standard price of 20.00 lies above both results, 4.00 x 1.25 = 5.00 and 10.00 x 1.25 =
    // 12.50, so the cost rule decides for both lines.
    const std::string cheap = Add(Product().Standard("20.00").Cost("4.00").CustomerPrices({"-1.25"}));
    const std::string dear = Add(Product().Standard("20.00").Cost("10.00").CustomerPrices({"-1.25"}));
    const int first = Ring(cheap);
    const int second = Ring(dear);
    EXPECT_EQ(Price(second), PricesM("12.50"));
    // Re-pricing the first line after the second was looked up.
    st.TransHeader.CurrentLine = static_cast<int16_t>(first);
    st.SaleLine.PriceLevel[static_cast<size_t>(first)] = 0;
    // No getproduct call comes before this, and the product looked up last is the dear one. Using
    // its cost would give 12.50 instead of 5.00.
    Determineprice(st);
    EXPECT_EQ(Price(first), PricesM("5.00"));
}

TEST_F(Prices, ProductGoneLeavesTheLineAsItWas) {
    const int line = Ring(Add(Product()));
    const auto l = static_cast<size_t>(line);
    // No product has this code, so the lookup inside the pricing fails.
    st.SaleLine.ProductCode[l] = "GONE";
    st.SaleLine.Price[l] = PricesM("3.00");
    // Neither 3.00 nor level B can come from pricing this product, which has no breaks. A line
    // partly written before the error would therefore show.
    st.SaleLine.PriceLevel[l] = PriceLevel::QuantityB;
    try {
        Determineprice(st);
        ADD_FAILURE() << "no error";
    } catch (const rt::RuntimeError& e) {
        // 3021 is the DAO error for no current record.
        EXPECT_EQ(e.number(), 3021);
    }
    EXPECT_EQ(Price(line), PricesM("3.00"));
    EXPECT_EQ(Level(line), PriceLevel::QuantityB);
}

}  // namespace
