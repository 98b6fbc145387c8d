/*
 * Builds small sales by hand in a RegisterState, runs ComputeTotals over them and compares the
 * amounts left in TransTotals with figures worked out to the cent. A test sets up lines, rates and
 * discounts, computes, and often changes one field and computes again on the same state. A result
 * of 0 means the totals stand; 1 means the transaction was aborted and cleared. Message boxes must
 * be scripted before the call that shows them, and what is drawn goes to a fake screen that
 * records the totals. RoundCents and NumberCheck are tested directly at the edges of their ranges.
 */
#include "register/core/totals.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "tests/register/core/fake_screen.h"
#include "platform/ui/testing.h"

namespace {

// The text must be an amount that Money::parse accepts, because its result is dereferenced
// straight away.
Money TotalsM(const char* text) { return *Money::parse(text); }

// Scripted boxes are matched on their text, so the tests that expect an aborted transaction share
// this one copy.
const char* kLimitsText = "Exceeded System Limits -- This Transaction will be aborted.";

// GoogleTest makes a new object for each test, so nothing carries over from one test to the next.
// Within a test, st, prompts and shown do carry over between calls of ComputeTotals.
class TransactionTotals : public ::testing::Test {
protected:
    RegisterFolders folders;
    RegisterState st;
    ui::test::PromptScript prompts;
    // Holds the texts of each ShowTotals call in order, so a test can check both what was
    // displayed and that nothing was.
    std::vector<TotalTexts> shown;
    FakeScreen screen;

    void SetUp() override {
        folders.prepare(st);
        // These formats decide the texts the display test expects: two fixed decimals for money,
        // and at most two for quantities, so 2.5 is not padded.
        st.Station.MoneyFormat = "0.00";
        st.Station.QuantityFormat = "0.##";
        AllowDrawing(screen);
        // WillRepeatedly also accepts no call at all, so quiet tests pass; those that care look at
        // the size of shown.
        EXPECT_CALL(screen, ShowTotals(::testing::_)).WillRepeatedly([this](const TotalTexts& t) { shown.push_back(t); });
        // Tax 1 is 7.25 % unless a test sets another rate. The tests that need tax 2 or 3 set
        // those rates themselves.
        st.TaxTable.Rate1 = 7.25f;
    }
    // Appends a line; returns its number.
    int Line(const char* price, const char* quantity, int16_t taxCode, int16_t type = LineType::Product) {
        // The count goes up first, so lines are numbered from 1 and the arrays are used from index
        // 1.
        const int i = ++st.TransHeader.LineCount;
        const auto s = static_cast<size_t>(i);
        st.SaleLine.ProductCode[s] = "P" + std::to_string(i);
        st.SaleLine.Price[s] = TotalsM(price);
        st.SaleLine.Quantity[s] = TotalsM(quantity);
        st.SaleLine.TaxCode[s] = taxCode;
        // Just these five fields are written. Discounts and flags of a reused line keep their
        // earlier values, so a test that needs them sets them after this call.
        st.SaleLine.TypeCode[s] = type;
        return i;
    }
};

// The tax in cents is the taxable amount times the rate as it was written, exactly, then rounded as the
// tax's rounding method says.
struct TaxCase {
    float rate;
    // A plain number rather than a fixed set of choices, so that the table can also hold a method
    // that does not exist.
    int16_t rounding;
    const char* taxable;
    const char* tax;
};

TEST_F(TransactionTotals, TaxRoundingMethods) {
    // Rounding up has a small tolerance: 72.004 cents stays at 72, while 72.01 cents goes to 73.
    // Negative amounts round away from zero under both HalfUp and Up, so -72.5 cents becomes -73.
    const TaxCase cases[] = {
        {7.25f, TaxRounding::HalfUp, "10.00", "0.73"},  // raw 72.5 cents
        {7.25f, TaxRounding::Up, "10.00", "0.73"},
        {7.25f, TaxRounding::Down, "10.00", "0.72"},
        {7.2004f, TaxRounding::Up, "10.00", "0.72"},     // raw 72.004 cents
        {7.201f, TaxRounding::Up, "10.00", "0.73"},      // raw 72.01 cents
        {6.35f, TaxRounding::Down, "1000.00", "63.50"},  // 6.35 as written, not 6.3499999...
        {6.35f, TaxRounding::HalfUp, "1000.00", "63.50"},
        {7.3f, TaxRounding::Down, "100.00", "7.30"},
        {8.875f, TaxRounding::HalfUp, "0.04", "0.00"},  // 0.355 cents
        {8.875f, TaxRounding::HalfUp, "0.06", "0.01"},  // 0.5325 cents
        {7.25f, TaxRounding::HalfUp, "-10.00", "-0.73"},
        {7.25f, TaxRounding::Up, "-10.00", "-0.73"},
        {7.25f, 3, "10.00", "0.00"},  // an unknown method leaves the tax at 0
    };
    for (const TaxCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " % on " + c.taxable + " rounding " + std::to_string(c.rounding));
        st.TransHeader.LineCount = 0;
        st.TaxTable.Rate1 = c.rate;
        st.TaxTable.Rounding1 = c.rounding;
        Line(c.taxable, "1", TaxCode::Tax1);
        // ASSERT leaves the whole test, not just this case: after an abort the totals below would
        // mean nothing.
        ASSERT_EQ(ComputeTotals(st, screen, TotalsMode::Quiet), 0);
        EXPECT_EQ(st.TransTotals.Tax1, TotalsM(c.tax));
        EXPECT_EQ(st.TransTotals.TaxTotal, TotalsM(c.tax));
    }
}

