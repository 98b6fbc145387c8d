// The database object model the procedures call, over SQLite. Same names and meaning as the desktop
// engine's: DBEngine, Workspace, Database, Recordset, Field, with db::Variant values.
//
//   db::Workspace ws = db::DBEngine::Workspaces(0);
//   db::Database d = ws.OpenDatabase(dataPath + "products.mdb");          // shared, read-write
//   db::Recordset rs = d.OpenRecordset("product1", db::dbOpenTable);
//   rs.setIndex("Product Code");
//   rs.Seek("=", {code});
//   if (!rs.NoMatch()) price = rs.Fields("Standard Price").Value().toMoney();
//   rs.Edit(); rs.Fields("Inventory Qty").setValue(qty); rs.Update();
//   ws.BeginTrans(); ... ws.CommitTrans();   // or ws.Rollback()
//   d.Execute("UPDATE [PO] SET [Derived] = 0", db::dbFailOnError);
//   db::Recordset q = d.OpenRecordset("SELECT * FROM [customer] ORDER BY [Last Name]", db::dbOpenDynaset);
//   for (q.MoveFirst(); !q.Eof(); q.MoveNext()) ...
//
// Values. SQL text never holds a value: it holds ? where a value goes, and the values follow in order.
//   d.OpenRecordset("SELECT * FROM [receive] WHERE [Customer Code] = ? AND [Date] >= ?", {code, since});
//   d.Execute("UPDATE [customer] SET [Balance] = ? WHERE [Customer Code] = ?", {balance, code});
//   q.FindFirst("[Last Name] LIKE ?", {"Sm*"});
// A ? outside quotes is a parameter (inside a quoted LIKE pattern it is the one-character wildcard).
// Texts, numbers, Money, Boolean, Null and dates bind as themselves: a date as a date (compared as stored
// dates compare), Null as Null (so "= ?" with Null matches nothing, as the engine has it), a text as it
// is, apostrophes and wildcards included (LIKE ? takes the value as the pattern). A count of values that
// differs from the statement's gives 3061 ("Too few parameters. Expected n.", n the statement's count).
// A dynaset or snapshot keeps its values: Requery runs the query again with them. Names and the rare
// literal that cannot be bound go through db::SqlName and db::SqlLiteral (sql_text.h).
//
// Files. OpenDatabase never creates a file. A file name registered as shared (create.h) in a folder that
// holds store.db opens that logical database: a Database scoped to its tables. Any other path is a
// standalone SQLite file. Missing file 3024, missing folder 3044, not a database 3049.
// Every Database handle holds a shared lock on its database until Close (an exclusive open holds it
// exclusively): an exclusive open fails with 3045 while another handle or station has the database open,
// and a shared open fails with 3045 while another holds it exclusively. A table recordset opened with
// dbDenyRead keeps every other handle from reading that table (3262) until it is closed.
//
// Transactions. One SQLite connection per workspace: the files it opens are attached to it, so BeginTrans
// (BEGIN IMMEDIATE: the write lock at once) covers every database of the workspace. A nested BeginTrans
// fails with 3003. A standalone file whose table names another open file already uses, or one opened while
// a transaction runs, gets a connection of its own and is not part of the workspace's transactions.
// BeginTrans with no database open fails with 3219 (open the databases first): a transaction begins when
// asked or fails when asked, never later. When its last database closes, the workspace keeps the
// connection idle, holding no lock, with the file's definitions and the statements prepared on it, for
// the next open of the same file; a file put in the name's place meanwhile (a compaction, a restore) is
// opened afresh, and definitions are read again once the file's tables changed.
//
// Waiting. One store file is one lock, so the layer waits out the short locks other stations hold:
// statements and the commit wait up to kStatementWait, BeginTrans up to kBeginTransWait. Past the bound
// the caller gets a lock number: 3260 (statements, BeginTrans), 3186 (Update), 3197 (CommitTrans).
//
// Recordsets hold no SQLite statement between calls; table-type recordsets re-read by key; a query of one
// table keeps the row ids of its rows and re-reads the current row (updatable as a dynaset, read-only as a
// snapshot); other queries (joins, groups, DISTINCT) keep their rows, read-only. Thousands can stay open
// and an idle one never blocks another station (but for one whose keys are still read on the program's
// later turns: dbKeysOnLaterTurns). A row's place kept across time (the current row, a
// bookmark) names the row by its row id and its key (the table's primary key, else its first unique
// index): once the table was replaced under it (TableReplacement), Edit, Update, Delete and a bookmark
// find the row again by its key, or fail with 3167 when no row has it; never another row. A row of a table
// without such a key (or whose key holds a Null) is named by its row id and the values held for it (read,
// or last written, here; a bookmark carries their print): Edit, Update and Delete write the row of the
// row id only where it still holds them as the write finds it, and fail with 3167 otherwise.
//
// Errors: rt::RuntimeError with the engine's numbers (db_errors.h).
// Making databases: create.h. Copying, measuring, listing, deleting database files: dbfiles.h.
// Types: Text(n) and Memo compare ignoring case; a Currency field reads as Money, a Date as rt::Date, a
// Yes/No as Boolean -1/0; Null is never "". A value a field cannot hold fails on every write (3163 text
// too long, 3421 wrong type or range, 3314 required, 3315 zero-length).
// EOF is a C macro, so the end and beginning tests are Eof() and Bof().
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/db/commit_doubt.h"
#include "platform/db/write_seam.h"
#include "platform/db/schema.h"
#include "platform/db/variant.h"

