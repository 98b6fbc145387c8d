// Internals of the database layer shared by its sources: the connection of a workspace and its
// statements with their scope (what every engine behind the layer offers: backend.h), the lock file of a
// database, and the definitions kept in each database. Nothing outside platform/db includes this header.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <mutex>
#include <chrono>
#include <list>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/db/commit_doubt.h"
#include "platform/db/schema.h"
#include "platform/db/storefiles.h"
#include "platform/db/variant.h"

namespace db::detail {

// ---- names -------------------------------------------------------------------------------------------
std::string Lower(std::string_view s);
bool IEquals(std::string_view a, std::string_view b);
struct ILess {
    bool operator()(const std::string& a, const std::string& b) const;
};
using NameSet = std::set<std::string, ILess>;
// Hashing and equality of names ignoring case, looked up by any text.
struct IHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const {
        size_t h = 1469598103934665603ull;
        for (char c : s) h = (h ^ static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c)) * 1099511628211ull;
        return h;
    }
};
struct IEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};
// "name" with inner quotes doubled, for identifiers in generated SQL.
std::string Quote(std::string_view ident);

// Names of the definition tables every database file holds; hidden from callers.
inline constexpr const char* kTablesMeta = "~pos_tables";
inline constexpr const char* kFieldsMeta = "~pos_fields";
inline constexpr const char* kIndexesMeta = "~pos_indexes";
bool IsHiddenTable(std::string_view name);  // the definition tables and SQLite's own
inline constexpr const char* kStoreFile = kStoreFileName;

// ---- wait bounds ---------------------------------------------------------------------------------------
std::chrono::milliseconds StatementWait();
std::chrono::milliseconds BeginWait();

// ---- authorizer scope ----------------------------------------------------------------------------------
struct Scope {
    enum class Mode { Internal, Code, User };
    Mode mode = Mode::Internal;
    std::string schema;             // the attached schema the SQL may use
    std::shared_ptr<const NameSet> tables;  // the tables it may use (null: any table of the schema)
    bool readOnly = false;          // no writes at all (read-only database, typed record source)
    bool allowDdl = false;          // CREATE/DROP of tables and indexes (standalone files only)
    // Collected while preparing.
    NameSet read, written;
    int denied = 0;
    std::string deniedName;
    bool ddl = false;  // makes or drops tables or indexes
    bool outOfMemory = false;  // memory ran out in the authorizer, which denied the statement for it
};

// What a statement was doing when the store stayed locked past the bound: decides the lock number.
enum class LockUse { Read, Write, Save, Begin, Commit };

class Conn;

// A statement in flight asks its typed run's stop check, which lets the window's events run: what they
// start on the same connection is refused with this (3219), never run in the middle of that statement.
[[noreturn]] void FailConnectionBusy();

