// The grid window's long procedures on table 0 of a 200,000-product store, on a store in a temporary
// folder on the local disk:
//   BM_RoundCurrencyColumn: "&Round Column" on "Standard Price" to 2 places, every price needing a write,
//     while another process (a register) writes a row every 200 ms (goal: under 60 s; the register never
//     waits over 1 s: its longest wait is the "writer_max_wait_ms" counter);
//   BM_SumColumn: "Sum/&Add Column" on "Standard Price" (goal: under 0.5 s);
//   BM_SearchAnywhereAndTenNext: "&Search..." for "*ab" in "Description One" and ten "Search &Next..."
//     (goal: under 1 s);
//   BM_SortDescendingUnindexedText: "&Descending" on "Description Two" (no index): the query run and the
//     grid's first 40 rows read (goal: under 2 s);
//   BM_BackupProducts: "&Backup Database Table" of the products database (its copy), with the register
//     writing meanwhile.
// The median per call is reported as the "median_ms" counter.
// Run: build/bench/dbwindow_bench
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QCoreApplication>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "bench/bench_register.h"
#include "bench/bench_store.h"
#include "bench/office_bench.h"
#include "common/datacontrol.h"
#include "office/dbwindow/columnsum.h"
#include "office/dbwindow/gridsearch.h"
#include "office/dbwindow/rounder.h"
#include "platform/db/dbfiles.h"

namespace {

constexpr int kProducts = 200000;

void AddProducts(sqlite3* h) {
    sqlite3_stmt* p1 = benchstore::Prepare(
        h,
        "INSERT INTO product1 (\"Product Code\", \"SKU\", \"Description One\", \"Description Two\", "
        "\"Standard Price\", \"Inventory Qty\", \"Vendor Code\") VALUES (?, ?, ?, ?, ?, 10, 'V01')");
    for (int i = 0; i < kProducts; ++i) {
        const std::string code = benchstore::ProductCode(i);
        const std::string sku = benchstore::Numbered("S", static_cast<unsigned>(i));
        // One description in a thousand holds "ab" inside it.
        const std::string one = "Product " + std::to_string(i) + (i % 1000 == 999 ? " tab" : "");
        const std::string two = "Kind " + std::to_string((i * 7919) % 100000);
        sqlite3_bind_text(p1, 1, code.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(p1, 2, sku.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(p1, 3, one.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(p1, 4, two.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(p1, 5, 1.0055 + (i % 5000) / 100.0);
        sqlite3_step(p1);
        sqlite3_reset(p1);
    }
    sqlite3_finalize(p1);
}

benchstore::DataFolderStore& TheStore() {
    static benchstore::DataFolderStore s("dbwindow_bench", AddProducts);
    return s;
}

// The grid window as the rounding sees it: the products table in a data control, no widget.
class BenchGrid final : public office::GridScreen {
public:
    explicit BenchGrid(const std::string& data) {
        Data1.DatabaseName = data + "/PRODUCTS.MDB";
        Data1.RecordSource = "Product1";
        Data1.Refresh();
        query_.TableName = "Product1";
        query_.SelectPart = office::TableSelect("Product1");
    }
    db::Recordset& GridRecordset() override { return Data1.Recordset(); }
    office::GridQueryRecord& GridQuery() override { return query_; }
    void requery() override {
        Data1.RecordSource = query_.Source();
        Data1.Refresh();
    }
    void formatcolumns() override {}
    int16_t& stopcalc() override { return stopcalc_; }
    db::Database& GridDatabase() override { return Data1.Database(); }
    void LetEventsRun() override { QCoreApplication::processEvents(); }
    DataControl Data1;

private:
    office::GridQueryRecord query_;
    int16_t stopcalc_ = 1;
};

void ResetPrices(const std::string& data) {
    benchstore::FillStore(data + "/store.db", [](sqlite3* h) {
        benchstore::Exec(h, "UPDATE product1 SET \"Standard Price\" = 1.0055 + (rowid % 5000) / 100.0");
    });
}

void BM_RoundCurrencyColumn(benchmark::State& state) {
    const benchstore::DataFolderStore& s = TheStore();
    OfficeState st = benchstore::OfficeStateOf(s);
    std::vector<double> ms;
    double longest = 0;
    int written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ResetPrices(s.data);
        BenchGrid grid(s.data);
        benchstore::Register other(s.data);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        const bool done = office::Rounder(st, grid, 12, 2);  // field 12: "Standard Price"
        ms.push_back(benchstore::MsSince(t0));
        state.PauseTiming();
        const benchstore::RegisterWrites w = other.stop();
        longest = std::max(longest, w.longestWaitMs);
        written += w.rows;
        if (!done) state.SkipWithError("the rounding did not finish");
        grid.Data1.Close();
        state.ResumeTiming();
    }
    benchstore::ReportMedian(state, ms);
    state.counters["writer_max_wait_ms"] = longest;
    state.counters["writer_rows"] = written;
}
BENCHMARK(BM_RoundCurrencyColumn)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SumColumn(benchmark::State& state) {
    BenchGrid grid(TheStore().data);
    benchstore::TimeEachCall(state, [&] {
        const office::ColumnTotal t = office::SumColumn(grid.Data1.Database(), grid.Data1.Recordset(),
                                                        "Standard Price", db::FieldType::Currency);
        benchmark::DoNotOptimize(t.money);
    });
}
BENCHMARK(BM_SumColumn)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SearchAnywhereAndTenNext(benchmark::State& state) {
    BenchGrid grid(TheStore().data);
    db::Recordset& rs = grid.Data1.Recordset();
    benchstore::TimeEachCall(state, [&] {
        office::FindInColumn(rs, "Description One", "*ab", office::SearchFrom::First);
        for (int i = 0; i < 10; ++i) office::FindInColumn(rs, "Description One", "*ab", office::SearchFrom::Next);
        if (rs.NoMatch() || rs("Product Code").toText() != benchstore::ProductCode(10999))
            state.SkipWithError("wrong row found");
    });
}
BENCHMARK(BM_SearchAnywhereAndTenNext)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SortDescendingUnindexedText(benchmark::State& state) {
    BenchGrid grid(TheStore().data);
    benchstore::TimeEachCall(state, [&] {
        grid.GridQuery().OrderPart = office::SortOrder("Description Two", true);
        grid.requery();
        const std::vector<ui::GridRow> first = grid.Data1.Rows().ReadAt(0, 40);
        if (first.size() != 40) state.SkipWithError("no rows");
        grid.GridQuery().OrderPart.clear();
    });
}
BENCHMARK(BM_SortDescendingUnindexedText)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_BackupProducts(benchmark::State& state) {
    const benchstore::DataFolderStore& s = TheStore();
    std::vector<double> ms;
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        benchstore::Register other(s.data);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        db::CopyFile(s.data + "/PRODUCTS.MDB", s.data + "/backup.MDB");
        ms.push_back(benchstore::MsSince(t0));
        state.PauseTiming();
        longest = std::max(longest, other.stop().longestWaitMs);
        state.ResumeTiming();
    }
    benchstore::ReportMedian(state, ms);
    state.counters["writer_max_wait_ms"] = longest;
}
BENCHMARK(BM_BackupProducts)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--writer") return benchstore::RunWriter(argv[2]);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
