// Internals of the object model: the state behind Workspace, Database and Recordset handles.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/db/dao.h"
#include "platform/db/internal.h"

namespace db::detail {

using KeyParams = std::vector<std::pair<Variant, std::optional<FieldType>>>;

// One part of a key in an order: its column (quoted), whether the order reads it descending, the value
// compared with and its type (none for the row id), and whether the column never holds a Null (the row
// id): "before" a value is then only "less than" it, a range the engine reads from its index's end, not a
// test of every row.
struct KeyComp {
    std::string column;
    bool desc = false;
    Variant v;
    std::optional<FieldType> type;
    bool neverNull = false;
};
// `where` of the rows after the key `comps` holds (`forward`) or before it in the order of its parts,
// the key's own row too when `inclusive`; its values into `params`.
std::string OrderCondition(const std::vector<KeyComp>& comps, bool forward, bool inclusive, KeyParams& params);
// The same, as a row value where the engine walks an index from it (every part ascending and holding
// a value, and forward or a key of one field besides the row id).
std::string OrderConditionByIndex(const std::vector<KeyComp>& comps, bool forward, bool inclusive, KeyParams& params);

// Marks of positions in a table-type recordset's order, made on another connection (db::RowCount, after
// its count): the key and row id of every `every`-th row from the first, so that a position far from any
// known one is reached by key from the mark before it and a read of fewer than `every` rows after it,
// not by counting every row before it. They serve while the recordset keeps the order they were made for
// and the store is as `changes` found it: no change on the recordset's connection and no commit of
// another station since (whose added or deleted rows move the positions).
struct PositionMarks {
    struct Mark {
        std::vector<Variant> key;
        int64_t rowid = 0;
    };
    std::mutex mutex;
    int64_t every = 0;  // 0: no marks are made (an order without an index), only the count is kept
    ChangeStamp changes;
    std::vector<Mark> marks;  // marks[i]: the row at position i * every, as far as they were made
    // The table's rows as the count apart found them (-1 until it is there), and the store as the
    // recordset's connection saw it before that count read it: the count holds while the store is so.
    int64_t rows = -1;
    ChangeStamp countAsOf;
};

// What a reader on another connection needs to make the PositionMarks of an order: the statement of the
// row `skip` rows after a mark.
struct MarkQuery {
    std::vector<KeyComp> comps;  // the order's fields, then the row id (their values left empty)
    bool forward = true;         // the order reads its key forward (not a descending setOrder)
    std::string columns;         // the key's columns and the row id
    std::string order;           // ORDER BY of the order
    // The row `skip` rows after `after` (the first row when none) in the order, read from `from` (the
    // table's qualified name on the reader's connection); its values into `params`.
    std::string text(const std::string& from, const PositionMarks::Mark* after, int64_t skip,
                     KeyParams& params) const;
};

struct WorkspaceImpl {
    std::shared_ptr<Conn> conn;  // attached: every file the workspace opened (where it could be)
    // Connections that no database uses any more, the most recent first, each holding no lock: the next
    // open of its file takes it up again with its schema, its definitions and its statements.
    std::vector<std::shared_ptr<Conn>> idle;
    static constexpr size_t kIdleConnections = 4;
    std::shared_ptr<Conn> connection(const std::string& path, std::string* schema);
    // An idle connection to the file at `path` when one still has it open, else a new one.
    std::shared_ptr<Conn> takeIdle(const std::string& path);
    // Keeps a connection no database uses any more for the next open of its file, when it can wait idle.
    void keepIdle(std::shared_ptr<Conn> done);
    void dropIfIdle();
    // The connection kept here that has the store file of `folder` open, when that file still stands
    // there as it was, with no server file beside it; none when the folder must be looked through.
    const Conn* keptStore(const std::string& folder) const;
    // Lock files that closed databases let go of every key of, for the next open beside the same file
    // (the most recent last): an open then takes its locks without opening the file again.
    std::vector<std::unique_ptr<LockFile>> spareLocks;
    static constexpr size_t kSpareLocks = 8;
    std::unique_ptr<LockFile> lockFile(const std::string& path);
    void keepSpare(std::unique_ptr<LockFile> lock);
};

class RecordsetImpl;
struct KeyRead;

struct DatabaseImpl : std::enable_shared_from_this<DatabaseImpl> {
    std::weak_ptr<WorkspaceImpl> ws;
    std::shared_ptr<Conn> conn;
    std::string schema;
    std::string name;      // as the caller gave it
    std::string path;      // the file: store.db for a logical database
    std::string logical;   // the logical database's file name; empty for a standalone file
    bool exclusive = false;
    bool letOthersIn = false;  // an exclusive open let go for a while (Database::LetOthersIn)
    bool readOnly = false;
    bool open = false;
    std::unique_ptr<LockFile> lock;
    std::string lockPath;
    std::string dbKey;
    std::shared_ptr<const FileCatalog> catalog;  // the file's tables (a logical database uses its own only)
    std::shared_ptr<const NameSet> tables;       // its own tables
    std::vector<std::weak_ptr<RecordsetImpl>> recordsets;
    int64_t recordsAffected = 0;

