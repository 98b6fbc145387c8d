// The management reports on a store of 200,000 products in a temporary folder on the local disk:
//   BM_Tally: the pass over product1 that adds up the 99 departments (goal: under 2 s, and at most 3 times
//     BM_BareSelectSummedByDepartment); "peak_rss_growth_kb" is how far the process's high-water mark
//     rose over the runs (goal: flat, not growing with the table);
//   BM_BareSelectSummedByDepartment: beside it, a bare SQLite SELECT of the same columns, their ten figures
//     added up by department as they are read;
//   BM_SalesScreenReport: the pass and the screen report composed from it (summary lines and the
//     297 department lines of the detail box).
// The median per call is reported as the "median_ms" counter.
// Run: build/bench/mgtreports_bench
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_store.h"
#include "office/close/mgtreports.h"
#include "platform/ui/prompt_script.h"

namespace {

using benchstore::Prepare;

constexpr int kProducts = 200000;

// Departments "1" to "99" and a few outside them, types 0 to 4, costs, sales and stock on every product.
void Fill(sqlite3* h) {
    sqlite3_stmt* p = Prepare(h,
                              "INSERT INTO product1 (\"Product Code\", \"Type Code\", \"Department\", \"Average Cost\", "
                              "\"Current Cost\", \"Standard Price\", \"Inventory Qty\", \"Day Sales\", \"Month Sales\", "
                              "\"Year Sales\", \"Day Qty\", \"Month Qty\", \"Year Qty\") "
                              "VALUES (?, ?, ?, ?, 3.1, 5.99, ?, 12.5, 125, 1250, 2, 20, 200)");
    for (int i = 0; i < kProducts; ++i) {
        const std::string c = benchstore::ProductCode(i);
        const std::string dept = i % 101 == 100 ? "X" : std::to_string(i % 101 + 1);
        sqlite3_bind_text(p, 1, c.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(p, 2, i % 10 == 9 ? 3 : i % 5);
        sqlite3_bind_text(p, 3, dept.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(p, 4, i % 3 == 0 ? 0 : 2.75);
        sqlite3_bind_int(p, 5, i % 7 - 1);
        sqlite3_step(p);
        sqlite3_reset(p);
    }
    sqlite3_finalize(p);
}

struct Office {
    benchstore::DataFolderStore& s;
    OfficeState st;
    ui::ScriptedPrompts prompts{[](const std::string& m) {
        std::fprintf(stderr, "mgtreports_bench: %s\n", m.c_str());
        std::abort();
    }};
    ui::ScopedPromptService scope{prompts};
    explicit Office(benchstore::DataFolderStore& store) : s(store) {
        st.Station.AppPath = s.dir + "/app";
        st.Station.DataPath = s.data + "/";
        st.Station.MoneyFormat = "$########0.00";
        st.Station.QuantityFormat = "########0.00 ";
        st.StationSettings.RetryCount = 3;
    }
};

benchstore::DataFolderStore& Store() {
    static benchstore::DataFolderStore s("mgtreports_bench", Fill);
    return s;
}

void BM_Tally(benchmark::State& state) {
    Office o(Store());
    const long peak = benchstore::PeakResidentKb();
    benchstore::TimeEachCall(state, [&] {
        office::MgtTallies t;
        if (!office::Tally(o.st, office::MgtMode::SalesCostProfit, t, [] { return false; }))
            state.SkipWithError("Tally failed");
        benchmark::DoNotOptimize(t);
    });
    state.counters["peak_rss_growth_kb"] = static_cast<double>(benchstore::PeakResidentKb() - peak);
}
BENCHMARK(BM_Tally)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_BareSelectSummedByDepartment(benchmark::State& state) {
    benchstore::BareStatement q(
        Store().data + "/store.db",
        "SELECT \"Type Code\", \"Department\", \"Average Cost\", \"Current Cost\", \"Standard Price\", "
        "\"Inventory Qty\", \"Day Sales\", \"Month Sales\", \"Year Sales\", \"Day Qty\", \"Month Qty\", "
        "\"Year Qty\" FROM product1");
    benchstore::TimeEachCall(state, [&] {
        // Each department's sums of the ten figures (types 3 and 4 left out, as the tally does).
        std::array<std::array<double, 10>, 100> sums{};
        while (sqlite3_step(q.st) == SQLITE_ROW) {
            const int type = sqlite3_column_int(q.st, 0);
            if (type == 3 || type == 4) continue;
            const int dept = std::atoi(reinterpret_cast<const char*>(sqlite3_column_text(q.st, 1)));
            auto& d = sums[dept >= 1 && dept <= 99 ? static_cast<size_t>(dept) : 0];
            for (int c = 2; c < 12; ++c) d[static_cast<size_t>(c - 2)] += sqlite3_column_double(q.st, c);
        }
        sqlite3_reset(q.st);
        benchmark::DoNotOptimize(sums);
    });
}
BENCHMARK(BM_BareSelectSummedByDepartment)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SalesScreenReport(benchmark::State& state) {
    Office o(Store());
    benchstore::TimeEachCall(state, [&] {
        office::MgtTallies t;
        if (!office::Tally(o.st, office::MgtMode::SalesCostProfit, t, [] { return false; }))
            state.SkipWithError("Tally failed");
        const office::MgtScreen screen = office::ShowSales(o.st, t);
        benchmark::DoNotOptimize(screen.detail.size());
    });
}
BENCHMARK(BM_SalesScreenReport)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
