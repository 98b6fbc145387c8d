// SQLite behind the layer: its connection (attached files, the authorizer that confines a statement to
// its database's tables, the busy wait up to the bound), its statements, values and errors.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <limits>
#include <mutex>
#include <new>
#include <optional>
#include <random>
#include <thread>

#include "platform/db/dao.h"
#include "platform/db/pg_backend.h"
#include "platform/db/query_bounds.h"
#include "platform/db/replacement_testing.h"
#include "platform/db/db_errors.h"
#include "platform/db/sql_bridge.h"
#include "platform/db/sqlite_backend.h"
#include "platform/db/typed_run.h"
#include "platform/runtime/ansi.h"

namespace db::detail {

// ---- values --------------------------------------------------------------------------------------------

Variant ReadValue(sqlite3_stmt* st, int i, std::optional<FieldType> as) {
    // The column's value is looked up once and read through sqlite3_value_*: the column calls would look
    // it up again for its type and for each read. The layer's connections run without SQLite's mutex, so
    // the value needs no protection beyond the statement's own row.
    sqlite3_value* const v = sqlite3_column_value(st, i);
    const int t = sqlite3_value_type(v);
    if (t == SQLITE_NULL) return Variant();
    // Text is UTF-8 in memory. Text that another program stored in its code page (bytes that are not
    // UTF-8) is read as Windows-1252, as a user's text file is.
    auto text = [&] {
        const unsigned char* p = sqlite3_value_text(v);
        std::string s(reinterpret_cast<const char*>(p), sqlite3_value_bytes(v));
        if (rt::IsValidUtf8(s)) return s;
        return rt::FromAnsi(s);
    };
    bool number = t == SQLITE_INTEGER || t == SQLITE_FLOAT;
    if (as) {
        switch (*as) {
            case FieldType::Boolean:
                if (number) return Variant(sqlite3_value_double(v) != 0);
                break;
            case FieldType::Byte:
            case FieldType::Integer:
            case FieldType::Long:
                if (t == SQLITE_INTEGER)
                    return Variant::Integral(*as == FieldType::Byte      ? VarKind::Byte
                                             : *as == FieldType::Integer ? VarKind::Integer
                                                                         : VarKind::Long,
                                             sqlite3_value_int64(v));
                if (t == SQLITE_FLOAT) return Variant(sqlite3_value_double(v));
                break;
            case FieldType::Currency:
                if (t == SQLITE_INTEGER) return Variant(Money::fromWhole(sqlite3_value_int64(v)));
                if (t == SQLITE_FLOAT) return Variant(Money::fromDouble(sqlite3_value_double(v)));
                break;
            case FieldType::Single:
                if (number) return Variant(static_cast<float>(sqlite3_value_double(v)));
                break;
            case FieldType::Double:
                if (number) return Variant(sqlite3_value_double(v));
                break;
            case FieldType::Date:
                if (t == SQLITE_TEXT) {
                    std::string s = text();
                    if (auto d = rt::FromIso(s)) return Variant(*d);
                    return Variant(std::move(s));
                }
                if (number) return Variant(rt::Date{sqlite3_value_double(v)});
                break;
            case FieldType::Text:
            case FieldType::Memo:
                if (t == SQLITE_TEXT || t == SQLITE_BLOB) return Variant(text());
                break;
            case FieldType::Binary:
            case FieldType::LongBinary:
                if (t == SQLITE_BLOB) {
                    const char* p = static_cast<const char*>(sqlite3_value_blob(v));
                    return Variant(Bytes{std::string(p ? p : "", sqlite3_value_bytes(v))});
                }
                break;
        }
    }
    switch (t) {
        case SQLITE_INTEGER: return Variant(static_cast<long long>(sqlite3_value_int64(v)));
        case SQLITE_FLOAT: return Variant(sqlite3_value_double(v));
        case SQLITE_TEXT: return Variant(text());
        default: {
            const char* p = static_cast<const char*>(sqlite3_value_blob(v));
            return Variant(Bytes{std::string(p ? p : "", sqlite3_value_bytes(v))});
        }
    }
}

void BindValue(sqlite3_stmt* st, int index, const Variant& v, std::optional<FieldType> as) {
    if (v.IsNull()) {
        sqlite3_bind_null(st, index);
        return;
    }
    auto bindText = [&](const std::string& s) { sqlite3_bind_text(st, index, s.data(), int(s.size()), SQLITE_TRANSIENT); };
    auto bindMoney = [&](Money m) {
        if (m.raw() % Money::kScale == 0)
            sqlite3_bind_int64(st, index, m.raw() / Money::kScale);
        else
            sqlite3_bind_double(st, index, m.toDouble());
    };
    if (as) {
        switch (*as) {
            case FieldType::Boolean: sqlite3_bind_int64(st, index, v.toBool() ? -1 : 0); return;
            case FieldType::Byte:
            case FieldType::Integer:
            case FieldType::Long: sqlite3_bind_int64(st, index, v.toInt64()); return;
            case FieldType::Currency: bindMoney(v.toMoney()); return;
            case FieldType::Single:
            case FieldType::Double: sqlite3_bind_double(st, index, v.toDouble()); return;
            case FieldType::Date: bindText(rt::ToIso(v.toDate())); return;
            case FieldType::Text:
            case FieldType::Memo: bindText(v.toText()); return;
            case FieldType::Binary:
            case FieldType::LongBinary: {
                std::string b = v.toBytes().data;
                sqlite3_bind_blob(st, index, b.data(), int(b.size()), SQLITE_TRANSIENT);
                return;
            }
        }
    }
    switch (v.kind()) {
        case VarKind::Boolean:
        case VarKind::Byte:
        case VarKind::Integer:
        case VarKind::Long: sqlite3_bind_int64(st, index, v.toInt64()); return;
        case VarKind::Currency: bindMoney(v.toMoney()); return;
        case VarKind::Single:
        case VarKind::Double: sqlite3_bind_double(st, index, v.toDouble()); return;
        case VarKind::Date: bindText(rt::ToIso(v.toDate())); return;
        case VarKind::Binary: {
            std::string b = v.toBytes().data;
            sqlite3_bind_blob(st, index, b.data(), int(b.size()), SQLITE_TRANSIENT);
            return;
        }
        default: bindText(v.toText()); return;
    }
}

void ThrowSqlite(SqliteConn* conn, int rc, const Scope* scope, LockUse use, std::string_view what) {
    sqlite3* h = conn ? conn->db() : nullptr;
    // A full disk (or a failed write, memory run out, a trigger's ROLLBACK) may have ended the transaction
    // in the engine itself: the process's count of open transactions follows at once, so that the store is
    // not taken as still held (no box would ever show again).
    if (conn) SyncTransactionCount(*conn);
    int ext = h ? sqlite3_extended_errcode(h) : rc;
    std::string msg = h ? sqlite3_errmsg(h) : sqlite3_errstr(rc);
    int prim = rc & 0xFF;
    if (prim == SQLITE_AUTH && scope && scope->outOfMemory) throw std::bad_alloc();
    if (prim == SQLITE_AUTH && scope && scope->denied) Fail(scope->denied, scope->deniedName);
    if (prim == SQLITE_BUSY || prim == SQLITE_LOCKED) {
        switch (use) {
            case LockUse::Save: Fail(err::kSaveLocked, "another station", "Admin");
            case LockUse::Commit: Fail(err::kChangeConflict);
            default: Fail(err::kUpdateLocked, "another station", "Admin");
        }
    }
    auto after = [&](std::string_view prefix) -> std::optional<std::string> {
        size_t at = msg.find(prefix);
        if (at == std::string::npos) return std::nullopt;
        return msg.substr(at + prefix.size());
    };
    bool user = scope && scope->mode == Scope::Mode::User;
    // The store's own checks name their kind and field: "len:Field", "type:Field", "zls:Field".
    if (after("len:")) Fail(user ? err::kConversion : err::kFieldTooSmall);
    if (after("type:")) Fail(err::kConversion);
    if (auto c = after("zls:")) Fail(err::kZeroLength, *c);
    if (ext == SQLITE_CONSTRAINT_UNIQUE || ext == SQLITE_CONSTRAINT_PRIMARYKEY) Fail(err::kDuplicateKey);
    if (ext == SQLITE_CONSTRAINT_NOTNULL) {
        std::string col = after("failed: ").value_or("");
        if (size_t dot = col.find('.'); dot != std::string::npos) col = col.substr(dot + 1);
        Fail(err::kRequired, col);
    }
    if (prim == SQLITE_CONSTRAINT) Fail(err::kConversion);
    if (int n = FunctionErrorNumber(msg)) Fail(n);
    // A damaged file is named by its path, never by the statement that met the damage.
    if (prim == SQLITE_NOTADB || prim == SQLITE_CORRUPT)
        Fail(err::kDatabaseDamaged, conn ? std::string_view(conn->fileOf(scope ? scope->schema : "main")) : what);
    if (prim == SQLITE_CANTOPEN) Fail(err::kFileNotFound, what);
    if (prim == SQLITE_FULL) Fail(err::kDiskFull);
    if (prim == SQLITE_IOERR) Fail(err::kDiskError);
    if (prim == SQLITE_READONLY) Fail(err::kReadOnly);
    if (prim == SQLITE_NOMEM) Fail(7);
    if (auto t = after("no such table: ")) {
        std::string name = *t;
        if (size_t dot = name.find('.'); dot != std::string::npos) name = name.substr(dot + 1);
        Fail(err::kUnknownTable, name);
    }
    if (after("no such column: ")) Fail(err::kTooFewParameters, "1");
    if (after("syntax error") || after("incomplete input") || after("unrecognized token"))
        Fail(err::kSyntaxInQuery, what);
    if (after("too many attached")) Fail(err::kTooManyDatabases);
    Fail(err::kReserved, msg);
}

// ---- statements ----------------------------------------------------------------------------------------

namespace {

bool OnlyBlanks(const char* tail) {
    for (; tail && *tail; ++tail)
        if (!(*tail == ' ' || *tail == '\t' || *tail == '\r' || *tail == '\n' || *tail == ';')) return false;
    return true;
}

}  // namespace

SqliteStmt::SqliteStmt(SqliteConn* conn, std::string sql, Scope scope)
    : Stmt(std::move(sql), std::move(scope)), conn_(conn) {
    conn_->scope = &scope_;
    conn_->setDeadline(StatementWait());
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v3(conn_->db(), sql_.c_str(), int(sql_.size()), SQLITE_PREPARE_PERSISTENT, &st_, &tail);
    conn_->scope = nullptr;
    if (rc != SQLITE_OK) {
        sqlite3_finalize(st_);
        st_ = nullptr;
        ThrowSqlite(conn_, rc, &scope_, LockUse::Read, sql_);
    }
    if (!st_) Fail(err::kInvalidSqlStatement);
    if (!OnlyBlanks(tail)) {
        sqlite3_finalize(st_);
        st_ = nullptr;
        Fail(err::kTextAfterStatement);
    }
}

SqliteStmt::~SqliteStmt() {
    held_.reset();
    sqlite3_finalize(st_);
}

void SqliteStmt::bind(int index, const Variant& value, std::optional<FieldType> as) {
    try {
        BindValue(st_, index, value, as);
    } catch (const rt::RuntimeError& e) {
        if (e.number() == 13 || e.number() == 6) Fail(err::kConversion);
        throw;
    }
}
void SqliteStmt::bindInt(int index, int64_t value) { sqlite3_bind_int64(st_, index, value); }
void SqliteStmt::bindText(int index, std::string_view value) {
    sqlite3_bind_text(st_, index, value.data(), int(value.size()), SQLITE_TRANSIENT);
}
void SqliteStmt::bindNull(int index) { sqlite3_bind_null(st_, index); }

// A typed statement's step under its run's bounds (typed_run.h): SQLite's progress handler ends it past
// the run's time or at the stop check's word, the functions it calls meter their own long work and the
// values they make against the same run, the length limit refuses any longer value, and SQLite's heap
// is limited to what is left of the run's memory bound (a sort, a value SQLite makes itself); all are
// put back after the step. The heap limit is the process's: a statement of the code on another thread
// meets it only while a typed step runs past its bound.
class TypedStep {
public:
    TypedStep(SqliteConn* conn, TypedRun* run) : conn_(conn), db_(run ? conn->db() : nullptr), run_(run) {
        if (!db_) return;
        stepping_.emplace(*run_);
        const QueryBounds b = TypedQueryBounds();
        length_ = sqlite3_limit(db_, SQLITE_LIMIT_LENGTH,
                                static_cast<int>(std::min<int64_t>(b.length, std::numeric_limits<int>::max())));
        if (run_->engineBase() < 0) run_->setEngineBase(sqlite3_memory_used());
        softHeap_ = sqlite3_soft_heap_limit64(-1);
        hardHeap_ = sqlite3_hard_heap_limit64(-1);
        int64_t limit = run_->engineBase() + std::max<int64_t>(run_->memory() - run_->kept(), 0) + kHeapSlack;
        if (hardHeap_ > 0) limit = std::min<int64_t>(limit, hardHeap_);
        sqlite3_hard_heap_limit64(limit);
        sqlite3_progress_handler(db_, kOpsPerCall, &TypedStep::Progress, this);
    }
    ~TypedStep() {
        if (!db_) return;
        sqlite3_progress_handler(db_, 0, nullptr, nullptr);
        sqlite3_hard_heap_limit64(hardHeap_);
        sqlite3_soft_heap_limit64(softHeap_);
        sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, length_);
    }
    TypedStep(const TypedStep&) = delete;
    TypedStep& operator=(const TypedStep&) = delete;

private:
    static constexpr int kOpsPerCall = 10000;
    // Beyond the bound, for the pages the step reads into the cache and the statement's own workings.
    static constexpr int64_t kHeapSlack = 16LL * 1024 * 1024;

