// Both registers at a large store: the sample store with 1,000,000 products more, 500,000 customers,
// 100,000 layaways and 100,000 rentals, a year of 2,000,000 transactions in the log (the last day's 20,000
// at one station, with their lines: benchregister::AddDayOfSales), laid once in a folder under the temporary folder (set TMPDIR to a
// folder on disk: the store takes about 1 GB). POS_SCALE_FACTOR=f lays each count times f for a quick run.
// Each window is timed from the call that opens it to its first rows drawn (goal: under 300 ms), for the
// touch register (build 0, `tamber`) and the keyboard register (build 1, `Selvo`):
//   BM_SignOn/<build>: the register started (its start-up, the sign-on window answered with the sample
//     cashier), until the sales window is drawn.
//   BM_FirstSale/<build>: in a signed-on register, a code entered until its line is drawn (the counter
//     "scan_ms"), then F8, the tender window answered with cash and its OK, until the next transaction
//     stands (the counter "tender_ms"); each iteration is a sale of its own, the first one after the
//     sign-on is the counter "first_ms".
//   BM_CustomerLookUp/<build>/<search>: the customer look-up list opened on 500,000 customers by last
//     name, with no search text (0), "SMI" (1), and by company with "SMI" (2), until its first rows show
//     (on a copy of the large store, the beginnings of a last name and a company it holds).
//   BM_AccountWindow/<build>/<view>: the layaway window of a customer with five layaways (view 0), the
//     rented list of a customer with five rentals (view 3) and the rented list of every rental sorted by
//     description (view 4), until its first rows show.
//   BM_VoidLookUps: the look-ups by number a void of a past transaction makes in the transaction log
//     (whether the sale was returned, as the void takes it over; whether it was voided or returned
//     meanwhile, as the void is recorded), for a number of the busy day.
// Each case reports its median as the "median_ms" counter.
// Run: TMPDIR=/some/disk/folder build/bench/register_scale_bench, or on a copy of the large store of
// bench/largestore.h: POS_SCALE_STORE=/folder/of/the/copy build/bench/register_scale_bench. With
// POS_SCALE_ADD_INDEXES=1 that copy first gets the indexes its layout lacks, as the back office's start
// makes them (store::add_missing_indexes; the time it took is printed).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_store.h"
#include "bench/largestore.h"
#include "bench/qt_main.h"
#include "bench/register_bench.h"
#include "platform/print/recording.h"
#include "platform/runtime/dates.h"
#include "platform/ui/boundlist.h"
#include "platform/ui/geometry.h"
#include "platform/ui/keys.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompt_script.h"
#include "register/accounts/layaway.h"
#include "register/accounts/lookup.h"
#include "register/core/signon.h"
#include "register/core/state.h"
#include "register/sales/cr.h"
#include "register/tender/tender.h"
#include "register/tender/translog.h"
#include "store/maker.h"

