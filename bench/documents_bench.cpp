// The account documents on a store of 10,000 customers with 200,000 `receive` rows (20 a customer, 2,000 of
// them void pairs), in a temporary folder on the local disk:
//   BM_ARMaintenance: voided transactions removed, zero balances deleted and every row up to the middle
//     of the rows' two years folded into balance forwards, from the questions to "Completed." (goal: under
//     30 s); the store is laid again before each run.
//   BM_ARSummary: the A/R summary's preview by last name (goal: under 5 s).
//   BM_StatementNext: the statement window's Next, from one customer's statement to the next one's
//     (goal: under 200 ms).
// The median per call is reported as the "median_ms" counter.
// Run: build/bench/documents_bench
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/bench_store.h"
#include "bench/qt_main.h"
#include "office/documents/armaint.h"
#include "office/documents/arreports.h"
#include "office/documents/statement.h"
#include "platform/print/recording.h"
#include "platform/ui/prompt_script.h"

namespace {

using benchstore::Prepare;

constexpr int kCustomers = 10000;
constexpr int kRowsPerCustomer = 20;
// One pair for each customer whose index divides by 5: 10,000 / 5 = 2,000, so the limit is reached
// exactly at the last such customer.
constexpr int kVoidPairs = 2000;

std::string CustomerCode(int i) { return benchstore::Numbered("C", static_cast<unsigned>(i)); }

// Lays the customers and their account rows in one pass. Both statements are reused throughout and
// reset after each step, and the texts built in the loop are bound with SQLITE_TRANSIENT because
// they do not outlive it.
void Fill(sqlite3* h) {
    sqlite3_stmt* c = Prepare(h, "INSERT INTO customer (\"Customer Code\", \"Last Name\", \"First Name\", \"Company\") "
                                 "VALUES (?, ?, 'Pat', 'Company')");
    sqlite3_stmt* r = Prepare(h,
                              "INSERT INTO receive (\"Customer Code\", \"Transaction Date\", \"Charge\", \"Payment\", "
                              "\"Reference\", \"Transaction\") VALUES (?, ?, ?, ?, ?, ?)");
    int transaction = 0;
    int voids = 0;
    for (int i = 0; i < kCustomers; ++i) {
        const std::string code = CustomerCode(i);
        // 7919 shares no factor with 10,000, so each customer gets a different last name, in an
        // order unlike that of the codes: index 1 gets number 7919 and index 2 gets 5838.
        const std::string last = benchstore::Numbered("Name", static_cast<unsigned>((i * 7919) % kCustomers));
        sqlite3_bind_text(c, 1, code.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(c, 2, last.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(c);
        sqlite3_reset(c);
        for (int n = 0; n < kRowsPerCustomer; ++n) {
            char date[16];
            // Two years of rows, 2025-01-01 on.
            const int day = (i + n * 37) % 730;
            // The divisions keep the month within 1 to 12 and the day within 1 to 28, so the date
            // is valid in any month. Day 400 gives year 2026, month 1 + 35 / 31 = 2 and day 1 + 28
            // % 28 = 1, that is 2026-02-01.
            std::snprintf(date, sizeof date, "%04d-%02d-%02d", 2025 + day / 365, 1 + (day % 365) / 31, 1 + (day % 31) % 28);
            // A pair takes the customer's last two rows. The count rises at the second of them, so
            // the limit cannot cut a pair in half.
            const bool voidPair = voids < kVoidPairs && n >= kRowsPerCustomer - 2 && i % 5 == 0;
            // Of three rows in turn two are charges and the third a payment; the rows of a void
            // pair count as charges whatever their position.
            const bool charge = voidPair || n % 3 != 2;
            // Every fourth customer pays exactly what it was charged: a zero balance.
            const double amount = voidPair ? 19.95 : (i % 4 == 0 ? 10.0 : 1.0 + (n * 13 + i) % 500 / 4.0);
            // The second row of a pair repeats the number of the row before it, while other rows
            // take the next one. The shared number is what ties the two together.
            const std::string number = benchstore::ReceiptNumber(voidPair && n == kRowsPerCustomer - 1 ? transaction : ++transaction);
            sqlite3_bind_text(r, 1, code.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(r, 2, date, -1, SQLITE_TRANSIENT);
            // The voiding row carries the charge with its sign turned. For customer 5, row 18
            // charges 19.95 and row 19 charges -19.95 under the same number.
            if (voidPair && n == kRowsPerCustomer - 1) {
                sqlite3_bind_double(r, 3, -amount);
                sqlite3_bind_double(r, 4, 0);
                sqlite3_bind_text(r, 5, "Voided", -1, SQLITE_STATIC);
                ++voids;
            } else {
                // Where the index divides by 4, an ordinary row holds 10.00 as both charge and
                // payment. For other customers one of the two is 0: customer 1 is charged 1.25 on
                // row 0 and pays 7.75 on row 2.
                sqlite3_bind_double(r, 3, charge || i % 4 == 0 ? amount : 0);
                sqlite3_bind_double(r, 4, charge && i % 4 != 0 ? 0 : amount);
                sqlite3_bind_text(r, 5, "", -1, SQLITE_STATIC);
            }
            sqlite3_bind_text(r, 6, number.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(r);
            sqlite3_reset(r);
        }
    }
    sqlite3_finalize(c);
    sqlite3_finalize(r);
}

// Keeps an untouched copy of the filled database beside the working one. `store` must stay
// declared before `pristine`, whose path is built from it, and the copy is taken in the
// constructor body, when both exist.
struct DocumentsStore {
    benchstore::DataFolderStore store{"documents_bench", Fill};
    std::string pristine = store.dir + "/store.pristine";
    DocumentsStore() { std::filesystem::copy_file(store.data + "/store.db", pristine); }
};

// Filled once, on first use, and shared by the benchmarks below, so one that changes the database
// has to put it back.
DocumentsStore& Store() {
    static DocumentsStore s;
    return s;
}

// DataPath ends in a slash but the other two paths do not.
OfficeState StateOn(const DocumentsStore& s) {
    OfficeState st;
    st.Station.AppPath = s.store.dir + "/app";
    st.Station.DataPath = s.store.data + "/";
    st.Station.RootPath = s.store.dir + "/app";
    st.Station.MoneyFormat = "########0.00";
    st.StationSettings.RetryCount = 3;
    return st;
}

// The handler given to the scripted prompts: it prints the message and ends the process, so a run
// does not go on after a prompt failure.
void Abort(const std::string& m) {
    std::fprintf(stderr, "documents_bench: %s\n", m.c_str());
    std::abort();
}

// Stands in for the form, so the maintenance runs with no lists to release or bind and no events
// to handle.
class NoLists : public office::ARFormScreen {
public:
    void ReleaseLists() override {}
    void BindLists() override {}
    void LetEventsRun() override {}
};

// Keeps the preview and the box texts in memory, so that what the document writes to a box it can
// read back. Indexes are used unchecked and must lie within 0 to 16.
class NoDocumentScreen : public office::DocumentScreen {
public:
    std::string preview;
    std::string boxes[17];
    void SetPreview(const std::string& text) override { preview = text; }
    std::string BoxText(int i) const override { return boxes[i]; }
    void SetBoxText(int i, const std::string& text) override { boxes[i] = text; }
    void SetHeadingLabel(const std::string&) override {}
    void SetButtonsEnabled(bool, bool) override {}
    void LetEventsRun() override {}
    void CloseWindow() override {}
    void ShowCopiesFrame(bool) override {}
    std::string CopiesText() const override { return "1"; }
    void SetCopiesText(const std::string&) override {}
};

class NoReportScreen : public office::ReportScreen {
public:
    std::string preview;
    void Prepare(std::function<bool(const std::function<bool()>&)> tally, std::function<void()> show) override {
        // Runs the tally and then the display directly within the call, so both fall inside the
        // measured time. If the tally returns false, nothing is shown and the preview keeps its
        // former text.
        if (tally([] { return false; })) show();
    }
    void SetPreview(const std::string& text) override { preview = text; }
    void SetTitles(const std::string&, const std::string&) override {}
    void CheckSort(int) override {}
    void HideSortMenu() override {}
    void CloseWindow() override {}
};

void BM_ARMaintenance(benchmark::State& state) {
    DocumentsStore& s = Store();
    OfficeState st = StateOn(s);
    NoLists lists;
    ui::ScriptedPrompts prompts(Abort);
    ui::ScopedPromptService scope(prompts);
    office::MaintenanceChoice choice;
    choice.voids = choice.zeros = choice.balanceForward = true;
    // The rows start on 2025-01-01, so this date takes in the first year's rows and leaves those
    // of 2026 standing.
    choice.dateText = "12/31/2025";
    std::vector<double> ms;
    for (auto _ : state) {
        state.PauseTiming();
        // The previous run has removed the voids and folded the old rows, so the filled database
        // is put back, with the clock paused, to give each run the same work.
        std::filesystem::copy_file(s.pristine, s.store.data + "/store.db",
                                   std::filesystem::copy_options::overwrite_existing);
        // The answers are laid in the order the maintenance asks: No, then OK, then the closing
        // message.
        prompts.ExpectBox().answer(ui::vbNo);
        prompts.ExpectBox().answer(ui::vbOK);
        prompts.ExpectBox("Completed.");
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        const bool completed = office::RunARMaintenance(st, lists, choice);
        ms.push_back(benchstore::MsSince(t0));
        if (!completed) {
            state.SkipWithError("the maintenance did not complete");
            break;
        }
    }
    benchstore::ReportMedian(state, ms);
    // Placed after the loop, so it also runs when a failure breaks out. The summary and statement
    // benchmarks use the same store and need its full rows.
    std::filesystem::copy_file(s.pristine, s.store.data + "/store.db", std::filesystem::copy_options::overwrite_existing);
}
BENCHMARK(BM_ARMaintenance)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ARSummary(benchmark::State& state) {
    DocumentsStore& s = Store();
    OfficeState st = StateOn(s);
    ui::ScriptedPrompts prompts(Abort);
    ui::ScopedPromptService scope(prompts);
    prn::Printer printer(std::make_unique<prn::RecordingBackend>(std::make_shared<prn::Recording>()));
    NoReportScreen screen;
    office::PageShowReport report(st, screen, printer, office::ReportKind::Summary);
    benchstore::TimeEachCall(state, [&] { report.menusort_Click(0); });
    // Checks the text left by the last call, so that an almost empty preview does not pass for a
    // fast one.
    if (screen.preview.size() < 1000) state.SkipWithError("the summary listed nothing");
}
BENCHMARK(BM_ARSummary)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StatementNext(benchmark::State& state) {
    DocumentsStore& s = Store();
    OfficeState st = StateOn(s);
    ui::ScriptedPrompts prompts(Abort);
    ui::ScopedPromptService scope(prompts);
    prn::Printer printer(std::make_unique<prn::RecordingBackend>(std::make_shared<prn::Recording>()));
    NoDocumentScreen screen;
    office::StatementDocument doc(st, screen, printer);
    // Opening is left out of the timing. Starting at customer 5,000 leaves thousands of customers
    // ahead for the 50 steps.
    doc.Open({false, CustomerCode(kCustomers / 2), ""});
    // Each call goes on from the statement the one before it left open, so the samples cover
    // successive customers and not one statement repeated.
    benchstore::TimeEachCall(state, [&] { doc.Command1_Click(1); });
    if (screen.boxes[office::kSubjectBox].empty()) state.SkipWithError("no statement was shown");
    doc.Close();
}
BENCHMARK(BM_StatementNext)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

POS_BENCHMARK_QT_MAIN()