// One prepared statement of an engine, reset after every use so it holds no lock between calls.
class Stmt {
public:
    Stmt(std::string sql, Scope scope) : sql_(std::move(sql)), scope_(std::move(scope)) {}
    virtual ~Stmt() = default;
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    // A value for a field of the given type, or (without one) as its own kind.
    virtual void bind(int index, const Variant& value, std::optional<FieldType> as = std::nullopt) = 0;
    // A caller's values for the parameters 1, 2, … each as its own kind.
    void bindAll(const std::vector<Variant>& values);
    virtual void bindInt(int index, int64_t value) = 0;
    virtual void bindText(int index, std::string_view value) = 0;
    virtual void bindNull(int index) = 0;
    // Runs one step: true when a row is there. Errors throw with the layer's numbers.
    virtual bool step(LockUse use = LockUse::Read) = 0;
    // While on, the caller steps this statement row after row with nothing else run on its connection
    // between the steps (a read of every row's key): what the engine sets up for a step (a typed run's
    // bounds) may stay from one step to the next. Off (and at the run's end) it is put back.
    virtual void holdSteps(bool /*on*/) {}
    // Ends the run and clears the values bound; rewind() ends it and keeps them for the next run.
    virtual void reset() = 0;
    // Ends a run its caller gives up part-read (a typed read past its memory bound, or stopped): a
    // connection found lost as the run ends is thrown as such (3043), since that is what the user must
    // hear (Retry runs it again on a new connection), not why the caller gave up. Nothing else is thrown.
    virtual void endRun() {}
    virtual void rewind() = 0;
    virtual int columnCount() const = 0;
    virtual int64_t columnInt(int i) const = 0;
    virtual bool columnIsNull(int i) const = 0;
    virtual std::string columnText(int i) const = 0;
    // The bytes of a text or binary value of the current row (0 for any other kind).
    virtual int64_t columnBytes(int i) const = 0;
    virtual Variant column(int i, std::optional<FieldType> as) const = 0;
    // The columns 0 to out.size() - 1 of the current row as column() reads them (column i as types[i]),
    // each put in the place of the value there.
    virtual void columnsInto(const std::vector<std::optional<FieldType>>& types, std::vector<Variant>& out) const {
        for (size_t i = 0; i < out.size(); ++i) out[i] = column(static_cast<int>(i), types[i]);
    }
    // The value of a column as the engine holds it: bound again by its own kind (bind without a type), it
    // compares equal to the stored value, where column() may read it as something else (a text in another
    // code page, a date or a Yes/No held in another form). By default the value as its field's type reads it.
    virtual Variant columnStored(int i, std::optional<FieldType> as) const { return column(i, as); }
    // True when running it changes nothing.
    virtual bool readOnly() const = 0;
    // A result column's name and, when it is a table's column as it stands, where it comes from.
    struct Origin {
        std::string name;
        std::string table, schema, column;  // empty for a computed column
    };
    virtual Origin origin(int i) const = 0;
    const Scope& scope() const { return scope_; }
    const std::string& sql() const { return sql_; }
    // Tables whose deny-read holds elsewhere the engine checks as the next run starts, in the same round
    // trip (a store on a server); a held one gives 3262 and the statement does not run.
    std::vector<std::string> holdChecks;
    // The last deny-read check that found none of its tables held elsewhere: against which lock file's
    // count of exclusive locks, and the count then (DatabaseImpl::checkDenyRead).
    const class ExclusiveCount* clearedIn = nullptr;
    uint64_t clearedAt = 0;

protected:
    std::string sql_;
    Scope scope_;
};

// Resets a kept statement however the block that uses it ends, so that it holds no lock afterwards.
class Resetting {
public:
    explicit Resetting(Stmt& st) : st_(st) {}
    ~Resetting() { st_.reset(); }
    Resetting(const Resetting&) = delete;
    Resetting& operator=(const Resetting&) = delete;

private:
    Stmt& st_;
};

// 3061 when a caller gives another number of values than the statement's parameters.
void CheckValueCount(int parameters, const std::vector<Variant>& values);

// ---- definitions in a file (the types; the functions below) --------------------------------------------
struct FileTable {
    std::string database;  // the logical database it belongs to (for a standalone file: its file name)
    TableDef def;
    std::map<std::string, std::string, ILess> indexSqlNames;  // index name -> the engine's index name
    // Its recordsets' fields, made by the first of them (FieldList::ofTable).
    mutable std::shared_ptr<struct FieldSet> fields;
};
using FileCatalog = std::map<std::string, FileTable, ILess>;

// What a position, a count or the marks of an order were read against: the connection's own changes,
// and the store's version as the reads on the connection saw it, which another connection's commit moves
// (another station's insert or delete shifts every position after it). A stamp taken after a read is never
// newer than the rows that read gave, so a stamp that still holds vouches for them.
struct ChangeStamp {
    int64_t own = -1;
    uint64_t others = 0;
    bool operator==(const ChangeStamp&) const = default;
};

