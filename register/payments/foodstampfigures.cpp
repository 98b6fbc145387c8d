/*
 * Splits a sale into the part food stamps pay and the rest, and settles a food-stamp return,
 * leaving the results in the register state. QualifiedTotals comes first and fills
 * FoodStampTotals, which DefaultStamps, CurrencyRequired and ApplyStamps then read. ApplyStamps
 * hands a short tender to PartialTax, which cuts those figures in place, and AcceptStamps turns
 * them into the mode and the tender slots. TransTotals is shared working space: it has to hold the
 * whole sale again before the non-qualified part is taken by subtraction.
 */
#include "register/payments/foodstampfigures.h"

#include "common/enums.h"
#include "platform/ui/prompts.h"
#include "register/core/totals.h"

namespace foodstamps {

namespace {

// The non-qualified part: TransTotals (the whole sale) less the qualified figures.
void NonQualifiedFigures(RegisterState& st) {
    auto& f = st.FoodStampTotals;
    f.NonQualified = st.TransTotals.SaleTotal - f.Qualified;
    f.NonQualifiedTax = st.TransTotals.TaxTotal - f.TaxTotal;
}

bool ExactStamps(const RegisterState& st) { return st.Settings.cell(SysDefCell::FoodStampsExact) != 0; }

Money WholeDollars(Money amount) { return Money::fromWhole(amount.wholePart()); }

// The food-stamp figures taken from totals just computed over the food-stamp lines: their sale total,
// taxable amounts and taxes.
void TakeQualifiedFigures(RegisterState& st) {
    auto& f = st.FoodStampTotals;
    const auto& t = st.TransTotals;
    f.Qualified = t.SaleTotal;
    f.Taxable1 = t.Taxable1;
    f.Taxable2 = t.Taxable2;
    f.Taxable3 = t.Taxable3;
    f.Tax1 = t.Tax1;
    f.Tax2 = t.Tax2;
    f.Tax3 = t.Tax3;
    f.TaxTotal = t.TaxTotal;
}

}  // namespace

bool QualifiedTotals(RegisterState& st, SalesScreen& screen) {
    if (ComputeTotals(st, screen, TotalsMode::FoodStampOnly) != 0) return false;
    TakeQualifiedFigures(st);
    // The first pass left TransTotals holding the food-stamp lines alone. This one brings back the
    // whole sale, so it must come after the figures are taken and before the subtraction, which
    // would otherwise give 0.
    if (ComputeTotals(st, screen, TotalsMode::Quiet) != 0) return false;
    NonQualifiedFigures(st);
    return true;
}

Money NonQualifiedDue(const RegisterState& st) {
    return st.FoodStampTotals.NonQualified + st.FoodStampTotals.NonQualifiedTax;
}

Money DefaultStamps(const RegisterState& st) {
    const Money qualified = st.FoodStampTotals.Qualified;
    if (ExactStamps(st)) return qualified;
    // Adding 99 cents before dropping the cents rounds up: 12.30 becomes 13.29 and then 13.00,
    // while 12.00 becomes 12.99 and stays 12.00.
    return WholeDollars(qualified + Money::fromCents(99));
}

Money CurrencyRequired(const RegisterState& st) {
    const Money qualified = st.FoodStampTotals.Qualified;
    Money remaining = NonQualifiedDue(st);
    // With 12.30 qualified and 5.00 due on the rest, 13.00 in stamps leaves 0.70 of coin change,
    // so 4.30 remains.
    if (!ExactStamps(st) && WholeDollars(qualified) != qualified)
        remaining -= WholeDollars(qualified) + Money::fromWhole(1) - qualified;
    return remaining > Money() ? remaining : Money();
}

StampChange ApplyStamps(RegisterState& st, SalesScreen& screen, Money received) {
    auto& f = st.FoodStampTotals;
    if (received <= Money()) {
        received = Money();
        ui::Beep();
    }
    f.Received = received;
    StampChange c;
    // With 20.00 received against 12.30, the excess of 7.70 gives 7.00 in stamps and 0.70 in
    // coins. If the rest of the sale comes to 0.50, that much is applied and 0.20 is handed back.
    const Money excess = f.Received - f.Qualified;
    c.returned = excess >= Money() ? WholeDollars(excess) : Money();
    c.coins = excess - c.returned;
    if (f.Received >= f.Qualified) {
        const Money rest = NonQualifiedDue(st);
        if (c.coins > rest) {
            c.applied = rest;
            c.coins -= rest;
        } else {
            c.applied = c.coins;
            c.coins = Money();
        }
    } else {
        // The excess is negative here and c.coins took it over, hence the reset. PartialTax
        // overwrites Qualified with the stamps received, so a later call measures against that
        // lower figure unless QualifiedTotals has run again.
        c.returned = c.coins = c.applied = Money();
        c.aborted = !PartialTax(st, screen);
    }
    f.Returned = c.returned;
    f.CoinChange = c.coins;
    return c;
}

Money ProratedTax(Money tax, Money taxable, Money received) {
    // A tax of 1.00 on 30.00 with 20.00 in stamps comes to 0.67.
    Money prorated = tax * received / taxable;
    return RoundCents(prorated);
}

bool PartialTax(RegisterState& st, SalesScreen& screen) {
    auto& f = st.FoodStampTotals;
    f.Qualified = f.Received;
    Money* const taxable[3] = {&f.Taxable1, &f.Taxable2, &f.Taxable3};
    Money* const tax[3] = {&f.Tax1, &f.Tax2, &f.Tax3};
    for (int k = 0; k < 3; ++k) {
        // A taxable amount not above the stamps keeps its tax (and a taxable amount of 0 is never divided by).
        if (*taxable[k] > f.Received) {
            *tax[k] = ProratedTax(*tax[k], *taxable[k], f.Received);
            *taxable[k] = f.Received;
        }
    }
    f.TaxTotal = f.Tax1 + f.Tax2 + f.Tax3;
    if (ComputeTotals(st, screen, TotalsMode::Quiet) != 0) return false;
    NonQualifiedFigures(st);
    return true;
}

void AcceptStamps(RegisterState& st, Money changeApplied) {
    // After a short tender Qualified is the cut figure: 10.00 in stamps on a wholly qualified
    // 12.30 gives mode 2.
    st.TransHeader.FoodStampMode = st.TransTotals.SaleTotal == st.FoodStampTotals.Qualified ? 1 : 2;
    st.TenderState.Amount.fill(Money());
    st.TenderState.Amount[TenderSlot::FoodStamps] = changeApplied;
}

void CancelStamps(RegisterState& st) {
    st.TransHeader.FoodStampMode = 0;
    st.TenderState.Amount[TenderSlot::FoodStamps] = Money();
}

Money ReturnBalance(const ReturnAmounts& a) {
    return a[ReturnBox::CashToCustomer] + a[ReturnBox::StampsToCustomer] - a[ReturnBox::CashFromCustomer] -
           a[ReturnBox::StampsFromCustomer];
}

bool AcceptReturn(RegisterState& st, const ReturnAmounts& a) {
    // Refused before anything in st changes, so the amounts can be corrected and tried again.
    if (ReturnBalance(a) != st.TransTotals.SaleTotal) {
        ui::MsgBox("The balance returning to customer must equal the food stamp qualified total.",
                   ui::vbOKOnly + ui::vbCritical, RegisterTitle(st));
        return false;
    }
    st.TenderState.Amount.fill(Money());
    TakeQualifiedFigures(st);
    // Negative when the customer hands over more cash than is given back.
    st.TenderState.Amount[TenderSlot::Cash] = a[ReturnBox::CashToCustomer] - a[ReturnBox::CashFromCustomer];
    st.TransHeader.FoodStampMode = 3;
    st.FoodStampTotals.Received = a[ReturnBox::StampsToCustomer];
    st.FoodStampTotals.Returned = a[ReturnBox::StampsFromCustomer];
    return true;
}

}  // namespace foodstamps
