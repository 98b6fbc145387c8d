// One scanned line at the register, on a store in a temporary folder on the local disk:
//   BM_ScanLine: the code looked up in a 200,000-product store (getproduct into the next line), the line
//     priced (Determineprice, customer price code "B" so that the price levels are read too) and the
//     totals of the 50-line transaction recomputed with the three taxes and a transaction discount; the
//     median per line is reported as the "median_ms" counter (goal: under 1 ms).
//   BM_BareLookup: a bare prepared SQLite statement fetching the same product row by the same codes.
// Run: build/bench/register_line_bench
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_store.h"
#include "platform/db/dao.h"
#include "register/core/lookup.h"
#include "register/core/opendb.h"
#include "register/core/pricing.h"
#include "register/core/state.h"
#include "register/core/totals.h"

namespace {

// The sales screen of the run: the totals are kept; a scan asks nothing else of the window, and a call to
// anything else ends the run.
class TotalsScreen final : public SalesScreen {
public:
    std::string shown;
    void ShowTotals(const TotalTexts& t) override { shown = t.Total; }
    [[noreturn]] static void unexpected(const char* what) {
        std::fprintf(stderr, "register_line_bench: the scan asked the window for %s\n", what);
        std::abort();
    }
    void FocusEntryBox() override { unexpected("FocusEntryBox"); }
    void ClearEntryBox() override { unexpected("ClearEntryBox"); }
    void EnterLine() override { unexpected("EnterLine"); }
    void CommandKey(int) override { unexpected("CommandKey"); }
    void ClearLines(int) override { unexpected("ClearLines"); }
    void HideProductInformation() override { unexpected("HideProductInformation"); }
    void SetMousePointer(int) override { unexpected("SetMousePointer"); }
    void greykeys(int) override { unexpected("greykeys"); }
    void updateproductbox() override { unexpected("updateproductbox"); }
    void updatetransbox() override { unexpected("updatetransbox"); }
    void showit() override { unexpected("showit"); }
    void ShowLine() override { unexpected("ShowLine"); }
    void EnsureGridRow(int) override { unexpected("EnsureGridRow"); }
    void removeLine(int) override { unexpected("removeLine"); }
    void ShowOnPole(int, Money) override { unexpected("ShowOnPole"); }
    void AskQuantity() override { unexpected("AskQuantity"); }
    void AskSerial() override { unexpected("AskSerial"); }
    void OpenTender() override { unexpected("OpenTender"); }
    void SetEntryText(const std::string&) override { unexpected("SetEntryText"); }
    void DoEvents() override { unexpected("DoEvents"); }
    bool ProductInformationFirst() override { unexpected("ProductInformationFirst"); }
    void ShowProductInformation(const std::string&) override { unexpected("ShowProductInformation"); }
    bool MakeProductOnTheFly() override { unexpected("MakeProductOnTheFly"); }
    void ChooseProducts() override { unexpected("ChooseProducts"); }
    void RemoveOnlyGridRow() override { unexpected("RemoveOnlyGridRow"); }
    void RemoveGridRow(int) override { unexpected("RemoveGridRow"); }
    void RedrawLinesFrom(int) override { unexpected("RedrawLinesFrom"); }
    void RestoreRowHeights(int) override { unexpected("RestoreRowHeights"); }
    void DrawRow(int) override { unexpected("DrawRow"); }
    void ScrollUpTo(int) override { unexpected("ScrollUpTo"); }
    void ScrollDownTo(int) override { unexpected("ScrollDownTo"); }
    void RestoreWindow() override { unexpected("RestoreWindow"); }
    void ColourWindow() override { unexpected("ColourWindow"); }
    int ScreenHeight() override { unexpected("ScreenHeight"); }
    void LayOutWindow() override { unexpected("LayOutWindow"); }
    void LoadQuantityKeypad() override { unexpected("LoadQuantityKeypad"); }
    void ShowWindow() override { unexpected("ShowWindow"); }
    void CloseSplash() override { unexpected("CloseSplash"); }
    bool SignOn() override { unexpected("SignOn"); }
    void Unload() override { unexpected("Unload"); }
    void StopRegister() override { unexpected("StopRegister"); }
};

}  // namespace

