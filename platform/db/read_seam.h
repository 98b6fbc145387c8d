// The rows a store on a server gives back: each row a statement's result holds, as it is stepped to, is
// reported to the watcher set here, once for each table the row holds columns of. Nothing is reported
// while none is set (a statement's step then tests one pointer). The store's own catalogue (its "~" tables,
// the layer's `pos_meta` and the server's system tables) is left out. The tests' stations sweep sets one,
// to tell which rows a flow has read by the time a person answers a box (on a store file SQLite's trace of
// rows tells it).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace db::seam {

// A value of a row read, as the server gave it: its column, the OID of its type, its text (a bytea's
// text form "\x…"), or Null.
struct ReadValue {
    std::string column;
    unsigned type = 0;
    bool null = false;
    std::string text;
};

// A row read from one table: the table's row id ("~rowid") where the result holds it, else the values of
// the table's columns it holds.
struct ReadRow {
    std::string store;  // the server file of the connection that read it
    std::string sql;    // the statement's text, as the layer wrote it
    std::string table;
    int64_t rowid = -1;
    std::vector<ReadValue> values;
};

using ReadWatcher = void (*)(const ReadRow& row);
// Sets the watcher (null for none); gives the one set before.
ReadWatcher SetReadWatcher(ReadWatcher watcher);
// The watcher set, or null.
ReadWatcher CurrentReadWatcher();

}  // namespace db::seam
