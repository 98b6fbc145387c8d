// The arithmetic of the food-stamp windows, without the windows: the split of a sale into what food
// stamps pay (the food-stamp lines, free of tax) and the rest, the whole-dollar stamps and coins given
// back, and the settlement of a food-stamp return. The windows (foodstampwindows.h) read their boxes,
// call these and show what they leave in FoodStampTotals; tests call them directly.
//
//   if (!foodstamps::QualifiedTotals(st, screen)) return;         // transaction aborted by the limits
//   Money stamps = foodstamps::DefaultStamps(st);                 // proposed in the tendered box
//   foodstamps::StampChange c = foodstamps::ApplyStamps(st, screen, typed);
//   foodstamps::AcceptStamps(st, c.applied);                      // OK: mode 1 or 2, slot 11
//
// Every amount is Money: the prorated tax of fewer stamps than the qualified total is X × R ÷ T in four
// decimals, then rounded to cents.
#pragma once

#include <array>
#include <cstdint>

#include "platform/runtime/money.h"
#include "register/core/salesscreen.h"
#include "register/core/state.h"

namespace foodstamps {

// ---- the food-stamp tender of a sale ----

// The qualified figures (the totals of the food-stamp lines: sale total, three taxable amounts, three
// taxes and their sum) into FoodStampTotals, TransTotals back to the whole sale, and the non-qualified
// sale and tax as the difference. ComputeTotals runs quietly (modes 99 then 98). False when a total left
// the limits and the transaction was aborted: nothing is left to split.
bool QualifiedTotals(RegisterState& st, SalesScreen& screen);

// What the non-qualified part of the sale comes to: FoodStampTotals.NonQualified + NonQualifiedTax.
Money NonQualifiedDue(const RegisterState& st);

// The stamps proposed when the window opens: the qualified total exactly with settings cell 13 on,
// otherwise rounded up to whole dollars.
Money DefaultStamps(const RegisterState& st);

// What remains to pay in other tenders when the proposed stamps are tendered: the non-qualified part,
// less the coin change of the proposed stamps when they exceed the qualified total (cell 13 off and a
// qualified total with cents); never below 0.
Money CurrencyRequired(const RegisterState& st);

// What tendering `received` in stamps gives back: whole-dollar stamps, coins, and the coin change applied
// to the rest of the sale instead of handed back.
struct StampChange {
    Money returned;
    Money coins;
    Money applied;
    bool aborted = false;  // a total left the limits while the figures were cut: the transaction is gone
};

// Applies `received` stamps (a typed amount already through NumberCheck): 0 or less is taken as 0 with a
// beep; FoodStampTotals.Received, Returned and CoinChange are set. When fewer stamps than the qualified
// total are tendered, the qualified figures are cut to the stamps (PartialTax). Returns the change.
StampChange ApplyStamps(RegisterState& st, SalesScreen& screen, Money received);

// The tax of a food-stamp taxable amount `taxable` whose part up to `received` is paid by stamps:
// tax × received ÷ taxable, rounded to cents. Only for taxable above received (so never a division by 0).
Money ProratedTax(Money tax, Money taxable, Money received);

// Fewer stamps than the qualified total: the stamps become the qualified total, each tax whose taxable
// amount exceeds them is prorated and its taxable amount cut to them, and the non-qualified figures
// follow (ComputeTotals mode 98). False when the transaction was aborted by the limits.
bool PartialTax(RegisterState& st, SalesScreen& screen);

// OK: TransHeader.FoodStampMode 1 when the stamps pay the whole sale (its total equals the qualified
// total), else 2; every tender slot 0, the food-stamp slot holding the coin change applied.
void AcceptStamps(RegisterState& st, Money changeApplied);

// Cancel: mode 0 and the food-stamp slot 0; the other slots keep what they hold.
void CancelStamps(RegisterState& st);

// ---- the food-stamp return ----

// The boxes of the return, by index: cash and stamps the customer hands over, cash and stamps given to
// the customer.
namespace ReturnBox {
inline constexpr int CashFromCustomer = 0;
inline constexpr int StampsFromCustomer = 1;
inline constexpr int CashToCustomer = 2;
inline constexpr int StampsToCustomer = 3;
}  // namespace ReturnBox
using ReturnAmounts = std::array<Money, 4>;

// The value returning to the customer: what the customer is given less what the customer hands over.
Money ReturnBalance(const ReturnAmounts& amounts);

// OK of the return: a balance other than the return's total (TransTotals.SaleTotal) is refused with a box
// and false. Otherwise every tender slot 0, the cash slot the net cash to the customer, the qualified
// figures copied from TransTotals, FoodStampTotals.Received the stamps going out and Returned the stamps
// coming in, TransHeader.FoodStampMode 3; true.
bool AcceptReturn(RegisterState& st, const ReturnAmounts& amounts);

}  // namespace foodstamps