namespace {

using benchstore::Numbered;
using benchstore::Prepare;

// The counts of the store, times POS_SCALE_FACTOR when it is set.
int Count(int full) {
    static const double factor = [] {
        const char* f = std::getenv("POS_SCALE_FACTOR");
        return f ? std::atof(f) : 1.0;
    }();
    return std::max(1, static_cast<int>(full * factor));
}
const int kProducts = Count(1000000);
const int kCustomers = Count(500000);
const int kLayaways = Count(100000);
const int kRentals = Count(100000);
const int kTransactions = Count(2000000);
const int kDayTransactions = Count(20000);

const char* const kNames[] = {"Smith", "Baker", "Jones", "Miller", "Brown", "Davis", "Wilson", "Moore",
                              "Taylor", "Anderson", "Thomas", "Jackson", "White", "Harris", "Martin", "Smithers"};

void Step(sqlite3_stmt* s) {
    if (sqlite3_step(s) != SQLITE_DONE) {
        std::fprintf(stderr, "register_scale_bench: %s\n", sqlite3_sql(s));
        std::exit(1);
    }
    sqlite3_reset(s);
}

void Text(sqlite3_stmt* s, int at, const std::string& v) { sqlite3_bind_text(s, at, v.c_str(), -1, SQLITE_TRANSIENT); }

// Products P0000000 on, priced 1.00 to 50.99, ten of each on hand.
void AddProducts(sqlite3* h) {
    sqlite3_stmt* p = Prepare(h,
                              "INSERT INTO product1 (\"Product Code\", \"SKU\", \"Description One\", \"Description Two\", "
                              "\"Sales Unit\", \"Standard Price\", \"Current Cost\", \"Standard Sales Qty\", "
                              "\"Inventory Qty\", \"Tax Code\", \"Type Code\") "
                              "VALUES (?, ?, ?, 'More', 'EA', ?, ?, 1, 10, 1, 0)");
    for (int i = 0; i < kProducts; ++i) {
        const std::string c = benchstore::ProductCode(i);
        Text(p, 1, c);
        Text(p, 2, "S" + c);
        Text(p, 3, std::string(kNames[i % 16]) + " product " + std::to_string(i));
        sqlite3_bind_double(p, 4, 1 + (i % 5000) / 100.0);
        sqlite3_bind_double(p, 5, 0.5 + (i % 5000) / 200.0);
        Step(p);
    }
    sqlite3_finalize(p);
}

// The customer code of customer i.
std::string CustomerCode(int i) { return Numbered("C", static_cast<unsigned>(i)); }
std::string LastName(int i) {
    return std::string(kNames[(static_cast<unsigned>(i) * 7u) % 16]) +
           Numbered(" ", (static_cast<unsigned>(i) * 7919u) % static_cast<unsigned>(kCustomers));
}

// Customers whose last names and companies come in an order other than their codes'.
void AddCustomers(sqlite3* h) {
    sqlite3_stmt* c = Prepare(h,
                              "INSERT INTO customer (\"Customer Code\", \"Last Name\", \"First Name\", \"Company\", "
                              "\"Address\", \"City\", \"State\", \"Postal Code\", \"Phone\", \"Price Code\", \"Credit Limit\") "
                              "VALUES (?, ?, 'Pat', ?, '12 Main Street', 'Springfield', 'IL', '62701', "
                              "'217-555-0100', 'A', 500)");
    for (int i = 0; i < kCustomers; ++i) {
        Text(c, 1, CustomerCode(i));
        Text(c, 2, LastName(i));
        Text(c, 3, std::string(kNames[(static_cast<unsigned>(i) * 11u) % 16]) + " Co" + Numbered(" ", static_cast<unsigned>(i)));
        Step(c);
    }
    sqlite3_finalize(c);
}

// Five layaways a customer, for the first customers; five rentals a customer, from customer 0 on, each of a
// rental product of its own (R0000000 on).
void AddLayawaysAndRentals(sqlite3* h) {
    sqlite3_stmt* l = Prepare(h,
                              "INSERT INTO layaway (\"Customer Code\", \"Last Name\", \"First Name\", \"Product Code\", "
                              "\"Description\", \"Total\", \"Tax Code\", \"Date\", \"Quantity\", \"Transaction\", "
                              "\"Status\") VALUES (?, ?, 'Pat', ?, 'Camp Stove', 49.99, 1, '2026-11-02T00:00:00', 1, ?, 'L')");
    for (int i = 0; i < kLayaways; ++i) {
        const int customer = (i / 5) % kCustomers;
        Text(l, 1, CustomerCode(customer));
        Text(l, 2, LastName(customer));
        Text(l, 3, benchstore::ProductCode(i % kProducts));
        Text(l, 4, benchstore::ReceiptNumber(i % 1000000));
        Step(l);
    }
    sqlite3_finalize(l);
    sqlite3_stmt* r = Prepare(h,
                              "INSERT INTO \"Rent\" (\"Product Code\", \"Description\", \"Customer Code\", \"Last Name\", "
                              "\"First Name\", \"Time Rented\", \"Date Rented\", \"Time Due\", \"Date Due\", "
                              "\"Reserve For\") VALUES (?, ?, ?, ?, 'Pat', '10:00', '2026-12-10T00:00:00', "
                              "'1899-12-30T17:00:00', ?, '')");
    for (int i = 0; i < kRentals; ++i) {
        const int customer = (i / 5) % kCustomers;
        Text(r, 1, Numbered("R", static_cast<unsigned>(i)));
        Text(r, 2, std::string(kNames[(static_cast<unsigned>(i) * 5u) % 16]) + " rental " + std::to_string(i));
        Text(r, 3, CustomerCode(customer));
        Text(r, 4, LastName(customer));
        Text(r, 5, "2026-12-" + std::to_string(15 + i % 14) + "T00:00:00");
        Step(r);
    }
    sqlite3_finalize(r);
}

void Fill(sqlite3* h) {
    AddProducts(h);
    AddCustomers(h);
    AddLayawaysAndRentals(h);
    benchregister::DayOfSales day;
    day.transactions = kTransactions;
    day.dayTransactions = kDayTransactions;
    day.products = kProducts;
    day.station = "TILL0000000";
    benchregister::AddDayOfSales(h, day);
}

// Every box the register shows ends the run: nothing should ask here.
ui::ScriptedPrompts& NoPrompts() {
    static ui::ScriptedPrompts prompts([](const std::string& m) {
        std::fprintf(stderr, "register_scale_bench: %s\n", m.c_str());
        std::abort();
    });
    static ui::ScopedPromptService scope(prompts);
    return prompts;
}

// The windows a run meets, each answered by what is set for its name; any other window ends the run.
class Windows : public ui::ModalDriver {
public:
    std::map<std::string, std::function<void(QDialog&)>> on;
    void opened(QDialog& d) override {
        const auto it = on.find(d.objectName().toStdString());
        if (it == on.end()) {
            std::fprintf(stderr, "register_scale_bench: the window %s opened\n", d.objectName().toUtf8().constData());
            std::abort();
        }
        it->second(d);
    }
};

// The store of the run, the registers run on it in turn: the sample store with the large store's rows
// added, laid once; or, with POS_SCALE_STORE set to a folder holding a copy of the large store of
// bench/largestore.h (its data folder `posdata` inside; the sales are recorded into it), that store with the
// rows it names (largestore::KnownOf).
struct LargeStore {
    std::optional<benchstore::TempFolder> folder;
    std::string app, data;
    std::string cashier = "CASH", password = "1234";
    std::string layawayCustomer = CustomerCode(7), rentalCustomer = CustomerCode(7);
    std::string lastNameSearch = "SMI", companySearch = "SMI";
    LargeStore() {
        if (const char* copied = std::getenv("POS_SCALE_STORE")) {
            app = copied;
            data = app + "/posdata";
            const largestore::Known k = largestore::KnownOf(largestore::Full());
            cashier = k.cashier;
            layawayCustomer = k.layawayCustomer;
            rentalCustomer = k.rentalCustomer;
            lastNameSearch = k.customerLastName.substr(0, 3);
            // The beginning of the first company's name.
            sqlite3* h = nullptr;
            sqlite3_open_v2((data + "/store.db").c_str(), &h, SQLITE_OPEN_READONLY, nullptr);
            sqlite3_stmt* q = Prepare(h, "SELECT \"Company\" FROM customer WHERE \"Company\" > '' LIMIT 1");
            if (sqlite3_step(q) == SQLITE_ROW)
                companySearch = std::string(reinterpret_cast<const char*>(sqlite3_column_text(q, 0))).substr(0, 3);
            sqlite3_finalize(q);
            sqlite3_close(h);
            store::RegisterWithLayer();
            if (const char* add = std::getenv("POS_SCALE_ADD_INDEXES"); add && std::string(add) == "1") {
                const auto t0 = std::chrono::steady_clock::now();
                const int made = store::add_missing_indexes(data);
                std::fprintf(stderr, "register_scale_bench: %d indexes made in %.1f s\n", made,
                             benchstore::MsSince(t0) / 1000);
            }
            return;
        }
        folder.emplace("register_scale_bench");
        app = folder->dir + "/app";
        data = app + "/posdata";
        const auto t0 = std::chrono::steady_clock::now();
        store::RegisterWithLayer();
        store::make_data_folder(data, store::Contents::Sample);
        benchstore::FillStore(data + "/store.db", Fill);
        std::fprintf(stderr,
                     "register_scale_bench: the store laid in %.0f s (%d products, %d customers, %d layaways, "
                     "%d rentals, %d transactions)\n",
                     benchstore::MsSince(t0) / 1000, kProducts, kCustomers, kLayaways, kRentals, kTransactions);
    }
};

LargeStore& TheStore() {
    static LargeStore s;
    return s;
}

Windows& TheWindows() {
    static Windows w;
    static ui::ScopedModalDriver scope(w);
    return w;
}

void AnswerSignOn() {
    TheWindows().on["password"] = [](QDialog& d) {
        auto& w = static_cast<password&>(d);
        w.Text1->setText(QString::fromStdString(TheStore().cashier));
        w.Text2->setText(QString::fromStdString(TheStore().password));
        w.FirstEnterPending = 0;
        w.Command1_Click();
    };
}

// A register of one build on the store, started and signed on.
struct Register {
    RegisterState st;
    std::unique_ptr<CR> cr;

