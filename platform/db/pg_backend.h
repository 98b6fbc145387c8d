// PostgreSQL behind the layer (internal): a store on a database server, named by the data folder's server
// file. Each logical database is a schema of the store's server database; `pos_meta` holds the layer's
// version and the definitions; every table has a hidden "~rowid" key (its row key and bookmarks).
#pragma once

#include <string>

#include "platform/db/backend.h"

namespace db::detail {

// The server file a data folder holds in place of store.db.
inline constexpr const char* kServerFile = "storeserver.ini";
bool IsServerFile(const std::string& path);

Backend& PgBackend();

// The schema that holds a logical database ("products" for products.mdb).
std::string PgSchemaOf(const std::string& logical);

}  // namespace db::detail
