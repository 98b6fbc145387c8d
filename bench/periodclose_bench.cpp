// The back office's period close on a store in a temporary folder on the local disk:
//   BM_MonthClose: "Archive as <month>" with 100,000 products, 10,000 customers and 50 employees carrying
//     month totals; from the first question to "Monthly Sales Totals Cleared." (one transaction: the
//     archive, the zeroing, the three clearings; goal: under 5 s).
//   BM_ClearReceipts: "Clear Past Receipts" of 1,000,000 receipts (a year of them) and the compaction,
//     while another process records a sale every 200 ms (a transaction over the sales table and the
//     receipts); total time, and the longest time one of those sales took from BeginTrans to its commit,
//     which is the longest the clearing kept the store from it (goal: under 200 ms).
//   BM_ZeroLifeTotals: "Zero Life Sales Totals" with 100,000 products and 10,000 customers carrying life
//     totals, or with POS_SCALE_STORE=DIR on a copy of the large store of bench/largestore.h in DIR (it
//     writes into it; the life totals are put back before each run): the time to its question
//     ("to_question_ms"), the whole item to "Life Sales Totals Cleared." and the most memory it took over
//     what the process held before ("peak_mb"; goal: within 150 MB).
// The median per call is reported as the "median_ms" counter.
// Run: build/bench/periodclose_bench
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "bench/bench_store.h"
#include "office/close/periodclose.h"
#include "office/close/utilities.h"
#include "office/core/state.h"
#include "platform/db/dao.h"
#include "platform/db/dbfiles.h"
#include "platform/runtime/errors.h"
#include "platform/ui/prompt_script.h"