namespace db {

// Waiting bounds (above). Tests may shorten them with SetWaitBounds; ResetWaitBounds restores these.
inline constexpr std::chrono::milliseconds kStatementWait{5000};
inline constexpr std::chrono::milliseconds kBeginTransWait{20000};
void SetWaitBounds(std::chrono::milliseconds statement, std::chrono::milliseconds beginTrans);
void ResetWaitBounds();

// A CommitTrans (or a write outside a transaction) on a store on a server whose fate the server did not
// tell throws db::CommitNotKnown (3720), which carries what is needed to ask about that very commit later
// (commit_doubt.h).

// True while any workspace of this process has a transaction open (it then holds the store's write lock:
// no box may wait for a person meanwhile).
bool InAnyTransaction();
// True while this process holds a table deny-read (dbDenyRead) or a database exclusively (an exclusive
// OpenDatabase, or a copy or compaction under way): other stations cannot read it, so no box may wait
// for a person meanwhile either.
bool InAnyDenyRead();
// Either of the two: what the prompt service's guard asks before a box may wait for a person.
inline bool HoldsStoreFromOthers() { return InAnyTransaction() || InAnyDenyRead(); }

// Recordset types.
inline constexpr int dbOpenTable = 1;
inline constexpr int dbOpenDynaset = 2;
inline constexpr int dbOpenSnapshot = 4;
inline constexpr int dbOpenForwardOnly = 8;
// Recordset and Execute options.
inline constexpr int dbDenyWrite = 1;
inline constexpr int dbDenyRead = 2;
inline constexpr int dbReadOnly = 4;
inline constexpr int dbAppendOnly = 8;
inline constexpr int dbFailOnError = 128;
inline constexpr int dbSeeChanges = 512;
// SQL that a user typed (the back office's queries): one statement; a record source over one table's own
// columns is editable by row key, any other opens read-only; it runs under the bounds of query_bounds.h;
// ATTACH, DETACH and PRAGMA are refused; a write the field cannot hold fails with 3421.
inline constexpr int dbTypedByUser = 0x100000;
// A window's query whose first rows are to show at once: a dynaset or snapshot of one table's rows on a
// store file, opened outside a transaction, reads the keys of its first rows (a few hundred, or as many
// as come in kKeysAtOpening) and reads the rest on the program's later turns (ReadKeysAWhile, which the
// windows' thread calls when it is idle) or at once when a use needs them: RecordCount, MoveLast, a
// move, position or bookmark past the keys read, a Find, Requery, an edit, an add or a delete. Its rows
// are the query's rows as of its opening all the same, in the same order: the rest come from the same
// statement, which holds the store's read until its last key (the other stations' commits wait for it,
// as they would for the whole read at the opening; the turns go on while a box or a window waits for a
// person, so it is never held across that wait). Any write or transaction on this thread (BeginTrans, an
// Execute, an Update or Delete of any recordset) reads every pending key first. A typed query's bounds
// hold from its opening to its last key: its time and memory carry over the turns, and the stop check in
// force where a use waits for the keys (QueryStopCheck) stops the read (a failed read fails each use that
// needs its keys, with its number). A sort by an index's leading fields is read along the index (its first
// rows at once), not by a sort of the table's keys (every row read before the first; about half the time
// in all). Elsewhere (another kind of query, a store on a server, inside a transaction) it reads every key
// at once.
inline constexpr int dbKeysOnLaterTurns = 0x200000;
inline constexpr std::chrono::milliseconds kKeysAtOpening{50};
// Whether a key read of this thread (dbKeysOnLaterTurns) is still under way.
bool KeyReadsUnderWay();
// Reads on the key reads of this thread for about `slice`, nothing while a statement of a typed run is
// being stepped on the thread (the turn is then one its stop check gives); true while one is still under
// way. A read that fails ends there and tells its error to the uses of its recordset.
bool ReadKeysAWhile(std::chrono::milliseconds slice);
// Reads every key read of this thread to its end (a failed one ends with its error kept as above).
void FinishKeyReads();
// DBEngine.Idle.
inline constexpr int dbFreeLocks = 1;
inline constexpr int dbRefreshCache = 8;
// EditMode.
inline constexpr int dbEditNone = 0;
inline constexpr int dbEditInProgress = 1;
inline constexpr int dbEditAdd = 2;

// What a recordset type or an option may be given as: a number (the constants above are int), never a
// braced list or a list of values.
template <class T>
concept OptionNumber = std::is_integral_v<T> || std::is_enum_v<T>;

namespace detail {
class RecordsetImpl;
struct DatabaseImpl;
struct WorkspaceImpl;
}  // namespace detail

// One field of a recordset's current record (or of its edit buffer during AddNew/Edit).
class Field {
public:
    Variant Value() const;                 // 3021 without a current record
    void setValue(const Variant& value);   // only during AddNew/Edit (3020); 3163 text too long, 3421 type
    std::string Name() const;
    FieldType Type() const;
    int Size() const;                      // Text: its length; other types their byte size; Memo 0
    bool Required() const;
    // The table and the column of this database its values come from, as the engine reports them (also
    // through a subquery or under another name); empty for a computed value.
    std::string SourceTable() const;
    std::string SourceField() const;

private:
    friend class Recordset;
    Field(std::shared_ptr<detail::RecordsetImpl> rs, int index) : rs_(std::move(rs)), index_(index) {}
    std::shared_ptr<detail::RecordsetImpl> rs_;
    int index_;
};

class Recordset;
namespace testing {
// The steps SQLite's machine took on the connection of `rs` while `read` ran: the work of a read,
// whatever the machine's speed (-1 on a store on a server). Defined with RowCount.
int64_t EngineSteps(const Recordset& rs, const std::function<void()>& read);
// Closes the connections the default workspace keeps idle (and its spare lock files), as a program that
// ends closes them: a test that runs one piece of work after another, each on a store of its own, sees
// every file of the last one let go. Nothing happens while a database of the workspace is open.
void ForgetIdleConnections();
// How long a query opened with dbKeysOnLaterTurns reads keys at its opening after its first page of them
// (kKeysAtOpening; zero: the first page alone), so that a test's read is under way whatever the machine's
// speed. Gives the one before.
std::chrono::milliseconds SetKeysAtOpening(std::chrono::milliseconds read);
}  // namespace testing

class Recordset {
public:
    Recordset() = default;  // nothing open (3420 on use)

