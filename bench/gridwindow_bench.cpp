// The grid window on table 0 of a store of 10,000, 200,000 and 1,000,000 products (the argument), on a
// store in a temporary folder on the local disk:
//   BM_OpenToFirstRows: the window opened (data control, grid, widths, preferences, status bar) and its
//     first rows painted (goal: under 50 ms at 200,000 and at 1,000,000); the counter "rss_kb" is the
//     resident size of the process with the window open (goal: at 1,000,000 within 20 MB of the 10,000
//     figure), "window_rss_kb" how much it grew over what it was before the first window;
//   BM_MoveToLastRow: from the first row to the last, with the status bar's "Row:" (goal: under 100 ms
//     at 1,000,000);
//   BM_BareCountAndPage: beside them, a bare SQLite count of the table and a read of its first 40 rows;
//   BM_FromTheClick: as its user meets it: in a fresh process the back office starts on the store's
//     program folder, and from a click on the toolbar's "Open Product1 DB Table" to the grid's first rows
//     painted (goal: under 100 ms at 1,000,000); "answered_ms" from that paint until the window has taken
//     a Down key sent to the grid right after it (goal: at once, while the count of the rows is still on
//     its way); "counted_ms" from the click until the grid has taken in its count of every row (which it
//     starts after that first paint), "bare_ms" a bare SQLite count and first page read in the same
//     process right after; BM_FromTheClickCold the same with the store file's pages first put out of the
//     system's file cache, as after a while of other work (a count then reads the table's whole smallest
//     index from the disk).
// The median per call is reported as the "median_ms" counter.
// Run: build/bench/gridwindow_bench
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QAction>
#include <QKeyEvent>
#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "bench/bench_store.h"
#include "bench/office_bench.h"
#include "bench/office_grid_bench.h"
#include "office/dbwindow/dbmain.h"
#include "office/dbwindow/gridsearch.h"
#include "office/core/settings.h"
#include "office/main/main.h"
#include "office/main/rooms.h"
#include "platform/ui/boundgrid.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompt_script.h"
#include "platform/ui/prompts.h"