    ~DatabaseImpl();
    void close();
    void checkOpen() const;
    // A statement for SQLite SQL with this database's scope: prepare() keeps it on the connection (the
    // layer's own SQL and callers' SQL, whose values are bound: texts that repeat); make() is for a
    // statement used once (a Find's criteria).
    std::unique_ptr<Stmt> make(const std::string& sql, Scope::Mode mode, bool readOnlySource);
    Stmt& prepare(const std::string& sql, Scope::Mode mode = Scope::Mode::Code, bool readOnlySource = false);
    // What a statement is kept under on the connection: its text and the scope's parts not in it.
    std::string keyOf(const std::string& sql, Scope::Mode mode, bool readOnlySource) const;
    // Refuses (3262) when a table the statement uses is held deny-read by another handle.
    void checkDenyRead(Stmt& st) const;
    // Steps a statement after the deny-read check.
    bool step(Stmt& st, LockUse use = LockUse::Read);
    // Its tables as found in the file (and the set of them its statements may use): read when it opens and
    // after a statement made or dropped a table.
    void readCatalog();
    const FileTable* findTable(std::string_view name) const;
    std::string qualified(const std::string& table) const { return Quote(schema) + "." + Quote(table); }
};

struct FieldInfo {
    std::string name;
    std::string column;  // the table's column behind it (updatable recordsets)
    std::string table;   // and its table
    std::optional<FieldType> type;
    FieldType shownType = FieldType::Text;
    int size = 0;
    const FieldDef* def = nullptr;
};

// A recordset's fields in order and by name ignoring case. A table's are made once for its definitions
// and shared by every recordset of it, with the column list that reads them; a query makes its own.
struct FieldSet {
    std::vector<FieldInfo> list;
    std::unordered_map<std::string, int, IHash, IEqual> byName;  // the first of names alike in case
    std::string columns;            // "rowid" and the columns, for a table's (empty: made as needed)
    const FileTable* for_ = nullptr;  // the definitions a table's was made from
};

class FieldList {
public:
    size_t size() const { return set_ ? set_->list.size() : 0; }
    const FieldInfo& operator[](size_t i) const { return set_->list[i]; }
    std::vector<FieldInfo>::const_iterator begin() const { return set_ ? set_->list.cbegin() : EmptyList().cbegin(); }
    std::vector<FieldInfo>::const_iterator end() const { return set_ ? set_->list.cend() : EmptyList().cend(); }
    // The position of a field by name, -1 when there is none.
    int find(std::string_view name) const {
        if (!set_) return -1;
        auto it = set_->byName.find(name);
        return it == set_->byName.end() ? -1 : it->second;
    }
    const std::string& columns() const { return set_ ? set_->columns : EmptyText(); }
    // A field to change, in a list of this recordset's own.
    FieldInfo& edit(size_t i) {
        own();
        return set_->list[i];
    }
    void push_back(FieldInfo fi) {
        own();
        set_->byName.emplace(fi.name, int(set_->list.size()));
        set_->list.push_back(std::move(fi));
    }
    void clear() { set_.reset(); }
    // The shared fields of a table (made on its first recordset).
    void ofTable(const FileTable& t);

private:
    static const std::vector<FieldInfo>& EmptyList() {
        static const std::vector<FieldInfo> none;
        return none;
    }
    static const std::string& EmptyText() {
        static const std::string none;
        return none;
    }
    void own() {
        if (!set_) {
            set_ = std::make_shared<FieldSet>();
        } else if (set_.use_count() > 1) {
            set_ = std::make_shared<FieldSet>(*set_);
            set_->columns.clear();
            set_->for_ = nullptr;
        }
    }
    std::shared_ptr<FieldSet> set_;
};

class RecordsetImpl {
public:
    RecordsetImpl() = default;
    RecordsetImpl(const RecordsetImpl&) = default;  // Clone
    ~RecordsetImpl() { release(); }
    std::shared_ptr<DatabaseImpl> db;
    int type = dbOpenTable;
    int options = 0;
    bool updatable = false;
    bool addsInBulk = false;  // AddInBulk was asked: each row added tells the connection what it bound
    bool closed = false;
    bool denyRead = false;
    std::string source;      // table name or SQL as given
    std::string sqliteSql;   // translated SQL (dynaset, snapshot)
    std::vector<Variant> values;  // the values of its parameters, bound again on every run
    std::string table;       // the table rows come from (table-type, updatable dynaset)
    std::shared_ptr<const FileCatalog> defs;  // the definitions ft and the fields point into
    const FileTable* ft = nullptr;
    FieldList fields;
    // What AddNew starts each field with, as worked out for the field's definition last time.
    struct KeptDefault {
        const FieldDef* of = nullptr;
        std::optional<std::string> text;
        bool ofTheMoment = false;  // Now() or Date(): taken afresh each time
        Variant value;
    };
    std::vector<KeptDefault> defaults;