    // The type it was opened as (dbOpenTable, dbOpenDynaset, dbOpenSnapshot) and whether it can change rows.
    int Type() const;
    bool Updatable() const;
    std::string Name() const;  // the table or the SQL text

    // Fields in the table's column order (or the query's); by name ignoring case, 3265 when unknown.
    Field Fields(std::string_view name) const;
    Field Fields(int index) const;
    int FieldCount() const;
    // Shortcut: rs("Product Code") is rs.Fields("Product Code").Value().
    Variant operator()(std::string_view name) const { return Fields(name).Value(); }

    // Table-type: the current index by name ("" for the table's own order; 3800 unknown), and Seek with
    // "=", ">=", ">", "<=", "<" on as many leading fields of it as keys are given. "=" and ">=" find the
    // first match in index order where keys repeat; "<=" and "<" the last. NoMatch tells the outcome;
    // without a match the current record stays.
    std::string Index() const;
    void setIndex(std::string_view name);
    void Seek(std::string_view comparison, const std::vector<Variant>& keys);
    void Seek(std::string_view comparison, std::initializer_list<Variant> keys) {
        Seek(comparison, std::vector<Variant>(keys));
    }
    // A row found by Seek "=" on SQLite has only its key read: its values are read when first used, as
    // the row stands then (a seek that only asks whether a key is there reads no more). SeekRow is Seek
    // for a caller that reads the row's values at once: they come with the seek, in one read of the
    // store, as the row stood then. An Edit outside a transaction still reads the row as it stands.
    void SeekRow(std::string_view comparison, const std::vector<Variant>& keys);
    void SeekRow(std::string_view comparison, std::initializer_list<Variant> keys) {
        SeekRow(comparison, std::vector<Variant>(keys));
    }
    bool NoMatch() const;
    // Table-type: the record that Seek "=" with `keys` would find on the current index (the first in index
    // order where keys repeat; a Null key finds a Null, a text longer than its field nothing) gets `values`
    // written to its fields by name, in one statement of the store that finds the row and writes it (its
    // text kept by its shape, the values bound). True when a record was written; false, with nothing
    // written, when none has the keys. In place of Seek, Edit, setting the fields and Update where the
    // values do not depend on the row (a price set by code). Each value is checked as setValue checks it
    // (3265, 3163, 3421, 3027 on a recordset that cannot change rows) before anything is written, and the
    // write fails as Update's would (3022, 3314, 3186). The recordset does not move: NoMatch, the current
    // record and LastModified stay (a current record is read again as it stands when next used); an edit
    // under way is cancelled, as by Seek.
    bool SeekAndSet(const std::vector<Variant>& keys, const std::vector<std::pair<std::string_view, Variant>>& values,
                    const seam::Site& site = seam::Site::current());
    // Table-type: the rows in the order of one field, descending when asked, rows of one value in the
    // table's own order (reversed with it): read a row at a time by key through an index that leads with
    // the field where the table has one, else a page of rows at a time. The current index goes (Index()
    // is "", Seek gives 3019) and the first record is current; setIndex puts an index in its place.
    // 3265 for a field the table does not hold.
    void setOrder(std::string_view field, bool descending);

