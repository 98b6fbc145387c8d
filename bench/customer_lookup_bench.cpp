// The look-up list of customers in a 50,000-customer store, on a store in a temporary folder on the local
// disk, until its first rows would show: the query opened, the first page of the list read and the boxes of
// the first row filled (goal: under 200 ms, reading only those rows). Argument 0: an empty search by last
// name (every customer); 1: "SMI" by last name; 2: "SMI" by company.
//   BM_CustomerLookUp: through the register's look-up rows and the database layer;
//   BM_BareCustomerPage: the same first page by a bare SQLite statement.
// The median per call is reported as the "median_ms" counter.
// Run: build/bench/customer_lookup_bench
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>

#include "bench/bench_store.h"
#include "platform/ui/boundsource.h"
#include "register/accounts/lookuprows.h"
#include "register/core/state.h"

namespace {

using benchstore::Numbered;

constexpr int kCustomers = 50000;

const char* const kNames[] = {"Smith", "Baker", "Jones", "Miller", "Brown", "Davis", "Wilson", "Moore",
                              "Taylor", "Anderson", "Thomas", "Jackson", "White", "Harris", "Martin", "Smithers"};

// 50,000 customers whose last names and companies come in an order other than their codes'.
void AddCustomers(sqlite3* h) {
    sqlite3_stmt* c = benchstore::Prepare(h,
                                          "INSERT INTO customer (\"Customer Code\", \"Last Name\", \"First Name\", "
                                          "\"Company\") VALUES (?, ?, 'Pat', ?)");
    for (unsigned i = 0; i < kCustomers; ++i) {
        const std::string code = Numbered("C", i);
        const std::string last = std::string(kNames[(i * 7u) % 16]) + Numbered(" ", (i * 7919u) % kCustomers);
        const std::string company = std::string(kNames[(i * 11u) % 16]) + " Co" + Numbered(" ", i);
        sqlite3_bind_text(c, 1, code.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(c, 2, last.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(c, 3, company.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(c);
        sqlite3_reset(c);
    }
    sqlite3_finalize(c);
}

benchstore::DataFolderStore& TheStore() {
    static benchstore::DataFolderStore s("customer_lookup_bench", AddCustomers);
    return s;
}

int16_t ModeOf(int64_t arg) { return arg == 2 ? 1 : -2; }
std::string SearchOf(int64_t arg) { return arg == 0 ? "" : "SMI"; }

void BM_CustomerLookUp(benchmark::State& state) {
    RegisterState st;
    st.Station.DataPath = TheStore().data + "/";
    st.Station.MoneyFormat = "$########0.00";
    const int16_t mode = ModeOf(state.range(0));
    const std::string search = SearchOf(state.range(0));
    size_t rows = 0;
    benchstore::TimeEachCall(state, [&] {
        LookupRows list(st, mode, search);
        const std::vector<ui::BoundRow> page = list.Page(nullptr, ui::kBoundPageRows);
        if (!page.empty()) benchmark::DoNotOptimize(list.Boxes(page.front().Key));
        rows = page.size();
    });
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_CustomerLookUp)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_BareCustomerPage(benchmark::State& state) {
    const bool company = state.range(0) == 2;
    const std::string field = company ? "\"Company\"" : "\"Last Name\"";
    const std::string where = state.range(0) == 0 ? field + " IS NOT NULL" : field + " >= ? AND " + field + " < ?";
    const std::string sql = "SELECT \"Customer Code\", " + field + " FROM customer WHERE " + where + " ORDER BY " +
                            field + ", \"Customer Code\" LIMIT " + std::to_string(ui::kBoundPageRows);
    benchstore::BareStatement bare(TheStore().data + "/store.db", sql.c_str());
    size_t rows = 0;
    benchstore::TimeEachCall(state, [&] {
        if (state.range(0) != 0) {
            sqlite3_bind_text(bare.st, 1, "smi", -1, SQLITE_STATIC);
            sqlite3_bind_text(bare.st, 2, "smj", -1, SQLITE_STATIC);
        }
        rows = 0;
        while (sqlite3_step(bare.st) == SQLITE_ROW) ++rows;
        sqlite3_reset(bare.st);
    });
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_BareCustomerPage)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
