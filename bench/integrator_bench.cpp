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
//     products, matched by "Product Code" and by "SKU" (goal: under 5 s each), committed in batches, from
//     Begin Update's checks on as the window runs them; each repetition beside a bare program on SQLite
//     alone doing the same work, the two taking turns (goal: at most 1.3 times the bare in every
//     repetition: the "ratio", "ratio_min" and "ratio_max" counters).
//   BM_CompareInventory: the inventory comparison of a store of 100,000 products against a count of 50,000
//     lines, every section, equal quantities listed (goal: under 10 s).
//   BM_CreateQuantities: makeqty over 200,000 scans of 20,000 codes (goal: under 10 s).
// The median per call is reported as the "median_ms" counter.
// Run: build/bench/integrator_bench
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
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
#include "integrator/externalfile.h"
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

// A price file: every other product of the store named by code or by SKU (spread over the whole index),
// each with a new price of two decimals; the prices of file 1 each differ from file 0's.
std::string WritePriceFile(const std::string& dir, bool bySku, int file) {
    const std::string path = dir + (bySku ? "/prices_sku" : "/prices_code") + std::to_string(file) + ".csv";
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < kUpdates; ++i) {
        const unsigned n = static_cast<unsigned>(i * 2);
        out << '"' << (bySku ? benchstore::Numbered("S", n) : ProductCode(static_cast<int>(n))) << "\","
            << (i % 900 + file) << "." << (i % 100) << "\r\n";
    }
    return path;
}

// The real window's path from Begin Update on, over the file opened and counted by Open External File:
// Begin's checks (positions and the code box, the file unchanged since it was opened, every line making
// one record), then the run with its batches and its log. True when every line updated its product.
bool RealPriceUpdate(IntegratorState& st, files::FileTable& t, const integrator::UpdateRequest& r) {
    QuietUpdateScreen screen;
    if (integrator::BeginUpdateRefusal(r.positions, "1", true, r.fieldCount, integrator::FileBytes(t, 1))) return false;
    if (t.ChangedSinceOpen(1)) return false;
    if (suite::RecordOutOfLine(t, 1, r.fieldCount, r.skipFirstLine)) return false;
    const integrator::UpdateOutcome out = integrator::doupdate(st, integrator::UpdateKind::PriceCost, r, t, 1, screen);
    return !out.failed && out.updated == kUpdates;
}

// The same work in a bare program on SQLite alone: the file read line by line with the C library and
// every line checked to hold its two items before anything is written; then per line its code (or SKU)
// and price taken out and one prepared UPDATE of the one column run with them bound, committed every
// 50 ms as the run's batches are, a log line per record appended after each commit.
bool BarePriceUpdate(const std::string& storeFile, const std::string& path, const std::string& logPath, bool bySku) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) return false;
    char line[256];
    // The two items of a line: a quoted code and a number.
    const auto items = [](char* text, std::string& code, double& price) {
        char* comma = std::strchr(text, ',');
        if (!comma || text[0] != '"' || comma[-1] != '"') return false;
        code.assign(text + 1, static_cast<size_t>(comma - 1 - (text + 1)));
        char* end = nullptr;
        price = std::strtod(comma + 1, &end);
        return end != comma + 1;
    };
    std::string code;
    double price = 0;
    bool ok = true;
    while (ok && std::fgets(line, sizeof line, in)) ok = items(line, code, price);
    if (!ok) {
        std::fclose(in);
        return false;
    }
    std::rewind(in);
    sqlite3* h = nullptr;
    sqlite3_open_v2(storeFile.c_str(), &h, SQLITE_OPEN_READWRITE, nullptr);
    db::PrepareConnection(h);
    Exec(h, "PRAGMA journal_mode=DELETE");
    Exec(h, "PRAGMA synchronous=FULL");
    sqlite3_stmt* update = Prepare(h, bySku ? "UPDATE product1 SET \"Standard Price\" = ?1 WHERE \"SKU\" = ?2"
                                            : "UPDATE product1 SET \"Standard Price\" = ?1 WHERE \"Product Code\" = ?2");
    std::FILE* log = std::fopen(logPath.c_str(), "wb");
    std::string pending;
    auto batchStart = std::chrono::steady_clock::now();
    Exec(h, "BEGIN IMMEDIATE");
    while (ok && std::fgets(line, sizeof line, in)) {
        if (!items(line, code, price)) break;
        sqlite3_bind_double(update, 1, price);
        sqlite3_bind_text(update, 2, code.data(), static_cast<int>(code.size()), SQLITE_STATIC);
        ok = sqlite3_step(update) == SQLITE_DONE && sqlite3_changes(h) == 1;
        sqlite3_reset(update);
        pending += code;
        pending += " - price updated\r\n";
        if (benchstore::MsSince(batchStart) >= 50) {
            Exec(h, "COMMIT");
            std::fwrite(pending.data(), 1, pending.size(), log);
            std::fflush(log);
            pending.clear();
            Exec(h, "BEGIN IMMEDIATE");
            batchStart = std::chrono::steady_clock::now();
        }
    }
    Exec(h, "COMMIT");
    std::fwrite(pending.data(), 1, pending.size(), log);
    std::fclose(log);
    sqlite3_finalize(update);
    sqlite3_close(h);
    std::fclose(in);
    return ok;
}

