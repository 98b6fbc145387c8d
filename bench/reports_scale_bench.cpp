// The reports over the whole of a large store: 500,000 customers with four `receive` rows each (2,000,000
// rows; every fourth account balances, so 375,000 are listed), laid once on the local disk under
// /work/scale/stream126 (POS_REPORTS_STORE names another folder) and kept for later runs:
//   BM_ARSummaryPreviewFirstPage: the A/R summary's preview by last name as the report window shows it,
//     a page of 1,000 lines.
//   BM_ARSummaryPreviewLastPage: the window's page buttons to the summary's last page (page 376).
//   BM_ARSummaryWholeText: the same preview made as one text, as a screen that keeps the whole text takes
//     it (how every preview was made before it was paged).
//   BM_ARSummaryPrintPdf: File > Print of the summary into a PDF file (6,000 pages).
//   BM_AddressLabelsPdf: the address labels of every customer into a PDF file (16,667 sheets of 30), read
//     forward from the store as the label window prints them.
//   BM_AddressLabelsPdfThroughRows: the same through a snapshot of the selection's rows (as the window
//     printed them before: every row read is kept by the snapshot).
// With POS_SCALE_STORE naming a copy of the large store of bench/largestore.h (the program folder; its
// data folder `posdata` inside), the report windows whose first page needs every row, opened on it:
//   BM_ReportWindow/0: Reports > Sales/Cost/Profit Report (the tally over 1,000,000 products)
//   BM_ReportWindow/1: Reports > Inventory Value Report
//   BM_ReportWindow/2: the A/R summary's preview (the balances of 2,000,000 account rows)
//   each from its opening to the window drawn ("drawn_ms": its first paint, the title and the
//   "Preparing the report…" panel) and to its report shown ("median_ms", the tally done in slices with
//   the window's events running between them).
//   BM_StatementsPdf/N: the A/R window's "Print Statements" over the first N customers of that store (one
//     copy each, into a PDF file), each customer's statement read, shown and printed as its own job;
//     "per_1000_ms" the time of 1,000 statements, "whole_store_s" that time for its 500,000 customers.
// Each reports the median time of a call ("median_ms") and the most the process's resident memory rose
// over what it was before the call ("peak_mb_over_idle", the kernel's high-water mark reset first).
// Run: taskset -c 5 build/bench/reports_scale_bench
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QEvent>
#include <QPointer>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "bench/bench_store.h"
#include "bench/qt_main.h"
#include "office/documents/addresslabels.h"
#include "office/close/mgntrpts.h"
#include "office/close/mgtreports.h"
#include "office/documents/arreports.h"
#include "office/documents/pageshow.h"
#include "office/documents/statement.h"
#include "platform/ui/preparing.h"
#include "platform/print/printer.h"
#include "platform/print/qtbackend.h"
#include "platform/ui/prompt_script.h"
#include "store/maker.h"

