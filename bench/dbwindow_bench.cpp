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
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "bench/bench_store.h"
#include "bench/office_bench.h"
#include "common/datacontrol.h"
#include "office/dbwindow/columnsum.h"
#include "office/dbwindow/gridsearch.h"
#include "office/dbwindow/rounder.h"
#include "platform/db/dbfiles.h"

extern char** environ;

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

// Another station: this program again, started with --writer, writing one row every 200 ms through the
// database layer until its standard input closes; it then prints its longest wait in milliseconds.
struct Register {
    pid_t pid = -1;
    int in = -1, out = -1;
    explicit Register(const std::string& data) {
        int toChild[2], fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0) std::exit(1);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
        posix_spawn_file_actions_addclose(&actions, toChild[1]);
        posix_spawn_file_actions_addclose(&actions, fromChild[0]);
        std::string self = "/proc/self/exe", flag = "--writer";
        char* argv[] = {self.data(), flag.data(), const_cast<char*>(data.c_str()), nullptr};
        if (posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv, environ) != 0) std::exit(1);
        posix_spawn_file_actions_destroy(&actions);
        close(toChild[0]);
        close(fromChild[1]);
        in = toChild[1];
        out = fromChild[0];
    }
    // Stops it; its longest wait in milliseconds and its rows written.
    std::pair<double, int> stop() {
        close(in);
        char buf[128] = {};
        ssize_t n = read(out, buf, sizeof buf - 1);
        close(out);
        int status = 0;
        waitpid(pid, &status, 0);
        double longest = -1;
        int rows = 0;
        if (n > 0) std::sscanf(buf, "%lf %d", &longest, &rows);
        return {longest, rows};
    }
};

int RunWriter(const std::string& data) {
    store::RegisterWithLayer();
    db::Workspace ws = db::DBEngine::Workspaces(0);
    db::Database d = ws.OpenDatabase(data + "/QBImport.MDB");
    double longest = 0;
    int rows = 0;
    for (;;) {
        pollfd p{0, POLLIN, 0};
        if (poll(&p, 1, 200) != 0) break;  // input closed: the end
        const auto t0 = std::chrono::steady_clock::now();
        ws.BeginTrans();
        d.Execute("INSERT INTO [QBImport] ([Date], [Exported], [Sales]) VALUES (?, ?, ?)",
                  {rt::MakeDate(2026, 12, 14), std::string(""), Money::fromWhole(rows)});
        ws.CommitTrans();
        longest = std::max(longest, benchstore::MsSince(t0));
        ++rows;
    }
    d.Close();
    std::printf("%.1f %d\n", longest, rows);
    std::fflush(stdout);
    return 0;
}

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
        Register other(s.data);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        const bool done = office::Rounder(st, grid, 12, 2);  // field 12: "Standard Price"
        ms.push_back(benchstore::MsSince(t0));
        state.PauseTiming();
        const auto [wait, rows] = other.stop();
        longest = std::max(longest, wait);
        written += rows;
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
        Register other(s.data);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        db::CopyFile(s.data + "/PRODUCTS.MDB", s.data + "/backup.MDB");
        ms.push_back(benchstore::MsSince(t0));
        state.PauseTiming();
        longest = std::max(longest, other.stop().first);
        state.ResumeTiming();
    }
    benchstore::ReportMedian(state, ms);
    state.counters["writer_max_wait_ms"] = longest;
}
BENCHMARK(BM_BackupProducts)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--writer") return RunWriter(argv[2]);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