    static int Progress(void* p) {
        TypedStep& s = *static_cast<TypedStep*>(p);
        ++s.conn_->inStepCheck;
        const int stop = s.run_->stop();
        --s.conn_->inStepCheck;
        return stop != 0 ? 1 : 0;
    }

    SqliteConn* conn_;
    sqlite3* db_;
    TypedRun* run_;
    std::optional<TypedRun::Stepping> stepping_;
    int length_ = 0;
    sqlite3_int64 softHeap_ = 0, hardHeap_ = 0;
};

bool SqliteStmt::step(LockUse use) {
    // A write comes after the rows the thread's queries hold as of their opening (and would otherwise
    // wait for their reads' lock on the store).
    if (use != LockUse::Read) FinishKeyReads();
    conn_->mayUse();
    conn_->scope = &scope_;
    conn_->setDeadline(use == LockUse::Begin ? BeginWait() : StatementWait());
    // The program's own statements run as they are; only a statement prepared as typed by a user
    // meets the typed bounds.
    if (scope_.mode != Scope::Mode::User) {
        if (StoppableRead::Now()) return stoppableStep(use);
        const int rc = sqlite3_step(st_);
        conn_->scope = nullptr;
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        sqlite3_reset(st_);
        ThrowSqlite(conn_, rc, &scope_, use, sql_);
    }
    return typedStep(use);
}

