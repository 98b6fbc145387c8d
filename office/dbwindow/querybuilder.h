// The query builder's procedures (the window is office/dbwindow/sqlmaker.h): its word lists, what OK
// makes of the boxes, and running a select or an update query typed by the user with the engine's
// errors turned into the builder's messages. Typed SQL always runs with db::dbTypedByUser (one
// statement; a record source read-only; ATTACH, DETACH and PRAGMA refused; a comparison of a field with
// a literal of the other kind is the type mismatch 13), and an update runs on the grid's own database.
//
//   if (office::RunSelectQuery(st, grid, {select, where, order}, saved) == office::QueryRun::Ran) close();
#pragma once

#include <array>
#include <string>
#include <vector>

#include "common/workdoubt.h"
#include "office/dbwindow/queryscreen.h"
#include "office/core/state.h"

namespace office {

// List2's items in select mode and in update mode, for table `t`.
std::vector<std::string> SelectWords(const std::string& t);
std::vector<std::string> UpdateWords(const std::string& t);

// The WHERE or ORDER BY box as OK takes it: without outer blanks, and empty when it holds only the
// keyword (any case).
std::string WithoutKeyword(const std::string& box, const std::string& keyword);

// A box of the builder holds no more characters than a typed statement may be (db::QueryBounds): a
// paste that would make it longer is refused whole, and this is said.
int64_t MostBoxCharacters();
std::string BoxTooLongText();

inline constexpr const char* kMismatchTitle = "Type Mismatch Error";
std::string MismatchText();
// "SQL Error:  ", the number as Str writes it, a blank, the engine's text.
std::string SqlErrorText(int number, const std::string& description);
// The box of a query that failed: the quoting advice for 13, the SQL error for any other number.
void ShowQueryError(OfficeState& st, int number, const std::string& description);

enum class QueryRun {
    Ran,        // the grid shows the new rows (or the update ran): the window closes
    Failed,     // the message was shown and the grid shows the query `saved` again
    Cancelled,  // Cancel in the lock box: nothing more was done
};

// OK in select mode: GridQuery takes the boxes (SELECT and WHERE parts with one blank after them) and
// the grid runs it. On failure GridQuery keeps the failed parts while the grid runs `saved`.
QueryRun RunSelectQuery(OfficeState& st, QueryScreen& grid, const std::array<std::string, 3>& boxes,
                        const GridQueryRecord& saved);

// OK in update mode: the statement (the first box, a blank, the WHERE box) runs on the grid's database,
// all or nothing, without a question; then the grid runs its current query. An update whose save the
// server did not tell about (3720) is kept in doubt (TypedUpdateInDoubt): the next OK in update mode asks
// the server about it first and tells what became of it, and runs nothing then (Cancelled). On a database that holds
// the employee table (whatever file it is) a statement that writes the password or reads it is refused
// (CheckPasswordUse): a password is stored only as the hash of what is typed into its box.
QueryRun RunUpdateQuery(OfficeState& st, QueryScreen& grid, const std::string& first, const std::string& where,
                        const GridQueryRecord& saved);

// A typed update kept in doubt, as the office's start-up asks about it (suite::SettleKept).
inline constexpr const char* kTypedUpdateWork = "typed update";
inline constexpr const char* kTypedUpdateAdvice = "look at the rows it changes, then run it again if it is still to be run.";
suite::DoubtKind TypedUpdateInDoubt();

}  // namespace office
