// The other station's connection on a store file (SQLite) and on a store on a server (libpq).
#include "tests/support/sweep/station_store.h"

#include <libpq-fe.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "platform/db/pg_backend.h"
#include "platform/db/sqlite_backend.h"
#include "platform/db/storefiles.h"

namespace sweep {

namespace fs = std::filesystem;

namespace {

// A quote inside the name is doubled: a"b becomes "a""b". Both engines read identifiers this way,
// and names cannot be bound as parameters, so they have to be put into the statement's text.
std::string Quoted(const std::string& name) {
    std::string out = "\"";
    for (char ch : name) out += ch == '"' ? std::string("\"\"") : std::string(1, ch);
    return out + "\"";
}

// A real as SQLite writes one ("%!.15g": 15 digits, a point always).
std::string RealText(double d) {
    char text[64];
    std::snprintf(text, sizeof text, "%.15g", d);
    std::string out = text;
    // 3 prints as "3" and becomes "3.0", while 2.5 has its point already. Infinities and NaN have
    // no point either and are left as printed.
    if (std::isfinite(d) && out.find_first_of(".e") == std::string::npos) out += ".0";
    return out;
}

// 17 digits bring back the same double when read again, which RealText's 15 do not: 0.1 + 0.2 is
// 0.30000000000000004 here and 0.3 there.
std::string ExactText(double d) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", d);
    return text;
}

// ------------------------------------------------------------------------------------------- SQLite

class FileStore final : public StationStore {
public:
    // Without SQLITE_OPEN_CREATE a missing store is an error and not a new empty file. The null
    // name picks SQLite's default file system, so a file system put in front of it sees this
    // connection's work as well.
    explicit FileStore(const fs::path& store) {
        if (sqlite3_open_v2(store.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            // The destructor does not run for a constructor that throws, so the connection is
            // closed here.
            sqlite3_close_v2(db_);  // a failed open still hands back its connection
            throw std::runtime_error("the other station cannot open " + store.string());
        }
        // A statement that meets another connection's lock tries again for up to 20 seconds before
        // it fails as busy.
        sqlite3_busy_timeout(db_, 20000);
        // The store's triggers call the layer's own functions (a date field's check): without them every
        // change or copy of a row of such a table (product1, customer ...) would be refused.
        db::detail::RegisterFunctions(db_);
    }
    ~FileStore() override { sqlite3_close_v2(db_); }

    // Asks the store once for each table and keeps the answer, so a column added later is not
    // seen. An unknown table is kept as an empty list. The reference handed out stays valid while
    // other tables are added, since a std::map does not move its elements.
    const std::vector<std::string>& columns(const std::string& table) override {
        auto it = columns_.find(table);
        if (it != columns_.end()) return it->second;
        std::vector<std::string>& out = columns_[table];
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db_, ("PRAGMA table_info(" + Quoted(table) + ")").c_str(), -1, &st, nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW) out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        sqlite3_finalize(st);
        return out;
    }

    // Finds the fields that tell a row from the others: those of the primary key's index, else
    // those of another unique index. The answer is kept as in columns(), the empty one for a table
    // without such an index too.
    const std::vector<std::string>& key(const std::string& table) override {
        auto it = keys_.find(table);
        if (it != keys_.end()) return it->second;
        std::vector<std::string>& out = keys_[table];
        std::vector<std::string> indexes;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db_, ("PRAGMA index_list(" + Quoted(table) + ")").c_str(), -1, &st, nullptr);
        std::string primary;
        while (st && sqlite3_step(st) == SQLITE_ROW) {
            // In index_list's rows column 1 is the name, 2 whether the index is unique, and 3
            // where it came from, "pk" for a primary key.
            if (sqlite3_column_int(st, 2) == 0) continue;
            const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            const std::string origin = reinterpret_cast<const char*>(sqlite3_column_text(st, 3));
            if (origin == "pk") primary = name;
            indexes.push_back(name);
        }
        sqlite3_finalize(st);
        // An INTEGER PRIMARY KEY is the rowid itself and has no index in this list, so a table
        // with just that key ends here with no fields.
        if (indexes.empty()) return out;
        // Without a primary key's index the last entry is taken, the unique index that was made
        // first.
        const std::string chosen = primary.empty() ? indexes.back() : primary;  // index_list lists the newest first
        sqlite3_prepare_v2(db_, ("PRAGMA index_info(" + Quoted(chosen) + ")").c_str(), -1, &st, nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW) {
            // The name is null where the index holds an expression and not a column; such a part
            // is left out.
            const unsigned char* name = sqlite3_column_text(st, 2);
            if (name) out.emplace_back(reinterpret_cast<const char*>(name));
        }
        sqlite3_finalize(st);
        return out;
    }