// DecimalOf gives back the digits a person would write for the float, the value being digits
// divided by ten to the power of scale. So 7.2004 is 72004 with scale 4, and 8.0 is 8 with scale
// 0.
TEST_F(TransactionTotals, RatesTakenAsWritten) {
    const std::pair<float, ExactDecimal> cases[] = {
        {6.35f, {635, 2}}, {7.2004f, {72004, 4}}, {0.1f, {1, 1}},
        {8.0f, {8, 0}},    {0.0f, {0, 0}},        {12.3456f, {123456, 4}},
    };
    for (const auto& [rate, decimal] : cases) {
        const ExactDecimal d = DecimalOf(rate);
        EXPECT_EQ(d.digits, decimal.digits) << rate;
        EXPECT_EQ(d.scale, decimal.scale) << rate;
    }
}

// 20.00 taxable by tax 1 and 30.00 nontaxable with a transaction discount: the discount goes first to the
// part of the sale that the tax does not cover, unless the tax applies to discounts.
struct DiscountCase {
    float percent;
    // With 1, tax 1 applies to discounts, so its taxable amount is not reduced by them; with 0 it
    // can be.
    int16_t discountTaxSet;
    const char* discount;
    const char* sale;
    const char* taxable1;
};

// On a sale of 50.00, 60 % is 30.00 and uses up exactly the nontaxable part, so 20.00 stays
// taxable. At 70 % the discount is 35.00: the 5.00 left over lowers the taxable part to 15.00,
// unless tax 1 applies to discounts.
TEST_F(TransactionTotals, TransactionDiscountSpreadsOverTheUntaxedPartFirst) {
    const DiscountCase cases[] = {
        {10, 0, "5.00", "45.00", "20.00"},  {10, 1, "5.00", "45.00", "20.00"},  {60, 0, "30.00", "20.00", "20.00"},
        {60, 1, "30.00", "20.00", "20.00"}, {70, 0, "35.00", "15.00", "15.00"}, {70, 1, "35.00", "15.00", "20.00"},
    };
    // The lines are added once for all cases, since ComputeTotals works the totals out afresh from
    // them and adds nothing to the earlier result.
    Line("20.00", "1", TaxCode::Tax1);
    Line("30.00", "1", TaxCode::Nontaxable);
    for (const DiscountCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.percent) + " % with discount tax set " + std::to_string(c.discountTaxSet));
        st.TransHeader.TransPercentDiscount = c.percent;
        st.TaxTable.DiscountTaxSet = c.discountTaxSet;
        ASSERT_EQ(ComputeTotals(st, screen, TotalsMode::Quiet), 0);
        EXPECT_EQ(st.TransTotals.DiscountAmount, TotalsM(c.discount));
        EXPECT_EQ(st.TransTotals.SaleTotal, TotalsM(c.sale));
        EXPECT_EQ(st.TransTotals.Taxable1, TotalsM(c.taxable1));
    }
}