namespace {

// One store for each size, made when first asked for.
benchstore::DataFolderStore& TheStore(int products) {
    static std::map<int, std::unique_ptr<benchstore::DataFolderStore>> stores;
    auto& s = stores[products];
    if (!s)
        s = std::make_unique<benchstore::DataFolderStore>("gridwindow_bench_" + std::to_string(products),
                                                          [&](sqlite3* h) { benchstore::AddGridProducts(h, products); });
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

// ---- the sort, the search and the scroll thumb, each beside its bare side ----
// BM_QuickSortIndexed / BM_QuickSortUnindexed: from Quick Sort (ascending) on the Description One
// column (it has an index) / the Standard Price column (it has none) to the sorted grid's first rows
// painted (goals at 1,000,000: under 100 ms; the unindexed one within 1.25 times the bare top-40 sort
// timed beside it in each iteration, "bare_ms" and "ratio"); BM_BareTop40ByIndex and BM_BareTop40Sort
// the same first 40 rows read bare.
// BM_SearchByKey: Edit > Search as the real window runs it: the grid opened and its count taken in from
// its own counting thread, the Product Code column current, the menu's command, its input box answered
// with a code near the end (the 10th from the end), and from that box's Return to the grid's cursor on
// the row found, drawn (goal: 10 ms at 1,000,000, flat from 10,000). BM_SearchAnywhere: the same with a
// leading "*" on the Description One column (every row tried) for a description near the end, a bare
// scan timed beside it in each iteration ("bare_ms", "ratio"; goal: within 1.25 times);
// BM_BareSearchByKey and BM_BareScan their bare reads on their own.
// BM_ThumbToMiddle: the scroll thumb of the counted grid dragged to the middle, to its rows painted (goal
// at 1,000,000: under 100 ms); BM_BareOffsetPage and BM_BareKeyPage a bare page of 40 rows there by
// OFFSET and by row id. BM_ThumbToMiddleWithGaps: the same on a table that lost every tenth row (its
// row ids have gaps, so no position is a row id), in the table's own order (second argument 0) and after
// a Quick Sort on the Description One column (1), the grid left a second and a half to itself after it
// opened (its count, and whatever the grid does after it) before the drag (goal at 1,000,000: under 100 ms).

// The grid window of table 0 opened, shown and painted, with its count taken.
std::unique_ptr<DBMain> OpenGrid(OfficeState& st, OfficeRooms& rooms) {
    auto w = benchstore::ShownGrid(st, rooms);
    benchmark::DoNotOptimize(w->TDBGrid1->loadedRows());
    return w;
}

// The grid window of table 0 as its user meets it: opened, shown and painted, then the events let run
// until the grid has taken in the count of its rows that its own counting thread made (a table under
// db::RowCount::ApartFrom() rows counted at once), and a little after.
std::unique_ptr<DBMain> OpenGridCounted(OfficeState& st, OfficeRooms& rooms, int products) {
    auto w = benchstore::ShownGrid(st, rooms);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (w->TDBGrid1->model()->rowCount() < products && std::chrono::steady_clock::now() < until) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    // A while more, as a user takes before the next command: whatever the window does after its count.
    const auto settled = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < settled) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return w;
}

// The processor time of the calling thread, in milliseconds: what a side costs whatever else the
// machine runs meanwhile.
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Times of one side: wall clock and the thread's processor time.
struct Side {
    std::vector<double> ms, cpu;
};

// A bare statement's rows read through, timed.
void BareReadOnce(benchstore::BareStatement& bare, Side& side) {
    const double c0 = ThreadCpuMs();
    const auto t0 = std::chrono::steady_clock::now();
    while (sqlite3_step(bare.st) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_text(bare.st, 0));
    sqlite3_reset(bare.st);
    side.ms.push_back(benchstore::MsSince(t0));
    side.cpu.push_back(ThreadCpuMs() - c0);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The medians of the window's times and of the bare side's beside them, and their ratios (wall clock,
// and processor time).
void ReportBeside(benchmark::State& state, const Side& window, const Side& bare) {
    state.counters["median_ms"] = Median(window.ms);
    state.counters["cpu_ms"] = Median(window.cpu);
    if (bare.ms.empty()) return;
    state.counters["bare_ms"] = Median(bare.ms);
    state.counters["bare_cpu_ms"] = Median(bare.cpu);
    if (Median(bare.ms) > 0) state.counters["ratio"] = Median(window.ms) / Median(bare.ms);
    if (Median(bare.cpu) > 0) state.counters["cpu_ratio"] = Median(window.cpu) / Median(bare.cpu);
}

void QuickSort(benchmark::State& state, const char* field, const std::string& firstCode, const char* bareSql) {
    const int products = static_cast<int>(state.range(0));
    OfficeState st = StateOf(TheStore(products));
    OfficeRooms rooms(st);
    std::optional<benchstore::BareStatement> bare;
    if (bareSql) bare.emplace(TheStore(products).data + "/store.db", bareSql);
    Side window, bareSide;
    for (auto _ : state) {
        state.PauseTiming();
        auto w = OpenGridCounted(st, rooms, products);
        w->TDBGrid1->setCurrentIndex(w->TDBGrid1->model()->index(0, w->TDBGrid1->columnOf(field)));
        state.ResumeTiming();
        const double c0 = ThreadCpuMs();
        const auto t0 = std::chrono::steady_clock::now();
        w->sortarray_Click(0);
        w->TDBGrid1->viewport()->repaint();
        window.ms.push_back(benchstore::MsSince(t0));
        window.cpu.push_back(ThreadCpuMs() - c0);
        state.PauseTiming();
        if (w->TDBGrid1->cellText(0, w->TDBGrid1->columnOf("Product Code")) != firstCode) {
            state.SkipWithError("the sorted grid's first row is not the one expected");
            return;
        }
        w->Form_Unload();
        w.reset();
        if (bare) BareReadOnce(*bare, bareSide);
        state.ResumeTiming();
    }
    ReportBeside(state, window, bareSide);
}
// "Product 0" sorts first by its description; the least price (1.00) is product 0's too.
void BM_QuickSortIndexed(benchmark::State& state) { QuickSort(state, "Description One", "P0000000", nullptr); }
void BM_QuickSortUnindexed(benchmark::State& state) {
    QuickSort(state, "Standard Price", "P0000000", "SELECT * FROM product1 ORDER BY \"Standard Price\" LIMIT 40");
}
BENCHMARK(BM_QuickSortIndexed)->Arg(10000)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_QuickSortUnindexed)->Arg(10000)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(7);

// A bare read of every row of a statement, its one value (when given) bound as text or as a number.
void BareRead(benchmark::State& state, const char* sql, std::optional<std::string> text = std::nullopt,
              std::optional<int64_t> number = std::nullopt) {
    const std::string file = TheStore(static_cast<int>(state.range(0))).data + "/store.db";
    benchstore::BareStatement page(file, sql);
    if (text) sqlite3_bind_text(page.st, 1, text->c_str(), -1, SQLITE_TRANSIENT);
    if (number) sqlite3_bind_int64(page.st, 1, *number);
    benchstore::TimeEachCall(state, [&] {
        while (sqlite3_step(page.st) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_text(page.st, 0));
        sqlite3_reset(page.st);
    });
}
void BM_BareTop40ByIndex(benchmark::State& state) {
    BareRead(state, "SELECT * FROM product1 ORDER BY \"Description One\" LIMIT 40");
}
void BM_BareTop40Sort(benchmark::State& state) {
    BareRead(state, "SELECT * FROM product1 ORDER BY \"Standard Price\" LIMIT 40");
}
BENCHMARK(BM_BareTop40ByIndex)->Arg(10000)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_BareTop40Sort)->Arg(10000)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);

