// The database layer on a store on a PostgreSQL server, beside bare libpq running the same statements:
//   BM_PgSeekLayer / BM_PgSeekBare: Seek "=" by product code in a 100,000-row table through the layer,
//     against one bare prepared SELECT a look-up (goal: the layer within 2x).
//   BM_PgSaleLayer / BM_PgSaleBare: a 5-line sale committed over eleven logical databases: each line's
//     product sought, edited and saved, one row into each of ten more databases, the commit; the bare
//     baseline reads and updates each product by its key, inserts the ten rows and commits under the
//     store's writer lock. The median per sale is "median_ms", the round trips per sale "round_trips" and
//     the statements they carry "statements".
// The server is the one tools/pgtest.sh starts (POS_PG_HOST, POS_PG_PORT, POS_PG_USER; a database of its own
// is made and dropped):
//   POS_PG_PORT=55474 build/bench/pg_bench
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_store.h"
#include "platform/db/create.h"
#include "platform/db/dao.h"
#include "platform/db/server_testing.h"

namespace {

using benchstore::ProductCode;

constexpr int kProducts = 100000;
constexpr int kLines = 5;

std::string Setting(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

PGconn* Connect(const std::string& database) {
    const std::string host = Setting("POS_PG_HOST", "127.0.0.1"), port = Setting("POS_PG_PORT", "55474"),
                      user = Setting("POS_PG_USER", "pos");
    const char* keys[] = {"host", "port", "user", "dbname", nullptr};
    const char* values[] = {host.c_str(), port.c_str(), user.c_str(), database.c_str(), nullptr};
    PGconn* c = PQconnectdbParams(keys, values, 0);
    if (PQstatus(c) != CONNECTION_OK) {
        std::fprintf(stderr, "no server at %s:%s: %s", host.c_str(), port.c_str(), PQerrorMessage(c));
        std::exit(1);
    }
    PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);
    return c;
}

// Runs a statement; a failure ends the program, since a benchmark on a half-built store measures nothing.
PGresult* Must(PGconn* c, PGresult* r) {
    const ExecStatusType s = PQresultStatus(r);
    if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "%s", PQerrorMessage(c));
        std::exit(1);
    }
    return r;
}
void Run(PGconn* c, const std::string& sql) { PQclear(Must(c, PQexec(c, sql.c_str()))); }

struct Store : benchstore::TempFolder {
    std::string database = "pos_bench_" + std::to_string(::getpid());
    Store() : TempFolder("pg_bench") {
        std::filesystem::create_directories(dir);
        const std::vector<db::DatabaseDef> dbs = benchstore::SaleDatabases();
        db::RegisterSharedDatabases(dbs);
        PGconn* admin = Connect("postgres");
        Run(admin, "DROP DATABASE IF EXISTS \"" + database + "\"");
        Run(admin, "CREATE DATABASE \"" + database + "\" TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'");
        PQfinish(admin);
        std::ofstream(dir + "/storeserver.ini") << "host=" << Setting("POS_PG_HOST", "127.0.0.1") << "\n"
                                                << "port=" << Setting("POS_PG_PORT", "55474") << "\n"
                                                << "dbname=" << database << "\n"
                                                << "user=" << Setting("POS_PG_USER", "pos") << "\n";
        db::CreateStore(dir);
        PGconn* c = Connect(database);
        const std::string last = std::to_string(kProducts - 1);
        const char* values[] = {last.c_str()};
        PQclear(Must(c, PQexecParams(c,
                                     "INSERT INTO products.product1 (\"Product Code\", \"SKU\", \"Description One\", "
                                     "\"Standard Price\", \"Inventory Qty\", \"Tax Code\") SELECT 'P' || lpad(i::text, 7, "
                                     "'0'), 'P' || lpad(i::text, 7, '0'), 'Product description', (i % 5000) / 100.0, 10, 1 "
                                     "FROM generate_series(0, $1::int) AS i",
                                     1, nullptr, values, nullptr, nullptr, 0)));
        Run(c, "ANALYZE");
        PQfinish(c);
    }
    ~Store() {
        PGconn* admin = Connect("postgres");
        PQclear(PQexec(admin, ("DROP DATABASE IF EXISTS \"" + database + "\" WITH (FORCE)").c_str()));
        PQfinish(admin);
    }
};

Store& TheStore() {
    static Store s;
    return s;
}