    // The cells lie in the table's column order, so a position in the row is the `field` that
    // change() takes. A statement that fails and a row that is gone both give nullopt.
    std::optional<Row> row(const std::string& table, int64_t rowid) override {
        sqlite3_stmt* st = nullptr;
        const std::string sql = "SELECT * FROM " + Quoted(table) + " WHERE rowid = ?";
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return std::nullopt;
        sqlite3_bind_int64(st, 1, rowid);
        std::optional<Row> out;
        if (sqlite3_step(st) == SQLITE_ROW) {
            Row r;
            for (int i = 0; i < sqlite3_column_count(st); ++i) r.push_back(CellOf(sqlite3_column_value(st, i)));
            out = std::move(r);
        }
        sqlite3_finalize(st);
        return out;
    }

    // An empty `only` means the tables the store itself lists. Rows are filed under their rowid,
    // so two readings can be matched row by row even where the cells have changed.
    Tables read(const std::vector<std::string>& only) override {
        Tables out;
        std::vector<std::string> names = only;
        sqlite3_stmt* st = nullptr;
        if (names.empty()) {
            sqlite3_prepare_v2(db_, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &st, nullptr);
            while (st && sqlite3_step(st) == SQLITE_ROW) names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            sqlite3_finalize(st);
        }
        for (const std::string& name : names) {
            // Passes over SQLite's own tables and those whose name begins with "~", also when the
            // caller asked for them by name.
            if (name.rfind("sqlite_", 0) == 0 || name.rfind("~", 0) == 0) continue;
            // The entry is made before the query, so a table with no rows still appears in the
            // result.
            auto& rows = out[name];
            // The rowid is asked for in front, as column 0, which is why the cells below start at
            // 1.
            sqlite3_prepare_v2(db_, ("SELECT rowid, * FROM " + Quoted(name)).c_str(), -1, &st, nullptr);
            while (st && sqlite3_step(st) == SQLITE_ROW) {
                Row r;
                for (int i = 1; i < sqlite3_column_count(st); ++i) r.push_back(CellOf(sqlite3_column_value(st, i)));
                rows[sqlite3_column_int64(st, 0)] = std::move(r);
            }
            sqlite3_finalize(st);
        }
        return out;
    }

    // Builds one condition per pair, such as WHERE "a" IS ? AND "b" IS ?. IS takes two NULLs as
    // equal where = would never match them. With no pairs the statement does not prepare and
    // nothing is found. Of several rows that fit, whichever the engine meets first is returned.
    std::optional<int64_t> find(const std::string& table, const std::vector<std::pair<std::string, Cell>>& by) override {
        std::string sql = "SELECT rowid FROM " + Quoted(table) + " WHERE ";
        for (size_t i = 0; i < by.size(); ++i) sql += (i ? " AND " : "") + Quoted(by[i].first) + " IS ?";
        sql += " LIMIT 1";
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return std::nullopt;
        for (size_t i = 0; i < by.size(); ++i) Bind(st, static_cast<int>(i + 1), by[i].second);
        std::optional<int64_t> out;
        if (sqlite3_step(st) == SQLITE_ROW) out = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        return out;
    }

