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
#include <utility>
#include <vector>

namespace db {

// The engines the translator writes for.
enum class Dialect { Sqlite, Postgres };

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

// How a statement uses one column of one table, read from the statement's parse as TranslateSql reads
// it. The column is known by its name in any table (a column of another table under that name counts too);
// a * or t.* by the tables it covers, and counts as a use of every column it brings:
// - shown: in the outermost select of a statement that is one select (no UNION), the items of its list
//   that are the column itself under its own name, and each * or t.* there that covers `table` (the
//   column then arrives under its own name);
// - otherwise: every other mention (inside an expression or a function, under an alias, in a condition,
//   a join, a sort or a grouping, in a subquery or in any part of a UNION), every other * or t.* that
//   covers `table` (but for one in the list of an EXISTS that is one select, whose values nobody reads),
//   a sort or grouping by the position of a shown column, the table's name or alias used as a value (a
//   server reads it as the whole row), and a t.* naming an enclosing query's copy of the table;
// - written: an UPDATE sets it, an INSERT names it in its list of columns or has no list (and so
//   writes every column), or a SELECT … INTO shows it (and so copies it into a table);
// - shownAt: the positions (from 0) of the shown columns in the result, counting what each * brings from
//   `tables` (each table's columns in order); positionsKnown is false when a * before one brings a table
//   or subquery whose columns are not known there.
// Text that does not parse throws as TranslateSql does.
using TableColumns = std::vector<std::pair<std::string, std::vector<std::string>>>;
struct ColumnUse {
    int shown = 0;
    int otherwise = 0;
    bool written = false;
    std::vector<int> shownAt;
    bool positionsKnown = true;
};
ColumnUse FindColumnUse(std::string_view sql, std::string_view table, std::string_view column,
                        const TableColumns& tables = {});
// The same for a criteria text (FindFirst, a filter): every mention of the column is a use.
ColumnUse FindColumnUseInCriteria(std::string_view criteria, std::string_view column);

// Whether SQLite's text (the layer's, as TranslateSql gives it) is one select whose every column is a
// plain column or a * of its tables: no subquery, expression or function among them (whatever origin the
// engine reports for such a column). False for text the parser does not take.
bool SelectsPlainColumns(std::string_view engineSql);

// ---------------------------------------------------------------------------------------------
// A store on a database server. The layer hands every engine SQLite's text: what TranslateSql gives for
// callers' SQL, and the layer's own statements ("quoted" names, rowid, LIMIT, CASE, COLLATE NOCASE,
// row values). For the server the same parser reads that text again and the server's printer writes it:
// tables qualified with their schema, a table outside the Database's scope refused with 3078, $n
// parameters (SQLite's numbers), names spelled as the definitions spell them, rowid as "~rowid", the
// functions in schema pos_fn, LIKE as ILIKE (text compares ignore case, as NOCASE does), truth values
// as numbers where a number is used and numbers as truth values where a condition is, ascending sorts
// with Nulls first and descending with Nulls last (SQLite's order), and a name for every subquery in FROM.

// The names a statement may use.
struct ServerNames {
    std::string schema;                                  // the schema of the Database's tables
    bool confined = true;                                // only `tables` may be named
    std::vector<std::string> tables;                     // as the definitions spell them
    std::vector<std::pair<std::string, bool>> columns;   // their columns as spelled; true for text
    std::vector<std::vector<std::string>> tableColumns;  // each table's columns in order (as `tables`)
    std::vector<std::string> numbers;  // the columns that hold numbers (Yes/No, Byte … Currency, Single, Double)
};

struct ServerSql {
    std::string text;
    int parameters = 0;                 // the highest $n
    std::vector<std::string> tables;    // the tables it names, as spelled
    std::vector<std::string> written;   // the table it changes
    bool changes = false;               // INSERT, UPDATE or DELETE
    bool insertsValues = false;         // INSERT … VALUES (one row, whose key the server can give back)
    int clock = 0;                      // the parameter that takes the layer's time (rt::Now()), 0 for none
    bool returnsRows = false;           // an UPDATE … RETURNING: the rows it changed, as stored
};

// SQLite's text (above) as `target` runs it; Dialect::Sqlite gives it back as it is.
ServerSql TranslateSql(std::string_view engineSql, Dialect target, const ServerNames& names);

}  // namespace db