// ---- connection ----------------------------------------------------------------------------------------
// A connection of an engine to a store or a standalone file. It outlives the databases opened on it: a
// workspace keeps it idle (no statement running, so no lock held) for the next open of the same store.
// What it keeps stays valid as long as the definitions do: the definitions read from each database it
// holds, and the statements prepared on it.
class Conn {
public:
    explicit Conn(std::string path) : path_(std::move(path)) {}
    virtual ~Conn() = default;
    Conn(const Conn&) = delete;
    Conn& operator=(const Conn&) = delete;

    // A statement for the engine's SQL text with its scope (which tables it may use, whether it writes).
    virtual std::unique_ptr<Stmt> prepareStatement(std::string sql, Scope scope) = 0;
    // Runs internal SQL with no result rows, waiting up to the bound.
    virtual void exec(const std::string& sql, LockUse use = LockUse::Write, std::chrono::milliseconds bound = {}) = 0;
    // The workspace transaction: begin takes the store's write lock (waiting up to BeginWait()).
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual bool inTransaction() const = 0;
    // The row key of the row the last insert added, and the rows the last statement changed (and all
    // statements so far).
    virtual int64_t lastInsertRowid() const = 0;
    virtual int64_t changes() const = 0;
    virtual int64_t totalChanges() const = 0;
    // The version of the store holding `schema` as this connection's reads last saw it, without a
    // statement: another connection's commit moves it at the next read here. 0 where the engine cannot tell.
    virtual uint64_t versionSeen(const std::string& /*schema*/) { return 0; }
    // The same once the store is looked at as it stands now (one small read).
    virtual uint64_t versionNow(const std::string& schema) { return versionSeen(schema); }
    ChangeStamp stampSeen(const std::string& schema) { return ChangeStamp{totalChanges(), versionSeen(schema)}; }
    ChangeStamp stampNow(const std::string& schema) {
        const uint64_t v = versionNow(schema);
        return ChangeStamp{totalChanges(), v};
    }
    // The file or store that holds `schema`, for messages.
    virtual const std::string& fileOf(std::string_view schema) const = 0;
    // The schema that holds this database (taking it in when needed); empty when it cannot be taken in
    // here (inside a transaction, too many files, or a table name that another file here uses).
    virtual std::string acquire(const std::string& path) = 0;
    virtual void release(const std::string& schema) = 0;
    virtual int users() const = 0;
    virtual void detachUnused() = 0;
    // Whether the path still names the store the connection has open (a compaction or a restore puts
    // another file in its place).
    virtual bool sameFile() const = 0;
    // Makes an unused connection ready to wait idle: every statement reset, what it read let go, nothing
    // else taken in. False when it cannot be kept.
    virtual bool settle() = 0;
    // The definitions of the tables in a schema, read again only when they changed (which also drops
    // the statements kept and the table sets below).
    virtual std::shared_ptr<const FileCatalog> catalog(const std::string& schema) = 0;
    // How many rows a table-type recordset reads at once as it moves (each read is a round trip to a server).
    virtual int pageRows() const { return 1; }
    // How the engine would walk the rows of a SELECT (one line a step of its plan), without running it;
    // none where the engine does not say, or the text does not prepare.
    virtual std::optional<std::string> planOf(const std::string& /*sql*/) { return std::nullopt; }
    // A number for the workspace transaction open here while it holds the store's write lock, so that no
    // other station can change a row until it ends; 0 when there is none (or the engine does not say).
    virtual uint64_t writingTransaction() const { return 0; }
    // Whether an UPDATE may end with RETURNING and columns, its step giving the changed rows as stored.
    virtual bool updateReturnsRows() const { return false; }
    // The same for an UPDATE of a row read as it stands in the transaction that holds the store's write lock,
    // giving back the fields it wrote (Recordset's update then checks that the statement changed that row
    // alone, and reads it again whole otherwise).
    virtual bool standingUpdateReturnsRows() const { return updateReturnsRows(); }
    // What asks later about the commit of the workspace transaction open here, should its answer not come
    // (a store on a server); none on a file store, or outside a transaction.
    virtual std::optional<db::CommitDoubt> commitInDoubt() const { return std::nullopt; }
    // The mark of a commit this connection saved stays on the server (not cleared with the others): a note
    // of it kept elsewhere will ask about it.
    virtual void keepSavedMark(const std::string& /*mark*/) {}
    // Inside a transaction: the rows added to `table` until it ends are written without the per-row
    // work of the table's triggers, which is done over them as a whole at the commit (Recordset::AddInBulk).
    // An engine whose tables have no such triggers does nothing.
    virtual void addInBulk(const std::string& /*schema*/, const std::string& /*table*/) {}
    // A row added in bulk bound `value` to `column` as a field of type `type` (none: by the value's
    // kind): the engine notes a column whose stored value the triggers' work might put right.
    virtual void noteBulkValue(const std::string& /*schema*/, const std::string& /*table*/, const std::string& /*column*/,
                               const Variant& /*value*/, std::optional<FieldType> /*type*/) {}
    // and then that row is noted whole (a row added any other way leaves every field to the triggers' test).
    virtual void noteBulkRow(const std::string& /*schema*/, const std::string& /*table*/) {}
    // Whether texts compare here as SQLite's COLLATE NOCASE has them (bytes, ASCII letters without their
    // case), so that the layer may bound a search for a plain start of a text by that order.
    virtual bool comparesTextAsNoCase() const { return false; }