TEST_F(TransactionTotals, PercentDiscountTakesTheTypedPercentage) {
    // 33.3 % typed; as a float it is 33.2999992...: 0.03 × 33.3 = 0.999 cents rounds to 1 cent.
    Line("0.03", "1", TaxCode::Nontaxable);
    st.TransHeader.TransPercentDiscount = 33.3f;
    ASSERT_EQ(ComputeTotals(st, screen, TotalsMode::Quiet), 0);
    EXPECT_EQ(st.TransTotals.DiscountAmount, TotalsM("0.01"));
    // 15 % of 0.10 is 1.5 cents: half up to 2 cents.
    st.SaleLine.Price[1] = TotalsM("0.10");
    // The same line is used again with a new price and percentage; the earlier discount of 0.01
    // must not linger in the result.
    st.TransHeader.TransPercentDiscount = 15;
    ASSERT_EQ(ComputeTotals(st, screen, TotalsMode::Quiet), 0);
    EXPECT_EQ(st.TransTotals.DiscountAmount, TotalsM("0.02"));
}

TEST_F(TransactionTotals, DollarDiscountLargerThanTheSale) {
    // The goods may have gone since the discount was given: it takes them all and no more.
    Line("20.00", "1", TaxCode::Tax1);
    Line("5.00", "1", TaxCode::Tax2);
    // Tax 2 needs a rate here, so that its taxable amount of zero comes from the discount and not
    // from the tax being off.
    st.TaxTable.Rate2 = 1;
    st.TransHeader.TransDollarDiscount = TotalsM("40.00");
    ASSERT_EQ(ComputeTotals(st, screen, TotalsMode::Quiet), 0);
    EXPECT_EQ(st.TransTotals.SaleTotal, Money());
    // The discount stops at 20.00 + 5.00 = 25.00. The limit shows in the totals alone; the header
    // keeps the 40.00.
    EXPECT_EQ(st.TransTotals.DiscountAmount, TotalsM("25.00"));
    EXPECT_EQ(st.TransTotals.Taxable1, Money());
    EXPECT_EQ(st.TransTotals.Taxable2, Money());
    EXPECT_EQ(st.TransTotals.TaxTotal, Money());
    EXPECT_EQ(st.TransHeader.TransDollarDiscount, TotalsM("40.00"));  // as given
}

// A dollar discount comes off the goods only, as a percentage does: a payment on account is collected in
// full, whatever the discount.
struct GoodsDiscountCase {
    const char* dollar;
    const char* discount;
    // Includes the payment: with 5.00 off it is 19.99 - 5.00 + 50.00 = 64.99.
    const char* sale;
    const char* taxable1;
};

TEST_F(TransactionTotals, DollarDiscountNeverEatsIntoAPaymentOnAccount) {
    const GoodsDiscountCase cases[] = {
        {"25.00", "19.99", "50.00", "0.00"},  // 19.99 of goods, 50.00 of credit: 50.00 is collected
        {"19.99", "19.99", "50.00", "0.00"},
        {"5.00", "5.00", "64.99", "14.99"},
    };
    Line("19.99", "1", TaxCode::Tax1);
    // The payment carries the nontaxable code, yet it does not count as an untaxed part that could
    // absorb the discount. That is why 5.00 off lowers Taxable1 directly, from 19.99 to 14.99.
    Line("50.00", "1", TaxCode::Nontaxable, LineType::Payment);
    for (const GoodsDiscountCase& c : cases) {
        SCOPED_TRACE(c.dollar);
        st.TransHeader.TransDollarDiscount = TotalsM(c.dollar);
        ASSERT_EQ(ComputeTotals(st, screen, TotalsMode::Quiet), 0);
        EXPECT_EQ(st.TransTotals.DiscountAmount, TotalsM(c.discount));
        EXPECT_EQ(st.TransTotals.SaleTotal, TotalsM(c.sale));
        EXPECT_EQ(st.TransTotals.PaymentsTotal, TotalsM("50.00"));
        EXPECT_EQ(st.TransTotals.Taxable1, TotalsM(c.taxable1));
    }
    // The 5.00 discount of the last case is still set, so this shows that GoodsTotal leaves out
    // both the payment and the transaction discount.
    EXPECT_EQ(GoodsTotal(st), TotalsM("19.99"));
}

