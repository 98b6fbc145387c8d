// The grid window's File > Print of table 0 of a store of 200,000 products (every column the grid shows,
// on the pages of its bands), on a store in a temporary folder on the local disk:
//   BM_GridPrintToFile: into a PDF file chosen in the table window's Print Setup (goal: under 30 s);
//   BM_GridPrintToQueue: to a laser queue of a print server of the bench's own (cupsd, its queue stopped,
//     so the job is spooled whole and stays there) (goal: under 30 s).
// Each from the menu's command to the job delivered. Counters: "median_ms"; "pages"; "document_kb", the
// size of the document delivered; "idle_rss_kb", the resident size with the window open before the print;
// "peak_rss_growth_kb", how far the resident size rose above it during the print (goal: under 100 MB).
// A print that fails shows its box, which no benchmark answers: the program stops there.
// Run: build/bench/gridprint_bench (needs the cups-daemon package for the queue).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "bench/bench_store.h"
#include "bench/office_bench.h"
#include "office/dbwindow/dbmain.h"
#include "office/main/rooms.h"
#include "platform/print/printer.h"
#include "platform/print/printers.h"
#include "platform/print/qtbackend.h"
#include "platform/ui/boundgrid.h"
#include "platform/ui/modal.h"
#include "tests/support/print_server.h"

namespace {

constexpr int kProducts = 200000;

benchstore::DataFolderStore& TheStore() {
    static benchstore::DataFolderStore store("gridprint_bench_" + std::to_string(kProducts),
                                             [](sqlite3* h) { benchstore::AddGridProducts(h, kProducts); });
    return store;
}

// The peak resident size measured from here on.
void ResetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

// Prints the grid of a fresh window on `printer` once an iteration; `delivered` gives the document's size
// in bytes after each print.
template <class MakePrinter, class Delivered>
void PrintGrid(benchmark::State& state, MakePrinter makePrinter, Delivered delivered) {
    OfficeState st = benchstore::OfficeStateOf(TheStore());
    st.FormArgs.TableNumber = 0;
    OfficeRooms rooms(st);
    std::vector<double> ms;
    long idle = 0, growth = 0;
    int64_t bytes = 0;
    int pages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto w = std::make_unique<DBMain>(st, rooms);
        w->resize(1024, 700);
        w->Form_Load();
        w->show();
        w->Form_Activate();
        w->TDBGrid1->viewport()->repaint();
        w->printer = makePrinter();
        ui::DoEvents();
        idle = benchstore::ResidentKb();
        ResetPeak();
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        w->filearray_Click(2);
        ms.push_back(benchstore::MsSince(t0));
        state.PauseTiming();
        growth = std::max(growth, benchstore::PeakResidentKb() - idle);
        bytes = delivered();
        pages = std::max(pages, w->printer->Page());
        w->Form_Unload();
        w.reset();
        state.ResumeTiming();
    }
    benchstore::ReportMedian(state, ms);
    state.counters["document_kb"] = static_cast<double>(bytes / 1024);
    state.counters["idle_rss_kb"] = static_cast<double>(idle);
    state.counters["peak_rss_growth_kb"] = static_cast<double>(growth);
}

void BM_GridPrintToFile(benchmark::State& state) {
    const std::string pdf = TheStore().dir + "/grid.pdf";
    std::filesystem::remove(pdf);
    PrintGrid(
        state,
        [&] {
            std::filesystem::remove(pdf);
            auto p = std::make_unique<prn::Printer>(prn::QueueBackend, std::vector<prn::PrinterInfo>{});
            p->SetCurrent(prn::PdfFilePrinter(pdf));
            return p;
        },
        [&] { return static_cast<int64_t>(std::filesystem::file_size(pdf)); });
}
BENCHMARK(BM_GridPrintToFile)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_GridPrintToQueue(benchmark::State& state) {
    testsupport::PrintServer server;
    if (!server.usable() || !server.AddLaserQueue("Laser")) {
        state.SkipWithError("cupsd cannot be started here (cups-daemon)");
        return;
    }
    PrintGrid(
        state,
        [&] {
            auto p = std::make_unique<prn::Printer>(prn::QueueBackend, prn::InstalledPrinters());
            for (const prn::PrinterInfo& info : p->Printers())
                if (info.deviceName == "Laser") p->SetCurrent(info);
            return p;
        },
        [&] {
            const auto jobs = server.Jobs("Laser");
            return jobs.empty() ? int64_t(0) : static_cast<int64_t>(jobs.back().kilobytes) * 1024;
        });
}
BENCHMARK(BM_GridPrintToQueue)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

#include "bench/qt_main.h"

POS_BENCHMARK_QT_MAIN()