    // A table replaced whole (db::TableReplacement), each step inside a transaction of the caller's:
    // the names of every object of the schema (tables, indexes, triggers, functions …);
    virtual std::vector<std::string> objectNames(const std::string& schema) = 0;
    // an empty copy of `table` named `copy`: the same fields, checks, indexes and definitions, its
    // AutoNumber counters where the table's stand;
    virtual void makeTableCopy(const std::string& schema, const std::string& table, const std::string& copy) = 0;
    // the copy in the table's place, the table taking the name `old` (its objects too, where the engine
    // names them after their table);
    virtual void switchTableCopy(const std::string& schema, const std::string& table, const std::string& copy,
                                 const std::string& old) = 0;
    // one index of a table dropped with its definition, false when none is left (an engine that drops a
    // full table at once drops none): a table cleared in steps loses its indexes first, so that deleting
    // its rows does not keep them up row by row;
    virtual bool dropAnIndex(const std::string& /*schema*/, const std::string& /*table*/) { return false; }
    // An index a table lacks made with its definition, inside a transaction of the caller's: false (and
    // nothing done) when the table holds an index of that name already.
    virtual bool addIndex(const std::string& schema, const std::string& table, const IndexDef& index) = 0;
    // up to `rows` rows of a table deleted (the count deleted), or 0 once what is left is to be dropped
    // whole in one step (an engine that drops a full table at once deletes none);
    virtual int64_t deleteSomeRows(const std::string& schema, const std::string& table, int64_t rows) = 0;
    // a table dropped with its definitions.
    virtual void dropTable(const std::string& schema, const std::string& table) = 0;