    // True when exactly this one row went. The step's result has to be tested too: after a failed
    // statement sqlite3_changes can still tell the count of an earlier one.
    bool remove(const std::string& table, int64_t rowid) override {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, ("DELETE FROM " + Quoted(table) + " WHERE rowid = ?").c_str(), -1, &st, nullptr) !=
            SQLITE_OK)
            return false;
        sqlite3_bind_int64(st, 1, rowid);
        const int rc = sqlite3_step(st);
        sqlite3_finalize(st);
        return rc == SQLITE_DONE && sqlite3_changes(db_) == 1;
    }

    // `field` counts from 0 in the order of columns(). An unknown table has no columns, so every
    // field is refused before any SQL is built. False also covers a refusal by a trigger or
    // constraint, a lock that outlasts the wait, and a row that is gone.
    bool change(const std::string& table, int64_t rowid, size_t field, const Cell& value) override {
        const std::vector<std::string>& cols = columns(table);
        if (field >= cols.size()) return false;
        sqlite3_stmt* st = nullptr;
        const std::string sql = "UPDATE " + Quoted(table) + " SET " + Quoted(cols[field]) + " = ? WHERE rowid = ?";
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return false;
        Bind(st, 1, value);
        sqlite3_bind_int64(st, 2, rowid);
        const int rc = sqlite3_step(st);
        sqlite3_finalize(st);
        return rc == SQLITE_DONE && sqlite3_changes(db_) == 1;
    }

    // Doubles a row inside the store, so the cells never pass through Cell and lose nothing. The
    // rowid is not among the named columns and the engine gives a new one. Where a unique index
    // covers the copied values the insert is refused, and `added` stays untouched.
    bool copy(const std::string& table, int64_t rowid, int64_t* added) override {
        const std::vector<std::string>& cols = columns(table);
        std::string names;
        for (size_t i = 0; i < cols.size(); ++i) names += (i ? ", " : "") + Quoted(cols[i]);
        const std::string sql = "INSERT INTO " + Quoted(table) + " (" + names + ") SELECT " + names + " FROM " +
                                Quoted(table) + " WHERE rowid = ?";
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return false;
        sqlite3_bind_int64(st, 1, rowid);
        const int rc = sqlite3_step(st);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE || sqlite3_changes(db_) != 1) return false;
        *added = sqlite3_last_insert_rowid(db_);
        return true;
    }

    void copyTo(const fs::path& folder) override {
        fs::create_directories(folder);
        sqlite3* copy = nullptr;
        if (sqlite3_open((folder / "store.db").c_str(), &copy) == SQLITE_OK)
            if (sqlite3_backup* b = sqlite3_backup_init(copy, "main", db_, "main")) {
                // -1 copies all pages in a single step, so no other connection's commit can fall
                // between two parts of the copy.
                sqlite3_backup_step(b, -1);
                sqlite3_backup_finish(b);
            }
        // Runs after a failed open too, since SQLite can hand back a connection even then.
        sqlite3_close(copy);
    }

    // Binds a cell under its own type, parameters counted from 1. It is static and public because
    // the server store's copyTo fills its SQLite file through it as well.
    static void Bind(sqlite3_stmt* st, int at, const Cell& c) {
        switch (c.type) {
            case SQLITE_INTEGER: sqlite3_bind_int64(st, at, std::strtoll(c.text.c_str(), nullptr, 10)); break;
            case SQLITE_FLOAT:
                // The exact digits come first: bound from its 15-digit text, 0.30000000000000004
                // would be stored as 0.3. The text serves for a cell made without them.
                sqlite3_bind_double(st, at, std::strtod((c.exact.empty() ? c.text : c.exact).c_str(), nullptr));
                break;
            // SQLITE_TRANSIENT has SQLite take its own copy, so the cell need not live until the
            // statement runs.
            case SQLITE_TEXT: sqlite3_bind_text(st, at, c.text.data(), static_cast<int>(c.text.size()), SQLITE_TRANSIENT); break;
            case SQLITE_BLOB: sqlite3_bind_blob(st, at, c.text.data(), static_cast<int>(c.text.size()), SQLITE_TRANSIENT); break;
            default: sqlite3_bind_null(st, at); break;
        }
    }

private:
    sqlite3* db_ = nullptr;
    // Filled on first use by columns() and key(), and not renewed while the connection lives.
    std::map<std::string, std::vector<std::string>> columns_;
    std::map<std::string, std::vector<std::string>> keys_;
};

// ------------------------------------------------------------------------------------------- server