TEST_F(TransactionTotals, MinimumTaxedAmount) {
    // The limit itself is still untaxed: 20.00 gives no tax, and one cent more makes all of 20.01
    // taxable, not just the cent above.
    st.TaxTable.Limit1 = TotalsM("20.00");
    Line("20.00", "1", TaxCode::Tax1);
    ASSERT_EQ(ComputeTotals(st, screen, TotalsMode::Quiet), 0);
    EXPECT_EQ(st.TransTotals.Taxable1, Money());
    EXPECT_EQ(st.TransTotals.Tax1, Money());
    st.SaleLine.Price[1] = TotalsM("20.01");
    ASSERT_EQ(ComputeTotals(st, screen, TotalsMode::Quiet), 0);
    EXPECT_EQ(st.TransTotals.Taxable1, TotalsM("20.01"));
    EXPECT_EQ(st.TransTotals.Tax1, TotalsM("1.45"));  // 145.0725 cents: taxed on the whole amount
}

TEST_F(TransactionTotals, TaxOnTaxWithManualFirstTax) {
    st.TaxTable.Rate2 = 10;
    // Method 1 charges tax 2 on the amount plus tax 1: 10.00 + 1.00 = 11.00, and 10 % of that is
    // 1.10.
    st.TaxTable.Method2 = 1;
    // The manual amount takes the place of the computed tax, which at 7.25 % would have been 0.73,
    // and it is also what tax 2 builds on.
    st.TransHeader.ManualTax1 = TotalsM("1.00");
    Line("10.00", "1", TaxCode::Tax1And2);
    ASSERT_EQ(ComputeTotals(st, screen, TotalsMode::Quiet), 0);
    EXPECT_EQ(st.TransTotals.Taxable2, TotalsM("11.00"));
    EXPECT_EQ(st.TransTotals.Tax2, TotalsM("1.10"));
    EXPECT_EQ(st.TransTotals.Tax1, TotalsM("1.00"));
    EXPECT_EQ(st.TransTotals.TaxTotal, TotalsM("2.10"));
}

TEST_F(TransactionTotals, ThirdTaxOnBothTaxes) {
    st.TaxTable.Rate2 = 2;
    st.TaxTable.Rate3 = 10;
    // Method 2 puts both earlier taxes into the base of tax 3: 100.00 + 7.25 + 2.00 = 109.25.
    // Taxes 1 and 2 must therefore be settled, and rounded, before tax 3.
    st.TaxTable.Method3 = 2;
    Line("100.00", "1", TaxCode::AllThree);
    ASSERT_EQ(ComputeTotals(st, screen, TotalsMode::Quiet), 0);
    EXPECT_EQ(st.TransTotals.Tax1, TotalsM("7.25"));
    EXPECT_EQ(st.TransTotals.Tax2, TotalsM("2.00"));
    EXPECT_EQ(st.TransTotals.Taxable3, TotalsM("109.25"));
    EXPECT_EQ(st.TransTotals.Tax3, TotalsM("10.93"));  // 1092.5 cents, half up
}