    explicit Register(RegisterBuild build) {
        LargeStore& s = TheStore();
        NoPrompts();
        AnswerSignOn();
        SetRegisterBuild(st, build);
        RegisterEnvironment e;
        e.ProgramFolder = s.app;
        auto recording = std::make_shared<prn::Recording>();
        e.MakePrinter = [recording] {
            return std::make_unique<prn::Printer>(std::make_unique<prn::RecordingBackend>(recording),
                                                  prn::PrinterInfo{"Receipt", "usb://receipt", "raw", true});
        };
        cr = std::make_unique<CR>(st, e);
        if (!cr->Form_Load()) {
            std::fprintf(stderr, "register_scale_bench: the register did not start\n");
            std::abort();
        }
        QApplication::processEvents();
    }
    ~Register() {
        cr->Form_Unload();
        cr.reset();
    }
};

// The windows go before the application does (its post routines run first in its destructor).
std::unique_ptr<ui::ScopedScreens> theScreens;
std::unique_ptr<Register> theRegister;

void Screens() {
    if (theScreens) return;
    rt::SetClock(rt::MakeDate(2026, 12, 14, 10, 0, 0));  // the sample store's day: no end-of-day question
    theScreens = std::make_unique<ui::ScopedScreens>(
        std::vector<ui::ScreenInfo>{{QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768), "screen"}});
    qAddPostRoutine([] {
        theRegister.reset();
        theScreens.reset();
    });
}

