// The column sum of the grid window (DBMain.sumcolumn): every value of one field over the rows of the
// grid's current query.
//
//   ui::MsgBox(office::SumText(office::SumColumn(d, query.Source(), field, type)), ..., "Addition Results");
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

// Adds the values of `field` over the rows of the query `source` (the grid's record source) in the
// database `d`, as the engine sums them in one statement: the grid's recordset does not move and no row
// is read into the program. `type` is the field's type in the grid. Nulls are skipped. A query without
// rows fails with 3021 (no current record), as the move to its first record does; other errors (a field
// the query does not have) pass as the engine gives them.
ColumnTotal SumColumn(db::Database& d, const std::string& source, const std::string& field, db::FieldType type);

// "Total: " and the total in the general number format (no currency sign, no thousands separators, no
// trailing zeros); "Total: " alone when nothing was added.
std::string SumText(const ColumnTotal& total);

}  // namespace office
