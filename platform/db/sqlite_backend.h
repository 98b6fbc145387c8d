// SQLite behind the layer (internal): the connection and statements of a SQLite store or file, the
// definitions tables every such file holds, and SQLite's errors as the layer's numbers.
#pragma once

#include <sqlite3.h>
#include <sys/types.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/db/backend.h"
#include "platform/db/internal.h"

namespace db::detail {

class SqliteConn;
class HeldBounds;

// A statement of SQLite's own that the layer prepares for one read, finalized on every way out of its
// scope (memory run out while its rows are copied included): a statement left unfinalized keeps its
// connection, and so the store's file, from closing.
class OwnStatement {
public:
    OwnStatement() = default;
    ~OwnStatement() { sqlite3_finalize(st_); }
    OwnStatement(const OwnStatement&) = delete;
    OwnStatement& operator=(const OwnStatement&) = delete;
    sqlite3_stmt** out() { return &st_; }
    operator sqlite3_stmt*() const { return st_; }

private:
    sqlite3_stmt* st_ = nullptr;
};

// Puts a connection's statement scope back as it was on every way out.
class ScopeSaved {
public:
    explicit ScopeSaved(Scope*& scope) : scope_(scope), saved_(scope) { scope = nullptr; }
    ~ScopeSaved() { scope_ = saved_; }
    ScopeSaved(const ScopeSaved&) = delete;
    ScopeSaved& operator=(const ScopeSaved&) = delete;

private:
    Scope*& scope_;
    Scope* saved_;
};

class SqliteStmt final : public Stmt {
public:
    SqliteStmt(SqliteConn* conn, std::string sql, Scope scope);
    ~SqliteStmt() override;

    void bind(int index, const Variant& value, std::optional<FieldType> as = std::nullopt) override;
    void bindInt(int index, int64_t value) override;
    void bindText(int index, std::string_view value) override;
    void bindNull(int index) override;
    bool step(LockUse use = LockUse::Read) override;
    void holdSteps(bool on) override;
    void reset() override;
    void rewind() override;
    int columnCount() const override;
    int64_t columnInt(int i) const override;
    bool columnIsNull(int i) const override;
    std::string columnText(int i) const override;
    int64_t columnBytes(int i) const override;
    Variant column(int i, std::optional<FieldType> as) const override;
    void columnsInto(const std::vector<std::optional<FieldType>>& types, std::vector<Variant>& out) const override;
    // The value in its storage class, a text as its bytes.
    Variant columnStored(int i, std::optional<FieldType> as) const override;
    bool readOnly() const override;
    Origin origin(int i) const override;

private:
    // A step of a statement typed by a user, under its run's bounds.
    bool typedStep(LockUse use);
    // A step of a read of the code while a StoppableRead lives: the stop check alone ends it.
    bool stoppableStep(LockUse use);
    SqliteConn* conn_;
    sqlite3_stmt* st_ = nullptr;
    // The bounds of a typed step kept over the steps that follow it (holdSteps).
    bool holding_ = false;
    std::unique_ptr<HeldBounds> held_;
};

// One SQLite connection: the file it was opened on is its main schema; other files of the workspace are
// attached to it, so a transaction covers them too.
class SqliteConn final : public Conn {
public:
    // Opens an existing file as the connection's main schema (never creates one).
    explicit SqliteConn(const std::string& path);
    ~SqliteConn() override;
    void interrupt() override {
        Conn::interrupt();
        sqlite3_interrupt(db_);
    }

