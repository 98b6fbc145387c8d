// Names and literals put into SQL text: the only two ways anything but fixed text enters a statement.
// Values go in as ? with a list of db::Variant (dao.h); these two are for what cannot be bound.
//
//   d.OpenRecordset("SELECT * FROM " + db::SqlName(table) + " WHERE [Customer Code] = ?", {code});
//   std::string where = db::SqlName(field) + " = " + db::SqlLiteral(typed);   // a query a user builds
//
// SqlName brackets a table or field name as the desktop dialect writes it; a name holding ']' (which a
// bracketed name cannot hold, and no name of the catalogue does) is refused with 3125. SqlLiteral writes
// a value as a literal of the dialect, for the text of a query that a user types or builds and reads
// back in the back office: 'text' with quotes doubled, #m/d/yyyy# dates, numbers, True/False, Null.
// Binary values have no literal (13). A source scan (tests/platform/db) fails on SQL text joined with
// anything else.
#pragma once

#include <string>
#include <string_view>

#include "platform/db/variant.h"

namespace db {

std::string SqlName(std::string_view name);
std::string SqlLiteral(const Variant& value);

}  // namespace db
