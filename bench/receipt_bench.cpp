// Filing a tape receipt in a receipt store that already holds 200,000 filed receipts, on a store in a
// temporary folder on the local disk (goal: median under 15 ms): the 250-line text of the last receipt
// filed by putreceipt40 under its transaction number. Argument 0: a number not yet filed (a new row);
// 1: a number already filed (its text replaced, its date kept).
// The median per call is reported as the "median_ms" counter.
// Run: build/bench/receipt_bench
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>

#include "bench/bench_store.h"
#include "register/core/state.h"
#include "register/receipts/receiptstore.h"

namespace {

constexpr int kFiled = 200000;

std::string NumberText(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%06d", n);
    return buf;
}

// A receipt of `lines` lines of 40 columns, CR LF after each.
std::string ReceiptOf(const std::string& number, int lines) {
    std::string text = "Trans #: " + number + "\r\n";
    for (int i = 1; i < lines; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "ITEM %07d DESCRIPTION        %8d.00\r\n", i, i % 1000);
        text += line;
    }
    return text;
}

// 200,000 receipts of 20 lines, numbered 000000 to 199999.
void AddReceipts(sqlite3* h) {
    sqlite3_stmt* r =
        benchstore::Prepare(h, "INSERT INTO \"Receipt\" (\"Transaction\", \"Date\", \"Receipt\") VALUES (?, ?, ?)");
    for (int i = 0; i < kFiled; ++i) {
        const std::string number = NumberText(i);
        const std::string text = ReceiptOf(number, 20);
        sqlite3_bind_text(r, 1, number.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(r, 2, "2026-11-01", -1, SQLITE_STATIC);
        sqlite3_bind_text(r, 3, text.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(r);
        sqlite3_reset(r);
    }
    sqlite3_finalize(r);
}

benchstore::DataFolderStore& TheStore() {
    static benchstore::DataFolderStore s("receipt_bench", AddReceipts);
    return s;
}

void BM_FileReceipt(benchmark::State& state) {
    RegisterState st;
    st.Station.DataPath = TheStore().data + "/";
    st.StationSettings.RetryCount = 3;
    const bool refile = state.range(0) == 1;
    int next = refile ? 1000 : 500000;
    benchstore::TimeEachCall(state, [&] {
        st.Numbering.NumberText = NumberText(next);
        st.ReceiptText.Printer40 = ReceiptOf(st.Numbering.NumberText, 250);
        putreceipt40(st);
        next += 7;
    });
    st.DbHandles = DbHandlesRecord{};
}
BENCHMARK(BM_FileReceipt)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
