// The close of the registers on a store in a temporary folder on the local disk:
//   BM_CloseRegisters: 100,000 products with day totals (their clearing chosen), 50 employees, 4 drawer
//     rows, a day of sales; from the first box to "Register Closed - …" (the report appended to DMSR.TXT,
//     nothing printed), commit and Ndata.tvy included (goal: under 3 s).
// The median per call is reported as the "median_ms" counter.
// Run: build/bench/close_bench
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_store.h"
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

// Between runs: a day of sales again.
void NewDay(const std::string& storeFile) {
    benchstore::FillStore(storeFile, [](sqlite3* h) {
        Exec(h, "UPDATE sales SET \"Current\" = \"Record\" + 0.25");
        Exec(h, "UPDATE product1 SET \"Day Sales\" = 12.5, \"Day Qty\" = 3");
    });
}

void BM_CloseRegisters(benchmark::State& state) {
    static benchstore::DataFolderStore s("close_bench", Fill);
    RegisterState st;
    st.Station.AppPath = s.dir + "/app";
    st.Station.DataPath = s.data + "/";
    st.Station.ComputerName = "TILL0000000";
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
        NewDay(s.data + "/store.db");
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
BENCHMARK(BM_CloseRegisters)->Unit(benchmark::kMillisecond)->Iterations(7);

}  // namespace

BENCHMARK_MAIN();
