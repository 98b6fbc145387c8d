/*
 * Keeps the limits of typed statements and decides when one must end. The bounds are process-wide
 * behind a mutex, while the stop check, the current run and the run being stepped are per thread.
 * The outermost run on a thread copies the bounds and the stop check as it starts, so a later
 * change of either leaves it alone, and runs opened inside it share its deadline and counts. Time
 * and the check are polled through stop(), which returns an error number; the memory calls throw
 * instead.
 */
#include "platform/db/query_bounds.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <mutex>
#include <new>
#include <utility>

#include <sqlite3.h>

#include "platform/db/db_errors.h"
#include "platform/db/typed_run.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/format.h"

namespace db {

namespace {

std::mutex gBoundsMutex;
QueryBounds gBounds;
thread_local const std::function<bool()>* tStop = nullptr;
thread_local detail::TypedRun* tRun = nullptr;
thread_local detail::TypedRun* tStepRun = nullptr;

std::atomic<std::chrono::milliseconds::rep> gCheckEvery{50};

}  // namespace

QueryBounds TypedQueryBounds() {
    std::lock_guard<std::mutex> lock(gBoundsMutex);
    return gBounds;
}

void SetTypedQueryBounds(const QueryBounds& bounds) {
    std::lock_guard<std::mutex> lock(gBoundsMutex);
    gBounds = bounds;
}

// Counts bytes, not characters; at the default bound a text of exactly 65,536 bytes passes and one
// of 65,537 fails.
void CheckTypedStatementLength(std::string_view sql) {
    const int64_t most = TypedQueryBounds().statement;
    if (static_cast<int64_t>(sql.size()) > most) Fail(err::kStatementTooLong, rt::FormatWhole(most, "#,##0"));
}

// The thread's pointer aims at this object's own member, so checks must end on their thread in
// reverse order of their making.
QueryStopCheck::QueryStopCheck(std::function<bool()> stop) : stop_(std::move(stop)), outer_(tStop) { tStop = &stop_; }

QueryStopCheck::~QueryStopCheck() { tStop = outer_; }

const std::function<bool()>* QueryStopCheck::Current() { return tStop; }

namespace detail {

TypedRun::TypedRun() : run_(tRun ? tRun : this), outer_(tRun) {
    if (run_ != this) return;
    const QueryBounds b = TypedQueryBounds();
    const auto now = std::chrono::steady_clock::now();
    deadline_ = now + b.time;
    nextCheck_ = now + std::chrono::milliseconds(gCheckEvery.load());
    check_ = QueryStopCheck::Current();
    memory_ = b.memory;
    tRun = this;
}

TypedRun::TypedRun(StopOnly) : run_(tRun ? tRun : this), outer_(tRun) {
    if (run_ != this) return;
    const auto now = std::chrono::steady_clock::now();
    deadline_ = std::chrono::steady_clock::time_point::max();
    nextCheck_ = now + std::chrono::milliseconds(gCheckEvery.load());
    check_ = QueryStopCheck::Current();
    // Half the largest value leaves room for the sums in keep and make without overflow.
    memory_ = std::numeric_limits<int64_t>::max() / 2;
    tRun = this;
}

// The deadline is a point in time, so the pauses between turns count against it too. Inside
// another run the carried values are ignored.
TypedRun::TypedRun(const Carried& carried) : TypedRun() {
    if (run_ != this) return;
    deadline_ = carried.deadline;
    kept_ = carried.kept;
}

bool StoppableRead::Now() {
    const std::function<bool()>* check = QueryStopCheck::Current();
    return on_ && check && *check;
}

TypedRun::~TypedRun() {
    if (run_ == this) tRun = outer_;
}

TypedRun* TypedRun::Current() { return tRun; }

int TypedRun::stop() {
    TypedRun& r = shared();
    // The first reason to stop sticks: later calls return the same number without asking the check
    // again.
    if (r.stopped_) return r.stopped_;
    const auto now = std::chrono::steady_clock::now();
    if (now >= r.deadline_) return r.stopped_ = err::kQueryTooLong;
    if (r.check_ && *r.check_ && now >= r.nextCheck_) {
        r.nextCheck_ = now + std::chrono::milliseconds(gCheckEvery.load());
        // Asked inside SQLite's step (its progress handler), where no exception may pass: memory run out in
        // the check stops the run as memory run out, raised once the step is back.
        bool stopAsked = false;
        try {
            stopAsked = (*r.check_)();
        } catch (const std::bad_alloc&) {
            return r.stopped_ = rt::err::kOutOfMemory;
        }
        if (stopAsked) return r.stopped_ = err::kQueryStopped;
    }
    return 0;
}

std::chrono::milliseconds TypedRun::left() const {
    const auto left = shared().deadline_ - std::chrono::steady_clock::now();
    return std::max(std::chrono::milliseconds(0), std::chrono::duration_cast<std::chrono::milliseconds>(left));
}

void TypedRun::keep(int64_t bytes) {
    TypedRun& r = shared();
    r.kept_ += bytes;
    if (r.kept_ + engineHeld() > r.memory_) Fail(err::kQueryTooManyRows);
}

// SQLite's figure covers the whole process, so memory freed elsewhere can take it below the base;
// the result is then 0. A negative base means nothing is measured.
int64_t TypedRun::engineHeld() const {
    const int64_t base = shared().engineBase_;
    return base < 0 ? 0 : std::max<int64_t>(sqlite3_memory_used() - base, 0);
}

// Asks before the value exists and adds nothing to kept_. With a bound of 512 and 500 held, 12
// more passes and 13 fails. The stop is recorded, so later calls of stop() report it too.
void TypedRun::make(int64_t bytes) {
    TypedRun& r = shared();
    if (r.kept_ + engineHeld() + bytes <= r.memory_) return;
    r.stopped_ = err::kQueryTooManyRows;
    Fail(err::kQueryTooManyRows);
}

TypedRun::Stepping::Stepping(TypedRun& run) : outer_(tStepRun) { tStepRun = &run; }

TypedRun::Stepping::~Stepping() { tStepRun = outer_; }

TypedRun* TypedRun::InStep() { return tStepRun; }

// Here the number from stop() becomes an exception, after the allowance is refilled for the next
// stride.
void WorkMeter::check() {
    left_ = kStride;
    if (const int n = run_->stop()) Fail(n);
}

}  // namespace detail

namespace testing {

// A run already under way takes up the new interval only after its next ask.
std::chrono::milliseconds SetStopCheckEvery(std::chrono::milliseconds every) {
    return std::chrono::milliseconds(gCheckEvery.exchange(every.count()));
}

}  // namespace testing

}  // namespace db