    bool keyed = false;      // rows named by row id (table-type, updatable dynaset); else kept rows
    bool bof = true, eof = true;
    bool onRow() const { return !bof && !eof; }
    bool deleted = false;    // the current record was deleted, here or elsewhere (or its place holds another row)
    bool gone = false;       // dynaset: deleted here, its place taken out of the list (the next record is at pos)
    int64_t rowid = 0;
    std::vector<Variant> row;
    // Table-type: the current row found by a seek for a key (which asks only whether a row has it) with
    // its values not read yet, `owedId` its key as found. The first use of its values (needRow, identity,
    // currentKey, a find or a bookmark from it) reads it as it stands then, found again by that key where
    // its row id names another row (readAgain); every read of a row into `row` settles it.
    bool rowOwed = false;
    std::vector<Variant> owedId;
    void payRow() const;
    size_t pos = 0;          // dynaset and snapshot: index of the current record
    bool noMatch = false;
    // When the current row was read: the connection's writing transaction (Conn::writingTransaction) and
    // its changes then. Read in the transaction that still writes, with no change since, it stands as read.
    uint64_t readIn = 0;
    int64_t readChanges = -1;
    void noteRead();
    bool readAsItStands() const;

    // The row's own key (the table's primary key, else its first unique index), which names the row
    // whatever its row id: a row id kept across time names another row once the table was replaced (a
    // Replace import's switch), and an edit or a bookmark then finds its row again by this key. Empty
    // for a table without such a key.
    std::vector<std::string> idColumns;
    std::vector<int> idAt;  // each one's place among the fields; -1: read after the fields
    std::vector<std::optional<FieldType>> idTypes;
    std::vector<Variant> idExtra;  // the current row's values of the columns read after the fields
    void findIdentity();
    std::vector<Variant> identity() const {
        payRow();
        return identityOf(row);
    }
    // The key of a row whose fields hold `values` (the columns read after the fields as the current row's).
    std::vector<Variant> identityOf(const std::vector<Variant>& values) const;
    // A row of a table without a key of its own, or whose key holds a Null (which names no one row), is
    // named by its row id alone, and a row id names another row once its row was deleted and the number
    // given again (SQLite gives the greatest one again). An edit or a delete through its position writes
    // the row of that row id only where it still holds the values this recordset read or last wrote for
    // it, as the write itself finds it; else the record was deleted or changed elsewhere (3167), and
    // nothing is written.
    bool namedByValues() const;
    // The print (KeyPrint) of the values this recordset holds for the current row: its values as read,
    // or, landed on from a bookmark whose row held other values when the bookmark was taken (the values
    // its holder read), those (`heldPrint`, kNoPrint otherwise: any read of a row puts it back).
    uint64_t heldPrint = 0;
    uint64_t heldValues() const;
    // The current row's values read again (`now`) with their stored forms (Stmt::columnStored), without
    // making them current; false when no row has its row id.
    bool readStored(std::vector<Variant>& now, std::vector<Variant>& stored);
    // `where` and its values matching a row that holds the stored values `stored`.
    std::string storedCondition(const std::vector<Variant>& stored,
                                std::vector<std::pair<Variant, std::optional<FieldType>>>& params) const;
    // The record `before` (whose held print was `held`) as deleted, and 3167.
    [[noreturn]] void lostRow(const std::vector<Variant>& before, uint64_t held);
    void updateByValues(const std::string& shape, const std::vector<size_t>& cols);
    void removeByValues();
    // `where` and its values matching the rows of a key.
    std::string identityCondition(const std::vector<Variant>& id,
                                  std::vector<std::pair<Variant, std::optional<FieldType>>>& params) const;
    // The row of key `id` made current after its row id turned out to name another row or none; the
    // recordset stays on the row as it was, deleted, when no row has the key. A key with a Null in it
    // names no one row: its row is not found again.
    void findAgain(const std::vector<Variant>& id, const std::vector<Variant>& before);
    // The current row read again as it stands now; its row id naming a row of another key, or none, the
    // row of key `id` is found again (findAgain).
    void readAgain(const std::vector<Variant>& id);

