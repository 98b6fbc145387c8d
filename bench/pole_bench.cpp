// The pole display with the customer display on the second monitor switched on:
//   BM_PoleDisplayWithCustomerDisplay: PoleDisplay kind 1 (the current line) on a transaction of 250 lines
//     while the Multimon window is loaded, so that every call first refreshes its twelve rows (the last
//     twelve lines, not all of them); the last line's description alternates so that each call changes
//     what the rows show. No pole display model is set: the time is the second monitor's. The median per
//     call is reported as the "median_ms" counter (goal: under 2 ms).
// Run: build/bench/pole_bench (offscreen)
#include <benchmark/benchmark.h>


#include "bench/bench_store.h"
#include "bench/qt_main.h"
#include "register/receipts/multimon.h"
#include "register/receipts/pole.h"

namespace {

struct NoChecks : CustomerDisplayMenu {
    bool ShowOpenChecked() const override { return false; }
    bool ShowClosedChecked() const override { return false; }
    bool SlideShowChecked() const override { return false; }
    void CustomerDisplayClosed() override {}
};

void BM_PoleDisplayWithCustomerDisplay(benchmark::State& state) {
    RegisterState st;
    st.Station.AppPath = "/nonexistent-program-folder";  // no Monitor.tvy: the defaults
    st.Station.MoneyFormat = "#########0.00";
    for (int i = 1; i <= kMaxLines; ++i) {
        const auto l = static_cast<size_t>(i);
        st.SaleLine.DescriptionOne[l] = "Product number " + std::to_string(i);
        st.SaleLine.Quantity[l] = Money::fromWhole(1 + i % 3);
        st.SaleLine.Price[l] = Money::fromCents(199 + i);
    }
    st.TransHeader.LineCount = kMaxLines;
    st.TransHeader.CurrentLine = kMaxLines;
    StationDevices devices;
    NoChecks menu;
    Multimon display(st, devices, menu);
    display.setAttribute(Qt::WA_DeleteOnClose, false);
    display.Form_Load();
    st.Station.CustomerDisplayOn = 1;
    QApplication::processEvents();
    const Money amount = Money::fromCents(449);
    int n = 0;
    benchstore::TimeEachCall(state, [&] {
        st.SaleLine.DescriptionOne[kMaxLines] = (++n % 2) ? "Camp Stove" : "Lantern";
        PoleDisplay(st, devices, PoleKind::CurrentLine, amount);
    });
    if (display.Label2[11]->text().isEmpty()) state.SkipWithError("the rows were not refreshed");
    display.close();
}
BENCHMARK(BM_PoleDisplayWithCustomerDisplay)->Unit(benchmark::kMicrosecond)->Repetitions(3);

}  // namespace

POS_BENCHMARK_QT_MAIN()
