// DBEngine, Workspace and Database.
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <new>
#include <cerrno>

#include "platform/db/backend.h"
#include "platform/db/db_errors.h"
#include "platform/db/objects.h"
#include "platform/db/pg_backend.h"
#include "platform/db/query_bounds.h"
#include "platform/db/read_seam.h"
#include "platform/db/sql_bridge.h"
#include "platform/db/store_network.h"
#include "platform/db/store_ops.h"
#include "platform/db/typed_compare.h"
#include "platform/files/paths.h"

namespace db {

using namespace detail;

namespace {
std::atomic<int> gOpenTransactions{0};

}  // namespace

bool InAnyTransaction() { return gOpenTransactions.load() > 0; }

namespace detail {
// Keeps the process's count of open transactions in step with a connection after BEGIN/COMMIT/ROLLBACK
// (SQLite may end a transaction by itself when a commit fails on a full disk).
void SyncTransactionCount(Conn& c) {
    bool open = c.inTransaction();
    if (open != c.counted) {
        gOpenTransactions += open ? 1 : -1;
        c.counted = open;
    }
}
}  // namespace detail

namespace {
// Begins, commits or rolls back and keeps the count right whatever happens.
void TransactionStatement(Conn& c, void (Conn::*step)()) {
    try {
        (c.*step)();
    } catch (...) {
        SyncTransactionCount(c);
        throw;
    }
    SyncTransactionCount(c);
}
}  // namespace

void detail::FailConnectionBusy() {
    throw rt::RuntimeError(err::kInvalidOperation,
                           ErrorText(err::kInvalidOperation) + " The connection is busy with a query that is still running.");
}

// ---- workspace internals ------------------------------------------------------------------------------

std::shared_ptr<Conn> WorkspaceImpl::takeIdle(const std::string& path) {
    for (auto it = idle.begin(); it != idle.end(); ++it) {
        if ((*it)->path() != path) continue;
        std::shared_ptr<Conn> kept = std::move(*it);
        idle.erase(it);
        if (kept->sameFile()) return kept;
        break;
    }
    return BackendOf(path).connect(path);
}

std::shared_ptr<Conn> WorkspaceImpl::connection(const std::string& path, std::string* schema) {
    if (!conn) {
        conn = takeIdle(path);
        *schema = conn->acquire(path);
        return conn;
    }
    *schema = conn->acquire(path);
    if (!schema->empty()) return conn;
    auto own = takeIdle(path);
    *schema = own->acquire(path);
    return own;
}

void WorkspaceImpl::keepIdle(std::shared_ptr<Conn> done) {
    if (done->users() != 0 || done->inTransaction() || !done->settle()) return;
    idle.insert(idle.begin(), std::move(done));
    if (idle.size() > kIdleConnections) idle.pop_back();
}

const Conn* WorkspaceImpl::keptStore(const std::string& folder) const {
    // The one way a store changes under a running program is a move to a server: it puts the server
    // file beside the store file, under that very name, while it holds every database of the store, and
    // sets the store file aside before it lets go (until it has, stations are refused the folder). So a
    // store file still in place as the connection opened it, with no server file beside it, is the
    // store; a first open, or any other file there, looks through the folder, names in any case.
    auto holds = [&](const std::shared_ptr<Conn>& c) {
        return c && c->path().size() > folder.size() + 1 && c->path().compare(0, folder.size(), folder) == 0 &&
               c->path()[folder.size()] == '/' && IEquals(std::string_view(c->path()).substr(folder.size() + 1), kStoreFile);
    };
    const Conn* kept = holds(conn) ? conn.get() : nullptr;
    for (size_t i = 0; !kept && i < idle.size(); ++i)
        if (holds(idle[i])) kept = idle[i].get();
    if (!kept || !kept->sameFile()) return nullptr;
    struct stat sb;
    if (::stat((folder + "/" + kServerFileName).c_str(), &sb) == 0 || errno != ENOENT) return nullptr;
    return kept;
}

std::unique_ptr<LockFile> WorkspaceImpl::lockFile(const std::string& path) {
    for (size_t i = spareLocks.size(); i-- > 0;) {
        if (spareLocks[i]->path() != path) continue;
        std::unique_ptr<LockFile> spare = std::move(spareLocks[i]);
        spareLocks.erase(spareLocks.begin() + long(i));
        if (spare->stillAtPath()) return spare;
        // Another file took the name: none of the spares of it locks what others see.
        std::erase_if(spareLocks, [&](const std::unique_ptr<LockFile>& l) { return l->path() == path; });
        break;
    }
    return std::make_unique<LockFile>(path);
}

void WorkspaceImpl::keepSpare(std::unique_ptr<LockFile> lock) {
    if (!lock->spare()) return;
    spareLocks.push_back(std::move(lock));
    if (spareLocks.size() > kSpareLocks) spareLocks.erase(spareLocks.begin());
}

void WorkspaceImpl::dropIfIdle() {
    if (!conn || conn->users() != 0 || conn->inTransaction()) return;
    keepIdle(std::move(conn));
}

// ---- database internals --------------------------------------------------------------------------------

DatabaseImpl::~DatabaseImpl() { close(); }

void DatabaseImpl::checkOpen() const {
    if (!open) Fail(err::kObjectInvalid);
}

void DatabaseImpl::close() {
    if (!open) return;
    open = false;
    for (auto& w : recordsets)
        if (auto rs = w.lock()) rs->release();
    recordsets.clear();
    auto w = ws.lock();
    if (lock && w && lock->valid() && !lock->server()) {
        lock->unlock(dbKey);
        w->keepSpare(std::move(lock));
    }
    lock.reset();
    std::shared_ptr<Conn> done = std::move(conn);
    if (done) done->release(schema);
    if (w) {
        // A connection of its own (a file that could not be taken into the workspace's) waits idle too.
        if (done && done != w->conn && done.use_count() == 1) w->keepIdle(std::move(done));
        done.reset();
        w->dropIfIdle();
    }
}

std::unique_ptr<Stmt> DatabaseImpl::make(const std::string& sql, Scope::Mode mode, bool readOnlySource) {
    checkOpen();
    Scope scope;
    scope.mode = mode;
    scope.schema = schema;
    scope.tables = tables;
    scope.readOnly = readOnly || readOnlySource;
    scope.allowDdl = logical.empty() && mode != Scope::Mode::Internal;
    return conn->prepareStatement(sql, std::move(scope));
}

std::string DatabaseImpl::keyOf(const std::string& sql, Scope::Mode mode, bool readOnlySource) const {
    // The scope's parts that are not in the text: the mode, whether it may write, and the tables.
    return std::string(1, char('0' + int(mode))) + (readOnly || readOnlySource ? "r" : "w") + schema + '\n' + logical +
           '\n' + sql;
}

Stmt& DatabaseImpl::prepare(const std::string& sql, Scope::Mode mode, bool readOnlySource) {
    checkOpen();
    return conn->kept(keyOf(sql, mode, readOnlySource), [&] { return make(sql, mode, readOnlySource); });
}

void DatabaseImpl::checkDenyRead(Stmt& st) const {
    st.holdChecks.clear();
    if (!lock || !lock->valid()) return;
    // A table becomes held deny-read only as its holder takes the lock, which moves the lock file's count
    // on: a statement cleared at the count other processes moved, which still stands, needs no look at
    // the locks again (this process's own deny-reads are never refused here). The count is read before
    // the locks are, so that a lock taken meanwhile is looked at again next time.
    const ExclusiveCount* count = lock->exclusiveCount();
    const uint64_t now = count ? count->others() : 0;
    if (count && st.clearedIn == count && st.clearedAt == now) return;
    st.clearedIn = nullptr;
    // On a server the holds live in a session of their own: one the server ended took them with it, and
    // what another station took meanwhile is no longer this database's, nor its deny-read tables'.
    PgLocks* server = lock->server();
    if (server && server->lost(dbKey)) Fail(err::kFileInUse, name);
    auto check = [&](const std::string& t) {
        if (HeldDenyReadHere(lockPath, t)) {
            if (server && server->lost(TableKey(t))) Fail(err::kTableLocked, t, "Admin", "another station");
            return;
        }
        if (lock->server()) st.holdChecks.push_back(t);  // the server checks it with the statement
        else if (lock->heldExclusivelyElsewhere(TableKey(t))) Fail(err::kTableLocked, t, "Admin", "another station");
    };
    for (auto& t : st.scope().read) check(t);
    for (auto& t : st.scope().written) check(t);
    if (count) {
        st.clearedIn = count;
        st.clearedAt = now;
    }
}

bool DatabaseImpl::step(Stmt& st, LockUse use) {
    checkDenyRead(st);
    try {
        return st.step(use);
    } catch (...) {
        st.reset();
        throw;
    }
}

const FileTable* DatabaseImpl::findTable(std::string_view name) const {
    std::string n(name);
    if (!tables->count(n)) return nullptr;
    auto it = catalog->find(n);
    return it == catalog->end() ? nullptr : &it->second;
}

void DatabaseImpl::readCatalog() {
    catalog = conn->catalog(schema);
    NameSet own;
    if (logical.empty()) {
        for (auto& [name, t] : *catalog) own.insert(name);
    } else {
        for (const TableDef& t : FindShared(logical)->tables) own.insert(t.name);
    }
    tables = conn->tableSet(schema, logical, std::move(own));
}

// ---- Workspace -----------------------------------------------------------------------------------------

Workspace::Workspace() : impl_(std::make_shared<WorkspaceImpl>()) {}

Database Workspace::OpenDatabase(std::string_view path, bool exclusive, bool readOnly) {
    // A database of the store is no file of its own: only its folder is looked up, which spares a search of
    // the folder's entries for a name that is not there.
    std::string resolved, folder, file;
    const DatabaseDef* shared = nullptr;
    std::optional<std::string> store;
    // A connection kept here that holds the store file at its name: the folder is there (the file was
    // just found through it) and on the file system the connection's open found.
    const Conn* kept = nullptr;
    const size_t cut = path.find_last_of("/\\");
    const std::string_view leaf = cut == std::string_view::npos ? path : path.substr(cut + 1);
    if (!leaf.empty() && leaf != "." && leaf != ".." && (shared = FindShared(leaf))) {
        const std::string_view given = cut == std::string_view::npos ? std::string_view(".")
                                       : cut == 0                   ? path.substr(0, 1)
                                                                    : path.substr(0, cut);
        // A folder given as it resolves (whole, as spelled) that holds the kept store is that folder:
        // the look-up would find it as spelled.
        if (files::InResolvedForm(given)) kept = impl_->keptStore(std::string(given));
        if (kept) {
            folder = std::string(given);
        } else {
            folder = ResolveDbPath(given);
            kept = impl_->keptStore(folder);
        }
        if (kept) store = kept->path();
        else store = StoreIn(folder);
    }
    if (!store) {
        resolved = ResolveDbPath(path);
        folder = Folder(resolved);
        file = FileName(resolved);
        shared = FindShared(file);
        store = shared ? StoreIn(folder) : std::nullopt;
    }
    struct stat sb;
    if (!kept && (::stat(folder.c_str(), &sb) != 0 || !S_ISDIR(sb.st_mode))) Fail(err::kPathNotValid, path);

    auto impl = std::make_shared<DatabaseImpl>();
    impl->ws = impl_;
    impl->name = std::string(path);
    impl->exclusive = exclusive;
    impl->readOnly = readOnly;
    bool foundLocal = false;
    if (store) {
        if (!readOnly && !(kept && kept->foundLocal)) foundLocal = RefuseStoreOverNetwork(*store);
        impl->path = *store;
        impl->logical = Lower(shared->fileName);
        impl->dbKey = DatabaseKey(impl->logical);
    } else {
        if (::stat(resolved.c_str(), &sb) != 0 || S_ISDIR(sb.st_mode)) Fail(err::kFileNotFound, path);
        bool readable = false;
        if (!IsSqliteFile(resolved, &readable)) Fail(readable ? err::kDatabaseDamaged : err::kOutOfHandles, path);
        impl->path = resolved;
        impl->dbKey = DatabaseKey("~file");
    }
    impl->lockPath = impl->path + "-lock";
    impl->lock = impl_->lockFile(impl->lockPath);
    if (!(exclusive ? impl->lock->lockExclusive(impl->dbKey) : impl->lock->lockShared(impl->dbKey)))
        Fail(err::kFileInUse, path);

    impl->conn = impl_->connection(impl->path, &impl->schema);
    if (foundLocal && impl->conn->path() == impl->path) impl->conn->foundLocal = true;
    // On a server each logical database is a schema of its own.
    if (IsServerFile(impl->path)) impl->schema = PgSchemaOf(impl->logical);
    impl->open = true;
    try {
        impl->readCatalog();
    } catch (const rt::RuntimeError& e) {
        impl->close();
        if (e.number() == err::kDatabaseDamaged) Fail(err::kDatabaseDamaged, path);
        throw;
    } catch (...) {
        // Memory run out reading its tables: the database is let go (its connection, its lock) all the same.
        impl->close();
        throw;
    }
    return Database(impl);
}

void Workspace::BeginTrans() {
    // The transaction takes the store's write lock now or not at all: with no database open there is
    // nothing to lock, and a BEGIN put off to the first open could fail there and leave the caller's
    // writes outside any transaction.
    if (!impl_->conn)
        throw rt::RuntimeError(err::kInvalidOperation,
                               ErrorText(err::kInvalidOperation) + " No database is open in this workspace: open "
                               "the databases first, then begin the transaction.");
    if (impl_->conn->inTransaction()) Fail(err::kTooManyTransactions);
    TransactionStatement(*impl_->conn, &Conn::begin);
}

void Workspace::CommitTrans(const seam::Site& site) {
    seam::Committing(site);
    if (!impl_->conn || !impl_->conn->inTransaction()) Fail(err::kCommitWithoutBegin);
    TransactionStatement(*impl_->conn, &Conn::commit);
    // Saved: memory run out in the clean-up after it never reports the commit as failed (a file left
    // attached, a connection left in use, goes at the next clean-up).
    try {
        impl_->conn->detachUnused();
        impl_->dropIfIdle();
    } catch (const std::bad_alloc&) {
    }
}

void Workspace::Rollback() {
    if (!impl_->conn || !impl_->conn->inTransaction()) Fail(err::kCommitWithoutBegin);
    TransactionStatement(*impl_->conn, &Conn::rollback);
    impl_->conn->detachUnused();
    impl_->dropIfIdle();
}

bool Workspace::InTransaction() const {
    if (!impl_->conn) return false;
    // A transaction the engine ended by itself (a full disk) is counted as ended here too.
    SyncTransactionCount(*impl_->conn);
    return impl_->conn->inTransaction();
}

void Workspace::KeepCommitMark(const CommitDoubt& saved) {
    if (saved.empty()) return;
    if (impl_->conn) impl_->conn->keepSavedMark(saved.mark);
    for (const std::shared_ptr<Conn>& c : impl_->idle) c->keepSavedMark(saved.mark);
}

std::optional<CommitDoubt> Workspace::CommitInDoubt() const {
    if (!impl_->conn || !impl_->conn->inTransaction()) return std::nullopt;
    return impl_->conn->commitInDoubt();
}

void Workspace::CompactDatabase(std::string_view database) {
    FinishKeyReads();  // (a compaction writes the store: the thread's key reads end first)
    detail::Compact(database);
}

void Workspace::RepairDatabase(std::string_view path) { detail::Repair(path); }

void Workspace::CopyDatabase(std::string_view source, std::string_view destination, const CopyOptions& options) {
    detail::CopyOut(source, destination, false, options.storeFile);
}

void Workspace::CopyDatabase(const Database& held, std::string_view destination) {
    const detail::DatabaseImpl& d = held.impl();
    d.checkOpen();
    // Only a hold that keeps everyone else out lets the copy go without a shared lock of its own.
    if (!d.exclusive || d.letOthersIn) Fail(err::kFileInUse, d.name);
    detail::CopyOut(d.name, destination, true);
}

Workspace DBEngine::Workspaces(int index) {
    if (index != 0) Fail(err::kItemNotFound);
    static Workspace ws;
    return ws;
}

void DBEngine::Idle(int) {}

void testing::ForgetIdleConnections() {
    WorkspaceImpl& w = *DBEngine::Workspaces(0).impl_;
    if (w.conn && (w.conn->users() != 0 || w.conn->inTransaction())) return;
    w.conn.reset();
    w.idle.clear();
    w.spareLocks.clear();
}

// ---- Database ------------------------------------------------------------------------------------------

DatabaseImpl& Database::impl() const {
    if (!impl_) Fail(err::kObjectInvalid);
    impl_->checkOpen();
    return *impl_;
}

std::string Database::Name() const { return impl().name; }
bool Database::isShared() const { return !impl().logical.empty(); }
bool Database::isOpen() const { return impl_ && impl_->open; }

void Database::Close() {
    if (impl_) impl_->close();
}

void Database::LetOthersIn() {
    DatabaseImpl& d = impl();
    d.checkOpen();
    if (!d.exclusive || d.letOthersIn) return;
    // Shared in place of exclusive: a lock changed in one step, never let go between.
    if (!d.lock->lockShared(d.dbKey)) Fail(err::kFileInUse, d.name);
    d.letOthersIn = true;
}

void Database::KeepOthersOut() {
    DatabaseImpl& d = impl();
    d.checkOpen();
    if (!d.exclusive || !d.letOthersIn) return;
    if (!d.lock->lockExclusive(d.dbKey)) Fail(err::kFileInUse, d.name);
    d.letOthersIn = false;
}

bool Database::HeldExclusively() const { return isOpen() && impl_->exclusive && !impl_->letOthersIn; }

int64_t Database::RecordsAffected() const { return impl().recordsAffected; }

std::vector<db::TableDef> Database::TableDefs() const {
    std::vector<db::TableDef> out;
    DatabaseImpl& d = impl();
    for (auto& [name, t] : *d.catalog)
        if (d.tables->count(name)) out.push_back(t.def);
    return out;
}

db::TableDef Database::TableDef(std::string_view name) const {
    const FileTable* t = impl().findTable(name);
    if (!t) Fail(err::kItemNotFound);
    return t->def;
}

bool Database::AddIndex(std::string_view table, const db::IndexDef& index) {
    DatabaseImpl& d = impl();
    const FileTable* t = d.findTable(table);
    if (!t) Fail(err::kUnknownTable, std::string(table));
    if (d.readOnly) Fail(err::kReadOnly);
    Conn& c = *d.conn;
    if (c.inTransaction()) Fail(err::kTooManyTransactions);
    const std::string name = t->def.name;
    bool made = false;
    try {
        c.begin();
        SyncTransactionCount(c);
        made = c.addIndex(d.schema, name, index);
        c.commit();
    } catch (...) {
        try {
            if (c.inTransaction()) c.rollback();
        } catch (const rt::RuntimeError&) {
        }
        SyncTransactionCount(c);
        throw;
    }
    SyncTransactionCount(c);
    if (made) d.readCatalog();
    return made;
}

namespace {

bool StartsWithWord(std::string_view sql, std::string_view word) {
    size_t i = 0;
    while (i < sql.size() && (sql[i] == ' ' || sql[i] == '\t' || sql[i] == '\r' || sql[i] == '\n' || sql[i] == '(')) ++i;
    return IEquals(sql.substr(i, word.size()), word) &&
           (i + word.size() == sql.size() || !std::isalnum(static_cast<unsigned char>(sql[i + word.size()])));
}

std::string Unbracket(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    if (s.size() >= 2 && s.front() == '[' && s.back() == ']') s = s.substr(1, s.size() - 2);
    return std::string(s);
}

}  // namespace

void Database::Execute(std::string_view sql, const std::vector<Variant>& values, int options, const seam::Site& site) {
    DatabaseImpl& d = impl();
    seam::Written(seam::Write::Execute, site, d.conn && d.conn->inTransaction());
    bool user = options & dbTypedByUser;
    if (user) CheckTypedStatementLength(sql);
    if (user) CheckTypedComparisons(sql, TableDefs());
    int parameters = 0;
    std::string translated = ToSqlite(sql, parameters);
    CheckValueCount(parameters, values);
    bool ddl = false;
    {
        Stmt& st = d.prepare(translated, user ? Scope::Mode::User : Scope::Mode::Code, false);
        Resetting done(st);
        if (st.readOnly()) Fail(3065);
        st.bindAll(values);
        d.checkDenyRead(st);
        const int64_t before = d.conn->totalChanges();
        st.step(LockUse::Write);
        d.recordsAffected = d.conn->totalChanges() - before;
        ddl = st.scope().ddl;
    }
    // A statement that made or dropped a table changes what the database holds.
    if (ddl) {
        d.readCatalog();
        // Recordsets of a table that went are closed; the others keep the definitions they opened with.
        for (auto& w : d.recordsets)
            if (auto rs = w.lock(); rs && !rs->table.empty() && !d.findTable(rs->table)) rs->release();
    }
}

Recordset Database::OpenRecordset(std::string_view source, const std::vector<Variant>& values, int type, int options) {
    DatabaseImpl& d = impl();
    auto rs = std::make_shared<RecordsetImpl>();
    rs->db = impl_;
    rs->options = options;
    rs->source = std::string(source);
    std::string name = Unbracket(source);
    const FileTable* t = d.findTable(name);
    bool user = options & dbTypedByUser;
    if (user) CheckTypedStatementLength(source);
    if (user) CheckTypedComparisons(source, TableDefs());
    if (t && !user) {
        CheckValueCount(0, values);
        rs->type = type == -1 ? dbOpenTable : type;
        rs->openTable(*t);
    } else {
        if (!StartsWithWord(source, "SELECT") && !StartsWithWord(source, "TRANSFORM") &&
            !StartsWithWord(source, "WITH") && !StartsWithWord(source, "PARAMETERS")) {
            if (user && t) {
                rs->sqliteSql = "SELECT * FROM " + Quote(t->def.name);
            } else {
                Fail(err::kUnknownTable, name);
            }
        }
        if (type == dbOpenTable) Fail(err::kInvalidOperation);
        rs->type = user ? (type == dbOpenDynaset ? dbOpenDynaset : dbOpenSnapshot) : (type == -1 ? dbOpenDynaset : type);
        if (rs->type == dbOpenForwardOnly) rs->type = dbOpenSnapshot;
        int parameters = 0;
        if (rs->sqliteSql.empty()) rs->sqliteSql = ToSqlite(source, parameters);
        CheckValueCount(parameters, values);
        rs->values = values;
        try {
            rs->openQuery(user);
        } catch (const rt::RuntimeError& e) {
            // The rows read past the memory bound go back to the system now, not when the program ends.
            if (e.number() == err::kQueryTooManyRows) {
                rs.reset();
                ::malloc_trim(0);
            }
            throw;
        } catch (const std::bad_alloc&) {
            // Memory run out is told as such (the door's box), never as the bound of rows: the rows read so far
            // go back to the system first.
            rs.reset();
            ::malloc_trim(0);
            throw;
        }
    }
    d.recordsets.erase(std::remove_if(d.recordsets.begin(), d.recordsets.end(),
                                      [](const std::weak_ptr<RecordsetImpl>& w) { return w.expired(); }),
                       d.recordsets.end());
    d.recordsets.push_back(rs);
    return Recordset(rs);
}

}  // namespace db

namespace db::seam {

namespace {
std::atomic<WriteWatcher> g_writeWatcher{nullptr};
std::atomic<ReadWatcher> g_readWatcher{nullptr};
std::atomic<CommitWatcher> g_commitWatcher{nullptr};
}  // namespace

CommitWatcher SetCommitWatcher(CommitWatcher watcher) { return g_commitWatcher.exchange(watcher); }

void Committing(const Site& site, bool commits) {
    if (CommitWatcher w = g_commitWatcher.load()) w(site, commits);
}

WriteWatcher SetWriteWatcher(WriteWatcher watcher) { return g_writeWatcher.exchange(watcher); }

ReadWatcher SetReadWatcher(ReadWatcher watcher) { return g_readWatcher.exchange(watcher); }

ReadWatcher CurrentReadWatcher() { return g_readWatcher.load(std::memory_order_relaxed); }

void Written(Write kind, const Site& site, bool inTransaction) {
    if (WriteWatcher w = g_writeWatcher.load()) {
        Site told = site;
        told.inTransaction = inTransaction;
        w(kind, told);
    }
}

}  // namespace db::seam
