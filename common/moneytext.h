// The one rule that turns the text of an amount box into Money, wherever a window reads an amount (a
// price, a quantity, a credit limit, a charge, a count): the leading number of the text as Val reads it,
// worked out in exact decimal, never through a double.
//
//   std::string typed = box->text().toStdString();
//   suite::CleanMoneyText(typed);                  // "$1,234.50" -> "1234.50" (what the box shows)
//   const Money amount = suite::MoneyOfText(typed); // 1234.5000 exactly
//
// Read: blanks (spaces, tabs, line ends) are ignored wherever they stand; an optional sign; digits with
// one point; an exponent ("1.5E3", "2D2", "5e-2"); reading stops at the first character that cannot
// continue the number ("12abc" is 12, "1,000" is 1). "&H1F" is hex and "&O17" (or "&17") octal, read as
// Val reads them (up to four hex digits a signed 16-bit value: "&HFFFF" is -1). More than four decimals
// round to four, ties to even ("0.00005" is 0, "0.00015" is 0.0002).
// Refused: nothing readable gives 0 ("", "abc", "-", ".", "$5" before cleaning); a number beyond
// Money's range is clamped to its limits, so that NumberCheck refuses it rather than a wrapped amount
// passing.
#pragma once

#include <optional>
#include <string_view>

#include "platform/runtime/money.h"

namespace suite {

Money MoneyOfText(std::string_view text);

// An amount as a box that holds a stored amount (a credit limit, a setting, a grid's cell) reads it back:
// every form a window shows an amount in (rt::ReadShownNumber: "$1,234.50", "1234.5", "( 2.50)", "-5",
// "5-"), a blank text as 0. Nothing for any other text ("12abc", "1 234", "1,23", "12%"): the window says
// so in a box and keeps the value it had, never 0 in its place.
std::optional<Money> ShownAmountOf(std::string_view text);

}  // namespace suite
