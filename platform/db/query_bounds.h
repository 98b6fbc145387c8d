// The bounds of a statement a user typed (db::dbTypedByUser): how long one step of it may run, how long
// a text or blob it makes may be, and a check that stops it at the user's word (Esc). Statements of the
// code run unbounded.
//
//   db::QueryStopCheck esc([&] { return watch.EscPressed(); });   // asked a few times a second
//   grid.Refresh();   // 3059 when Esc stopped it, 3712 past the time, 3713 past the length
//
// On a store on a server the time is the server's statement_timeout for the statement, and the stop
// check is asked while the answer is awaited (true cancels the statement on the server); the length is
// not bounded there (the server bounds a value at its own 1 GB).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace db {

namespace err {
inline constexpr int kQueryStopped = 3059;   // "The query was stopped."
inline constexpr int kQueryTooLong = 3712;   // "The query took too long and was stopped."
inline constexpr int kQueryTooLarge = 3713;  // "The query made a value larger than a query may make and was stopped."
}  // namespace err

struct QueryBounds {
    std::chrono::milliseconds time{30000};  // one step (the rows found so far, a sort, an update)
    int64_t length = 100'000'000;           // bytes of one text or blob value
    int64_t serverSortMemory = 64 * 1024;   // the server's work_mem for the statement, in kilobytes
};

// The process's bounds (a test makes them small).
QueryBounds TypedQueryBounds();
void SetTypedQueryBounds(const QueryBounds& bounds);

// While it lives, `stop` is asked every 50 ms or so while a typed statement runs on this thread; true
// stops the statement with 3059. Nested checks: the innermost holds.
class QueryStopCheck {
public:
    explicit QueryStopCheck(std::function<bool()> stop);
    ~QueryStopCheck();
    QueryStopCheck(const QueryStopCheck&) = delete;
    QueryStopCheck& operator=(const QueryStopCheck&) = delete;

    // The check in force on this thread (empty when none).
    static const std::function<bool()>* Current();

private:
    std::function<bool()> stop_;
    const std::function<bool()>* outer_;
};

}  // namespace db
