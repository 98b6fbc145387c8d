// The grid window's search over the current column ("&Search..." and "Search &Next...") and its quick
// sort. The typed text is bound as the LIKE pattern, never put into the criterion: an apostrophe is
// found like any other character, a leading "*" matches anywhere in the field and a trailing "*" is
// always added.
//
//   office::FindInColumn(rs, field, text, office::SearchFrom::First);
#pragma once

#include <string>

#include "platform/db/dao.h"

namespace office {

// The prompt of the search (first occurrence) and of the search for the next one, for field `field`.
std::string SearchPrompt(const std::string& field);
std::string SearchNextPrompt(const std::string& field);

enum class SearchFrom { First, Next };

// "[field] LIKE ?": the criteria of a search on `field`.
std::string SearchCriteria(const std::string& field);

// FindFirst or FindNext on `rows` with SearchCriteria and the text followed by "*", as text a user typed:
// under a typed query's bounds (query_bounds.h), which stop it with their numbers. Nothing is said when no
// record matches (the recordset's NoMatch tells it).
void FindInColumn(db::Recordset& rows, const std::string& field, const std::string& text, SearchFrom from);
// Whether error `number` is a typed run's stop (its time, its size, Esc).
bool StopsASearch(int number);

// "ORDER BY [field]", with " DESC" when descending.
std::string SortOrder(const std::string& field, bool descending);

}  // namespace office
