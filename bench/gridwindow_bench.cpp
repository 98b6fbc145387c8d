// The grid window on table 0 of a store of 10,000, 200,000 and 1,000,000 products (the argument), on a
// store in a temporary folder on the local disk:
//   BM_OpenToFirstRows: the window opened (data control, grid, widths, preferences, status bar) and its
//     first rows painted (goal: under 50 ms at 200,000 and at 1,000,000); the counter "rss_kb" is the
//     resident size of the process with the window open (goal: at 1,000,000 within 20 MB of the 10,000
//     figure), "window_rss_kb" how much it grew over what it was before the first window;
//   BM_MoveToLastRow: from the first row to the last, with the status bar's "Row:" (goal: under 100 ms
//     at 1,000,000);
//   BM_BareCountAndPage: beside them, a bare SQLite count of the table and a read of its first 40 rows.
// The median per call is reported as the "median_ms" counter.
// Run: build/bench/gridwindow_bench
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "bench/bench_store.h"
#include "bench/office_bench.h"
#include "bench/qt_main.h"
#include "office/dbwindow/dbmain.h"
#include "office/core/settings.h"
#include "office/main/rooms.h"
#include "platform/ui/modal.h"

namespace {

void AddProducts(sqlite3* h, int products) {
    sqlite3_stmt* p1 = benchstore::Prepare(
        h,
        "INSERT INTO product1 (\"Product Code\", \"SKU\", \"Description One\", \"Description Two\", "
        "\"Standard Price\", \"Inventory Qty\", \"Vendor Code\") VALUES (?, ?, ?, 'More', ?, 10, 'V01')");
    for (int i = 0; i < products; ++i) {
        const std::string code = benchstore::ProductCode(i);
        const std::string sku = benchstore::Numbered("S", static_cast<unsigned>(i));
        const std::string description = "Product " + std::to_string(i);
        sqlite3_bind_text(p1, 1, code.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(p1, 2, sku.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(p1, 3, description.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(p1, 4, 1 + (i % 5000) / 100.0);
        sqlite3_step(p1);
        sqlite3_reset(p1);
    }
    sqlite3_finalize(p1);
}

// One store for each size, made when first asked for.
benchstore::DataFolderStore& TheStore(int products) {
    static std::map<int, std::unique_ptr<benchstore::DataFolderStore>> stores;
    auto& s = stores[products];
    if (!s)
        s = std::make_unique<benchstore::DataFolderStore>("gridwindow_bench_" + std::to_string(products),
                                                          [&](sqlite3* h) { AddProducts(h, products); });
    return *s;
}

OfficeState StateOf(const benchstore::DataFolderStore& s) {
    OfficeState st = benchstore::OfficeStateOf(s);
    st.FormArgs.TableNumber = 0;
    return st;
}

void BM_OpenToFirstRows(benchmark::State& state) {
    const int products = static_cast<int>(state.range(0));
    OfficeState st = StateOf(TheStore(products));
    OfficeRooms rooms(st);
    std::vector<double> ms;
    const long before = benchstore::ResidentKb();
    long grown = 0, resident = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        DBMain w(st, rooms);
        w.resize(1024, 700);
        w.Form_Load();
        w.show();
        w.Form_Activate();
        w.TDBGrid1->viewport()->repaint();
        benchmark::DoNotOptimize(w.TDBGrid1->loadedRows());
        ms.push_back(benchstore::MsSince(t0));
        if (w.TDBGrid1->loadedRows() != products) state.SkipWithError("wrong row count");
        resident = std::max(resident, benchstore::ResidentKb());
        grown = std::max(grown, resident - before);
        w.Form_Unload();
    }
    benchstore::ReportMedian(state, ms);
    state.counters["rss_kb"] = static_cast<double>(resident);
    state.counters["window_rss_kb"] = static_cast<double>(grown);
}
BENCHMARK(BM_OpenToFirstRows)->Arg(10000)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_MoveToLastRow(benchmark::State& state) {
    const int products = static_cast<int>(state.range(0));
    OfficeState st = StateOf(TheStore(products));
    OfficeRooms rooms(st);
    std::vector<double> ms;
    for (auto _ : state) {
        state.PauseTiming();
        auto w = std::make_unique<DBMain>(st, rooms);
        w->resize(1024, 700);
        w->Form_Load();
        w->show();
        w->Form_Activate();
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        w->TDBGrid1->moveLast();
        w->TDBGrid1->viewport()->repaint();
        ms.push_back(benchstore::MsSince(t0));
        if (w->StatusBar1->panelText(1) != "Row:   " + std::to_string(products)) state.SkipWithError("wrong row");
        state.PauseTiming();
        w->Form_Unload();
        w.reset();
        state.ResumeTiming();
    }
    benchstore::ReportMedian(state, ms);
}
BENCHMARK(BM_MoveToLastRow)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BareCountAndPage(benchmark::State& state) {
    const std::string file = TheStore(static_cast<int>(state.range(0))).data + "/store.db";
    benchstore::BareStatement count(file, "SELECT COUNT(*) FROM product1");
    benchstore::BareStatement page(file, "SELECT * FROM product1 ORDER BY \"Product Code\" LIMIT 40");
    benchstore::TimeEachCall(state, [&] {
        sqlite3_step(count.st);
        benchmark::DoNotOptimize(sqlite3_column_int64(count.st, 0));
        sqlite3_reset(count.st);
        while (sqlite3_step(page.st) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_text(page.st, 0));
        sqlite3_reset(page.st);
    });
}
BENCHMARK(BM_BareCountAndPage)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

POS_BENCHMARK_QT_MAIN()
