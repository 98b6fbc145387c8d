// One scanned line at the register, on a store in a temporary folder on the local disk:
//   BM_ScanLine: the code looked up in a 200,000-product store (getproduct into the next line), the line
//     priced (Determineprice, customer price code "B" so that the price levels are read too) and the
//     totals of the 50-line transaction recomputed with the three taxes and a transaction discount; the
//     median per line is reported as the "median_ms" counter (goal: under 1 ms).
//   BM_BareLookup: a bare prepared SQLite statement fetching the same product row by the same codes.
//   BM_ScanToDrawnLine/<build>/<line>: the whole register, as the cashier meets it: the sample store with
//     200,000 products more, the sales window of the touch register (build 0, `tamber`) or of the keyboard
//     register (build 1, `Selvo`, its on-screen customer display on) signed on, the pole display of
//     command set 1 on a pseudo-terminal. A code is put into the entry box and entered, and the window's
//     pending events run until the line is drawn; the line is the transaction's first (line 1) or its
//     250th (249 lines rung up before). The median per line is the "median_ms" counter (goal: under 20 ms).
// Run: build/bench/register_line_bench (offscreen)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_store.h"
#include "bench/qt_main.h"
#include "bench/register_bench.h"
#include "common/sysdef.h"
#include "platform/db/dao.h"
#include "platform/print/recording.h"
#include "platform/runtime/dates.h"
#include "platform/ui/geometry.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompt_script.h"
#include "register/core/enums.h"
#include "register/core/settingsfiles.h"
#include "register/core/signon.h"
#include "register/core/lookup.h"
#include "register/core/opendb.h"
#include "register/core/pricing.h"
#include "register/core/state.h"
#include "register/core/totals.h"
#include "register/sales/cr.h"
#include "register/sales/saleslayout.h"

namespace {

using benchregister::AddProducts;
using benchregister::kProducts;
using benchregister::TotalsScreen;
using benchstore::ProductCode;

constexpr int kLines = 50;

benchstore::DataFolderStore& TheStore() {
    static benchstore::DataFolderStore s("register_line_bench", AddProducts);
    return s;
}

// The codes scanned, the same for both benchmarks.
std::vector<std::string> Codes(size_t n) {
    std::mt19937 rng(1);
    std::vector<std::string> codes;
    codes.reserve(n);
    for (size_t i = 0; i < n; ++i) codes.push_back(ProductCode(int(rng() % kProducts)));
    return codes;
}

void BM_ScanLine(benchmark::State& state) {
    benchstore::DataFolderStore& s = TheStore();
    RegisterState st;
    benchregister::PrepareState(st, s);
    TotalsScreen screen;
    const std::string& shown = screen.shown;
    if (!OpenDb(st, DbNumber::Products)) {
        state.SkipWithError("products did not open");
        return;
    }

    // 49 lines already rung up; each scan adds the 50th.
    auto ring = [&](const std::string& code) {
        benchregister::RingLine(st, code);
        ComputeTotals(st, screen, TotalsMode::Display);
    };
    const std::vector<std::string> start = Codes(kLines - 1);
    for (const std::string& c : start) ring(c);

    const std::vector<std::string> codes = Codes(100000);
    std::vector<double> ms;
    size_t n = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        ring(codes[n++ % codes.size()]);
        ms.push_back(benchstore::MsSince(t0));
        --st.TransHeader.LineCount;
    }
    benchmark::DoNotOptimize(shown);
    benchstore::ReportMedian(state, ms);
    st.DbHandles = DbHandlesRecord{};
}
BENCHMARK(BM_ScanLine);

void BM_BareLookup(benchmark::State& state) {
    benchstore::BareStatement bare(TheStore().data + "/store.db",
                                   "SELECT rowid, * FROM product1 WHERE \"Product Code\" = ?");
    const std::vector<std::string> codes = Codes(100000);
    size_t n = 0;
    double sum = 0;
    benchstore::TimeEachCall(state, [&] { sum += bare.lookUp(codes[n++ % codes.size()], 12); });
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_BareLookup);

