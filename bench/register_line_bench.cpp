// One scanned line at the register, on a store in a temporary folder on the local disk:
//   BM_ScanLine: the code looked up in a 200,000-product store (getproduct into the next line), the line
//     priced (Determineprice, customer price code "B" so that the price levels are read too) and the
//     totals of the 50-line transaction recomputed with the three taxes and a transaction discount; the
//     median per line is reported as the "median_ms" counter (goal: under 1 ms).
//   BM_BareLookup: a bare prepared SQLite statement fetching the same product row by the same codes.
// Run: build/bench/register_line_bench
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_store.h"
#include "bench/register_bench.h"
#include "platform/db/dao.h"
#include "register/core/lookup.h"
#include "register/core/opendb.h"
#include "register/core/pricing.h"
#include "register/core/state.h"
#include "register/core/totals.h"

namespace {

using benchregister::AddProducts;
using benchregister::kProducts;
using benchregister::TotalsScreen;
using benchstore::ProductCode;

constexpr int kLines = 50;

benchstore::DataFolderStore& TheStore() {
    static benchstore::DataFolderStore s("register_line_bench", AddProducts);
    return s;
}

// The codes scanned, the same for both benchmarks.
std::vector<std::string> Codes(size_t n) {
    std::mt19937 rng(1);
    std::vector<std::string> codes;
    codes.reserve(n);
    for (size_t i = 0; i < n; ++i) codes.push_back(ProductCode(int(rng() % kProducts)));
    return codes;
}

void BM_ScanLine(benchmark::State& state) {
    benchstore::DataFolderStore& s = TheStore();
    RegisterState st;
    benchregister::PrepareState(st, s);
    TotalsScreen screen;
    const std::string& shown = screen.shown;
    if (!OpenDb(st, DbNumber::Products)) {
        state.SkipWithError("products did not open");
        return;
    }

    // 49 lines already rung up; each scan adds the 50th.
    auto ring = [&](const std::string& code) {
        benchregister::RingLine(st, code);
        ComputeTotals(st, screen, TotalsMode::Display);
    };
    const std::vector<std::string> start = Codes(kLines - 1);
    for (const std::string& c : start) ring(c);

    const std::vector<std::string> codes = Codes(100000);
    std::vector<double> ms;
    size_t n = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        ring(codes[n++ % codes.size()]);
        ms.push_back(benchstore::MsSince(t0));
        --st.TransHeader.LineCount;
    }
    benchmark::DoNotOptimize(shown);
    benchstore::ReportMedian(state, ms);
    st.DbHandles = DbHandlesRecord{};
}
BENCHMARK(BM_ScanLine);

void BM_BareLookup(benchmark::State& state) {
    benchstore::BareStatement bare(TheStore().data + "/store.db",
                                   "SELECT rowid, * FROM product1 WHERE \"Product Code\" = ?");
    const std::vector<std::string> codes = Codes(100000);
    size_t n = 0;
    double sum = 0;
    benchstore::TimeEachCall(state, [&] { sum += bare.lookUp(codes[n++ % codes.size()], 12); });
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_BareLookup);

}  // namespace

BENCHMARK_MAIN();