namespace {

// A stoppable read's step (StoppableRead): SQLite's progress handler asks the stop check alone.
class StopCheckStep {
public:
    StopCheckStep(SqliteConn* conn, TypedRun& run) : conn_(conn), run_(run) {
        sqlite3_progress_handler(conn_->db(), kOpsPerCall, &StopCheckStep::Progress, this);
    }
    ~StopCheckStep() { sqlite3_progress_handler(conn_->db(), 0, nullptr, nullptr); }
    StopCheckStep(const StopCheckStep&) = delete;
    StopCheckStep& operator=(const StopCheckStep&) = delete;

private:
    static constexpr int kOpsPerCall = 10000;
    static int Progress(void* p) {
        StopCheckStep& s = *static_cast<StopCheckStep*>(p);
        ++s.conn_->inStepCheck;
        const int stop = s.run_.stop();
        --s.conn_->inStepCheck;
        return stop != 0 ? 1 : 0;
    }
    SqliteConn* conn_;
    TypedRun& run_;
};

}  // namespace

bool SqliteStmt::stoppableStep(LockUse use) {
    int rc = 0;
    int stopped = 0;
    {
        TypedRun run{TypedRun::StopOnly{}};
        // A stop already asked for (Esc during the read before) ends it before it starts.
        if (const int stop = run.stop()) {
            conn_->scope = nullptr;
            Fail(stop);
        }
        StopCheckStep check(conn_, run);
        rc = sqlite3_step(st_);
        stopped = run.stopped();
    }
    conn_->scope = nullptr;
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    sqlite3_reset(st_);
    if (stopped) Fail(stopped);
    ThrowSqlite(conn_, rc, &scope_, use, sql_);
}

// The bounds of a typed step kept over the steps after it while its statement's steps are held
// (holdSteps), made again every kSteps steps: the heap the engine may take shrinks as the run keeps rows.
class HeldBounds {
public:
    HeldBounds(SqliteConn* conn, TypedRun* run) : run_(run), bounds_(conn, run) {}
    // Whether these serve one more step of `run`.
    bool serve(TypedRun* run) { return run == run_ && ++steps_ < kSteps; }

private:
    static constexpr int kSteps = 1024;
    TypedRun* run_;
    TypedStep bounds_;
    int steps_ = 0;
};

void SqliteStmt::holdSteps(bool on) {
    holding_ = on;
    if (!on) held_.reset();
}

