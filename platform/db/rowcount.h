// The rows of a table-type recordset's table counted apart: on a connection and a thread of their own,
// so that the thread that opened the recordset goes on meanwhile (a count of a large table reads the
// whole of its smallest index: a tenth of a second and more at a million rows, longer from a disk).
//
//   db::RowCount count(rs, [] { /* on the counting thread: result() answers at once from now on */ });
//   ...
//   int64_t rows = count.result();  // waits while the count still runs; its error is thrown
//
// Once counted, the same connection marks positions in the recordset's order (when an index gives that
// order): the key of every kMarkEvery-th row, read by key a mark at a time, so that the recordset finds a
// position far from the rows it read by key from the mark before it (setAbsolutePosition), whatever gaps
// deleted rows left in the row ids. A position before the marks reach it is counted to as before. The
// marks are made only while a core would otherwise be idle.
//
// The count is of the table as committed when it read it: rows the caller's connection adds or deletes
// after the start may or may not be in it, so a caller that writes rows takes the result first.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "platform/db/dao.h"

namespace db {

class RowCount {
public:
    // Starts the count of a table-type recordset's table (3251 for another type of recordset).
    // `ready` is called on the counting thread once result() answers without waiting, unless this
    // object went first.
    // `known`: the table's count, taken already by the caller; only the marks of positions are made.
    RowCount(const Recordset& rs, std::function<void()> ready, std::optional<int64_t> known = std::nullopt);
    // A count still running is stopped at once: its statement interrupted (on a server, cancelled there as
    // well) and waited for; one still opening its connection is left to end on its own.
    ~RowCount();
    RowCount(const RowCount&) = delete;
    RowCount& operator=(const RowCount&) = delete;

    // The rows of a table-type recordset's table when they are fewer than `limit`, counted at once on
    // its own connection (a read of at most `limit` rows); nothing when there are as many or more.
    static std::optional<int64_t> Below(const Recordset& rs, int64_t limit);
    // The rows from which a table is worth counting apart (20,000: fewer are counted at once within a
    // few milliseconds, with no thread or connection of their own).
    static int64_t ApartFrom();

    // Rows between two marks of positions (on a server, where each mark is a round trip, more).
    static constexpr int64_t kMarkEvery = 1024;
    static constexpr int64_t kServerMarkEvery = 8192;

    bool ready() const;
    // Whether the marks of positions are all made (or none are to be made, or the count failed).
    bool marked() const;
    // The count, once it is there (waiting for it until then); the error that ended it is thrown.
    int64_t result();

    struct State;

private:
    std::shared_ptr<State> state_;
    std::thread counter_;
};

namespace testing {
// While held, every count taken apart waits before it reads its table (one given up meanwhile ends at
// once), so that a test sees what a window does while its count is still on its way.
void HoldRowCounts(bool held);
// Sets RowCount::ApartFrom (so that a small table is counted apart); gives the one before.
int64_t SetRowCountApartFrom(int64_t rows);
// Rows between two marks of positions (0: RowCount::kMarkEvery, on a server kServerMarkEvery), so that a
// small table has many; gives the one before.
int64_t SetPositionMarkEvery(int64_t rows);
}  // namespace testing

}  // namespace db
