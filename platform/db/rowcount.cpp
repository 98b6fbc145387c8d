#include "platform/db/rowcount.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>

#include "platform/db/backend.h"
#include "platform/db/db_errors.h"
#include "platform/db/objects.h"
#include "platform/db/pg_backend.h"

namespace db {

namespace {

// Counts held by a test, and the wait of every count for them to be let go.
std::mutex gRowCountHold;
std::condition_variable gRowCountHoldChanged;
bool gRowCountsHeld = false;
std::atomic<int64_t> gApartFrom{20000};

}  // namespace

struct RowCount::State {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    int64_t rows = 0;
    std::exception_ptr error;
    std::atomic<bool> givenUp{false};
    std::shared_ptr<detail::Conn> conn;  // while the count reads through it
};

namespace {

void CountApart(const std::shared_ptr<RowCount::State>& s, const std::string& path, const std::string& logical,
                const std::string& table, const std::function<void()>& ready) {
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
            std::unique_ptr<detail::Stmt> st =
                conn->prepareStatement("SELECT count(*) FROM " + detail::Quote(schema) + "." + detail::Quote(table), scope);
            // An interrupt before the statement starts would be lost on it.
            if (s->givenUp) Fail(err::kInvalidOperation);
            const bool row = st->step(detail::LockUse::Read);
            const int64_t rows = row ? st->columnInt(0) : 0;
            st->reset();
            std::lock_guard<std::mutex> g(s->mutex);
            s->rows = rows;
        }
        std::lock_guard<std::mutex> g(s->mutex);
        s->conn.reset();
    } catch (...) {
        std::lock_guard<std::mutex> g(s->mutex);
        s->error = std::current_exception();
        s->conn.reset();
    }
    {
        std::lock_guard<std::mutex> g(s->mutex);
        s->done = true;
    }
    s->finished.notify_all();
    if (!s->givenUp && ready) ready();
}

}  // namespace

RowCount::RowCount(const Recordset& rs, std::function<void()> ready) : state_(std::make_shared<State>()) {
    const detail::RecordsetImpl& r = rs.impl();
    if (r.type != dbOpenTable || !r.db) Fail(err::kNotSupported);
    counter_ = std::thread(CountApart, state_, r.db->path, r.db->logical, r.table, std::move(ready));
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
    if (rows < limit) return rows;
    return std::nullopt;
}

int64_t RowCount::ApartFrom() { return gApartFrom; }

bool RowCount::ready() const {
    std::lock_guard<std::mutex> g(state_->mutex);
    return state_->done;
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

}  // namespace testing

}  // namespace db
