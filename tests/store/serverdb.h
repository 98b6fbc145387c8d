// An empty database of its own on the test server (tools/pgtest.sh), for laying a store into, dropped
// with the object; and a connection to it for looking at what was laid.
//
//   testsupport::EmptyServerDatabase server;
//   store::LayServerStore(server.conninfo(), data);
//   EXPECT_EQ(server.Value("SELECT count(*) FROM pos_meta.layer"), "1");
#pragma once

#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/server_store.h"

namespace testsupport {

class EmptyServerDatabase {
public:
    EmptyServerDatabase() {
        static std::atomic<int> count{0};
        name_ = "pos_e" + std::to_string(::getpid()) + "_" + std::to_string(count++);
        Admin("DROP DATABASE IF EXISTS \"" + name_ + "\" WITH (FORCE)");
        Admin("CREATE DATABASE \"" + name_ + "\" TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'");
    }
    ~EmptyServerDatabase() {
        try {
            Admin("DROP DATABASE IF EXISTS \"" + name_ + "\" WITH (FORCE)");
        } catch (...) {
        }
    }
    EmptyServerDatabase(const EmptyServerDatabase&) = delete;
    EmptyServerDatabase& operator=(const EmptyServerDatabase&) = delete;

    const std::string& name() const { return name_; }
    static std::string Host() { return ServerSetting("POS_PG_HOST", "127.0.0.1"); }
    static std::string Port() { return ServerSetting("POS_PG_PORT", "55474"); }
    static std::string User() { return ServerSetting("POS_PG_USER", "pos"); }
    // The connection text makestore --server takes.
    std::string conninfo() const {
        return "host=" + Host() + " port=" + Port() + " dbname=" + name_ + " user=" + User();
    }

    // The first value of the first row of a query on this database ("" for none or Null).
    std::string Value(const std::string& sql, const std::vector<std::string>& params = {}) const {
        return Query(name_, sql, params);
    }
    // The same on the cluster's maintenance database.
    static std::string Admin(const std::string& sql, const std::vector<std::string>& params = {}) {
        return Query("postgres", sql, params);
    }

private:
    static std::string Query(const std::string& database, const std::string& sql,
                             const std::vector<std::string>& params) {
        const std::string host = Host(), port = Port(), user = User();
        const char* keys[] = {"host", "port", "user", "dbname", nullptr};
        const char* values[] = {host.c_str(), port.c_str(), user.c_str(), database.c_str(), nullptr};
        PGconn* c = PQconnectdbParams(keys, values, 0);
        if (PQstatus(c) != CONNECTION_OK) {
            std::string msg = PQerrorMessage(c);
            PQfinish(c);
            throw std::runtime_error("no test server at " + host + ":" + port + " (run the pg. tests through "
                                     "tools/pgtest.sh): " + msg);
        }
        PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);
        std::vector<const char*> v;
        for (auto& p : params) v.push_back(p.c_str());
        PGresult* r = PQexecParams(c, sql.c_str(), int(v.size()), nullptr, v.data(), nullptr, nullptr, 0);
        const ExecStatusType status = PQresultStatus(r);
        std::string out;
        if (status == PGRES_TUPLES_OK && PQntuples(r) > 0 && PQnfields(r) > 0 && !PQgetisnull(r, 0, 0))
            out = PQgetvalue(r, 0, 0);
        std::string msg = PQresultErrorMessage(r);
        PQclear(r);
        PQfinish(c);
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) throw std::runtime_error(sql + ": " + msg);
        return out;
    }
    std::string name_;
};

}  // namespace testsupport
