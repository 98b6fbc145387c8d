// The bounds of a statement a user typed (db::dbTypedByUser), over the whole statement from its first
// step to the last row read (a view reads every row as it opens): how long it may run, how much memory
// the rows it keeps may take, how long a text or blob it makes may be, and a check that stops it at the
// user's word (Esc). They hold inside a long function call too (a LIKE match, a search in a text).
// Statements of the code run unbounded.
//
//   db::QueryStopCheck esc([&] { return watch.EscPressed(); });   // asked a few times a second
//   grid.Refresh();   // 3059 when Esc stopped it, 3712 past the time, 3713 past the length,
//                     // 3714 past the rows' memory, 3715 a statement longer than it may be
//
// A typed statement's text is bounded before anything reads it (3715): a pasted list of a million
// items would otherwise hold the window while it is read and prepared, outside the stop check. Inside
// the statement on SQLite, every value a function makes (Space, String, Replace, Format, &, a copy of a
// long argument) counts against the memory bound before it is made, beside what the engine holds for
// the run (its rows, the values it keeps between rows), and the engine's own heap is limited to what
// is left of the bound while a typed step runs: 3714 ends the run before the window holds much more
// than its bound.
//
// On a store on a server the time is also the server's statement_timeout for the statement, the stop
// check is asked while the answer is awaited and while its rows arrive (true cancels the statement on
// the server), and the rows are read one at a time, their bytes counted against the memory bound as
// they arrive; the length is not bounded there (the server bounds a value at its own 1 GB).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string_view>

namespace db {

namespace err {
inline constexpr int kQueryStopped = 3059;   // "The query was stopped."
inline constexpr int kQueryTooLong = 3712;   // "The query took too long and was stopped."
inline constexpr int kQueryTooLarge = 3713;  // "The query made a value larger than a query may make and was stopped."
inline constexpr int kQueryTooManyRows = 3714;  // "The query returned more rows than the window can hold and was stopped."
inline constexpr int kStatementTooLong = 3715;  // "The query is longer than 65,536 characters, the most a query may be,
                                                //  and was not run." (the bound as it stands)
}  // namespace err

struct QueryBounds {
    std::chrono::milliseconds time{30000};  // the whole statement, to its last row read
    int64_t length = 100'000'000;           // bytes of one text or blob value
    int64_t memory = 512LL * 1024 * 1024;   // bytes the rows a view keeps may take (and, on a server, the rows held as they arrive;
                                            // on SQLite, the values made inside the statement)
    int64_t statement = 64 * 1024;          // bytes of the statement's text (and of typed criteria)
    int64_t serverSortMemory = 64 * 1024;   // the server's work_mem for the statement, in kilobytes
};

// The process's bounds (a test makes them small).
QueryBounds TypedQueryBounds();
void SetTypedQueryBounds(const QueryBounds& bounds);

// A statement or criteria typed by a user, refused with 3715 when its text is longer than the bound.
void CheckTypedStatementLength(std::string_view sql);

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

namespace testing {
// How often at most a run asks its stop check (50 ms); 0 asks it at every chance, so that a test's Esc
// stops a statement however soon it would end. Gives the one before.
std::chrono::milliseconds SetStopCheckEvery(std::chrono::milliseconds every);
}  // namespace testing

}  // namespace db
