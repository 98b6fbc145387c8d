// Rounding a numeric column of the grid's table ("&Round Column" of the Format menu), and the rule it
// rounds by: for a value v and d decimals, floor((v + half * 10^-d) * 10^d) / 10^d, so that halves go
// up towards positive infinity (2.345 gives 2.35, -2.345 gives -2.34 at two places).
//
//   if (auto places = office::RoundingPlaces(answer)) office::Rounder(st, screen, field, *places);
//
// The run writes every row of the grid's current query, in its order, in batches: each batch is one
// transaction of at most 50 ms (the pacer's interval), and window events run only after a batch has
// committed, so Esc and the grid-click question never come while the store is held and a stop takes
// effect after the current batch. A BeginTrans past the layer's bound shows the lock box "  (Rounder)"
// (Retry/Cancel) with nothing held; Retry runs that batch again (a rounded value rounds to itself).
#pragma once

#include <optional>
#include <string>

#include "office/dbwindow/officetable.h"
#include "office/core/state.h"
#include "platform/runtime/money.h"

namespace office {

// The decimals an answer of the rounding prompt asks for: exactly "0", "1" or "2", nothing else.
std::optional<int> RoundingPlaces(const std::string& answer);

// The rule on each of the types it rounds: Currency in the four-decimal fixed point (each product and
// quotient formed in double precision and taken back to four decimals), Single with every intermediate
// result in single precision, Double in double precision (a product within a hair of a whole number taken
// as that number, so that a value stored a little off its decimals rounds as written).
Money RoundCurrency(Money v, int places);
float RoundSingle(float v, int places);
double RoundDouble(double v, int places);

// DBMain.Rounder: rounds field `field` (its position in the grid's recordset) of every row of the
// current query, then re-runs the query. Other types and empty values are left as they are. A lock the
// user cancels, or another error (its box: "In Sub Rounder.  ERROR: "), ends the run without re-running
// the query; the batches committed before stay. stopcalc is 0 while it runs and 1 afterwards. True when
// the run reached the end of the query or was stopped by the user.
bool Rounder(OfficeState& st, GridScreen& screen, int field, int places);

}  // namespace office