    // Table-type: the first and last record and the steps from row to row (MoveFirst, MoveLast, MoveNext,
    // MovePrevious, a position set a few rows on) read up to `rows` rows at once from here on (1 to
    // kMostWalkRows; 1, the default, reads a row a step), for a caller that walks many rows in order (a
    // print): the rows after the one moved to are kept and the next steps that way land on them. Each read
    // is one statement of its own, so the rows it reads stand as they stood at that moment, and nothing is
    // held open between reads; what another station changes later is seen from the next read on (a row it
    // deletes after the read is still stepped to, one it adds past the last row read is come to). A move
    // of any other kind, a change made through this connection, or a new number of rows lets the kept rows
    // go.
    static constexpr int kMostWalkRows = 2000;
    void setWalkRows(int rows);
    int WalkRows() const;

    void MoveFirst();
    void MoveLast();
    void MoveNext();      // past the last record: Eof(); at Eof(): 3021
    void MovePrevious();  // before the first: Bof(); at Bof(): 3021
    void Move(int64_t rows);
    bool Bof() const;
    bool Eof() const;

    // A bookmark of the current record, also good as text, and going back to one (3159 when not valid).
    std::string Bookmark() const;
    void setBookmark(const std::string& bookmark);
    std::string LastModified() const;  // the bookmark of the record last added or changed
    int64_t AbsolutePosition() const;  // 0-based; -1 without a current record
    void setAbsolutePosition(int64_t position);
    int64_t RecordCount() const;
    // Table-type: the table's count as the store stands now when it is known without counting (a count
    // taken on this recordset, or apart for it, since the store last changed; one small read to tell);
    // none when the store changed since, or for another type of recordset.
    std::optional<int64_t> CountAsItStands() const;
    // A second recordset over the same rows, at the same record, with its own position.
    Recordset Clone() const;
    // Re-runs the query (dynasets and snapshots take in others' changes); to the first record.
    void Requery();
    // Opened with dbKeysOnLaterTurns: whether its keys are still being read, and `read` called once they
    // all are (or the read failed), on this thread, from inside whatever call read the last of them (at
    // once when none is under way). Another recordset over the same read (a Clone) is told as well.
    bool KeysUnderWay() const;
    void WhenKeysRead(std::function<void()> read);