// ---- the whole register ----------------------------------------------------------------------------------

// A pseudo-terminal standing in for the pole display: what the register sends is read away as it comes.
class DrainedPty {
public:
    DrainedPty() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
            std::fprintf(stderr, "register_line_bench: no pseudo-terminal\n");
            std::abort();
        }
        slave_ = ptsname(master_);
        reader_ = std::thread([this] {
            char buf[512];
            while (!stop_) {
                pollfd p{master_, POLLIN, 0};
                if (poll(&p, 1, 50) > 0 && ::read(master_, buf, sizeof buf) > 0) ++reads_;
            }
        });
    }
    ~DrainedPty() {
        stop_ = true;
        reader_.join();
        close(master_);
    }
    const std::string& slave() const { return slave_; }
    long reads() const { return reads_; }

private:
    int master_ = -1;
    std::string slave_;
    std::atomic<bool> stop_{false};
    std::atomic<long> reads_{0};
    std::thread reader_;
};

// Every box the register shows ends the run: nothing should ask while lines are rung up.
ui::ScriptedPrompts& NoPrompts() {
    static ui::ScriptedPrompts prompts([](const std::string& m) {
        std::fprintf(stderr, "register_line_bench: %s\n", m.c_str());
        std::abort();
    });
    static ui::ScopedPromptService scope(prompts);
    return prompts;
}

// The sign-on window answered with the sample cashier; any other window ends the run.
class SignOnDriver : public ui::ModalDriver {
public:
    void opened(QDialog& d) override {
        if (d.objectName() != "password") {
            std::fprintf(stderr, "register_line_bench: the window %s opened\n", d.objectName().toUtf8().constData());
            std::abort();
        }
        auto& w = static_cast<password&>(d);
        w.Text1->setText("CASH");
        w.Text2->setText("1234");
        w.FirstEnterPending = 0;
        w.Command1_Click();
    }
};

// The sample store with the 200,000 products, a station with the pole display of command set 1 on COM2
// (the pseudo-terminal), and the sales window of one build signed on.
struct Register {
    benchstore::TempFolder folder;
    std::string app = folder.dir + "/app";
    std::string data = app + "/posdata";
    DrainedPty pole;
    RegisterState st;
    SignOnDriver driver;
    std::unique_ptr<ui::ScopedModalDriver> modal;
    std::unique_ptr<CR> cr;

    explicit Register(RegisterBuild build) : folder(build == RegisterBuild::Touch ? "line_bench_tamber" : "line_bench_selvo") {
        store::RegisterWithLayer();
        store::make_data_folder(data, store::Contents::Sample);
        benchstore::FillStore(data + "/store.db", AddProducts);
        write("platform.ini", "[ports]\r\nCOM2=" + pole.slave() + "\r\n");
        std::string cells = suite::SysDefFile::Blank();
        cells[static_cast<size_t>(SysDefCell::PoleType - 1)] = 1;
        cells[static_cast<size_t>(SysDefCell::PolePort - 1)] = 2;
        write("Localdef.tvy", cells);
        if (build == RegisterBuild::Keyboard) {
            RegisterState defaults;
            DefaultColors(defaults);
            StationSettingsRecord s = defaults.StationSettings;
            s.RetryCount = 3;
            s.CustomerDisplayScreen() = 1;
            WriteStationFile(data + "/Sdata.tvy", s);
        }
        NoPrompts();
        SetRegisterBuild(st, build);
        RegisterEnvironment e;
        e.ProgramFolder = app;
        auto recording = std::make_shared<prn::Recording>();
        e.MakePrinter = [recording] {
            return std::make_unique<prn::Printer>(std::make_unique<prn::RecordingBackend>(recording),
                                                  prn::PrinterInfo{"Receipt", "usb://receipt", "raw", true});
        };
        modal = std::make_unique<ui::ScopedModalDriver>(driver);
        cr = std::make_unique<CR>(st, e);
        if (!cr->Form_Load()) {
            std::fprintf(stderr, "register_line_bench: the register did not start\n");
            std::abort();
        }
        QApplication::processEvents();
    }
    ~Register() {
        cr->Form_Unload();
        cr.reset();
    }
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(data + "/" + name, std::ios::binary) << bytes;
    }
    // The code entered into the box, and the window drawn.
    void scan(const std::string& code) {
        cr->Text1->setText(QString::fromStdString(code));
        cr->EnterLine();
        QApplication::processEvents();
    }
    // Back to `lines` lines (the grid keeps its rows; the next line draws over its row).
    void backTo(int lines) {
        st.TransHeader.LineCount = static_cast<int16_t>(lines);
        st.TransHeader.CurrentLine = static_cast<int16_t>(lines);
    }
};