RegisterBuild BuildOf(const benchmark::State& state) {
    return state.range(0) == 0 ? RegisterBuild::Touch : RegisterBuild::Keyboard;
}

// The register of the build, signed on (one at a time: a register of the other build goes first).
Register& TheRegister(RegisterBuild build) {
    Screens();
    if (!theRegister || theRegister->st.Build != build) {
        theRegister.reset();
        theRegister = std::make_unique<Register>(build);
    }
    return *theRegister;
}

void Label(benchmark::State& state) { state.SetLabel(BuildOf(state) == RegisterBuild::Touch ? "tamber" : "Selvo"); }

void BM_SignOn(benchmark::State& state) {
    TheStore();
    Screens();
    theRegister.reset();
    const RegisterBuild build = BuildOf(state);
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        auto r = std::make_unique<Register>(build);
        ms.push_back(benchstore::MsSince(t0));
        state.PauseTiming();
        if (!r->cr->isVisible()) state.SkipWithError("the sales window is not shown");
        r.reset();
        state.ResumeTiming();
    }
    benchstore::ReportMedian(state, ms);
    Label(state);
}
BENCHMARK(BM_SignOn)->ArgName("build")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);

// A product code to scan: a stock product, neither a kit nor one sold with serial numbers nor a rental (in
// the large store of bench/largestore.h the first thousandth of the codes are kits, every hundredth from the
// 50th sold with serial numbers, the last codes rentals).
std::string ScannedCode(std::mt19937& rng) {
    const int stock = std::max(1, kProducts * 8 / 10 - kProducts / 1000);
    int i = kProducts / 1000 + static_cast<int>(rng() % static_cast<unsigned>(stock));
    if (i % 100 == 50) ++i;
    return benchstore::ProductCode(i);
}

void BM_FirstSale(benchmark::State& state) {
    TheStore();
    Screens();
    theRegister.reset();
    Register& r = TheRegister(BuildOf(state));
    TheWindows().on["Tender"] = [](QDialog& d) {
        // Active with the focus in the cash box, as the total key leaves it: the keyboard register takes the
        // typed amount as its box is left.
        auto& t = static_cast<Tender&>(d);
        ui::ShowActive(t);
        t.Text1[0]->setText("5000.00");
        t.command1_Click();
    };
    TheWindows().on["Trecorded"] = [](QDialog& d) { d.accept(); };
    std::mt19937 rng(1);
    std::vector<double> ms, scan, tender;
    for (auto _ : state) {
        const std::string code = ScannedCode(rng);
        const auto t0 = std::chrono::steady_clock::now();
        r.cr->Text1->setFocus();
        r.cr->Text1->setText(QString::fromStdString(code));
        r.cr->EnterLine();
        QApplication::processEvents();
        scan.push_back(benchstore::MsSince(t0));
        if (r.st.TransHeader.LineCount != 1) {
            state.SkipWithError("the line was not rung up");
            break;
        }
        const auto t1 = std::chrono::steady_clock::now();
        ui::SendKey(r.cr->Text1, ui::vbKeyF8);
        QApplication::processEvents();
        tender.push_back(benchstore::MsSince(t1));
        ms.push_back(benchstore::MsSince(t0));
        if (r.st.TransHeader.LineCount != 0) {
            state.SkipWithError("the sale was not recorded");
            break;
        }
    }
    if (!ms.empty()) state.counters["first_ms"] = ms.front();
    benchstore::ReportMedian(state, scan);
    state.counters["scan_ms"] = state.counters["median_ms"];
    benchstore::ReportMedian(state, tender);
    state.counters["tender_ms"] = state.counters["median_ms"];
    benchstore::ReportMedian(state, ms);
    Label(state);
    TheWindows().on.erase("Tender");
    TheWindows().on.erase("Trecorded");
}
BENCHMARK(BM_FirstSale)->ArgName("build")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);