TEST_F(TransactionTotals, ExemptAndNontaxableSets) {
    st.TaxTable.Rate2 = 1;
    Line("10.00", "1", TaxCode::Tax1And2);
    Line("4.00", "1", TaxCode::Exempt);
    ASSERT_EQ(ComputeTotals(st, screen, TotalsMode::Quiet), 0);
    EXPECT_EQ(st.TransTotals.Exempt1, TotalsM("4.00"));
    EXPECT_EQ(st.TransTotals.Exempt2, TotalsM("4.00"));
    EXPECT_EQ(st.TransTotals.Exempt3, Money());  // tax 3 has no rate

    st.TransHeader.ExemptSet = TaxSet::Tax1;
    ASSERT_EQ(ComputeTotals(st, screen, TotalsMode::Quiet), 0);
    // The exempt set moves the 10.00 of the first line from taxable to exempt for tax 1. The
    // result is 10.00 and not 14.00, so the 4.00 line with the exempt code is not added to it. Tax
    // 2 is untouched.
    EXPECT_EQ(st.TransTotals.Exempt1, TotalsM("10.00"));
    EXPECT_EQ(st.TransTotals.Taxable1, Money());
    EXPECT_EQ(st.TransTotals.Tax1, Money());
    EXPECT_EQ(st.TransTotals.Taxable2, TotalsM("10.00"));

    // Nontaxable first: a tax that is both ends with nothing exempt.
    st.TransHeader.NontaxableSet = TaxSet::Tax1;
    ASSERT_EQ(ComputeTotals(st, screen, TotalsMode::Quiet), 0);
    // ExemptSet still names tax 1 from the step before, so both sets apply to it at this point.
    EXPECT_EQ(st.TransTotals.Exempt1, Money());
    EXPECT_EQ(st.TransTotals.Taxable1, Money());
}

TEST_F(TransactionTotals, LineDiscountsAddedBackForTheWholeQuantity) {
    // 3 units at 9.00 after a discount of 1.00 a unit: a tax that applies to discounts is charged on 30.00.
    const int i = Line("9.00", "3", TaxCode::Tax1);
    // The line discount is per unit, and Price is already reduced by it. The amount added back is
    // therefore 3 × 1.00, on top of 27.00.
    st.SaleLine.DollarDiscount[static_cast<size_t>(i)] = TotalsM("1.00");
    st.TaxTable.DiscountTaxSet = TaxCode::Tax1;
    ASSERT_EQ(ComputeTotals(st, screen, TotalsMode::Quiet), 0);
    EXPECT_EQ(st.TransTotals.SaleTotal, TotalsM("27.00"));
    EXPECT_EQ(st.TransTotals.Taxable1, TotalsM("30.00"));
    st.TaxTable.DiscountTaxSet = 0;
    ASSERT_EQ(ComputeTotals(st, screen, TotalsMode::Quiet), 0);
    EXPECT_EQ(st.TransTotals.Taxable1, TotalsM("27.00"));
}

// Only what a line's dollar discount took off its price goes back to a tax that applies to discounts: a
// discount of a cent or less is kept on the line but never came off the price.
struct AddedBackCase {
    // In the first two cases the price is what it was before the discount, because a cent never
    // came off. Adding it back would tax 100 × 0.01 = 1.00 too much in the first.
    const char* price;  // after the discount, as the line keeps it
    const char* quantity;
    const char* dollarDiscount;
    const char* taxable1;
    const char* tax1;  // 6.35 %, half up
};

TEST_F(TransactionTotals, LineDiscountAddedBackOnlyWhereItCameOffThePrice) {
    const AddedBackCase cases[] = {
        {"24.95", "100", "0.01", "2495.00", "158.43"},  // 15843.25 cents; not 2,496.00
        {"9.99", "2", "0.01", "19.98", "1.27"},         // 126.873 cents
        {"9.98", "1.5", "0.02", "15.00", "0.95"},       // 14.97 + 0.03 added back; 95.25 cents
        {"9.00", "-2", "1.00", "-20.00", "-1.27"},      // a return of discounted goods: -18.00 - 2.00
    };
    st.TaxTable.Rate1 = 6.35f;
    st.TaxTable.DiscountTaxSet = TaxCode::Tax1;
    // A placeholder line: the loop overwrites its price, quantity and discount, while the type and
    // tax code stay.
    const int i = Line("0", "0", TaxCode::Tax1);
    const auto s = static_cast<size_t>(i);
    for (const AddedBackCase& c : cases) {
        SCOPED_TRACE(std::string(c.price) + " x " + c.quantity + " less " + c.dollarDiscount);
        st.SaleLine.Price[s] = TotalsM(c.price);
        st.SaleLine.Quantity[s] = TotalsM(c.quantity);
        st.SaleLine.DollarDiscount[s] = TotalsM(c.dollarDiscount);
        ASSERT_EQ(ComputeTotals(st, screen, TotalsMode::Quiet), 0);
        EXPECT_EQ(st.TransTotals.Taxable1, TotalsM(c.taxable1));
        EXPECT_EQ(st.TransTotals.Tax1, TotalsM(c.tax1));
    }
}