// A bare prepared statement run with text values.
PGresult* Exec(PGconn* c, const char* name, std::vector<std::string> values) {
    std::vector<const char*> v;
    for (auto& x : values) v.push_back(x.c_str());
    return Must(c, PQexecPrepared(c, name, int(v.size()), v.data(), nullptr, nullptr, 0));
}
void Prepare(PGconn* c, const char* name, const std::string& sql) {
    PQclear(Must(c, PQprepare(c, name, sql.c_str(), 0, nullptr)));
}

void BM_PgSeekLayer(benchmark::State& state) { benchstore::SeekProducts(state, TheStore().dir, kProducts); }
BENCHMARK(BM_PgSeekLayer);

void BM_PgSeekBare(benchmark::State& state) {
    PGconn* c = Connect(TheStore().database);
    Prepare(c, "seek",
            "SELECT * FROM products.product1 WHERE \"Product Code\" = $1::public.citext "
            "ORDER BY \"Product Code\" NULLS FIRST, \"~rowid\" LIMIT 1");
    std::mt19937 rng(1);
    double sum = 0;
    for (auto _ : state) {
        PGresult* r = Exec(c, "seek", {ProductCode(int(rng() % kProducts))});
        sum += std::atof(PQgetvalue(r, 0, 6));
        PQclear(r);
    }
    benchmark::DoNotOptimize(sum);
    PQfinish(c);
}
BENCHMARK(BM_PgSeekBare);

void BM_PgSaleLayer(benchmark::State& state) {
    benchstore::SaleCommit sale(TheStore().dir);
    int n = 0;
    long long trips = 0, statements = 0;
    benchstore::TimeEachCall(state, [&] {
        const long long before = db::testing::ServerRoundTrips(), sent = db::testing::ServerStatements();
        sale.record(n++, kLines, kProducts);
        trips = db::testing::ServerRoundTrips() - before;
        statements = db::testing::ServerStatements() - sent;
    });
    state.counters["round_trips"] = double(trips);
    state.counters["statements"] = double(statements);
}
BENCHMARK(BM_PgSaleLayer)->Iterations(300);

void BM_PgSaleBare(benchmark::State& state) {
    PGconn* c = Connect(TheStore().database);
    Prepare(c, "lock", "SELECT pg_advisory_xact_lock(5263187, 0)");
    Prepare(c, "read",
            "SELECT \"~rowid\", \"Inventory Qty\" FROM products.product1 WHERE \"Product Code\" = $1::public.citext "
            "ORDER BY \"Product Code\" NULLS FIRST, \"~rowid\" LIMIT 1");
    Prepare(c, "update", "UPDATE products.product1 SET \"Inventory Qty\" = $1::numeric WHERE \"~rowid\" = $2::bigint");
    // The same row into each of the ten databases: db1.t1 to db10.t10, one statement each ("row1"…).
    const std::string values = " (\"Transaction Number\", \"Amount\", \"When\", \"Station\") VALUES "
                               "($1::public.citext, 19.99, '2026-12-13 10:30:00', 'STATION1') RETURNING \"~rowid\"";
    const char* tables[] = {"db1.t1", "db2.t2", "db3.t3", "db4.t4", "db5.t5",
                            "db6.t6", "db7.t7", "db8.t8", "db9.t9", "db10.t10"};
    std::vector<std::string> rows;
    for (const char* t : tables) {
        rows.push_back("row" + std::to_string(rows.size() + 1));
        Prepare(c, rows.back().c_str(), std::string("INSERT INTO ").append(t).append(values));
    }
    int n = 0;
    const int trips = 1 + 1 + kLines * 2 + 10 + 1;  // one statement each
    benchstore::TimeEachCall(state, [&] {
        Run(c, "BEGIN");
        PQclear(Exec(c, "lock", {}));
        for (int line = 0; line < kLines; ++line) {
            PGresult* r = Exec(c, "read", {ProductCode((n * kLines + line) % kProducts)});
            const std::string key = PQgetvalue(r, 0, 0);
            const double qty = std::atof(PQgetvalue(r, 0, 1)) - 1;
            PQclear(r);
            PQclear(Exec(c, "update", {std::to_string(qty), key}));
        }
        for (const std::string& row : rows) PQclear(Exec(c, row.c_str(), {std::to_string(n)}));
        Run(c, "COMMIT");
        ++n;
    });
    state.counters["round_trips"] = trips;
    state.counters["statements"] = trips;
    PQfinish(c);
}
BENCHMARK(BM_PgSaleBare)->Iterations(300);

}  // namespace

BENCHMARK_MAIN();
