// Receiving a purchase order and the back office's product import, on a store in a temporary folder on
// the local disk:
//   BM_Receive500: UpdateInventory of a 500-line order, back-ordered, with the cost update (goal: under
//     1 s; the store is held for the receipt's one transaction and no longer);
//   BM_ReplaceImport/N: a Replace import of N records (20,000: goal under 5 s; 200,000), all or nothing,
//     while another process (a register) records every 200 ms: the longest wait of its writes is the
//     "writer_max_wait_ms" counter (goal: under 1 s), its writes refused with a lock number
//     "writer_refused" (goal: none).
// The median per call is reported as the "median_ms" counter.
// Run: build/bench/receiving_bench
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <string>
#include <thread>

#include "bench/bench_register.h"
#include "bench/office_bench.h"
#include "common/delimited.h"
#include "office/purchasing/productimport.h"
#include "office/purchasing/receiving.h"
#include "platform/db/dao.h"
#include "platform/files/filetable.h"
#include "platform/ui/prompt_script.h"

namespace {

using benchstore::ProductCode;

constexpr int kLines = 500;

void Fill(sqlite3* h) {
    sqlite3_stmt* p = benchstore::Prepare(h,
                                          "INSERT INTO product1 (\"Product Code\", \"Inventory Qty\", \"Due In\", "
                                          "\"Current Cost\", \"Average Cost\") VALUES (?, 10, 20, 2, 2)");
    for (int i = 0; i < kLines; ++i) {
        const std::string code = ProductCode(i);
        sqlite3_bind_text(p, 1, code.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(p);
        sqlite3_reset(p);
    }
    sqlite3_finalize(p);
}

benchstore::DataFolderStore& TheStore() {
    static benchstore::DataFolderStore s("receiving_bench", Fill);
    return s;
}

void BM_Receive500(benchmark::State& state) {
    auto& s = TheStore();
    OfficeState st = benchstore::OfficeStateOf(s);
    st.FormArgs.PONumber = "R1";
    st.FormArgs.DueInMode = 1;
    st.FormArgs.CostMode = 1;
    std::vector<double> ms;
    for (auto _ : state) {
        {
            db::Workspace ws = db::DBEngine::Workspaces(0);
            db::Database po = ws.OpenDatabase(s.data + "/PO.mdb");
            ws.BeginTrans();
            po.Execute("DELETE FROM [PO]", db::dbFailOnError);
            for (int i = 0; i < kLines; ++i)
                po.Execute("INSERT INTO [PO] ([PO Number], [Product Code], [Quantity Ordered], [Quantity Received], "
                           "[Cost Per Item]) VALUES ('R1', ?, 4, 2, 2.3)",
                           {db::Variant(ProductCode(i))}, db::dbFailOnError);
            ws.CommitTrans();
            po.Close();
        }
        const auto t0 = std::chrono::steady_clock::now();
        const office::ReceiptResult r = office::UpdateInventory(st);
        ms.push_back(benchstore::MsSince(t0));
        if (!r.succeeded || r.itemsupdated != kLines) state.SkipWithError("the receipt failed");
    }
    benchstore::ReportMedian(state, ms);
}
BENCHMARK(BM_Receive500)->Unit(benchmark::kMillisecond)->Iterations(5);

class NoScreen : public office::ProductImportScreen {
public:
    void ShowCounts(int32_t, int32_t) override {}
    void LetEventsRun() override {}
};

void BM_ReplaceImport(benchmark::State& state) {
    auto& s = TheStore();
    OfficeState st = benchstore::OfficeStateOf(s);
    const int records = static_cast<int>(state.range(0));
    const std::string path = s.dir + "/import.csv";
    {
        std::string bytes;
        for (int i = 0; i < records; ++i)
            bytes += "I" + std::to_string(i) + ",\"Imported product " + std::to_string(i) + "\",4.99,2.50,12,S" +
                     std::to_string(i) + "\r\n";
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    std::vector<double> ms;
    double longest = 0;
    int refused = 0;
    for (auto _ : state) {
        state.PauseTiming();
        files::FileTable t;
        suite::OpenDelimited(t, path, 1);
        NoScreen screen;
        benchstore::Register other(s.data);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        const office::ProductImportOutcome out =
            office::importproducts(st, {{1, 2, 3, 4, 5, 6}, 6, true}, t, 1, screen);
        ms.push_back(benchstore::MsSince(t0));
        state.PauseTiming();
        const benchstore::RegisterWrites w = other.stop();
        longest = std::max(longest, w.longestWaitMs);
        refused += w.refused;
        state.ResumeTiming();
        if (out.failed || out.imported != records) state.SkipWithError("the import failed");
    }
    benchstore::ReportMedian(state, ms);
    state.counters["writer_max_wait_ms"] = longest;
    state.counters["writer_refused"] = refused;
}
BENCHMARK(BM_ReplaceImport)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) { return benchstore::MainBesideRegister(argc, argv); }
