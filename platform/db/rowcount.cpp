#include "platform/db/rowcount.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>

#include <pthread.h>
#include <sched.h>

#include "platform/db/backend.h"
#include "platform/db/db_errors.h"
#include "platform/db/objects.h"
#include "platform/db/pg_backend.h"
#include "platform/db/sqlite_backend.h"

namespace db {

namespace {

// Counts held by a test, and the wait of every count for them to be let go.
std::mutex gRowCountHold;
std::condition_variable gRowCountHoldChanged;
bool gRowCountsHeld = false;
std::atomic<int64_t> gApartFrom{20000};
std::atomic<int64_t> gMarkEvery{0};

}  // namespace

struct RowCount::State {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    int64_t rows = 0;
    std::exception_ptr error;
    std::atomic<bool> givenUp{false};
    std::shared_ptr<detail::Conn> conn;  // while the count (and the marks) read through it
    std::shared_ptr<detail::PositionMarks> marks;  // made after the count, when the order has them
    detail::MarkQuery markQuery;
    bool marked = false;  // the marks made, or none to make
};

namespace {

// The marks of positions in the recordset's order, one read of at most `every` rows by key each, until
// the last row or until the count is given up. A mark that cannot be read ends them where they are.
void MakeMarks(const std::shared_ptr<RowCount::State>& s, detail::Conn& conn, const detail::Scope& scope,
               const std::string& from) {
    detail::PositionMarks& marks = *s->marks;
    std::optional<detail::PositionMarks::Mark> last;
    std::string lastSql;
    std::unique_ptr<detail::Stmt> st;
    while (!s->givenUp) {
        detail::KeyParams params;
        const std::string sql = s->markQuery.text(from, last ? &*last : nullptr, last ? marks.every - 1 : 0, params);
        // (the same text for every mark whose key holds a value in each field)
        if (!st || sql != lastSql) st = conn.prepareStatement(sql, scope);
        lastSql = sql;
        for (size_t i = 0; i < params.size(); ++i) st->bind(int(i) + 1, params[i].first, params[i].second);
        if (s->givenUp) return;
        const bool row = st->step(detail::LockUse::Read);
        if (!row) {
            st->reset();
            return;
        }
        detail::PositionMarks::Mark mark;
        const size_t keys = s->markQuery.comps.size() - 1;
        for (size_t i = 0; i < keys; ++i) mark.key.push_back(st->column(int(i), s->markQuery.comps[i].type));
        mark.rowid = st->columnInt(int(keys));
        st->reset();
        std::lock_guard<std::mutex> g(marks.mutex);
        marks.marks.push_back(mark);
        last = std::move(mark);
    }
}

// The thread goes on only when a core would otherwise be idle: its work is for later and takes nothing
// from the window's own (a sort it runs meanwhile, on a machine of one core). Only the marks run so: each
// of their statements reads at most a mark's rows, so a thread left waiting for a core never holds the
// store long against a register's commit (the count, one statement over the whole table, does not wait).
void YieldToOthers() {
    sched_param none{};
    pthread_setschedparam(pthread_self(), SCHED_IDLE, &none);
}

void CountApart(const std::shared_ptr<RowCount::State>& s, const std::string& path, const std::string& logical,
                const std::string& table, const std::function<void()>& ready, std::optional<int64_t> known) {
    bool counted = false;
    try {
        {
            std::unique_lock<std::mutex> held(gRowCountHold);
            gRowCountHoldChanged.wait(held, [&] { return !gRowCountsHeld || s->givenUp; });
        }
        if (s->givenUp) Fail(err::kInvalidOperation);
        std::shared_ptr<detail::Conn> conn = detail::BackendOf(path).connect(path);
        {
            std::lock_guard<std::mutex> g(s->mutex);
            s->conn = conn;
        }
        if (s->givenUp) conn->interrupt();
        // The schema of the table on this connection, as an open of the database finds it.
        std::string schema = conn->acquire(path);
        if (detail::IsServerFile(path)) schema = detail::PgSchemaOf(logical);
        detail::Scope scope;
        scope.schema = schema;
        scope.readOnly = true;
        {
            int64_t rows = known.value_or(0);
            if (!known) {
                std::unique_ptr<detail::Stmt> st = conn->prepareStatement(
                    "SELECT count(*) FROM " + detail::Quote(schema) + "." + detail::Quote(table), scope);
                // An interrupt before the statement starts would be lost on it.
                if (s->givenUp) Fail(err::kInvalidOperation);
                const bool row = st->step(detail::LockUse::Read);
                rows = row ? st->columnInt(0) : 0;
                st->reset();
            }
            if (s->marks) {
                // The recordset tells positions from it while the store is as it was when the count began.
                std::lock_guard<std::mutex> g(s->marks->mutex);
                s->marks->rows = rows;
            }
            std::lock_guard<std::mutex> g(s->mutex);
            s->rows = rows;
            s->done = true;
        }
        s->finished.notify_all();
        if (!s->givenUp && ready) ready();
        counted = true;
        if (s->marks && s->marks->every > 0) {
            YieldToOthers();
            try {
                MakeMarks(s, *conn, scope, detail::Quote(schema) + "." + detail::Quote(table));
            } catch (...) {
                // Positions far from a mark read as without them.
            }
        }
        std::lock_guard<std::mutex> g(s->mutex);
        s->conn.reset();
        s->marked = true;
    } catch (...) {
        std::lock_guard<std::mutex> g(s->mutex);
        s->error = std::current_exception();
        s->conn.reset();
    }
    if (counted) return;
    {
        std::lock_guard<std::mutex> g(s->mutex);
        s->done = true;
    }
    s->finished.notify_all();
    if (!s->givenUp && ready) ready();
}

}  // namespace

RowCount::RowCount(const Recordset& rs, std::function<void()> ready, std::optional<int64_t> known)
    : state_(std::make_shared<State>()) {
    detail::RecordsetImpl& r = rs.impl();
    if (r.type != dbOpenTable || !r.db) Fail(err::kNotSupported);
    const int64_t every = gMarkEvery ? gMarkEvery.load() : r.db->conn->pageRows() == 1 ? kMarkEvery : kServerMarkEvery;
    state_->marks = r.startMarks(every, &state_->markQuery);
    counter_ = std::thread(CountApart, state_, r.db->path, r.db->logical, r.table, std::move(ready), known);
}

RowCount::~RowCount() {
    {
        std::lock_guard<std::mutex> g(gRowCountHold);
        state_->givenUp = true;
    }
    gRowCountHoldChanged.notify_all();
    std::shared_ptr<detail::Conn> conn;
    {
        std::lock_guard<std::mutex> g(state_->mutex);
        conn = state_->conn;
    }
    if (!counter_.joinable()) return;
    if (conn) {
        // Its statement (or its wait for the store) ends at once, interrupted.
        conn->interrupt();
        counter_.join();
        return;
    }
    // Still opening its connection (which may wait for a store another connection holds): the count ends
    // on its own as soon as the connection is made or given up, finding itself given up, and touches
    // nothing of this object's; it is not waited for.
    counter_.detach();
}

std::optional<int64_t> RowCount::Below(const Recordset& rs, int64_t limit) {
    detail::RecordsetImpl& r = rs.impl();
    if (r.type != dbOpenTable || !r.db) Fail(err::kNotSupported);
    detail::Stmt& st = r.db->prepare("SELECT count(*) FROM (SELECT 1 FROM " + r.db->qualified(r.table) + " LIMIT ?) AS few");
    st.bindInt(1, limit);
    const bool row = r.db->step(st);
    const int64_t rows = row ? st.columnInt(0) : 0;
    st.reset();
    if (rows >= limit) return std::nullopt;
    // Counted on the recordset's own connection: it tells positions from it as from its own count.
    r.countSeen = rows;
    r.countChanges = r.db->conn->stampSeen(r.db->schema);
    return rows;
}

int64_t RowCount::ApartFrom() { return gApartFrom; }

bool RowCount::ready() const {
    std::lock_guard<std::mutex> g(state_->mutex);
    return state_->done;
}

bool RowCount::marked() const {
    std::lock_guard<std::mutex> g(state_->mutex);
    return state_->marked || (state_->done && state_->error);
}

int64_t RowCount::result() {
    std::unique_lock<std::mutex> g(state_->mutex);
    state_->finished.wait(g, [&] { return state_->done; });
    if (state_->error) std::rethrow_exception(state_->error);
    return state_->rows;
}

namespace testing {

void HoldRowCounts(bool held) {
    {
        std::lock_guard<std::mutex> g(gRowCountHold);
        gRowCountsHeld = held;
    }
    gRowCountHoldChanged.notify_all();
}

int64_t SetRowCountApartFrom(int64_t rows) { return gApartFrom.exchange(rows); }

int64_t SetPositionMarkEvery(int64_t rows) { return gMarkEvery.exchange(rows); }

int64_t EngineSteps(const Recordset& rs, const std::function<void()>& read) {
    auto* conn = dynamic_cast<detail::SqliteConn*>(rs.impl().db->conn.get());
    if (!conn) {
        read();
        return -1;
    }
    int64_t steps = 0;
    sqlite3_progress_handler(
        conn->db(), 1,
        [](void* n) {
            ++*static_cast<int64_t*>(n);
            return 0;
        },
        &steps);
    try {
        read();
    } catch (...) {
        sqlite3_progress_handler(conn->db(), 0, nullptr, nullptr);
        throw;
    }
    sqlite3_progress_handler(conn->db(), 0, nullptr, nullptr);
    return steps;
}

}  // namespace testing

}  // namespace db