namespace {

using benchstore::Prepare;
using benchstore::ProductCode;

constexpr int kProducts = 200000;
constexpr int kLines = 50;

// 200,000 products, every fifth with quantity breaks and customer prices.
void AddProducts(sqlite3* h) {
    sqlite3_stmt* p1 = Prepare(h,
                               "INSERT INTO product1 (\"Product Code\", \"SKU\", \"Description One\", "
                               "\"Description Two\", \"Sales Unit\", \"Standard Price\", \"Current Cost\", "
                               "\"Standard Sales Qty\", \"Inventory Qty\", \"Tax Code\", \"Type Code\") "
                               "VALUES (?, ?, 'Product description', 'More', 'EA', ?, ?, 1, 10, ?, 0)");
    sqlite3_stmt* p2 = Prepare(h,
                               "INSERT INTO product2 (\"Product Code\", \"Qty A\", \"Qty A Price\", \"Qty B\", "
                               "\"Qty B Price\", \"Customer B Price\") VALUES (?, 5, ?, 10, ?, -0.15)");
    for (int i = 0; i < kProducts; ++i) {
        const std::string c = ProductCode(i);
        const std::string sku = "S" + c;
        const double price = 1 + (i % 5000) / 100.0;
        sqlite3_bind_text(p1, 1, c.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(p1, 2, sku.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(p1, 3, price);
        sqlite3_bind_double(p1, 4, price / 2);
        sqlite3_bind_int(p1, 5, 1 + i % 7);
        sqlite3_step(p1);
        sqlite3_reset(p1);
        if (i % 5 == 0) {
            sqlite3_bind_text(p2, 1, c.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(p2, 2, price * 0.95);
            sqlite3_bind_double(p2, 3, price * 0.9);
            sqlite3_step(p2);
            sqlite3_reset(p2);
        }
    }
    sqlite3_finalize(p1);
    sqlite3_finalize(p2);
}

benchstore::DataFolderStore& TheStore() {
    static benchstore::DataFolderStore s("register_line_bench", AddProducts);
    return s;
}

// The codes scanned, the same for both benchmarks.
std::vector<std::string> Codes(size_t n) {
    std::mt19937 rng(1);
    std::vector<std::string> codes;
    codes.reserve(n);
    for (size_t i = 0; i < n; ++i) codes.push_back(ProductCode(int(rng() % kProducts)));
    return codes;
}

void BM_ScanLine(benchmark::State& state) {
    benchstore::DataFolderStore& s = TheStore();
    RegisterState st;
    st.Station.AppPath = s.dir + "/app";
    st.Station.DataPath = s.data + "/";
    st.Station.MoneyFormat = "#,##0.00";
    st.Station.QuantityFormat = "0.##";
    st.TaxTable.Rate1 = 6.35f;
    st.TaxTable.Rate2 = 1.5f;
    st.TaxTable.Rate3 = 0.25f;
    st.TaxTable.Method3 = 2;
    st.TransHeader.TransPercentDiscount = 5;
    st.CurrentCustomer.Identified = -1;
    st.CurrentCustomer.PriceCode = "B";
    TotalsScreen screen;
    const std::string& shown = screen.shown;
    if (!OpenDb(st, DbNumber::Products)) {
        state.SkipWithError("products did not open");
        return;
    }

    // 49 lines already rung up; each scan adds the 50th.
    auto ring = [&](const std::string& code) {
        const int line = ++st.TransHeader.LineCount;
        st.TransHeader.CurrentLine = static_cast<int16_t>(line);
        st.SaleLine.clearSlot(line);
        std::string c = code;
        getproduct(st, c, 0);
        const auto l = static_cast<size_t>(line);
        st.SaleLine.ProductCode[l] = st.CurrentProduct.ProductCode;
        st.SaleLine.DescriptionOne[l] = st.CurrentProduct.DescriptionOne;
        st.SaleLine.SalesUnit[l] = st.CurrentProduct.SalesUnit;
        Determineprice(st);
        st.SaleLine.TaxCode[l] = st.CurrentProduct.TaxCode;
        ComputeTotals(st, screen, TotalsMode::Display);
    };
    const std::vector<std::string> start = Codes(kLines - 1);
    for (const std::string& c : start) ring(c);

    const std::vector<std::string> codes = Codes(100000);
    std::vector<double> ms;
    size_t n = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        ring(codes[n++ % codes.size()]);
        ms.push_back(benchstore::MsSince(t0));
        --st.TransHeader.LineCount;
    }
    benchmark::DoNotOptimize(shown);
    benchstore::ReportMedian(state, ms);
    st.DbHandles = DbHandlesRecord{};
}
BENCHMARK(BM_ScanLine);

void BM_BareLookup(benchmark::State& state) {
    benchstore::BareStatement bare(TheStore().data + "/store.db",
                                   "SELECT rowid, * FROM product1 WHERE \"Product Code\" = ?");
    const std::vector<std::string> codes = Codes(100000);
    size_t n = 0;
    double sum = 0;
    benchstore::TimeEachCall(state, [&] { sum += bare.lookUp(codes[n++ % codes.size()], 12); });
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_BareLookup);

}  // namespace

BENCHMARK_MAIN();
