// The products grid's ordering menu and the creation of a purchase order, on a store in a temporary
// folder on the local disk:
//   BM_CalculateAll: "&Calculate PO Order Quantities" for ALL over 100,000 products (about half of them
//     to reorder, in packs of 1 to 6), from the answer to the summary (goal: under 30 s), while another
//     process records a sale every 200 ms through the database layer; the longest that process waited
//     for the store, from its BeginTrans to its commit, is the "sale_max_wait_ms" counter (goal: never
//     over 1 s) and the sales it recorded meanwhile "sales";
//   BM_CreatePO500: CreatePO of 500 products into table PO (goal: under 1 s).
// The median per call is reported as the "median_ms" counter.
// Run: build/bench/purchasing_bench
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "bench/office_bench.h"
#include "common/datacontrol.h"
#include "office/purchasing/ordering.h"
#include "office/purchasing/purchaseorders.h"
#include "platform/db/dao.h"
#include "platform/ui/prompt_script.h"

namespace {

using benchstore::Prepare;
using benchstore::ProductCode;

constexpr int kProducts = 100000;
constexpr int kToOrder = 500;

void Fill(sqlite3* h) {
    sqlite3_stmt* p = Prepare(h,
                              "INSERT INTO product1 (\"Product Code\", \"Description One\", \"Sales Unit\", \"SKU\", "
                              "\"Vendor Code\", \"Inventory Qty\", \"Due In\", \"Reorder Point\", \"Reorder Up To\", "
                              "\"Order In Qty Of\", \"Current Cost\", \"Order Qty\") VALUES (?, 'Product', 'EA', ?, ?, ?, "
                              "1, 10, 40, ?, 2.5, ?)");
    for (int i = 0; i < kProducts; ++i) {
        const std::string code = ProductCode(i);
        const std::string sku = benchstore::Numbered("S", static_cast<unsigned>(i));
        const char* vendor = i < kToOrder ? "BIG" : (i % 2 ? "V01" : "V02");
        sqlite3_bind_text(p, 1, code.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(p, 2, sku.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(p, 3, vendor, -1, SQLITE_STATIC);
        sqlite3_bind_int(p, 4, i % 2 ? 5 : 30);  // every other product at or below its point
        sqlite3_bind_int(p, 5, 1 + i % 6);
        sqlite3_bind_int(p, 6, i < kToOrder ? 3 : 0);
        sqlite3_step(p);
        sqlite3_reset(p);
    }
    sqlite3_finalize(p);
}

benchstore::DataFolderStore& TheStore() {
    static benchstore::DataFolderStore s("purchasing_bench", Fill);
    return s;
}

// The grid window without a window: its data control on the products and its query.
class BenchGrid : public office::OrderingScreen, public office::GridScreen {
public:
    explicit BenchGrid(const std::string& data) {
        Data1.DatabaseName = data + "/products.mdb";
        query.SelectPart = "SELECT * FROM [Product1]";
        Data1.RecordSource = query.Source();
        Data1.Refresh();
    }
    ~BenchGrid() override { Data1.Close(); }
    db::Recordset& GridRecordset() override { return Data1.Recordset(); }
    office::GridQueryRecord& GridQuery() override { return query; }
    void requery() override { reselect(); }
    void formatcolumns() override {}
    int16_t& stopcalc() override { return stop; }
    office::GridScreen& Grid() override { return *this; }
    db::Database& GridDatabase() override { return Data1.Database(); }
    void reselect() override {
        Data1.RecordSource = query.Source();
        Data1.Refresh();
    }
    void refresh() override { Data1.Refresh(); }
    void LetEventsRun() override {}
    std::string ShowPOname() override { return ""; }

    DataControl Data1;
    office::GridQueryRecord query;
    int16_t stop = 1;
};

// The register of the other process: a sale (one product's stock down, in its own transaction) every
// 200 ms until `stopFile` exists; prints the sales and the longest wait in milliseconds.
int RecordSales(const std::string& data, const std::string& stopFile) {
    store::RegisterWithLayer();
    db::Workspace ws = db::DBEngine::Workspaces(0);
    db::Database d = ws.OpenDatabase(data + "/products.mdb");
    int sales = 0;
    double longest = 0;
    while (!std::filesystem::exists(stopFile)) {
        const auto t0 = std::chrono::steady_clock::now();
        ws.BeginTrans();
        d.Execute("UPDATE [product1] SET [Inventory Qty] = [Inventory Qty] - 1 WHERE [Product Code] = ?",
                  {db::Variant(ProductCode(kProducts - 1 - sales % 1000))}, db::dbFailOnError);
        ws.CommitTrans();
        longest = std::max(longest, benchstore::MsSince(t0));
        ++sales;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    d.Close();
    std::printf("%d %.1f\n", sales, longest);
    return 0;
}

std::string SelfPath() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

void BM_CalculateAll(benchmark::State& state) {
    auto& s = TheStore();
    OfficeState st = benchstore::OfficeStateOf(s);
    std::vector<double> ms;
    double longestWait = 0;
    int sales = 0;
    for (auto _ : state) {
        const std::string stopFile = s.dir + "/stop";
        std::filesystem::remove(stopFile);
        FILE* other = ::popen(("'" + SelfPath() + "' --record-sales '" + s.data + "' '" + stopFile + "'").c_str(), "r");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // its first sale recorded
        ui::ScriptedPrompts prompts([](const std::string& m) { std::fprintf(stderr, "%s\n", m.c_str()); });
        ui::ScopedPromptService scope(prompts);
        prompts.ExpectInput("Vendor Code\n\nEnter the Vendor Code or enter ALL to calculate the entire database.")
            .answer("ALL");
        prompts.ExpectBox();
        BenchGrid grid(s.data);
        const auto t0 = std::chrono::steady_clock::now();
        office::OrderingMenu(st, grid, 0);
        ms.push_back(benchstore::MsSince(t0));
        { FILE* f = std::fopen(stopFile.c_str(), "w"); if (f) std::fclose(f); }
        int n = 0;
        double wait = 0;
        if (std::fscanf(other, "%d %lf", &n, &wait) == 2) {
            sales += n;
            longestWait = std::max(longestWait, wait);
        }
        ::pclose(other);
        if (!prompts.shown().empty()) state.SetLabel(prompts.shown().back().text.substr(0, 60));
    }
    benchstore::ReportMedian(state, ms);
    state.counters["sale_max_wait_ms"] = longestWait;
    state.counters["sales"] = sales;
}
BENCHMARK(BM_CalculateAll)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CreatePO500(benchmark::State& state) {
    auto& s = TheStore();
    OfficeState st = benchstore::OfficeStateOf(s);
    st.FormArgs.PONumber = "261211001";
    st.FormArgs.VendorCode = "BIG";
    std::vector<double> ms;
    for (auto _ : state) {
        {
            db::Database po = db::DBEngine::Workspaces(0).OpenDatabase(s.data + "/PO.mdb");
            po.Execute("DELETE FROM [PO]", db::dbFailOnError);
            po.Close();
        }
        DataControl grid;
        grid.DatabaseName = s.data + "/products.mdb";
        grid.RecordSource = "SELECT * FROM [Product1] where [Vendor Code] = 'BIG' AND [Order Qty] > 0";
        grid.Refresh();
        const auto t0 = std::chrono::steady_clock::now();
        office::CreatePO(st, grid.Recordset());
        ms.push_back(benchstore::MsSince(t0));
        grid.Close();
    }
    benchstore::ReportMedian(state, ms);
}
BENCHMARK(BM_CreatePO500)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--record-sales") return RecordSales(argv[2], argv[3]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
