// Internals of the database layer shared by its sources: the SQLite connection of a workspace, the
// statements with their authorizer scope, the lock file of a database, and the definitions kept in each
// database file. Nothing outside platform/db includes this header.
#pragma once

#include <sqlite3.h>
#include <sys/types.h>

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
};

// What a statement was doing when the store stayed locked past the bound: decides the lock number.
enum class LockUse { Read, Write, Save, Begin, Commit };

class Conn;

// One prepared statement, reset after every use so it holds no lock between calls.
class Stmt {
public:
    Stmt(Conn* conn, std::string sql, Scope scope);
    ~Stmt();
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    void bind(int index, const Variant& value, std::optional<FieldType> as = std::nullopt);
    // A caller's values for the parameters 1, 2, … each as its own kind (see BindValue).
    void bindAll(const std::vector<Variant>& values);
    void bindInt(int index, int64_t value);
    void bindText(int index, std::string_view value);
    void bindNull(int index);
    // Runs one step: true when a row is there. Errors throw with the layer's numbers.
    bool step(LockUse use = LockUse::Read);
    void reset();
    int columnCount() const;
    int64_t columnInt(int i) const;
    bool columnIsNull(int i) const;
    std::string columnText(int i) const;
    Variant column(int i, std::optional<FieldType> as) const;
    sqlite3_stmt* handle() const { return st_; }
    const Scope& scope() const { return scope_; }
    const std::string& sql() const { return sql_; }

private:
    Conn* conn_;
    std::string sql_;
    Scope scope_;
    sqlite3_stmt* st_ = nullptr;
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

// The value of a column converted to the kind its field type reads as.
Variant ReadValue(sqlite3_stmt* st, int i, std::optional<FieldType> as);
// Binds a value for a field of the given type (dates as ISO text, booleans -1/0, money as a number).
void BindValue(sqlite3_stmt* st, int index, const Variant& v, std::optional<FieldType> as);

// 3061 when a caller gives another number of values than the statement's parameters.
void CheckValueCount(int parameters, const std::vector<Variant>& values);

// Throws the layer's error for a failed SQLite call.
[[noreturn]] void ThrowSqlite(Conn* conn, int rc, const Scope* scope, LockUse use, std::string_view what = {});

// ---- definitions in a file (the types; the functions below) --------------------------------------------
struct FileTable {
    std::string database;  // the logical database it belongs to (for a standalone file: its file name)
    TableDef def;
    std::map<std::string, std::string, ILess> indexSqlNames;  // index name -> SQLite index name
};
using FileCatalog = std::map<std::string, FileTable, ILess>;

// ---- connection ----------------------------------------------------------------------------------------
// A connection outlives the databases opened on it: a workspace keeps it idle (no statement running, so
// no lock held) for the next open of the same file. What it keeps stays valid as long as the file's
// schema version does: the definitions read from each attached file, and the statements prepared on it.
class Conn {
public:
    // Opens an existing file as the connection's main schema (never creates one).
    explicit Conn(const std::string& path);
    ~Conn();
    Conn(const Conn&) = delete;
    Conn& operator=(const Conn&) = delete;

    sqlite3* db() const { return db_; }
    // Runs internal SQL with no result rows (pragmas, ATTACH, BEGIN ...), waiting up to the bound.
    void exec(const std::string& sql, LockUse use = LockUse::Write, std::chrono::milliseconds bound = {});
    // The file attached as `schema` (the connection's own file for "main" or a schema not attached).
    const std::string& fileOf(std::string_view schema) const;
    void setDeadline(std::chrono::milliseconds bound);

    // The schema that holds this file (attaching it when needed); empty when it cannot be attached here
    // (inside a transaction, too many files, or a table name that another attached file uses).
    std::string acquire(const std::string& path);
    void release(const std::string& schema);
    int users() const;
    bool inTransaction() const { return !sqlite3_get_autocommit(db_); }
    void detachUnused();

    // The main file's path, and whether that path still names the file the connection has open (a
    // compaction or a restore puts another file in its place).
    const std::string& path() const { return path_; }
    bool sameFile() const;
    // Makes an unused connection ready to wait idle: every statement reset, the pages it read let go
    // (the next use reads the file afresh), nothing attached. False when it cannot be kept.
    bool settle();

