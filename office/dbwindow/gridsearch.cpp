/*
 * Turns a field name and typed text into a first or next search on a recordset, with the field
 * name going through db::SqlName into the SQL and the text travelling apart as a bound value.
 */
#include "office/dbwindow/gridsearch.h"

#include "platform/db/query_bounds.h"
#include "platform/db/sql_text.h"
#include "platform/runtime/strings.h"

namespace office {

std::string SearchPrompt(const std::string& field) {
    return "SEARCH ON " + rt::UCase(field) +
           "\n\nThis search function will return the FIRST occurrence of the entered characters.\n\n"
           "To search for characters within the full field, precede the entry with an Asterisk (*)--a trailing "
           "Asterisk is assumed.\n\nFor best results, first sort the column you wish to search, then enter several "
           "characters to search for.\n";
}

std::string SearchNextPrompt(const std::string& field) {
    return "SEARCH ON " + rt::UCase(field) +
           "\n\nSelect OK to search for the NEXT occurrence of the entered character string.\n";
}

std::string SearchCriteria(const std::string& field) { return db::SqlName(field) + " LIKE ?"; }

// Nothing is remembered between calls: a Next search continues the First one only when the caller
// passes the same field and text again.
void FindInColumn(db::Recordset& rows, const std::string& field, const std::string& text, SearchFrom from) {
    const std::string criteria = SearchCriteria(field);
    // Typed "abc" is bound as "abc*", and "*abc" as "*abc*".
    const std::vector<db::Variant> values{db::Variant(text + "*")};
    if (from == SearchFrom::First)
        rows.FindFirst(criteria, values, db::dbTypedByUser);
    else
        rows.FindNext(criteria, values, db::dbTypedByUser);
}

bool StopsASearch(int number) {
    return number == db::err::kQueryStopped || number == db::err::kQueryTooLong || number == db::err::kQueryTooLarge ||
           number == db::err::kQueryTooManyRows;
}

// There is no blank in front, so the text before it must end in one, as TableSelect's does.
std::string SortOrder(const std::string& field, bool descending) {
    return "ORDER BY " + db::SqlName(field) + (descending ? " DESC" : "");
}

}  // namespace office
