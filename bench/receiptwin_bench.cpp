// The receipt window over a store in a temporary folder on the local disk that holds 200,000 filed
// receipts of 20 lines:
//   BM_OpenReceiptWindow: the window built, the store opened, the receipt of a number in the middle of
//     the table found and shown (goal: under 300 ms). The counter "rss_kb" is how much the process grew
//     over all the openings: the window reads only the receipt it shows.
//   BM_PageDown: PageDown in the text box, the next receipt read and shown (goal: under 20 ms).
// The median per call is reported as the "median_ms" counter.
// Run: build/bench/receiptwin_bench
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "bench/bench_store.h"
#include "bench/qt_main.h"
#include "platform/ui/keys.h"
#include "platform/ui/prompts.h"
#include "register/core/state.h"
#include "register/receipts/devices.h"
#include "register/receipts/receiptwin.h"

namespace {

constexpr int kFiled = 200000;

std::string NumberText(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%06d", n);
    return buf;
}

// 200,000 receipts of 20 lines of 40 columns, numbered 000000 to 199999, written in another order.
void AddReceipts(sqlite3* h) {
    sqlite3_stmt* r =
        benchstore::Prepare(h, "INSERT INTO \"Receipt\" (\"Transaction\", \"Date\", \"Receipt\") VALUES (?, ?, ?)");
    for (int i = 0; i < kFiled; ++i) {
        const std::string number = NumberText((i * 7919) % kFiled);
        std::string text = "Trans #: " + number + "\r\n";
        for (int line = 1; line < 20; ++line) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "ITEM %07d DESCRIPTION        %8d.00\r\n", line, line % 1000);
            text += buf;
        }
        sqlite3_bind_text(r, 1, number.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(r, 2, "2026-11-01", -1, SQLITE_STATIC);
        sqlite3_bind_text(r, 3, text.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(r);
        sqlite3_reset(r);
    }
    sqlite3_finalize(r);
}

benchstore::DataFolderStore& TheStore() {
    static benchstore::DataFolderStore s("receiptwin_bench", AddReceipts);
    return s;
}

// The resident size of the process in kilobytes.
long ResidentKb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// A state on the bench store, opening block 100, sequence 0 (the middle of the table).
struct Station {
    RegisterState st;
    StationDevices devices;
    Station() {
        st.Station.DataPath = TheStore().data + "/";
        st.Station.AppPath = TheStore().dir + "/app";
        st.StationSettings.PrinterDevice = "Printer Not Selected";
        st.FontSettings.FontName = "Courier New";
        st.Numbering.PastBlock = 100;
        st.Numbering.PastSequence = 0;
    }
};

void BM_OpenReceiptWindow(benchmark::State& state) {
    Station s;
    std::string shown;
    { receipt warm(s.st, s.devices); warm.Form_Load(); }
    const long before = ResidentKb();
    benchstore::TimeEachCall(state, [&] {
        receipt w(s.st, s.devices);
        if (!w.Form_Load()) state.SkipWithError("the receipt was not found");
        w.show();
        shown = w.Data1Caption->text().toStdString();
        w.hide();
    });
    if (shown != "100000") state.SkipWithError("not on the receipt asked for");
    state.counters["rss_kb"] = static_cast<double>(ResidentKb() - before);
}
BENCHMARK(BM_OpenReceiptWindow)->Unit(benchmark::kMillisecond);

void BM_PageDown(benchmark::State& state) {
    Station s;
    receipt w(s.st, s.devices);
    if (!w.Form_Load()) state.SkipWithError("the receipt was not found");
    w.show();
    std::string shown;
    int pages = 0;
    benchstore::TimeEachCall(state, [&] {
        ui::SendKey(w.Text1, ui::vbKeyPageDown);
        ++pages;
    });
    shown = w.Data1Caption->text().toStdString();
    if (pages < kFiled / 2 && shown != NumberText(100000 + pages)) state.SkipWithError("did not page in order");
    w.hide();
}
BENCHMARK(BM_PageDown)->Unit(benchmark::kMillisecond);

}  // namespace

POS_BENCHMARK_QT_MAIN()
