// The OK button of the tender window from the click to the next transaction, on a store in a temporary
// folder: a 5-line cash sale with change, checks, summary, recording (Idle, BeginTrans, every posting
// step, CommitTrans), the journal, the databases closed and the products opened again, Trecorded shown
// and closed, and the transaction cleared. The station's devices (drawer, printer, filing) are left out:
// they stand in for no work here. Both registers in one run (argument "build": 0 the touch register,
// 1 the keyboard register, whose OK first moves the focus through the comment and amount boxes).
// Goals: median under 100 ms, reported as the "median_ms" counter; the keyboard register within 10 % of
// the touch register.
// Run: QT_QPA_PLATFORM=offscreen build/bench/record_bench
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDialog>
#include <cstdio>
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

void BM_RecordCashSale5(benchmark::State& state) {
    const auto build = state.range(0) == 0 ? RegisterBuild::Touch : RegisterBuild::Keyboard;
    static ui::ScriptedPrompts prompts([](const std::string& m) {
        std::fprintf(stderr, "record_bench: %s\n", m.c_str());
        std::abort();
    });
    static ui::ScopedPromptService scope(prompts);
    static benchstore::DataFolderStore store("record_bench", Fill);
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
    std::vector<double> ms;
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
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        tender.command1_Click();
        ms.push_back(benchstore::MsSince(t0));
        if (st.TransHeader.LineCount != 0) {
            state.SkipWithError("the sale was not recorded");
            break;
        }
    }
    benchstore::ReportMedian(state, ms);
    state.SetLabel(build == RegisterBuild::Touch ? "tamber" : "Selvo");
}
BENCHMARK(BM_RecordCashSale5)->ArgName("build")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
