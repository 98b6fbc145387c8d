// Print80, the laser receipt printed page by page, on a 250-line sale in format A (four pages and more
// of letter paper, each with its heading, page head and column heads):
//   BM_Print80Recording: to the recording printer (goal: median under 100 ms).
//   BM_Print80Pdf: to a PDF file through the Qt printer (goal: median under 3 s).
// The median per call is reported as the "median_ms" counter, the recorded copy's pages as "pages".
// Run: build/bench/laser_bench
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/bench_store.h"
#include "bench/qt_main.h"
#include "common/enums.h"
#include "platform/print/printer.h"
#include "platform/print/qtbackend.h"
#include "platform/print/recording.h"
#include "register/core/enums.h"
#include "register/core/state.h"
#include "register/receipts/devices.h"
#include "register/receipts/laser.h"

namespace {

constexpr int kLines = 250;

// A 250-line sale in format A with tax marks, the proportional heading and cell 102's rules; cash.
void LaySale(RegisterState& st) {
    SaleLineRecord& l = st.SaleLine;
    Money total;
    for (int i = 1; i <= kLines; ++i) {
        const auto k = static_cast<size_t>(i);
        char code[16];
        std::snprintf(code, sizeof code, "P%07d", i);
        l.ProductCode[k] = code;
        l.DescriptionOne[k] = std::string("PRODUCT ") + code;
        l.SalesUnit[k] = "EA";
        l.TypeCode[k] = LineType::Product;
        l.TaxCode[k] = 1;
        l.Quantity[k] = Money::fromWhole(2);
        l.Price[k] = Money::fromDouble(1 + (i % 500) / 100.0);
        total += l.Quantity[k] * l.Price[k];
    }
    st.TransHeader.LineCount = kLines;
    st.TransHeader.RecordTime = "10:30:00";
    st.TransTotals.SaleTotal = total;
    st.TenderState.Names[0] = "CASH";
    st.TenderState.Amount[0] = total + Money::fromWhole(100);
    st.TenderState.Tendered = st.TenderState.Amount[0];
    st.TenderState.ChangeDue = Money::fromWhole(100);
    st.Numbering.NumberText = "003012";
    st.Settings.Captions[1] = "HARDWARE PLUS";
    st.Settings.Captions[2] = "12 MAIN STREET";
    st.Settings.Cells[SysDefCell::LaserTaxMark] = 1;
    st.Settings.Cells[SysDefCell::LaserHeadingFont] = 1;
    st.Settings.Cells[SysDefCell::LaserLineFormat] = 1;
    st.FontSettings.FontName = "Courier New";
    st.FontSettings.FontSize = 10;
}

void Run(benchmark::State& state, StationDevices& devices) {
    RegisterState st;
    LaySale(st);
    benchstore::TimeEachCall(state, [&] {
        Print80(st, devices);
        if (st.DialogExchange.DialogResult != 0) {
            std::fprintf(stderr, "the receipt was not printed\n");
            std::exit(1);
        }
    });
}

void BM_Print80Recording(benchmark::State& state) {
    auto recording = std::make_shared<prn::Recording>();
    StationDevices devices;
    devices.Printer = std::make_unique<prn::Printer>(std::make_unique<prn::RecordingBackend>(recording));
    Run(state, devices);
    state.counters["pages"] = static_cast<double>(recording->jobs.back().pages.size());
}
BENCHMARK(BM_Print80Recording)->Unit(benchmark::kMillisecond);

void BM_Print80Pdf(benchmark::State& state) {
    const std::string pdf = (std::filesystem::temp_directory_path() / "laser_bench.pdf").string();
    StationDevices devices;
    devices.Printer = std::make_unique<prn::Printer>(prn::QtBackend::ForPdf(pdf));
    Run(state, devices);
    state.counters["pdf_bytes"] = static_cast<double>(std::filesystem::file_size(pdf));
    std::filesystem::remove(pdf);
}
BENCHMARK(BM_Print80Pdf)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

POS_BENCHMARK_QT_MAIN();
