// The store's catalogue: every database file of the suite with its tables, fields and indexes, as data
// in the database layer's definitions. The shared databases live inside the store file of the data
// folder; the station's product keys and the data integrator's scratch database are standalone files.
// Code addresses fields by name, never by position.
#pragma once

#include <string_view>
#include <vector>

#include "platform/db/schema.h"

namespace store {

// Every database, shared ones first, in a fixed order.
const std::vector<db::DatabaseDef>& Catalogue();

// The shared databases alone (what the store file holds).
std::vector<db::DatabaseDef> SharedDatabases();

// Look-ups compare names without regard to case, as the engine does. nullptr when there is none.
const db::DatabaseDef* FindDatabase(std::string_view fileName);
const db::TableDef* FindTable(const db::DatabaseDef& database, std::string_view tableName);
const db::FieldDef* FindField(const db::TableDef& table, std::string_view fieldName);
const db::IndexDef* FindIndex(const db::TableDef& table, std::string_view indexName);

// A table by its name alone, in any database; `database` receives its database when given.
const db::TableDef* FindTableAnywhere(std::string_view tableName, const db::DatabaseDef** database = nullptr);

// Number of rows of the sales totals table and of the product-key table.
inline constexpr int kSalesRows = 118;     // rows 0 to 117
inline constexpr int kProductKeyRows = 603;  // rows 1 to 603

}  // namespace store
