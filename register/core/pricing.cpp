/*
 * Sets the price and price level of the current sale line. Determineprice loads the product's
 * prices through getprices, tries the customer's price first, then the sale, standard and quantity
 * prices, and stores the winner in the line. The candidates pass through CurrentProduct, so
 * getprices must run before CustomerPercentPrice. The two discount helpers stand apart and only
 * convert between a price before and after a dollar discount.
 */
#include "register/core/pricing.h"

#include "common/fieldhelpers.h"
#include "platform/db/db_errors.h"
#include "platform/runtime/strings.h"
#include "register/core/totals.h"

namespace {

const Money kOneCent = Money::fromCents(1);

Money Amount(const db::Recordset& rs, std::string_view field) { return suite::NullToZero(rs(field)).toMoney(); }

size_t CurrentSlot(const RegisterState& st) {
    const int line = st.TransHeader.CurrentLine;
    if (line < 0 || line >= kLineSlots) throw rt::RuntimeError(9);  // subscript out of range
    return static_cast<size_t>(line);
}

}  // namespace

// A discount of one cent or less counts as none here and in PriceAfterDiscount, so the two undo
// each other: 8.00 with 2.00 off gives 10.00, and back.
Money PriceBeforeDiscount(Money price, Money dollarDiscount) {
    return dollarDiscount > kOneCent ? price + dollarDiscount : price;
}

Money PriceAfterDiscount(Money priceBefore, Money dollarDiscount) {
    return dollarDiscount > kOneCent ? priceBefore - dollarDiscount : priceBefore;
}

void getprices(RegisterState& st) {
    const std::string& code = st.SaleLine.ProductCode[CurrentSlot(st)];
    db::Recordset& p1 = st.DbHandles.Product1;
    p1.SeekRow("=", {code});
    // Without a match the table stands on another product: nothing of it may be read.
    if (p1.NoMatch()) db::Fail(db::err::kNoCurrentRecord);
    auto& cp = st.CurrentProduct;
    // Read into locals first, so that a read that throws leaves these four fields as they were.
    const Money standard = Amount(p1, "Standard Price");
    const int16_t promotionalOR = suite::NullToZero(p1("Promotional O/R")).toInt();
    const Money promotional = Amount(p1, "Promotional Price");
    const Money cost = Amount(p1, "Current Cost");
    cp.StandardPrice = standard;
    cp.PromotionalOR = promotionalOR;
    cp.PromotionalPrice = promotional;
    // The cost rules price every line from its own product's cost.
    cp.CurrentCost = cost;

    db::Recordset& p2 = st.DbHandles.Product2;
    p2.SeekRow("=", {code});
    // No row here is no error, unlike in the first table: the product simply has no quantity or
    // customer prices, and the standard, sale and cost values set above remain.
    if (p2.NoMatch()) {
        ClearPriceLevels(st);
        return;
    }
    Money* const prices[] = {&cp.QtyAPrice, &cp.QtyBPrice, &cp.QtyCPrice, &cp.QtyDPrice, &cp.QtyEPrice};
    Money* const breaks[] = {&cp.QtyA, &cp.QtyB, &cp.QtyC, &cp.QtyD, &cp.QtyE};
    Money* const customer[] = {&cp.CustomerAPrice, &cp.CustomerBPrice, &cp.CustomerCPrice, &cp.CustomerDPrice,
                               &cp.CustomerEPrice};
    for (int i = 0; i < 5; ++i) {
        const std::string letter(1, static_cast<char>('A' + i));
        *prices[i] = Amount(p2, "Qty " + letter + " Price");
        *breaks[i] = Amount(p2, "Qty " + letter);
        *customer[i] = Amount(p2, "Customer " + letter + " Price");
    }
}

// Turns a negative customer price, which is a coded percentage, into a real price. Between 0 and
// -1 it is a discount off standard: -0.10 on 20.00 gives 18.00 and records 0.1 and 2.00 on the
// line. Exactly -1 is cost, and beyond that the fraction is a markup on cost: -1.25 on a cost of
// 10.00 gives 12.50.
Money CustomerPercentPrice(RegisterState& st, Money v) {
    const Money f = -v;
    const Money one = Money::fromWhole(1);
    const auto& cp = st.CurrentProduct;
    if (f > one) {
        // The remainder drops the whole units, so -2.25 gives the same 25 percent markup as -1.25.
        const Money markUp = Money::fromRaw(f.raw() % Money::kScale);
        return RoundCentsOf(cp.CurrentCost, one + markUp);
    }
    if (f == one) return cp.CurrentCost;
    const Money r = RoundCentsOf(cp.StandardPrice, one - f);
    if (!cp.StandardPrice.isZero()) {
        const size_t l = CurrentSlot(st);
        st.SaleLine.PercentDiscount[l] = f.toDouble();
        st.SaleLine.DollarDiscount[l] = cp.StandardPrice - r;
    }
    return r;
}

