// The data integrator's product import on a store in a temporary folder on the local disk, from a file
// of 50,000 products (code, description, price, cost, quantity):
//   BM_ImportMerge: 25,000 of the codes already in product1, the other 25,000 added, in batches
//     (goal: under 5 s).
//   BM_ImportReplace: a product1 of 50,000 rows replaced by the file's, all or nothing (goal: under 5 s).
//   BM_ImportMerge100k, BM_ImportReplace100k: the same at 100,000 lines; the "lines_per_s" counter is the
//     rate at the median (goal: 10,000 lines a second or more).
//   BM_ImportMerge1M, BM_ImportReplace1M: the same at 1,000,000 lines (Merge with 500,000 of the codes in
//     the store, Replace of a product1 of 1,000,000 rows), once each; "peak_mb" is the most memory the
//     process held during the import (goal: 10,000 lines a second or more).
//   BM_ImportReplaceBesideRegister: a product1 of 200,000 rows replaced by a file of 200,000 while another
//     process (a register) records every 200 ms: the longest wait of its writes is the
//     "writer_max_wait_ms" counter (goal: under 1 s), its writes refused with a lock number
//     "writer_refused" (goal: none).
//   BM_PriceUpdateByCode, BM_PriceUpdateBySku: 50,000 price updates from a file on a store of 100,000
//     products, matched by "Product Code" and by "SKU" (goal: under 5 s each), committed in batches.
//   BM_CompareInventory: the inventory comparison of a store of 100,000 products against a count of 50,000
//     lines, every section, equal quantities listed (goal: under 10 s).
//   BM_CreateQuantities: makeqty over 200,000 scans of 20,000 codes (goal: under 10 s).
// The median per call is reported as the "median_ms" counter.
// Run: build/bench/integrator_bench
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "bench/bench_register.h"
#include "bench/bench_store.h"
#include "common/delimited.h"
#include "integrator/importrun.h"
#include "integrator/startup.h"
#include "integrator/updaterun.h"
#include "integrator/comparerun.h"
#include "integrator/qtyrun.h"
#include "platform/ui/prompt_script.h"