double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The median, least and greatest of some figures.
struct Spread {
    double median = 0, least = 0, most = 0;
};
Spread SpreadOf(std::vector<double> v) {
    if (v.empty()) return {};
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front(), v.back()};
}

// The real update and the bare program one after the other in each repetition (which goes first taking
// turns), on one store of 100,000 products, after one run of each that is not counted. Counters: "median_ms" the real path's median (goal: under
// 5 s), "bare_median_ms" the bare program's; "ratio" the median of the repetitions' real over bare
// (goal: at most 1.3 in every repetition), "ratio_min" and "ratio_max" their range; "cpu_ratio" the
// median of the same over the process's CPU time.
void RunPriceUpdateBesideBare(benchmark::State& state, bool bySku) {
    static int made = 0;
    benchstore::DataFolderStore s("integrator_bench_update" + std::to_string(made++),
                                  [](sqlite3* h) { FillProductsWithSkus(h, kStoreProducts); });
    // Each run writes the other file than the run before, so that every line changes its row (SQLite
    // leaves a row whose new record is the same as the old unwritten).
    const std::string paths[2] = {WritePriceFile(s.dir, bySku, 0), WritePriceFile(s.dir, bySku, 1)};
    int runs = 0;
    IntegratorState st;
    integrator::SetDataPath(st, s.dir + "/app");
    NoBoxes noBoxes;
    std::vector<double> real, bare, ratios, cpuRatios;
    // Each side once before the repetitions, not counted: the first open of the store just filled (its
    // definitions read, the layer's lock files made, statements prepared) is a start-up's, not the run's.
    {
        files::FileTable t;
        integrator::UpdateRequest r;
        r.positions = {1, 2};
        r.matchSku = bySku;
        suite::fieldcount(paths[runs % 2], "Benchmark", r.fieldCount, st.CountFailed);
        suite::OpenDelimited(t, paths[runs++ % 2], 1);
        if (!RealPriceUpdate(st, t, r) ||
            !BarePriceUpdate(s.data + "/store.db", paths[runs++ % 2], s.dir + "/bare_log.txt", bySku)) {
            state.SkipWithError("the warm-up did not write what it should");
            return;
        }
    }
    for (auto _ : state) {
        double ms[2] = {0, 0}, cpu[2] = {0, 0};
        bool ok[2] = {false, false};
        const bool realFirst = real.size() % 2 == 0;
        for (int k = 0; k < 2; ++k) {
            const bool isReal = (k == 0) == realFirst;
            const int side = isReal ? 0 : 1;
            const std::string& path = paths[runs++ % 2];
            // The real window's file is opened and counted at Open External File, before Begin.
            files::FileTable t;
            integrator::UpdateRequest r;
            if (isReal) {
                r.positions = {1, 2};
                r.matchSku = bySku;
                suite::fieldcount(path, "Benchmark", r.fieldCount, st.CountFailed);
                suite::OpenDelimited(t, path, 1);
            }
            const auto t0 = std::chrono::steady_clock::now();
            const double c0 = ProcessCpuMs();
            ok[side] = isReal ? RealPriceUpdate(st, t, r)
                              : BarePriceUpdate(s.data + "/store.db", path, s.dir + "/bare_log.txt", bySku);
            cpu[side] = ProcessCpuMs() - c0;
            ms[side] = benchstore::MsSince(t0);
        }
        if (!ok[0] || !ok[1]) {
            state.SkipWithError(ok[0] ? "the bare update did not write what it should"
                                      : "the update did not write what it should");
            break;
        }
        real.push_back(ms[0]);
        bare.push_back(ms[1]);
        ratios.push_back(ms[0] / ms[1]);
        cpuRatios.push_back(cpu[0] / cpu[1]);
    }
    if (real.empty()) return;
    const Spread r = SpreadOf(ratios);
    state.counters["median_ms"] = SpreadOf(real).median;
    state.counters["bare_median_ms"] = SpreadOf(bare).median;
    state.counters["ratio"] = r.median;
    state.counters["ratio_min"] = r.least;
    state.counters["ratio_max"] = r.most;
    state.counters["cpu_ratio"] = SpreadOf(cpuRatios).median;
    for (size_t i = 0; i < ratios.size(); ++i) std::fprintf(stderr, "%s rep %zu: real %.1f ms, bare %.1f ms, %.3fx\n",
                                                            bySku ? "by SKU" : "by code", i + 1, real[i], bare[i], ratios[i]);
}

void BM_PriceUpdateByCode(benchmark::State& state) { RunPriceUpdateBesideBare(state, false); }
BENCHMARK(BM_PriceUpdateByCode)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PriceUpdateBySku(benchmark::State& state) { RunPriceUpdateBesideBare(state, true); }
BENCHMARK(BM_PriceUpdateBySku)->Unit(benchmark::kMillisecond)->Iterations(5);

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