bool SqliteStmt::typedStep(LockUse use) {
    int rc = SQLITE_INTERRUPT;
    int stopped = 0;
    {
        // A typed step counts against the run of its statement (one of its own when none lives).
        std::optional<TypedRun> own;
        if (!TypedRun::Current()) own.emplace();
        TypedRun* run = TypedRun::Current();
        std::optional<TypedStep> bounds;
        if (holding_ && !own) {
            if (!held_ || !held_->serve(run)) {
                held_.reset();  // what it put back first
                held_ = std::make_unique<HeldBounds>(conn_, run);
            }
        } else {
            held_.reset();
            bounds.emplace(conn_, run);
        }
        // Asked before the step as well (when its turn has come): a stop already asked for (Esc, the time
        // gone) ends a step too short to reach the progress handler.
        stopped = run->stop();
        if (!stopped) {
            rc = sqlite3_step(st_);
            stopped = run->stopped();
        }
        if (rc != SQLITE_ROW) held_.reset();
    }
    conn_->scope = nullptr;
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    sqlite3_reset(st_);
    // Interrupted by the progress handler, or failed by a function that met the same stop.
    if (stopped) Fail(stopped);
    if ((rc & 0xFF) == SQLITE_TOOBIG) Fail(err::kQueryTooLarge);
    // Out of memory inside a typed step: past the heap its run's bound left it, or a value that could
    // not be made.
    if ((rc & 0xFF) == SQLITE_NOMEM) Fail(err::kQueryTooManyRows);
    ThrowSqlite(conn_, rc, &scope_, use, sql_);
}

void SqliteStmt::reset() {
    sqlite3_reset(st_);
    sqlite3_clear_bindings(st_);
}

int SqliteStmt::columnCount() const { return sqlite3_column_count(st_); }
int64_t SqliteStmt::columnInt(int i) const { return sqlite3_column_int64(st_, i); }
bool SqliteStmt::columnIsNull(int i) const { return sqlite3_column_type(st_, i) == SQLITE_NULL; }
std::string SqliteStmt::columnText(int i) const {
    const unsigned char* p = sqlite3_column_text(st_, i);
    return p ? std::string(reinterpret_cast<const char*>(p), sqlite3_column_bytes(st_, i)) : std::string();
}
int64_t SqliteStmt::columnBytes(int i) const {
    const int t = sqlite3_column_type(st_, i);
    return t == SQLITE_TEXT || t == SQLITE_BLOB ? sqlite3_column_bytes(st_, i) : 0;
}
Variant SqliteStmt::column(int i, std::optional<FieldType> as) const { return ReadValue(st_, i, as); }
void SqliteStmt::columnsInto(const std::vector<std::optional<FieldType>>& types, std::vector<Variant>& out) const {
    for (size_t i = 0; i < out.size(); ++i) out[i] = ReadValue(st_, static_cast<int>(i), types[i]);
}

Variant SqliteStmt::columnStored(int i, std::optional<FieldType>) const {
    switch (sqlite3_column_type(st_, i)) {
        case SQLITE_NULL: return Variant();
        case SQLITE_INTEGER: return Variant::Integral(VarKind::Long, sqlite3_column_int64(st_, i));
        case SQLITE_FLOAT: return Variant(sqlite3_column_double(st_, i));
        case SQLITE_TEXT: {
            const unsigned char* p = sqlite3_column_text(st_, i);
            return Variant(std::string(reinterpret_cast<const char*>(p), size_t(sqlite3_column_bytes(st_, i))));
        }
        default: {
            const char* p = static_cast<const char*>(sqlite3_column_blob(st_, i));
            return Variant(Bytes{std::string(p ? p : "", size_t(sqlite3_column_bytes(st_, i)))});
        }
    }
}

void SqliteStmt::rewind() { sqlite3_reset(st_); }
bool SqliteStmt::readOnly() const { return sqlite3_stmt_readonly(st_) != 0; }
Stmt::Origin SqliteStmt::origin(int i) const {
    auto text = [](const char* p) { return p ? std::string(p) : std::string(); };
    Origin o;
    o.name = text(sqlite3_column_name(st_, i));
    const char* table = sqlite3_column_table_name(st_, i);
    const char* schema = sqlite3_column_database_name(st_, i);
    const char* column = sqlite3_column_origin_name(st_, i);
    if (table && schema && column) {
        o.table = table;
        o.schema = schema;
        o.column = column;
    }
    return o;
}

// ---- connection ----------------------------------------------------------------------------------------

namespace {

int BusyWait(void* p, int count) {
    auto* c = static_cast<Conn*>(p);
    const auto deadline = c->waitDeadline();
    auto now = std::chrono::steady_clock::now();
    if (now >= deadline || c->interrupted) return 0;
    // Short sleeps first (a commit takes a millisecond or two), then up to 5 ms, with jitter so that
    // stations waiting on each other do not retry in step.
    thread_local std::minstd_rand rng(static_cast<unsigned>(::getpid()) ^ static_cast<unsigned>(count));
    int base = std::min(100 + count * 100, 5000);
    auto wait = std::chrono::microseconds(base / 2 + static_cast<int>(rng() % (base / 2 + 1)));
    auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - now);
    std::this_thread::sleep_for(std::min(wait, left));
    return 1;
}

int Decide(Scope* s, int action, const char* a1, const char* a2, const char* dbName, const char* inner) {
    std::string_view schema = dbName ? dbName : "";
    if (s->mode == Scope::Mode::Internal) {
        if (action == SQLITE_READ && a1) s->read.insert(a1);
        return SQLITE_OK;
    }
    if (inner) return SQLITE_OK;  // statements of the store's own triggers
    auto deny = [&](int number, std::string_view name) {
        if (!s->denied) {
            s->denied = number;
            s->deniedName = std::string(name);
        }
        return SQLITE_DENY;
    };
    auto tableOk = [&](const char* table) {
        if (!table) return false;
        // A table read for no column (count(*)) comes without its schema; names are unique per connection.
        if (dbName && !IEquals(schema, s->schema)) return false;
        if (IsHiddenTable(table)) return false;
        return !s->tables || s->tables->count(table) > 0;
    };
    switch (action) {
        case SQLITE_READ:
            if (!tableOk(a1)) return deny(err::kUnknownTable, a1 ? a1 : "");
            s->read.insert(a1);
            return SQLITE_OK;
        case SQLITE_INSERT:
        case SQLITE_UPDATE:
        case SQLITE_DELETE:
            if (s->allowDdl && a1 && IEquals(std::string_view(a1).substr(0, 7), "sqlite_") && IEquals(schema, s->schema))
                return SQLITE_OK;
            if (s->readOnly) return deny(err::kReadOnly, a1 ? a1 : "");
            if (!tableOk(a1)) return deny(err::kUnknownTable, a1 ? a1 : "");
            s->written.insert(a1);
            return SQLITE_OK;
        case SQLITE_SELECT:
        case SQLITE_FUNCTION:
        case SQLITE_RECURSIVE:
            return SQLITE_OK;
        case SQLITE_CREATE_TABLE:
        case SQLITE_CREATE_INDEX:
        case SQLITE_DROP_TABLE:
        case SQLITE_DROP_INDEX:
            if (s->allowDdl && !s->readOnly && IEquals(schema, s->schema)) {
                s->ddl = true;
                return SQLITE_OK;
            }
            return deny(err::kReadOnly, a1 ? a1 : "");
        default:
            (void)a2;
            return deny(err::kInvalidSqlStatement, "");
    }
}