    const std::string& path() const { return path_; }
    // The statement about to run may wait up to `bound` for a lock.
    void setDeadline(std::chrono::milliseconds bound);
    // The one set of table names that statements of a database on `schema` may use (`database`: the
    // logical database, "" for a standalone file's own tables). Statements kept with an earlier, other
    // set are dropped.
    std::shared_ptr<const NameSet> tableSet(const std::string& schema, const std::string& database, NameSet names);
    // A statement kept for its SQL text and scope (reset after every use; the least recently used go
    // beyond kKeptStatements), made by `make` when it is not kept yet.
    Stmt& kept(const std::string& key, const std::function<std::unique_ptr<Stmt>()>& make);
    // Moves on whenever a kept statement is let go: a statement found through kept() stays good as long
    // as it stands.
    uint64_t keptGeneration() const { return keptGeneration_; }
    // A statement lent out whole for a run that the caller's code interleaves with other statements
    // (the same text again among them): while it is lent nothing here resets or lets it go, and a second
    // run of the same text meanwhile gets one of its own. Lent statements are kept apart from the ones
    // above. `lent` is the number to give it back with.
    std::unique_ptr<Stmt> lend(const std::string& key, const std::function<std::unique_ptr<Stmt>()>& make,
                               uint64_t* lent);
    // Keeps a lent statement again (reset), unless the definitions it was prepared for went meanwhile
    // or one of the same text is kept again already.
    void giveBack(const std::string& key, std::unique_ptr<Stmt> st, uint64_t lent);
    static constexpr size_t kLendable = 32;
    void forgetStatements();
    static constexpr size_t kKeptStatements = 256;

    // The file this connection holds was found on a file system of this machine by the check of a store
    // over a network (set by the open that checked): while the connection holds the same file at its
    // path, it lies on that same file system, whose answer cannot have changed.
    bool foundLocal = false;
    Scope* scope = nullptr;  // the scope of the statement being prepared or run
    bool counted = false;    // counted among the process's open transactions
    // How long the statement under way may wait for a lock, counted from its first wait (waitDeadline).
    std::chrono::milliseconds waitBound{0};
    std::optional<std::chrono::steady_clock::time_point> deadline;
    std::chrono::steady_clock::time_point waitDeadline() {
        if (!deadline) deadline = std::chrono::steady_clock::now() + waitBound;
        return *deadline;
    }
    // Stops what runs on the connection, called from another thread than the one using it (a count taken
    // apart, given up): its statement ends as interrupted and a wait for a lock ends at once. The
    // connection is not used again.
    virtual void interrupt() { interrupted = true; }
    std::atomic<bool> interrupted{false};

protected:
    // Drops the statements and table sets of a schema.
    void forgetSchema(const std::string& schema);
    std::string path_;

private:
    struct Kept {
        std::unique_ptr<Stmt> stmt;
        std::list<std::string>::iterator use;
    };
    std::unordered_map<std::string, Kept> kept_;
    std::list<std::string> uses_;  // keys of kept statements, the most recently used first
    uint64_t keptGeneration_ = 0;
    uint64_t definitionsGeneration_ = 0;  // moves on whenever statements go for their definitions
    std::list<std::pair<std::string, std::unique_ptr<Stmt>>> lendable_;  // the most recently given back first
    std::map<std::string, std::shared_ptr<const NameSet>> sets_;  // by schema + '\n' + database
};

void SyncTransactionCount(Conn& c);
// Called by an engine's switchTableCopy between its two renames (replacement_testing.h).
void BetweenSwitchRenames();

// ---- locks ---------------------------------------------------------------------------------------------
class PgLocks;

// The count of exclusive locks in a lock file's first bytes (LockFile::exclusiveCount), with the part of
// it this process moved. A table key is taken exclusively only by a deny-read open, and one this process
// holds never refuses a read here: only the moves of other processes can make a cleared statement's
// tables held elsewhere.
class ExclusiveCount {
public:
    explicit ExclusiveCount(std::atomic<uint64_t>* shared) : shared_(shared) {}
    // This process took a key exclusively (after the lock is held).
    void moveOn();
    // How often the count moved for other processes since this one mapped it.
    uint64_t others() const;

private:
    std::atomic<uint64_t>* shared_;  // in the file's first bytes, mapped
    mutable std::mutex mutex_;       // the shared count and `own_` move and are read together
    uint64_t own_ = 0;
};

