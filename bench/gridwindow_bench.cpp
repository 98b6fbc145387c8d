// The grid window on table 0 of a 200,000-product store, on a store in a temporary folder on the local
// disk:
//   BM_OpenToFirstRows: the window opened (data control, grid, widths, preferences, status bar) and its
//     first rows painted (goal: under 1 s);
//   BM_MoveToLastRow: from the first row to the last, with the status bar's "Row:" (goal: under 0.5 s);
//   BM_BareCountAndPage: beside them, a bare SQLite count of the table and a read of its first 40 rows.
// The median per call is reported as the "median_ms" counter.
// Run: build/bench/gridwindow_bench
#include <benchmark/benchmark.h>
#include <sqlite3.h>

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

constexpr int kProducts = 200000;

void AddProducts(sqlite3* h) {
    sqlite3_stmt* p1 = benchstore::Prepare(
        h,
        "INSERT INTO product1 (\"Product Code\", \"SKU\", \"Description One\", \"Description Two\", "
        "\"Standard Price\", \"Inventory Qty\", \"Vendor Code\") VALUES (?, ?, ?, 'More', ?, 10, 'V01')");
    for (int i = 0; i < kProducts; ++i) {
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

benchstore::DataFolderStore& TheStore() {
    static benchstore::DataFolderStore s("gridwindow_bench", AddProducts);
    return s;
}

OfficeState StateOf(const benchstore::DataFolderStore& s) {
    OfficeState st = benchstore::OfficeStateOf(s);
    st.FormArgs.TableNumber = 0;
    return st;
}

void BM_OpenToFirstRows(benchmark::State& state) {
    OfficeState st = StateOf(TheStore());
    OfficeRooms rooms(st);
    benchstore::TimeEachCall(state, [&] {
        DBMain w(st, rooms);
        w.resize(1024, 700);
        w.Form_Load();
        w.show();
        w.Form_Activate();
        w.TDBGrid1->viewport()->repaint();
        benchmark::DoNotOptimize(w.TDBGrid1->loadedRows());
        w.Form_Unload();
    });
}
BENCHMARK(BM_OpenToFirstRows)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_MoveToLastRow(benchmark::State& state) {
    OfficeState st = StateOf(TheStore());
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
        if (w->StatusBar1->panelText(1) != "Row:   " + std::to_string(kProducts)) state.SkipWithError("wrong row");
        state.PauseTiming();
        w->Form_Unload();
        w.reset();
        state.ResumeTiming();
    }
    benchstore::ReportMedian(state, ms);
}
BENCHMARK(BM_MoveToLastRow)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BareCountAndPage(benchmark::State& state) {
    benchstore::BareStatement count(TheStore().data + "/store.db", "SELECT COUNT(*) FROM product1");
    benchstore::BareStatement page(TheStore().data + "/store.db",
                                   "SELECT * FROM product1 ORDER BY \"Product Code\" LIMIT 40");
    benchstore::TimeEachCall(state, [&] {
        sqlite3_step(count.st);
        benchmark::DoNotOptimize(sqlite3_column_int64(count.st, 0));
        sqlite3_reset(count.st);
        while (sqlite3_step(page.st) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_text(page.st, 0));
        sqlite3_reset(page.st);
    });
}
BENCHMARK(BM_BareCountAndPage)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

POS_BENCHMARK_QT_MAIN()