// SQLite's authorizer. No exception crosses SQLite's C code: memory run out while the statement's scope is
// noted denies the statement, and the prepare or step that asked raises it again (ThrowSqlite).
int Authorize(void* p, int action, const char* a1, const char* a2, const char* dbName, const char* inner) {
    Scope* s = static_cast<Conn*>(p)->scope;
    if (!s) return SQLITE_OK;
    try {
        return Decide(s, action, a1, a2, dbName, inner);
    } catch (const std::bad_alloc&) {
        s->outOfMemory = true;
        return SQLITE_DENY;
    }
}

}  // namespace

void ConfigureLibrary() {
    static std::once_flag once;
    std::call_once(once, [] {
        // A statement that may stop halfway inside a transaction (a row with checks and a trigger) keeps
        // the pages it changes in a statement journal; past SQLite's 64 KiB the journal goes to a file of
        // its own, written page by page at every such statement. A product's row (its table, its indexes and
        // the trigger's work) takes about 70 KiB: up to 1 MiB stays in memory. It takes
        // effect only before SQLite's first use in the process, which the layer's first open is.
        sqlite3_config(SQLITE_CONFIG_STMTJRNL_SPILL, 1 << 20);
    });
}

void ConfigureConnection(sqlite3* db) {
    sqlite3_extended_result_codes(db, 1);
    RawExec(db, "PRAGMA recursive_triggers=OFF");
    RegisterFunctions(db);
}

SqliteConn::SqliteConn(const std::string& path) : Conn(path) {
    // Read before the open: a file put in the path's place meanwhile makes the connection one that is
    // not reused, never one that is reused on the wrong file.
    struct stat sb;
    if (::stat(path.c_str(), &sb) == 0) {
        identified_ = true;
        dev_ = sb.st_dev;
        ino_ = sb.st_ino;
    }
    UseStoreFileModes();
    int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
        Fail(rc == SQLITE_CANTOPEN ? err::kOutOfHandles : err::kDatabaseDamaged, path);
    }
    // The destructor does not run for a constructor that throws: the handle (and its file) is closed here.
    try {
        sqlite3_busy_handler(db_, &BusyWait, static_cast<Conn*>(this));
        sqlite3_set_authorizer(db_, &Authorize, static_cast<Conn*>(this));
        ConfigureConnection(db_);
        exec("PRAGMA main.journal_mode=DELETE", LockUse::Read);
        exec("PRAGMA main.synchronous=FULL", LockUse::Read);
        File f;
        f.path = path;
        f.schema = "main";
        f.tables = tableNames("main");
        files_[path] = f;
    } catch (...) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw;
    }
}

const std::string& SqliteConn::fileOf(std::string_view schema) const {
    for (const auto& [path, f] : files_)
        if (IEquals(f.schema, schema)) return f.path;
    return path_;
}

NameSet SqliteConn::tableNames(const std::string& schema) {
    NameSet out;
    std::string sql = "SELECT name FROM " + schema + ".sqlite_master WHERE type='table'";
    setDeadline(StatementWait());
    int rc = SQLITE_OK;
    {
        const ScopeSaved saved(scope);
        OwnStatement st;
        rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, st.out(), nullptr);
        if (rc == SQLITE_OK) {
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                std::string name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
                if (!IsHiddenTable(name)) out.insert(name);
            }
        }
    }
    if (rc != SQLITE_DONE) ThrowSqlite(this, rc, nullptr, LockUse::Read, path_);
    return out;
}

SqliteConn::~SqliteConn() {
    forgetStatements();
    for (auto& [schema, st] : versionStmts_) sqlite3_finalize(st);
    for (sqlite3_stmt* st : {begin_, commit_, rollback_}) sqlite3_finalize(st);
    sqlite3_set_authorizer(db_, nullptr, nullptr);
    if (counted) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        SyncTransactionCount(*this);
    }
    sqlite3_close_v2(db_);
}


void SqliteConn::begin() {
    static std::atomic<uint64_t> begun{0};
    writing_ = 0;
    if (!bulk_.empty()) endBulk(false);  // left by a transaction the engine rolled back by itself
    execKept(begin_, "BEGIN IMMEDIATE", LockUse::Begin);
    writing_ = ++begun;
}

namespace {

// The bytes of a file SQLite keeps beside a database (a journal, a super-journal) from `offset`, at most
// `n`; read without following a link and without waiting on what is not a plain file. These are the
// engine's own files, read as the engine reads them, not files of the suite's. False when it cannot be
// read.
bool ReadEngineFile(const std::string& path, int64_t offset, size_t n, std::string& out, int64_t* length = nullptr) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok && length) *length = st.st_size;
    if (ok && offset < 0) offset += st.st_size;
    if (ok && offset < 0) ok = false;
    if (ok) {
        out.assign(n, '\0');
        const ssize_t got = ::pread(fd, out.data(), n, offset);
        ok = got >= 0;
        if (ok) out.resize(static_cast<size_t>(got));
    }
    ::close(fd);
    return ok;
}

uint32_t BigEndian32(const std::string& b, size_t at) {
    return (uint32_t(uint8_t(b[at])) << 24) | (uint32_t(uint8_t(b[at + 1])) << 16) |
           (uint32_t(uint8_t(b[at + 2])) << 8) | uint32_t(uint8_t(b[at + 3]));
}