// The input box of Edit > Search answered as its script says, noting when it returned (the user's Return).
class TimedPrompts : public ui::ScriptedPrompts {
public:
    TimedPrompts() : ui::ScriptedPrompts([](const std::string& m) {
        std::fprintf(stderr, "unexpected prompt: %s\n", m.c_str());
        std::exit(1);
    }) {}
    std::chrono::steady_clock::time_point returned;
    double returnedCpu = 0;

protected:
    std::optional<std::string> doInputBox(const std::string& prompt, const std::string& title,
                                          const std::string& defaultText) override {
        std::optional<std::string> typed = ui::ScriptedPrompts::doInputBox(prompt, title, defaultText);
        returnedCpu = ThreadCpuMs();
        returned = std::chrono::steady_clock::now();
        return typed;
    }
};

// Edit > Search as its user runs it in the counted grid: the field's column current, the menu's command,
// its box answered with `text`; from the box's Return to the grid's cursor on the row found, drawn. With
// `bareSql`, that statement's rows read bare beside each search.
void Search(benchmark::State& state, const char* field, const std::string& text, const std::string& code,
            const char* bareSql = nullptr, const std::string& bareText = "") {
    const int products = static_cast<int>(state.range(0));
    OfficeState st = StateOf(TheStore(products));
    OfficeRooms rooms(st);
    std::optional<benchstore::BareStatement> bare;
    if (bareSql) {
        bare.emplace(TheStore(products).data + "/store.db", bareSql);
        sqlite3_bind_text(bare->st, 1, bareText.c_str(), -1, SQLITE_TRANSIENT);
    }
    Side window, bareSide;
    for (auto _ : state) {
        state.PauseTiming();
        auto w = OpenGridCounted(st, rooms, products);
        if (w->TDBGrid1->model()->rowCount() < products) {
            state.SkipWithError("the grid did not take in its count");
            return;
        }
        w->TDBGrid1->setCurrentIndex(w->TDBGrid1->model()->index(0, w->TDBGrid1->columnOf(field)));
        TimedPrompts prompts;
        ui::ScopedPromptService scope(prompts);
        prompts.ExpectInput(office::SearchPrompt(field)).answer(text);
        state.ResumeTiming();
        w->editarray_Click(6);
        w->TDBGrid1->viewport()->repaint();
        window.ms.push_back(benchstore::MsSince(prompts.returned));
        window.cpu.push_back(ThreadCpuMs() - prompts.returnedCpu);
        state.PauseTiming();
        const int r = w->TDBGrid1->currentRow();
        const std::string found = w->TDBGrid1->cellText(r, w->TDBGrid1->columnOf("Product Code"));
        // The row found, drawn at its place (the 10th from the end).
        if (found != code || r != products - 10) {
            std::fprintf(stderr, "the cursor is on %s at row %d\n", found.c_str(), r);
            state.SkipWithError("the search found another row, or drew it at another place");
            return;
        }
        w->Form_Unload();
        w.reset();
        if (bare) BareReadOnce(*bare, bareSide);
        state.ResumeTiming();
    }
    ReportBeside(state, window, bareSide);
}
// A code and a description near the end of the table.
std::string NearTheEnd(int products) { return benchstore::ProductCode(products - 10); }
void BM_SearchByKey(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Search(state, "Product Code", NearTheEnd(n), NearTheEnd(n));
}
void BM_SearchAnywhere(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Search(state, "Description One", "*uct " + std::to_string(n - 10), NearTheEnd(n),
           "SELECT * FROM product1 WHERE \"Description One\" LIKE ? LIMIT 1", "%uct " + std::to_string(n - 10) + "%");
}
BENCHMARK(BM_SearchByKey)->Arg(10000)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SearchAnywhere)->Arg(10000)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(7);

