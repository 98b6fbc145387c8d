// Automatic label printing: 3000 labels from one purchase order (100 rows of 30, each product found) on
// 30-up sheets, the run as the printing window drives it (pending events on the 50 ms pace), 100 sheets
// each printed the moment it is full:
//   BM_AutoPrintRecording: to the recording printer (goal: median under 2 s).
//   BM_AutoPrintPdf: to a PDF file through the Qt printer (goal: median under 20 s).
// Counters: "median_ms" per run, "sheets" printed by the last run, and "rss_growth_kb", how much the
// process grew from the end of the first run to the end of the last (flat: a run keeps nothing).
// Run: build/bench/labels_bench
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "bench/bench_store.h"
#include "bench/qt_main.h"
#include "labels/autoprint.h"
#include "labels/state.h"
#include "platform/db/dao.h"
#include "platform/print/printer.h"
#include "platform/print/qtbackend.h"
#include "platform/print/recording.h"

namespace {

constexpr int kRows = 100;
constexpr int kPerRow = 30;

using benchstore::ResidentKb;

// The purchase order "100" of 100 products, 30 of each ordered.
benchstore::DataFolderStore& TheStore() {
    static benchstore::DataFolderStore store("labels_bench", [](sqlite3*) {});
    static bool filled = false;
    if (!filled) {
        filled = true;
        db::Workspace ws = db::DBEngine::Workspaces(0);
        db::Database products = ws.OpenDatabase(store.data + "/products.mdb");
        db::Database po = ws.OpenDatabase(store.data + "/PO.mdb");
        db::Recordset p = products.OpenRecordset("product1", db::dbOpenTable);
        db::Recordset o = po.OpenRecordset("PO", db::dbOpenTable);
        ws.BeginTrans();
        for (int i = 1; i <= kRows; ++i) {
            const std::string code = benchstore::ProductCode(i);
            p.AddNew();
            p.Fields("Product Code").setValue(code);
            p.Fields("Description One").setValue("PRODUCT " + code);
            p.Fields("Standard Price").setValue(Money::fromWhole(i));
            p.Update();
            o.AddNew();
            o.Fields("PO Number").setValue("100");
            o.Fields("Product Code").setValue(code);
            o.Fields("Quantity Ordered").setValue(Money::fromWhole(kPerRow));
            o.Update();
        }
        ws.CommitTrans();
        products.Close();
        po.Close();
    }
    return store;
}

// The printing window without its widgets: the counters kept, the events run when the run says.
class BenchPrintScreen : public labels::AutoPrintScreen {
public:
    void ShowDataSource(const std::string& text) override { source = text; }
    void ShowTotal(const std::string& text) override { total = text; }
    void ShowPlaced(const std::string& text) override { placed = text; }
    labels::Barcod& BarCode() override { return control; }
    void LetEventsRun() override { QCoreApplication::processEvents(); }
    bool CancelRequested() const override { return false; }

    std::string source, total, placed;
    labels::Barcod control;
};

void Run(benchmark::State& state, prn::Printer& printer, const std::function<int()>& sheetsAndReset) {
    LabelState st;
    st.Station.DataPath = TheStore().data + "/";
    st.PrintMedia = 1;
    st.PriceFormat = "$########0.00";
    st.AutoPrintRequest = {1, "100"};
    st.LabelDb.PONumber = "100";
    int sheets = 0;
    long after = 0;
    bool first = true;
    benchstore::TimeEachCall(state, [&] {
        BenchPrintScreen screen;
        labels::RunAutoPrint(st, screen, printer);
        sheets = sheetsAndReset();
        if (screen.placed != " 3000" || sheets != kRows) {
            std::fprintf(stderr, "the run placed %s labels on %d sheets\n", screen.placed.c_str(), sheets);
            std::exit(1);
        }
        if (first) after = ResidentKb();
        first = false;
    });
    state.counters["sheets"] = sheets;
    state.counters["rss_growth_kb"] = static_cast<double>(ResidentKb() - after);
}

void BM_AutoPrintRecording(benchmark::State& state) {
    auto recording = std::make_shared<prn::Recording>();
    prn::Printer printer(std::make_unique<prn::RecordingBackend>(recording));
    Run(state, printer, [&] {
        const int n = static_cast<int>(recording->Delivered().size());
        recording->jobs.clear();
        return n;
    });
}
BENCHMARK(BM_AutoPrintRecording)->Unit(benchmark::kMillisecond)->Iterations(10);

// A back end that counts the documents delivered through the one it wraps.
class CountingBackend : public prn::Backend {
public:
    CountingBackend(std::unique_ptr<prn::Backend> inner, int& delivered) : inner_(std::move(inner)), delivered_(delivered) {}
    prn::PageArea Area(const prn::JobSettings& s) const override { return inner_->Area(s); }
    void StartDoc(const prn::JobSettings& s) override { inner_->StartDoc(s); }
    void DrawText(const prn::TextItem& item) override { inner_->DrawText(item); }
    void DrawLine(const prn::LineItem& item) override { inner_->DrawLine(item); }
    void DrawPicture(const prn::PictureItem& item) override { inner_->DrawPicture(item); }
    void DrawBarCode(const prn::BarCodeItem& item) override { inner_->DrawBarCode(item); }
    void NewPage() override { inner_->NewPage(); }
    void EndDoc() override {
        inner_->EndDoc();
        ++delivered_;
    }
    void AbortDoc() noexcept override { inner_->AbortDoc(); }
    prn::FontMeasure MeasureFont(const prn::Font& font) const override { return inner_->MeasureFont(font); }
    double TextWidth(const prn::Font& font, std::string_view utf8) const override {
        return inner_->TextWidth(font, utf8);
    }

private:
    std::unique_ptr<prn::Backend> inner_;
    int& delivered_;
};

void BM_AutoPrintPdf(benchmark::State& state) {
    // Each sheet is a document of its own, written over the last: the file holds the last sheet.
    const std::string pdf = TheStore().dir + "/labels.pdf";
    int delivered = 0;
    prn::Printer printer(std::make_unique<CountingBackend>(prn::QtBackend::ForPdf(pdf), delivered));
    Run(state, printer, [&] {
        const int n = delivered;
        delivered = 0;
        return n;
    });
    state.counters["pdf_bytes"] = static_cast<double>(std::filesystem::file_size(pdf));
}
BENCHMARK(BM_AutoPrintPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

POS_BENCHMARK_QT_MAIN();
