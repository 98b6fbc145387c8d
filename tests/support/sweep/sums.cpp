#include "tests/support/sweep/sums.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <functional>
#include <utility>
#include <vector>

// The sums below are the rules the programs keep when they write; where the store keeps too little to tell a
// figure, it is not summed (each place says why). Left out altogether:
//   - a transaction's tenders: the transaction log keeps its total and not its tenders; they are summed
//     where they go, into the station's drawer and the sales table's tender rows;
//   - a customer's balance: the store keeps none apart from the A/R rows (receive), whose sum it is;
//   - a gift certificate's balance: a certificate is one row, sold once and redeemed whole, with no balance
//     to sum (its sale is summed against the log's, below);
//   - stock received: a receipt leaves no record of its own (a purchase order's rows are left as they were,
//     rewritten or deleted), so a product whose order rows changed in the run is not summed; nor is stock set
//     outright (the product window, the quick inventory, a count, an import, the integrator's updates), which
//     no row records either: only the stock of a product the run sold (itself or in a kit) is summed, and it
//     is summed wrongly when the same product's stock is also set outright in the run;
//   - a customer's figures set outright (the customer window, an import): only the customers with a
//     transaction recorded in the run are summed;
//   - bulk products (a unit broken out of a pack moves the pack's stock), rentals (their stock is in or out,
//     not counted) and services: their stock is not summed;
//   - a period a close cleared in the run: its figures restart, and the sums across it are not made (nor the
//     drawers' when the day was closed: the close sets them to the starting cash).
// Figures are held in ten-thousandths, as the store's currency columns keep them.

namespace sweep {

namespace {

using Money = int64_t;

struct Cell {
    bool null = true;
    std::string text;  // as SQLite gives it
    Money money = 0;   // a number, in ten-thousandths
};
using Row = std::vector<Cell>;

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return "";
    const size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// A key as the store compares it (its key columns are NOCASE), trimmed as the programs trim what they seek.
std::string Key(const std::string& s) { return Upper(Trim(s)); }

std::string Figure(Money m) {
    const bool negative = m < 0;
    const uint64_t a = negative ? static_cast<uint64_t>(-(m + 1)) + 1 : static_cast<uint64_t>(m);
    char text[48];
    if (a % 100 == 0)
        std::snprintf(text, sizeof text, "%s%llu.%02llu", negative ? "-" : "", static_cast<unsigned long long>(a / 10000),
                      static_cast<unsigned long long>((a % 10000) / 100));
    else
        std::snprintf(text, sizeof text, "%s%llu.%04llu", negative ? "-" : "", static_cast<unsigned long long>(a / 10000),
                      static_cast<unsigned long long>(a % 10000));
    return text;
}

// The store, opened read-only through SQLite's own file system (the tests' watchers stand in front of the
// default one).
class Store {
public:
    explicit Store(const std::filesystem::path& folder) : file_((folder / "store.db").string()) {
        if (sqlite3_open_v2(file_.c_str(), &h_, SQLITE_OPEN_READONLY, "unix") != SQLITE_OK) {
            error_ = file_ + " cannot be opened: " + (h_ ? sqlite3_errmsg(h_) : "out of memory");
            return;
        }
        sqlite3_busy_timeout(h_, 5000);
    }
    ~Store() { sqlite3_close(h_); }
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    const std::string& error() const { return error_; }

