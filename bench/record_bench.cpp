// The OK button of the tender window from the click to the next transaction, on a store in a temporary
// folder: a 5-line cash sale with change, checks, summary, recording (Idle, BeginTrans, every posting
// step, CommitTrans), the journal, the databases closed and the products opened again, Trecorded shown
// and closed, and the transaction cleared. The station's devices (drawer, printer, filing) are left out:
// they stand in for no work here. Both registers in one run (argument "build": 0 the touch register,
// 1 the keyboard register, whose OK first moves the focus through the comment and amount boxes).
// Goals: median under 100 ms, reported as the "median_ms" counter; the keyboard register within 10 % of
// the touch register; each register's CPU per sale within 3 times the bare baseline's of the same run.
// The CPU of each sale is the process's (every thread), its median the "cpu_ms" counter.
// BM_BareSale5, run last, is that baseline: a program on SQLite alone, its connection and statements
// kept, writing in one transaction the rows the recording writes (per line the product's statistics and
// stock, a tax row; the sales totals the sale changes, the transaction log row, the drawer row) with the same syncs
// (the store's commit, the number file, the journal's note written into its kept file). Its "touch_ratio"
// and "keyboard_ratio" counters are the registers' medians over its own, "touch_cpu_ratio" and
// "keyboard_cpu_ratio" their CPU medians over its own.
// Run: QT_QPA_PLATFORM=offscreen build/bench/record_bench
// Instructions per sale: valgrind --tool=callgrind with --toggle-collect='Tender::command1_Click()' and
// --benchmark_filter=build:0, or --toggle-collect='*::BareSale(*' and --benchmark_filter=Bare; each divided by 30.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <ctime>
#include <cstdio>
#include <map>
#include <utility>
#include <string>

#include "bench/bench_store.h"
#include "bench/register_bench.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompt_script.h"
#include "register/core/numbering.h"
#include "register/core/opendb.h"
#include "register/tender/tender.h"

