// The quick product window's procedures in a 200,000-product store in a temporary folder on the local
// disk, through the window's interface with a screen that only keeps the texts:
//   BM_QuickLookUp: a scanned code looked up and its sixteen boxes filled (goal: median under 20 ms).
//   BM_QuickSave: a price changed and saved onto the fresh read of the record, its write synced
//     (goal: median under 20 ms).
//   BM_BareUpdate: the same change by a bare SQLite statement, the floor that the disk's syncs set.
// The median per call is reported as the "median_ms" counter.
// Run: build/bench/quickproduct_bench
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_store.h"
#include "office/purchasing/quickproduct.h"
#include "platform/ui/prompt_script.h"

namespace {

using benchstore::Prepare;
using benchstore::ProductCode;

constexpr int kProducts = 200000;

void FillProducts(sqlite3* h) {
    sqlite3_stmt* p = Prepare(h, "INSERT INTO product1 (\"Product Code\", \"Description One\", \"Standard Price\", "
                                 "\"Inventory Qty\", \"Tax Code\", \"SKU\") VALUES (?, ?, 4.99, 12, 1, ?)");
    for (int i = 0; i < kProducts; ++i) {
        const std::string c = ProductCode(i);
        const std::string d = "Product number " + std::to_string(i);
        sqlite3_bind_text(p, 1, c.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(p, 2, d.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(p, 3, c.c_str() + 1, -1, SQLITE_TRANSIENT);
        sqlite3_step(p);
        sqlite3_reset(p);
    }
    sqlite3_finalize(p);
}

// The window as the procedures see it, every field shown.
struct Boxes : office::QwikProdScreen {
    std::string code;
    std::array<std::string, office::kQuickFieldCount> texts{};
    bool serial = false;
    bool codeEntry = true;
    std::string CodeText() const override { return code; }
    std::string FieldText(int f) const override { return texts[static_cast<size_t>(f)]; }
    void SetFieldText(int f, const std::string& t) override { texts[static_cast<size_t>(f)] = t; }
    bool FieldShown(int) const override { return true; }
    bool SerialTicked() const override { return serial; }
    void SetSerialTicked(bool t) override { serial = t; }
    bool Product2Ticked() const override { return false; }
    bool InCodeEntry() const override { return codeEntry; }
    void EnterFieldEntry() override { codeEntry = false; }
    void FocusFirstField() override {}
    void FocusCode() override {}
    void SetStatusPanel(int, const std::string&) override {}
    void Reset() override {
        code.clear();
        texts = {};
        codeEntry = true;
    }
};

struct Window {
    benchstore::DataFolderStore store;
    OfficeState st;
    ui::ScriptedPrompts prompts{[](const std::string& m) {
        std::fprintf(stderr, "quickproduct_bench: %s\n", m.c_str());
        std::abort();
    }};
    ui::ScopedPromptService scope{prompts};
    office::QwikProdSession s;
    Boxes boxes;

    explicit Window(const std::string& name) : store(name, FillProducts) {
        st.Station.AppPath = store.dir + "/app";
        st.Station.DataPath = store.data + "/";
        st.StationSettings.RetryCount = 3;
        if (!office::openpdb(st, s)) std::abort();
    }
    ~Window() { office::closepdb(s); }
    void lookUp(int i) {
        boxes.Reset();
        boxes.code = ProductCode(i);
        office::ControlProduct(st, s, boxes);
    }
};

// Codes spread over the whole table, the same in every run.
int CodeAt(int n) { return static_cast<int>((static_cast<int64_t>(n) * 7919) % kProducts); }

void BM_QuickLookUp(benchmark::State& state) {
    Window w("quickproduct_bench_lookup");
    int n = 0;
    benchstore::TimeEachCall(state, [&] {
        w.lookUp(CodeAt(n++));
        if (w.s.ExistingRecord != 1) state.SkipWithError("a stored code was not found");
    });
}
BENCHMARK(BM_QuickLookUp)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_QuickSave(benchmark::State& state) {
    Window w("quickproduct_bench_save");
    int n = 0;
    std::vector<double> ms;
    for (auto _ : state) {
        state.PauseTiming();
        w.lookUp(CodeAt(n++));
        w.boxes.texts[4] = n % 2 == 0 ? "5.49" : "5.99";
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        const bool saved = office::saverecord(w.st, w.s, w.boxes);
        ms.push_back(benchstore::MsSince(t0));
        if (!saved) state.SkipWithError("the save failed");
    }
    benchstore::ReportMedian(state, ms);
}
BENCHMARK(BM_QuickSave)->Unit(benchmark::kMillisecond)->Iterations(200);

// The floor under the save: one row's price changed by a bare prepared statement in its own synced
// write, none of the layer in between.
void BM_BareUpdate(benchmark::State& state) {
    benchstore::DataFolderStore store("quickproduct_bench_bare", FillProducts);
    sqlite3* h = nullptr;
    sqlite3_open(std::string(store.data + "/store.db").c_str(), &h);
    db::PrepareConnection(h);  // the functions the store's checks call
    benchstore::Exec(h, "PRAGMA journal_mode=DELETE");
    benchstore::Exec(h, "PRAGMA synchronous=FULL");
    sqlite3_stmt* st = Prepare(h, "UPDATE product1 SET \"Standard Price\" = ? WHERE \"Product Code\" = ?");
    int n = 0;
    benchstore::TimeEachCall(state, [&] {
        const std::string code = ProductCode(CodeAt(n++));
        sqlite3_bind_double(st, 1, n % 2 == 0 ? 5.49 : 5.99);
        sqlite3_bind_text(st, 2, code.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
    });
    sqlite3_finalize(st);
    sqlite3_close(h);
}
BENCHMARK(BM_BareUpdate)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