// Whether a journal names `super` as its super-journal: the name SQLite writes at a journal's end (the
// name, its length, its checksum and the journal's magic). True also when the journal is there but cannot
// be read: it may name it.
bool JournalNames(const std::string& journal, const std::string& super) {
    std::string tail;
    int64_t length = 0;
    if (!ReadEngineFile(journal, -16, 16, tail, &length)) return ::access(journal.c_str(), F_OK) == 0;
    static const unsigned char kMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
    if (tail.size() != 16 || std::memcmp(tail.data() + 8, kMagic, 8) != 0) return false;
    const uint32_t len = BigEndian32(tail, 0), sum = BigEndian32(tail, 4);
    if (len == 0 || len != super.size() || int64_t(len) > length - 16) return false;
    std::string name;
    if (!ReadEngineFile(journal, length - 16 - len, len, name)) return true;
    uint32_t check = 0;
    for (const char c : name) check += uint8_t(c);
    return check == sum && name == super;
}

}  // namespace

void SqliteConn::clearLeftSuperJournals() noexcept {
    try {
        if (inTransaction()) return;
        const char* main = sqlite3_db_filename(db_, "main");
        if (!main || !*main) return;
        const std::string file = main;
        const size_t cut = file.find_last_of('/');
        if (cut == std::string::npos) return;
        const std::string folder = file.substr(0, cut == 0 ? 1 : cut);
        const std::string prefix = file.substr(cut + 1) + "-mj";
        std::vector<std::string> left;
        if (DIR* d = ::opendir(folder.c_str())) {
            while (const dirent* e = ::readdir(d))
                if (std::strncmp(e->d_name, prefix.c_str(), prefix.size()) == 0) left.push_back(e->d_name);
            ::closedir(d);
        }
        if (left.empty()) return;
        // The store's write lock: a commit of another station that is making its super-journal holds it.
        setDeadline(StatementWait());
        if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return;
        for (const std::string& name : left) {
            const std::string super = (folder == "/" ? std::string() : folder) + "/" + name;
            std::string listed;
            int64_t length = 0;
            if (!ReadEngineFile(super, 0, 1 << 16, listed, &length) || length > (1 << 16)) continue;
            bool named = false;
            for (size_t at = 0; at < listed.size() && !named;) {
                const size_t end = listed.find('\0', at);
                const std::string journal = listed.substr(at, end == std::string::npos ? std::string::npos : end - at);
                if (!journal.empty()) named = JournalNames(journal, super);
                if (end == std::string::npos) break;
                at = end + 1;
            }
            if (!named) ::unlink(super.c_str());
        }
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    } catch (...) {
    }
}

void SqliteConn::execKept(sqlite3_stmt*& st, const char* sql, LockUse use) {
    if (use != LockUse::Read) FinishKeyReads();
    mayUse();
    setDeadline(use == LockUse::Begin ? BeginWait() : StatementWait());
    Scope* saved = scope;
    scope = nullptr;
    int rc = st ? SQLITE_OK : sqlite3_prepare_v2(db_, sql, -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(st);
        sqlite3_reset(st);
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    scope = saved;
    if (rc != SQLITE_OK) ThrowSqlite(this, rc, nullptr, use, sql);
}

void SqliteConn::exec(const std::string& sql, LockUse use, std::chrono::milliseconds bound) {
    if (use != LockUse::Read) FinishKeyReads();
    mayUse();
    setDeadline(bound.count() ? bound : (use == LockUse::Begin ? BeginWait() : StatementWait()));
    Scope* saved = scope;
    scope = nullptr;
    char* msg = nullptr;
    int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &msg);
    sqlite3_free(msg);
    scope = saved;
    if (rc != SQLITE_OK) ThrowSqlite(this, rc, nullptr, use, sql);
}

std::string SqliteConn::acquire(const std::string& path) {
    auto it = files_.find(path);
    if (it != files_.end()) {
        ++it->second.users;
        return it->second.schema;
    }
    if (IsServerFile(path)) return {};  // a store on a server has a connection of its own
    if (inTransaction() || files_.size() >= 11) return {};
    std::string schema = "s" + std::to_string(nextSchema_++);
    {
        sqlite3_stmt* st = nullptr;
        std::string sql = "ATTACH DATABASE ?1 AS " + schema;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return {};
        sqlite3_bind_text(st, 1, path.c_str(), -1, SQLITE_TRANSIENT);
        setDeadline(StatementWait());
        int rc = sqlite3_step(st);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) return {};
    }
    File f;
    f.path = path;
    f.schema = schema;
    f.users = 1;
    try {
        exec("PRAGMA " + schema + ".journal_mode=DELETE", LockUse::Read);
        exec("PRAGMA " + schema + ".synchronous=FULL", LockUse::Read);
        f.tables = tableNames(schema);
    } catch (...) {
        exec("DETACH DATABASE " + schema, LockUse::Read);
        throw;
    }
    // Unqualified names in callers' SQL must name one table of the connection: a file whose table names
    // another attached file already uses gets a connection of its own.
    bool clash = false;
    for (auto& [p, other] : files_)
        for (auto& t : f.tables)
            if (other.tables.count(t)) clash = true;
    if (clash) {
        exec("DETACH DATABASE " + schema, LockUse::Read);
        return {};
    }
    files_[path] = std::move(f);
    return schema;
}

bool SqliteConn::sameFile() const {
    struct stat sb;
    // While this connection holds the file open its inode cannot be given to another file, so the
    // same device and inode mean the same file.
    return identified_ && ::stat(path_.c_str(), &sb) == 0 && sb.st_dev == dev_ && sb.st_ino == ino_;
}

bool SqliteConn::settle() {
    if (inTransaction() || users() != 0) return false;
    if (!bulk_.empty()) endBulk(false);
    detachUnused();
    if (files_.size() != 1) return false;
    for (sqlite3_stmt* st = sqlite3_next_stmt(db_, nullptr); st; st = sqlite3_next_stmt(db_, st))
        if (sqlite3_stmt_busy(st)) sqlite3_reset(st);
    if (!sqlite3_get_autocommit(db_)) return false;
    sqlite3_db_release_memory(db_);
    return true;
}

SqliteConn::File* SqliteConn::fileBySchema(const std::string& schema) {
    for (auto& [path, f] : files_)
        if (f.schema == schema) return &f;
    return nullptr;
}