void BM_BareSearchByKey(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    BareRead(state, "SELECT * FROM product1 WHERE \"Product Code\" LIKE ? LIMIT 1", NearTheEnd(n) + "%");
}
void BM_BareScan(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    BareRead(state, "SELECT * FROM product1 WHERE \"Description One\" LIKE ? LIMIT 1",
             "%uct " + std::to_string(n - 10) + "%");
}
BENCHMARK(BM_BareSearchByKey)->Arg(10000)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_BareScan)->Arg(10000)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ThumbToMiddle(benchmark::State& state) {
    const int products = static_cast<int>(state.range(0));
    OfficeState st = StateOf(TheStore(products));
    OfficeRooms rooms(st);
    std::vector<double> ms;
    for (auto _ : state) {
        state.PauseTiming();
        auto w = OpenGrid(st, rooms);
        QScrollBar* thumb = w->TDBGrid1->verticalScrollBar();
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        thumb->setValue(thumb->maximum() / 2);
        w->TDBGrid1->viewport()->repaint();
        // Every row in view read (what the paint shows; read once, kept by the grid).
        const int shown = w->TDBGrid1->rowAt(0);
        int last = w->TDBGrid1->rowAt(w->TDBGrid1->viewport()->height() - 1);
        if (last < 0) last = shown + 20;
        for (int r = shown; r <= last; ++r) benchmark::DoNotOptimize(w->TDBGrid1->cellText(r, 0));
        ms.push_back(benchstore::MsSince(t0));
        state.counters["row"] = shown;
        if (shown < products / 3) state.SkipWithError("the thumb did not move");
        if (w->TDBGrid1->cellText(shown, w->TDBGrid1->columnOf("Product Code")) != benchstore::ProductCode(shown))
            state.SkipWithError("the middle shows another row");
        state.PauseTiming();
        w->Form_Unload();
        w.reset();
        state.ResumeTiming();
    }
    benchstore::ReportMedian(state, ms);
}
BENCHMARK(BM_ThumbToMiddle)->Arg(10000)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);

// One store for each size whose row ids have gaps: as many products and a ninth more, every tenth
// row id deleted.
benchstore::DataFolderStore& TheStoreWithGaps(int products) {
    static std::map<int, std::unique_ptr<benchstore::DataFolderStore>> stores;
    auto& s = stores[products];
    if (!s)
        s = std::make_unique<benchstore::DataFolderStore>("gridwindow_bench_gaps_" + std::to_string(products),
                                                          [&](sqlite3* h) {
                                                              benchstore::AddGridProducts(h, products + products / 9 + 1);
                                                              sqlite3_exec(h, "DELETE FROM product1 WHERE rowid % 10 = 3",
                                                                           nullptr, nullptr, nullptr);
                                                          });
    return *s;
}

