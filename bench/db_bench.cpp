// The database layer's speed goals, on a store in a temporary folder on the local disk:
//   BM_SeekLayer / BM_SeekBare: Seek "=" by product code in a 200,000-row table through the layer,
//     against a bare prepared SQLite statement on the same file (goal: the layer within 2x).
//   BM_Commit11Layer / BM_Commit11Bare: one transaction writing one row into each of eleven logical
//     databases and committing it; the median per commit is reported as the "median_ms" counter
//     (goal: under 2 ms on a local disk).
// Run: build/bench/db_bench
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_store.h"
#include "platform/db/create.h"
#include "platform/db/dao.h"
#include "platform/db/sql_text.h"

namespace {

using benchstore::ProductCode;

constexpr int kProducts = 200000;

// Builds the store in the order its parts depend on: the folder, the database definitions, the
// store made from them, then the product rows.
struct Store : benchstore::TempFolder {
    Store() : TempFolder("db_bench") {
        std::filesystem::create_directories(dir);
        const std::vector<db::DatabaseDef> dbs = benchstore::SaleDatabases();
        db::RegisterSharedDatabases(dbs);
        db::CreateStore(dir);
        benchstore::FillStore(dir + "/store.db", [](sqlite3* h) {
            sqlite3_stmt* st = benchstore::Prepare(
                h,
                "INSERT INTO product1 (\"Product Code\", \"SKU\", \"Description One\", \"Standard Price\", "
                "\"Inventory Qty\", \"Tax Code\") VALUES (?, ?, 'Product description', ?, 10, 1)");
            for (int i = 0; i < kProducts; ++i) {
                std::string c = ProductCode(i);
                // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because c is gone
                // by the next pass. The reset further down is needed too, as SQLite refuses new
                // bindings on a statement that has been stepped and not reset.
                sqlite3_bind_text(st, 1, c.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(st, 2, c.c_str(), -1, SQLITE_TRANSIENT);
                // Prices run from 0.00 to 49.99 and repeat after 5,000 products; product 5001
                // costs 0.01.
                sqlite3_bind_double(st, 3, (i % 5000) / 100.0);
                sqlite3_step(st);
                sqlite3_reset(st);
            }
            sqlite3_finalize(st);
        });
    }
};

// Built on the first call and then shared, so the benchmarks see the rows that earlier ones have
// written. Callers reach it before their timed loop, which keeps the 200,000 inserts out of the
// figures.
Store& TheStore() {
    static Store s;
    return s;
}

void BM_SeekLayer(benchmark::State& state) { benchstore::SeekProducts(state, TheStore().dir, kProducts); }
BENCHMARK(BM_SeekLayer);

void BM_SeekBare(benchmark::State& state) {
    benchstore::BareStatement bare(
        TheStore().dir + "/store.db",
        "SELECT rowid, * FROM product1 WHERE \"Product Code\" = ? ORDER BY \"Product Code\", rowid LIMIT 1");
    // A fixed seed gives the same sequence of products whenever the library calls this function
    // again with another iteration count.
    std::mt19937 rng(1);
    double sum = 0;
    // Building the code text is part of the timed work. The sum gives the looked-up values a use,
    // so the compiler cannot drop the reads.
    for (auto _ : state) sum += bare.lookUp(ProductCode(int(rng() % kProducts)), 6);
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_SeekBare);

void BM_Commit11Layer(benchmark::State& state) {
    benchstore::SaleCommit sale(TheStore().dir);
    // The number rises with each call, so successive sales differ.
    int n = 0;
    benchstore::TimeEachCall(state, [&] { sale.record(n++, 1, kProducts); });
}
BENCHMARK(BM_Commit11Layer)->Iterations(300);

void BM_Commit11Bare(benchmark::State& state) {
    Store& s = TheStore();
    sqlite3* h = nullptr;
    sqlite3_open_v2((s.dir + "/store.db").c_str(), &h, SQLITE_OPEN_READWRITE, nullptr);
    db::PrepareConnection(h);
    // Run after PrepareConnection so that these settings have the last word. With a rollback
    // journal and synchronous=FULL, each commit waits for its syncs to disk, and that wait is a
    // large part of what is measured.
    sqlite3_exec(h, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    sqlite3_stmt* upd = nullptr;
    sqlite3_prepare_v2(h, "UPDATE product1 SET \"Inventory Qty\" = \"Inventory Qty\" - 1 WHERE \"Product Code\" = ?", -1,
                       &upd, nullptr);
    std::vector<sqlite3_stmt*> ins;
    // Ten inserts, into t1 to t10, plus the product update make the eleven writes. Preparing them
    // here leaves just binding, stepping and resetting inside the timed call.
    for (int i = 1; i <= 10; ++i) {
        sqlite3_stmt* st = nullptr;
        std::string sql = "INSERT INTO " + db::SqlName("t" + std::to_string(i)) +
                          " (\"Transaction Number\", \"Amount\", \"When\", \"Station\") VALUES (?, 19.99, "
                          "'2026-12-13 10:30:00', 'STATION1')";
        sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr);
        ins.push_back(st);
    }
    int n = 0;
    benchstore::TimeEachCall(state, [&] {
        // IMMEDIATE takes the write lock at once instead of at the first UPDATE.
        sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        // The remainder keeps the code among the existing products however far n counts; 300
        // commits touch products 0 to 299.
        std::string c = ProductCode(n % kProducts);
        sqlite3_bind_text(upd, 1, c.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(upd);
        sqlite3_reset(upd);
        std::string num = std::to_string(n);
        for (auto* st : ins) {
            sqlite3_bind_text(st, 1, num.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        ++n;
    });
    // Statements go before the connection, because sqlite3_close refuses to close while one is
    // still unfinalized.
    for (auto* st : ins) sqlite3_finalize(st);
    sqlite3_finalize(upd);
    sqlite3_close(h);
}
// The same fixed count as the layer's benchmark, so both medians rest on 300 commits.
BENCHMARK(BM_Commit11Bare)->Iterations(300);

}  // namespace

BENCHMARK_MAIN();