    std::unique_ptr<Stmt> prepareStatement(std::string sql, Scope scope) override;
    std::optional<std::string> planOf(const std::string& sql) override;
    void exec(const std::string& sql, LockUse use = LockUse::Write, std::chrono::milliseconds bound = {}) override;
    void begin() override;
    void commit() override {
        writing_ = 0;
        if (!bulk_.empty()) endBulk(true);
        try {
            execKept(commit_, "COMMIT", LockUse::Commit);
        } catch (...) {
            clearLeftSuperJournals();
            throw;
        }
    }
    void rollback() override {
        writing_ = 0;
        if (!bulk_.empty()) endBulk(false);
        execKept(rollback_, "ROLLBACK", LockUse::Write);
    }
    bool inTransaction() const override { return !sqlite3_get_autocommit(db_); }
    // BEGIN IMMEDIATE takes the write lock of every file attached (and no file is attached while it
    // lasts): until it ends no other connection changes a row.
    uint64_t writingTransaction() const override { return inTransaction() ? writing_ : 0; }
    int64_t lastInsertRowid() const override { return sqlite3_last_insert_rowid(db_); }
    int64_t changes() const override { return sqlite3_changes(db_); }
    int64_t totalChanges() const override { return sqlite3_total_changes(db_); }
    // RETURNING gives the fields as stored (their columns' affinity applied), in the statement that writes
    // them: no read after it. Only where a row is written as it stands: the changes its triggers make are
    // not in what RETURNING gives, and there the count of changes tells them (totalChanges).
    bool standingUpdateReturnsRows() const override { return true; }
    // The pager's data version, which a read here moves when another connection committed since.
    uint64_t versionSeen(const std::string& schema) override {
        unsigned int v = 0;
        if (sqlite3_file_control(db_, schema.c_str(), SQLITE_FCNTL_DATA_VERSION, &v) != SQLITE_OK) return 0;
        return v;
    }
    uint64_t versionNow(const std::string& schema) override {
        schemaVersion(schema);  // a read of the file's header as it stands
        return versionSeen(schema);
    }
    bool comparesTextAsNoCase() const override { return true; }
    const std::string& fileOf(std::string_view schema) const override;
    std::string acquire(const std::string& path) override;
    void release(const std::string& schema) override;
    int users() const override;
    void detachUnused() override;
    bool sameFile() const override;
    bool settle() override;
    std::shared_ptr<const FileCatalog> catalog(const std::string& schema) override;
    std::vector<std::string> objectNames(const std::string& schema) override;
    void makeTableCopy(const std::string& schema, const std::string& table, const std::string& copy) override;
    void switchTableCopy(const std::string& schema, const std::string& table, const std::string& copy,
                         const std::string& old) override;
    bool dropAnIndex(const std::string& schema, const std::string& table) override;
    bool addIndex(const std::string& schema, const std::string& table, const IndexDef& index) override;
    int64_t deleteSomeRows(const std::string& schema, const std::string& table, int64_t rows) override;
    void dropTable(const std::string& schema, const std::string& table) override;
    void addInBulk(const std::string& schema, const std::string& table) override;
    void noteBulkValue(const std::string& schema, const std::string& table, const std::string& column,
                       const Variant& value, std::optional<FieldType> type) override;
    void noteBulkRow(const std::string& schema, const std::string& table) override;

    sqlite3* db() const { return db_; }
    // A typed step of this connection asks its run's stop check (from SQLite's progress handler), which
    // lets the window's events run: nothing they start may use the connection meanwhile (3219).
    int inStepCheck = 0;
    void mayUse() const {
        if (inStepCheck > 0) FailConnectionBusy();
    }

private:
    friend class FreeingFast;
    NameSet tableNames(const std::string& schema);
    // Runs internal SQL with texts bound to ?1, ?2 …: the first column of its rows.
    std::vector<std::string> runBound(const std::string& sql, const std::vector<std::string>& texts = {});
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
    sqlite3* db_ = nullptr;
    bool identified_ = false;  // the main file's device and inode, read before it was opened
    dev_t dev_ = 0;
    ino_t ino_ = 0;
    std::map<std::string, File> files_;  // by path
    int nextSchema_ = 1;
    std::map<std::string, sqlite3_stmt*> versionStmts_;  // by schema, kept between opens
    uint64_t writing_ = 0;  // the number of the transaction begun here, 0 once it ends
    // A commit over several files that failed may leave its super-journal ("<main file>-mj…") beside the
    // main file: SQLite cannot tell whether a journal named it before the failure, so it keeps it. Once the
    // transaction is over, each such file that no journal it lists names is removed, under the store's
    // write lock (no other commit of the store can be making one then); one that a journal names (a hot
    // journal, played back with it) stays. Never throws.
    void clearLeftSuperJournals() noexcept;
    // The transaction's own statements, prepared once (as exec() runs SQL, waiting up to the bound).
    void execKept(sqlite3_stmt*& st, const char* sql, LockUse use);
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;