void BM_ThumbToMiddleWithGaps(benchmark::State& state) {
    const int products = static_cast<int>(state.range(0));
    const bool sorted = state.range(1) != 0;
    benchstore::DataFolderStore& store = TheStoreWithGaps(products);
    OfficeState st = StateOf(store);
    OfficeRooms rooms(st);
    std::vector<double> ms;
    for (auto _ : state) {
        state.PauseTiming();
        auto w = OpenGrid(st, rooms);
        if (sorted) {
            w->TDBGrid1->setCurrentIndex(w->TDBGrid1->model()->index(0, w->TDBGrid1->columnOf("Description One")));
            w->sortarray_Click(0);
            w->TDBGrid1->viewport()->repaint();
        }
        const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
        while (std::chrono::steady_clock::now() < settle) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
        QScrollBar* thumb = w->TDBGrid1->verticalScrollBar();
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        thumb->setValue(thumb->maximum() / 2);
        w->TDBGrid1->viewport()->repaint();
        const int shown = w->TDBGrid1->rowAt(0);
        int last = w->TDBGrid1->rowAt(w->TDBGrid1->viewport()->height() - 1);
        if (last < 0) last = shown + 20;
        for (int r = shown; r <= last; ++r) benchmark::DoNotOptimize(w->TDBGrid1->cellText(r, 0));
        ms.push_back(benchstore::MsSince(t0));
        state.PauseTiming();
        state.counters["row"] = shown;
        if (shown < products / 3) state.SkipWithError("the thumb did not move");
        // The row shown at that place is the one a bare read counts to there.
        benchstore::BareStatement at(store.data + "/store.db",
                                     sorted ? "SELECT \"Product Code\" FROM product1 ORDER BY \"Description One\", rowid "
                                              "LIMIT 1 OFFSET ?"
                                            : "SELECT \"Product Code\" FROM product1 ORDER BY rowid LIMIT 1 OFFSET ?");
        sqlite3_bind_int64(at.st, 1, shown);
        const std::string expected =
            sqlite3_step(at.st) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(at.st, 0)) : "";
        if (w->TDBGrid1->cellText(shown, w->TDBGrid1->columnOf("Product Code")) != expected)
            state.SkipWithError("the middle shows another row");
        w->Form_Unload();
        w.reset();
        state.ResumeTiming();
    }
    benchstore::ReportMedian(state, ms);
}
BENCHMARK(BM_ThumbToMiddleWithGaps)
    ->Args({200000, 0})
    ->Args({1000000, 0})
    ->Args({1000000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_BareOffsetPage(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    BareRead(state, "SELECT * FROM product1 LIMIT 40 OFFSET ?", std::nullopt, n / 2);
}
void BM_BareKeyPage(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    BareRead(state, "SELECT * FROM product1 WHERE rowid >= ? ORDER BY rowid LIMIT 40", std::nullopt, n / 2);
}
BENCHMARK(BM_BareOffsetPage)->Arg(10000)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_BareKeyPage)->Arg(10000)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(10);

// The program the benchmark runs as, for the fresh processes of BM_FromTheClick.
std::string gSelf;

// What a fresh process measured, in milliseconds.
struct FreshTimes {
    double firstRows = 0, answered = 0, counted = 0, bare = 0;
};

// Runs this program as a fresh process that opens the grid from the main window (FromTheClick), and
// reads back what it measured.
bool RunFresh(const std::string& appFolder, FreshTimes* t) {
    int out[2];
    if (::pipe(out) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string flag = "--from-the-click=" + appFolder;
    char* args[] = {gSelf.data(), flag.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, gSelf.c_str(), &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string said;
    char buf[256];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) said.append(buf, static_cast<size_t>(n));
    ::close(out[0]);
    int status = 0;
    if (rc != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
    return std::sscanf(said.c_str(), "%lf %lf %lf %lf", &t->firstRows, &t->answered, &t->counted, &t->bare) == 4;
}

// Puts the pages of a file out of the system's file cache (they are read from the disk again).
void ForgetPages(const std::string& file) {
    const int fd = ::open(file.c_str(), O_RDONLY);
    if (fd < 0) return;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

void FromTheClick(benchmark::State& state, bool cold) {
    const int products = static_cast<int>(state.range(0));
    const benchstore::DataFolderStore& store = TheStore(products);
    std::vector<double> ms, answered, counted, bare;
    for (auto _ : state) {
        if (cold) ForgetPages(store.data + "/store.db");
        FreshTimes t;
        if (!RunFresh(store.dir + "/app", &t)) {
            state.SkipWithError("the fresh office did not open the grid");
            return;
        }
        ms.push_back(t.firstRows);
        answered.push_back(t.answered);
        counted.push_back(t.counted);
        bare.push_back(t.bare);
    }
    benchstore::ReportMedian(state, ms);
    for (auto* v : {&answered, &counted, &bare}) std::sort(v->begin(), v->end());
    state.counters["answered_ms"] = answered[answered.size() / 2];
    state.counters["counted_ms"] = counted[counted.size() / 2];
    state.counters["bare_ms"] = bare[bare.size() / 2];
}
void BM_FromTheClick(benchmark::State& state) { FromTheClick(state, false); }
void BM_FromTheClickCold(benchmark::State& state) { FromTheClick(state, true); }
BENCHMARK(BM_FromTheClick)->Arg(10000)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FromTheClickCold)->Arg(10000)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);

// The fresh process of BM_FromTheClick: the back office started on `appFolder` as office.cpp starts it,
// its main window shown, then the toolbar's button clicked; the times to the first paint of the grid's
// rows, from there to a Down key taken, and to the count of the rows taken in, then a bare count and
// first page of the same table, go to the standard output.
int FreshClick(const std::string& appFolder) {
    store::RegisterWithLayer();
    OfficeState st;
    st.Station.AppPath = appFolder;
    Main window(st);
    if (!window.Form_Load(appFolder)) return 2;
    ui::DoEvents();
    QAction* action = nullptr;
    for (QAction* a : window.Toolbar1->actions())
        if (a->text() == "Open Product1 DB Table") action = a;
    QWidget* button = action ? window.Toolbar1->widgetForAction(action) : nullptr;
    if (!button) return 3;

    // The first paint of a grid's rows, and the end of the round of events that painted it (the rest of
    // the window painted and flushed); then a Down key sent to the grid, the moment the grid takes it, and
    // the moment the grid holds every row (its count taken in); then the grid window closes.
    class FirstPaint : public QObject {
    public:
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::KeyPress && grid && o == grid && !answered) {
                answered = std::chrono::steady_clock::now();
                return false;
            }
            if (e->type() != QEvent::Paint || seen) return false;
            auto* g = o->parent() ? dynamic_cast<ui::BoundGrid*>(o->parent()) : nullptr;
            if (!g || g->viewport() != o || g->model()->rowCount() == 0) return false;
            seen = true;
            grid = g;
            QTimer::singleShot(0, g->window(), [this] {
                painted = std::chrono::steady_clock::now();
                QCoreApplication::postEvent(grid, new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier));
                watch = new QTimer(grid->window());
                QObject::connect(watch, &QTimer::timeout, grid->window(), [this] {
                    if (!answered || grid->model()->rowCount() <= ui::kGridPageRows + 1) return;
                    counted = std::chrono::steady_clock::now();
                    watch->stop();
                    grid->window()->close();
                });
                watch->start(1);
            });
            return false;
        }
        std::optional<std::chrono::steady_clock::time_point> painted, answered, counted;
        ui::BoundGrid* grid = nullptr;
        QTimer* watch = nullptr;
        bool seen = false;
    } first;
    qApp->installEventFilter(&first);
    // A click on the toolbar's button, as the window system hands it in.
    const QPointF at(button->width() / 2.0, button->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, button->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, button->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    const auto t0 = std::chrono::steady_clock::now();
    QApplication::sendEvent(button, &press);
    QApplication::sendEvent(button, &release);
    qApp->removeEventFilter(&first);
    if (!first.painted || !first.answered || !first.counted) return 4;
    const double ms = std::chrono::duration<double, std::milli>(*first.painted - t0).count();
    const double answered = std::chrono::duration<double, std::milli>(*first.answered - *first.painted).count();
    const double counted = std::chrono::duration<double, std::milli>(*first.counted - t0).count();

    const std::string file = appFolder + "/posdata/store.db";
    benchstore::BareStatement count(file, "SELECT COUNT(*) FROM product1");
    benchstore::BareStatement page(file, "SELECT * FROM product1 ORDER BY \"Product Code\" LIMIT 40");
    const auto b0 = std::chrono::steady_clock::now();
    sqlite3_step(count.st);
    benchmark::DoNotOptimize(sqlite3_column_int64(count.st, 0));
    while (sqlite3_step(page.st) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_text(page.st, 0));
    std::printf("%.3f %.3f %.3f %.3f\n", ms, answered, counted, benchstore::MsSince(b0));
    window.close();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Offscreen unless another platform is asked for (QT_QPA_PLATFORM=xcb under an X display).
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    gSelf = argv[0];
    const char* flag = "--from-the-click=";
    if (argc == 2 && std::strncmp(argv[1], flag, std::strlen(flag)) == 0) return FreshClick(argv[1] + std::strlen(flag));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