    // Criteria as a WHERE clause body in the desktop dialect ("[Customer Code] = ?") with the values of
    // its parameters. With dbTypedByUser (criteria or values a user typed: a search) the find runs under
    // the bounds of query_bounds.h, from the first row it tries to the last.
    void FindFirst(std::string_view criteria, const std::vector<Variant>& values = {}, int options = 0);
    void FindNext(std::string_view criteria, const std::vector<Variant>& values = {}, int options = 0);
    void FindLast(std::string_view criteria, const std::vector<Variant>& values = {}, int options = 0);
    void FindPrevious(std::string_view criteria, const std::vector<Variant>& values = {}, int options = 0);

    void AddNew(const seam::Site& site = seam::Site::current());  // an edit buffer with the fields' defaults
    // Inside a transaction, on a table-type recordset that can change rows: the rows added to its table
    // from now until the transaction ends are written without the file's per-row putting right of
    // values (the values a recordset writes are in their stored form already), and what it would have
    // put right in them is put right as a whole as the transaction commits, so that every row stands as
    // it would have. For a run that adds many rows in batches (an import): the transaction may write
    // nothing else (its commit is refused with 3219 and it stays open for the rollback; so too a value
    // the file cannot put right, with the error its write would have met), and no row is ever stored
    // otherwise, whatever ends the transaction. Outside a transaction 3219.
    void AddInBulk(const seam::Site& site = seam::Site::current());
    void Edit();          // an edit buffer with the current record as it stands now
    // Writes the buffer; 3022 duplicate key, 3314 required, 3186 locked.
    void Update(const seam::Site& site = seam::Site::current());
    void CancelUpdate();
    // The current record; no current record afterwards until a move.
    void Delete(const seam::Site& site = seam::Site::current());
    int EditMode() const;

    void Close();
    bool isOpen() const;

private:
    friend class Database;
    friend class RowCount;
    friend int64_t testing::EngineSteps(const Recordset& rs, const std::function<void()>& read);
    friend class HeldRead;
    explicit Recordset(std::shared_ptr<detail::RecordsetImpl> impl) : impl_(std::move(impl)) {}
    detail::RecordsetImpl& impl() const;
    std::shared_ptr<detail::RecordsetImpl> impl_;
};

// One row of a query read by Database::ForEachRow: its values in the query's column order, and by name.
// Good only during the call it was given to.
class QueryRow {
public:
    int FieldCount() const { return static_cast<int>(values_.size()); }
    const Variant& operator[](int i) const { return values_.at(static_cast<size_t>(i)); }
    // The position of a field by name ignoring case (3265 when the query has none).
    int FieldIndex(std::string_view name) const;
    Variant operator()(std::string_view name) const { return values_[static_cast<size_t>(FieldIndex(name))]; }

private:
    friend class Database;
    std::vector<std::string> names_;
    std::vector<Variant> values_;
};

// While it lives, the reads of a table-type recordset on a store file look at the store as it stood at
// the first of them, under one read lock of the file: a page of rows read one by one (a grid's) takes the
// lock once instead of once a row. Nothing is held on a server's store (each statement there is one round
// trip already), inside a transaction, or when the store is locked for a write at that moment (the reads
// then wait as they always do). Writes are not to be made on the recordset's database meanwhile.
class HeldRead {
public:
    explicit HeldRead(const Recordset& rs);
    ~HeldRead();
    // Whether the read lock is held (the reads look at the store as it stood at the first of them).
    bool Holds() const { return held_ != nullptr; }
    HeldRead(const HeldRead&) = delete;
    HeldRead& operator=(const HeldRead&) = delete;

private:
    struct Held;
    std::unique_ptr<Held> held_;
};

class Database {
public:
    Database() = default;  // nothing open (3420 on use)

