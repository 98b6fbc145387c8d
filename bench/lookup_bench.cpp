// The product look-up list in a 200,000-product store, on a store in a temporary folder on the local disk,
// in each of the four index orders (argument: 3 product code, 4 description, 5 SKU, 6 open indexed):
//   BM_LookupSearch: the list positioned on a search text and its 15 rows filled (goal: under 20 ms);
//   BM_LookupPageDown: the next 15 rows from the saved bookmark (goal: under 20 ms).
// The median per call is reported as the "median_ms" counter.
// Run: build/bench/lookup_bench
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_store.h"
#include "platform/db/dao.h"
#include "register/accounts/lookupp.h"
#include "register/core/opendb.h"
#include "register/core/state.h"

namespace {

using benchstore::Numbered;

constexpr int kProducts = 200000;

const char* const kWords[] = {"Bolt", "Cable", "Drill", "Enamel", "Filter", "Gasket", "Hinge", "Insulation",
                              "Jack", "Knob", "Lamp", "Mallet", "Nail", "Oil", "Pliers", "Quartz"};

// 200,000 products whose four keys are in four different orders.
void AddProducts(sqlite3* h) {
    sqlite3_stmt* p1 = benchstore::Prepare(
        h,
        "INSERT INTO product1 (\"Product Code\", \"SKU\", \"Open Indexed\", \"Description One\", "
        "\"Description Two\", \"Standard Price\", \"Inventory Qty\") VALUES (?, ?, ?, ?, 'More', ?, 10)");
    for (unsigned i = 0; i < kProducts; ++i) {
        const std::string code = Numbered("P", i);
        const std::string sku = Numbered("S", (i * 7919u) % kProducts);
        const std::string open = Numbered("O", (i * 104729u) % kProducts);
        const std::string description =
            std::string(kWords[(i * 31u) % 16]) + " " + Numbered("", (i * 15485863u) % kProducts);
        sqlite3_bind_text(p1, 1, code.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(p1, 2, sku.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(p1, 3, open.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(p1, 4, description.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(p1, 5, 1 + (i % 5000) / 100.0);
        sqlite3_step(p1);
        sqlite3_reset(p1);
    }
    sqlite3_finalize(p1);
}

benchstore::DataFolderStore& TheStore() {
    static benchstore::DataFolderStore s("lookup_bench", AddProducts);
    return s;
}

// Search texts that land all over each index.
std::vector<std::string> Texts(int mode, size_t n) {
    std::mt19937 rng(7);
    std::vector<std::string> texts;
    for (size_t i = 0; i < n; ++i) {
        const unsigned k = rng() % kProducts;
        switch (mode) {
            case -4: texts.push_back(std::string(kWords[k % 16]) + " " + Numbered("", k).substr(0, 3)); break;
            case -5: texts.push_back(Numbered("S", k)); break;
            case -6: texts.push_back(Numbered("O", k).substr(0, 5)); break;
            default: texts.push_back(Numbered("P", k)); break;
        }
    }
    return texts;
}

struct Register {
    RegisterState st;
    bool open = false;
    Register() {
        benchstore::DataFolderStore& s = TheStore();
        st.Station.AppPath = s.dir + "/app";
        st.Station.DataPath = s.data + "/";
        st.Station.QuantityFormat = "########0.00 ";
        open = OpenDb(st, DbNumber::Products);
    }
    ~Register() { st.DbHandles = DbHandlesRecord{}; }
};

// Runs `body` on the look-up list of a register with the products open, in the benchmark's index order
// (its argument); `body` has the list and the look-up mode.
void WithPager(benchmark::State& state, const std::function<void(ProductPager&, int)>& body) {
    Register r;
    if (!r.open) {
        state.SkipWithError("products did not open");
        return;
    }
    const int mode = -static_cast<int>(state.range(0));
    ProductPager pager(r.st);
    pager.setMode(static_cast<int16_t>(mode));
    body(pager, mode);
    benchmark::DoNotOptimize(pager.Rows);
}

void BM_LookupSearch(benchmark::State& state) {
    WithPager(state, [&](ProductPager& pager, int mode) {
        const std::vector<std::string> texts = Texts(mode, 1000);
        size_t n = 0;
        benchstore::TimeEachCall(state, [&] { pager.seekproducts(texts[n++ % texts.size()], 0); });
    });
}
BENCHMARK(BM_LookupSearch)->DenseRange(3, 6)->Unit(benchmark::kMillisecond);

void BM_LookupPageDown(benchmark::State& state) {
    WithPager(state, [&](ProductPager& pager, int mode) {
        pager.seekproducts(Texts(mode, 1)[0], 0);
        benchstore::TimeEachCall(state, [&] { pager.seekproducts("", 1); });
    });
}
BENCHMARK(BM_LookupPageDown)->DenseRange(3, 6)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