namespace {

using benchstore::Exec;

void Fill(sqlite3* h) {
    sqlite3_stmt* p = benchstore::Prepare(h, "INSERT INTO product1 (\"Product Code\") VALUES (?)");
    for (int i = 0; i < 5; ++i) {
        const std::string code = "B" + std::to_string(i);
        sqlite3_bind_text(p, 1, code.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(p);
        sqlite3_reset(p);
    }
    sqlite3_finalize(p);
    Exec(h, "INSERT INTO employee (\"Employee ID\") VALUES ('CASH')");
}

// The sales window's part in OK: clearing the lines and the boxes; every other call ends the run.
class ClearingScreen : public benchregister::TotalsScreen {
public:
    void ClearLines(int) override {}
    void HideProductInformation() override {}
    void SetMousePointer(int) override {}
    void greykeys(int) override {}
    void updatetransbox() override {}
    void updateproductbox() override {}
    void FocusEntryBox() override {}
    void ClearEntryBox() override {}
    void ShowOnPole(int, Money) override {}
    void DoEvents() override {}
};

// The station's devices do nothing; the boxes they would show are not part of the measure.
class QuietTender : public Tender {
public:
    using Tender::Tender;

protected:
    void openDrawer() override {}
    void printReceipt(int) override {}
    void fileReceipt(int, bool) override {}
    void reversePaper() override {}
};

// Trecorded closes as soon as it shows, as the cashier's next key closes it.
class CloseAtOnce : public ui::ModalDriver {
public:
    void opened(QDialog& d) override { d.accept(); }
};

// Both registers and the baseline write to the one store.
benchstore::DataFolderStore& Store() {
    static benchstore::DataFolderStore store("record_bench", Fill);
    return store;
}

std::map<int, double> gMedians, gCpuMedians;  // by build: the registers' medians, for the baseline's ratios

// The CPU time the process (all its threads) has used, in milliseconds.
double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The median of the CPU times as the "cpu_ms" counter.
double ReportCpuMedian(benchmark::State& state, std::vector<double>& cpu) {
    std::sort(cpu.begin(), cpu.end());
    if (cpu.empty()) return 0;
    state.counters["cpu_ms"] = cpu[cpu.size() / 2];
    return cpu[cpu.size() / 2];
}

void BM_RecordCashSale5(benchmark::State& state) {
    const auto build = state.range(0) == 0 ? RegisterBuild::Touch : RegisterBuild::Keyboard;
    static ui::ScriptedPrompts prompts([](const std::string& m) {
        std::fprintf(stderr, "record_bench: %s\n", m.c_str());
        std::abort();
    });
    static ui::ScopedPromptService scope(prompts);
    benchstore::DataFolderStore& store = Store();
    CloseAtOnce driver;
    ui::ScopedModalDriver modal(driver);
    RegisterState st;
    SetRegisterBuild(st, build);
    st.Station.AppPath = store.dir + "/app";
    st.Station.DataPath = store.data + "/";
    st.Station.ComputerName = "BENCH";
    st.Station.MoneyFormat = "$########0.00";
    st.StationSettings.RetryCount = 3;
    st.Cashier.EmployeeId = "CASH";
    if (!OpenDb(st, DbNumber::Products)) {
        state.SkipWithError("products did not open");
        return;
    }
    ClearingScreen screen;
    StationDevices devices;
    QuietTender tender(st, screen, devices);
    static int number = 0;  // both runs write to the one store: each transaction a number of its own
    std::vector<double> ms, cpu;
    for (auto _ : state) {
        state.PauseTiming();
        st.TransHeader.LineCount = 5;
        for (int i = 1; i <= 5; ++i) {
            const auto k = static_cast<size_t>(i);
            st.SaleLine.ProductCode[k] = "B" + std::to_string(i - 1);
            st.SaleLine.DescriptionOne[k] = "Product";
            st.SaleLine.Quantity[k] = Money::fromWhole(1);
            st.SaleLine.Price[k] = *Money::parse("2.50");
            st.SaleLine.TaxCode[k] = TaxCode::Exempt;
        }
        st.TransTotals.SaleTotal = *Money::parse("12.50");
        st.Numbering.Block = static_cast<int16_t>(1 + number / 1000);
        st.Numbering.Sequence = static_cast<int16_t>(number % 1000);
        st.Numbering.NumberText = TransNumber(st.Numbering.Block, st.Numbering.Sequence);
        ++number;
        // Shown active with the focus in the cash box, as the total key leaves it: the keyboard register
        // takes the typed amount as its box is left.
        if (!ui::ShowActive(tender)) {
            state.SkipWithError("the tender window did not become active");
            break;
        }
        tender.Text1[0]->setText("20.00");
        // The window as the cashier sees it: painted once shown and typed into, before OK is pressed.
        ui::DoEvents();
        state.ResumeTiming();
        const double c0 = ProcessCpuMs();
        const auto t0 = std::chrono::steady_clock::now();
        tender.command1_Click();
        ms.push_back(benchstore::MsSince(t0));
        cpu.push_back(ProcessCpuMs() - c0);
        if (st.TransHeader.LineCount != 0) {
            state.SkipWithError("the sale was not recorded");
            break;
        }
    }
    benchstore::ReportMedian(state, ms);
    gMedians[static_cast<int>(state.range(0))] = state.counters["median_ms"];
    gCpuMedians[static_cast<int>(state.range(0))] = ReportCpuMedian(state, cpu);
    state.SetLabel(build == RegisterBuild::Touch ? "tamber" : "Selvo");
}
BENCHMARK(BM_RecordCashSale5)->ArgName("build")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(30);

// Writes `bytes` at the start of a file and syncs it: the number file, and the journal's note, which is
// written into its kept file (emptied after the commit) as the journal lays it.
void WriteSynced(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0 || ::pwrite(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()) || ::fsync(fd) != 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
    ::close(fd);
}

// The sales rows (by "Record") a 5-line cash sale of 12.50 changes, and by how much: the cash in the
// day's, month's and year's tenders, and in each of those blocks the count of transactions and the
// product sales. The recording writes no other row.
constexpr std::pair<int, double> kSaleTotals[] = {
    {1, 12.5}, {13, 12.5}, {25, 12.5}, {50, 1}, {54, 12.5}, {75, 1}, {79, 12.5}, {100, 1}, {104, 12.5},
};

// The statements of the baseline, prepared once.
struct BareStatements {
    sqlite3* h = nullptr;
    sqlite3_stmt* sold = nullptr;
    sqlite3_stmt* stock = nullptr;
    sqlite3_stmt* taxRow = nullptr;
    sqlite3_stmt* totals = nullptr;
    sqlite3_stmt* log = nullptr;
    sqlite3_stmt* drawer = nullptr;
};

void Run(sqlite3_stmt* st) {
    if (sqlite3_step(st) != SQLITE_DONE) {
        std::fprintf(stderr, "record_bench: %s\n", sqlite3_sql(st));
        std::exit(1);
    }
    sqlite3_reset(st);
}

// One sale of the baseline, from its number file to its note emptied: a function of its own, so that a
// profiler can count it apart (callgrind's --toggle-collect='*::BareSale(*').
[[gnu::noinline]] void BareSale(const BareStatements& s, const std::string& trans, const std::string& numberFile,
                                const std::string& noteFile) {
    WriteSynced(numberFile, trans);
    WriteSynced(noteFile, "T" + trans + "\r\n");
    Exec(s.h, "BEGIN IMMEDIATE");
    for (int i = 0; i < 5; ++i) {
        const std::string code = "B" + std::to_string(i);
        sqlite3_bind_text(s.sold, 1, "2026-12-14", -1, SQLITE_STATIC);
        sqlite3_bind_text(s.sold, 2, trans.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s.sold, 3, code.c_str(), -1, SQLITE_TRANSIENT);
        Run(s.sold);
        sqlite3_bind_text(s.stock, 1, code.c_str(), -1, SQLITE_TRANSIENT);
        Run(s.stock);
        sqlite3_bind_text(s.taxRow, 1, code.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s.taxRow, 2, "2026-12-14", -1, SQLITE_STATIC);
        sqlite3_bind_text(s.taxRow, 3, trans.c_str(), -1, SQLITE_TRANSIENT);
        Run(s.taxRow);
    }
    for (const auto& [row, amount] : kSaleTotals) {
        sqlite3_bind_double(s.totals, 1, amount);
        sqlite3_bind_int(s.totals, 2, row);
        Run(s.totals);
    }
    sqlite3_bind_text(s.log, 1, trans.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s.log, 2, "2026-12-14", -1, SQLITE_STATIC);
    Run(s.log);
    Run(s.drawer);
    Exec(s.h, "COMMIT");
    if (::truncate(noteFile.c_str(), 0) != 0) std::perror(noteFile.c_str());
}

void BM_BareSale5(benchmark::State& state) {
    benchstore::DataFolderStore& store = Store();
    BareStatements s;
    sqlite3*& h = s.h;
    sqlite3_open_v2((store.data + "/store.db").c_str(), &h, SQLITE_OPEN_READWRITE, nullptr);
    db::PrepareConnection(h);
    Exec(h, "PRAGMA journal_mode=DELETE");
    Exec(h, "PRAGMA synchronous=FULL");
    s.sold = benchstore::Prepare(
        h, "UPDATE product1 SET \"Date of Last Sale\" = ?1, \"Last Transaction\" = ?2, \"Day Qty\" = \"Day Qty\" + 1, "
           "\"Month Qty\" = \"Month Qty\" + 1, \"Year Qty\" = \"Year Qty\" + 1, \"Life Qty\" = \"Life Qty\" + 1, "
           "\"Day Sales\" = \"Day Sales\" + 2.5, \"Month Sales\" = \"Month Sales\" + 2.5, "
           "\"Year Sales\" = \"Year Sales\" + 2.5, \"Life Sales\" = \"Life Sales\" + 2.5 WHERE \"Product Code\" = ?3");
    s.stock = benchstore::Prepare(
        h, "UPDATE product1 SET \"Inventory Qty\" = \"Inventory Qty\" - 1 WHERE \"Product Code\" = ?1");
    s.taxRow = benchstore::Prepare(
        h, "INSERT INTO taxexempt (\"Customer Code\", \"Last Name\", \"First Name\", \"Tax Number\", \"Product Code\", "
           "\"Description\", \"Quantity\", \"Amount\", \"Transaction Date\", \"Transaction Number\", \"Tax Code\") "
           "VALUES ('', '', '', '', ?1, 'Product', 1, 2.5, ?2, ?3, 'TE')");
    s.totals = benchstore::Prepare(h, "UPDATE sales SET \"Current\" = \"Current\" + ?1 WHERE \"Record\" = ?2");
    s.log = benchstore::Prepare(
        h, "INSERT INTO \"Transaction Log\" (\"Transaction Number\", \"Transaction Date\", \"Transaction Time\", "
           "\"Transaction Total\", \"Sales Total\", \"Product Sales\", \"Customer Code\", \"Cashier ID\", "
           "\"Computer Name\") VALUES (?1, ?2, '13:40:30', 12.5, 12.5, 12.5, '', 'CASH', 'BENCH')");
    s.drawer =
        benchstore::Prepare(h, "UPDATE Drawers SET \"Cash\" = \"Cash\" + 12.5 WHERE \"Computer Name\" = 'BENCH'");
    const std::string numberFile = store.data + "/BARE.TVY", noteFile = store.data + "/BARE-NOTE.TVY";
    int number = 900000;
    std::vector<double> ms, cpu;
    for (auto _ : state) {
        const std::string trans = benchstore::ReceiptNumber(number++);
        const double c0 = ProcessCpuMs();
        const auto t0 = std::chrono::steady_clock::now();
        BareSale(s, trans, numberFile, noteFile);
        ms.push_back(benchstore::MsSince(t0));
        cpu.push_back(ProcessCpuMs() - c0);
    }
    for (sqlite3_stmt* st : {s.sold, s.stock, s.taxRow, s.totals, s.log, s.drawer}) sqlite3_finalize(st);
    sqlite3_close(h);
    benchstore::ReportMedian(state, ms);
    const double bare = state.counters["median_ms"];
    if (bare > 0 && gMedians.count(0)) state.counters["touch_ratio"] = gMedians[0] / bare;
    if (bare > 0 && gMedians.count(1)) state.counters["keyboard_ratio"] = gMedians[1] / bare;
    const double bareCpu = ReportCpuMedian(state, cpu);
    if (bareCpu > 0 && gCpuMedians.count(0)) state.counters["touch_cpu_ratio"] = gCpuMedians[0] / bareCpu;
    if (bareCpu > 0 && gCpuMedians.count(1)) state.counters["keyboard_cpu_ratio"] = gCpuMedians[1] / bareCpu;
}
// Registered after the registers' runs, so that it reports their ratios.
BENCHMARK(BM_BareSale5)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
