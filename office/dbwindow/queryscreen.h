// What the query windows and their procedures (the Query menu, the stored queries, the query builder
// and the record form) ask of the grid window `DBMain`. The grid window hands an implementation to each
// window it opens; tests fake it or use the grid window's own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "office/dbwindow/officetable.h"
#include "platform/db/dao.h"

namespace office {

class QueryScreen {
public:
    virtual ~QueryScreen() = default;
    virtual GridQueryRecord& Query() = 0;
    // The grid's record source set to `source` and its data refreshed, the grid reading the new rows.
    // Errors are thrown, and then the grid keeps the rows it had.
    virtual void RunSource(const std::string& source) = 0;
    // The grid's database (the one its table lies in) and its recordset.
    virtual db::Database& GridDatabase() = 0;
    virtual db::Recordset& GridRecordset() = 0;
    // The field each grid column shows, in the grid's column order (hidden columns included).
    virtual std::vector<std::string> GridFields() = 0;
    // Whether field `field` of the grid's recordset shows a password (masked in the grid, never shown,
    // searched or written but as the hash of what is typed).
    virtual bool MaskedField(int field) = 0;
    // The 0-based position of the grid's current row (-1 with none), and moving the grid to a position
    // after its rows changed (an add or an update through the record form).
    virtual int64_t CurrentPosition() = 0;
    virtual void ShowPosition(int64_t position) = 0;
    // The grid window's caption.
    virtual void SetCaption(const std::string& caption) = 0;

    // The grid runs its current query (SelectPart, WherePart and OrderPart joined) under a typed query's
    // bounds and Esc: the one re-run every window over the grid uses. Errors are thrown (3059 at Esc), and
    // then the grid keeps the rows it had.
    void runquery() { RunHeld(*this, Query().Source()); }

    // `source` run as runquery runs the current query (under the bounds and Esc).
    static void RunHeld(QueryScreen& grid, const std::string& source);
};

}  // namespace office
