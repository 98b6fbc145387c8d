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

benchstore::DataFolderStore& TheStore() {
    // 200,000 receipts, written in another order than their numbers'.
    static benchstore::DataFolderStore s(
        "receiptwin_bench", [](sqlite3* h) { benchstore::AddReceipts(h, kFiled, [](int i) { return (i * 7919) % kFiled; }); });
    return s;
}

using benchstore::ResidentKb;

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
    if (pages < kFiled / 2 && shown != benchstore::ReceiptNumber(100000 + pages)) state.SkipWithError("did not page in order");
    w.hide();
}
BENCHMARK(BM_PageDown)->Unit(benchmark::kMillisecond);

}  // namespace

POS_BENCHMARK_QT_MAIN()
