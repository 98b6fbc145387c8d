// The engines behind the layer (internal). A store is the data folder's store.db, a SQLite file; what is
// SQLite's own (its connection and statements, its definitions tables, its errors) lives behind this
// interface, so that another engine can hold a store with the same object model above it: RecordsetImpl,
// DatabaseImpl and Variant stay one copy.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/internal.h"

namespace db::detail {

class Backend {
public:
    virtual ~Backend() = default;
    // A connection to an existing store or standalone database at `path` (never creating one).
    virtual std::shared_ptr<Conn> connect(const std::string& path) = 0;
    // Lays a new store or standalone database at `path` holding the tables given, each with the name of
    // the logical database it belongs to; it appears whole or not at all, and an existing one is never
    // replaced (58).
    virtual void create(const std::string& path, const std::vector<std::pair<std::string, const TableDef*>>& tables) = 0;
};

// The engine of a store or database file (every file today is SQLite's).
Backend& BackendOf(const std::string& path);
Backend& SqliteBackend();

}  // namespace db::detail
