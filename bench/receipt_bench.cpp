// The tape receipt against a store in a temporary folder on the local disk that already holds 200,000
// filed receipts and 200,000 products:
//   BM_FileReceipt: the 250-line text of the last receipt filed by putreceipt40 under its transaction
//     number (goal: median under 15 ms). Argument 0: a number not yet filed (a new row); 1: a number
//     already filed (its text replaced, its date kept).
//   BM_ComposeAndFile: File40 on a 250-line sale in format G (list prices and the savings summary), 50
//     of its lines kits of 16 components listed on the receipt: composed into the last-receipt file,
//     read back and filed as a new row (goal: under 150 ms).
// The median per call is reported as the "median_ms" counter.
// Run: build/bench/receipt_bench
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/bench_store.h"
#include "register/core/enums.h"
#include "register/core/opendb.h"
#include "register/core/state.h"
#include "register/receipts/receiptstore.h"
#include "register/receipts/tapereceipt.h"

namespace {

constexpr int kFiled = 200000;
constexpr int kProducts = 200000;
constexpr int kKits = 50;
constexpr int kLines = 250;

using benchstore::Prepare;
using benchstore::ProductCode;

// 200,000 products listed above their price, the first 50 of them kits of 16 components each (further
// down the table) listed on receipts.
void AddProducts(sqlite3* h) {
    sqlite3_stmt* p = Prepare(h,
                              "INSERT INTO product1 (\"Product Code\", \"Description One\", \"Sales Unit\", "
                              "\"Standard Price\", \"List Price\", \"Tax Code\", \"Type Code\", "
                              "\"Kitted/Carry Along\") VALUES (?, ?, 'EA', ?, ?, 1, 0, ?)");
    for (int i = 0; i < kProducts; ++i) {
        const std::string code = ProductCode(i);
        const std::string description = "PRODUCT " + code;
        const double price = 1 + (i % 5000) / 100.0;
        sqlite3_bind_text(p, 1, code.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(p, 2, description.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(p, 3, price);
        sqlite3_bind_double(p, 4, price + 1);
        sqlite3_bind_text(p, 5, i < kKits ? "K" : "", -1, SQLITE_STATIC);
        sqlite3_step(p);
        sqlite3_reset(p);
    }
    sqlite3_finalize(p);
    benchstore::AddKits(h, kKits, -1);
}

benchstore::DataFolderStore& TheStore() {
    static benchstore::DataFolderStore s("receipt_bench", [](sqlite3* h) {
        benchstore::AddReceipts(h, kFiled, [](int i) { return i; });
        AddProducts(h);
    });
    return s;
}

void BM_FileReceipt(benchmark::State& state) {
    RegisterState st;
    st.Station.DataPath = TheStore().data + "/";
    st.StationSettings.RetryCount = 3;
    const bool refile = state.range(0) == 1;
    int next = refile ? 1000 : 500000;
    benchstore::TimeEachCall(state, [&] {
        st.Numbering.NumberText = benchstore::ReceiptNumber(next);
        st.ReceiptText.Printer40 = benchstore::ReceiptOf(st.Numbering.NumberText, 250);
        putreceipt40(st);
        next += 7;
    });
    st.DbHandles = DbHandlesRecord{};
}
BENCHMARK(BM_FileReceipt)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// A 250-line sale in format G: lines 1 to 50 the kits, the others plain products, two of each; cash.
void LaySale(RegisterState& st) {
    SaleLineRecord& l = st.SaleLine;
    Money total;
    for (int i = 1; i <= kLines; ++i) {
        const auto k = static_cast<size_t>(i);
        const int product = i <= kKits ? i - 1 : 100000 + i;
        l.ProductCode[k] = ProductCode(product);
        l.DescriptionOne[k] = "PRODUCT " + l.ProductCode[k];
        l.SalesUnit[k] = "EA";
        l.TypeCode[k] = LineType::Product;
        l.LineFlags[k] = i <= kKits ? LineFlag::Kit : int16_t{0};
        l.TaxCode[k] = 1;
        l.Quantity[k] = Money::fromWhole(2);
        l.Price[k] = Money::fromDouble(1 + (product % 5000) / 100.0);
        total += l.Quantity[k] * l.Price[k];
    }
    st.TransHeader.LineCount = kLines;
    st.TransHeader.RecordTime = "10:30:00";
    st.TransTotals.SaleTotal = total;
    st.TaxTable.On1 = 1;
    st.TaxTable.Name1 = "sales tax";
    st.TenderState.Names[0] = "CASH";
    st.TenderState.Amount[0] = total + Money::fromWhole(100);
    st.TenderState.Tendered = st.TenderState.Amount[0];
    st.TenderState.ChangeDue = Money::fromWhole(100) - st.TransTotals.TaxTotal;
    st.Settings.Cells[SysDefCell::TapeFormat] = 6;
    st.Settings.Cells[SysDefCell::TapeListVsYour] = 1;
    st.Settings.Cells[SysDefCell::TapeTaxMark] = 1;
}

void BM_ComposeAndFile(benchmark::State& state) {
    RegisterState st;
    const std::string app = std::filesystem::path(TheStore().data).parent_path().string();
    std::filesystem::create_directories(app + "/POSDATA");
    st.Station.AppPath = app;
    st.Station.DataPath = TheStore().data + "/";
    st.StationSettings.RetryCount = 3;
    if (!OpenDb(st, DbNumber::Products)) {
        std::fprintf(stderr, "the products could not be opened\n");
        std::exit(1);
    }
    LaySale(st);
    StationDevices devices;  // no printer: File40 composes and files without one
    int next = 600000;
    benchstore::TimeEachCall(state, [&] {
        st.Numbering.NumberText = benchstore::ReceiptNumber(next);
        File40(st, devices);
        if (st.DialogExchange.DialogResult != 0) {
            std::fprintf(stderr, "the receipt was not filed\n");
            std::exit(1);
        }
        st.DialogExchange.DialogResult = 5;
        next += 7;
    });
    // The lines of the receipt filed last: its 250 lines, their list lines, 800 component lines and the
    // savings summary show that the whole composition ran.
    const std::string& text = st.ReceiptText.Printer40;
    state.counters["receipt_lines"] = static_cast<double>(std::count(text.begin(), text.end(), '\n'));
    state.counters["summary"] = text.find("* * *  SUMMARY  * * *") != std::string::npos ? 1 : 0;
    st.DbHandles = DbHandlesRecord{};
}
BENCHMARK(BM_ComposeAndFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