// A lock file beside a database: byte-range advisory locks (open-file-description locks) per logical
// database and per table. Each Database handle has its own, so two handles conflict as two stations do.
// Beside a store on a server (its server file) the same locks are the server's session advisory locks,
// which hold across machines: no file is made.
class LockFile {
public:
    // Opens or creates; without one (a read-only folder) no locks. A lock file the folder should take but
    // that could not be made or opened (a full disk, a failing one) takes no lock: asking for one throws
    // the reason, naming the file, rather than going on unlocked.
    explicit LockFile(const std::string& path);
    ~LockFile();
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    bool valid() const { return fd_ >= 0 || server_; }
    // Non-blocking; false on a conflict with another holder.
    bool lockShared(const std::string& key);
    bool lockExclusive(const std::string& key);
    void unlock(const std::string& key);
    // True when another holder keeps the key exclusively (a deny-read open of a table elsewhere).
    bool heldExclusivelyElsewhere(const std::string& key);
    // True when another holder has the key at all (shared or exclusive).
    bool heldElsewhere(const std::string& key);
    // The store on a server whose locks these are (null for a lock file).
    PgLocks* server() const { return server_.get(); }
    const std::string& path() const { return path_; }
    // A lock file that holds no key and is still the file at its path, so that another open beside the
    // same database can take its locks through it (its locks are the ones other holders see).
    bool spare() const { return fd_ >= 0 && !server_ && keys_.empty(); }
    bool stillAtPath() const;
    // A count kept in the lock file itself (shared by every process that has it open) that moves on each
    // time a holder takes a key exclusively: as long as the part of it other processes moved stands, no
    // table of the file became held deny-read elsewhere, so what a check of the locks found then still
    // holds. Null without one (a read-only folder, a store on a server): then every check asks the locks.
    const ExclusiveCount* exclusiveCount() const { return exclusiveCount_; }

private:
    bool set(const std::string& key, short type);
    // Keeps the process's count of exclusive locks (db::InAnyDenyRead) in step with this file's.
    void noteExclusive(const std::string& key, bool held);
    int fd_ = -1;
    int failure_ = 0;  // why the lock file could not be had, where a writable folder should give it
    ExclusiveCount* exclusiveCount_ = nullptr;  // one per file and process (never let go)
    std::string path_;
    std::set<std::string> exclusive_;  // the keys held exclusively here
    std::set<std::string> keys_;       // every key held here (a lock file's)
    dev_t dev_ = 0;                    // the lock file's device and inode, when known
    ino_t ino_ = 0;
    std::shared_ptr<PgLocks> server_;
    std::set<std::string> held_;  // the keys held on the server (let go with the object)
};
std::string DatabaseKey(std::string_view name);
std::string TableKey(std::string_view name);
// Process-wide record of the tables this process holds deny-read (reads of them here are not refused).
void NoteDenyRead(const std::string& lockPath, const std::string& table, int delta);
bool HeldDenyReadHere(const std::string& lockPath, const std::string& table);

// ---- definitions in a file -----------------------------------------------------------------------------
std::string Literal(std::string_view s);
// A field's default value as an SQL expression ("0", a quoted text, the engine's `now` or `today` for
// Now() and Date()); nothing when it has none the engine can take.
std::optional<std::string> DefaultExpression(const FieldDef& f, std::string_view now, std::string_view today);
// The shared databases registered for this process (see create.h).
const DatabaseDef* FindShared(std::string_view fileName);
// Registered shared database that holds a table.
const DatabaseDef* SharedOfTable(std::string_view table);

// ---- files ---------------------------------------------------------------------------------------------
bool IsSqliteFile(const std::string& path, bool* readable);
// The parent folder and the file name of a resolved path.
std::string Folder(const std::string& path);
std::string FileName(const std::string& path);
// Resolves a caller's path (case-insensitive, backslashes); a path that cannot be reached gives 3044.
std::string ResolveDbPath(std::string_view path);
// The store file in a folder, when there is one.
std::optional<std::string> StoreIn(const std::string& folder);

}  // namespace db::detail
