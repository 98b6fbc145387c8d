// Making databases. Only the store maker and CopyDatabase create database files; OpenDatabase never does.
//
//   db::RegisterSharedDatabases(catalogue);   // which file names live in store.db, with their tables
//   db::CreateStore(dataFolder);              // <dataFolder>/store.db with every registered table
//   db::CreateDatabaseFile(path, def);        // a standalone file (pkeys.mdb, scratch files)
//
// Text(n) and Memo fields are TEXT that compares ignoring case; Yes/No keeps -1/0; Byte, Integer and Long
// are whole numbers in their ranges; Currency a number of four decimals; Date/Time ISO-8601 text (a date
// written as "12-13-2026" or a serial number is stored as that date). Sizes, ranges and types are checked
// by the file itself on every write, SQL included.
#pragma once

#include <string>
#include <vector>

#include "platform/db/schema.h"

namespace db {

// Tells the layer which file names are logical databases inside store.db and which tables each holds
// (case-insensitive names). Replaces any earlier registration. Table names are unique across shared
// databases.
void RegisterSharedDatabases(const std::vector<DatabaseDef>& shared);
// The registered shared databases.
std::vector<DatabaseDef> SharedDatabases();

// Makes <dataFolder>/store.db holding every table and index of every registered shared database.
// Refuses with 58 when store.db exists; a missing folder gives 76. The file appears whole or not at all.
void CreateStore(const std::string& dataFolder);

// Makes a standalone database file with the given tables. Refuses with 58 when it exists.
void CreateDatabaseFile(const std::string& path, const DatabaseDef& def);

// A store on a database server: lays the functions of its SQL afresh, as this program has them (after
// an update of the program, whose newer layer refuses the older functions with 3049). One transaction
// under the store's writer lock; 3049 when the data folder holds no store on a server.
void UpgradeStoreFunctions(const std::string& dataFolder);

}  // namespace db