// Opens a window by `open` and times it until `name` has opened and its first rows are drawn (the driver
// then closes it); `rows` is given the rows the window read.
template <class Open>
void TimeWindow(benchmark::State& state, const std::string& name, Open&& open, const std::function<int(QDialog&)>& rows) {
    std::vector<double> ms;
    int read = 0;
    std::chrono::steady_clock::time_point t0;
    TheWindows().on[name] = [&](QDialog& d) {
        QApplication::processEvents();
        ms.push_back(benchstore::MsSince(t0));
        read = rows(d);
        d.reject();
    };
    for (auto _ : state) {
        t0 = std::chrono::steady_clock::now();
        open();
    }
    TheWindows().on.erase(name);
    if (ms.size() != static_cast<size_t>(state.iterations())) state.SkipWithError("the window did not open");
    if (read == 0) state.SkipWithError("the window showed no rows");
    state.counters["rows"] = read;
    benchstore::ReportMedian(state, ms);
    Label(state);
}

void BM_CustomerLookUp(benchmark::State& state) {
    Register& r = TheRegister(BuildOf(state));
    const int64_t search = state.range(1);
    TimeWindow(
        state, "LookUp",
        [&] {
            r.st.DialogExchange.LookupMode = search == 2 ? 1 : -2;
            r.st.DialogExchange.LookupResult =
                search == 0 ? "" : search == 1 ? TheStore().lastNameSearch : TheStore().companySearch;
            LookUp list(r.st, r.cr.get());
            ui::RunModal(list);
        },
        [](QDialog& d) { return static_cast<LookUp&>(d).DBList1->loadedRows(); });
}
BENCHMARK(BM_CustomerLookUp)
    ->ArgNames({"build", "search"})
    ->ArgsProduct({{0, 1}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

void BM_AccountWindow(benchmark::State& state) {
    Register& r = TheRegister(BuildOf(state));
    const auto view = static_cast<int16_t>(state.range(1));
    TimeWindow(
        state, "layaway",
        [&] {
            r.st.CurrentCustomer.CustomerCode =
                view == LayawayView::Layaways ? TheStore().layawayCustomer : TheStore().rentalCustomer;
            r.st.DialogExchange.DialogResult = view;
            ShowLayaway(r.st, r.cr.get());
        },
        [](QDialog& d) { return static_cast<layaway&>(d).DBGrid1->loadedRows(); });
}
BENCHMARK(BM_AccountWindow)
    ->ArgNames({"build", "view"})
    ->ArgsProduct({{0, 1}, {0, 3, 4}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

void BM_VoidLookUps(benchmark::State& state) {
    Register& r = TheRegister(RegisterBuild::Touch);
    // A number of the busy day (bench/largestore.h), or of the last day laid here.
    char last[16];
    std::snprintf(last, sizeof last, "%06d", kTransactions % 1000000);
    const std::string number = std::getenv("POS_SCALE_STORE") ? "500000" : last;
    std::vector<double> ms;
    size_t found = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        found += ReturnsLogged(r.st, number).size();
        found += VoidLogged(r.st, number) ? 1 : 0;
        found += ReturnsLogged(r.st, number).size();
        ms.push_back(benchstore::MsSince(t0));
    }
    state.counters["found"] = static_cast<double>(found);
    benchstore::ReportMedian(state, ms);
}
BENCHMARK(BM_VoidLookUps)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

POS_BENCHMARK_QT_MAIN()
