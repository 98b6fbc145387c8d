// The close of the registers on a store in a temporary folder on the local disk:
//   BM_CloseRegisters: 100,000 products with day totals (their clearing chosen), 50 employees, 4 drawer
//     rows, a day of sales; from the first box to "Register Closed - …" (the report appended to DMSR.TXT,
//     nothing printed), commit and Ndata.tvy included (goal: under 3 s).
//   BM_CloseDay: the same close at a large store, over this station's day of 20,000 transactions:
//     1,000,000 products, a year of 2,000,000 transactions in the log, the day's 20,000 of them at this
//     station with their 100,000 lines (the lines' products with their day totals, the lines of a customer
//     in History), 50 employees, 4 drawers (goal: under 10 s). POS_SCALE_FACTOR=f lays the counts times f;
//     POS_SCALE_STORE=DIR closes the busy day of a copy of the large store of bench/largestore.h in DIR.
// The median per call is reported as the "median_ms" counter.
// Run: build/bench/close_bench
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "bench/bench_store.h"
#include "bench/largestore.h"
#include "bench/register_bench.h"
#include "platform/db/dao.h"
#include "platform/ui/prompt_script.h"
#include "register/core/numbering.h"
#include "register/core/state.h"
#include "register/payments/regclose.h"
#include "register/receipts/devices.h"