    // A table name opens table-type by default, SQL text a dynaset. dbOpenTable on SQL gives 3219;
    // options: dbDenyRead (table-type), dbReadOnly, dbTypedByUser. SQL with ? takes its values.
    // A braced list is always values, under every compiler: OpenRecordset(sql, {5}) and
    // OpenRecordset(sql, {5}, dbOpenSnapshot) bind 5. The forms that take a type without values are
    // templates for that reason: a braced list cannot stand for their type, so it never reaches them.
    Recordset OpenRecordset(std::string_view source) { return OpenRecordset(source, std::vector<Variant>()); }
    template <class Type>
        requires OptionNumber<Type>
    Recordset OpenRecordset(std::string_view source, Type type, int options = 0) {
        return OpenRecordset(source, std::vector<Variant>(), static_cast<int>(type), options);
    }
    Recordset OpenRecordset(std::string_view sql, const std::vector<Variant>& values, int type = -1, int options = 0);
    Recordset OpenRecordset(std::string_view sql, std::initializer_list<Variant> values, int type = -1,
                            int options = 0) {
        return OpenRecordset(sql, std::vector<Variant>(values), type, options);
    }
    // One action statement in the desktop dialect, all or nothing (with or without dbFailOnError): a
    // failure on any row leaves every row as it was and throws. A SELECT gives 3065. As above, a braced
    // list is values: Execute(sql, {5}) binds 5.
    void Execute(std::string_view sql, const seam::Site& site = seam::Site::current()) {
        Execute(sql, std::vector<Variant>(), 0, site);
    }
    template <class Options>
        requires OptionNumber<Options>
    void Execute(std::string_view sql, Options options, const seam::Site& site = seam::Site::current()) {
        Execute(sql, std::vector<Variant>(), static_cast<int>(options), site);
    }
    void Execute(std::string_view sql, const std::vector<Variant>& values, int options = 0,
                 const seam::Site& site = seam::Site::current());
    void Execute(std::string_view sql, std::initializer_list<Variant> values, int options = 0,
                 const seam::Site& site = seam::Site::current()) {
        Execute(sql, std::vector<Variant>(values), options, site);
    }
    int64_t RecordsAffected() const;
    // Reads a query's rows once, first to last, handing each to `row` as the engine gives it: no row is
    // kept, so a large result costs no memory (no moving back, no bookmarks, no writes). The rows are as
    // they stand when the read starts. An error, or one thrown by `row`, ends the read and is thrown.
    void ForEachRow(std::string_view sql, const std::vector<Variant>& values,
                    const std::function<void(const QueryRow&)>& row);

    std::string Name() const;  // the path it was opened with
    bool isShared() const;     // a logical database inside the store
    bool isOpen() const;
    // The definitions of its tables (fields in column order with type codes, sizes, required, defaults;
    // indexes). TableDef(name) gives 3265 for a table it does not hold.
    std::vector<db::TableDef> TableDefs() const;
    db::TableDef TableDef(std::string_view name) const;
    // An index the table lacks made with its definition (a store made before the index was part of its
    // layout), in a short transaction of its own under the store's writer lock, as if the table had been
    // made with it: true when made, false when the table holds an index of that name already (nothing is
    // done). 3078 for a table it does not hold, 3003 inside a transaction of the workspace's.
    bool AddIndex(std::string_view table, const db::IndexDef& index);

    // An exclusive open let go for a while and taken back: meanwhile the database stays open here (its
    // recordsets, a TableReplacement's copy) but only shared, so that another program may open it, and no
    // box waiting for a person keeps it from the other stations. KeepOthersOut takes it back, or fails with
    // 3045 while another has it open (still shared here then). Both do nothing for a database not opened
    // exclusively.
    void LetOthersIn();
    void KeepOthersOut();
    bool HeldExclusively() const;  // opened exclusively and not let go

    // Closes its recordsets and lets go of its locks.
    void Close();

private:
    friend class Workspace;
    friend class TableReplacement;
    explicit Database(std::shared_ptr<detail::DatabaseImpl> impl) : impl_(std::move(impl)) {}
    detail::DatabaseImpl& impl() const;
    std::shared_ptr<detail::DatabaseImpl> impl_;
};

// A database copy's options (Workspace::CopyDatabase, db::CopyFile).
struct CopyOptions {
    // The program's own copy at a name it keeps (the grid window's backup, the data integrator's copy of
    // the products), which every other copy is refused; the live store's names are refused to it all the same.
    bool storeFile = false;
};

class Workspace {
public:
    Workspace();  // a workspace of its own (DBEngine::Workspaces(0) is the default one)