    // Rows added in bulk (bulk.cpp): while any table is listed, the connection runs no trigger, notes
    // every write that is not a row added to a listed table, and refuses every commit but the one that
    // ends the bulk first.
    struct BulkTable {
        std::string schema, table;
        int64_t after = 0;  // the rows added have row ids above it
        std::vector<std::string> mayFix;  // columns a row bound a value to that the triggers might put right
        int64_t added = 0;                // rows added
        int64_t noted = 0;                // of them, rows whose every bound value was noted (noteBulkValue)
    };
    std::vector<BulkTable> bulk_;
    bool bulkOther_ = false;  // a write of another kind came
    static void NoteBulkWrite(void* conn, int op, const char* schema, const char* table, sqlite3_int64 rowid);
    // The connection as it was (triggers on, nothing noted); at a commit (`commit`) the triggers' work
    // done over the rows added, or 3219 for a write of another kind, the transaction left open.
    void endBulk(bool commit);
};

// The value of a column converted to the kind its field type reads as.
Variant ReadValue(sqlite3_stmt* st, int i, std::optional<FieldType> as);
// Binds a value for a field of the given type (dates as ISO text, booleans -1/0, money as a number).
void BindValue(sqlite3_stmt* st, int index, const Variant& v, std::optional<FieldType> as);
// Throws the layer's error for a failed SQLite call.
[[noreturn]] void ThrowSqlite(SqliteConn* conn, int rc, const Scope* scope, LockUse use, std::string_view what = {});

// SQLite's process-wide settings, before its first use (UseStoreFileModes and every open of the layer).
void ConfigureLibrary();
void ConfigureConnection(sqlite3* db);
// Before the first connection is opened: every database SQLite makes gets the file layer's mode.
void UseStoreFileModes();
// Registers the layer's own SQL functions (date conversion used by the store's triggers) and the
// translator's functions.
void RegisterFunctions(sqlite3* db);

// ---- definitions in a file -----------------------------------------------------------------------------
void CreateDefinitionTables(sqlite3* db, const std::string& schema);
// What the file puts right in a row after each write of it (the table's triggers): per field whose
// values are put right, its quoted column, the condition that calls for it and the value that does it,
// both on the row's values as `row` names them ("NEW." in a trigger, "" in a statement on the table).
struct WriteFix {
    std::string column, when, fix;
};
std::vector<WriteFix> WriteFixes(const TableDef& t, std::string_view row);
// Creates a table with its checks, indexes and triggers and writes its definition; `fill` (when given)
// runs after the table exists and before its indexes and triggers, to copy rows in quickly.
void CreateTable(sqlite3* db, const std::string& schema, const std::string& database, const TableDef& t, int order,
                 const std::function<void()>& fill = {});
// Creates one index of table `t` and writes its definition at place `ord` among the table's indexes.
void CreateIndex(sqlite3* db, const std::string& schema, const TableDef& t, const IndexDef& ix, int ord);
// Reads the tables of a schema with their definitions; tables made by SQL without definitions get
// theirs from SQLite's declared types.
FileCatalog LoadCatalog(sqlite3* db, const std::string& schema);
// Runs SQL on a raw handle, throwing the layer's error.
void RawExec(sqlite3* db, const std::string& sql);
// Builds a file holding the tables under a temporary name beside the target and links it into place, so
// the target appears whole or not at all, and an existing one is never replaced (58).
void MakeSqliteFile(const std::string& target, const std::vector<std::pair<std::string, const TableDef*>>& tables);

}  // namespace db::detail
