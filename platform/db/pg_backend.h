// PostgreSQL behind the layer (internal): a store on a database server, named by the data folder's server
// file. Each logical database is a schema of the store's server database; `pos_meta` holds the layer's
// version and the definitions; every table has a hidden "~rowid" key (its row key and bookmarks).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/db/backend.h"

namespace db::detail {

// The layer's version of what it lays on a server (tables, definitions, triggers, functions).
inline constexpr int kPgLayerVersion = 2;

// True for the server file (storefiles.h) a data folder holds in place of store.db.
bool IsServerFile(const std::string& path);

// What the server file says: where the store is.
struct ServerAddress {
    std::string host, port, dbname, user, sslmode;
};
// The server file read: `key=value` lines of those five keys (blanks round them, comments after "#" or ";");
// 53 when it is missing, kDatabaseDamaged for a line that is no key and value or a file without dbname,
// 3029 for another key.
ServerAddress ReadServerFile(const std::string& path);

Backend& PgBackend();

// The schema that holds a logical database ("products" for products.mdb).
std::string PgSchemaOf(const std::string& logical);

// The exclusive and deny-read opens of a store on a server: session advisory locks (class kPgOpenLocks,
// one key per logical database and table) on one connection per process and store, and a table of the
// holders in this process, because the server's locks are re-entrant within a session and two handles
// here must still conflict as two stations do.
inline constexpr int32_t kPgOpenLocks = 0x504f54;
int32_t PgLockKey(const std::string& key);
class PgLocks {
public:
    explicit PgLocks(const std::string& serverFile);
    ~PgLocks();
    PgLocks(const PgLocks&) = delete;
    PgLocks& operator=(const PgLocks&) = delete;
    // Takes the holder's lock of a key (mode 1 shared, 2 exclusive) or lets it go (mode 0); false when
    // another holder's lock conflicts.
    bool set(const void* holder, const std::string& key, int mode);
    // Whether a holder other than `holder`, here or at another station, has the key (exclusively, or at all).
    bool heldElsewhere(const void* holder, const std::string& key, bool exclusiveOnly);
    // Whether this process's hold of the key was lost: the server ended the session that kept it (a restart,
    // an administrator), and another station took the key before it could be had again. Its holders are
    // refused from then on, never left to run as if they still had it; taken again (set), it is held.
    bool lost(const std::string& key);
    // Inside a workspace transaction on the server that writes, the session that keeps the holds is looked
    // at by the transaction's first statement and again before its COMMIT, not at every statement: the
    // keys asked about (lost) meanwhile, one of which was lost since, refuse the COMMIT (refused()).
    // Outside such a transaction every statement looks at it. The key refused, if any.
    std::optional<std::string> refused(const std::vector<std::string>& keys);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
// The process's lock connection of a store, made on first use and kept while a holder needs it.
std::shared_ptr<PgLocks> PgLocksOf(const std::string& serverFile);

// A write's server text with its tables' hold check folded in (two values after its `parameters`: the
// class of the open locks and the keys as an int4[]); empty for a text it does not fold. `oneKey`: the
// check of a single key (an int4), folded into a one-row INSERT only.
std::string FoldHoldCheck(const std::string& sql, int parameters, bool oneKey = false);

// Whole logical databases of a store on a server: the space its tables take (with their indexes), a
// compaction (VACUUM and fresh statistics), and a repair (its definitions read whole, its indexes rebuilt).
int64_t PgDatabaseSize(const std::string& serverFile, const std::string& logical);
void PgCompact(const std::string& serverFile, const std::string& logical);
void PgRepair(const std::string& serverFile, const std::string& logical);

}  // namespace db::detail
