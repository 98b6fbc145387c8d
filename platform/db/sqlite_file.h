// A raw SQLite connection onto a file of the layer, for the few tools and tests that write or read one
// without the layer (a fuzz seed, a benchmark's bulk load, a test that plants bytes another program
// left). Nothing of the object model needs it.
#pragma once

#include <sqlite3.h>

namespace db {

// Registers the functions that the files' own checks call (a date written as text becomes a date) and
// every function that translated SQL calls.
void PrepareConnection(sqlite3* connection);

// Registers only the functions and aggregates that translated SQL calls. Call once per connection.
void RegisterSqlFunctions(sqlite3* connection);

}  // namespace db
