// The conversion of an old products file of 100,000 records (34 fields, as the older family writes
// them) into an empty store on the local disk: every record read, looked up in product1, and added to
// product1 and product2 in short batches (goal: under 30 s). The median per run is reported as the
// "median_ms" counter.
// Run: build/bench/convert_bench
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_store.h"
#include "convert/convertrun.h"
#include "platform/ui/prompt_script.h"

namespace {

// This count goes into the file header and drives the record loop, and the benchmark checks the
// converted total against it, so all three agree by sharing it.
constexpr int32_t kRecords = 100000;

// Stores the low `bytes` bytes of v, lowest first, over what b already holds. The string must
// reach at + bytes beforehand, since nothing here grows it. 100000 is 0x186A0, so four bytes at
// offset 4 become A0 86 01 00.
void Put(std::string& b, size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// PRODUCTS.DBF in `dir`: 34 character fields of 12, the description 30 and the date of last sale 8 wide.
void WriteProducts(const std::string& dir) {
    int lengths[34];
    for (int& l : lengths) l = 12;
    lengths[1] = 30;
    lengths[10] = 1;
    lengths[11] = 8;
    // Starts at 1 for the deletion mark that leads each dBase record. 31 fields of 12 make 372,
    // the other three add 30 + 1 + 8, and the total is 412.
    int recordLength = 1;
    for (int l : lengths) recordLength += l;
    std::string header(32, '\0');
    header[0] = 3, header[1] = 97, header[2] = 1, header[3] = 31;
    Put(header, 4, kRecords, 4);
    // The header length is where the first record begins: 32 + 32 * 34 + 1 = 1121, the last byte
    // being the '\r' that ends the field descriptors.
    Put(header, 8, 32 + 32 * 34 + 1, 2);
    Put(header, 10, static_cast<uint32_t>(recordLength), 2);
    for (int f = 0; f < 34; ++f) {
        std::string d(32, '\0');
        const std::string name = "F" + std::to_string(f + 1);
        // Replacing exactly name.size() bytes keeps the descriptor 32 long and leaves the rest of
        // the name area zero.
        d.replace(0, name.size(), name);
        d[11] = 'C';
        d[16] = static_cast<char>(lengths[f]);
        header += d;
    }
    header += '\r';
    std::ofstream out(dir + "/PRODUCTS.DBF", std::ios::binary);
    out << header;
    for (int32_t i = 0; i < kRecords; ++i) {
        std::string record = " ";
        // Cuts or pads the value to its column width, so that each record stays 412 bytes. It only
        // appends, so fields must be given in ascending order.
        auto field = [&](int f, const std::string& value) {
            std::string v = value.substr(0, static_cast<size_t>(lengths[f]));
            record += v + std::string(static_cast<size_t>(lengths[f]) - v.size(), ' ');
        };
        for (int f = 0; f < 34; ++f) {
            char buf[40];
            switch (f) {
            case 0: field(f, benchstore::ProductCode(i)); break;
            case 1: field(f, "Description of product " + std::to_string(i)); break;
            case 10: field(f, i % 7 == 0 ? "Y" : "N"); break;
            // Days stop at 28, so the date exists in any month. Record 100 gives 19900517.
            case 11: std::snprintf(buf, sizeof buf, "%04d%02d%02d", 1990 + i % 10, 1 + i % 12, 1 + i % 28); field(f, buf); break;
            case 13: field(f, std::to_string(i % 100)); break;
            // The largest value is 999 * 0.37 + 33 = 402.63, well within the 12 columns.
            default: std::snprintf(buf, sizeof buf, "%.2f", (i % 1000) * 0.37 + f); field(f, buf); break;
            }
        }
        out << record;
    }
    out << '\x1a';
}

// Supplies the two folder texts and fixed check box answers, while the meter calls do nothing, so
// no drawing time enters the measurement.
struct QuietScreen : convert::ConvertScreen {
    std::string old, data;
    std::string Text1() override { return old; }
    std::string Text2() override { return data; }
    bool Check1(int index) override { return index == 1; }
    bool Check2() override { return true; }
    void ShowMeter(const std::string&, const std::string&) override {}
    void DrawMeter(int32_t) override {}
    void HideMeter() override {}
    void LetEventsRun() override {}
};

void BM_ConvertProducts(benchmark::State& state) {
    store::RegisterWithLayer();
    benchstore::DataFolderStore s("convert_bench", [](sqlite3*) {});
    const std::string old = s.dir + "/old";
    std::filesystem::create_directories(old);
    WriteProducts(old);
    ui::ScriptedPrompts prompts([](const std::string& m) {
        std::fprintf(stderr, "convert_bench: %s\n", m.c_str());
        std::abort();
    });
    ui::ScopedPromptService scope(prompts);
    QuietScreen screen;
    screen.old = old;
    screen.data = s.data;
    std::vector<double> ms;
    for (auto _ : state) {
        state.PauseTiming();
        // Empties both tables while the clock is paused. Without it, a later run would look up
        // products that the run before had already added.
        benchstore::FillStore(s.data + "/store.db", [](sqlite3* h) {
            benchstore::Exec(h, "DELETE FROM product1");
            benchstore::Exec(h, "DELETE FROM product2");
        });
        // One conversion shows three boxes, the first answered Yes, so the script is laid again
        // for each run.
        prompts.ExpectBox().answer(ui::vbYes);
        prompts.ExpectBox();
        prompts.ExpectBox();
        // A new state per run, so that the count checked below belongs to this run alone.
        ConvertState st;
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        convert::Command1_Click(st, screen);
        ms.push_back(benchstore::MsSince(t0));
        // A conversion that stopped early would otherwise report a flatteringly short time.
        if (st.ConvertedCount[1] != kRecords) {
            state.SkipWithError("the conversion did not add every product");
            break;
        }
    }
    benchstore::ReportMedian(state, ms);
}
BENCHMARK(BM_ConvertProducts)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