// Counts the paint events of the line grid: a line that was entered but never drawn fails the run.
class PaintCounter : public QObject {
public:
    long paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// One register per build for the whole run: laying the store and starting the window are not measured.
// The windows go before the application does (its post routines run first in its destructor).
std::unique_ptr<Register> theRegisters[2];
std::unique_ptr<ui::ScopedScreens> theScreens;

Register& TheRegister(RegisterBuild build) {
    std::unique_ptr<Register>& r = theRegisters[build == RegisterBuild::Touch ? 0 : 1];
    if (!r) {
        if (!theScreens) {
            rt::SetClock(rt::MakeDate(2026, 12, 14, 10, 0, 0));  // the sample store's day: no end-of-day question
            theScreens = std::make_unique<ui::ScopedScreens>(
                std::vector<ui::ScreenInfo>{{QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768), "screen"}});
            qAddPostRoutine([] {
                for (auto& each : theRegisters) each.reset();
                theScreens.reset();
            });
        }
        r = std::make_unique<Register>(build);
    }
    return *r;
}

void BM_ScanToDrawnLine(benchmark::State& state) {
    const auto build = state.range(0) == 0 ? RegisterBuild::Touch : RegisterBuild::Keyboard;
    const int line = static_cast<int>(state.range(1));
    Register& r = TheRegister(build);
    r.backTo(0);
    const std::vector<std::string> codes = Codes(100000);
    size_t n = 0;
    for (int i = 1; i < line; ++i) r.scan(codes[n++ % codes.size()]);
    if (r.st.TransHeader.LineCount != line - 1) {
        state.SkipWithError("the lines before were not rung up");
        return;
    }
    if (build == RegisterBuild::Keyboard && !r.cr->keyboard().Frame2->isVisible()) {
        state.SkipWithError("the on-screen customer display is off");
        return;
    }
    std::vector<double> ms;
    const long before = r.pole.reads();
    PaintCounter grid;
    r.cr->Grid1->installEventFilter(&grid);
    for (QObject* part : r.cr->Grid1->findChildren<QWidget*>()) part->installEventFilter(&grid);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        r.scan(codes[n++ % codes.size()]);
        ms.push_back(benchstore::MsSince(t0));
        if (r.st.TransHeader.LineCount != line) {
            state.SkipWithError("no line was rung up");
            break;
        }
        r.backTo(line - 1);
    }
    benchstore::ReportMedian(state, ms);
    state.counters["grid_paints"] = static_cast<double>(grid.paints);
    state.SetLabel(build == RegisterBuild::Touch ? "tamber" : "Selvo");
    r.backTo(0);
    QApplication::processEvents();
    if (grid.paints < static_cast<long>(ms.size())) state.SkipWithError("a line was not drawn");
    if (r.pole.reads() == before) state.SkipWithError("nothing reached the pole display");
}
BENCHMARK(BM_ScanToDrawnLine)
    ->ArgNames({"build", "line"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 250})
    ->Args({1, 250})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200);

}  // namespace

POS_BENCHMARK_QT_MAIN()
