// Goals: reading transaction 999 of a full journal block of 250-line transactions takes under 20 ms
// (one index read and one positioned read, however long the journal); four registers taking numbers
// from one Ndata.tvy at once get at least 200 numbers a second between them.
#include <benchmark/benchmark.h>


#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/qt_main.h"
#include "register/core/journal.h"
#include "register/core/numbering.h"

namespace {

std::string MakeFolder() {
    char pattern[] = "/tmp/numbers-bench-XXXXXX";
    const char* dir = ::mkdtemp(pattern);
    if (!dir) std::abort();
    return dir;
}

// A 250-line transaction.
void Fill(RegisterState& st) {
    st.TransHeader.LineCount = 250;
    st.Cashier.EmployeeId = "CASH";
    for (size_t i = 1; i <= 250; ++i) {
        st.SaleLine.ProductCode[i] = "PRODUCT" + std::to_string(i);
        st.SaleLine.DescriptionOne[i] = "Description of item " + std::to_string(i);
        st.SaleLine.Price[i] = Money::fromCents(static_cast<int64_t>(i * 137));
        st.SaleLine.Quantity[i] = Money::fromWhole(1);
        st.SaleLine.SalesUnit[i] = "EA";
    }
}

void BM_ReadTransaction999OfAFullBlock(benchmark::State& state) {
    const std::string dir = MakeFolder();
    RegisterState st;
    st.Station.DataPath = dir + "/";
    st.StationSettings.RetryCount = 3;
    Fill(st);
    // The block laid down directly: 999 records one after another and the index pointing at each.
    const std::string record = JournalRecordText(st);
    {
        std::ofstream tvy(dir + "/TF0.TVY", std::ios::binary);
        std::string ndx(4000, '\0');
        for (int seq = 1; seq <= 999; ++seq) {
            const auto at = static_cast<uint32_t>(static_cast<uint64_t>(seq - 1) * record.size() + 1);
            for (int b = 0; b < 4; ++b) ndx[static_cast<size_t>((seq - 1) * 4 + b)] = static_cast<char>((at >> (8 * b)) & 0xFF);
            tvy << record;
        }
        std::ofstream(dir + "/TF0.NDX", std::ios::binary) << ndx;
    }
    state.counters["journal_MB"] = static_cast<double>(std::filesystem::file_size(dir + "/TF0.TVY")) / 1e6;
    for (auto _ : state) {
        RegisterState r;
        r.Station.DataPath = dir + "/";
        r.StationSettings.RetryCount = 3;
        r.Numbering.PastBlock = 0;
        r.Numbering.PastSequence = 999;
        TFILE(r, 0);
        if (r.DialogExchange.DialogResult != 0 || r.TransHeader.LineCount != 250) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(r.SaleLine.Price[250]);
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ReadTransaction999OfAFullBlock)->Unit(benchmark::kMillisecond);

// Four processes, each taking `per` numbers from one file as fast as the file lets them.
void BM_FourProcessesTakeNumbers(benchmark::State& state) {
    const int per = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const std::string dir = MakeFolder();
        {
            RegisterState st;
            st.Station.DataPath = dir + "/";
            st.StationSettings.RetryCount = 3;
            FromDisk(st);
        }
        int go[2];
        if (::pipe(go) != 0) std::abort();
        pid_t kids[4];
        for (pid_t& kid : kids) {
            kid = ::fork();
            if (kid == 0) {
                ::close(go[1]);
                char c;
                if (::read(go[0], &c, 1) < 0) ::_exit(2);
                RegisterState st;
                st.Station.DataPath = dir + "/";
                st.StationSettings.RetryCount = 3;
                try {
                    for (int i = 0; i < per; ++i) BumpTNum(st, BumpMode::Take, nullptr);
                } catch (...) {
                    ::_exit(1);
                }
                ::_exit(0);
            }
        }
        ::close(go[0]);
        const auto start = std::chrono::steady_clock::now();
        ::close(go[1]);  // every child starts at once
        bool ok = true;
        for (pid_t kid : kids) {
            int status = 0;
            ::waitpid(kid, &status, 0);
            ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        RegisterState check;
        check.Station.DataPath = dir + "/";
        FromDisk(check);
        if (!ok || check.Numbering.Block * 1000 + check.Numbering.Sequence != 4 * per)
            state.SkipWithError("numbers lost or a process failed");
        std::filesystem::remove_all(dir);
    }
    state.counters["numbers_per_second"] =
        benchmark::Counter(4.0 * per * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FourProcessesTakeNumbers)->Arg(250)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// The journal sets the mouse pointer, which needs an application object; the bench runs offscreen.
POS_BENCHMARK_QT_MAIN()
