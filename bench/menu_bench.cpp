// The Actions menu's repricing on a store in a temporary folder on the local disk:
//   BM_UpdatePrices: "&Update  Prices" on a transaction of 250 lines in a 200,000-product store (every line
//     priced again, customer price code "B" so that the price levels are read too, each line drawn and the
//     totals recomputed once with the three taxes and a transaction discount); the median per run is
//     reported as the "median_ms" counter (goal: under 250 ms).
//   BM_ResetPrices: "Re&set  Prices" on the same lines, each line's price level and discounts cleared first.
// Run: build/bench/menu_bench
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_store.h"
#include "bench/register_bench.h"
#include "register/core/opendb.h"
#include "register/core/state.h"
#include "register/sales/menuitems.h"

namespace {

constexpr int kLines = 250;

// Repricing draws each line and refreshes the product box; a drawing window's part is left out.
class LinesScreen final : public benchregister::TotalsScreen {
public:
    int drawn = 0;
    void showit() override { ++drawn; }
    void updateproductbox() override {}
};

benchstore::DataFolderStore& TheStore() {
    static benchstore::DataFolderStore s("menu_bench", benchregister::AddProducts);
    return s;
}

void Reprice(benchmark::State& state, PriceReset reset) {
    benchstore::DataFolderStore& s = TheStore();
    RegisterState st;
    benchregister::PrepareState(st, s);
    if (!OpenDb(st, DbNumber::Products)) {
        state.SkipWithError("products did not open");
        return;
    }
    std::mt19937 rng(1);
    for (int i = 0; i < kLines; ++i) benchregister::RingLine(st, benchstore::ProductCode(int(rng() % benchregister::kProducts)));
    st.TransHeader.CurrentLine = 17;
    LinesScreen screen;
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        UpdatePrices(st, screen, reset);
        ms.push_back(benchstore::MsSince(t0));
    }
    benchmark::DoNotOptimize(screen.shown);
    if (screen.drawn == 0 || st.TransHeader.CurrentLine != 17) state.SkipWithError("the lines were not repriced");
    benchstore::ReportMedian(state, ms);
    st.DbHandles = DbHandlesRecord{};
}

void BM_UpdatePrices(benchmark::State& state) { Reprice(state, PriceReset::Keep); }
BENCHMARK(BM_UpdatePrices)->Unit(benchmark::kMillisecond);

void BM_ResetPrices(benchmark::State& state) { Reprice(state, PriceReset::Reset); }
BENCHMARK(BM_ResetPrices)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