namespace {

using benchstore::Prepare;

constexpr int kCustomers = 500000;
constexpr int kRowsPerCustomer = 4;
constexpr int kListed = kCustomers - kCustomers / 4;
constexpr int kPageLines = 1000;

std::string Folder() {
    const char* named = std::getenv("POS_REPORTS_STORE");
    return named && *named ? named : "/work/scale/stream126";
}

void Fill(sqlite3* h) {
    sqlite3_stmt* c = Prepare(h, "INSERT INTO customer (\"Customer Code\", \"Last Name\", \"First Name\", \"Company\") "
                                 "VALUES (?, ?, 'Pat', ?)");
    sqlite3_stmt* r = Prepare(h,
                              "INSERT INTO receive (\"Customer Code\", \"Transaction Date\", \"Charge\", \"Payment\", "
                              "\"Reference\", \"Transaction\") VALUES (?, ?, ?, ?, '', ?)");
    int transaction = 0;
    for (int i = 0; i < kCustomers; ++i) {
        const std::string code = benchstore::Numbered("C", static_cast<unsigned>(i));
        const std::string last = benchstore::Numbered("Name", static_cast<unsigned>((i * 7919LL) % kCustomers));
        const std::string company = benchstore::Numbered("Company", static_cast<unsigned>((i * 104729LL) % kCustomers));
        sqlite3_bind_text(c, 1, code.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(c, 2, last.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(c, 3, company.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(c);
        sqlite3_reset(c);
        for (int n = 0; n < kRowsPerCustomer; ++n) {
            char date[16];
            const int day = (i + n * 37) % 365;
            std::snprintf(date, sizeof date, "2026-%02d-%02d", 1 + day / 31, 1 + day % 28);
            // Every fourth customer pays what it was charged: a balanced account, not listed.
            const bool charge = n % 2 == 0;
            const double amount = i % 4 == 0 ? 10.0 : 1.0 + (n * 13 + i) % 500 / 4.0;
            const std::string number = benchstore::ReceiptNumber(++transaction);
            sqlite3_bind_text(r, 1, code.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(r, 2, date, -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(r, 3, charge ? amount : 0);
            sqlite3_bind_double(r, 4, charge ? 0 : (i % 4 == 0 ? amount : amount / 2));
            sqlite3_bind_text(r, 5, number.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(r);
            sqlite3_reset(r);
        }
    }
    sqlite3_finalize(c);
    sqlite3_finalize(r);
}

// The store, laid when its folder holds none yet (a folder it was laid in before is used as it is).
struct ReportsStore {
    std::string dir = Folder();
    std::string data = dir + "/app/posdata";
    ReportsStore() {
        store::RegisterWithLayer();
        if (std::filesystem::exists(dir + "/laid")) return;
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        const auto t0 = std::chrono::steady_clock::now();
        store::make_data_folder(data);
        benchstore::FillStore(data + "/store.db", Fill);
        std::fprintf(stderr, "reports_scale_bench: the store was laid in %s in %.0f s\n", dir.c_str(),
                     benchstore::MsSince(t0) / 1000);
        std::ofstream(dir + "/laid") << kCustomers << " customers\n";
    }
};

ReportsStore& Store() {
    static ReportsStore s;
    return s;
}

OfficeState StateOn(const ReportsStore& s) {
    OfficeState st;
    st.Station.AppPath = s.dir + "/app";
    st.Station.DataPath = s.data + "/";
    st.Station.RootPath = s.dir + "/app";
    st.Station.MoneyFormat = "########0.00";
    st.StationSettings.RetryCount = 3;
    return st;
}

void Abort(const std::string& m) {
    std::fprintf(stderr, "reports_scale_bench: %s\n", m.c_str());
    std::abort();
}

// A screen that shows the preview a page at a time (as the report window does), or one that keeps the
// whole text.
class Screen : public office::ReportScreen {
public:
    explicit Screen(bool paged) : paged_(paged) {}
    std::string preview;
    int page = 0;
    bool hasNext = false;
    void Prepare(std::function<bool(const std::function<bool()>&)> tally, std::function<void()> show) override {
        if (tally([] { return false; })) show();
    }
    void SetPreview(const std::string& text) override { preview = text; }
    int PreviewPageLines() const override { return paged_ ? kPageLines : 0; }
    void SetPreviewPage(const std::string& text, int p, bool next) override {
        preview = text;
        page = p;
        hasNext = next;
    }
    void SetTitles(const std::string&, const std::string&) override {}
    void CheckSort(int) override {}
    void HideSortMenu() override {}
    void CloseWindow() override {}

private:
    bool paged_;
};

// The high-water mark of the resident memory is reset, so that it tells this call's peak.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Runs `call` once an iteration, timed, with the most the memory rose over its start.
template <class Call>
void Measure(benchmark::State& state, Call&& call) {
    std::vector<double> ms;
    long peakKb = 0;
    for (auto _ : state) {
        ResetPeak();
        const long idle = benchstore::ResidentKb();
        const auto t0 = std::chrono::steady_clock::now();
        call();
        ms.push_back(benchstore::MsSince(t0));
        peakKb = std::max(peakKb, benchstore::PeakResidentKb() - idle);
    }
    benchstore::ReportMedian(state, ms);
    state.counters["peak_mb_over_idle"] = peakKb / 1024.0;
}

void BM_ARSummaryPreviewFirstPage(benchmark::State& state) {
    ReportsStore& s = Store();
    OfficeState st = StateOn(s);
    ui::ScriptedPrompts prompts(Abort);
    ui::ScopedPromptService scope(prompts);
    prn::Printer printer(prn::QtBackend::ForPdf(s.dir + "/summary.pdf"));
    Screen screen(true);
    office::PageShowReport report(st, screen, printer, office::ReportKind::Summary);
    Measure(state, [&] { report.menusort_Click(0); });
    if (screen.page != 1 || !screen.hasNext) state.SkipWithError("the first page was not shown");
}
BENCHMARK(BM_ARSummaryPreviewFirstPage)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ARSummaryPreviewLastPage(benchmark::State& state) {
    ReportsStore& s = Store();
    OfficeState st = StateOn(s);
    ui::ScriptedPrompts prompts(Abort);
    ui::ScopedPromptService scope(prompts);
    prn::Printer printer(prn::QtBackend::ForPdf(s.dir + "/summary.pdf"));
    Screen screen(true);
    office::PageShowReport report(st, screen, printer, office::ReportKind::Summary);
    report.menusort_Click(0);
    constexpr int kLast = (kListed + 2 + kPageLines - 1) / kPageLines;
    Measure(state, [&] { report.ShowPreviewPage(kLast); });
    if (screen.page != kLast || screen.hasNext) state.SkipWithError("the last page was not shown");
}
BENCHMARK(BM_ARSummaryPreviewLastPage)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ARSummaryWholeText(benchmark::State& state) {
    ReportsStore& s = Store();
    OfficeState st = StateOn(s);
    ui::ScriptedPrompts prompts(Abort);
    ui::ScopedPromptService scope(prompts);
    prn::Printer printer(prn::QtBackend::ForPdf(s.dir + "/summary.pdf"));
    Screen screen(false);
    office::PageShowReport report(st, screen, printer, office::ReportKind::Summary);
    Measure(state, [&] {
        report.menusort_Click(0);
        screen.preview = std::string();
    });
}
BENCHMARK(BM_ARSummaryWholeText)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ARSummaryPrintPdf(benchmark::State& state) {
    ReportsStore& s = Store();
    OfficeState st = StateOn(s);
    ui::ScriptedPrompts prompts(Abort);
    ui::ScopedPromptService scope(prompts);
    const std::string pdf = s.dir + "/summary.pdf";
    prn::Printer printer(prn::QtBackend::ForPdf(pdf));
    Screen screen(true);
    office::PageShowReport report(st, screen, printer, office::ReportKind::Summary);
    Measure(state, [&] { report.menufile_Click(0); });
    std::error_code ec;
    state.counters["pdf_mb"] = static_cast<double>(std::filesystem::file_size(pdf, ec)) / (1 << 20);
    if (ec) state.SkipWithError("no PDF file was written");
}
BENCHMARK(BM_ARSummaryPrintPdf)->Unit(benchmark::kMillisecond)->Iterations(2);

void AddressLabels(benchmark::State& state, bool throughRows) {
    ReportsStore& s = Store();
    OfficeState st = StateOn(s);
    ui::ScriptedPrompts prompts(Abort);
    ui::ScopedPromptService scope(prompts);
    const std::string pdf = s.dir + "/labels.pdf";
    prn::Printer printer(prn::QtBackend::ForPdf(pdf));
    Measure(state, [&] {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(st.Station.DataPath + "customer.mdb");
        bool printed = false;
        if (throughRows) {
            std::vector<db::Variant> values;
            db::Recordset rs = d.OpenRecordset(office::LabelQuery({}, values), values, db::dbOpenSnapshot);
            printed = office::PrintLabels(st, printer, rs);
        } else {
            printed = office::PrintLabels(st, printer, d, {});
        }
        d.Close();
        if (!printed) state.SkipWithError("the labels were not printed");
    });
    std::error_code ec;
    state.counters["pdf_mb"] = static_cast<double>(std::filesystem::file_size(pdf, ec)) / (1 << 20);
}
void BM_AddressLabelsPdf(benchmark::State& state) { AddressLabels(state, false); }
void BM_AddressLabelsPdfThroughRows(benchmark::State& state) { AddressLabels(state, true); }
BENCHMARK(BM_AddressLabelsPdf)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_AddressLabelsPdfThroughRows)->Unit(benchmark::kMillisecond)->Iterations(1);

// The first moment a window (or a widget of it) began to paint since it was made.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(const QWidget& window) : window_(window) { qApp->installEventFilter(this); }
    ~FirstPaint() override { qApp->removeEventFilter(this); }
    std::optional<std::chrono::steady_clock::time_point> at;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (!at && e->type() == QEvent::Paint && o->isWidgetType() && static_cast<QWidget*>(o)->window() == &window_)
            at = std::chrono::steady_clock::now();
        return false;
    }

private:
    const QWidget& window_;
};

// The office's state over the copy of the large store POS_SCALE_STORE names (the benchmark skipped, and
// no folder, when it names none), with the money shown in `moneyFormat`.
const char* ScaleOffice(benchmark::State& state, OfficeState& st, const char* moneyFormat) {
    const char* folder = std::getenv("POS_SCALE_STORE");
    if (!folder || !*folder) {
        state.SkipWithError("POS_SCALE_STORE names no copy of the large store");
        return nullptr;
    }
    store::RegisterWithLayer();
    st.Station.AppPath = folder;
    st.Station.DataPath = std::string(folder) + "/posdata/";
    st.Station.RootPath = folder;
    st.Station.MoneyFormat = moneyFormat;
    st.StationSettings.RetryCount = 3;
    return folder;
}

void BM_ReportWindow(benchmark::State& state) {
    OfficeState st;
    const char* folder = ScaleOffice(state, st, "$########0.00");
    if (!folder) return;
    st.Station.QuantityFormat = "########0.00 ";
    ui::ScriptedPrompts prompts(Abort);
    ui::ScopedPromptService scope(prompts);
    prn::Printer printer(prn::QtBackend::ForPdf(std::string(folder) + "/report.pdf"));
    const int which = static_cast<int>(state.range(0));
    std::vector<double> drawn, shown;
    long peakKb = 0;
    for (auto _ : state) {
        ResetPeak();
        const long idle = benchstore::ResidentKb();
        const auto t0 = std::chrono::steady_clock::now();
        std::unique_ptr<QDialog> window;
        if (which < 2) {
            st.FormArgs.ModeWord = static_cast<int16_t>(which);
            auto w = std::make_unique<mgntrpts>(st, printer);
            w->Form_Load();
            window = std::move(w);
        } else {
            st.FormArgs.ModeWord = office::ReportKind::Summary;
            auto w = std::make_unique<PageShow>(st, printer, office::ReportKind::Summary);
            w->Form_Load();
            window = std::move(w);
        }
        FirstPaint paint(*window);
        window->show();
        if (!ui::testing::FinishPreparing(*window)) {
            // More turns than a test gives: the work runs in slices of its own.
            while (ui::IsPreparing(*window)) QCoreApplication::processEvents();
        }
        shown.push_back(benchstore::MsSince(t0));
        drawn.push_back(paint.at ? std::chrono::duration<double, std::milli>(*paint.at - t0).count() : -1);
        peakKb = std::max(peakKb, benchstore::PeakResidentKb() - idle);
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::sort(drawn.begin(), drawn.end());
    state.counters["drawn_ms"] = drawn[drawn.size() / 2];
    benchstore::ReportMedian(state, shown);
    state.counters["peak_mb_over_idle"] = peakKb / 1024.0;
}
BENCHMARK(BM_ReportWindow)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);

class StatementScreen : public office::DocumentScreen {
public:
    std::string boxes[17];
    void SetPreview(const std::string&) override {}
    std::string BoxText(int i) const override { return boxes[i]; }
    void SetBoxText(int i, const std::string& text) override { boxes[i] = text; }
    void SetHeadingLabel(const std::string&) override {}
    void SetButtonsEnabled(bool, bool) override {}
    void LetEventsRun() override { QCoreApplication::processEvents(); }
    void CloseWindow() override {}
    void ShowCopiesFrame(bool) override {}
    std::string CopiesText() const override { return "1"; }
    void SetCopiesText(const std::string&) override {}
};

void BM_StatementsPdf(benchmark::State& state) {
    OfficeState st;
    const char* folder = ScaleOffice(state, st, "########0.00");
    if (!folder) return;
    const int n = static_cast<int>(state.range(0));
    const std::string pdf = std::string(folder) + "/statements.pdf";
    prn::Printer printer(prn::QtBackend::ForPdf(pdf));
    ui::ScriptedPrompts prompts(Abort);
    ui::ScopedPromptService scope(prompts);
    std::vector<double> ms;
    long peakKb = 0;
    for (auto _ : state) {
        prompts.ExpectBox("Print Job Completed. Press OK, to Exit.");
        StatementScreen screen;
        office::StatementDocument doc(st, screen, printer);
        ResetPeak();
        const long idle = benchstore::ResidentKb();
        const auto t0 = std::chrono::steady_clock::now();
        doc.Open({true, benchstore::Numbered("C", 0), benchstore::Numbered("C", static_cast<unsigned>(n - 1))});
        doc.Command2_Click(0);
        ms.push_back(benchstore::MsSince(t0));
        peakKb = std::max(peakKb, benchstore::PeakResidentKb() - idle);
        doc.Close();
        prompts.verify();
    }
    benchstore::ReportMedian(state, ms);
    const double perThousand = state.counters["median_ms"] * 1000.0 / n;
    state.counters["per_1000_ms"] = perThousand;
    state.counters["whole_store_s"] = perThousand * 500 / 1000.0;
    state.counters["peak_mb_over_idle"] = peakKb / 1024.0;
}
BENCHMARK(BM_StatementsPdf)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

POS_BENCHMARK_QT_MAIN()
