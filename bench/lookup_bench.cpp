// The product look-up list in a 200,000-product store, on a store in a temporary folder on the local disk,
// in each of the four index orders (argument: 3 product code, 4 description, 5 SKU, 6 open indexed):
//   BM_LookupSearch: the list positioned on a search text and its 15 rows filled (goal: under 20 ms);
//   BM_LookupPageDown: the next 15 rows from the saved bookmark (goal: under 20 ms).
// The median per call is reported as the "median_ms" counter.
// Run: build/bench/lookup_bench
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/db/create.h"
#include "platform/db/dao.h"
#include "register/accounts/lookupp.h"
#include "register/core/opendb.h"
#include "register/core/state.h"
#include "store/maker.h"

namespace {

constexpr int kProducts = 200000;

std::string Numbered(const char* prefix, unsigned n) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%s%07u", prefix, n);
    return buf;
}

const char* const kWords[] = {"Bolt", "Cable", "Drill", "Enamel", "Filter", "Gasket", "Hinge", "Insulation",
                              "Jack", "Knob", "Lamp", "Mallet", "Nail", "Oil", "Pliers", "Quartz"};

void Exec(sqlite3* h, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(h, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, error ? error : "?");
        sqlite3_free(error);
        std::exit(1);
    }
}

// An empty store with 200,000 products whose four keys are in four different orders.
struct Store {
    std::string dir;
    std::string data;
    Store() {
        dir = (std::filesystem::temp_directory_path() / ("lookup_bench_" + std::to_string(::getpid()))).string();
        std::filesystem::remove_all(dir);
        data = dir + "/app/posdata";
        store::RegisterWithLayer();
        store::make_data_folder(data);
        sqlite3* h = nullptr;
        sqlite3_open((data + "/store.db").c_str(), &h);
        db::PrepareConnection(h);
        Exec(h, "BEGIN");
        sqlite3_stmt* p1 = nullptr;
        sqlite3_prepare_v2(h,
                           "INSERT INTO product1 (\"Product Code\", \"SKU\", \"Open Indexed\", \"Description One\", "
                           "\"Description Two\", \"Standard Price\", \"Inventory Qty\") VALUES (?, ?, ?, ?, 'More', ?, 10)",
                           -1, &p1, nullptr);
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
        Exec(h, "COMMIT");
        sqlite3_close(h);
    }
    ~Store() { std::filesystem::remove_all(dir); }
};

Store& TheStore() {
    static Store s;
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
        Store& s = TheStore();
        st.Station.AppPath = s.dir + "/app";
        st.Station.DataPath = s.data + "/";
        st.Station.QuantityFormat = "########0.00 ";
        open = OpenDb(st, DbNumber::Products);
    }
    ~Register() { st.DbHandles = DbHandlesRecord{}; }
};

void Report(benchmark::State& state, std::vector<double>& ms) {
    std::sort(ms.begin(), ms.end());
    if (!ms.empty()) state.counters["median_ms"] = ms[ms.size() / 2];
}

void BM_LookupSearch(benchmark::State& state) {
    Register r;
    if (!r.open) {
        state.SkipWithError("products did not open");
        return;
    }
    const int mode = -static_cast<int>(state.range(0));
    ProductPager pager(r.st);
    pager.setMode(static_cast<int16_t>(mode));
    const std::vector<std::string> texts = Texts(mode, 1000);
    std::vector<double> ms;
    size_t n = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        pager.seekproducts(texts[n++ % texts.size()], 0);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    benchmark::DoNotOptimize(pager.Rows);
    Report(state, ms);
}
BENCHMARK(BM_LookupSearch)->DenseRange(3, 6)->Unit(benchmark::kMillisecond);

void BM_LookupPageDown(benchmark::State& state) {
    Register r;
    if (!r.open) {
        state.SkipWithError("products did not open");
        return;
    }
    const int mode = -static_cast<int>(state.range(0));
    ProductPager pager(r.st);
    pager.setMode(static_cast<int16_t>(mode));
    pager.seekproducts(Texts(mode, 1)[0], 0);
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        pager.seekproducts("", 1);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    benchmark::DoNotOptimize(pager.Rows);
    Report(state, ms);
}
BENCHMARK(BM_LookupPageDown)->DenseRange(3, 6)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