void Determineprice(RegisterState& st) {
    const size_t l = CurrentSlot(st);
    auto& lines = st.SaleLine;
    // An overridden price or an existing dollar discount is left as it stands, including one that
    // CustomerPercentPrice recorded on an earlier pass.
    if (lines.PriceLevel[l] == PriceLevel::OverRide || lines.DollarDiscount[l] > Money()) return;

    Money price;
    int16_t level = PriceLevel::Standard;
    getprices(st);
    auto& cp = st.CurrentProduct;
    const bool alwaysCustomer = st.Settings.cell(SysDefCell::AlwaysCustomerPrice) != 0;
    const bool zeroCustomer = st.Settings.cell(SysDefCell::ZeroCustomerPrice) != 0;

    // A price code other than "A" to "E" (lower case taken as upper) is the standard price code.
    const std::string priceCode = rt::UCase(rt::Trim(st.CurrentCustomer.PriceCode));
    const bool customerCode = priceCode.size() == 1 && priceCode[0] >= 'A' && priceCode[0] <= 'E';
    bool decided = false;
    if (customerCode && st.CurrentCustomer.Identified == -1) {
        const int index = priceCode[0] - 'A';
        Money* const customer[] = {&cp.CustomerAPrice, &cp.CustomerBPrice, &cp.CustomerCPrice, &cp.CustomerDPrice,
                                   &cp.CustomerEPrice};
        Money& stored = *customer[index];
        // The reference puts the computed price back into CurrentProduct in place of the
        // percentage; getprices loads the percentage afresh on the next pass.
        if (stored.isNegative()) stored = CustomerPercentPrice(st, stored);
        price = stored;
        level = static_cast<int16_t>(PriceLevel::CustomerA + index);
        // A zero customer price ends the search only when both settings are on. With either one
        // off, zero means no customer price and the search goes on below.
        if (alwaysCustomer && zeroCustomer && price.isZero()) {
            level = PriceLevel::NoPrice;
            decided = true;
        } else if (alwaysCustomer && !price.isZero()) {
            decided = true;
        }
    }

    if (!decided) {
        const bool promotionalOn = cp.PromotionalOR == -1;
        // Without a customer price the standard price is the starting point, and the sale price
        // replaces it only when lower.
        if (price.isZero()) {
            if (promotionalOn && cp.PromotionalPrice < cp.StandardPrice) {
                price = cp.PromotionalPrice;
                level = PriceLevel::SalePrice;
            } else {
                price = cp.StandardPrice;
                level = PriceLevel::Standard;
            }
        } else {
            // A customer price has to be beaten: a sale or standard price that only equals it
            // leaves the customer level in place.
            if (promotionalOn && cp.PromotionalPrice < price) {
                price = cp.PromotionalPrice;
                level = PriceLevel::SalePrice;
            }
            if (cp.StandardPrice < price) {
                price = cp.StandardPrice;
                level = PriceLevel::Standard;
            }
        }
        const Money breakPrice[] = {cp.QtyAPrice, cp.QtyBPrice, cp.QtyCPrice, cp.QtyDPrice, cp.QtyEPrice};
        const Money breakQty[] = {cp.QtyA, cp.QtyB, cp.QtyC, cp.QtyD, cp.QtyE};
        // Each qualifying break must undercut the best price so far, so the lowest price wins, not
        // the highest break. With 12 sold, breaks at 5 for 9.00 and at 10 for 9.50 give 9.00 and
        // level A.
        for (int i = 0; i < 5; ++i) {
            if (breakPrice[i].isZero() || !(breakQty[i] > Money())) continue;
            if (!(lines.Quantity[l] > breakQty[i])) continue;  // a quantity equal to the break does not qualify
            if (!(breakPrice[i] < price)) continue;
            price = breakPrice[i];
            level = static_cast<int16_t>(PriceLevel::QuantityA + i);
        }
    }
    lines.Price[l] = price;
    lines.PriceLevel[l] = level;
}
