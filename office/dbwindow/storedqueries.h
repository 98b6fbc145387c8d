// The stored grid queries: table POSQuery of POSQuery.mdb in the data folder, shared by every station.
// A row holds a name (unique over the whole table, at most 25 characters), the number of the grid table
// it was saved on ("DBTable Ref") and the three parts of the grid's query as they stood. Names are read
// and written as bound values only, so any character a user types in a name is kept.
//
//   office::putquery(st, grid.Query(), name, office::kSaveQuery);    // asks before it overwrites
//   office::StoredQueryList list(st, table);  listBox.setSource(&list);
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "office/dbwindow/officetable.h"
#include "office/core/state.h"
#include "platform/db/variant.h"
#include "platform/ui/boundsource.h"

namespace office {

inline constexpr int16_t kSaveQuery = 0;
inline constexpr int16_t kLoadQuery = 2;
inline constexpr int kQueryNameLength = 25;

// DBMain.putquery: save the query `q` under `name` (asking "Overwrite existing query?" when the name is
// stored, on any table), or load it into `q` (FormArgs.ModeWord 1 when there is none). Every failure is told here: a lock after the layer's wait in the Retry/Cancel box with
// "  (PutQuery)", anything else as "In Sub PutQuery.  ERROR: " with its number.
void putquery(OfficeState& st, GridQueryRecord& q, const std::string& name, int16_t mode);

// "&Save Current Query": the answer without outer blanks, cut to 25 characters ("" saves nothing).
std::string QueryNameOf(const std::string& answer);

inline constexpr const char* kSaveQueryPrompt =
    "SAVE QUERY\n\nEnter a name or description (up to 25 characters) to save the current query under.";
inline constexpr const char* kSaveQueryTitle = "Saving Current Query";
// The "&Update Query" backup offer.
std::string UpdateQueryBackupText();

// The Load Query list: the names of the queries saved on one grid table, in name order.
class StoredQueryList : public ui::BoundSource {
public:
    StoredQueryList(OfficeState& st, int16_t table) : st_(st), table_(table) {}
    std::vector<ui::BoundRow> Page(const ui::BoundRow* after, int count) override;
    std::vector<ui::BoundRow> Before(const ui::BoundRow* before, int count) override;
    std::vector<ui::BoundRow> From(const std::string& shown, int count) override;

private:
    // The rows of a keyed range on the name: the first or last `count`, those after or before a name, or
    // those from a typed text on.
    enum class Range { First, After, From, Last, Before };
    std::vector<ui::BoundRow> Read(Range range, const std::string* name, int count);
    OfficeState& st_;
    int16_t table_;
};

// The three stored parts of query `name` (as the Load Query window's boxes show them) and its whole row as
// read; false when there is no such row or it cannot be read.
struct StoredClauses {
    std::string Select, Where, Order;
    std::vector<db::Variant> Row;
};
bool ReadStoredClauses(OfficeState& st, const std::string& name, StoredClauses& out);

// Load Query's Delete: the row of `name` deleted as `shown` read it (ReadStoredClauses). A row another
// station changed since is kept, and the person is told (StoredQueryChangedText); one gone already leaves
// nothing to delete. Failures are told as putquery's. True when the row is gone.
bool DeleteStoredQuery(OfficeState& st, const std::string& name, const StoredClauses& shown);
std::string StoredQueryChangedText(const std::string& name);

}  // namespace office
