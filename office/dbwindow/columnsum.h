// The column sum of the grid window (DBMain.sumcolumn): every value of one field over the rows of the
// grid's current query, added on a clone so that the grid's current record does not move.
//
//   ui::MsgBox(office::SumText(office::SumColumn(grid.Clone(), field)), box::kNotice, "Addition Results");
#pragma once

#include <cstdint>
#include <string>

#include "platform/db/dao.h"
#include "platform/runtime/money.h"

namespace office {

// The total, typed by the first value added: whole numbers (Yes/No adds -1 for each Yes), money with
// its four decimals, or floating point. Empty when no value was added.
struct ColumnTotal {
    enum class Kind { Empty, Whole, Money, Real };
    Kind kind = Kind::Empty;
    int64_t whole = 0;
    Money money;
    double real = 0;
};

// Adds the values of `field` from the first record to the end; nulls and values that are not numbers
// are skipped. A recordset without rows fails with 3021 (no current record), as its move to the first
// record does; other errors pass as they come.
ColumnTotal SumColumn(db::Recordset rows, const std::string& field);

// "Total: " and the total in the general number format (no currency sign, no thousands separators, no
// trailing zeros); "Total: " alone when nothing was added.
std::string SumText(const ColumnTotal& total);

}  // namespace office
