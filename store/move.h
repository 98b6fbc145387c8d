// Moving a store between its store file and a database server, and back, without losing a row.
//
//   store::MoveToServer("/srv/pos/posdata", "host=10.0.0.5 port=5432 dbname=selvo_store user=selvo", out);
//   store::MoveToFile("/srv/pos/posdata", out);
//
// Every logical database of the store is opened exclusively first and held until the end: a station still
// working refuses the move (3045). Each is copied out through the layer and restored into the new store; then
// every table's rows are counted and hashed in both, in row key order, each value in one canonical text.
// Only when every table agrees is the switch made, last: to the server, the server file written and the store
// file renamed to `store.db.moved-<yyyymmdd-hhmmss>` (kept); to a file, the store file laid in and the server
// file renamed the same way (the server database kept). Any failure before the switch leaves the old store in
// use, untouched, and drops what was laid of the new one. Progress and the checks go to `out`.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/db/dao.h"

namespace store {

// A move that did not happen: the old store is in use as before. `number` is the layer's error number when
// the layer gave one (3045 while a station has a database open), 0 otherwise.
class MoveFailed : public std::runtime_error {
public:
    MoveFailed(const std::string& what, int number) : std::runtime_error(what), number_(number) {}
    int number() const { return number_; }

private:
    int number_;
};

// One table of a store as the move compares it.
struct TableSum {
    std::string database;  // the logical database's file name
    std::string table;
    int64_t rows = 0;
    std::string sha256;  // lower-case hex of the rows' canonical text
    bool operator==(const TableSum&) const = default;
};

// The canonical text of one value: its kind and its value, so that Null and the empty text differ, a
// Currency is exact to 0.0001 and a date is read to the second.
std::string CanonicalText(const db::Variant& value);

// Every table of one open logical database, read through the layer in the table's own (row key) order.
std::vector<TableSum> DatabaseSums(db::Database& database);

// Every table of every logical database of the store in `dataFolder`, in the order the store registers them.
std::vector<TableSum> StoreSums(const std::string& dataFolder);

// The moves. `conninfo` is `host=… port=… dbname=… user=…` (and `sslmode=`), the keys of the server file;
// the database must be empty and the user's own. They give the tables as compared (the old store's and the
// new one's alike). Throws MoveFailed.
std::vector<TableSum> MoveToServer(const std::string& dataFolder, const std::string& conninfo, std::ostream& out);
std::vector<TableSum> MoveToFile(const std::string& dataFolder, std::ostream& out);

namespace testing {
// Called after every check agreed, just before the switch (null: nothing). A hook that throws makes the move
// fail there.
void SetBeforeSwitch(std::function<void()> hook);
}  // namespace testing

}  // namespace store
