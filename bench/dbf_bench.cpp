// Goal: reading every record of a 100,000-record dBase table in mode 4 (refresh: the header is read
// again before each record) into field texts, as the conversion reads an old table, takes under 2 s.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "convert/dbase/engine.h"

namespace {

constexpr int32_t kRecords = 100000;

// Writes v lowest byte first into space that b must already have. The record length 72 in two
// bytes becomes 48 00 in hexadecimal.
void Put(std::string& b, size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A product table: code C(15), description C(30), price N(10,2), quantity N(8), date sold D.
std::string WriteTable() {
    // mkdtemp overwrites the X's in place, so this must be a writable array. The returned pointer
    // points into it, and the path is therefore copied into a string before the function returns.
    char pattern[] = "/tmp/dbf-bench-XXXXXX";
    const char* dir = ::mkdtemp(pattern);
    if (!dir) std::abort();
    struct Field { const char* name; char type; int length, decimals; } fields[] = {
        {"CODE", 'C', 15, 0}, {"DESC", 'C', 30, 0}, {"PRICE", 'N', 10, 2}, {"QTY", 'N', 8, 0}, {"SOLD", 'D', 8, 0},
    };
    // The deletion mark plus the field widths, 72 in all. It must match both the descriptors and
    // the print format below, or records would be read out of step.
    const int recordLength = 1 + 15 + 30 + 10 + 8 + 8;
    std::string header(32, '\0');
    header[0] = 3, header[1] = 97, header[2] = 1, header[3] = 31;
    Put(header, 4, kRecords, 4);
    Put(header, 8, 32 + 32 * 5 + 1, 2);
    Put(header, 10, recordLength, 2);
    for (const Field& f : fields) {
        std::string d(32, '\0');
        d.replace(0, std::string(f.name).size(), f.name);
        d[11] = f.type;
        d[16] = static_cast<char>(f.length);
        d[17] = static_cast<char>(f.decimals);
        header += d;
    }
    header += '\r';
    const std::string path = std::string(dir) + "/products.dbf";
    std::ofstream out(path, std::ios::binary);
    out << header;
    char record[128];
    for (int32_t i = 1; i <= kRecords; ++i) {
        // The widths in the format are minimums, so the values have to fit: the largest price,
        // 37000.00, takes 8 of its 10 columns. Record 1 has price 0.37, quantity 1 and date
        // 19910202.
        std::snprintf(record, sizeof record, " %-15d%-30s%10.2f%8d%04d%02d%02d", i, "Description of a product", i * 0.37,
                      i % 500, 1990 + i % 10, 1 + i % 12, 1 + i % 28);
        // Writes by length, which leaves out the terminating zero that snprintf adds.
        out.write(record, recordLength);
    }
    out << '\x1a';
    // The stream is closed as the function ends, so the whole table is on file before the
    // benchmark opens it.
    return path;
}

void BM_ReadEveryRecordInRefreshMode(benchmark::State& state) {
    const std::string path = WriteTable();
    for (auto _ : state) {
        // A new engine per iteration, so opening and closing are timed along with the 100,000
        // reads.
        dbase::Engine db;
        int16_t handle = 0, status = 0, level = 0, fieldCount = 0;
        std::string name = path;
        dbase::DBOpen(db, handle, status, name, level, 4);
        if (status) state.SkipWithError("the table did not open");
        std::vector<std::string> fields;
        // Record numbers start at 1. The first nonzero status ends the loop and is still there for
        // the check after it.
        for (int32_t n = 1; n <= kRecords && status == 0; ++n) {
            int32_t number = n;
            dbase::DBReadRecord(db, handle, status, fieldCount, fields, number);
        }
        if (status) state.SkipWithError("a record did not read");
        benchmark::DoNotOptimize(fields);
        dbase::DBClose(db, handle, status, 0);
    }
    // Removes the temporary folder that WriteTable made, along with the table in it.
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}

}  // namespace

BENCHMARK(BM_ReadEveryRecordInRefreshMode)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_MAIN();
