// The other station of the stations sweep (stations.cpp): a connection of its own on the run's store, a
// raw one that goes round the programs' layer as another register or the office does: on a store file a
// SQLite connection, on a store on a server (the data folder's server file) a libpq one. Its rows come as
// the cells the sweep's oracle compares, whatever the engine.
//
//   std::unique_ptr<sweep::StationStore> o = sweep::StationStore::Open(at.data);
//   sweep::Tables now = o->read();
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sweep {

// A stored value as the comparisons take it: its kind (SQLite's storage classes: SQLITE_INTEGER,
// SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB, SQLITE_NULL) and its text (a real's as SQLite writes one, 15
// digits; a blob's bytes). `exact` is a real's full text, to find the row by it; it takes no part in a
// comparison.
struct Cell {
    int type = SQLITE_NULL;
    std::string text;
    std::string exact;
    bool operator==(const Cell& o) const { return type == o.type && text == o.text; }
    bool operator!=(const Cell& o) const { return !(*this == o); }
    bool numeric() const { return type == SQLITE_INTEGER || type == SQLITE_FLOAT; }
    std::string shown() const { return type == SQLITE_NULL ? "Null" : type == SQLITE_TEXT ? "\"" + text + "\"" : text; }
};

// A value of SQLite's.
Cell CellOf(sqlite3_value* v);
// A value as a server gives it (its type's OID; its text, a bytea's as "\x…"), or Null. Its integer kinds
// are integers; numeric, real and double precision reals; bytea a blob; every other type text.
Cell ServerCell(unsigned type, bool null, const std::string& text);

using Row = std::vector<Cell>;
// Every table of the store as it stands, by row id.
using Tables = std::map<std::string, std::map<int64_t, Row>>;

class StationStore {
public:
    // The store of the data folder: its server file's database where it holds one, else its store.db.
    // Throws when it cannot be reached.
    static std::unique_ptr<StationStore> Open(const std::filesystem::path& data);
    // Whether the data folder's store is on a server.
    static bool OnServer(const std::filesystem::path& data);

    virtual ~StationStore() = default;
    StationStore() = default;
    StationStore(const StationStore&) = delete;
    StationStore& operator=(const StationStore&) = delete;

    // The table's columns in their order (a server's hidden "~rowid" left out).
    virtual const std::vector<std::string>& columns(const std::string& table) = 0;
    // The columns of the table's first unique key (its primary key, else its first unique index); none when
    // it has no such key.
    virtual const std::vector<std::string>& key(const std::string& table) = 0;
    // The row of the table with the row id ("~rowid" on a server), as it stands.
    virtual std::optional<Row> row(const std::string& table, int64_t rowid) = 0;
    // Every table of the store (its own catalogue left out), or only those named.
    virtual Tables read(const std::vector<std::string>& only = {}) = 0;
    // The row id of a row of the table whose columns hold the values (a case-blind match for text, as the
    // store's keys compare); none when no row does.
    virtual std::optional<int64_t> find(const std::string& table,
                                        const std::vector<std::pair<std::string, Cell>>& by) = 0;

    // The other station's actions on one row; false when the store refuses it.
    virtual bool remove(const std::string& table, int64_t rowid) = 0;
    virtual bool change(const std::string& table, int64_t rowid, size_t field, const Cell& value) = 0;
    // A copy of the row under a new row id (`added`).
    virtual bool copy(const std::string& table, int64_t rowid, int64_t* added) = 0;

    // A copy of the store as it stands into `folder`/store.db, a SQLite file with the store's tables (the
    // store's sums read it).
    virtual void copyTo(const std::filesystem::path& folder) = 0;
};

}  // namespace sweep
