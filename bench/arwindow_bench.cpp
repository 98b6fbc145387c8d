// The A/R window on a store of 500,000 customers, in a temporary folder on the local disk:
//   BM_ARWindowOpen: the window from its making to drawn on the screen, its two customer lists bound
//     (goal: under 300 ms).
//   BM_ARWindowTypeCode: a code near the end typed into the first list, a key at a time, each completed
//     by the list (goal: under 300 ms for the eight keys).
// The median per call is reported as the "median_ms" counter, and the resident size added by the open
// windows as "added_kb".
// Run: TMPDIR=<a folder on disk> build/bench/arwindow_bench
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QLineEdit>
#include <QTest>
#include <cstdio>
#include <memory>
#include <string>

#include "bench/bench_store.h"
#include "bench/qt_main.h"
#include "office/documents/arform.h"
#include "platform/print/recording.h"
#include "platform/ui/modal.h"

namespace {

constexpr int kCustomers = 500000;

void Fill(sqlite3* h) {
    sqlite3_stmt* c = benchstore::Prepare(
        h, "INSERT INTO customer (\"Customer Code\", \"Last Name\", \"First Name\") VALUES (?, 'Last', 'First')");
    for (int i = 0; i < kCustomers; ++i) {
        const std::string code = benchstore::Numbered("C", static_cast<unsigned>(i));
        sqlite3_bind_text(c, 1, code.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(c);
        sqlite3_reset(c);
    }
    sqlite3_finalize(c);
}

benchstore::DataFolderStore& Store() {
    static benchstore::DataFolderStore s{"arwindow_bench", Fill};
    return s;
}

OfficeState StateOn(const benchstore::DataFolderStore& s) {
    OfficeState st;
    st.Station.AppPath = s.dir + "/app";
    st.Station.DataPath = s.data + "/";
    st.Station.RootPath = s.dir + "/app";
    st.Station.MoneyFormat = "########0.00";
    st.StationSettings.RetryCount = 3;
    st.OfficeUser.Level = 99;
    return st;
}

void BM_ARWindowOpen(benchmark::State& state) {
    OfficeState st = StateOn(Store());
    prn::Printer printer(std::make_unique<prn::RecordingBackend>(std::make_shared<prn::Recording>()));
    const long idle = benchstore::ResidentKb();
    long added = 0;
    int rows = 0;
    benchstore::TimeEachCall(state, [&] {
        ARForm w(st, printer);
        w.Form_Load();
        w.show();
        w.repaint();
        ui::DoEvents();
        rows = w.DBCombo1[0]->loadedRows();
        added = std::max(added, benchstore::ResidentKb() - idle);
    });
    state.counters["added_kb"] = static_cast<double>(added);
    if (rows != ui::kBoundPageRows) state.SkipWithError("the list did not hold its first page");
}
BENCHMARK(BM_ARWindowOpen)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ARWindowTypeCode(benchmark::State& state) {
    OfficeState st = StateOn(Store());
    prn::Printer printer(std::make_unique<prn::RecordingBackend>(std::make_shared<prn::Recording>()));
    ARForm w(st, printer);
    w.Form_Load();
    w.show();
    ui::DoEvents();
    std::string chosen;
    benchstore::TimeEachCall(state, [&] {
        w.DBCombo1[0]->lineEdit()->clear();
        QTest::keyClicks(w.DBCombo1[0]->lineEdit(), "C0499990");
        ui::DoEvents();
        chosen = w.DBCombo1[0]->Text();
    });
    if (chosen != "C0499990") state.SkipWithError(("the list chose " + chosen).c_str());
}
BENCHMARK(BM_ARWindowTypeCode)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

POS_BENCHMARK_QT_MAIN()