    // The definitions of the tables in an attached schema, read again only when its schema version
    // moved (which also drops the statements kept and the table sets below).
    std::shared_ptr<const FileCatalog> catalog(const std::string& schema);
    // The one set of table names that statements of a database on `schema` may use (`database`: the
    // logical database, "" for a standalone file's own tables). Statements kept with an earlier, other
    // set are dropped.
    std::shared_ptr<const NameSet> tableSet(const std::string& schema, const std::string& database, NameSet names);
    // A statement kept for its SQL text and scope (reset after every use; the least recently used go
    // beyond kKeptStatements), made by `make` when it is not kept yet.
    Stmt& kept(const std::string& key, const std::function<std::unique_ptr<Stmt>()>& make);
    void forgetStatements();
    static constexpr size_t kKeptStatements = 256;

    Scope* scope = nullptr;  // the scope of the statement being prepared or run
    bool counted = false;    // counted among the process's open transactions
    std::chrono::steady_clock::time_point deadline;

private:
    NameSet tableNames(const std::string& schema);
    struct File {
        std::string path;
        std::string schema;
        int users = 0;
        NameSet tables;
        int64_t version = -1;  // the schema version its catalog was read at
        std::shared_ptr<const FileCatalog> catalog;
    };
    File* fileBySchema(const std::string& schema);
    int64_t schemaVersion(const std::string& schema);
    void dropVersionStatement(const std::string& schema);
    void forgetSchema(const std::string& schema);
    sqlite3* db_ = nullptr;
    std::string path_;
    bool identified_ = false;  // the main file's device and inode, read before it was opened
    dev_t dev_ = 0;
    ino_t ino_ = 0;
    std::map<std::string, File> files_;  // by path
    int nextSchema_ = 1;
    struct Kept {
        std::unique_ptr<Stmt> stmt;
        std::list<std::string>::iterator use;
    };
    std::unordered_map<std::string, Kept> kept_;
    std::list<std::string> uses_;  // keys of kept statements, the most recently used first
    std::map<std::string, std::shared_ptr<const NameSet>> sets_;  // by schema + '\n' + database
    std::map<std::string, sqlite3_stmt*> versionStmts_;           // by schema, kept between opens
};

void ConfigureConnection(sqlite3* db);
void SyncTransactionCount(Conn& c);

// ---- locks ---------------------------------------------------------------------------------------------
// A lock file beside a database: byte-range advisory locks (open-file-description locks) per logical
// database and per table. Each Database handle has its own, so two handles conflict as two stations do.
class LockFile {
public:
    explicit LockFile(const std::string& path);  // opens or creates; without one (read-only folder) no locks
    ~LockFile();
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    bool valid() const { return fd_ >= 0; }
    // Non-blocking; false on a conflict with another holder.
    bool lockShared(const std::string& key);
    bool lockExclusive(const std::string& key);
    void unlock(const std::string& key);
    // True when another holder keeps the key exclusively (a deny-read open of a table elsewhere).
    bool heldExclusivelyElsewhere(const std::string& key);
    // True when another holder has the key at all (shared or exclusive).
    bool heldElsewhere(const std::string& key);

private:
    bool set(const std::string& key, short type);
    // Keeps the process's count of exclusive locks (db::InAnyDenyRead) in step with this file's.
    void noteExclusive(const std::string& key, bool held);
    int fd_ = -1;
    std::string path_;
    std::set<std::string> exclusive_;  // the keys held exclusively here
};
std::string DatabaseKey(std::string_view name);
std::string TableKey(std::string_view name);
// Process-wide record of the tables this process holds deny-read (reads of them here are not refused).
void NoteDenyRead(const std::string& lockPath, const std::string& table, int delta);
bool HeldDenyReadHere(const std::string& lockPath, const std::string& table);

// ---- definitions in a file -----------------------------------------------------------------------------
void CreateDefinitionTables(sqlite3* db, const std::string& schema);
// Creates a table with its checks, indexes and triggers and writes its definition; `fill` (when given)
// runs after the table exists and before its indexes and triggers, to copy rows in quickly.
void CreateTable(sqlite3* db, const std::string& schema, const std::string& database, const TableDef& t, int order,
                 const std::function<void()>& fill = {});
std::string Literal(std::string_view s);
// Reads the tables of a schema with their definitions; tables made by SQL without definitions get
// theirs from SQLite's declared types.
FileCatalog LoadCatalog(sqlite3* db, const std::string& schema);
// Runs SQL on a raw handle, throwing the layer's error.
void RawExec(sqlite3* db, const std::string& sql);

// The shared databases registered for this process (see create.h).
const DatabaseDef* FindShared(std::string_view fileName);
// Registered shared database that holds a table.
const DatabaseDef* SharedOfTable(std::string_view table);

// Registers the layer's own SQL functions (date conversion used by the store's triggers) and the
// translator's functions.
void RegisterFunctions(sqlite3* db);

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