namespace {

using benchstore::Exec;
using benchstore::Prepare;
using benchstore::ProductCode;

constexpr int kProducts = 100000;
constexpr int kEmployees = 50;
constexpr int kDrawers = 4;

void Fill(sqlite3* h) {
    sqlite3_stmt* p = Prepare(h,
                              "INSERT INTO product1 (\"Product Code\", \"Description One\", \"Day Sales\", \"Day Qty\") "
                              "VALUES (?, 'Product', 12.5, 3)");
    for (int i = 0; i < kProducts; ++i) {
        const std::string c = ProductCode(i);
        sqlite3_bind_text(p, 1, c.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(p);
        sqlite3_reset(p);
    }
    sqlite3_finalize(p);
    sqlite3_stmt* e = Prepare(h, "INSERT INTO employee (\"Employee ID\", \"Day Com Products\") VALUES (?, 4.25)");
    for (int i = 0; i < kEmployees; ++i) {
        const std::string c = benchstore::Numbered("E", static_cast<unsigned>(i));
        sqlite3_bind_text(e, 1, c.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(e);
        sqlite3_reset(e);
    }
    sqlite3_finalize(e);
    sqlite3_stmt* d = Prepare(h, "INSERT INTO Drawers (\"Computer Name\", \"Cash\") VALUES (?, 350)");
    for (int i = 0; i < kDrawers; ++i) {
        const std::string c = benchstore::Numbered("TILL", static_cast<unsigned>(i));
        sqlite3_bind_text(d, 1, c.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(d);
        sqlite3_reset(d);
    }
    sqlite3_finalize(d);
}

// The large store's day: its counts, times POS_SCALE_FACTOR when it is set.
benchregister::DayOfSales LargeDay() {
    const char* f = std::getenv("POS_SCALE_FACTOR");
    const double factor = f ? std::atof(f) : 1.0;
    auto count = [factor](int full) { return std::max(1, static_cast<int>(full * factor)); };
    benchregister::DayOfSales d;
    d.products = count(1000000);
    d.transactions = count(2000000);
    d.dayTransactions = count(20000);
    d.station = "TILL0000000";
    return d;
}

void FillLarge(sqlite3* h) {
    const benchregister::DayOfSales d = LargeDay();
    sqlite3_stmt* p = Prepare(h,
                              "INSERT INTO product1 (\"Product Code\", \"SKU\", \"Description One\", "
                              "\"Standard Price\", \"Inventory Qty\") VALUES (?, ?, 'Product', 12.5, 10)");
    for (int i = 0; i < d.products; ++i) {
        const std::string c = ProductCode(i), sku = "S" + c;
        sqlite3_bind_text(p, 1, c.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(p, 2, sku.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(p);
        sqlite3_reset(p);
    }
    sqlite3_finalize(p);
    sqlite3_stmt* e = Prepare(h, "INSERT INTO employee (\"Employee ID\", \"Day Com Products\") VALUES (?, 4.25)");
    for (int i = 0; i < kEmployees; ++i) {
        const std::string c = benchstore::Numbered("E", static_cast<unsigned>(i));
        sqlite3_bind_text(e, 1, c.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(e);
        sqlite3_reset(e);
    }
    sqlite3_finalize(e);
    sqlite3_stmt* dr = Prepare(h, "INSERT INTO Drawers (\"Computer Name\", \"Cash\") VALUES (?, 350)");
    for (int i = 0; i < kDrawers; ++i) {
        const std::string c = benchstore::Numbered("TILL", static_cast<unsigned>(i));
        sqlite3_bind_text(dr, 1, c.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(dr);
        sqlite3_reset(dr);
    }
    sqlite3_finalize(dr);
    Exec(h, "UPDATE sales SET \"Current\" = \"Record\" + 0.25");
    benchregister::AddDayOfSales(h, d);
}

// Between runs: a day of sales again.
void NewDay(const std::string& storeFile) {
    benchstore::FillStore(storeFile, [](sqlite3* h) {
        Exec(h, "UPDATE sales SET \"Current\" = \"Record\" + 0.25");
        Exec(h, "UPDATE product1 SET \"Day Sales\" = 12.5, \"Day Qty\" = 3");
    });
}

// The close of the registers at `station` on the data folder `data` (its program folder the folder above),
// each run after `newDay`.
void TimeClose(benchmark::State& state, const std::string& data, const std::string& station,
               const std::function<void()>& newDay) {
    RegisterState st;
    st.Station.AppPath = std::filesystem::path(data).parent_path().string();
    st.Station.DataPath = data + "/";
    st.Station.ComputerName = station;
    st.Station.MoneyFormat = "########0.00";
    st.StationSettings.RetryCount = 3;
    st.MiscText.DrawerCash = Money::fromWhole(100);
    st.Settings.Cells[SysDefCell::RecordQuickBooks] = 1;
    FromDisk(st);
    StationDevices devices;
    CloseChoices choices;
    choices.options = {0, 0, 1};
    ui::ScriptedPrompts prompts([](const std::string& m) {
        std::fprintf(stderr, "close_bench: %s\n", m.c_str());
        std::abort();
    });
    ui::ScopedPromptService scope(prompts);
    std::vector<double> ms;
    for (auto _ : state) {
        state.PauseTiming();
        newDay();
        prompts.ExpectBox("Closing the register will clear (return to zero) the daily sales totals.  ")
            .answer(ui::vbOK);
        prompts.ExpectBox("Register Closed - Daily Sales Totals Cleared.");
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        const CloseOutcome outcome = CloseRegisters(st, devices, choices);
        ms.push_back(benchstore::MsSince(t0));
        if (outcome != CloseOutcome::Closed) {
            state.SkipWithError("the registers were not closed");
            break;
        }
    }
    benchstore::ReportMedian(state, ms);
    st.DbHandles = DbHandlesRecord{};
}

void BM_CloseRegisters(benchmark::State& state) {
    static benchstore::DataFolderStore s("close_bench", Fill);
    TimeClose(state, s.data, "TILL0000000", [] { NewDay(s.data + "/store.db"); });
}
BENCHMARK(BM_CloseRegisters)->Unit(benchmark::kMillisecond)->Iterations(7);

// With POS_SCALE_STORE set to a folder holding a copy of the large store of bench/largestore.h (its data
// folder `posdata` inside; the close writes into it), BM_CloseDay closes that store's busy day at its busy
// station instead, the day's lines' products given their day figures before each run.
void CloseCopiedStore(benchmark::State& state, const std::string& folder) {
    const std::string data = folder + "/posdata", file = data + "/store.db";
    const largestore::Known k = largestore::KnownOf(largestore::Full());
    store::RegisterWithLayer();
    static std::vector<benchregister::ProductDayFigure> figures;
    if (figures.empty()) {
        sqlite3* h = nullptr;
        sqlite3_open(file.c_str(), &h);
        figures = benchregister::DayFiguresOf(h, k.busyDay, k.busyStation);
        sqlite3_close(h);
        std::fprintf(stderr, "close_bench: %zu products sold at %s on %s\n", figures.size(), k.busyStation.c_str(),
                     k.busyDay.c_str());
    }
    TimeClose(state, data, k.busyStation, [&] {
        benchstore::FillStore(file, [](sqlite3* h) {
            Exec(h, "UPDATE sales SET \"Current\" = \"Record\" + 0.25");
            Exec(h, "UPDATE employee SET \"Day Com Products\" = 4.25");
            benchregister::PutDayFigures(h, figures);
        });
    });
}

void BM_CloseDay(benchmark::State& state) {
    if (const char* copied = std::getenv("POS_SCALE_STORE")) {
        CloseCopiedStore(state, copied);
        return;
    }
    static benchstore::DataFolderStore s("close_bench_day", FillLarge);
    bool laid = true;  // the store as laid holds the day
    TimeClose(state, s.data, "TILL0000000", [&laid] {
        if (laid) {
            laid = false;
            return;
        }
        benchstore::FillStore(s.data + "/store.db", [](sqlite3* h) {
            Exec(h, "UPDATE sales SET \"Current\" = \"Record\" + 0.25");
            Exec(h, "UPDATE employee SET \"Day Com Products\" = 4.25");
            benchregister::DayOfSales d = LargeDay();
            d.figuresOnly = true;
            benchregister::AddDayOfSales(h, d);
        });
    });
}
BENCHMARK(BM_CloseDay)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
