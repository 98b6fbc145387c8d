// The serial-number view of the layaway window over 100,000 sold serial numbers, on a store in a temporary
// folder on the local disk, until its first rows show: the window built, the table opened in serial-number
// order and the first page of the grid read (goal: under 300 ms, reading only the rows shown).
//   BM_SerialNumberView: the window's load through the grid and the database layer; the counter "read"
//   is the rows the grid read.
//   BM_BareSerialPage: the same first page by a bare SQLite statement.
// The median per call is reported as the "median_ms" counter.
// Run: build/bench/serial_view_bench
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>

#include "bench/bench_store.h"
#include "bench/qt_main.h"
#include "platform/ui/gridsource.h"
#include "register/accounts/layaway.h"
#include "register/accounts/layawayview.h"
#include "register/core/state.h"

namespace {

using benchstore::Numbered;

constexpr unsigned kRows = 100000;

// 100,000 serial numbers, written in an order other than their own.
void AddSerialNumbers(sqlite3* h) {
    sqlite3_stmt* s = benchstore::Prepare(h,
                                          "INSERT INTO serialno (\"Serial Number\", \"Customer Code\", \"Product Code\", "
                                          "\"Description\", \"Quantity\", \"Total\", \"Transaction Date\", \"Transaction\") "
                                          "VALUES (?, 'C1', ?, 'Camp Stove', 1, 49.99, '2026-03-04T00:00:00', '001001')");
    for (unsigned i = 0; i < kRows; ++i) {
        const std::string serial = Numbered("SN", (i * 7919u) % kRows);
        const std::string product = Numbered("P", i % 500);
        sqlite3_bind_text(s, 1, serial.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 2, product.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(s);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
}

benchstore::DataFolderStore& TheStore() {
    static benchstore::DataFolderStore s("serial_view_bench", AddSerialNumbers);
    return s;
}

void BM_SerialNumberView(benchmark::State& state) {
    RegisterState st;
    st.Station.DataPath = TheStore().data + "/";
    st.Station.MoneyFormat = "$########0.00";
    st.Station.QuantityFormat = "########0.00 ";
    st.DialogExchange.DialogResult = LayawayView::SerialNumbers;
    int read = 0;
    std::string first;
    benchstore::TimeEachCall(state, [&] {
        layaway w(st);
        if (!w.Form_Load()) state.SkipWithError("the view did not open");
        read = w.DBGrid1->loadedRows();
        first = w.DBGrid1->value(0, "Serial Number").text;
    });
    if (first != Numbered("SN", 0)) state.SkipWithError("not in serial-number order");
    state.counters["read"] = read;
}
BENCHMARK(BM_SerialNumberView)->Unit(benchmark::kMillisecond);

void BM_BareSerialPage(benchmark::State& state) {
    static_assert(ui::kGridPageRows == 40, "the bare page reads one page of the grid");
    benchstore::BareStatement bare(TheStore().data + "/store.db",
                                   "SELECT * FROM serialno ORDER BY \"Serial Number\" LIMIT 40");
    int rows = 0;
    benchstore::TimeEachCall(state, [&] {
        rows = 0;
        while (sqlite3_step(bare.st) == SQLITE_ROW) ++rows;
        sqlite3_reset(bare.st);
    });
    state.counters["read"] = rows;
}
BENCHMARK(BM_BareSerialPage)->Unit(benchmark::kMillisecond);

}  // namespace

POS_BENCHMARK_QT_MAIN()