namespace {

using benchstore::Exec;
using benchstore::Prepare;
using benchstore::ProductCode;

constexpr int kFileRows = 50000;

// product1 with `rows` products P0000000 ... (and nothing in product2). Their values are stored as they
// stand, so the table's triggers, which only put values right, are not run for them.
void FillProducts(sqlite3* h, int rows) {
    sqlite3_db_config(h, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_stmt* p = Prepare(h, "INSERT INTO product1 (\"Product Code\", \"Description One\", \"Standard Price\") "
                                 "VALUES (?, 'Old product', 1.5)");
    for (int i = 0; i < rows; ++i) {
        const std::string c = ProductCode(i);
        sqlite3_bind_text(p, 1, c.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(p);
        sqlite3_reset(p);
    }
    sqlite3_finalize(p);
    sqlite3_db_config(h, SQLITE_DBCONFIG_ENABLE_TRIGGER, 1, nullptr);
}

// The import file: every other line a code that the store holds (P...), the others new (N...).
std::string WriteImportFile(const std::string& dir, int rows = kFileRows) {
    const std::string path = dir + "/import.csv";
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < rows; ++i) {
        const std::string code = i % 2 == 0 ? ProductCode(i / 2) : benchstore::Numbered("N", static_cast<unsigned>(i));
        out << '"' << code << "\",\"Imported product " << i << "\",\"$1,250.00\",7.25," << (i % 40) << "\r\n";
    }
    return path;
}

struct QuietScreen : integrator::ImportScreen {
    void ShowCounts(int32_t, int32_t) override {}
    void LetEventsRun() override {}
};

void RunImport(benchmark::State& state, int existing, bool replace, const char* undo, int rows = kFileRows,
               bool register_ = false) {
    static int made = 0;
    benchstore::DataFolderStore s(replace ? "integrator_bench_replace" + std::to_string(made++)
                                          : "integrator_bench_merge" + std::to_string(made++),
                                  [existing](sqlite3* h) { FillProducts(h, existing); });
    const std::string path = WriteImportFile(s.dir, rows);
    IntegratorState st;
    integrator::SetDataPath(st, s.dir + "/app");
    ui::ScriptedPrompts prompts([](const std::string& m) {
        std::fprintf(stderr, "integrator_bench: %s\n", m.c_str());
        std::abort();
    });
    ui::ScopedPromptService scope(prompts);
    integrator::ImportRequest r;
    r.positions = {1, 2, 3, 4, 5};
    r.replace = replace;
    QuietScreen screen;
    std::vector<double> ms;
    double longest = 0;
    int refused = 0;
    long peakKb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        benchstore::FillStore(s.data + "/store.db", [undo](sqlite3* h) { Exec(h, undo); });
        files::FileTable t;
        suite::fieldcount(path, "Import Utility", r.fieldCount, st.CountFailed);
        suite::OpenDelimited(t, path, 1);
        std::optional<benchstore::Register> other;
        if (register_) {
            other.emplace(s.data);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        {
            std::ofstream clear("/proc/self/clear_refs");
            clear << "5";  // the high-water mark of the process's memory starts again from here
        }
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        const integrator::ImportOutcome out = integrator::doimportproduct(st, r, t, 1, screen);
        ms.push_back(benchstore::MsSince(t0));
        peakKb = std::max(peakKb, benchstore::PeakResidentKb());
        if (other) {
            state.PauseTiming();
            const benchstore::RegisterWrites w = other->stop();
            longest = std::max(longest, w.longestWaitMs);
            refused += w.refused;
            state.ResumeTiming();
        }
        if (out.failed || out.imported != (replace ? rows : rows / 2)) {
            state.SkipWithError("the import did not add what it should");
            break;
        }
    }
    benchstore::ReportMedian(state, ms);
    if (!ms.empty()) state.counters["lines_per_s"] = rows / (ms[ms.size() / 2] / 1000.0);
    state.counters["peak_mb"] = peakKb / 1024.0;
    if (register_) {
        state.counters["writer_max_wait_ms"] = longest;
        state.counters["writer_refused"] = refused;
    }
}

void BM_ImportMerge(benchmark::State& state) {
    RunImport(state, kFileRows / 2, false, "DELETE FROM product1 WHERE \"Product Code\" LIKE 'N%'");
}
BENCHMARK(BM_ImportMerge)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ImportReplace(benchmark::State& state) { RunImport(state, kFileRows, true, "SELECT 1"); }
BENCHMARK(BM_ImportReplace)->Unit(benchmark::kMillisecond)->Iterations(5);

// The import's rate at 100,000 lines (goal: 10,000 lines a second or more): Merge with half of the codes
// in the store, and Replace of a product1 of 100,000 rows.
void BM_ImportMerge100k(benchmark::State& state) {
    RunImport(state, 50000, false, "DELETE FROM product1 WHERE \"Product Code\" LIKE 'N%'", 100000);
}
BENCHMARK(BM_ImportMerge100k)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ImportReplace100k(benchmark::State& state) { RunImport(state, 100000, true, "SELECT 1", 100000); }
BENCHMARK(BM_ImportReplace100k)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same at 1,000,000 lines.
void BM_ImportMerge1M(benchmark::State& state) {
    RunImport(state, 500000, false, "DELETE FROM product1 WHERE \"Product Code\" LIKE 'N%'", 1000000);
}
BENCHMARK(BM_ImportMerge1M)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ImportReplace1M(benchmark::State& state) { RunImport(state, 1000000, true, "SELECT 1", 1000000); }
BENCHMARK(BM_ImportReplace1M)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ImportReplaceBesideRegister(benchmark::State& state) {
    RunImport(state, 200000, true, "SELECT 1", 200000, true);
}
BENCHMARK(BM_ImportReplaceBesideRegister)->Unit(benchmark::kMillisecond)->Iterations(1);

constexpr int kStoreProducts = 100000;
constexpr int kUpdates = 50000;

// product1 with `rows` products P0000000 ..., each with the SKU S0000000 ... of the same number.
void FillProductsWithSkus(sqlite3* h, int rows) {
    sqlite3_stmt* p = Prepare(h, "INSERT INTO product1 (\"Product Code\", \"SKU\", \"Description One\", "
                                 "\"Standard Price\") VALUES (?, ?, 'Old product', 1.5)");
    for (int i = 0; i < rows; ++i) {
        const std::string c = ProductCode(i);
        const std::string sku = benchstore::Numbered("S", static_cast<unsigned>(i));
        sqlite3_bind_text(p, 1, c.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(p, 2, sku.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(p);
        sqlite3_reset(p);
    }
    sqlite3_finalize(p);
}

// Prompts that end the benchmark: a run that shows a box has failed.
struct NoBoxes {
    ui::ScriptedPrompts prompts{[](const std::string& m) {
        std::fprintf(stderr, "integrator_bench: %s\n", m.c_str());
        std::abort();
    }};
    ui::ScopedPromptService scope{prompts};
};

// Times `run(files)` over the delimited file at `path`, counted and opened afresh before each call.
template <class Run>
void TimeRuns(benchmark::State& state, IntegratorState& st, const std::string& path, int16_t& fieldCount, Run run,
              const char* failure) {
    std::vector<double> ms;
    for (auto _ : state) {
        state.PauseTiming();
        files::FileTable t;
        suite::fieldcount(path, "Benchmark", fieldCount, st.CountFailed);
        suite::OpenDelimited(t, path, 1);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        const bool ok = run(t);
        ms.push_back(benchstore::MsSince(t0));
        if (!ok) {
            state.SkipWithError(failure);
            break;
        }
    }
    benchstore::ReportMedian(state, ms);
}

struct QuietUpdateScreen : integrator::UpdateScreen {
    void ShowCounts(int32_t, int32_t) override {}
    void LetEventsRun() override {}
};

// Every other product of the store gets a new price: the file names it by code or SKU, spread over the
// whole index.
void RunPriceUpdate(benchmark::State& state, bool bySku) {
    static int made = 0;
    benchstore::DataFolderStore s("integrator_bench_update" + std::to_string(made++),
                                  [](sqlite3* h) { FillProductsWithSkus(h, kStoreProducts); });
    const std::string path = s.dir + "/prices.csv";
    {
        std::ofstream out(path, std::ios::binary);
        for (int i = 0; i < kUpdates; ++i) {
            const unsigned n = static_cast<unsigned>(i * 2);
            out << '"' << (bySku ? benchstore::Numbered("S", n) : ProductCode(static_cast<int>(n))) << "\","
                << (i % 900) << "." << (i % 100) << "\r\n";
        }
    }
    IntegratorState st;
    integrator::SetDataPath(st, s.dir + "/app");
    NoBoxes noBoxes;
    integrator::UpdateRequest r;
    r.positions = {1, 2};
    r.matchSku = bySku;
    QuietUpdateScreen screen;
    TimeRuns(
        state, st, path, r.fieldCount,
        [&](files::FileTable& t) {
            const auto out = integrator::doupdate(st, integrator::UpdateKind::PriceCost, r, t, 1, screen);
            return !out.failed && out.updated == kUpdates;
        },
        "the update did not write what it should");
}

double gPriceByCodeMs = 0;  // BM_PriceUpdateByCode's median, for the bare baseline's ratio

void BM_PriceUpdateByCode(benchmark::State& state) {
    RunPriceUpdate(state, false);
    gPriceByCodeMs = state.counters["median_ms"];
}
BENCHMARK(BM_PriceUpdateByCode)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PriceUpdateBySku(benchmark::State& state) { RunPriceUpdate(state, true); }
BENCHMARK(BM_PriceUpdateBySku)->Unit(benchmark::kMillisecond)->Iterations(3);

// The baseline of BM_PriceUpdateByCode: the same 50,000 prices written by a program on SQLite alone, one
// bare UPDATE of the one column by code each, committed every 50 ms as the update's batches are. Its
// "by_code_ratio" counter is the update's median over its own (goal: at most 1.5).
void BM_PriceUpdateBareByCode(benchmark::State& state) {
    benchstore::DataFolderStore s("integrator_bench_update_bare", [](sqlite3* h) { FillProductsWithSkus(h, kStoreProducts); });
    sqlite3* h = nullptr;
    sqlite3_open_v2((s.data + "/store.db").c_str(), &h, SQLITE_OPEN_READWRITE, nullptr);
    db::PrepareConnection(h);
    Exec(h, "PRAGMA journal_mode=DELETE");
    Exec(h, "PRAGMA synchronous=FULL");
    sqlite3_stmt* update = Prepare(h, "UPDATE product1 SET \"Standard Price\" = ?1 WHERE \"Product Code\" = ?2");
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        auto batchStart = t0;
        Exec(h, "BEGIN IMMEDIATE");
        for (int i = 0; i < kUpdates; ++i) {
            const std::string code = ProductCode(i * 2);
            sqlite3_bind_double(update, 1, (i % 900) + (i % 100) / 100.0 + ms.size());
            sqlite3_bind_text(update, 2, code.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(update) != SQLITE_DONE || sqlite3_changes(h) != 1) {
                state.SkipWithError("the bare update did not write what it should");
                break;
            }
            sqlite3_reset(update);
            if (benchstore::MsSince(batchStart) >= 50) {
                Exec(h, "COMMIT");
                Exec(h, "BEGIN IMMEDIATE");
                batchStart = std::chrono::steady_clock::now();
            }
        }
        Exec(h, "COMMIT");
        ms.push_back(benchstore::MsSince(t0));
    }
    sqlite3_finalize(update);
    sqlite3_close(h);
    benchstore::ReportMedian(state, ms);
    const double bare = state.counters["median_ms"];
    if (bare > 0 && gPriceByCodeMs > 0) state.counters["by_code_ratio"] = gPriceByCodeMs / bare;
}
BENCHMARK(BM_PriceUpdateBareByCode)->Unit(benchmark::kMillisecond)->Iterations(3);

struct QuietCompareScreen : integrator::CompareScreen {
    void BeginStep(integrator::CompareStep) override {}
    void ShowRowCount(integrator::CompareStep, int32_t) override {}
    void LetEventsRun() override {}
};

void BM_CompareInventory(benchmark::State& state) {
    benchstore::DataFolderStore s("integrator_bench_compare",
                                  [](sqlite3* h) { FillProductsWithSkus(h, kStoreProducts); });
    // Every other product counted, one line in ten naming a code the store does not have.
    const std::string path = s.dir + "/count.csv";
    {
        std::ofstream out(path, std::ios::binary);
        for (int i = 0; i < kUpdates; ++i) {
            const std::string code =
                i % 10 == 9 ? benchstore::Numbered("N", static_cast<unsigned>(i)) : ProductCode(i * 2);
            out << '"' << code << "\"," << (i % 7) << "\r\n";
        }
    }
    IntegratorState st;
    integrator::SetDataPath(st, s.dir + "/app");
    st.QtyFormat = integrator::QtyFormatFor(0);
    st.ReportOptions = {0, 1, 0};
    NoBoxes noBoxes;
    integrator::CompareRequest r;
    r.positions = {1, 2};
    QuietCompareScreen screen;
    TimeRuns(
        state, st, path, r.fieldCount, [&](files::FileTable& t) { return integrator::docompare(st, r, t, 1, screen); },
        "the comparison failed");
}
BENCHMARK(BM_CompareInventory)->Unit(benchmark::kMillisecond)->Iterations(3);

struct QuietQtyScreen : integrator::QtyScreen {
    void ShowGathered(int32_t) override {}
    void ShowWritten(int32_t) override {}
    void LetEventsRun() override {}
};

void BM_CreateQuantities(benchmark::State& state) {
    benchstore::DataFolderStore s("integrator_bench_makeqty", [](sqlite3*) {});
    const std::string path = s.dir + "/scans.txt";
    {
        std::ofstream out(path, std::ios::binary);
        for (int i = 0; i < 200000; ++i) out << ProductCode((i * 7919) % 20000) << "\r\n";
    }
    IntegratorState st;
    integrator::SetDataPath(st, s.dir + "/app");
    NoBoxes noBoxes;
    integrator::QtyRequest r;
    r.positions = {1, 0};
    r.outputPath = s.dir + "/quantities.txt";
    QuietQtyScreen screen;
    TimeRuns(
        state, st, path, r.fieldCount, [&](files::FileTable& t) { return integrator::docreateqty(st, r, t, 1, screen); },
        "the quantities were not written");
}
BENCHMARK(BM_CreateQuantities)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return benchstore::MainBesideRegister(argc, argv); }
