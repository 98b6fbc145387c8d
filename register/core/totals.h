// The arithmetic of the open transaction: the totals with the three sales taxes, line and transaction
// discounts, exemptions, minimums and manual taxes; rounding to cents; the transaction limits and the
// check of typed amounts; the lines' tax codes for a customer with an automatic tax code.
//
// Rates and percentages are held as single-precision numbers; every product with one takes the decimal
// that was written in the tax file or typed (6.35, not 6.3499999...) and multiplies it exactly.
#pragma once

#include <cstdint>

#include "platform/runtime/money.h"
#include "register/core/salesscreen.h"
#include "register/core/state.h"

// Money rounded to cents half away from zero, stored back into `amount` and returned. An amount below
// -99,999,999 or above 99,999,999 becomes 0, without a message.
Money RoundCents(Money& amount);
inline Money RoundCents(Money&& amount) { return RoundCents(amount); }

// Whether an amount lies inside the transaction limits (-999,999 to 9,999,999.99, inclusive).
bool InsideLimits(Money amount);

// Status 0 when `amount` lies inside the limits. Otherwise shows message 8, re-reads the numbering file,
// clears the whole transaction (NewTransaction 0) and sets status 1: the caller stops at once.
void CheckLimits(RegisterState& st, SalesScreen& screen, Money& amount, int16_t& status);

// A typed amount or quantity: returned unchanged inside the limits; otherwise the "Illegal Numeric
// Expression" box is shown and 0 returned.
Money NumberCheck(Money& amount);
inline Money NumberCheck(Money&& amount) { return NumberCheck(amount); }

// The amount of line `line`: its unit price times its quantity, the exact product rounded once to the cent
// (0.0033 x 1.5 is 0.00, not 0.0050 shown as .01). The totals, the line grid and the pole display take a
// line's amount from here, and so must the receipts and the posting: then they always agree.
Money LineAmount(const SaleLineRecord& lines, int line);

// The goods of the open transaction: the amounts of its lines that are not payments on account. The
// transaction discount is taken from these only.
Money GoodsTotal(const RegisterState& st);

// Recomputes TransTotals from the lines and the header (TotalsMode: 99 food-stamp lines only, 98 all lines
// quietly, below 98 all lines shown on the window). Returns 1 when a line amount or a total left the limits
// and the transaction was aborted (the totals are then left as they were), else 0. The transaction
// discount comes off the goods only: a percentage of them, or a dollar amount up to what they come to.
int16_t ComputeTotals(RegisterState& st, SalesScreen& screen, int16_t mode);

// The lines take the identified customer's tax code (with settings cell 33 on, only the lines whose
// product is taxable); the tax sets and manual taxes are cleared.
void putcusttax(RegisterState& st);
// The lines take their products' tax codes again (payments and gift certificates 0); the tax sets and
// manual taxes are cleared. A line whose product is no longer in the product table keeps its code.
void putdefaulttax(RegisterState& st);

// The fifteen price levels of CurrentProduct (break quantities, break prices, customer prices) become 0.
void ClearPriceLevels(RegisterState& st);

// A single-precision rate or percentage as the shortest decimal that reads back as the same number: the
// decimal that was written or typed. Its digits and the count of them after the point.
struct ExactDecimal {
    int64_t digits = 0;
    int scale = 0;
};
ExactDecimal DecimalOf(float value);
// Whole cents of amount × the decimal of `factor` (amount in units, factor in percent, so the product is in
// cents), taken exactly, after `bias` (in ten-thousandths of a cent) is added away from zero, truncated
// toward zero: bias 5000 rounds half up, 9900 adds 0.99 of a cent, 0 cuts.
int64_t PercentCents(Money amount, float factor, int64_t bias);
// RoundCents of the exact product a × b (no rounding to four decimals on the way).
Money RoundCentsOf(Money a, Money b);
