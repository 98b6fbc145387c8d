// Posting whole transactions, on a store in a temporary folder on the local disk:
//   BM_PostSale250: a 250-line sale in a 200,000-product store, posted as the OK button posts it (Idle,
//     BeginTrans, every step, CommitTrans): every line with history, a serial number, a tax-exempt row
//     and commission; 20 of the lines kits of 16 components (goal: median under 500 ms).
//   BM_VoidSale5: the void of a 5-line sale with 3 serial-numbered lines against 200,000 serialno rows,
//     its database part from BeginTrans to the commit (goal: under 50 ms). Each iteration first posts
//     the sale it voids, untimed.
// The median per call is reported as the "median_ms" counter.
// Run: build/bench/posting_bench
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_store.h"
#include "platform/db/dao.h"
#include "platform/ui/prompt_script.h"
#include "register/core/numbering.h"
#include "register/core/opendb.h"
#include "register/core/state.h"
#include "register/tender/recordsale.h"

namespace {

using benchstore::Exec;
using benchstore::Prepare;
using benchstore::ProductCode;

constexpr int kProducts = 200000;
constexpr int kKits = 20;
constexpr int kSerialRows = 200000;

void Fill(sqlite3* h) {
    sqlite3_stmt* p1 = Prepare(h,
                               "INSERT INTO product1 (\"Product Code\", \"Description One\", \"Sales Unit\", "
                               "\"Standard Price\", \"Inventory Qty\", \"Tax Code\", \"Type Code\", "
                               "\"Commission Code\", \"Kitted/Carry Along\") VALUES (?, 'Product', 'EA', ?, 1000, 8, 0, 1, ?)");
    for (int i = 0; i < kProducts; ++i) {
        const std::string c = ProductCode(i);
        sqlite3_bind_text(p1, 1, c.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(p1, 2, 1 + (i % 5000) / 100.0);
        sqlite3_bind_text(p1, 3, i < kKits ? "K" : "", -1, SQLITE_STATIC);
        sqlite3_step(p1);
        sqlite3_reset(p1);
    }
    sqlite3_finalize(p1);
    // Kits P0000000 to P0000019, each of 16 components further down the table.
    benchstore::AddKits(h, kKits, 0);
    sqlite3_stmt* s = Prepare(h,
                              "INSERT INTO serialno (\"Serial Number\", \"Product Code\", \"Quantity\", \"Total\", "
                              "\"Transaction\") VALUES (?, 'P0100000', 1, 1, ?)");
    for (int i = 0; i < kSerialRows; ++i) {
        const std::string sn = benchstore::Numbered("S", static_cast<unsigned>(i));
        char number[8];
        std::snprintf(number, sizeof number, "%06d", i % 900000);
        sqlite3_bind_text(s, 1, sn.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 2, number, -1, SQLITE_TRANSIENT);
        sqlite3_step(s);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    Exec(h, "INSERT INTO customer (\"Customer Code\", \"Last Name\") VALUES ('C1', 'Buyer')");
    Exec(h, "INSERT INTO employee (\"Employee ID\") VALUES ('CASH')");
}

benchstore::DataFolderStore& TheStore() {
    static benchstore::DataFolderStore s("posting_bench", Fill);
    return s;
}

// A box would wait for a person: the run ends instead.
ui::ScriptedPrompts& NoBoxes() {
    static ui::ScriptedPrompts prompts([](const std::string& m) {
        std::fprintf(stderr, "posting_bench: %s\n", m.c_str());
        std::abort();
    });
    static ui::ScopedPromptService scope(prompts);
    return prompts;
}

void Station(RegisterState& st) {
    benchstore::DataFolderStore& s = TheStore();
    st.Station.AppPath = s.dir + "/app";
    st.Station.DataPath = s.data + "/";
    st.Station.ComputerName = "BENCH";
    st.StationSettings.RetryCount = 3;
    st.Cashier.EmployeeId = "CASH";
    st.Settings.Cells[SysDefCell::RecordCustomerHistory] = 1;
    st.CurrentCustomer.CustomerCode = "C1";
    st.CurrentCustomer.Identified = -1;
    st.TransHeader.CommissionId = "CASH";
}

void Line(RegisterState& st, int i, const std::string& code, bool serial) {
    st.SaleLine.ProductCode[i] = code;
    st.SaleLine.DescriptionOne[i] = "Product";
    st.SaleLine.TypeCode[i] = LineType::Product;
    st.SaleLine.Quantity[i] = Money::fromWhole(1);
    st.SaleLine.Price[i] = *Money::parse("2.50");
    st.SaleLine.TaxCode[i] = TaxCode::Exempt;
    st.SaleLine.LineFlags[i] = serial ? LineFlag::SerialNumber : int16_t{0};
    st.SaleLine.SerialNumber[i] = serial ? "SN" + std::to_string(i) : "";
}

void BM_PostSale250(benchmark::State& state) {
    NoBoxes();
    RegisterState st;
    Station(st);
    if (!OpenDb(st, DbNumber::Products)) {
        state.SkipWithError("products did not open");
        return;
    }
    st.TransHeader.LineCount = 250;
    for (int i = 1; i <= 250; ++i)
        Line(st, i, i <= kKits ? ProductCode(i - 1) : ProductCode(5000 + i * 97), true);
    st.TransTotals.SaleTotal = *Money::parse("625.00");
    st.TenderState.Amount[TenderSlot::Cash] = *Money::parse("625.00");
    int number = 0;
    std::vector<double> ms;
    for (auto _ : state) {
        st.Numbering.NumberText = TransNumber(1 + number / 1000, number % 1000);
        ++number;
        PostingRun run;
        st.DialogExchange.PostFailed = 0;
        const auto t0 = std::chrono::steady_clock::now();
        const bool posted = PostRecording(st, run);
        ms.push_back(benchstore::MsSince(t0));
        if (!posted) {
            state.SkipWithError("the sale was not recorded");
            break;
        }
    }
    benchstore::ReportMedian(state, ms);
    st.DbHandles = DbHandlesRecord{};
}
BENCHMARK(BM_PostSale250)->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_VoidSale5(benchmark::State& state) {
    NoBoxes();
    RegisterState st;
    Station(st);
    if (!OpenDb(st, DbNumber::Products)) {
        state.SkipWithError("products did not open");
        return;
    }
    st.TransHeader.LineCount = 5;
    for (int i = 1; i <= 5; ++i) Line(st, i, ProductCode(20000 + i), i <= 3);
    st.TransTotals.SaleTotal = *Money::parse("12.50");
    st.TenderState.Amount[TenderSlot::Cash] = *Money::parse("12.50");
    int sequence = 0;
    std::vector<double> ms;
    for (auto _ : state) {
        // The sale to void, posted untimed under a number of block 950.
        st.TransHeader.VoidMode = 0;
        st.Numbering.NumberText = TransNumber(950, sequence);
        PostingRun sale;
        st.DialogExchange.PostFailed = 0;
        if (!PostRecording(st, sale)) {
            state.SkipWithError("the sale was not recorded");
            break;
        }
        st.TransHeader.VoidMode = 1;
        st.Numbering.PastBlock = 950;
        st.Numbering.PastSequence = static_cast<int16_t>(sequence);
        st.Numbering.NumberText = TransNumber(951, sequence);
        ++sequence;
        PostingRun run;
        const auto t0 = std::chrono::steady_clock::now();
        const bool ok = suite::RunTransaction(
                            RecordingForm(st, suite::box::kFailure, false), run.notes,
                            [&] { return PrepareRecording(st); },
                            [&] {
                                controlreturning(st, run);
                                return st.DialogExchange.PostFailed == 0;
                            },
                            [&] { RollbackRecording(st); }) == suite::TransactionOutcome::Succeeded;
        ms.push_back(benchstore::MsSince(t0));
        if (!ok) {
            state.SkipWithError("the void was not recorded");
            break;
        }
    }
    benchstore::ReportMedian(state, ms);
    st.DbHandles = DbHandlesRecord{};
}
BENCHMARK(BM_VoidSale5)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

BENCHMARK_MAIN();
