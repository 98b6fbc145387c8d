// The customer's purchase and return totals and the salespeople's commission totals, by the kind of
// transaction, on a real store in a temporary folder.
#include <gtest/gtest.h>

#include <array>

#include "common/enums.h"
#include "platform/db/dao.h"
#include "platform/ui/testing.h"
#include "register/core/opendb.h"
#include "register/tender/commission.h"
#include "register/tender/custtotals.h"
#include "tests/register/tender/posting_fixture.h"

namespace {

// Runs the posting of customer totals and of commissions against stored rows, then reads the rows
// back to see which amounts moved. Both fixtures lay their state in SetUp, and their Post helpers
// set the transaction, open the table, call the posting routine and check that it succeeded and
// left the handle closed. The customer tests compare absolute figures on a row of their own. The
// commission tests share one employee row, so they compare totals taken before and after a
// posting.
class CustomerTotals : public PostingStoreTest {
protected:
    void SetUp() override {
        PostingStoreTest::SetUp();
        st.Numbering.NumberText = "000777";
        st.CurrentCustomer.CustomerCode = "C1";
        st.CurrentCustomer.Identified = -1;
    }
    Money customer(const std::string& code, const char* field) {
        return stored(suite::fn::Customer, "customer", "Customer Code", code, field).toMoney();
    }
    // The table has to be open before getandputcust, which works through the handle in st and
    // leaves it closed. An ASSERT failing here ends only this helper, so the calling test still
    // goes on to its own checks.
    void Post(int16_t salesReturn, int16_t voidMode) {
        st.TransHeader.SalesReturn = salesReturn;
        st.TransHeader.VoidMode = voidMode;
        ASSERT_TRUE(OpenDb(st, DbNumber::Customer));
        getandputcust(st);
        EXPECT_EQ(st.DialogExchange.PostFailed, 0);
        EXPECT_FALSE(st.DbHandles.Customer.isOpen());
    }
};

TEST_F(CustomerTotals, EachKindOfTransactionMovesItsTotals) {
    struct Case {
        const char* name;
        int16_t salesReturn, voidMode;
        const char *sale, *returns, *payments, *gifts;
        // Signed changes to the starting figures, not results. A payment or gift certificate in
        // the sale total is no purchase: 55.00 less 25.00 moves 30.00, and 50.00 less 50.00 moves
        // nothing. A void turns both signs, but a sales return with VoidMode 1 moves just as a
        // plain return does, so its sign is not turned twice.
        const char *purchases, *annualReturns;  // the moves
    } cases[] = {
        {"sale with a returned line", 0, 0, "80.00", "20.00", "0", "0", "80.00", "20.00"},
        {"its void", 0, 3, "80.00", "20.00", "0", "0", "-80.00", "-20.00"},
        {"sales return", -1, 0, "40.00", "0", "0", "0", "-40.00", "40.00"},
        {"return marked void as well", -1, 1, "40.00", "0", "0", "0", "-40.00", "40.00"},
        {"payment only", 0, 0, "50.00", "0", "50.00", "0", "0", "0"},
        {"goods and a gift certificate", 0, 0, "55.00", "0", "0", "25.00", "30.00", "0"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new code for each case, C1 to C6, gives each its own row, so the starting 100, 200,
        // 300 and 10 hold whatever the earlier cases posted.
        const std::string code = "C" + std::to_string(++n);
        addRow(suite::fn::Customer, "customer",
               {{"Customer Code", code},
                {"Month to Date", M("100")},
                {"Year to Date", M("200")},
                {"Life Sales", M("300")},
                {"Annual Returns", M("10")}});
        st.CurrentCustomer.CustomerCode = code;
        st.TransTotals = TransTotalsRecord{};
        st.TransTotals.SaleTotal = M(c.sale);
        st.TransTotals.ReturnsTotal = M(c.returns);
        st.TransTotals.PaymentsTotal = M(c.payments);
        st.TransTotals.GiftCertSales = M(c.gifts);
        Post(c.salesReturn, c.voidMode);
        EXPECT_EQ(customer(code, "Month to Date"), M("100") + M(c.purchases));
        EXPECT_EQ(customer(code, "Year to Date"), M("200") + M(c.purchases));
        EXPECT_EQ(customer(code, "Life Sales"), M("300") + M(c.purchases));
        EXPECT_EQ(customer(code, "Annual Returns"), M("10") + M(c.annualReturns));
        // The kind is checked as well as the value, so a date stored as text would fail. The
        // expected value is the bare day, with no time of day.
        const db::Variant date = stored(suite::fn::Customer, "customer", "Customer Code", code, "Last Date");
        EXPECT_EQ(date.kind(), db::VarKind::Date);
        EXPECT_EQ(date.toDate(), rt::MakeDate(2026, 12, 13));
        EXPECT_EQ(stored(suite::fn::Customer, "customer", "Customer Code", code, "Last Transaction").toText(),
                  "000777");
    }
    EXPECT_TRUE(prompts.shown().empty());
}

TEST_F(CustomerTotals, ANewCustomerStartsFromNullAndCell18KeepsLifeSales) {
    // Month to Date and Annual Returns are left out of the row, so the sale of 12.34 has to be
    // added to a field that holds no amount yet.
    addRow(suite::fn::Customer, "customer", {{"Customer Code", "C1"}, {"Life Sales", M("5")}});
    st.Settings.Cells[SysDefCell::NoLifeSales] = 1;
    st.TransTotals.SaleTotal = M("12.34");
    Post(0, 0);
    EXPECT_EQ(customer("C1", "Month to Date"), M("12.34"));
    EXPECT_EQ(customer("C1", "Life Sales"), M("5"));
    EXPECT_EQ(customer("C1", "Annual Returns"), Money());
}

TEST_F(CustomerTotals, ACustomerDeletedMeanwhileFailsAtTheEdit) {
    // No row has this code. Post is not used because it expects success; here the table opens and
    // the failure comes from getandputcust, which must still close the handle.
    st.CurrentCustomer.CustomerCode = "GONE";
    ASSERT_TRUE(OpenDb(st, DbNumber::Customer));
    prompts.ExpectBox().title("Selvo\u00ae Cash Register").icon(ui::Icon::Information).buttons(ui::vbOKOnly);
    getandputcust(st);
    EXPECT_EQ(st.DialogExchange.PostFailed, 1);
    EXPECT_FALSE(st.DbHandles.Customer.isOpen());
    EXPECT_EQ(prompts.beeps(), 1);
    ASSERT_EQ(prompts.shown().size(), 1u);
    // 3021 is the DAO error for no current record. The size is asserted just before, so that
    // reading the first prompt cannot run past an empty list.
    EXPECT_NE(prompts.shown()[0].text.find("\nIn Sub getandputcust.  ERROR:  3021)"), std::string::npos)
        << prompts.shown()[0].text;
}

// Lays two employees: CASH with opening totals, and SALES2 with nothing but its ID, so that a
// first commission is added to Null fields.
class Commissions : public PostingStoreTest {
protected:
    void SetUp() override {
        PostingStoreTest::SetUp();
        Fields e = {{"Employee ID", "CASH"}};
        for (const char* kind : {"Products", "Services", "Rents"})
            for (const char* period : {"Day", "Month", "Period", "Year"})
                e.push_back({std::string(period) + " Com " + kind, M("100")});
        e.push_back({"Year Com Products", db::Variant()});  // a Null counts as 0
        addRow(suite::fn::Employee, "employee", e);
        addRow(suite::fn::Employee, "employee", {{"Employee ID", "SALES2"}});
    }
    // Line 1: 3 at 3.335 (10.005, 10.01 once rounded) of a kind, posted as the loops post it.
    void Post(int16_t type, const ProductSalesRecord& ps, bool negate) {
        st.TransHeader.CurrentLine = 1;
        // A negated line carries its sign in the quantity: -3 at 3.335 is -10.005, which must
        // round to -10.01, away from zero. Rounding halves to even would give 10.00 both ways and
        // fail.
        st.SaleLine.Quantity[1] = M(negate ? "-3" : "3");
        st.SaleLine.Price[1] = M("3.335");
        st.SaleLine.TypeCode[1] = type;
        ASSERT_TRUE(OpenDb(st, DbNumber::Employee));
        getandputemploy(st, ps);
        EXPECT_EQ(st.DialogExchange.PostFailed, 0);
        EXPECT_FALSE(st.DbHandles.Employee.isOpen());
    }
    // The order matters to the callers: four periods for products, then services, then rents, so
    // the index is kind times 4 plus period. Null reads as zero, which lets totals be subtracted.
    std::array<Money, 12> Totals(const std::string& id) {
        std::array<Money, 12> t;
        size_t i = 0;
        for (const char* kind : {"Products", "Services", "Rents"})
            for (const char* period : {"Day", "Month", "Period", "Year"})
                t[i++] = stored(suite::fn::Employee, "employee", "Employee ID", id,
                                std::string(period) + " Com " + kind)
                             .moneyOr(Money());
        return t;
    }
};

// With code 1 the tests expect the credit to go to the transaction's own employee, with code 2 to
// the one named here.
ProductSalesRecord Code(int16_t code, std::string employee = {}) {
    ProductSalesRecord ps;
    ps.CommissionCode = code;
    ps.CommissionEmployee = std::move(employee);
    return ps;
}

TEST_F(Commissions, ALineAddsItsRoundedAmountToTheFourTotalsOfItsKind) {
    struct Case {
        const char* name;
        int16_t type;
        int16_t salesReturn, voidMode;
        int cell19;
        bool negate;
        int block;      // 0 products, 1 services, 2 rents; -1 nothing changes
        const char* by;
    } cases[] = {
        {"product sale", LineType::Product, 0, 0, 0, false, 0, "10.01"},
        {"service sale", LineType::Service, 0, 0, 0, false, 1, "10.01"},
        {"rental sale", LineType::Rental, 0, 0, 0, false, 2, "10.01"},
        {"return with cell 19 on", LineType::Product, -1, 0, 1, true, 0, "-10.01"},
        {"return with cell 19 off", LineType::Product, -1, 0, 0, true, -1, "0"},
        {"void with cell 19 off", LineType::Product, 0, 3, 0, true, 0, "-10.01"},
        {"special charge", LineType::SpecialCharge, 0, 0, 0, false, -1, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        st.TransHeader.SalesReturn = c.salesReturn;
        st.TransHeader.VoidMode = c.voidMode;
        // For returns and voids the cashier is set to an ID that has no row, so a change on CASH
        // can only have come through CommissionId. For plain sales CommissionId is empty and the
        // cashier earns it.
        st.TransHeader.CommissionId = c.salesReturn != 0 || c.voidMode != 0 ? "CASH" : "";
        st.Cashier.EmployeeId = c.salesReturn != 0 || c.voidMode != 0 ? "SOMEONE" : "CASH";
        st.Settings.Cells[SysDefCell::ReturnsOffCommissions] = static_cast<uint8_t>(c.cell19);
        // Earlier cases have already moved this row, so only the difference belongs to the case at
        // hand.
        const auto before = Totals("CASH");
        Post(c.type, Code(1), c.negate);
        const auto after = Totals("CASH");
        for (size_t i = 0; i < 12; ++i) {
            // Whole division finds the kind: indexes 4 to 7 give 1, services. The other eight
            // totals must stay as they were, and with block -1 all twelve.
            const bool moves = c.block >= 0 && static_cast<int>(i / 4) == c.block;
            EXPECT_EQ(after[i] - before[i], moves ? M(c.by) : Money()) << i;
        }
    }
    EXPECT_TRUE(prompts.shown().empty());
}

TEST_F(Commissions, TheProductsEmployeeOrNobodyIsCredited) {
    const auto cashBefore = Totals("CASH");
    Post(LineType::Product, Code(2, "SALES2"), false);
    EXPECT_EQ(Totals("SALES2")[0], M("10.01"));  // from Null
    EXPECT_EQ(Totals("CASH"), cashBefore);

    // An unknown cashier, an empty one and a code 2 without an employee: nothing, silently.
    const auto others = Totals("SALES2");
    // Post itself expects PostFailed to stay 0, so finding nobody to credit counts as a successful
    // posting, not an error.
    for (const char* cashier : {"NOBODY", ""}) {
        st.Cashier.EmployeeId = cashier;
        Post(LineType::Product, Code(1), false);
    }
    Post(LineType::Product, Code(2, ""), false);
    EXPECT_EQ(Totals("CASH"), cashBefore);
    EXPECT_EQ(Totals("SALES2"), others);
    EXPECT_TRUE(prompts.shown().empty());
}

}  // namespace
