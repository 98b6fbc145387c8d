// The unit price of a product line: standard, sale (promotional), quantity-break and customer prices,
// with the settings that make the customer price binding. The sales window's Determineprice runs these on
// the current line, TransHeader.CurrentLine.
#pragma once

#include "platform/runtime/money.h"
#include "register/core/state.h"

// Reloads into CurrentProduct the prices and the current cost of the current line's product, and its
// price levels (all 0 without a product2 record). A product no longer in the product table throws 3021
// ("No current record") and leaves CurrentProduct as it was.
void getprices(RegisterState& st);

// Prices the current line: SaleLine.Price and SaleLine.PriceLevel. A line at the override level, or with
// a dollar discount, keeps its price. Errors (the product is gone) pass to the caller with the line
// unchanged.
void Determineprice(RegisterState& st);

// The unit price before the dollar discount of a line priced `price` with that per-unit discount, and back.
// A line keeps its price net of its dollar discount only when that discount is above 0.01: a discount of
// 0.01 or less is kept on the line but never taken off its price.
Money PriceBeforeDiscount(Money price, Money dollarDiscount);
Money PriceAfterDiscount(Money priceBefore, Money dollarDiscount);

// The price that a negative stored customer price `v` encodes, with f = -v: f < 1 takes f off the
// standard price (and writes the line's percent and dollar discounts when the standard price is not 0);
// f = 1 is the current cost; f > 1 is the current cost plus the fraction of f as a mark-up.
Money CustomerPercentPrice(RegisterState& st, Money v);