namespace {

using benchstore::Exec;
using benchstore::Prepare;

constexpr int kProducts = 100000;
constexpr int kCustomers = 10000;
constexpr int kEmployees = 50;
constexpr int kReceipts = 1000000;

struct BenchScreen : office::OfficeScreen {
    void ShowSplash(bool) override {}
    void ShowClearingData(bool) override {}
    void SetCaption(const std::string&) override {}
    void ShowMain() override {}
    bool LogIn() override { return true; }
    void LetEventsRun() override {}
    std::optional<std::string> ChooseDatabase(const std::string&, const std::string&,
                                              const std::vector<std::string>&) override {
        return std::nullopt;
    }
    void ShowQwikProd() override {}
    bool OpenWindow(const std::string&) override { return false; }
};

void InsertNumbered(sqlite3* h, const char* sql, const char* prefix, int count) {
    sqlite3_stmt* p = Prepare(h, sql);
    for (int i = 0; i < count; ++i) {
        const std::string c = benchstore::Numbered(prefix, static_cast<unsigned>(i));
        sqlite3_bind_text(p, 1, c.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(p);
        sqlite3_reset(p);
    }
    sqlite3_finalize(p);
}

void FillTotals(sqlite3* h) {
    InsertNumbered(h,
                   "INSERT INTO product1 (\"Product Code\", \"Description One\", \"Day Sales\", \"Day Qty\", "
                   "\"Month Sales\", \"Month Qty\") VALUES (?, 'Product', 12.5, 3, 140, 20)",
                   "P", kProducts);
    InsertNumbered(h, "INSERT INTO customer (\"Customer Code\", \"Month to Date\") VALUES (?, 55)", "C", kCustomers);
    InsertNumbered(h, "INSERT INTO employee (\"Employee ID\", \"Day Com Products\", \"Month Com Products\") VALUES (?, 4, 40)",
                   "E", kEmployees);
}

OfficeState BenchState(const std::string& data, const std::string& root) {
    OfficeState st;
    st.Station.AppPath = root;
    st.Station.DataPath = data + "/";
    st.Station.RootPath = root;
    st.Station.MessageTitle = office::kMessageTitle;
    st.StationSettings.RetryCount = 3;
    return st;
}

// The script of every case; a box about to show with a read to run under it notes that moment first (the
// question is up from then, as the real box is while the read runs).
class Prompts : public ui::ScriptedPrompts {
public:
    Prompts()
        : ScriptedPrompts([](const std::string& m) {
              std::fprintf(stderr, "periodclose_bench: %s\n", m.c_str());
              std::abort();
          }) {}
    std::optional<std::chrono::steady_clock::time_point> workAt;

protected:
    void workUnderBox(ui::WorkUnderBox& work) override {
        workAt = std::chrono::steady_clock::now();
        ScriptedPrompts::workUnderBox(work);
    }
};

Prompts& BenchPrompts() {
    static Prompts prompts;
    return prompts;
}

const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};

void BM_MonthClose(benchmark::State& state) {
    static benchstore::DataFolderStore s("monthclose_bench", FillTotals);
    OfficeState st = BenchState(s.data, s.dir + "/app");
    BenchScreen screen;
    ui::ScopedPromptService scope(BenchPrompts());
    std::vector<double> ms;
    int16_t month = 0;
    for (auto _ : state) {
        state.PauseTiming();
        benchstore::FillStore(s.data + "/store.db", [](sqlite3* h) {
            Exec(h, "UPDATE sales SET \"Current\" = \"Record\" + 0.25");
            Exec(h, "UPDATE product1 SET \"Month Sales\" = 140, \"Month Qty\" = 20");
        });
        BenchPrompts()
            .ExpectBox("All month totals will be returned to zero.   Are you sure you want to close the month?")
            .answer(ui::vbYes);
        BenchPrompts().ExpectBox("Monthly Sales Totals Cleared.");
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        office::months_Click(st, screen, month);
        ms.push_back(benchstore::MsSince(t0));
        state.SetLabel(std::string("archived as ") + kMonths[month]);
        month = static_cast<int16_t>((month + 1) % 12);
    }
    BenchPrompts().verify();
    benchstore::ReportMedian(state, ms);
}
BENCHMARK(BM_MonthClose)->Unit(benchmark::kMillisecond)->Iterations(5);

void FillLifeTotals(sqlite3* h) {
    Exec(h, "UPDATE product1 SET \"Life Sales\" = 12.5 + rowid % 100, \"Life Qty\" = 1 + rowid % 7");
    Exec(h, "UPDATE customer SET \"Life Sales\" = 40 + rowid % 300");
}

void FillLife(sqlite3* h) {
    FillTotals(h);
    FillLifeTotals(h);
}

void BM_ZeroLifeTotals(benchmark::State& state) {
    std::string data, root;
    if (const char* copied = std::getenv("POS_SCALE_STORE")) {
        store::RegisterWithLayer();
        data = std::string(copied) + "/posdata";
        root = copied;
    } else {
        static benchstore::DataFolderStore own("zerolife_bench", FillLife);
        data = own.data;
        root = own.dir + "/app";
    }
    OfficeState st = BenchState(data, root);
    BenchScreen screen;
    ui::ScopedPromptService scope(BenchPrompts());
    std::vector<double> ms, toQuestion, peak;
    for (auto _ : state) {
        state.PauseTiming();
        benchstore::FillStore(data + "/store.db", FillLifeTotals);
        std::chrono::steady_clock::time_point t0;
        BenchPrompts()
            .ExpectBox("All life sales totals will be returned to zero.   Are you sure?")
            .answer(ui::vbYes)
            .meanwhile([&] {
                const auto at = BenchPrompts().workAt.value_or(std::chrono::steady_clock::now());
                toQuestion.push_back(std::chrono::duration<double, std::milli>(at - t0).count());
            });
        BenchPrompts().ExpectBox("Life Sales Totals Cleared.");
        std::ofstream("/proc/self/clear_refs") << "5";  // the high-water mark from here
        const long before = benchstore::ResidentKb();
        state.ResumeTiming();
        BenchPrompts().workAt.reset();
        t0 = std::chrono::steady_clock::now();
        office::utilarray_Click(st, screen, 3);
        ms.push_back(benchstore::MsSince(t0));
        peak.push_back((benchstore::PeakResidentKb() - before) / 1024.0);
    }
    BenchPrompts().verify();
    benchstore::ReportMedian(state, ms);
    std::sort(toQuestion.begin(), toQuestion.end());
    std::sort(peak.begin(), peak.end());
    if (!toQuestion.empty()) state.counters["to_question_ms"] = toQuestion[toQuestion.size() / 2];
    if (!peak.empty()) state.counters["peak_mb"] = peak.back();
}
BENCHMARK(BM_ZeroLifeTotals)->Unit(benchmark::kMillisecond)->Iterations(3);

// A year of receipts, about 2,740 a day, each of five short lines, up to the day before the cut-off.
void FillReceipts(sqlite3* h) {
    sqlite3_stmt* r = Prepare(h, "INSERT INTO \"Receipt\" (\"Transaction\", \"Date\", \"Receipt\") VALUES (?, ?, ?)");
    const std::string text = benchstore::ReceiptOf("000000", 5);
    for (int i = 0; i < kReceipts; ++i) {
        const std::string number = benchstore::Numbered("R", static_cast<unsigned>(i));
        char day[16];
        const int d = i * 365 / kReceipts;  // 0 to 364: 2025-01-01 on
        const int month = d / 31 + 1, dom = d % 31 + 1;
        std::snprintf(day, sizeof day, "2025-%02d-%02d", std::min(month, 12), std::min(dom, 28));
        sqlite3_bind_text(r, 1, number.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(r, 2, day, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(r, 3, text.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(r);
        sqlite3_reset(r);
    }
    sqlite3_finalize(r);
}

// The other station: a sale every 200 ms until the stop file appears; then its count, failures and the
// longest sale in milliseconds on one line of the result file.
int Recorder(const std::string& data, const std::string& stopFile, const std::string& resultFile) {
    store::RegisterWithLayer();
    db::Workspace ws = db::DBEngine::Workspaces(0);
    db::Database sales = ws.OpenDatabase(data + "/Sales.mdb");
    db::Database receipts = ws.OpenDatabase(data + "/Receipt.mdb");
    int recorded = 0, failed = 0;
    double longest = 0;
    while (!std::filesystem::exists(stopFile)) {
        const auto t0 = std::chrono::steady_clock::now();
        try {
            ws.BeginTrans();
            sales.Execute("UPDATE [sales] SET [Current] = [Current] + 1 WHERE [Record] = 13", db::dbFailOnError);
            receipts.Execute("INSERT INTO [Receipt] ([Transaction], [Date], [Receipt]) VALUES (?, Date(), 'sale')",
                             {db::Variant("S" + std::to_string(recorded))}, db::dbFailOnError);
            ws.CommitTrans();
            ++recorded;
        } catch (const rt::RuntimeError&) {
            if (ws.InTransaction()) ws.Rollback();
            ++failed;
        }
        longest = std::max(longest, benchstore::MsSince(t0));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    sales.Close();
    receipts.Close();
    std::ofstream(resultFile) << recorded << " " << failed << " " << longest << "\n";
    return 0;
}

std::string gProgram;

void BM_ClearReceipts(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        benchstore::DataFolderStore s("clearreceipts_bench", FillReceipts);
        OfficeState st = BenchState(s.data, s.dir + "/app");
        BenchScreen screen;
        ui::ScopedPromptService scope(BenchPrompts());
        const std::string stop = s.dir + "/stop", result = s.dir + "/result";
        // The sizes in the prompt, measured before the other station starts: reading them walks the store.
        const auto sized = std::chrono::steady_clock::now();
        const std::string receiptSize = std::to_string(db::FileLength(s.data + "/Receipt.mdb"));
        const std::string logSize = std::to_string(db::FileLength(s.data + "/TACTION.mdb"));
        state.counters["size_read_ms"] = benchstore::MsSince(sized);
        BenchPrompts()
            .ExpectInput("CLEAR PAST RECEIPTS\n\r\rRECEIPT.MDB = " + receiptSize + " bytes.\n\rTACTION.MDB = " + logSize +
                         " bytes.\r\rClear all receipts dated on or before (mm/dd/yyyy):")
            .answer("12/31/2025");
        BenchPrompts().ExpectBox().answer(ui::vbOK);
        BenchPrompts().ExpectBox("Receipts Cleared.");
        const pid_t child = ::fork();
        if (child == 0) {
            ::execl(gProgram.c_str(), gProgram.c_str(), "--recorder", s.data.c_str(), stop.c_str(), result.c_str(),
                    static_cast<char*>(nullptr));
            std::_Exit(127);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the other station has started
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        office::utilarray_Click(st, screen, 4);
        const double total = benchstore::MsSince(t0);
        state.PauseTiming();
        std::ofstream(stop) << "stop\n";
        int status = 0;
        ::waitpid(child, &status, 0);
        int recorded = 0, failed = 0;
        double longest = 0;
        std::ifstream(result) >> recorded >> failed >> longest;
        state.counters["total_ms"] = total;
        state.counters["longest_sale_ms"] = longest;
        state.counters["sales_recorded"] = recorded;
        state.counters["sales_failed"] = failed;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ClearReceipts)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--recorder") return Recorder(argv[2], argv[3], argv[4]);
    gProgram = std::filesystem::read_symlink("/proc/self/exe").string();
    store::RegisterWithLayer();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