    // Table-type index.
    std::string indexName;
    bool indexUnique = false;  // a primary key or a unique index: no two rows share a whole key
    std::vector<int> keyFields;
    std::vector<bool> keyDesc;
    // Table-type in the order of a field (setOrder): keyFields holds it ascending, and `flip` walks that
    // order from its other end for a descending one (every fetch and every comparison of keys turned
    // round with it). Without an index that leads with the field, each read is a scan of the table: it
    // reads `readAhead` rows at a time.
    bool flip = false;
    int readAhead = 1;
    static constexpr int kOrderPageRows = 64;
    void setOrder(std::string_view field, bool descending);
    // Table-type: the position of the current row in the recordset's order when a move made it known
    // (the first row, a position set, steps from one), while the store is as knownChanges found it (no
    // change here, no commit of another station); -1 when it is not known. A position set near it is
    // reached by key from the row.
    int64_t knownPos = -1;
    ChangeStamp knownChanges;
    static constexpr int64_t kStepsToAPosition = 200;
    // Table-type: the count its last RecordCount gave, with the connection's changes then: a table whose
    // row ids run without a gap from the least to the greatest (as many as that count) has the row of
    // position p at the least row id plus p.
    int64_t countSeen = -1;
    ChangeStamp countChanges;
    // The table's rows as a count here or apart (marks) found them, while the store is as `now` finds it.
    std::optional<int64_t> rowsAsOf(const ChangeStamp& now);
    // The least and the greatest row id of a table-type recordset's table, read once for a stamp of the
    // store; none for an empty table.
    std::optional<std::pair<int64_t, int64_t>> rowidEnds(const ChangeStamp& now);
    std::optional<std::pair<int64_t, int64_t>> endsSeen;
    ChangeStamp endsChanges;
    bool endsRead = false;
    // Table-type: marks of positions in the order, while they are being made and after (RowCount), and
    // the count they follow; no marks for an order without an index, none at all once the order changed.
    std::shared_ptr<PositionMarks> marks;
    // New marks for the order as it is now, every `every` rows, with what a reader needs to make them.
    std::shared_ptr<PositionMarks> startMarks(int64_t every, MarkQuery* query);