TEST_F(TransactionTotals, PaymentLinesAreNeitherTaxedNorDiscounted) {
    Line("20.00", "1", TaxCode::Nontaxable);
    // Given a taxable code on purpose, to show that the line type outweighs it.
    const int pay = Line("50.00", "1", TaxCode::Tax1, LineType::Payment);
    st.TransHeader.TransPercentDiscount = 10;
    ASSERT_EQ(ComputeTotals(st, screen, TotalsMode::Quiet), 0);
    // ComputeTotals changes the line itself here: the tax code of a payment is cleared in the
    // state, not merely ignored.
    EXPECT_EQ(st.SaleLine.TaxCode[static_cast<size_t>(pay)], 0);
    EXPECT_EQ(st.TransTotals.PaymentsTotal, TotalsM("50.00"));
    EXPECT_EQ(st.TransTotals.DiscountAmount, TotalsM("2.00"));
    // The 10 % is taken from the 20.00 of goods alone: 20.00 - 2.00 + 50.00 = 68.00.
    EXPECT_EQ(st.TransTotals.SaleTotal, TotalsM("68.00"));
    EXPECT_EQ(st.TransTotals.Taxable1, Money());
}

TEST_F(TransactionTotals, ReturnDeletesTheTransactionDiscount) {
    Line("20.00", "1", TaxCode::Tax1);
    Line("5.00", "-1", TaxCode::Tax1);
    st.TransHeader.TransPercentDiscount = 10;
    // Both kinds of discount are set, so that the single message is seen to remove both.
    st.TransHeader.TransDollarDiscount = TotalsM("1.00");
    prompts
        .ExpectBox(
            "A negative quantity (trade-in/exchange/return) and a Transaction Discount may not be used in the "
            "same transaction.  The Transaction Discount has been deleted.")
        .title("Selvo\u00ae Cash Register")
        .icon(ui::Icon::Exclamation);
    ASSERT_EQ(ComputeTotals(st, screen, TotalsMode::Quiet), 0);
    // The discount is erased from the header, so it does not come back if the returned line is
    // later removed.
    EXPECT_EQ(st.TransHeader.TransPercentDiscount, 0);
    EXPECT_EQ(st.TransHeader.TransDollarDiscount, Money());
    EXPECT_EQ(st.TransTotals.DiscountAmount, Money());
    EXPECT_EQ(st.TransTotals.SaleTotal, TotalsM("15.00"));
    // Returns are totalled as a positive amount, although the line counts as -5.00 in the sale:
    // 20.00 - 5.00 = 15.00.
    EXPECT_EQ(st.TransTotals.ReturnsTotal, TotalsM("5.00"));
    EXPECT_EQ(st.TransTotals.Tax1, TotalsM("1.09"));  // 108.75 cents
}

