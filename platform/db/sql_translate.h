// The SQL that callers and users write, in the desktop engine's dialect, turned into SQLite's.
//
// What is rewritten: bracketed names (kept, qualified names with "." or "!"), "double-quoted" and
// 'single-quoted' text literals (both become '…'), #date# literals (ISO text, as dates are stored),
// True/False/Yes/No (-1/0), the operators & (concatenation that skips Null), + and - (dates and text
// as the dialect adds them), / (never integer division), \, Mod, ^, Xor, Eqv, Imp, Not, LIKE with * ? #
// and [a-z] / [!a-z] classes (ignoring case), TOP n [PERCENT] (LIMIT; rows tied with the last are not
// added), DISTINCTROW (dropped on one table, DISTINCT over a join), DELETE * / DELETE t.*, SELECT … INTO
// (CREATE TABLE … AS), UPDATE and DELETE over INNER JOINs (UPDATE … FROM, DELETE … WHERE rowid IN), IIf,
// Nz, Switch, Choose, IsNull, and the functions that RegisterSqlFunctions provides. Text compares, sorts
// and groups ignore case also on computed values. A truth value used as a value is -1/0, as the dialect
// gives it. Parameters (?, ?N, :name, @name) stay for the caller to bind (below).
//
// Only one SELECT, INSERT, UPDATE or DELETE statement is taken; anything else, a function the layer
// does not provide, or text that does not parse throws rt::RuntimeError: 3075 syntax error, 3085
// undefined function, 3129 not a statement the layer runs, 3142 characters after the statement.
#pragma once

#include <string>
#include <string_view>

namespace db {

// A whole statement (a trailing ";" is allowed).
std::string TranslateSql(std::string_view sql);

// A FindFirst / FindNext / Filter criteria text: the body of a WHERE clause.
std::string TranslateCriteria(std::string_view criteria);

// The same, also giving how many values the caller binds: the highest number SQLite gives a parameter
// of the source (a ? outside quotes and brackets; a ? inside a quoted LIKE pattern is a wildcard).
// Parameters stay as written where the translation keeps each once and in order; where it repeats or
// moves part of the statement they become ?N with the number they had, so values bind as written.
std::string TranslateSql(std::string_view sql, int& parameters);
std::string TranslateCriteria(std::string_view criteria, int& parameters);

}  // namespace db
