// What the benchmark programs share: a store built in a temporary folder on the local disk, the product
// codes they fill it with and look up, and the median time per call.
#pragma once

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/db/create.h"
#include "platform/db/dao.h"
#include "platform/db/sqlite_file.h"
#include "platform/runtime/dates.h"
#include "store/maker.h"

namespace benchstore {

// Runs a statement; a failure ends the program with the statement and SQLite's message, since a
// benchmark on a half-built store measures nothing.
inline void Exec(sqlite3* h, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(h, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, error ? error : "?");
        sqlite3_free(error);
        std::exit(1);
    }
}

// Prepares a statement; a failure ends the program as Exec does.
inline sqlite3_stmt* Prepare(sqlite3* h, const char* sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(h));
        std::exit(1);
    }
    return st;
}

// A prefix and a number of seven digits: "P0000042".
inline std::string Numbered(const char* prefix, unsigned n) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%s%07u", prefix, n);
    return buf;
}

// The product code of product i.
inline std::string ProductCode(int i) { return Numbered("P", static_cast<unsigned>(i)); }

// `products` rows of the table window's products: code, SKU, description, a price, 10 on hand, vendor V01.
inline void AddGridProducts(sqlite3* h, int products) {
    sqlite3_stmt* p1 = Prepare(
        h,
        "INSERT INTO product1 (\"Product Code\", \"SKU\", \"Description One\", \"Description Two\", "
        "\"Standard Price\", \"Inventory Qty\", \"Vendor Code\") VALUES (?, ?, ?, 'More', ?, 10, 'V01')");
    for (int i = 0; i < products; ++i) {
        const std::string code = ProductCode(i);
        const std::string sku = Numbered("S", static_cast<unsigned>(i));
        const std::string description = "Product " + std::to_string(i);
        sqlite3_bind_text(p1, 1, code.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(p1, 2, sku.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(p1, 3, description.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(p1, 4, 1 + (i % 5000) / 100.0);
        sqlite3_step(p1);
        sqlite3_reset(p1);
    }
    sqlite3_finalize(p1);
}

// Kits 0 to kits - 1 (products P0000000 on), kit i of the 16 components 1000 + 16 i to 1015 + 16 i, one
// of each; "Show Kit" -1 lists the components on the receipt, 0 does not.
inline void AddKits(sqlite3* h, int kits, int showKit) {
    std::string sql = "INSERT INTO Kits (\"Product Code\", \"Show Kit\"";
    for (int n = 1; n <= 16; ++n) sql += ", \"Product " + std::to_string(n) + "\", \"Qty " + std::to_string(n) + "\"";
    sql += ") VALUES (?, ?";
    for (int n = 1; n <= 16; ++n) sql += ", ?, 1";
    sql += ")";
    sqlite3_stmt* k = Prepare(h, sql.c_str());
    for (int i = 0; i < kits; ++i) {
        const std::string code = ProductCode(i);
        sqlite3_bind_text(k, 1, code.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(k, 2, showKit);
        for (int n = 0; n < 16; ++n) {
            const std::string part = ProductCode(1000 + i * 16 + n);
            sqlite3_bind_text(k, 3 + n, part.c_str(), -1, SQLITE_TRANSIENT);
        }
        sqlite3_step(k);
        sqlite3_reset(k);
    }
    sqlite3_finalize(k);
}

// A transaction number as the receipt store files it: six digits, "003012".
inline std::string ReceiptNumber(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%06d", n);
    return buf;
}

// A receipt of `lines` lines of 40 columns, CR LF after each.
inline std::string ReceiptOf(const std::string& number, int lines) {
    std::string text = "Trans #: " + number + "\r\n";
    for (int i = 1; i < lines; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "ITEM %07d DESCRIPTION        %8d.00\r\n", i, i % 1000);
        text += line;
    }
    return text;
}

// `count` receipts of 20 lines numbered 000000 to count - 1, filed in the order of `order` (a number i
// goes in as order(i); the identity files them in number order).
inline void AddReceipts(sqlite3* h, int count, const std::function<int(int)>& order) {
    sqlite3_stmt* r = Prepare(h, "INSERT INTO \"Receipt\" (\"Transaction\", \"Date\", \"Receipt\") VALUES (?, ?, ?)");
    for (int i = 0; i < count; ++i) {
        const std::string number = ReceiptNumber(order(i));
        const std::string text = ReceiptOf(number, 20);
        sqlite3_bind_text(r, 1, number.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(r, 2, "2026-11-01", -1, SQLITE_STATIC);
        sqlite3_bind_text(r, 3, text.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(r);
        sqlite3_reset(r);
    }
    sqlite3_finalize(r);
}

// A folder of the program's own under the temporary folder ("<name>_<pid>"), emptied when made and
// removed with everything in it at the end.
struct TempFolder {
    std::string dir;
    explicit TempFolder(const std::string& name)
        : dir((std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()))).string()) {
        std::filesystem::remove_all(dir);
    }
    ~TempFolder() { std::filesystem::remove_all(dir); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
};

// Opens the store file as the layer does (its SQL functions, which the store's checks call), runs `fill`
// in one transaction and closes the file.
inline void FillStore(const std::string& storeFile, const std::function<void(sqlite3*)>& fill) {
    sqlite3* h = nullptr;
    sqlite3_open(storeFile.c_str(), &h);
    db::PrepareConnection(h);
    Exec(h, "BEGIN");
    fill(h);
    Exec(h, "COMMIT");
    sqlite3_close(h);
}

// An empty store of the register in a folder of its own: the data folder "<dir>/app/posdata" as a new
// installation has it, with `fill` run on its store file.
struct DataFolderStore : TempFolder {
    std::string data = dir + "/app/posdata";
    DataFolderStore(const std::string& name, const std::function<void(sqlite3*)>& fill) : TempFolder(name) {
        store::RegisterWithLayer();
        store::make_data_folder(data);
        FillStore(data + "/store.db", fill);
    }
};

// A bare SQLite connection to a store file (none of the layer in between) with one prepared statement,
// both released at the end.
struct BareStatement {
    sqlite3* h = nullptr;
    sqlite3_stmt* st = nullptr;
    BareStatement(const std::string& storeFile, const char* sql) {
        sqlite3_open_v2(storeFile.c_str(), &h, SQLITE_OPEN_READWRITE, nullptr);
        st = Prepare(h, sql);
    }
    ~BareStatement() {
        sqlite3_finalize(st);
        sqlite3_close(h);
    }
    BareStatement(const BareStatement&) = delete;
    BareStatement& operator=(const BareStatement&) = delete;

    // The product row of a code: its column `column` as a number, 0 when there is no such row.
    double lookUp(const std::string& code, int column) {
        double value = 0;
        sqlite3_bind_text(st, 1, code.c_str(), int(code.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW) value = sqlite3_column_double(st, column);
        sqlite3_reset(st);
        return value;
    }
};

// The resident size of the process in kilobytes, and the most it has been (the kernel's high-water mark).
inline long ResidentKb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}
inline long PeakResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string word;
    long kb = 0;
    while (status >> word)
        if (word == "VmHWM:" && status >> kb) break;
    return kb;
}

// The milliseconds since t0.
inline double MsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Reports the median of the times as the "median_ms" counter.
inline void ReportMedian(benchmark::State& state, std::vector<double>& ms) {
    std::sort(ms.begin(), ms.end());
    if (!ms.empty()) state.counters["median_ms"] = ms[ms.size() / 2];
}

// Runs `call` once an iteration, each call timed on its own, and reports the median.
template <class Call>
void TimeEachCall(benchmark::State& state, Call&& call) {
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        call();
        ms.push_back(MsSince(t0));
    }
    ReportMedian(state, ms);
}

// The database layer's benchmark catalogue: product1 (with its Product Code index) and ten more logical
// databases with one small table each, as a recording touches them.
inline std::vector<db::DatabaseDef> SaleDatabases() {
    auto F = [](const char* name, db::FieldType type, int size = 0) {
        db::FieldDef f;
        f.name = name;
        f.type = type;
        f.size = size;
        return f;
    };
    using T = db::FieldType;
    std::vector<db::DatabaseDef> dbs;
    db::DatabaseDef products{"products.mdb", true, db::Place::DataFolder, {}};
    db::TableDef p1{"product1",
                    {F("Product Code", T::Text, 20), F("SKU", T::Text, 20), F("Description One", T::Text, 30),
                     F("Description Two", T::Text, 30), F("Sales Unit", T::Text, 10), F("Standard Price", T::Currency),
                     F("Promotional Price", T::Currency), F("Current Cost", T::Currency),
                     F("Inventory Qty", T::Currency), F("Tax Code", T::Integer), F("Food Stamp", T::Integer),
                     F("Last Sold", T::Date)},
                    {}};
    db::IndexDef ix;
    ix.name = "Product Code";
    ix.fields = {{"Product Code", false}};
    ix.unique = true;
    p1.indexes = {ix};
    products.tables = {p1};
    dbs.push_back(products);
    for (int i = 1; i <= 10; ++i) {
        db::DatabaseDef d{"db" + std::to_string(i) + ".mdb", true, db::Place::DataFolder, {}};
        d.tables = {db::TableDef{"t" + std::to_string(i),
                                 {F("Transaction Number", T::Text, 12), F("Amount", T::Currency), F("When", T::Date),
                                  F("Station", T::Text, 15)},
                                 {}}};
        dbs.push_back(d);
    }
    return dbs;
}

// A sale's commit through the layer over a store of SaleDatabases(): the stock of `lines` products
// lowered by one and a row added to each of the ten other databases, in one transaction.
class SaleCommit {
public:
    explicit SaleCommit(const std::string& dir) {
        dbs_.push_back(ws_.OpenDatabase(dir + "/products.mdb"));
        product_.emplace(dbs_[0].OpenRecordset("product1"));
        product_->setIndex("Product Code");
        for (int i = 1; i <= 10; ++i) {
            dbs_.push_back(ws_.OpenDatabase(dir + "/db" + std::to_string(i) + ".mdb"));
            tables_.push_back(dbs_.back().OpenRecordset("t" + std::to_string(i)));
        }
    }
    // Sale `n`: its lines are the products after those of the sales before it.
    void record(int n, int lines, int products) {
        ws_.BeginTrans();
        for (int line = 0; line < lines; ++line) {
            product_->Seek("=", {ProductCode((n * lines + line) % products)});
            product_->Edit();
            product_->Fields("Inventory Qty").setValue((*product_)("Inventory Qty").toMoney() - Money::fromWhole(1));
            product_->Update();
        }
        for (auto& t : tables_) {
            t.AddNew();
            t.Fields("Transaction Number").setValue(std::to_string(n));
            t.Fields("Amount").setValue(Money::fromCents(1999));
            t.Fields("When").setValue(rt::MakeDate(2026, 12, 13, 10, 30, 0));
            t.Fields("Station").setValue("STATION1");
            t.Update();
        }
        ws_.CommitTrans();
    }

private:
    db::Workspace ws_;
    std::vector<db::Database> dbs_;
    std::optional<db::Recordset> product_;
    std::vector<db::Recordset> tables_;
};

// Seek "=" by a random product code through the layer on a store of SaleDatabases() holding `products`
// products, each found product's price read.
inline void SeekProducts(benchmark::State& state, const std::string& dir, int products) {
    db::Workspace ws;
    db::Database d = ws.OpenDatabase(dir + "/products.mdb");
    db::Recordset rs = d.OpenRecordset("product1", db::dbOpenTable);
    rs.setIndex("Product Code");
    std::mt19937 rng(1);
    Money sum;
    for (auto _ : state) {
        rs.Seek("=", {ProductCode(int(rng() % unsigned(products)))});
        sum += rs.Fields("Standard Price").Value().toMoney();
    }
    benchmark::DoNotOptimize(sum);
}

}  // namespace benchstore