// The window's parts are not optional: a procedure that asks the screen for something the test did not
// expect fails the test. Here the transaction box, redrawn as the discount goes.
TEST_F(TransactionTotals, AScreenCallTheTestDidNotExpectFailsIt) {
    // Unlike the fixture's screen, this one is not passed to AllowDrawing, so drawing calls are
    // not permitted on it.
    FakeScreen told;
    EXPECT_CALL(told, FocusEntryBox());  // after the message
    Line("20.00", "1", TaxCode::Tax1);
    Line("5.00", "-1", TaxCode::Tax1);
    st.TransHeader.TransPercentDiscount = 10;
    prompts.ExpectBox(
        "A negative quantity (trade-in/exchange/return) and a Transaction Discount may not be used in the "
        "same transaction.  The Transaction Discount has been deleted.");
    // The macro passes when the call produces exactly one nonfatal failure containing this text. A
    // second unexpected screen call would therefore fail the test as well.
    EXPECT_NONFATAL_FAILURE(ComputeTotals(st, told, TotalsMode::Quiet), "Function call: updatetransbox()");
    // The failure is reported without stopping ComputeTotals, so the discount is gone all the
    // same.
    EXPECT_EQ(st.TransHeader.TransPercentDiscount, 0);
}

TEST_F(TransactionTotals, LineAmountsExactToTheCent) {
    // 0.0033 × 1.5 = 0.00495: to the cent 0.00, although four decimals would make it 0.0050.
    Line("0.0033", "1.5", TaxCode::Nontaxable);
    Line("1.2345", "1", TaxCode::Nontaxable);  // 1.2345 to the cent is 1.23 (half away: 1.2345 < 1.235)
    ASSERT_EQ(ComputeTotals(st, screen, TotalsMode::Quiet), 0);
    // Each line is rounded before it is added. Summed first, 0.00495 + 1.2345 = 1.23945 would
    // round to 1.24.
    EXPECT_EQ(st.TransTotals.SaleTotal, TotalsM("1.23"));
}

TEST_F(TransactionTotals, FoodStampOnlyCountsFoodStampLinesAndShowsNothing) {
    Line("10.00", "1", TaxCode::Tax1);
    ASSERT_EQ(ComputeTotals(st, screen, TotalsMode::FoodStampOnly), 0);
    EXPECT_EQ(st.TransTotals.SaleTotal, Money());
    EXPECT_EQ(st.TransTotals.TaxTotal, Money());
    EXPECT_EQ(st.TransTotals.Taxable1, Money());
    st.SaleLine.LineFlags[1] = LineFlag::FoodStamp;
    Line("3.00", "1", TaxCode::Nontaxable);
    ASSERT_EQ(ComputeTotals(st, screen, TotalsMode::FoodStampOnly), 0);
    EXPECT_EQ(st.TransTotals.SaleTotal, TotalsM("10.00"));
    EXPECT_TRUE(shown.empty());
}

TEST_F(TransactionTotals, DisplayShowsTheTotalsAndTheQuantity) {
    Line("10.00", "2", TaxCode::Tax1);
    Line("1.50", "0.5", TaxCode::Nontaxable);
    ASSERT_EQ(ComputeTotals(st, screen, TotalsMode::Display), 0);
    ASSERT_EQ(shown.size(), 1u);
    // 10.00 × 2 + 1.50 × 0.5 = 20.75. Only the 20.00 is taxed, giving 1.45, and the quantities add
    // up to 2.5.
    EXPECT_EQ(shown[0].SubTotal, "20.75");
    EXPECT_EQ(shown[0].Tax, "1.45");
    EXPECT_EQ(shown[0].Total, "22.20");
    EXPECT_EQ(shown[0].QuantityTotal, "(Quantity Total: 2.5)");
    // A quiet run after a displayed one must not show the totals again, so the count stays at 1.
    ASSERT_EQ(ComputeTotals(st, screen, TotalsMode::Quiet), 0);
    EXPECT_EQ(shown.size(), 1u);
}