int64_t SqliteConn::schemaVersion(const std::string& schema) {
    // Asked at every open of a database: the statement is prepared once per schema and kept.
    sqlite3_stmt*& st = versionStmts_[schema];
    setDeadline(StatementWait());
    Scope* saved = scope;
    scope = nullptr;
    int rc = SQLITE_OK;
    if (!st) rc = sqlite3_prepare_v2(db_, ("PRAGMA " + Quote(schema) + ".schema_version").c_str(), -1, &st, nullptr);
    int64_t version = -1;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            version = sqlite3_column_int64(st, 0);
            rc = SQLITE_OK;
        }
        sqlite3_reset(st);
    }
    if (rc != SQLITE_OK) {
        sqlite3_finalize(st);
        versionStmts_.erase(schema);
    }
    scope = saved;
    if (rc != SQLITE_OK) ThrowSqlite(this, rc, nullptr, LockUse::Read, fileOf(schema));
    return version;
}

void SqliteConn::dropVersionStatement(const std::string& schema) {
    auto it = versionStmts_.find(schema);
    if (it == versionStmts_.end()) return;
    sqlite3_finalize(it->second);
    versionStmts_.erase(it);
}

std::shared_ptr<const FileCatalog> SqliteConn::catalog(const std::string& schema) {
    mayUse();
    File* f = fileBySchema(schema);
    if (!f) Fail(err::kObjectInvalid);
    const int64_t version = schemaVersion(schema);
    if (f->catalog && f->version == version) return f->catalog;
    setDeadline(StatementWait());
    auto fresh = std::make_shared<const FileCatalog>(LoadCatalog(db_, schema));
    if (f->catalog) {
        // The file's tables changed since they were read: what was kept about them goes.
        forgetStatements();
        f->tables = tableNames(schema);
    }
    f->catalog = fresh;
    f->version = version;
    return fresh;
}
std::vector<std::string> SqliteConn::runBound(const std::string& sql, const std::vector<std::string>& texts) {
    setDeadline(StatementWait());
    std::vector<std::string> out;
    int rc = SQLITE_OK;
    {
        const ScopeSaved saved(scope);
        OwnStatement st;
        rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, st.out(), nullptr);
        if (rc == SQLITE_OK) {
            for (size_t i = 0; i < texts.size(); ++i)
                sqlite3_bind_text(st, int(i) + 1, texts[i].c_str(), int(texts[i].size()), SQLITE_TRANSIENT);
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                const unsigned char* v = sqlite3_column_text(st, 0);
                out.emplace_back(v ? reinterpret_cast<const char*>(v) : "");
            }
            if (rc == SQLITE_DONE) rc = SQLITE_OK;
        }
    }
    if (rc != SQLITE_OK) ThrowSqlite(this, rc, nullptr, LockUse::Write, sql);
    return out;
}

std::vector<std::string> SqliteConn::objectNames(const std::string& schema) {
    return runBound("SELECT name FROM " + Quote(schema) + ".sqlite_master");
}

void SqliteConn::makeTableCopy(const std::string& schema, const std::string& table, const std::string& copy) {
    std::shared_ptr<const FileCatalog> cat = catalog(schema);
    auto it = cat->find(table);
    if (it == cat->end()) Fail(err::kUnknownTable, table);
    TableDef def = it->second.def;
    def.name = copy;
    const std::string s = Quote(schema) + ".";
    const std::vector<std::string> order = runBound("SELECT ord FROM " + s + Quote(kTablesMeta) + " WHERE tbl = ?1", {table});
    Scope* saved = scope;
    scope = nullptr;
    try {
        CreateTable(db_, schema, it->second.database, def, order.empty() ? 0 : std::atoi(order[0].c_str()));
    } catch (...) {
        scope = saved;
        throw;
    }
    scope = saved;
    // The AutoNumber counters go on from the table's, as they would after its rows were deleted.
    if (!runBound("SELECT name FROM " + s + "sqlite_master WHERE name = 'sqlite_sequence'").empty())
        runBound("INSERT INTO " + s + "sqlite_sequence (name, seq) SELECT ?1, seq FROM " + s +
                     "sqlite_sequence WHERE name = ?2",
                 {copy, table});
}

void SqliteConn::switchTableCopy(const std::string& schema, const std::string& table, const std::string& copy,
                                 const std::string& old) {
    // Renaming a table renames it in its triggers and AutoNumber counter too; its indexes keep their
    // names, which the definitions hold.
    const std::string s = Quote(schema) + ".";
    exec("ALTER TABLE " + s + Quote(table) + " RENAME TO " + Quote(old), LockUse::Write);
    BetweenSwitchRenames();
    exec("ALTER TABLE " + s + Quote(copy) + " RENAME TO " + Quote(table), LockUse::Write);
    for (const char* meta : {kTablesMeta, kFieldsMeta, kIndexesMeta}) {
        runBound("UPDATE " + s + Quote(meta) + " SET tbl = ?1 WHERE tbl = ?2", {old, table});
        runBound("UPDATE " + s + Quote(meta) + " SET tbl = ?1 WHERE tbl = ?2", {table, copy});
    }
}

// A replaced table's pages are freed as they stand ("fast" secure delete), not each written over with
// zeros first: with zeros, SQLite journals every page it frees and writes it back whole, many times the
// work of the drop itself (a 1,000,000-row index held the store for about half a second). What the
// pages held stays in the file's free pages until SQLite uses them again; the rows a step deletes are
// still wiped on the pages it writes.
class FreeingFast {
public:
    FreeingFast(SqliteConn& c, const std::string& schema) : c_(c), pragma_("PRAGMA " + Quote(schema) + ".secure_delete") {
        const std::vector<std::string> was = c_.runBound(pragma_);
        was_ = was.empty() ? "1" : was[0];
        c_.exec(pragma_ + " = FAST", LockUse::Read);
    }
    ~FreeingFast() {
        try {
            c_.exec(pragma_ + " = " + std::to_string(std::atoi(was_.c_str())), LockUse::Read);
        } catch (const rt::RuntimeError&) {
        }
    }
    FreeingFast(const FreeingFast&) = delete;
    FreeingFast& operator=(const FreeingFast&) = delete;

private:
    SqliteConn& c_;
    std::string pragma_;
    std::string was_;
};