struct ResultDeleter {
    // libpq allocates its results itself, so they go back through PQclear and not through delete.
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// Gives the same answers from a PostgreSQL store, where a column named "~rowid" plays the part of
// SQLite's rowid. Statements go through Exec, whose null result means failure, so methods test it
// before they read it. A table is known by its entry in schemaOf_, loaded once by the constructor;
// values travel as text in both directions.
class ServerStoreOf final : public StationStore {
public:
    explicit ServerStoreOf(const fs::path& serverFile) {
        const db::detail::ServerAddress a = db::detail::ReadServerFile(serverFile.string());
        // Two parallel lists, each ended by a null. The values point into `a`, which outlives the
        // call. With no sslmode in the file "prefer" is used: encryption is tried first and a
        // plain connection taken if the server has none.
        const char* keys[] = {"host", "port", "user", "dbname", "sslmode", nullptr};
        const char* values[] = {a.host.c_str(), a.port.c_str(), a.user.c_str(), a.dbname.c_str(),
                                a.sslmode.empty() ? "prefer" : a.sslmode.c_str(), nullptr};
        pg_ = PQconnectdbParams(keys, values, 0);
        if (!pg_ || PQstatus(pg_) != CONNECTION_OK) {
            // The message belongs to the connection and is copied before PQfinish frees it. A null
            // connection means that libpq had no memory even for the object; a refused one is an
            // object with a bad status.
            const std::string why = pg_ ? PQerrorMessage(pg_) : "out of memory";
            PQfinish(pg_);
            throw std::runtime_error("the other station cannot reach the store of " + serverFile.string() + ": " + why);
        }
        // Without this libpq would print the server's notices to stderr.
        PQsetNoticeProcessor(pg_, [](void*, const char*) {}, nullptr);
        // A row the flow holds locked in a transaction open across a box: the other station does not wait
        // for the person (who waits for it), its action is refused.
        Exec("SET lock_timeout = '3s'");
        // The map is keyed by the table's name alone, so for a name found in two schemas the one
        // later in this order stays.
        Result t = Exec("SELECT sch, tbl FROM pos_meta.tables ORDER BY sch, ord");
        for (int i = 0; t && i < PQntuples(t.get()); ++i) schemaOf_[PQgetvalue(t.get(), i, 1)] = PQgetvalue(t.get(), i, 0);
    }
    ~ServerStoreOf() override { PQfinish(pg_); }

    const std::vector<std::string>& columns(const std::string& table) override {
        auto it = columns_.find(table);
        if (it != columns_.end()) return it->second;
        std::vector<std::string>& out = columns_[table];
        // Tested with count() because schemaOf_[table] would add an empty schema for an unknown
        // name, and the table would pass for known from then on.
        if (!schemaOf_.count(table)) return out;
        // The quoted schema and name are joined and cast to regclass, which keeps their case.
        // Positive numbers leave out the system's columns, and dropped ones still stand in the
        // catalogue. "~rowid" is left out so that positions count just the table's own fields and
        // copy() does not carry the old id over.
        Result r = Exec("SELECT a.attname FROM pg_catalog.pg_attribute a WHERE a.attrelid = ($1 || '.' || $2)::regclass "
                        "AND a.attnum > 0 AND NOT a.attisdropped AND a.attname <> '~rowid' ORDER BY a.attnum",
                        {Quoted(schemaOf_[table]), Quoted(table)});
        for (int i = 0; r && i < PQntuples(r.get()); ++i) out.emplace_back(PQgetvalue(r.get(), i, 0));
        return out;
    }

    const std::vector<std::string>& key(const std::string& table) override {
        auto it = keys_.find(table);
        if (it != keys_.end()) return it->second;
        std::vector<std::string>& out = keys_[table];
        if (!schemaOf_.count(table)) return out;
        // A primary index sorts before the unique ones, and the lowest `ord` decides among equals.
        Result r = Exec("SELECT fields FROM pos_meta.indexes WHERE sch = $1 AND tbl = $2 AND (uniq OR prim) "
                        "ORDER BY prim DESC, ord LIMIT 1",
                        {schemaOf_[table], table});
        if (!r || PQntuples(r.get()) == 0) return out;
        const std::string fields = PQgetvalue(r.get(), 0, 0);
        // One field a line, each after its order letter: "Acode\nDdate" gives "code" and then
        // "date". The last line needs no line break, and a line with no name after its letter is
        // passed over.
        for (size_t at = 0; at < fields.size();) {
            size_t nl = fields.find('\n', at);
            if (nl == std::string::npos) nl = fields.size();
            if (nl > at + 1) out.push_back(fields.substr(at + 1, nl - at - 1));  // after its order, A or D
            at = nl + 1;
        }
        return out;
    }

