// The column sum of the grid window (DBMain.sumcolumn): every value of one field over the rows of the
// grid's current query.
//
//   ui::MsgBox(office::SumText(office::SumColumn(d, rs, field, type)), ..., "Addition Results");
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

// Adds the values of `field` over the rows of the grid's recordset `rows` (nulls skipped; Yes/No counts
// a Yes as -1), without moving it. When it shows a whole table (table-type) the engine adds the column in
// one statement; a query's rows are read from a clone. `type` is the field's type. A recordset without rows
// fails with 3021 (no current record), as the move to its first record does; other errors pass.
ColumnTotal SumColumn(db::Database& d, const db::Recordset& rows, const std::string& field, db::FieldType type);

// "Total: " and the total in the general number format (no currency sign, no thousands separators, no
// trailing zeros); "Total: " alone when nothing was added.
std::string SumText(const ColumnTotal& total);

}  // namespace office