    // The rows of a query; a failure is kept (the first one) and gives no rows.
    std::vector<Row> rows(const std::string& sql) {
        std::vector<Row> out;
        if (!error_.empty()) return out;
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(h_, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
            error_ = file_ + " cannot be read (" + sql + "): " + sqlite3_errmsg(h_);
            sqlite3_finalize(s);
            return out;
        }
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            Row row(static_cast<size_t>(sqlite3_column_count(s)));
            for (int i = 0; i < sqlite3_column_count(s); ++i) {
                Cell& c = row[static_cast<size_t>(i)];
                const int type = sqlite3_column_type(s, i);
                c.null = type == SQLITE_NULL;
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
                c.text = t ? std::string(t, static_cast<size_t>(sqlite3_column_bytes(s, i))) : "";
                if (type == SQLITE_INTEGER) c.money = sqlite3_column_int64(s, i) * 10000;
                else if (type == SQLITE_FLOAT) c.money = std::llround(sqlite3_column_double(s, i) * 10000.0);
            }
            out.push_back(std::move(row));
        }
        if (rc != SQLITE_DONE) error_ = file_ + " cannot be read (" + sql + "): " + sqlite3_errmsg(h_);
        sqlite3_finalize(s);
        return out;
    }

private:
    std::string file_;
    sqlite3* h_ = nullptr;
    std::string error_;
};

// The text of a whole row, to tell the rows a run added from those it found; a column `left` (when not
// -1) left out.
std::string RowText(const Row& row, int left = -1) {
    std::string text;
    for (size_t i = 0; i < row.size(); ++i) {
        const Cell& c = row[i];
        if (static_cast<int>(i) != left) text += c.null ? std::string("\x01") : c.text;
        text += '\x1f';
    }
    return text;
}

// The rows of `after` that `before` did not hold (as many times as they are there more often), told apart
// without the column `left` (when not -1: a field a run may rename on rows it did not add).
std::vector<Row> Added(const std::vector<Row>& before, const std::vector<Row>& after, int left = -1) {
    std::map<std::string, int> held;
    for (const Row& r : before) ++held[RowText(r, left)];
    std::vector<Row> out;
    for (const Row& r : after) {
        int& n = held[RowText(r, left)];
        if (n > 0) --n;
        else out.push_back(r);
    }
    return out;
}

// ------------------------------------------------------------------------------------ the transaction log

// puttransactionlog's row (register/tender/translog.cpp). A no-sale ("(Open/Close)") and a number given up
// ("(Not Used)") are short rows: their number and cashier alone, and so is the mark a return of a past sale
// leaves ("000001 (Returned as 000002)").
constexpr const char* kLogColumns =
    "SELECT [Transaction Number], [Transaction Total], [Sales Total], [Product Sales], [Service Sales], [Rentals], "
    "[Special Charges], [Total Tax Collected], [Tax 1 Collected], [Tax 2 Collected], [Tax 3 Collected], "
    "[Payment on Account], [Sale of Gift Cert], [Customer Code], [Computer Name], [Transaction Date], "
    "[Transaction Time], [Cashier ID] FROM [Transaction Log]";
enum LogColumn {
    kNumber, kTotal, kSales, kProduct, kService, kRentals, kSpecial, kTax, kTax1, kTax2, kTax3, kOnAccount, kGift,
    kCustomer, kComputer
};
const char* const kLogNames[] = {"Transaction Number", "Transaction Total", "Sales Total", "Product Sales",
                                 "Service Sales", "Rentals", "Special Charges", "Total Tax Collected",
                                 "Tax 1 Collected", "Tax 2 Collected", "Tax 3 Collected", "Payment on Account",
                                 "Sale of Gift Cert"};

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool ShortRow(const std::string& number) {
    return EndsWith(number, "(Open/Close)") || EndsWith(number, "(Not Used)") ||
           number.find(" (Returned as ") != std::string::npos;
}
bool VoidRow(const std::string& number) { return EndsWith(number, " (Void)"); }

// The transaction a row belongs to: its number without " (Void)" or " (Return)" (a void is logged under the
// voided sale's number, its A/R rows too).
std::string BaseNumber(const std::string& number) {
    for (const char* tail : {" (Void)", " (Return)"})
        if (EndsWith(number, tail)) return Trim(number.substr(0, number.size() - std::string(tail).size()));
    return Trim(number);
}

void LogRowSums(const std::vector<Row>& log, std::vector<std::string>& out) {
    for (const Row& r : log) {
        const std::string number = Trim(r[kNumber].text);
        if (ShortRow(number)) continue;
        const std::string head = "Transaction Log " + number + ": ";
        auto m = [&](int c) { return r[static_cast<size_t>(c)].money; };
        // A sale's row is S+T, S-P-G, T, P, G; a return's and a void's the same negated (a food-stamp return:
        // -S and no tax).
        const Money total = m(kSales) + m(kTax) + m(kOnAccount) + m(kGift);
        if (m(kTotal) != total)
            out.push_back(head + "Transaction Total " + Figure(m(kTotal)) + " is not Sales Total + Total Tax Collected + "
                          "Payment on Account + Sale of Gift Cert = " + Figure(total));
        const Money sales = m(kProduct) + m(kService) + m(kRentals) + m(kSpecial);
        if (m(kSales) != sales)
            out.push_back(head + "Sales Total " + Figure(m(kSales)) + " is not Product Sales + Service Sales + Rentals + "
                          "Special Charges = " + Figure(sales));
        const Money tax = m(kTax1) + m(kTax2) + m(kTax3);
        if (m(kTax) != tax)
            out.push_back(head + "Total Tax Collected " + Figure(m(kTax)) + " is not Tax 1 + Tax 2 + Tax 3 Collected = " +
                          Figure(tax));
    }
}

// The log's number is not its key in the store (its index is the date's): each sale, return and void is
// logged once. A no-sale is logged under the number that comes next, as often as the drawer is opened. The
// numbers come round again after 999999 (KillTFile), so only the numbers the run logged are counted.
void LogKeys(const std::vector<Row>& log, const std::vector<Row>& added, std::vector<std::string>& out) {
    std::map<std::string, int> count;
    for (const Row& r : added) count[Key(r[kNumber].text)] = 0;
    for (const Row& r : log) {
        const auto it = count.find(Key(r[kNumber].text));
        if (it != count.end()) ++it->second;
    }
    for (const auto& [number, n] : count)
        if (n > 1) out.push_back("Transaction Log " + number + ": recorded " + std::to_string(n) + " times");
}

// ----------------------------------------------------------------------------------------- the sales table

// register/tender/sales.h: rows 1+slot the day's tenders (13+, 25+ the month's and year's), 40+item the
// day's figures (65+, 90+ the month's and year's), 115-117 the food-stamp qualified figures.
constexpr int kTenderRows[3] = {1, 13, 25};
constexpr int kItemRows[3] = {40, 65, 90};
constexpr int kTenderSlots = 12;
constexpr int kItems = 25;
const char* const kPeriods[3] = {"day", "month", "year"};

using Figures = std::map<int, Money>;

Figures SalesFigures(Store& s) {
    Figures f;
    for (const Row& r : s.rows("SELECT [Record], [Current] FROM [sales]"))
        f[static_cast<int>(r[0].money / 10000)] = r[1].money;
    return f;
}

Money At(const Figures& f, int record) {
    const auto it = f.find(record);
    return it == f.end() ? 0 : it->second;
}

// A period's block cleared by a close in the run: every figure of it zero now, some not before.
bool BlockCleared(const Figures& before, const Figures& after, int period) {
    bool held = false;
    for (int s = 0; s < kTenderSlots; ++s) {
        if (At(after, kTenderRows[period] + s) != 0) return false;
        held = held || At(before, kTenderRows[period] + s) != 0;
    }
    for (int i = 0; i < kItems; ++i) {
        if (At(after, kItemRows[period] + i) != 0) return false;
        held = held || At(before, kItemRows[period] + i) != 0;
    }
    return held;
}

// A period a close cleared while keeping what came after its read (a sale another register recorded while
// the close's report printed): it held figures before and now holds, slot by slot, just what the longer
// period `longer` moved by in the run. Without a close that cannot be: the period would hold its old
// figures as well.
bool BlockKept(const Figures& before, const Figures& after, int period, int longer) {
    bool held = false;
    auto slot = [&](int row, int longerRow) {
        held = held || At(before, row) != 0;
        return At(after, row) == At(after, longerRow) - At(before, longerRow);
    };
    for (int s = 0; s < kTenderSlots; ++s)
        if (!slot(kTenderRows[period] + s, kTenderRows[longer] + s)) return false;
    for (int i = 0; i < kItems; ++i)
        if (!slot(kItemRows[period] + i, kItemRows[longer] + i)) return false;
    return held;
}

// The periods of the sales table a run closed: cleared, or cleared keeping what came after the close's read.
void SalesClosed(const Figures& before, const Figures& after, bool cleared[3]) {
    for (int p = 0; p < 3; ++p) cleared[p] = cleared[p] || BlockCleared(before, after, p);
    for (int p = 0; p < 2; ++p) {
        int longer = p + 1;
        while (longer < 3 && cleared[longer]) ++longer;
        if (!cleared[p] && longer < 3) cleared[p] = BlockKept(before, after, p, longer);
    }
}

// ----------------------------------------------------------------------------------------------- products

struct Product {
    int type = 0;
    bool kit = false;
    std::string bulk;
    Money stock = 0;
    Money qty[4] = {};    // day, month, year, life
    Money sales[4] = {};  // day, month, year, life
};
const char* const kQtyNames[4] = {"Day Qty", "Month Qty", "Year Qty", "Life Qty"};
const char* const kSalesNames[4] = {"Day Sales", "Month Sales", "Year Sales", "Life Sales"};

std::map<std::string, Product> Products(Store& s) {
    std::map<std::string, Product> out;
    for (const Row& r : s.rows("SELECT [Product Code], [Type Code], [Kitted/Carry Along], [Bulk Product Code], "
                               "[Inventory Qty], [Day Qty], [Month Qty], [Year Qty], [Life Qty], [Day Sales], "
                               "[Month Sales], [Year Sales], [Life Sales] FROM [product1]")) {
        Product p;
        p.type = static_cast<int>(r[1].money / 10000);
        p.kit = Key(r[2].text) == "K";
        p.bulk = Key(r[3].text);
        p.stock = r[4].money;
        for (int k = 0; k < 4; ++k) {
            p.qty[k] = r[static_cast<size_t>(5 + k)].money;
            p.sales[k] = r[static_cast<size_t>(9 + k)].money;
        }
        out[Key(r[0].text)] = p;
    }
    return out;
}

// A column every product holds zero of now, which some product held before: cleared by a close.
template <class Figure>
bool ColumnCleared(const std::map<std::string, Product>& before, const std::map<std::string, Product>& after,
                   Figure figure) {
    bool held = false;
    for (const auto& [code, p] : after)
        if (figure(p) != 0) return false;
    for (const auto& [code, p] : before) held = held || figure(p) != 0;
    return held;
}

// A column a close cleared while keeping what came after its read: some product held figures before, and
// each now holds just what its `longer` column moved by in the run (as BlockKept).
bool ColumnKept(const std::map<std::string, Product>& before, const std::map<std::string, Product>& after,
                const std::function<Money(const Product&)>& figure, const std::function<Money(const Product&)>& longer) {
    bool held = false;
    for (const auto& [code, p] : after) {
        const auto was = before.find(code);
        const Money longerBefore = was == before.end() ? 0 : longer(was->second);
        if (figure(p) != longer(p) - longerBefore) return false;
    }
    for (const auto& [code, p] : before) held = held || figure(p) != 0;
    return held;
}

// The products' columns a run closed (as SalesClosed): quantities and sales, day to life.
void ProductsClosed(const std::map<std::string, Product>& before, const std::map<std::string, Product>& after,
                    bool qty[4], bool sales[4]) {
    for (int k = 0; k < 4; ++k) {
        qty[k] = qty[k] || ColumnCleared(before, after, [k](const Product& p) { return p.qty[k]; });
        sales[k] = sales[k] || ColumnCleared(before, after, [k](const Product& p) { return p.sales[k]; });
    }
    for (int k = 0; k < 2; ++k) {
        for (int figures = 0; figures < 2; ++figures) {
            bool* gone = figures ? sales : qty;
            int longer = k + 1;
            while (longer < 3 && gone[longer]) ++longer;
            if (gone[k] || longer == 3) continue;
            gone[k] = ColumnKept(
                before, after, [k, figures](const Product& p) { return figures ? p.sales[k] : p.qty[k]; },
                [longer, figures](const Product& p) { return figures ? p.sales[longer] : p.qty[longer]; });
        }
    }
}

// The parts of each kit and their counts per kit (putkit: Product n, Qty n).
std::map<std::string, std::vector<std::pair<std::string, Money>>> KitParts(Store& s) {
    std::string sql = "SELECT [Product Code]";
    for (int k = 1; k <= 16; ++k) sql += ", [Product " + std::to_string(k) + "], [Qty " + std::to_string(k) + "]";
    std::map<std::string, std::vector<std::pair<std::string, Money>>> out;
    for (const Row& r : s.rows(sql + " FROM [Kits]")) {
        auto& parts = out[Key(r[0].text)];
        for (size_t k = 0; k < 16; ++k) {
            const std::string part = Key(r[1 + 2 * k].text);
            if (!part.empty()) parts.emplace_back(part, r[2 + 2 * k].money);
        }
    }
    return out;
}

// Products whose purchase-order rows changed in the run: received (or ordered) meanwhile.
std::set<std::string> OrderedOrReceived(Store& before, Store& after) {
    const char* sql = "SELECT * FROM [PO]";
    const std::vector<Row> b = before.rows(sql), a = after.rows(sql);
    std::set<std::string> out;
    for (const Row& r : Added(b, a)) out.insert(Key(r[1].text));
    for (const Row& r : Added(a, b)) out.insert(Key(r[1].text));
    return out;
}

bool StockType(int type) { return type < 1 || type > 5; }  // LineType: 1 service ... 5 special charge

}  // namespace