    std::optional<Row> row(const std::string& table, int64_t rowid) override {
        if (!schemaOf_.count(table)) return std::nullopt;
        // The columns are named because SELECT * would bring "~rowid" along and shift the cells.
        Result r = Exec("SELECT " + List(table) + " FROM " + Name(table) + " WHERE \"~rowid\" = $1",
                        {std::to_string(rowid)});
        if (!r || PQntuples(r.get()) != 1) return std::nullopt;
        return RowOf(r.get(), 0, 0);
    }

    Tables read(const std::vector<std::string>& only) override {
        Tables out;
        std::vector<std::string> names = only;
        if (names.empty())
            for (const auto& [table, schema] : schemaOf_) names.push_back(table);
        for (const std::string& name : names) {
            // A name the server's list does not have gets no entry at all.
            if (name.rfind("~", 0) == 0 || !schemaOf_.count(name)) continue;
            auto& rows = out[name];
            const std::string list = List(name);
            // For a table without fields the list is empty and the comma must go with it; the ids
            // are still read.
            Result r = Exec("SELECT \"~rowid\"" + (list.empty() ? std::string() : ", " + list) + " FROM " + Name(name));
            for (int i = 0; r && i < PQntuples(r.get()); ++i)
                rows[std::strtoll(PQgetvalue(r.get(), i, 0), nullptr, 10)] = RowOf(r.get(), i, 1);
        }
        return out;
    }

    std::optional<int64_t> find(const std::string& table, const std::vector<std::pair<std::string, Cell>>& by) override {
        if (!schemaOf_.count(table)) return std::nullopt;
        std::string sql = "SELECT \"~rowid\" FROM " + Name(table) + " WHERE ";
        std::vector<std::optional<std::string>> values;
        for (size_t i = 0; i < by.size(); ++i) {
            // The server's form of an equality that holds for two NULLs, so a null cell can be
            // searched for like the others.
            sql += (i ? " AND " : "") + Quoted(by[i].first) + " IS NOT DISTINCT FROM $" + std::to_string(i + 1);
            values.push_back(Value(by[i].second));
        }
        Result r = Exec(sql + " LIMIT 1", values);
        if (!r || PQntuples(r.get()) != 1) return std::nullopt;
        return std::strtoll(PQgetvalue(r.get(), 0, 0), nullptr, 10);
    }

    bool remove(const std::string& table, int64_t rowid) override {
        if (!schemaOf_.count(table)) return false;
        Result r = Exec("DELETE FROM " + Name(table) + " WHERE \"~rowid\" = $1", {std::to_string(rowid)});
        // PQcmdTuples gives the number of rows as text; "1" means that this row was there and is
        // gone.
        return r && std::strcmp(PQcmdTuples(r.get()), "1") == 0;
    }

    bool change(const std::string& table, int64_t rowid, size_t field, const Cell& value) override {
        const std::vector<std::string>& cols = columns(table);
        // Also stops an unknown table, whose column list is empty, before Name() looks up its
        // schema.
        if (field >= cols.size()) return false;
        Result r = Exec("UPDATE " + Name(table) + " SET " + Quoted(cols[field]) + " = $1 WHERE \"~rowid\" = $2",
                        {Value(value), std::to_string(rowid)});
        return r && std::strcmp(PQcmdTuples(r.get()), "1") == 0;
    }

    bool copy(const std::string& table, int64_t rowid, int64_t* added) override {
        if (!schemaOf_.count(table)) return false;
        // Its "~rowid" comes from its identity, as a station's new row's does.
        const std::string list = List(table);
        // RETURNING hands back the new row's id from the same statement, so no second query has to
        // look for it.
        Result r = Exec("INSERT INTO " + Name(table) + " (" + list + ") SELECT " + list + " FROM " + Name(table) +
                            " WHERE \"~rowid\" = $1 RETURNING \"~rowid\"",
                        {std::to_string(rowid)});
        if (!r || PQntuples(r.get()) != 1) return false;
        *added = std::strtoll(PQgetvalue(r.get(), 0, 0), nullptr, 10);
        return true;
    }