    std::vector<int64_t> keys;                   // dynaset
    // A key read still under way (dbKeysOnLaterTurns), shared with the clones: `keys` and `prints` hold
    // the first of its keys; the uses that need more take them in (takeInKeys) or read on (keysTo,
    // needKeys: every key, the read's error thrown when it failed).
    std::shared_ptr<KeyRead> later;
    void takeInKeys();
    void keysTo(size_t n);
    void needKeys();
    // Dynaset of a table with a key: beside each row id, a print of the row's key as the list was read
    // (KeyPrint; kNoPrint where it is not known). Landing on a place whose row id now holds a row of
    // another key, or none (the table replaced, the row ids given again), finds every place's row again
    // by its print in one walk through the table's keys; only a key that is in no row is a deleted record.
    std::vector<uint64_t> prints;
    static constexpr uint64_t kNoPrint = 0;
    // Snapshot: its rows as read, never changed once read and shared by its clones (a clone of a view of
    // long values keeps no second copy of them); a Requery reads a list of its own.
    using SnapshotRows = std::vector<std::vector<Variant>>;
    std::shared_ptr<const SnapshotRows> rows;
    const SnapshotRows& snapshot() const {
        static const SnapshotRows none;
        return rows ? *rows : none;
    }

    mutable std::string columnsSql, orderAscSql, orderDescSql;  // generated SQL pieces, kept

    // The kept statements this recordset ran, by what differs between them (the rest of their text stays
    // the same while its fields and index do): found again without making their text, as long as the
    // connection keeps them.
    struct Ran {
        std::string shape;
        Stmt* st;
    };
    std::vector<Ran> ran;
    const Conn* ranOn = nullptr;
    uint64_t ranAt = 0;
    Stmt& prepared(std::string_view shape, const std::function<std::string()>& sql);
    static constexpr size_t kRanKept = 8;

    // Table-type on an engine that reads a page of rows at a time (a server): the rows after the current
    // one in the direction it moved, which the next moves that way land on. Any other move, and any change
    // on the connection, lets the page go.
    struct PagedRow {
        int64_t rowid;
        std::vector<Variant> row;
    };
    std::deque<PagedRow> page;
    // Table-type: the rows a step from row to row reads at once, as its caller asked (setWalkRows): the
    // rows after the one stepped to are the page the next steps that way land on, on any engine.
    int walkRows = 1;
    bool pageForward = true;
    int64_t pageAfter = 0;    // the row id the page follows
    int64_t pageChanges = 0;  // the connection's changes when it was read
    uint64_t pageReadIn = 0;  // and its writing transaction

    int editMode = dbEditNone;
    std::vector<Variant> buffer;
    std::vector<bool> dirty;
    int64_t lastModified = 0;
    bool hasLastModified = false;
    std::optional<std::vector<Variant>> lastModifiedKey;  // its key, where the layer knows it without a read

    void checkOpen() const;
    void openTable(const FileTable& t);
    void openQuery(bool userTyped);
    // A query of one table's rows, its keys read (or being read): the rows are named by row id, and a
    // dynaset edits them as the table does (its own statement stays read-only: the rows are written by key).
    void keyedOn(const std::string& tableName);
    // What a query read (its fields, rows, keys and current record) taken over from `from`.
    void takeQuery(RecordsetImpl& from);
    void release();

    void first();
    void last();
    void next();
    void previous();
    void move(int64_t n);
    // `withRow`: the row found is read in the seek's own statement (SeekRow).
    void seek(std::string_view op, const std::vector<Variant>& keys, bool withRow = false);
    // The keys of a seek as the index's fields compare them (a text as it is, however long).
    std::vector<Variant> seekKey(const std::vector<Variant>& keys) const;
    bool seekAndSet(const std::vector<Variant>& keys, const std::vector<std::pair<std::string_view, Variant>>& values);
    void find(std::string_view criteria, const std::vector<Variant>& values, bool forward, bool fromEnd,
              bool typed);
    void setIndex(std::string_view name);
    int64_t recordCount();
    int64_t absolutePosition();
    void setAbsolutePosition(int64_t p);
    std::string bookmark() const;
    void gotoBookmark(const std::string& b);
    void requery();