ClosedPeriods PeriodsClosed(const std::filesystem::path& beforeFolder, const std::filesystem::path& data) {
    ClosedPeriods out;
    Store before(beforeFolder), after(data);
    if (!before.error().empty() || !after.error().empty()) return out;
    SalesClosed(SalesFigures(before), SalesFigures(after), out.sales);
    ProductsClosed(Products(before), Products(after), out.productQty, out.productSales);
    return out;
}

std::vector<std::string> StoreSums(const std::filesystem::path& beforeFolder, const std::filesystem::path& data,
                                   const ClosedPeriods& closed) {
    std::vector<std::string> out;
    Store before(beforeFolder), after(data);
    if (!before.error().empty()) return {before.error()};
    if (!after.error().empty()) return {after.error()};

    const std::vector<Row> logBefore = before.rows(kLogColumns), log = after.rows(kLogColumns);
    LogRowSums(log, out);
    std::vector<Row> added;
    // A change of a customer's code renames the customer on the log's rows (the register's customer window,
    // the office's): a row renamed so was not added by the run.
    for (Row& r : Added(logBefore, log, kCustomer))
        if (!ShortRow(Trim(r[kNumber].text))) added.push_back(std::move(r));
    LogKeys(log, added, out);
    auto addedSum = [&](int column, auto&& which) {
        Money sum = 0;
        for (const Row& r : added)
            if (which(r)) sum += r[static_cast<size_t>(column)].money;
        return sum;
    };
    auto all = [](const Row&) { return true; };

    // Open transactions: putWO CloseRecorded takes the row out in the transaction that records it.
    std::set<std::string> recorded;
    for (const Row& r : log) recorded.insert(Key(r[kNumber].text));
    for (const Row& r : after.rows("SELECT [Transaction Number] FROM [OpenTran]"))
        if (recorded.count(Key(r[0].text)))
            out.push_back("OpenTran " + Trim(r[0].text) + ": still open, and recorded in the Transaction Log");

    // The sales table: the day's, month's and year's figures move alike (AddSaleToSalesTotals,
    // SubtractReturnFromSalesTotals, the paid out), and the item figures by the transactions' own.
    const Figures salesBefore = SalesFigures(before), sales = SalesFigures(after);
    bool cleared[3] = {closed.sales[0], closed.sales[1], closed.sales[2]};
    SalesClosed(salesBefore, sales, cleared);
    auto moved = [&](int record) { return At(sales, record) - At(salesBefore, record); };
    auto alike = [&](int first, int stride, int count) {
        for (int k = 0; k < count; ++k) {
            int p0 = -1;
            for (int p = 0; p < 3; ++p) {
                if (cleared[p]) continue;
                const int record = first + stride * p + k;
                if (p0 < 0) {
                    p0 = p;
                    continue;
                }
                const int r0 = first + stride * p0 + k;
                if (moved(record) != moved(r0))
                    out.push_back("sales " + std::to_string(r0) + ": the " + kPeriods[p0] + "'s figure moved " +
                                  Figure(moved(r0)) + ", the " + kPeriods[p] + "'s (record " + std::to_string(record) +
                                  ") " + Figure(moved(record)));
            }
        }
    };
    alike(kTenderRows[0], 12, kTenderSlots);
    alike(kItemRows[0], 25, kItems);
    alike(115, 1, 1);
    int open = -1;
    for (int p = 2; p >= 0; --p)
        if (!cleared[p]) open = p;
    if (open >= 0) {
        const std::pair<int, int> items[] = {{14, kProduct}, {15, kService},   {16, kRentals}, {22, kSpecial},
                                             {17, kGift},    {18, kOnAccount}, {11, kTax1},    {12, kTax2},
                                             {13, kTax3}};
        for (const auto& [item, column] : items) {
            const int record = kItemRows[open] + item;
            const Money logged = addedSum(column, all);
            if (moved(record) != logged)
                out.push_back("sales " + std::to_string(record) + ": " + kLogNames[column] + " moved " +
                              Figure(moved(record)) + " but the transactions recorded total " + Figure(logged));
        }
    }

    // The drawers: a sale adds its tenders less the change, a return or a void takes its tenders back
    // (putdrawertotals), so each station's tenders move by the totals it recorded; a void of a past transaction
    // leaves them as they were when the cashier says so. A paid out adds to Cash Paid Out alone. The close of
    // the day sets them to the starting cash: not summed then. A station's row laid during the run (none was
    // there, or another station took it away) starts from the station's starting cash, the first line of
    // misc32.tvy in the data folder; where that cannot be read, its tenders are not summed.
    if (!cleared[0]) {
        std::optional<Money> startingCash;
        if (FILE* f = std::fopen((data / "misc32.tvy").c_str(), "rb")) {
            char line[64] = {};
            if (std::fgets(line, sizeof line, f)) {
                char* endp = nullptr;
                const double v = std::strtod(line, &endp);
                if (endp != line) startingCash = std::llround(v * 10000.0);
            }
            std::fclose(f);
        }
        const char* sql = "SELECT [Computer Name], [Cash], [Check], [Visa], [MasterCard], [AMEX], [Novus], "
                          "[InHouse Credit], [User Defined 1], [User Defined 2], [User Defined 3], [Gift Certs], "
                          "[Food Stamps], [Cash Paid Out] FROM [Drawers]";
        std::map<std::string, std::pair<Money, Money>> drawers;  // tenders, paid out: moved
        std::map<std::string, std::string> names;
        std::set<std::string> laid, there;
        for (int side = 0; side < 2; ++side) {
            for (const Row& r : (side ? after : before).rows(sql)) {
                if (!side) there.insert(Key(r[0].text));
                else if (!there.count(Key(r[0].text))) laid.insert(Key(r[0].text));
                Money tenders = 0;
                for (size_t c = 1; c <= 12; ++c) tenders += r[c].money;
                auto& d = drawers[Key(r[0].text)];
                names[Key(r[0].text)] = Trim(r[0].text);
                d.first += side ? tenders : -tenders;
                d.second += side ? r[13].money : -r[13].money;
            }
        }
        for (const Row& r : added) {
            drawers[Key(r[kComputer].text)];
            names.emplace(Key(r[kComputer].text), Trim(r[kComputer].text));
        }
        Money paidOut = 0;
        for (const auto& [computer, d] : drawers) {
            auto here = [&](const Row& r) { return Key(r[kComputer].text) == computer; };
            const Money logged = addedSum(kTotal, here);
            const Money voids = addedSum(kTotal, [&](const Row& r) { return here(r) && VoidRow(Trim(r[kNumber].text)); });
            paidOut += d.second;
            // A row laid during the run holds the starting cash where the station's settings were read
            // before it was laid, and none where the row was laid first.
            const bool isLaid = laid.count(computer) != 0;
            if (isLaid && !startingCash) continue;
            const Money start = isLaid ? *startingCash : 0;
            const bool adds = d.first == logged || d.first == logged - voids || d.first == start + logged ||
                              d.first == start + logged - voids;
            if (!adds)
                out.push_back("Drawers " + names[computer] + ": the tenders moved " + Figure(d.first) +
                              " but the transactions recorded there total " + Figure(logged) +
                              (isLaid ? " (over a starting cash of " + Figure(start) + " or none)" : std::string()));
        }
        const char* paidSql = "SELECT [Date], [Time], [Employee ID], [Explanation], [Amount] FROM [PaidOut]";
        const std::vector<Row> paidBefore = before.rows(paidSql), paid = after.rows(paidSql);
        Money recordedOut = 0;
        for (const Row& r : Added(paidBefore, paid)) recordedOut += r[4].money;
        for (const Row& r : Added(paid, paidBefore)) recordedOut -= r[4].money;
        if (paidOut != recordedOut)
            out.push_back("Drawers: Cash Paid Out moved " + Figure(paidOut) + " but the paid outs recorded total " +
                          Figure(recordedOut));
    }

    // Products: every line of a sale adds its quantity and amount to the product's day, month, year and (where
    // the store keeps them) life figures (ChangeProductSales), and takes its quantity out of stock
    // (inventoryupdate; a kit out of its parts' stock, putkit).
    const std::map<std::string, Product> productsBefore = Products(before), products = Products(after);
    bool qtyCleared[4], salesCleared[4];
    for (int k = 0; k < 4; ++k) {
        qtyCleared[k] = closed.productQty[k];
        salesCleared[k] = closed.productSales[k];
    }
    ProductsClosed(productsBefore, products, qtyCleared, salesCleared);
    std::map<std::string, Money> sold;  // quantity sold in the run, where it can be told
    for (const auto& [code, p] : products) {
        const auto was = productsBefore.find(code);
        if (was == productsBefore.end()) continue;
        const Product& b = was->second;
        for (int figures = 0; figures < 2; ++figures) {
            const Money* now = figures ? p.sales : p.qty;
            const Money* then = figures ? b.sales : b.qty;
            const bool* gone = figures ? salesCleared : qtyCleared;
            const char* const* names = figures ? kSalesNames : kQtyNames;
            int k0 = -1;
            for (int k = 0; k < 4; ++k) {
                if (gone[k]) continue;
                // The life figures stay as they are where the store keeps none (its setting).
                if (k == 3 && now[3] == then[3]) continue;
                if (k0 < 0) {
                    k0 = k;
                    if (!figures) sold[code] = now[k] - then[k];
                    continue;
                }
                if (now[k] - then[k] != now[k0] - then[k0])
                    out.push_back("product1 " + code + ": " + names[k0] + " moved " + Figure(now[k0] - then[k0]) +
                                  ", " + names[k] + " " + Figure(now[k] - then[k]));
            }
        }
    }
    std::map<std::string, Money> expected;  // stock moved by the sales
    const auto kits = KitParts(after);
    for (const auto& [code, q] : sold) {
        if (q == 0) continue;
        const Product& p = products.at(code);
        if (!p.kit) {
            expected[code] -= q;
            continue;
        }
        const auto parts = kits.find(code);
        if (parts == kits.end()) continue;
        for (const auto& [part, count] : parts->second) {
            // The count per kit times the kits sold, in ten-thousandths.
            expected[part] -= static_cast<Money>((static_cast<__int128>(count) * q) / 10000);
        }
    }
    std::set<std::string> bulk;
    for (const auto& [code, p] : products) {
        if (p.bulk.empty()) continue;
        bulk.insert(code);
        bulk.insert(p.bulk);
    }
    const std::set<std::string> received = OrderedOrReceived(before, after);
    for (const auto& [code, p] : products) {
        const auto was = productsBefore.find(code);
        if (was == productsBefore.end() || p.kit || !StockType(p.type) || bulk.count(code) || received.count(code))
            continue;
        // Stock is set outright too (the product window, the quick inventory, a count, an import, the
        // integrator's updates), which no row records: only a product the run sold is summed.
        const auto q = sold.find(code);
        if ((q == sold.end() || q->second == 0) && !expected.count(code)) continue;
        const Money moved = p.stock - was->second.stock;
        const Money want = expected.count(code) ? expected[code] : 0;
        if (moved != want)
            out.push_back("product1 " + code + ": Inventory Qty moved " + Figure(moved) + " but its sales move it " +
                          Figure(want));
    }

    // Customers: a sale adds its sales (S-P-G, the log's Sales Total) to the customer's month, year and life
    // figures; a return and a void take them back (PostCustomer).
    {
        const char* sql = "SELECT [Customer Code], [Month to Date], [Year to Date], [Life Sales] FROM [customer]";
        std::map<std::string, Row> was;
        std::vector<Row> now = after.rows(sql);
        for (Row& r : before.rows(sql)) was[Key(r[0].text)] = std::move(r);
        const char* const names[3] = {"Month to Date", "Year to Date", "Life Sales"};
        bool gone[3];
        for (size_t c = 0; c < 3; ++c) {
            bool held = false, zero = true;
            for (const auto& [code, r] : was) held = held || r[c + 1].money != 0;
            for (const Row& r : now) zero = zero && r[c + 1].money == 0;
            gone[c] = held && zero;
        }
        for (const Row& r : now) {
            const std::string code = Key(r[0].text);
            const auto b = was.find(code);
            if (b == was.end()) continue;
            // The figures are set outright too (the customer window, an import), which no row records: only a
            // customer with a transaction recorded in the run is summed.
            bool theirs = false;
            for (const Row& l : added) theirs = theirs || Key(l[kCustomer].text) == code;
            if (!theirs) continue;
            const Money logged = addedSum(kSales, [&](const Row& l) { return Key(l[kCustomer].text) == code; });
            for (size_t c = 0; c < 3; ++c) {
                if (gone[c]) continue;
                const Money m = r[c + 1].money - b->second[c + 1].money;
                // Life: where the store keeps it.
                if (c == 2 && m == 0) continue;
                if (m != logged)
                    out.push_back("customer " + Trim(r[0].text) + ": " + names[c] + " moved " + Figure(m) +
                                  " but the sales recorded for the customer total " + Figure(logged));
            }
        }
    }

    // A/R rows: a payment on account is one row under the transaction's number (putreceive; a void's under the
    // voided sale's number), its Payment the payment line's amount, as the log's Payment on Account.
    {
        const char* sql = "SELECT [Transaction], [Payment] FROM [receive]";
        std::map<std::string, Money> payments;
        std::map<std::string, std::string> names;
        for (const Row& r : after.rows(sql)) {
            payments[Key(r[0].text)] += r[1].money;
            names[Key(r[0].text)] = Trim(r[0].text);
        }
        for (const Row& r : before.rows(sql)) {
            payments[Key(r[0].text)] -= r[1].money;
            names[Key(r[0].text)] = Trim(r[0].text);
        }
        std::map<std::string, Money> logged;
        for (const Row& r : added) {
            const std::string n = Key(BaseNumber(Trim(r[kNumber].text)));
            logged[n] += r[kOnAccount].money;
            names.emplace(n, BaseNumber(Trim(r[kNumber].text)));
        }
        // Only the numbers the run logged: rows without a transaction are the office's (a payment taken there,
        // a balance forwarded), and the office's A/R maintenance combines and removes the rows of past
        // transactions into a balance forward.
        for (const auto& [n, l] : logged) {
            const Money m = payments.count(n) ? payments[n] : 0;
            if (m != l)
                out.push_back("receive " + names[n] + ": Payment moved " + Figure(m) +
                              " but the transaction's Payment on Account is " + Figure(l));
        }
    }

    // Gift certificates: a sale adds the certificate's row, its Face Value the line's price, under the sale's
    // number (putgift Sell), as the log's Sale of Gift Cert; a void of the sale deletes it; a return of it marks
    // it redeemed and leaves it there (its return's row is left out). Certificates are added and taken out in
    // the office's tables too: only the transactions the run logged are summed.
    {
        const char* sql = "SELECT [Sold Trns Number], [Face Value] FROM [Gift]";
        std::map<std::string, Money> sold, logged;
        std::map<std::string, std::string> names;
        for (const Row& r : added) {
            const std::string number = Trim(r[kNumber].text);
            const std::string n = Key(BaseNumber(number));
            names.emplace(n, BaseNumber(number));
            sold[n];
            if (!EndsWith(number, " (Return)")) logged[n] += r[kGift].money;
        }
        for (const Row& r : after.rows(sql)) {
            const auto it = sold.find(Key(r[0].text));
            if (it != sold.end()) it->second += r[1].money;
        }
        for (const Row& r : before.rows(sql)) {
            const auto it = sold.find(Key(r[0].text));
            if (it != sold.end()) it->second -= r[1].money;
        }
        for (const auto& [n, m] : sold)
            if (m != logged[n])
                out.push_back("Gift " + names[n] + ": Face Value sold moved " + Figure(m) +
                              " but the transaction's Sale of Gift Cert is " + Figure(logged[n]));
    }

    if (!before.error().empty()) out.push_back(before.error());
    if (!after.error().empty()) out.push_back(after.error());
    return out;
}

}  // namespace sweep