    // Rebuilds the server's tables as rows of a plain SQLite file, without their indexes or
    // triggers. The ids become rowids, so the copy can be looked up by the same numbers as the
    // store.
    void copyTo(const fs::path& folder) override {
        fs::create_directories(folder);
        const fs::path file = folder / "store.db";
        // Tables left from an earlier copy would make the CREATE TABLE below fail.
        fs::remove(file);
        sqlite3* copy = nullptr;
        if (sqlite3_open(file.c_str(), &copy) != SQLITE_OK) {
            sqlite3_close(copy);
            return;
        }
        // With neither journal nor syncs a copy cut short cannot be recovered; the file is new
        // here, so no earlier content depends on it. One transaction around all tables spares a
        // commit for each row.
        sqlite3_exec(copy, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr, nullptr);
        // One moment of the store.
        Exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
        for (const auto& [table, rows] : read({})) {
            const std::vector<std::string>& cols = columns(table);
            std::string names, marks;
            for (size_t i = 0; i < cols.size(); ++i) {
                names += (i ? ", " : "") + Quoted(cols[i]);
                marks += i ? ", ?" : "?";
            }
            // The columns have no type, so SQLite converts nothing on the way in: the text "1"
            // stays text and does not become a number.
            sqlite3_exec(copy, ("CREATE TABLE " + Quoted(table) + " (" + names + ")").c_str(), nullptr, nullptr, nullptr);
            sqlite3_stmt* st = nullptr;
            if (cols.empty() || sqlite3_prepare_v2(copy, ("INSERT INTO " + Quoted(table) + " (rowid, " + names +
                                                          ") VALUES (?, " + marks + ")")
                                                             .c_str(),
                                                   -1, &st, nullptr) != SQLITE_OK) {
                // Reached with a null statement too, for a table without columns; sqlite3_finalize
                // takes null.
                sqlite3_finalize(st);
                continue;
            }
            for (const auto& [id, row] : rows) {
                sqlite3_bind_int64(st, 1, id);
                // Parameter 1 is the rowid, so the cell at 0 goes to parameter 2.
                for (size_t i = 0; i < row.size(); ++i) FileStore::Bind(st, static_cast<int>(i + 2), row[i]);
                sqlite3_step(st);
                // Without the reset the next binds would be refused. Old bindings need no
                // clearing, since each row binds all of its columns again.
                sqlite3_reset(st);
            }
            sqlite3_finalize(st);
        }
        // Ends the transaction's fixed view; without it later calls on this connection would go on
        // seeing the old state and be refused any write.
        Exec("COMMIT");
        sqlite3_exec(copy, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(copy);
    }

private:
    // Runs one statement with its values as $1, $2 and so on, an absent value being NULL. The
    // result is null for anything but a completed command or a set of rows, and the server's
    // message is not kept.
    Result Exec(const std::string& sql, const std::vector<std::optional<std::string>>& values = {}) {
        std::vector<const char*> v;
        for (const auto& x : values) v.push_back(x ? x->c_str() : nullptr);
        // No parameter types are given, so the server infers them from the columns they meet. The
        // closing 0 asks for results as text, which RowOf and ServerCell rely on.
        Result r(PQexecParams(pg_, sql.c_str(), static_cast<int>(v.size()), nullptr, v.data(), nullptr, nullptr, 0));
        const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) return nullptr;
        return r;
    }
    // Callers make sure first that the table is known, as the lookup would otherwise add an empty
    // schema.
    std::string Name(const std::string& table) { return Quoted(schemaOf_[table]) + "." + Quoted(table); }
    std::string List(const std::string& table) {
        std::string out;
        for (const std::string& c : columns(table)) out += (out.empty() ? "" : ", ") + Quoted(c);
        return out;
    }
    // `from` is the first result column to take: 1 where "~rowid" stands in front, as in read(),
    // and 0 in row(). Null is passed on separately because PQgetvalue gives an empty string for
    // it.
    static Row RowOf(const PGresult* r, int row, int from) {
        Row out;
        for (int i = from; i < PQnfields(r); ++i)
            out.push_back(ServerCell(PQftype(r, i), PQgetisnull(r, row, i) != 0,
                                     std::string(PQgetvalue(r, row, i), static_cast<size_t>(PQgetlength(r, row, i)))));
        return out;
    }
    // A cell as the server takes it in a statement's text value (its column's type).
    static std::optional<std::string> Value(const Cell& c) {
        if (c.type == SQLITE_NULL) return std::nullopt;
        // For a cell read from the server this is the server's own text, so a numeric 12.50 goes
        // back as 12.50 and not as 12.5.
        if (c.type == SQLITE_FLOAT) return c.exact.empty() ? c.text : c.exact;
        if (c.type == SQLITE_BLOB) {
            static const char* digits = "0123456789abcdef";
            // Bytes go in the server's hex form: 0x0a 0xff is sent as \x0aff.
            std::string hex = "\\x";
            for (unsigned char ch : c.text) {
                hex += digits[ch >> 4];
                hex += digits[ch & 15];
            }
            return hex;
        }
        // Integers and text go as they are. A boolean was read as "1" or "0", which the server
        // takes for a boolean column as well.
        return c.text;
    }