    Database OpenDatabase(std::string_view path, bool exclusive = false, bool readOnly = false);
    void BeginTrans();
    void CommitTrans(const seam::Site& site = seam::Site::current());
    void Rollback();
    bool InTransaction() const;
    // What asks later about the commit of the transaction open now (db::AskCommitFate), should the answer to
    // its CommitTrans never come, the program ending meanwhile among other things: noted ahead of the
    // commit, it lets the next start ask. None on a file store, or outside a transaction.
    std::optional<CommitDoubt> CommitInDoubt() const;
    // The mark of that commit, once saved, stays on the server instead of being cleared with the others: a
    // note of it that could not be taken out will be asked about.
    void KeepCommitMark(const CommitDoubt& saved);

    // Compaction of a database of the store (a shared name): an incremental vacuum of the store, or on a
    // server its own compaction. A standalone file is refused (75): it is compacted in its folder
    // (db::CompactFileInPlace).
    void CompactDatabase(std::string_view database);
    // Integrity check; 3049 when the file is damaged.
    void RepairDatabase(std::string_view path);
    // A consistent standalone copy of one logical or standalone database (tables, indexes, rows) at
    // destination, replacing what is there; refused with 70 while another holds the database exclusively,
    // and with 3204 onto a shared name or the store's own files (a copy never changes a live store; a
    // restore is db::RestoreDatabase).
    void CopyDatabase(std::string_view source, std::string_view destination, const CopyOptions& options = {});
    // The same copy of a database this process holds exclusively through `held` (an exclusive OpenDatabase
    // of it): the hold that keeps every other handle and station out stands in for the copy's own.
    void CopyDatabase(const Database& held, std::string_view destination);

private:
    friend class DBEngine;
    friend void testing::ForgetIdleConnections();
    std::shared_ptr<detail::WorkspaceImpl> impl_;
};

// The rows of one table replaced all at once while other stations go on using the table (a Replace
// import). The new rows go into an empty copy of the table made beside it (its fields, checks, indexes),
// written through a table-type recordset on the copy in the workspace's own transactions, batch after
// batch as any long run writes; Switch puts the copy in the table's place in one short transaction of its
// own. Until then every station reads and writes the table as it was, and a run that ends without Switch
// (an error, a kill at any point) leaves it so. The copy goes with the object, or, after a kill, with the
// next replacement of the table; the replaced rows go after the switch, in short steps.
//
//   db::TableReplacement next(d, "product1");              // 3078 for a table the database does not hold
//   db::Recordset rs = next.OpenRecordset();               // the copy: Seek, AddNew, Update ...
//   ws.BeginTrans(); ... rows ... ws.CommitTrans();        // short batches, a pause between them
//   next.Switch();                                         // the copy is the table now
//
// Making the copy, Switch and the clearing each take the store's write lock for a moment (a transaction
// of their own: none of the workspace's may be open then, 3003); Switch waits for it up to the BeginTrans
// bound and throws its lock number past it, leaving the table as it was.
class TableReplacement {
public:
    TableReplacement(Database& database, std::string_view table);
    ~TableReplacement();  // a copy not switched in goes (its failures ignored)
    TableReplacement(const TableReplacement&) = delete;
    TableReplacement& operator=(const TableReplacement&) = delete;

    Recordset OpenRecordset();
    void Switch();
    // The copy's name in the store (while it is one).
    const std::string& CopyName() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

class DBEngine {
public:
    static Workspace Workspaces(int index);  // 0: the default workspace
    // Accepts dbRefreshCache and dbFreeLocks; nothing is locked between calls here, and what is kept
    // (see Transactions above) is checked against the file at every open.
    static void Idle(int action = 0);
    static void CompactDatabase(std::string_view database) {
        Workspaces(0).CompactDatabase(database);
    }
    static void RepairDatabase(std::string_view path) { Workspaces(0).RepairDatabase(path); }
};

}  // namespace db
