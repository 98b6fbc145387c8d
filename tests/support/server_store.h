// The store on a database server for the tests registered a second time as `pg.…` (POS_TEST_STORE=pg):
// each test's data folder gets a server file naming a database of its own on the throwaway cluster that
// tools/pgtest.sh starts (POS_PG_HOST, POS_PG_PORT, POS_PG_USER), cloned from a template database that
// holds the store the layer lays for the registered catalogue. The template is laid once per catalogue
// and set of functions (its name carries a digest of the definitions and of the functions' statements,
// and the functions' and the layout's versions) and cloned for every test; the clone goes with the object.
//
//   if (testsupport::OnServerStore()) server.emplace(dataFolder); else db::CreateStore(dataFolder);
#pragma once

#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/db/create.h"
#include "platform/db/pg_backend.h"
#include "platform/db/pg_functions.h"
#include "tests/support/support.h"

namespace testsupport {

inline bool OnServerStore() {
    const char* s = std::getenv("POS_TEST_STORE");
    return s && std::string(s) == "pg";
}

inline std::string ServerSetting(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

class ServerStore {
public:
    explicit ServerStore(const std::string& dataFolder) {
        PGconn* admin = Admin();
        const std::string tpl = TemplateName();
        LayOnce(admin, tpl, [&] {
            Run(admin, "DROP DATABASE IF EXISTS \"" + tpl + "-new\" WITH (FORCE)");
            Run(admin, "CREATE DATABASE \"" + tpl + "-new\" TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' "
                       "LC_CTYPE 'C'");
            TempDir lay;
            WriteServerFile(lay.str(), tpl + "-new");
            db::CreateStore(lay.str());
            // Renamed only once whole: a template is there complete or not at all.
            Run(admin, "ALTER DATABASE \"" + tpl + "-new\" RENAME TO \"" + tpl + "\"");
        });
        Clone(admin, tpl, dataFolder);
    }
    // A store cloned from the template database `filled`, which `fill` lays once (for every process that
    // asks) on a clone of the catalogue's store whose server file lies in the folder it is given: the
    // store of a test program's template of its own rows.
    ServerStore(const std::string& dataFolder, const std::string& filled,
                const std::function<void(const std::string& folder)>& fill) {
        PGconn* admin = Admin();
        LayOnce(admin, filled, [&] {
            TempDir lay;
            ServerStore work(lay.str());
            fill(lay.str());
            // The layer's sessions on the work database go before it is renamed, whole, into place.
            Run(admin, "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = $1 AND pid <> "
                       "pg_backend_pid()", {work.name_});
            Run(admin, "ALTER DATABASE \"" + work.name_ + "\" RENAME TO \"" + filled + "\"");
        });
        Clone(admin, filled, dataFolder);
    }
    ~ServerStore() {
        PGconn* admin = Admin();
        PQclear(PQexec(admin, ("DROP DATABASE IF EXISTS \"" + name_ + "\" WITH (FORCE)").c_str()));
        PQfinish(admin);
    }
    ServerStore(const ServerStore&) = delete;
    ServerStore& operator=(const ServerStore&) = delete;

    const std::string& database() const { return name_; }

    static void WriteServerFile(const std::string& folder, const std::string& database) {
        std::ofstream out(folder + "/storeserver.ini", std::ios::binary);
        out << "host=" << ServerSetting("POS_PG_HOST", "127.0.0.1") << "\r\n"
            << "port=" << ServerSetting("POS_PG_PORT", "55474") << "\r\n"
            << "dbname=" << database << "\r\n"
            << "user=" << ServerSetting("POS_PG_USER", "pos") << "\r\n";
    }

    // The name of the catalogue's template database.
    static std::string CatalogueTemplate() { return TemplateName(); }

private:
    // Lays the template database `name` when it is not there: one process lays it; the others wait for it.
    static void LayOnce(PGconn* admin, const std::string& name, const std::function<void()>& lay) {
        Run(admin, "SELECT pg_advisory_lock(hashtext($1))", {name});
        try {
            PGresult* r = Exec(admin, "SELECT 1 FROM pg_database WHERE datname = $1", {name});
            const bool have = PQntuples(r) == 1;
            PQclear(r);
            if (!have) lay();
        } catch (...) {
            // A template that could not be laid lets the next test try again instead of waiting for ever.
            PQfinish(admin);
            throw;
        }
        Run(admin, "SELECT pg_advisory_unlock(hashtext($1))", {name});
    }
    // This object's database, cloned from a template; the admin connection is closed.
    void Clone(PGconn* admin, const std::string& from, const std::string& dataFolder) {
        static std::atomic<int> count{0};
        name_ = "pos_t" + std::to_string(::getpid()) + "_" + std::to_string(count++);
        Run(admin, "DROP DATABASE IF EXISTS \"" + name_ + "\" WITH (FORCE)");
        Run(admin, "CREATE DATABASE \"" + name_ + "\" TEMPLATE \"" + from + "\" STRATEGY WAL_LOG");
        PQfinish(admin);
        WriteServerFile(dataFolder, name_);
    }
    static PGconn* Admin() {
        const std::string host = ServerSetting("POS_PG_HOST", "127.0.0.1"), port = ServerSetting("POS_PG_PORT", "55474"),
                          user = ServerSetting("POS_PG_USER", "pos");
        const char* keys[] = {"host", "port", "user", "dbname", nullptr};
        const char* values[] = {host.c_str(), port.c_str(), user.c_str(), "postgres", nullptr};
        PGconn* c = PQconnectdbParams(keys, values, 0);
        if (c) PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);
        if (PQstatus(c) != CONNECTION_OK) {
            std::string msg = PQerrorMessage(c);
            PQfinish(c);
            throw std::runtime_error("no test server at " + host + ":" + port + " (run the pg. tests through "
                                     "tools/pgtest.sh): " + msg);
        }
        return c;
    }
    static PGresult* Exec(PGconn* c, const std::string& sql, const std::vector<std::string>& values = {}) {
        std::vector<const char*> v;
        for (auto& x : values) v.push_back(x.c_str());
        return PQexecParams(c, sql.c_str(), int(v.size()), nullptr, v.data(), nullptr, nullptr, 0);
    }
    static void Run(PGconn* c, const std::string& sql, const std::vector<std::string>& values = {}) {
        PGresult* r = Exec(c, sql, values);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        std::string msg = PQresultErrorMessage(r);
        PQclear(r);
        if (!ok) throw std::runtime_error(sql + ": " + msg);
    }
    // A digest of the registered catalogue: another catalogue (or a changed one) gets a template of its own.
    static std::string TemplateName() {
        uint64_t h = 1469598103934665603ull;
        auto mix = [&](const std::string& s) {
            for (unsigned char ch : s) {
                h ^= ch;
                h *= 1099511628211ull;
            }
            h ^= 0xff;
            h *= 1099511628211ull;
        };
        for (const db::DatabaseDef& d : db::SharedDatabases()) {
            mix(d.fileName);
            for (const db::TableDef& t : d.tables) {
                mix(t.name);
                for (const db::FieldDef& f : t.fields) {
                    mix(f.name);
                    mix(std::to_string(int(f.type)) + "/" + std::to_string(f.size) + "/" + std::to_string(f.required) +
                        std::to_string(f.autoIncrement) + std::to_string(f.allowZeroLength) + "/" +
                        f.defaultValue.value_or("~"));
                }
                for (const db::IndexDef& ix : t.indexes) {
                    mix(ix.name + std::to_string(ix.unique) + std::to_string(ix.primary));
                    for (auto& f : ix.fields) mix(f.name + (f.descending ? "-" : "+"));
                }
            }
        }
        // The functions and the layout laid with it, so that a cluster kept between builds never clones
        // stale ones.
        for (const std::string& statement : db::detail::PgFunctionStatements()) mix(statement);
        char buf[48];
        std::snprintf(buf, sizeof buf, "pos_tpl_%016llx_f%d_l%d", static_cast<unsigned long long>(h),
                      db::detail::kPgFunctionsVersion, db::detail::kPgLayerVersion);
        return buf;
    }
    std::string name_;
};

// Runs `sql` on the database that the server file in `dataFolder` names, as the server's own tools would
// (the marks aged, counted or put back by hand); the first value of its answer, "" when none.
inline std::string ServerQuery(const std::string& dataFolder, const std::string& sql,
                               const std::vector<std::string>& values = {}) {
    std::string database;
    std::ifstream in(dataFolder + "/storeserver.ini");
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("dbname=", 0) == 0) database = line.substr(7);
    }
    const std::string host = ServerSetting("POS_PG_HOST", "127.0.0.1"), port = ServerSetting("POS_PG_PORT", "55474"),
                      user = ServerSetting("POS_PG_USER", "pos");
    const char* keys[] = {"host", "port", "user", "dbname", nullptr};
    const char* settings[] = {host.c_str(), port.c_str(), user.c_str(), database.c_str(), nullptr};
    PGconn* c = PQconnectdbParams(keys, settings, 0);
    std::vector<const char*> v;
    for (const std::string& x : values) v.push_back(x.c_str());
    PGresult* r = PQexecParams(c, sql.c_str(), int(v.size()), nullptr, v.data(), nullptr, nullptr, 0);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    const std::string out = ok && PQntuples(r) > 0 && PQnfields(r) > 0 ? PQgetvalue(r, 0, 0) : "";
    const std::string failed = ok ? "" : sql + ": " + PQresultErrorMessage(r) + PQerrorMessage(c);
    PQclear(r);
    PQfinish(c);
    if (!failed.empty()) throw std::runtime_error(failed);
    return out;
}

}  // namespace testsupport