    PGconn* pg_ = nullptr;
    std::map<std::string, std::string> schemaOf_;  // table -> its schema
    std::map<std::string, std::vector<std::string>> columns_;
    std::map<std::string, std::vector<std::string>> keys_;
};

}  // namespace

// The type is read before the text, since asking for text can convert the value in place and its
// type would no longer be reliable. A real carries both forms, the short one in `text` and the 17
// digits in `exact`.
Cell CellOf(sqlite3_value* v) {
    Cell c;
    c.type = sqlite3_value_type(v);
    if (c.type == SQLITE_BLOB)
        c.text = std::string(static_cast<const char*>(sqlite3_value_blob(v)), static_cast<size_t>(sqlite3_value_bytes(v)));
    else if (c.type != SQLITE_NULL)
        c.text = reinterpret_cast<const char*>(sqlite3_value_text(v));
    if (c.type == SQLITE_FLOAT) c.exact = ExactText(sqlite3_value_double(v));
    return c;
}

// Sorts the server's types into SQLite's, so that cells from either kind of store can be compared.
// A null returns at once, whatever its column's type.
Cell ServerCell(unsigned type, bool null, const std::string& text) {
    // The server's built-in types' OIDs (pg_type.h).
    enum : unsigned { Bool = 16, Bytea = 17, Int8 = 20, Int2 = 21, Int4 = 23, Float4 = 700, Float8 = 701, Numeric = 1700 };
    Cell c;
    if (null) return c;
    switch (type) {
        case Int2:
        case Int4:
        case Int8:
            c.type = SQLITE_INTEGER;
            c.text = text;
            break;
        case Bool:
            c.type = SQLITE_INTEGER;
            c.text = text == "t" ? "1" : "0";
            break;
        case Float4:
        case Float8:
        case Numeric:
            c.type = SQLITE_FLOAT;
            // The text is written anew in SQLite's manner and the server's own digits are kept
            // beside it: a numeric 12.50 has the text "12.5" and the exact form "12.50", and 3
            // becomes "3.0".
            c.text = RealText(std::strtod(text.c_str(), nullptr));
            c.exact = text;
            break;
        case Bytea: {
            c.type = SQLITE_BLOB;
            // Setting bit 0x20 folds capitals into small letters, so 'F' and 'f' both give 15.
            auto digit = [](char ch) { return ch <= '9' ? ch - '0' : (ch | 0x20) - 'a' + 10; };
            // "\x0aff" becomes the two bytes 0x0a and 0xff. Text without that prefix is taken as
            // it stands.
            if (text.size() >= 2 && text[0] == '\\' && text[1] == 'x')
                for (size_t i = 2; i + 1 < text.size(); i += 2)
                    c.text += static_cast<char>(digit(text[i]) * 16 + digit(text[i + 1]));
            else
                c.text = text;
            break;
        }
        // Types not listed, dates and times among them, stay in the text the server gave.
        default:
            c.type = SQLITE_TEXT;
            c.text = text;
            break;
    }
    return c;
}

// The store file wins where both files lie in the folder. A lookup that fails counts as absent, so
// a folder with neither file is not on a server.
bool StationStore::OnServer(const fs::path& data) {
    std::error_code ec;
    return fs::exists(data / db::kServerFileName, ec) && !fs::exists(data / db::kStoreFileName, ec);
}

// Both constructors throw when they cannot connect, so a caller never gets a null store. A folder
// with neither file goes to FileStore, whose open then fails with the path in its message.
std::unique_ptr<StationStore> StationStore::Open(const fs::path& data) {
    if (OnServer(data)) return std::make_unique<ServerStoreOf>(data / db::kServerFileName);
    return std::make_unique<FileStore>(data / db::kStoreFileName);
}

}  // namespace sweep