// A table whose rows are on at most this many pages is dropped whole in one step: about 0.25 s of the
// store's time on a machine where deleting them in steps takes seconds.
static constexpr int64_t kDropWholePages = 40000;
static std::atomic<int64_t> gDropWholePages{0};  // a test's bound in its place

}  // namespace db::detail

void db::testing::SetDropWholePages(int64_t pages) { db::detail::gDropWholePages = pages; }

namespace db::detail {

bool SqliteConn::dropAnIndex(const std::string& schema, const std::string& table) {
    const std::string s = Quote(schema) + ".";
    const std::vector<std::string> index = runBound("SELECT name FROM " + s +
                                                        "sqlite_master WHERE type = 'index' AND tbl_name = ?1 "
                                                        "COLLATE NOCASE AND sql IS NOT NULL LIMIT 1",
                                                    {table});
    if (index.empty()) return false;
    {
        FreeingFast fast(*this, schema);
        exec("DROP INDEX " + s + Quote(index[0]), LockUse::Write);
    }
    runBound("DELETE FROM " + s + Quote(kIndexesMeta) + " WHERE tbl = ?1 AND sqlname = ?2", {table, index[0]});
    return true;
}

bool SqliteConn::addIndex(const std::string& schema, const std::string& table, const IndexDef& index) {
    std::shared_ptr<const FileCatalog> cat = catalog(schema);
    auto it = cat->find(table);
    if (it == cat->end()) Fail(err::kUnknownTable, table);
    for (const IndexDef& held : it->second.def.indexes)
        if (IEquals(held.name, index.name)) return false;
    const std::vector<std::string> ord = runBound(
        "SELECT coalesce(max(ord) + 1, 0) FROM " + Quote(schema) + "." + Quote(kIndexesMeta) + " WHERE tbl = ?1", {table});
    Scope* saved = scope;
    scope = nullptr;
    try {
        CreateIndex(db_, schema, it->second.def, index, ord.empty() ? 0 : std::atoi(ord[0].c_str()));
    } catch (...) {
        scope = saved;
        throw;
    }
    scope = saved;
    return true;
}

int64_t SqliteConn::deleteSomeRows(const std::string& schema, const std::string& table, int64_t rows) {
    const std::string t = Quote(schema) + "." + Quote(table);
    FreeingFast fast(*this, schema);
    const auto freePages = [&] {
        const std::vector<std::string> n = runBound("PRAGMA " + Quote(schema) + ".freelist_count");
        return n.empty() ? int64_t(0) : int64_t(std::atoll(n[0].c_str()));
    };
    const int64_t freeBefore = freePages();
    exec("DELETE FROM " + t + " WHERE rowid IN (SELECT rowid FROM " + t + " LIMIT " + std::to_string(rows) + ")",
         LockUse::Write);
    const int64_t deleted = changes();
    if (deleted == 0) return 0;
    // The pages left, from the span of the row ids left at the pages per row these rows freed (one more
    // page than they did, so as never to guess none): few enough, and the rest goes in one drop.
    const std::vector<std::string> span = runBound("SELECT max(rowid) - min(rowid) + 1 FROM " + t, {});
    const int64_t left = span.empty() ? 0 : std::atoll(span[0].c_str());
    const int64_t freed = std::max<int64_t>(freePages() - freeBefore, 0) + 1;
    const int64_t whole = gDropWholePages.load() > 0 ? gDropWholePages.load() : kDropWholePages;
    if (left <= 0 || left * freed / deleted + freed <= whole) return 0;
    return deleted;
}

void SqliteConn::dropTable(const std::string& schema, const std::string& table) {
    const std::string s = Quote(schema) + ".";
    {
        FreeingFast fast(*this, schema);
        exec("DROP TABLE " + s + Quote(table), LockUse::Write);
    }
    for (const char* meta : {kTablesMeta, kFieldsMeta, kIndexesMeta})
        runBound("DELETE FROM " + s + Quote(meta) + " WHERE tbl = ?1", {table});
}

std::unique_ptr<Stmt> SqliteConn::prepareStatement(std::string sql, Scope scope) {
    mayUse();
    return std::make_unique<SqliteStmt>(this, std::move(sql), std::move(scope));
}

std::optional<std::string> SqliteConn::planOf(const std::string& sql) {
    mayUse();
    const std::string text = "EXPLAIN QUERY PLAN " + sql;
    OwnStatement st;
    if (sqlite3_prepare_v2(db_, text.c_str(), int(text.size()), st.out(), nullptr) != SQLITE_OK || !st)
        return std::nullopt;
    std::string plan;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const unsigned char* detail = sqlite3_column_text(st, 3);
        plan += detail ? reinterpret_cast<const char*>(detail) : "";
        plan += '\n';
    }
    if (rc != SQLITE_DONE) return std::nullopt;
    return plan;
}

void SqliteConn::release(const std::string& schema) {
    for (auto& [p, f] : files_)
        if (f.schema == schema && f.users > 0) {
            --f.users;
            break;
        }
    detachUnused();
}

void SqliteConn::detachUnused() {
    if (inTransaction()) return;
    for (auto it = files_.begin(); it != files_.end();) {
        if (it->second.users == 0 && it->second.schema != "main") {
            // Statements prepared on the schema would keep it from being detached.
            forgetSchema(it->second.schema);
            dropVersionStatement(it->second.schema);
            try {
                exec("DETACH DATABASE " + it->second.schema, LockUse::Read);
            } catch (...) {
                ++it;
                continue;
            }
            it = files_.erase(it);
        } else {
            ++it;
        }
    }
}

int SqliteConn::users() const {
    int n = 0;
    for (auto& [p, f] : files_) n += f.users;
    return n;
}

// ---- the engine ----------------------------------------------------------------------------------------

namespace {

class SqliteEngine final : public Backend {
public:
    std::shared_ptr<Conn> connect(const std::string& path) override { return std::make_shared<SqliteConn>(path); }
    void create(const std::string& path, const std::vector<std::pair<std::string, const TableDef*>>& tables) override {
        MakeSqliteFile(path, tables);
    }
};

}  // namespace

Backend& SqliteBackend() {
    static SqliteEngine engine;
    return engine;
}

}  // namespace db::detail