    Variant value(int i) const;
    void setValue(int i, const Variant& v);
    void addNew();
    void edit();
    void update();
    void updateStanding(const std::string& shape, const std::function<std::string()>& sql,
                        const std::vector<size_t>& cols, const std::string& idWhere,
                        const std::vector<std::pair<Variant, std::optional<FieldType>>>& idParams);
    void cancelUpdate();
    void remove();

public:
    const std::string& columnList() const;
    std::string orderBy(bool reverse) const;
    std::vector<Variant> currentKey() const;
    std::string keyCondition(const std::vector<Variant>& vals, bool withRowid, int64_t rid, bool forward,
                             bool inclusive, std::vector<std::pair<Variant, std::optional<FieldType>>>& params) const;
    // The first row in index order (`reverse`: from the end) that `where` takes; `paged`: with the rows
    // after it as a page (at least `pageRows` rows in all).
    bool fetch(const std::string& where, const std::vector<std::pair<Variant, std::optional<FieldType>>>& params,
               bool reverse, int64_t offset = 0, bool keep = true, bool paged = false,
               Scope::Mode mode = Scope::Mode::Code, int pageRows = 1);
    bool fetchStep(bool forward);
    // The first row in index order that `where` takes, made current with only its row id and key read
    // (rowOwed).
    bool fetchOwed(const std::string& where, const std::vector<std::pair<Variant, std::optional<FieldType>>>& params);
    bool stepFrom(bool forward);
    // The position of the row just read, against the store as that read saw it; `carried`: stepped from
    // a known one, against what that one was read against.
    void notePosition(int64_t p, const ChangeStamp* carried = nullptr);
    // setAbsolutePosition's ways to a position without counting rows up to it: steps by key from the
    // known position near it, and the row id of a table whose row ids have no gap. False where neither
    // serves.
    bool stepToPosition(int64_t p, const ChangeStamp& now);
    // Position p read by key from the last mark at or before it, and the rows after the mark up to it.
    bool rowOfMark(int64_t p, const ChangeStamp& now);
    // Table-type in the order of a field: a row whose field an edit here changed keeps, for the next
    // move from it, the place where it was come to (stepKey), and is passed over where it now stands by
    // the moves after it, until a move that does not go from row to row (forgetWalk).
    std::vector<Variant> stepKey;
    std::optional<int64_t> stepKeyRow;
    std::unordered_set<int64_t> movedRows;
    void forgetWalk();
    // A find on a table-type recordset of "[field] LIKE ?" whose value is a plain text (after a "*" or
    // not) and a trailing "*", on an engine that compares texts as SQLite's NOCASE: on a text field its
    // `where` becomes SQLite's own LIKE with the pattern in its form (in `params`); for a plain start, the
    // range of the field's values that every match lies in, with its two values added to `params`, where
    // an index of the field makes it serve; else "".
    static constexpr size_t kPlainSearchBytes = 256;
    std::string plainSearch(std::string_view criteria, const std::vector<Variant>& values,
                            std::vector<std::pair<Variant, std::optional<FieldType>>>& params, std::string& where);
    void updateRow();
    bool rowOfPosition(int64_t p, const ChangeStamp& now);
    // The least row id of a table-type recordset's table whose row ids have no gap (as many as the count
    // seen last, the store still as `now` finds it); none otherwise.
    std::optional<int64_t> gaplessFrom(const ChangeStamp& now);
    void loadRow(Stmt& st, int firstColumn);
    void readRowid(int64_t rid);
    void needRow() const;
    void setFromSnapshot();
    void landOnRow();
    // After an UPDATE … RETURNING that wrote row `rid`: the row as the store returned it is the current one.
    void landOnWrittenRow(Stmt& st, int64_t rid);
};

Variant ConvertForField(const Variant& v, const FieldInfo& f);

}  // namespace db::detail
