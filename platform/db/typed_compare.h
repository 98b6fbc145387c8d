// For SQL that a user typed (db::dbTypedByUser): a comparison of a field with a literal of the other kind.
// SQLite compares a text with a number without a word (and finds nothing); the desktop engine stopped
// such a query with its type mismatch, 13, whose message tells the user how to quote. So before typed
// SQL runs, a comparison written as [field] op literal (op one of = <> < > <= >=) is checked against the
// database's field types:
//   [Vendor Code] = 5          a Text or Memo field against an unquoted number   -> 13
//   [Standard Price] > '10'    a numeric, Yes/No or Date field against a quoted text -> 13
// Everything else passes unchecked (the engine's own errors follow): fields the database does not hold,
// a name two tables give different kinds, expressions, literals on the left.
#pragma once

#include <string_view>
#include <vector>

#include "platform/db/schema.h"

namespace db {

// Throws rt::RuntimeError 13 "Type mismatch" for the first such comparison in `sql`.
void CheckTypedComparisons(std::string_view sql, const std::vector<TableDef>& tables);

}  // namespace db
