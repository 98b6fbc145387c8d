// Customer address labels: 10,000 customers (four-line addresses, every tenth without company or street)
// printed 30 to the page, as the labels window's "&Print" prints them:
//   BM_AddressLabelsPdf: to a PDF file through the Qt printer, 334 pages in one job (goal: under 30 s).
//   BM_AddressLabelsRecording: to the recording printer (the work without the PDF writer).
// The median per call is reported as the "median_ms" counter.
// Run: build/bench/addresslabels_bench
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/bench_store.h"
#include "bench/qt_main.h"
#include "office/documents/addresslabels.h"
#include "platform/print/printer.h"
#include "platform/print/qtbackend.h"
#include "platform/print/recording.h"
#include "platform/ui/prompt_script.h"

namespace {

constexpr int kCustomers = 10000;

void Fill(sqlite3* h) {
    sqlite3_stmt* c = benchstore::Prepare(
        h, "INSERT INTO customer (\"Customer Code\", \"Last Name\", \"First Name\", \"Company\", \"Address\", "
           "\"City\", \"State\", \"Postal Code\", \"Sort Code\") VALUES (?, ?, 'Pat', ?, ?, 'Springfield', 'IL', ?, '')");
    for (int i = 0; i < kCustomers; ++i) {
        const std::string code = benchstore::Numbered("C", static_cast<unsigned>(i));
        const std::string last = benchstore::Numbered("Name", static_cast<unsigned>((i * 7919) % kCustomers));
        const bool bare = i % 10 == 0;
        const std::string postal = std::to_string(60000 + i % 3000);
        sqlite3_bind_text(c, 1, code.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(c, 2, last.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(c, 3, bare ? "" : "Company Incorporated", -1, SQLITE_STATIC);
        sqlite3_bind_text(c, 4, bare ? "" : "1200 Industrial Parkway", -1, SQLITE_STATIC);
        sqlite3_bind_text(c, 5, postal.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(c);
        sqlite3_reset(c);
    }
    sqlite3_finalize(c);
}

void Abort(const std::string& m) {
    std::fprintf(stderr, "addresslabels_bench: %s\n", m.c_str());
    std::abort();
}

benchstore::DataFolderStore& TheStore() {
    static benchstore::DataFolderStore store("addresslabels_bench", Fill);
    return store;
}

void Run(benchmark::State& state, prn::Printer& printer) {
    OfficeState st;
    st.Station.DataPath = TheStore().data + "/";
    ui::ScriptedPrompts prompts(Abort);  // any box is a failure
    ui::ScopedPromptService scope(prompts);
    benchstore::TimeEachCall(state, [&] {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(st.Station.DataPath + "customer.mdb");
        std::vector<db::Variant> values;
        db::Recordset rs = d.OpenRecordset(office::LabelQuery({}, values), values, db::dbOpenSnapshot);
        if (!office::PrintLabels(st, printer, rs)) {
            std::fprintf(stderr, "the labels were not printed\n");
            std::exit(1);
        }
    });
}

void BM_AddressLabelsPdf(benchmark::State& state) {
    const std::string pdf = TheStore().dir + "/labels.pdf";
    prn::Printer printer(prn::QtBackend::ForPdf(pdf));
    Run(state, printer);
    state.counters["pdf_bytes"] = static_cast<double>(std::filesystem::file_size(pdf));
}
BENCHMARK(BM_AddressLabelsPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AddressLabelsRecording(benchmark::State& state) {
    auto recording = std::make_shared<prn::Recording>();
    prn::Printer printer(std::make_unique<prn::RecordingBackend>(recording));
    Run(state, printer);
    state.counters["pages"] = static_cast<double>(recording->jobs.back().pages.size());
    recording->jobs.clear();
}
BENCHMARK(BM_AddressLabelsRecording)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

POS_BENCHMARK_QT_MAIN();