TEST_F(TransactionTotals, LineBeyondTheLimitsAbortsTheTransaction) {
    // A customer is filled in beforehand so that the abort can be seen to clear it along with the
    // lines.
    st.CurrentCustomer.CustomerCode = "C100";
    st.CurrentCustomer.Identified = -1;
    Line("10.00", "1", TaxCode::Tax1);
    Line("5000000.00", "2", TaxCode::Tax1);  // 10,000,000.00
    prompts.ExpectBox(kLimitsText).title("Selvo\u00ae Cash Register").icon(ui::Icon::Critical);
    EXPECT_EQ(ComputeTotals(st, screen, TotalsMode::Display), 1);
    EXPECT_EQ(st.TransHeader.LineCount, 0);
    // The abort wipes the line arrays as well as the count; otherwise old prices would remain
    // behind a count of 0.
    EXPECT_EQ(st.SaleLine.Price[2], Money());
    EXPECT_EQ(st.CurrentCustomer.CustomerCode, "");
    EXPECT_EQ(st.CurrentCustomer.Identified, 0);
    // The numbering file was read again (and made, being missing).
    EXPECT_FALSE(folders.read("Ndata.tvy").empty());
}

TEST_F(TransactionTotals, RunningTotalBeyondTheLimitsAbortsAtTheLineThatPassesIt) {
    // 9,999,999.99 is the largest sale accepted. The cent added below makes 10,000,000.00, though
    // neither line is too large by itself.
    Line("9999999.99", "1", TaxCode::Nontaxable);
    ASSERT_EQ(ComputeTotals(st, screen, TotalsMode::Quiet), 0);
    EXPECT_EQ(st.TransTotals.SaleTotal, TotalsM("9999999.99"));
    Line("0.01", "1", TaxCode::Nontaxable);
    prompts.ExpectBox(kLimitsText);
    EXPECT_EQ(ComputeTotals(st, screen, TotalsMode::Quiet), 1);
    EXPECT_EQ(st.TransHeader.LineCount, 0);
    // The grand total counts too: the sale fits, with the tax it does not.
    Line("9999999.00", "1", TaxCode::Tax1);
    prompts.ExpectBox(kLimitsText);
    EXPECT_EQ(ComputeTotals(st, screen, TotalsMode::Quiet), 1);
    EXPECT_EQ(st.TransHeader.LineCount, 0);
}

TEST(RoundCents, HalfAwayFromZeroWithinItsRange) {
    // Halves move away from zero on both sides. Beyond 99,999,999 in either direction the result
    // is 0 rather than the nearest limit, while the limits themselves pass unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"1.2349", "1.23"},
        {"1.235", "1.24"},
        {"-1.235", "-1.24"},
        {"-1.2349", "-1.23"},
        {"0.005", "0.01"},
        {"-0.005", "-0.01"},
        {"0", "0"},
        {"99999999", "99999999"},
        {"99999999.0001", "0"},
        {"-99999999", "-99999999"},
        {"-99999999.0001", "0"},
        {"99999998.995", "99999999"},
    };
    for (const auto& [in, out] : cases) {
        // RoundCents both returns the rounded amount and stores it in its argument, so it needs a
        // variable, and both results are checked.
        Money m = TotalsM(in);
        EXPECT_EQ(RoundCents(m), TotalsM(out)) << in;
        EXPECT_EQ(m, TotalsM(out)) << in;
    }
}

TEST(NumberCheck, RefusesAmountsOutsideTheLimits) {
    ui::test::PromptScript prompts;
    // The range is not symmetrical: up to 9,999,999.99 above zero but only down to -999,999 below
    // it, both ends included.
    EXPECT_EQ(NumberCheck(TotalsM("9999999.99")), TotalsM("9999999.99"));
    EXPECT_EQ(NumberCheck(TotalsM("-999999")), TotalsM("-999999"));
    // The message starts with the number, with a space where a negative one has its minus sign.
    // The refused amount comes back as zero, so a caller gets a usable value after the box.
    prompts.ExpectBox(" 10000000\nThis number is too large or too small.\nPlease check the number and enter again.")
        .title("Illegal Numeric Expression")
        .icon(ui::Icon::Critical)
        .buttons(ui::vbOKOnly);
    EXPECT_EQ(NumberCheck(TotalsM("10000000")), Money());
    prompts.ExpectBox("-999999.01\nThis number is too large or too small.\nPlease check the number and enter again.");
    EXPECT_EQ(NumberCheck(TotalsM("-999999.01")), Money());
}

}  // namespace
