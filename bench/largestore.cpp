/*
 * Fills a shop's database with a large, repeatable set of made-up rows, and checks such a store
 * afterwards. A Plan derives rows from a Size by arithmetic alone, so any row can be worked out
 * again later. ForEachSale walks the transactions in number order, Add sums them into Totals, and
 * Layer writes the tables from both through a Writer for SQLite or PostgreSQL. A Writer needs
 * begin, then the values and endRow for each row, then end. KnownOf and Check rebuild the Plan, so
 * they need the Size the store was laid with.
 */
#include "bench/largestore.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "common/filenames.h"
#include "common/ndatafile.h"
#include "platform/db/create.h"
#include "platform/db/dao.h"
#include "platform/db/sql_text.h"
#include "platform/db/sqlite_file.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/errors.h"
#include "store/catalogue.h"
#include "store/maker.h"
#include "store/passwords.h"
#include "store/startup.h"

namespace largestore {

namespace {

// ---- days ------------------------------------------------------------------------------------------

// Days since 1970-01-01 of a civil date, and back, through the runtime's calendar (whose day 25569 that
// is).
constexpr int64_t kUnixDay = 25569;

// The cast drops any part of a day, so the result is a whole day number: 1970-01-01 has serial
// 25569 and gives 0, 1970-01-02 gives 1. CivilFromDays adds the same constant back, so the two
// must change together.
int64_t DaysFromCivil(int y, int m, int d) {
    return static_cast<int64_t>(rt::DateSerial(y, m, d).serial) - kUnixDay;
}

struct Civil {
    int y, m, d;
};

Civil CivilFromDays(int64_t z) {
    const rt::DateParts p = rt::SplitDate(rt::Date{static_cast<double>(z + kUnixDay)});
    return {p.year, p.month, p.day};
}

// kFirstDay has to be year, month and day joined by hyphens. The result is day 0 of the plan: the
// other day indexes are offsets from it, and a calendar date comes back by adding the offset to
// Plan::first.
int64_t FirstDayNumber() {
    int y = 0, m = 0, d = 0;
    std::sscanf(kFirstDay, "%d-%d-%d", &y, &m, &d);
    return DaysFromCivil(y, m, d);
}

std::string Iso(int64_t dayNumber) {
    const Civil c = CivilFromDays(dayNumber);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", c.y, c.m, c.d);
    return buf;
}

// The blank that parts date and time is the first character of the time format, not a separate
// step. With 45296 seconds the hours are 12, the minutes 754 % 60 = 34 and the seconds 56, giving
// " 12:34:56" after the date.
std::string IsoTime(int64_t dayNumber, int seconds) {
    char buf[32];
    std::snprintf(buf, sizeof buf, " %02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return Iso(dayNumber) + buf;
}

std::string Clock(int seconds) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return buf;
}

// ---- names and numbers -------------------------------------------------------------------------------

std::string Numbered(const char* prefix, int64_t n, int width) {
    // The width is a minimum filled with zeros, not a limit: prefix "P", 42 and width 7 give
    // "P0000042", while a number with more digits than the width is written whole. An equal width
    // keeps codes in number order when they are sorted as text.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%s%0*lld", prefix, width, static_cast<long long>(n));
    return buf;
}

// The splitmix64 finalizer: it scatters neighbouring inputs over the 64-bit range with unsigned
// arithmetic that wraps by definition. It keeps no state between calls, so prices, customers and
// lines can be asked for in any order and come out the same. Changing a constant here changes the
// planned data, and a store laid earlier no longer agrees with Check.
uint64_t Mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

const char* const kWords[] = {"Hammer",  "Wrench",  "Lantern", "Blanket", "Kettle",  "Basket", "Candle",
                              "Glove",   "Helmet",  "Jacket",  "Ladder",  "Mirror",  "Needle", "Pillow",
                              "Rope",    "Scarf",   "Shovel",  "Teapot",  "Towel",   "Bucket", "Cable",
                              "Drill",   "Funnel",  "Hinge",   "Pliers",  "Saw",     "Sponge", "Stapler",
                              "Thermos", "Umbrella", "Vase",   "Whistle", "Zipper",  "Anchor", "Bolt",
                              "Brush",   "Chisel",  "Clamp",   "Cooler",  "Crate"};
const char* const kLastNames[] = {"Abbott", "Barlow",  "Carver", "Dalton",  "Ellis",  "Foster", "Garner",
                                  "Hadley", "Ingram",  "Jarvis", "Keller",  "Lowell", "Marsh",  "Nolan",
                                  "Orton",  "Prescott", "Quinn", "Rowe",    "Sutton", "Thorne", "Upton",
                                  "Vance",  "Whitman", "Yates",  "Ashford", "Brandt", "Corbin", "Dunmore",
                                  "Emery",  "Fenwick", "Gould",  "Harlan",  "Irwin",  "Judd",   "Kirby",
                                  "Langley", "Mercer", "Norris", "Oakley",  "Pryor"};
const char* const kFirstNames[] = {"Ann",  "Ben",  "Carl", "Dora", "Eve",  "Fred", "Gina", "Hal",
                                   "Ida",  "Jon",  "Kay",  "Lou",  "Mae",  "Ned",  "Olga", "Pete",
                                   "Rita", "Sam",  "Tess", "Vic",  "Walt", "Zoe",  "Amos", "Bea"};
// Counted from the arrays, so a name can be added without touching the code that takes an index
// modulo the count. Doing so still moves the names given to existing indexes, and with them the
// contents of the store.
constexpr int kWordCount = sizeof kWords / sizeof kWords[0];
constexpr int kLastNameCount = sizeof kLastNames / sizeof kLastNames[0];
constexpr int kFirstNameCount = sizeof kFirstNames / sizeof kFirstNames[0];

// Must be at least 2: on the busy day ForEachSale spreads the ordinary sales over kStations - 1
// stations, and with one station that would be a division by zero.
constexpr int kStations = 4;
constexpr int kCashiers = 20;
constexpr int kDepartments = 40;
constexpr int kPoLines = 10;
constexpr int kTaxPercent = 6;
// Numbers repeat after this many transactions: the registers' numbers are six digits.
constexpr int64_t kNumbersBeforeRepeat = 1000000;

// ---- the plan: every row a function of the Size ------------------------------------------------------

struct Plan {
    // The members below are declared in the order they are initialised, and `first` is ready
    // before the constructor body runs. The body then fills the rest from `s`, later values
    // building on earlier ones.
    Size s;
    int64_t first = FirstDayNumber();
    int kits = 0, rentalProducts = 0, stockFirst = 0, stockCount = 0, vendors = 0;
    int64_t restTransactions = 0;
    int busyDay = 0;
    int64_t window = 0;  // the last transactions, whose numbers are all different

    // Product indexes fall into three runs: kits first, then stock, then rentals at the end. A
    // million products and 50000 rentals give kits 0 to 999, stock 1000 to 949999 and rentals from
    // 950000, so stockCount is 949000. The kit and rental counts must be known before stockCount
    // is taken from what is left.
    explicit Plan(const Size& size) : s(size) {
        kits = std::max(1, s.products / 1000);
        // At most a quarter of the products are rentals, so that stock remains for the sale lines;
        // the inner maximum keeps the upper bound of the clamp from falling below its lower one.
        // With 8 products and 50 rentals asked for, 2 are made, leaving 1 kit and 5 stock
        // products.
        rentalProducts = std::clamp(s.rentals, 1, std::max(1, s.products / 4));
        stockFirst = kits;
        stockCount = std::max(1, s.products - kits - rentalProducts);
        vendors = std::clamp(s.products / 5000, 1, 200);
        // The busy day's block is taken out first and the remainder is spread over the period.
        // Both parts add up to the planned transactions as long as the block is not larger than
        // the total, which Scaled sees to by capping it at half.
        restTransactions = std::max<int64_t>(0, int64_t(s.transactions) - s.busyDayTransactions);
        // Late in the year, where the numbers of the busy day follow one another without going round.
        busyDay = s.periodDays * 3 / 4;
        // At two million transactions the numbers have gone round, so a six-digit number alone
        // names two sales. Layaways and rentals are therefore drawn from the last million, where a
        // number points to one sale of the window.
        window = std::min<int64_t>(s.transactions, kNumbersBeforeRepeat);
    }

    // ---- products
    std::string product(int i) const { return Numbered("P", i, 7); }
    bool isKit(int i) const { return i < kits; }
    bool isRental(int i) const { return i >= s.products - rentalProducts; }
    // Kits and rentals are excluded first, so serial-numbered products are stock with an index
    // ending in 50. With stock starting at 1000 the first is 1050. KnownOf may find none in a very
    // small store.
    bool isSerial(int i) const { return !isKit(i) && !isRental(i) && i % 100 == 50; }
    // The remainder runs from 0 to 19899, so prices lie between 99 and 19998 cents. The cost is 55
    // percent of that with the fraction dropped: a price of 19998 gives 10998.
    int64_t priceCents(int i) const { return 99 + int64_t(Mix(uint64_t(i)) % 19900); }
    int64_t costCents(int i) const { return priceCents(i) * 55 / 100; }
    int vendorOf(int i) const { return i % vendors; }
    std::string vendor(int v) const { return Numbered("V", v + 1, 4); }
    int departmentOf(int i) const { return 1 + i % kDepartments; }
    std::string sku(int i) const { return Numbered("", 400000000000ll + i, 12); }
    std::string description(int i) const { return std::string(kWords[i % kWordCount]) + " " + Numbered("", i, 7); }

    // ---- customers
    std::string customer(int c) const { return Numbered("C", c, 7); }
    // The added 7 here and 11 below give the two names different inputs to Mix, so a customer's
    // first name does not simply follow from the last name.
    const char* lastName(int c) const { return kLastNames[Mix(uint64_t(c) + 7) % kLastNameCount]; }
    const char* firstName(int c) const { return kFirstNames[Mix(uint64_t(c) + 11) % kFirstNameCount]; }
    // A/R row r of customer c: even rows are charges, odd rows pay half of the charge before.
    int64_t chargeCents(int c, int r) const { return 2000 + int64_t(Mix(uint64_t(c) * 131 + r) % 10000); }
    // Valid for odd rows only, since it looks back at row r - 1. Half of an odd amount is rounded
    // down: a charge of 3001 is paid with 1500 and leaves 1501 owing.
    int64_t paymentCents(int c, int r) const { return chargeCents(c, r - 1) / 2; }
    // Rows step through the period by equal parts, and the customer's index shifts them within one
    // part. With 365 days and 4 rows, row 2 of customer 100 falls on day 182 + 100 % 91 = 191. The
    // maxima keep the divisors above zero when there are no rows or more rows than days, and the
    // minimum keeps the date inside the period.
    int arDay(int c, int r) const {
        const int a = std::max(1, s.arRowsPerCustomer);
        return std::min(s.periodDays - 1, r * s.periodDays / a + c % std::max(1, s.periodDays / a));
    }
    // Adds the same amounts that Layer::receive writes, so it is the figure Check expects from the
    // sum of charges less the sum of payments in the table. A change to the charge and payment
    // pattern has to be made in both places.
    int64_t balanceCents(int c) const {
        int64_t b = 0;
        for (int r = 0; r < s.arRowsPerCustomer; ++r) b += r % 2 == 0 ? chargeCents(c, r) : -paymentCents(c, r);
        return b;
    }

    // ---- transactions, in number order: each day the day's share of the rest at every station, then
    // on the busy day its block at the busy station.
    int64_t restBefore(int day) const { return restTransactions * day / s.periodDays; }
    // Up to and including the busy day only ordinary sales come before the block, hence day + 1.
    // In the full size that is 1980000 * 274 / 365 = 1486356, whose printed number is 486357.
    // ForEachSale must keep placing the block after the day's ordinary sales for this to hold.
    int64_t busyStart() const { return restBefore(busyDay + 1); }
    // The registers take 1, 2, ... 999999, then 000000 and on again (blocks of a thousand, one after another).
    std::string number(int64_t t) const { return Numbered("", (t + 1) % kNumbersBeforeRepeat, 6); }
    int customerOf(int64_t t) const { return int(Mix(uint64_t(t) * 3 + 1) % uint64_t(s.customers)); }
    int lineProduct(int64_t t, int j) const {
        return stockFirst + int(Mix(uint64_t(t) * 64 + uint64_t(j)) % uint64_t(stockCount));
    }
    // One of a serial-numbered product: a line carries one serial number.
    int lineQuantity(int64_t t, int j) const { return isSerial(lineProduct(t, j)) ? 1 : 1 + int((t + j) % 3); }
    // Rounds half a cent up, for amounts that are not negative: 1058 cents give (6348 + 50) / 100
    // = 63, and 1059 cents give (6354 + 50) / 100 = 64.
    static int64_t Tax(int64_t cents) { return (cents * kTaxPercent + 50) / 100; }

    // ---- layaways, rentals and receipts: among the last `window` transactions (numbers not repeated)
    int64_t layawayTransaction(int k) const { return s.transactions - window + int64_t(k) * window / s.layaways; }
    // Rentals start half a step into the window, so they do not all fall on the layaways'
    // transactions. In the full size both step by 20: layaways take 1000000, 1000020 and so on,
    // rentals 1000010, 1000030 and so on. The remainder by window keeps the result below the end
    // of the plan, and with more rentals than transactions several share one.
    int64_t rentalTransaction(int k) const {
        const int64_t spread = int64_t(k) * window / rentalProducts + window / (2 * rentalProducts);
        return s.transactions - window + spread % window;
    }
    // One transaction in twenty keeps its receipt text, taken from the end of the plan: 100000 of
    // two million. The limits keep it within the window and at one or more.
    int64_t receipts() const { return std::max<int64_t>(1, std::min<int64_t>(window, s.transactions / 20)); }

    // ---- purchase orders
    std::string po(int k) const { return Numbered("PO", k + 1, 6); }
    // An order has no more lines than a vendor has stock products, rounded down, so its lines name
    // different products whenever that share is at least one.
    int poLines() const { return std::min(kPoLines, std::max(1, stockCount / vendors)); }
    // Line j of PO k: products of the PO's vendor, spread over the vendor's stock.
    int poProduct(int k, int j) const {
        const int v = k % vendors;
        // Stock products of vendor v are i = v + vendors * m (for i within the stock range).
        const int firstM = (stockFirst - v + vendors - 1) / vendors;
        // firstM is rounded up and lastM down, which keeps the products inside the stock run at
        // both ends. For vendor 3 of 200 with stock 1000 to 949999 they are 5 and 4749, so
        // products 1003 to 949803. Without this an order could name a kit or a rental.
        const int lastM = (stockFirst + stockCount - 1 - v) / vendors;
        const int span = std::max(1, lastM - firstM + 1);
        const int m = firstM + int((int64_t(k / vendors) * kPoLines + j) % span);
        return v + vendors * m;
    }

    std::string station(int n) const { return "STATION" + std::to_string(n + 1); }
    std::string cashier(int n) const { return Numbered("E", n + 1, 3); }
};

// One transaction as the plan lays it.
struct Sale {
    // Counts from 0 over the whole plan and is the input for the sale's customer, lines and
    // number. `day` counts from 0 at the store's first day, and `station` is an index that
    // Plan::station turns into a name.
    int64_t t = 0;
    int day = 0;
    int station = 0;
    int seconds = 0;  // the time of day
};

// Calls `each` for every transaction in number order.
template <class Each>
void ForEachSale(const Plan& p, Each&& each) {
    // One object is reused for the whole walk and handed out by const reference. A callback that
    // needs a sale later must copy it, as rentals does. Its `t` runs on across days and is raised
    // only after the callback returns.
    Sale sale;
    for (int day = 0; day < p.s.periodDays; ++day) {
        // Taking the difference of two running totals loses nothing to rounding: 10 sales over 3
        // days have totals 0, 3, 6 and 10, so the days get 3, 3 and 4. Dividing per day would give
        // 3 each and lose one.
        const int64_t rest = p.restBefore(day + 1) - p.restBefore(day);
        const bool busy = day == p.busyDay;
        for (int64_t k = 0; k < rest; ++k) {
            sale.day = day;
            // On the busy day the ordinary sales keep off station 0, which then holds the block
            // and nothing else. Check relies on this when it compares that station's count with
            // busyDayTransactions.
            sale.station = busy ? 1 + int(k % (kStations - 1)) : int(sale.t % kStations);
            // Sales are spread evenly over twelve hours from 08:00, so with 100 in a day number 50
            // falls at 14:00 and the last before 20:00. The product is worked out in 64 bits
            // before it is narrowed.
            sale.seconds = 8 * 3600 + int(k * 12 * 3600 / std::max<int64_t>(1, rest));
            each(sale);
            ++sale.t;
        }
        // The clock starts again at 08:00 for the block while `t` goes on counting. Within the
        // busy day a higher transaction number can therefore have an earlier time, and code that
        // needs time order cannot take it from number order.
        if (busy) {
            for (int64_t k = 0; k < p.s.busyDayTransactions; ++k) {
                sale.day = day;
                sale.station = 0;
                sale.seconds = 8 * 3600 + int(k * 12 * 3600 / std::max(1, p.s.busyDayTransactions));
                each(sale);
                ++sale.t;
            }
        }
    }
}

// What the transactions add up to: the period figures of products, customers and days.
struct Totals {
    // The vectors are indexed by product, customer or day, the same indexes that Plan uses. In the
    // last-day and last-sale vectors -1 means no sale, because 0 is a real day and a real
    // transaction; the writers turn it into null.
    std::vector<int32_t> productYearQty, productMonthQty, productLastDay;
    std::vector<int64_t> productYearSales, productMonthSales;
    std::vector<int32_t> customerLastDay;
    std::vector<int64_t> customerLastSale, customerYear, customerMonth, customerLife;
    std::vector<int64_t> daySales, dayTax, dayCount;
    int yearStartDay = 0, monthStartDay = 0;
};

Totals Add(const Plan& p) {
    Totals x;
    const int n = p.s.products, c = p.s.customers, d = p.s.periodDays;
    x.productYearQty.assign(size_t(n), 0);
    x.productMonthQty.assign(size_t(n), 0);
    x.productLastDay.assign(size_t(n), -1);
    x.productYearSales.assign(size_t(n), 0);
    x.productMonthSales.assign(size_t(n), 0);
    x.customerLastDay.assign(size_t(c), -1);
    x.customerLastSale.assign(size_t(c), -1);
    x.customerYear.assign(size_t(c), 0);
    x.customerMonth.assign(size_t(c), 0);
    x.customerLife.assign(size_t(c), 0);
    x.daySales.assign(size_t(d), 0);
    x.dayTax.assign(size_t(d), 0);
    x.dayCount.assign(size_t(d), 0);
    // The year and month of the last day: their first days (never before the store's first day).
    const Civil last = CivilFromDays(p.first + d - 1);
    // A first day before the period would give a negative offset, so it becomes 0 and the whole
    // period counts. A period starting on 1 March and ending the same year has a year start of 0
    // instead of -59 or -60.
    x.yearStartDay = int(std::max<int64_t>(0, DaysFromCivil(last.y, 1, 1) - p.first));
    x.monthStartDay = int(std::max<int64_t>(0, DaysFromCivil(last.y, last.m, 1) - p.first));
    ForEachSale(p, [&](const Sale& s) {
        int64_t total = 0;
        for (int j = 0; j < p.s.linesPerTransaction; ++j) {
            const int i = p.lineProduct(s.t, j), q = p.lineQuantity(s.t, j);
            const int64_t amount = q * p.priceCents(i);
            total += amount;
            if (s.day >= x.yearStartDay) {
                x.productYearQty[size_t(i)] += q;
                x.productYearSales[size_t(i)] += amount;
            }
            if (s.day >= x.monthStartDay) {
                x.productMonthQty[size_t(i)] += q;
                x.productMonthSales[size_t(i)] += amount;
            }
            // Plain assignment is enough because ForEachSale goes through the days in ascending
            // order, so the last write is the latest sale. The customer's last day and last sale
            // below depend on the same order.
            x.productLastDay[size_t(i)] = s.day;
        }
        const size_t cu = size_t(p.customerOf(s.t));
        x.customerLastDay[cu] = s.day;
        x.customerLastSale[cu] = s.t;
        x.customerLife[cu] += total;
        if (s.day >= x.yearStartDay) x.customerYear[cu] += total;
        if (s.day >= x.monthStartDay) x.customerMonth[cu] += total;
        x.daySales[size_t(s.day)] += total;
        // Tax is rounded per transaction and then added, so a day's tax agrees with the sum over
        // the transaction log. Two sales of 1058 cents give 63 + 63 = 126, whereas tax on their
        // sum of 2116 would be 127.
        x.dayTax[size_t(s.day)] += Plan::Tax(total);
        x.dayCount[size_t(s.day)] += 1;
    });
    return x;
}

// ---- writers -----------------------------------------------------------------------------------------

// Rows into one table at a time, values in the order of the columns named at begin.
class Writer {
public:
    virtual ~Writer() = default;
    // The number and order of the values in a row must match `columns`, since neither writer
    // checks it: values are placed by count alone. The database name matters to the server writer
    // only. The next begin must wait until end has closed the table before.
    virtual void begin(std::string_view database, const std::string& table,
                       const std::vector<std::string>& columns) = 0;
    virtual void text(std::string_view) = 0;
    virtual void integer(int64_t) = 0;
    // Also carries quantities, in hundredths, so a quantity of 3 is passed as 300 and stored as 3.
    virtual void money(int64_t cents) = 0;
    virtual void null() = 0;
    virtual void endRow() = 0;
    // Ends the table: its indexes made again. The rows written.
    virtual int64_t end() = 0;
    // Empties the sales table, which the empty store lays with its rows (before begin).
    virtual void clearSales() = 0;
    // Yes is stored as -1, the value Access databases use for true, so a comparison with True made
    // in that convention holds.
    void yesNo(bool on) { integer(on ? -1 : 0); }
};

[[noreturn]] void Fail(const std::string& table, const std::string& what) {
    throw std::runtime_error(table + ": " + what);
}

// Table and column names here contain blanks and a slash, which plain SQL names cannot, so they go
// in double quotes. A quote inside a name is doubled: a"b becomes "a""b".
std::string Quoted(const std::string& name) {
    std::string q = "\"";
    for (char ch : name) q += ch == '"' ? std::string("\"\"") : std::string(1, ch);
    return q + "\"";
}

class SqliteWriter : public Writer {
public:
    explicit SqliteWriter(const std::string& storeFile) {
        // Opened without the create flag, so a missing file is an error and not a new empty
        // database. The store and its tables must have been made before, as LayFiles does.
        if (sqlite3_open_v2(storeFile.c_str(), &h_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            Fail(storeFile, sqlite3_errmsg(h_));
        db::PrepareConnection(h_);
        // Gives up waiting for the disk in exchange for speed: a power cut during the run can
        // leave a damaged file, which then has to be laid again. The negative cache size counts in
        // KiB, so this is 256 MB, and sorting for the indexes stays in memory.
        exec("PRAGMA synchronous = OFF");
        exec("PRAGMA cache_size = -262144");
        exec("PRAGMA temp_store = MEMORY");
    }
    // A statement is left open here when an error was thrown between begin and end. It must go
    // first, because sqlite3_close refuses a connection that still has statements. A transaction
    // left open is rolled back by the close.
    ~SqliteWriter() override {
        if (st_) sqlite3_finalize(st_);
        sqlite3_close(h_);
    }

    // The database name is ignored because the store's logical databases share one SQLite file.
    void begin(std::string_view, const std::string& table, const std::vector<std::string>& columns) override {
        table_ = table;
        rows_ = 0;
        // The secondary indexes go while the rows go in, and come back with the statements that made them.
        indexes_.clear();
        // Indexes that SQLite makes itself for keys and unique columns have no SQL text and cannot
        // be dropped, so they are left out and stay in force during the inserts. The name is
        // compared without case, as SQLite does for table names.
        sqlite3_stmt* q = prepare("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL "
                                  "AND tbl_name = ? COLLATE NOCASE");
        sqlite3_bind_text(q, 1, table.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(q) == SQLITE_ROW)
            indexes_.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)),
                                  reinterpret_cast<const char*>(sqlite3_column_text(q, 1)));
        // The reading statement must be finished before the drops below, since SQLite refuses to
        // drop an index while a query is still running on the connection. That is why the list is
        // gathered first.
        sqlite3_finalize(q);
        for (const auto& ix : indexes_) exec("DROP INDEX " + Quoted(ix.first));
        // Two columns A and B give INSERT INTO t ("A", "B") VALUES (?, ?). The statement is
        // prepared once and run again for each row, which saves parsing it millions of times.
        std::string sql = "INSERT INTO " + db::SqlName(table) + " (", marks;
        for (size_t i = 0; i < columns.size(); ++i) {
            sql += (i ? ", " : "") + Quoted(columns[i]);
            marks += i ? ", ?" : "?";
        }
        sql += ") VALUES (" + marks + ")";
        st_ = prepare(sql);
        exec("BEGIN");
        column_ = 0;
    }
    void text(std::string_view v) override {
        // Parameters are numbered from 1, hence the increment before use. SQLITE_TRANSIENT makes
        // SQLite copy the bytes, which is needed because callers pass temporary strings that are
        // gone before endRow runs the statement.
        sqlite3_bind_text(st_, ++column_, v.data(), int(v.size()), SQLITE_TRANSIENT);
    }
    void integer(int64_t v) override { sqlite3_bind_int64(st_, ++column_, v); }
    // An amount of 20000 is bound as the integer 200, and 1999 as the real number 19.99.
    void money(int64_t cents) override {
        // As the layer binds an amount: whole ones as integers.
        if (cents % 100 == 0)
            sqlite3_bind_int64(st_, ++column_, cents / 100);
        else
            sqlite3_bind_double(st_, ++column_, double(cents) / 100.0);
    }
    void null() override { sqlite3_bind_null(st_, ++column_); }
    void endRow() override {
        if (sqlite3_step(st_) != SQLITE_DONE) Fail(table_, sqlite3_errmsg(h_));
        // The reset makes the statement ready for the next row but keeps the bound values. A row
        // that skipped a column at its end would silently repeat the value of the row before, so
        // null has to be called for empty ones.
        sqlite3_reset(st_);
        column_ = 0;
        // Committing every half million rows keeps one transaction from growing with the table.
        // After a failure the rows of the earlier commits remain in the file.
        if (++rows_ % 500000 == 0) {
            exec("COMMIT");
            exec("BEGIN");
        }
    }
    // The pointer is cleared so that the destructor does not finalize the statement a second time.
    // The indexes are built before the commit, so they arrive together with the rows since the
    // last one. Building an index once over the full table is much faster than updating it at each
    // insert.
    int64_t end() override {
        sqlite3_finalize(st_);
        st_ = nullptr;
        for (const auto& ix : indexes_) exec(ix.second);
        exec("COMMIT");
        return rows_;
    }
    void clearSales() override { exec("DELETE FROM sales"); }

private:
    void exec(const std::string& sql) {
        // The message is allocated by SQLite and must be released with sqlite3_free. It is copied
        // into `what` first, because Fail throws and nothing after it would run.
        char* error = nullptr;
        if (sqlite3_exec(h_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string what = sql + ": " + (error ? error : "?");
            sqlite3_free(error);
            Fail(table_, what);
        }
    }
    // The caller owns the statement and must finalize it: begin does so for its query, and end or
    // the destructor for the insert.
    sqlite3_stmt* prepare(const std::string& sql) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            Fail(table_, sql + ": " + sqlite3_errmsg(h_));
        return st;
    }

    sqlite3* h_ = nullptr;
    sqlite3_stmt* st_ = nullptr;
    std::string table_;
    std::vector<std::pair<std::string, std::string>> indexes_;
    int column_ = 0;
    int64_t rows_ = 0;
};

// The schema of a logical database on the server: its file name in lower case without ".mdb".
std::string SchemaOf(std::string_view database) {
    // "PO.mdb" becomes "po". A name without the ending is only put in lower case, and ".mdb" alone
    // is kept, since cutting it would leave an empty schema name.
    std::string s(database);
    for (char& ch : s) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    if (s.size() > 4 && s.compare(s.size() - 4, 4, ".mdb") == 0) s.resize(s.size() - 4);
    return s;
}

class PgWriter : public Writer {
public:
    explicit PgWriter(const std::string& conninfo) : c_(PQconnectdb(conninfo.c_str())) {
        if (PQstatus(c_) != CONNECTION_OK) Fail("server", PQerrorMessage(c_));
        // The server's notices would otherwise be printed on standard error; errors still arrive
        // through the results. The memory setting below speeds up the index builds in end and
        // lasts for this connection alone.
        PQsetNoticeProcessor(c_, [](void*, const char*) {}, nullptr);
        run("SET maintenance_work_mem = '512MB'");
    }
    // Closing the connection makes the server roll back a transaction still open, so a table that
    // failed halfway returns to its rows and indexes from before begin.
    ~PgWriter() override { PQfinish(c_); }

    void begin(std::string_view database, const std::string& table, const std::vector<std::string>& columns) override {
        table_ = table;
        qualified_ = Quoted(SchemaOf(database)) + "." + Quoted(table);
        rows_ = 0;
        indexes_.clear();
        // Every index but the row key's goes while the rows go in.
        const std::string schema = SchemaOf(database);
        // The values travel apart from the SQL text, so names with blanks or quotes need no
        // escaping. The array holds bare pointers into `schema` and `table`, which must live until
        // the call returns.
        const char* values[] = {schema.c_str(), table.c_str()};
        PGresult* r = PQexecParams(c_,
                                   "SELECT i.indexname, i.indexdef FROM pg_indexes i JOIN pg_class x ON x.relname = "
                                   "i.indexname JOIN pg_index y ON y.indexrelid = x.oid AND NOT y.indisprimary "
                                   "WHERE i.schemaname = $1 AND i.tablename = $2",
                                   2, nullptr, values, nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_TUPLES_OK) Fail(table_, PQerrorMessage(c_));
        for (int i = 0; i < PQntuples(r); ++i) indexes_.emplace_back(PQgetvalue(r, i, 0), PQgetvalue(r, i, 1));
        PQclear(r);
        // PostgreSQL can undo a DROP INDEX, so the transaction starts before the drops. Until the
        // COMMIT in end, the loss of the indexes and the new rows can be taken back together.
        run("BEGIN");
        for (const auto& ix : indexes_) run("DROP INDEX " + Quoted(schema) + "." + Quoted(ix.first));
        std::string sql = "COPY " + qualified_ + " (";
        for (size_t i = 0; i < columns.size(); ++i) sql += (i ? ", " : "") + Quoted(columns[i]);
        sql += ") FROM STDIN";
        // COPY puts the connection in a mode that takes row data only. No other SQL can be run on
        // it until end closes the copy, which is why the index list is read and the drops are done
        // before this.
        r = PQexec(c_, sql.c_str());
        if (PQresultStatus(r) != PGRES_COPY_IN) Fail(table_, PQerrorMessage(c_));
        PQclear(r);
        first_ = true;
    }
    // In the text form of COPY a tab ends a value, a newline ends a row and a backslash starts an
    // escape. These and the carriage return are written as two characters, without which the line
    // breaks of a receipt would split its row.
    void text(std::string_view v) override {
        sep();
        for (char ch : v) {
            switch (ch) {
                case '\\': buf_ += "\\\\"; break;
                case '\t': buf_ += "\\t"; break;
                case '\n': buf_ += "\\n"; break;
                case '\r': buf_ += "\\r"; break;
                default: buf_ += ch;
            }
        }
    }
    void integer(int64_t v) override {
        sep();
        buf_ += std::to_string(v);
    }
    void money(int64_t cents) override {
        sep();
        char b[32];
        // The sign is written apart from the digits because -50 / 100 is 0 in C++ and would lose
        // it: -50 becomes "-0.50" and -1234 becomes "-12.34".
        const int64_t a = cents < 0 ? -cents : cents;
        std::snprintf(b, sizeof b, "%s%lld.%02lld", cents < 0 ? "-" : "", static_cast<long long>(a / 100),
                      static_cast<long long>(a % 100));
        buf_ += b;
    }
    void null() override {
        sep();
        // This mark is how COPY writes null. An empty text puts nothing between the tabs and is
        // stored as an empty string, so the two stay different.
        buf_ += "\\N";
    }
    void endRow() override {
        buf_ += '\n';
        first_ = true;
        ++rows_;
        // Rows are gathered to about a megabyte before they are sent, which saves a library call
        // per value. It is tested between rows only, so the buffer can pass the limit by one row.
        if (buf_.size() > (1 << 20)) flush();
    }
    int64_t end() override {
        // What is left in the buffer has to be sent before the copy is closed. The server's
        // verdict on the rows comes only with the result after that, so a bad value in an early
        // row may show up here.
        flush();
        if (PQputCopyEnd(c_, nullptr) != 1) Fail(table_, PQerrorMessage(c_));
        PGresult* r = PQgetResult(c_);
        // After a copy the results must be read until there are none, or the connection stays busy
        // and refuses the next statement. The message is saved first, since reading on can replace
        // it.
        if (PQresultStatus(r) != PGRES_COMMAND_OK) {
            const std::string what = PQerrorMessage(c_);
            PQclear(r);
            while ((r = PQgetResult(c_))) PQclear(r);
            Fail(table_, what);
        }
        PQclear(r);
        while ((r = PQgetResult(c_))) PQclear(r);
        // The connection takes SQL again from here. The indexes are made inside the transaction
        // that dropped them, and ANALYZE follows the commit so that the planner knows the size of
        // the newly filled table.
        for (const auto& ix : indexes_) run(ix.second);
        run("COMMIT");
        run("ANALYZE " + qualified_);
        return rows_;
    }
    void clearSales() override {
        // The DELETE names the table without a schema, so the search path is turned to the right
        // one and put back afterwards. Later statements of this writer name the schema themselves.
        run("SET search_path TO " + Quoted(SchemaOf(suite::fn::Sales)));
        run("DELETE FROM sales");
        run("RESET search_path");
    }

private:
    void sep() {
        // A tab goes before a value, not after it, so no row ends with one; COPY would read a
        // trailing tab as one more column. begin and endRow set the flag again for the next row.
        if (!first_) buf_ += '\t';
        first_ = false;
    }
    void flush() {
        if (buf_.empty()) return;
        if (PQputCopyData(c_, buf_.data(), int(buf_.size())) != 1) Fail(table_, PQerrorMessage(c_));
        buf_.clear();
    }
    void run(const std::string& sql) {
        PGresult* r = PQexec(c_, sql.c_str());
        const ExecStatusType s = PQresultStatus(r);
        // A statement without rows and a query both count as success. The message is put together
        // before PQclear and Fail, so the result is released before the exception leaves.
        if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK) {
            const std::string what = sql + ": " + PQerrorMessage(c_);
            PQclear(r);
            Fail(table_, what);
        }
        PQclear(r);
    }

    PGconn* c_;
    std::string table_, qualified_, buf_;
    std::vector<std::pair<std::string, std::string>> indexes_;
    bool first_ = true;
    int64_t rows_ = 0;
};

// ---- the tables ----------------------------------------------------------------------------------

namespace fn = suite::fn;

// Writes the tables one after another in a fixed order. It keeps references to the plan, totals,
// writer and progress function, so these must outlive it. The methods that fill a table name their
// columns first and then write rows in that same order.
class Layer {
public:
    Layer(const Plan& p, const Totals& x, Writer& w, const Progress& done) : p_(p), x_(x), w_(w), done_(done) {}

    void all() {
        table(fn::Employee, "employee", [&] { employees(); });
        table(fn::Drawers, "Drawers", [&] { drawers(); });
        table(fn::Vendor, "vendor", [&] { vendors(); });
        table(fn::Products, "product1", [&] { product1(); });
        table(fn::Products, "product2", [&] { product2(); });
        table(fn::Kits, "Kits", [&] { kits(); });
        table(fn::Customer, "customer", [&] { customers(); });
        table(fn::Customer, "receive", [&] { receive(); });
        table(fn::TransactionLog, "Transaction Log", [&] { transactionLog(); });
        table(fn::History, "History", [&] { history(); });
        table(fn::SerialNo, "serialno", [&] { serialNumbers(); });
        table(fn::Receipt, "Receipt", [&] { receipts(); });
        table(fn::Customer, "layaway", [&] { layaways(); });
        table(fn::Customer, "Rent", [&] { rentals(); });
        table(fn::PO, "PO", [&] { purchaseOrders(); });
        // Has to come before the sales table is begun: the empty store already has rows there,
        // which would stand beside the new ones. On the server a DELETE would also be refused once
        // the copy is under way.
        w_.clearSales();
        table(fn::Sales, "sales", [&] { sales(); });
        table(fn::QBImport, "QBImport", [&] { qbImport(); });
    }

private:
    template <class Fill>
    void table(std::string_view database, const std::string& name, Fill&& fill) {
        // The time covers the whole table, with dropping and building its indexes. `fill` must
        // call columns(), which begins the table using the names set here, because end below
        // expects a table that has been begun.
        const auto t0 = std::chrono::steady_clock::now();
        database_ = database;
        name_ = name;
        fill();
        TableTime t;
        t.table = name;
        t.rows = w_.end();
        t.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (done_) done_(t);
    }
    void columns(const std::vector<std::string>& names) { w_.begin(database_, name_, names); }
    void text(std::string_view v) { w_.text(v); }
    void textOrNull(std::string_view v) { v.empty() ? w_.null() : w_.text(v); }
    void integer(int64_t v) { w_.integer(v); }
    void money(int64_t cents) { w_.money(cents); }
    void row() { w_.endRow(); }
    std::string day(int d) const { return Iso(p_.first + d); }

    void employees() {
        columns({"Employee ID", "Password", "Receipt Name", "Level", "Last Name", "First Name", "Product Com Percent"});
        text("MGR");
        text(store::HashPassword("4321"));
        text("Manager");
        integer(99);
        text("Manager");
        text("Store");
        integer(0);
        row();
        // Hashed once and shared by the cashiers, so their stored values are identical and the
        // work is not repeated for each of them.
        const std::string cashierPassword = store::HashPassword("1234");
        for (int n = 0; n < kCashiers; ++n) {
            text(p_.cashier(n));
            text(cashierPassword);
            text("Cashier " + std::to_string(n + 1));
            integer(1);
            text(kLastNames[n % kLastNameCount]);
            text(kFirstNames[n % kFirstNameCount]);
            integer(2);
            row();
        }
    }
    void drawers() {
        columns({"Computer Name", "Cash"});
        for (int n = 0; n < kStations; ++n) {
            text(p_.station(n));
            money(20000);
            row();
        }
    }
    void vendors() {
        columns({"Vendor Code", "Company Name", "Contact", "Address 1", "City", "State", "Postal Code"});
        for (int v = 0; v < p_.vendors; ++v) {
            text(p_.vendor(v));
            text(std::string(kWords[v % kWordCount]) + " Supply " + std::to_string(v + 1));
            text(std::string(kFirstNames[v % kFirstNameCount]) + " " + kLastNames[v % kLastNameCount]);
            text(std::to_string(100 + v) + " Commerce Way");
            text("Springfield");
            text("IL");
            text("62701");
            row();
        }
    }
    void product1() {
        // Thirty-one columns, and thirty-one values are written per product below, in the same
        // order. When a column is added, its value must go in at the matching place in the loop,
        // or the later values shift into the wrong columns.
        columns({"Product Code", "Description One", "Description Two", "Sales Unit", "Department", "Vendor Code",
                 "SKU", "Open Indexed", "Location", "Tax Code", "Type Code", "Standard Price", "List Price",
                 "Current Cost", "Average Cost", "Standard Sales Qty", "Inventory Qty", "Reorder Point",
                 "Reorder Up To", "Order In Qty Of", "Kitted/Carry Along", "Serial Number", "Commission Code",
                 "Date of Last Sale", "Last Transaction", "Month Qty", "Year Qty", "Life Qty", "Month Sales",
                 "Year Sales", "Life Sales"});
        for (int i = 0; i < p_.s.products; ++i) {
            const bool rental = p_.isRental(i), kit = p_.isKit(i), serial = p_.isSerial(i);
            text(p_.product(i));
            text(p_.description(i));
            text(rental ? "Rental, per day" : "Size " + std::to_string(1 + i % 12));
            text(rental ? "DY" : "EA");
            text(std::to_string(p_.departmentOf(i)));
            if (rental)
                w_.null();
            else
                text(p_.vendor(p_.vendorOf(i)));
            text(p_.sku(i));
            text(Numbered("B", i % 5000, 4));
            text("Aisle " + std::to_string(1 + i % 30));
            integer(1);
            integer(rental ? 2 : 0);
            money(p_.priceCents(i));
            money(p_.priceCents(i));
            money(rental ? 0 : p_.costCents(i));
            money(rental ? 0 : p_.costCents(i));
            // A quantity of 1 in hundredths. The stock quantities that follow use the same form:
            // product 1023 has 10 + 1023 % 90 = 43 units, passed as 4300.
            money(100);
            // Every rental product is out on rent (a Rent row each): none in the store.
            money(rental || kit ? 0 : 100 * (10 + i % 90));
            money(rental || kit ? 0 : 500);
            money(rental || kit ? 0 : 2000);
            integer(1);
            text(kit ? "K" : "");
            w_.yesNo(serial);
            integer(serial ? 1 : 0);
            const size_t at = size_t(i);
            // Products that were not sold have no date. Kits and rentals are among them by design,
            // since lineProduct picks from the stock run only; their quantities and sales stay 0.
            if (x_.productLastDay[at] >= 0) {
                text(day(x_.productLastDay[at]));
            } else {
                w_.null();
            }
            w_.null();
            money(100 * int64_t(x_.productMonthQty[at]));
            money(100 * int64_t(x_.productYearQty[at]));
            money(100 * int64_t(x_.productYearQty[at]));
            money(x_.productMonthSales[at]);
            money(x_.productYearSales[at]);
            money(x_.productYearSales[at]);
            row();
        }
    }
    void product2() {
        columns({"Product Code", "Qty A", "Qty A Price", "Customer A Price", "Alternate 1"});
        for (int i = 0; i < p_.s.products; ++i) {
            text(p_.product(i));
            // One product in ten has price levels, unless it is a rental. At a price of 1000
            // cents, 12 or more cost 900 each, and customers of level A pay 950. The others get
            // zeros.
            const bool levels = i % 10 == 3 && !p_.isRental(i);
            money(levels ? 1200 : 0);
            money(levels ? p_.priceCents(i) * 90 / 100 : 0);
            money(levels ? p_.priceCents(i) * 95 / 100 : 0);
            text("");
            row();
        }
    }
    void kits() {
        std::vector<std::string> names = {"Product Code", "Show Kit"};
        for (int n = 1; n <= 4; ++n) {
            names.push_back("Product " + std::to_string(n));
            names.push_back("Qty " + std::to_string(n));
        }
        columns(names);
        for (int i = 0; i < p_.kits; ++i) {
            text(p_.product(i));
            integer(i % 2 == 0 ? -1 : 0);
            for (int n = 0; n < 4; ++n) {
                // A kit takes four neighbouring stock products and the next kit the following
                // four: in the full size kit 2 holds products 1008 to 1011. The remainder wraps
                // round in a small store, where kits then share parts. The quantities alternate
                // between 1 and 2.
                text(p_.product(p_.stockFirst + int((int64_t(i) * 4 + n) % p_.stockCount)));
                money(100 * (1 + n % 2));
            }
            row();
        }
    }
    void customers() {
        columns({"Customer Code", "Last Name", "First Name", "Company", "Address", "City", "State", "Postal Code",
                 "Phone", "Sort Code", "Auto Tax Code", "Tax Code", "Price Code", "Credit Limit", "Last Date",
                 "Last Transaction", "Date of Last Sale", "Month to Date", "Year to Date", "Life Sales"});
        for (int c = 0; c < p_.s.customers; ++c) {
            text(p_.customer(c));
            text(p_.lastName(c));
            text(p_.firstName(c));
            if (c % 7 == 0)
                text(std::string(kWords[c % kWordCount]) + " Works " + std::to_string(c % 1000));
            else
                w_.null();
            text(std::to_string(1 + c % 9999) + " Main St");
            text("Springfield");
            text("IL");
            text(Numbered("", 62000 + c % 1000, 5));
            text("217-555-" + Numbered("", c % 10000, 4));
            text(std::string(p_.lastName(c)).substr(0, 5));
            // No tax code of their own (9): the products' tax applies.
            integer(0);
            integer(9);
            text(c % 5 == 0 ? "A" : "S");
            money(100000);
            const size_t at = size_t(c);
            // A customer without a sale gets three nulls. Both branches must write three values,
            // or the sums after them would land in the wrong columns.
            if (x_.customerLastDay[at] >= 0) {
                text(day(x_.customerLastDay[at]));
                text(p_.number(x_.customerLastSale[at]));
                text(day(x_.customerLastDay[at]));
            } else {
                w_.null();
                w_.null();
                w_.null();
            }
            money(x_.customerMonth[at]);
            money(x_.customerYear[at]);
            money(x_.customerLife[at]);
            row();
        }
    }
    void receive() {
        columns({"Customer Code", "Last Name", "First Name", "Transaction Date", "Payment", "Charge", "Reference",
                 "Transaction"});
        for (int c = 0; c < p_.s.customers; ++c) {
            const std::string code = p_.customer(c);
            for (int r = 0; r < p_.s.arRowsPerCustomer; ++r) {
                text(code);
                text(p_.lastName(c));
                text(p_.firstName(c));
                text(day(p_.arDay(c, r)));
                const bool charge = r % 2 == 0;
                money(charge ? 0 : p_.paymentCents(c, r));
                money(charge ? p_.chargeCents(c, r) : 0);
                text("");
                // The remainder keeps the number among those of planned transactions. Row 3 of
                // customer 10 in the full size refers to 10 + 1500000 = 1500010, printed as
                // 500011.
                text(p_.number((int64_t(c) + int64_t(r) * p_.s.customers) % p_.s.transactions));
                row();
            }
        }
    }
    void transactionLog() {
        columns({"Transaction Number", "Transaction Date", "Transaction Time", "Transaction Total", "Sales Total",
                 "Product Sales", "Total Tax Collected", "Tax 1 Collected", "Customer Code", "Cashier ID",
                 "Computer Name"});
        // The total is worked out again from the lines, because Totals keeps sums only and not
        // single sales. It must use the same product, quantity and tax functions as Add, so that
        // the log, the history and the day figures agree.
        ForEachSale(p_, [&](const Sale& s) {
            int64_t total = 0;
            for (int j = 0; j < p_.s.linesPerTransaction; ++j)
                total += p_.lineQuantity(s.t, j) * p_.priceCents(p_.lineProduct(s.t, j));
            const int64_t tax = Plan::Tax(total);
            text(p_.number(s.t));
            text(day(s.day));
            text(Clock(s.seconds));
            money(total + tax);
            money(total);
            money(total);
            money(tax);
            money(tax);
            text(p_.customer(p_.customerOf(s.t)));
            // The cashier changes after 50 transactions and the round of 20 starts again at
            // transaction 1000.
            text(p_.cashier(int((s.t / 50) % kCashiers)));
            text(p_.station(s.station));
            row();
        });
    }
    void history() {
        columns({"Customer Code", "Last Name", "First Name", "Product Code", "Description", "Quantity", "Amount",
                 "Transaction Date", "Transaction"});
        // Writes one row per sale line, so the table has linesPerTransaction times as many rows as
        // the log. The customer, number and date texts are made once per sale, since they are the
        // same for its lines.
        ForEachSale(p_, [&](const Sale& s) {
            const int c = p_.customerOf(s.t);
            const std::string code = p_.customer(c), number = p_.number(s.t), when = day(s.day);
            for (int j = 0; j < p_.s.linesPerTransaction; ++j) {
                const int i = p_.lineProduct(s.t, j), q = p_.lineQuantity(s.t, j);
                text(code);
                text(p_.lastName(c));
                text(p_.firstName(c));
                text(p_.product(i));
                text(p_.description(i));
                money(100 * q);
                money(q * p_.priceCents(i));
                text(when);
                text(number);
                row();
            }
        });
    }
    void serialNumbers() {
        columns({"Serial Number", "Customer Code", "Last Name", "First Name", "Product Code", "Description",
                 "Quantity", "Total", "Transaction Date", "Transaction"});
        ForEachSale(p_, [&](const Sale& s) {
            for (int j = 0; j < p_.s.linesPerTransaction; ++j) {
                const int i = p_.lineProduct(s.t, j);
                if (!p_.isSerial(i)) continue;
                const int c = p_.customerOf(s.t), q = p_.lineQuantity(s.t, j);
                text(Numbered("SN", s.t * 8 + j, 10));
                text(p_.customer(c));
                text(p_.lastName(c));
                text(p_.firstName(c));
                text(p_.product(i));
                text(p_.description(i));
                money(100 * q);
                money(q * p_.priceCents(i));
                text(day(s.day));
                text(p_.number(s.t));
                row();
            }
        });
    }
    void receipts() {
        columns({"Transaction", "Date", "Receipt"});
        // The receipts belong to the last transactions. The walk still starts at the beginning,
        // because a sale's day, station and time come only from ForEachSale.
        const int64_t from = p_.s.transactions - p_.receipts();
        ForEachSale(p_, [&](const Sale& s) {
            if (s.t < from) return;
            const std::string number = p_.number(s.t);
            std::string r = "Trans #: " + number + "  " + p_.station(s.station) + "\r\n";
            int64_t total = 0;
            char line[160];
            for (int j = 0; j < p_.s.linesPerTransaction; ++j) {
                const int i = p_.lineProduct(s.t, j), q = p_.lineQuantity(s.t, j);
                const int64_t amount = q * p_.priceCents(i);
                total += amount;
                // The format cuts descriptions to 20 characters, so an item line takes 46
                // characters with its line end and fits the buffer. The TAX and TOTAL widths
                // differ by two, the difference between the two words, so their amounts end in the
                // same column.
                std::snprintf(line, sizeof line, "%-8s %-20.20s %2d %8lld.%02lld\r\n", p_.product(i).c_str(),
                              p_.description(i).c_str(), q, static_cast<long long>(amount / 100),
                              static_cast<long long>(amount % 100));
                r += line;
            }
            const int64_t tax = Plan::Tax(total);
            std::snprintf(line, sizeof line, "TAX %33lld.%02lld\r\nTOTAL %31lld.%02lld\r\n",
                          static_cast<long long>(tax / 100), static_cast<long long>(tax % 100),
                          static_cast<long long>((total + tax) / 100), static_cast<long long>((total + tax) % 100));
            r += line;
            text(number);
            text(IsoTime(p_.first + s.day, s.seconds));
            text(r);
            row();
        });
    }
    void layaways() {
        columns({"Customer Code", "Last Name", "First Name", "Product Code", "Description", "Total", "Tax Code", "Date",
                 "Quantity", "Transaction", "Status"});
        // The layaways' transactions, in number order: the sales whose lines went on layaway.
        int k = 0;
        const int count = int(std::min<int64_t>(p_.s.layaways, p_.window));
        // One pass is enough because the wanted transactions rise with k, so the walk has just the
        // next one to look for. In the full size these are 1000000, 1000020 and so on. After the
        // last, -1 matches no sale.
        int64_t next = count > 0 ? p_.layawayTransaction(0) : -1;
        ForEachSale(p_, [&](const Sale& s) {
            if (s.t != next) return;
            const int c = p_.customerOf(s.t);
            for (int j = 0; j < p_.s.linesPerTransaction; ++j) {
                const int i = p_.lineProduct(s.t, j), q = p_.lineQuantity(s.t, j);
                text(p_.customer(c));
                text(p_.lastName(c));
                text(p_.firstName(c));
                text(p_.product(i));
                text(p_.description(i));
                money(q * p_.priceCents(i));
                integer(1);
                text(day(s.day));
                money(100 * q);
                text(p_.number(s.t));
                text("On Layaway");
                row();
            }
            next = ++k < count ? p_.layawayTransaction(k) : -1;
        });
    }
    void rentals() {
        columns({"Product Code", "Description", "Customer Code", "Last Name", "First Name", "Time Rented",
                 "Date Rented", "Time Due", "Date Due"});
        // Each rental product out with the customer of a sale among the last ones.
        std::vector<int> dayOf(size_t(p_.rentalProducts));
        // The wanted transactions are sorted together with their rental index, so one walk can
        // collect them. The loop inside the walk takes all rentals that fall on the same sale, and
        // each is copied into the place of its own product.
        std::vector<std::pair<int64_t, int>> wanted;
        for (int k = 0; k < p_.rentalProducts; ++k) wanted.emplace_back(p_.rentalTransaction(k), k);
        std::sort(wanted.begin(), wanted.end());
        std::vector<Sale> sale(size_t(p_.rentalProducts));
        size_t at = 0;
        ForEachSale(p_, [&](const Sale& s) {
            while (at < wanted.size() && wanted[at].first == s.t) sale[size_t(wanted[at++].second)] = s;
        });
        // The rows are written in product order, not in order of sale. Rental k is the product
        // that many places after the start of the rental run, which ends with the last product.
        for (int k = 0; k < p_.rentalProducts; ++k) {
            const Sale& s = sale[size_t(k)];
            const int i = p_.s.products - p_.rentalProducts + k, c = p_.customerOf(s.t);
            text(p_.product(i));
            text(p_.description(i));
            text(p_.customer(c));
            text(p_.lastName(c));
            text(p_.firstName(c));
            text(Clock(s.seconds));
            text(day(s.day));
            text(IsoTime(p_.first + s.day, s.seconds));
            // Three days after the rental; for the last days of the period this lies beyond the
            // period's end, which is fine for a product that is still out.
            text(day(s.day + 3));
            row();
        }
    }
    void purchaseOrders() {
        columns({"PO Number", "Product Code", "Vendor Code", "Quantity Ordered", "Quantity Received", "Cost Per Item",
                 "Description One", "Sales Unit", "SKU", "Open Indexed"});
        const int lines = p_.poLines();
        for (int k = 0; k < p_.s.purchaseOrders; ++k) {
            const std::string number = p_.po(k);
            // The older half received in full, the newer open.
            const bool received = k < p_.s.purchaseOrders / 2;
            for (int j = 0; j < lines; ++j) {
                const int i = p_.poProduct(k, j);
                const int64_t ordered = 100 * (6 + (k + j) % 20);
                text(number);
                text(p_.product(i));
                text(p_.vendor(p_.vendorOf(i)));
                money(ordered);
                money(received ? ordered : 0);
                money(p_.costCents(i));
                text(p_.description(i));
                text("EA");
                text(p_.sku(i));
                text(Numbered("B", i % 5000, 4));
                row();
            }
        }
    }
    void sales() {
        static const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                              "July",    "August",   "September", "October", "November", "December"};
        std::vector<std::string> names = {"Record", "Current"};
        for (const char* m : kMonths) names.push_back(m);
        columns(names);
        // The months of the year before the last one are archived: row 0 marks them, the other rows hold
        // each month's figures; Current holds the month not yet closed.
        std::vector<int64_t> month(12, 0);
        // Kept apart from the amounts so that a closed month without sales is still marked as
        // archived, and a month outside the period is not.
        std::vector<bool> archived(12, false);
        const Civil lastDay = CivilFromDays(p_.first + p_.s.periodDays - 1);
        for (int d = 0; d < p_.s.periodDays; ++d) {
            const Civil c = CivilFromDays(p_.first + d);
            // The last month is left out because it is still open; its days are summed below from
            // monthStartDay for the Current column. A day therefore counts in one of the two
            // places, not both.
            if (c.y == lastDay.y && c.m == lastDay.m) continue;
            month[size_t(c.m - 1)] += x_.daySales[size_t(d)];
            archived[size_t(c.m - 1)] = true;
        }
        const int64_t current = x_.daySales.empty() ? 0 : [&] {
            int64_t sum = 0;
            for (int d = x_.monthStartDay; d < p_.s.periodDays; ++d) sum += x_.daySales[size_t(d)];
            return sum;
        }();
        // Row 1 carries the full figures. The others get a part by whole division: row 2 a
        // quarter, row 7 half, row 8 a third. Row 0 holds marks instead, where 100 is stored as 1.
        for (int r = 0; r < store::kSalesRows; ++r) {
            integer(r);
            // Each row's share: the sales rows carry the sales, the rest a part of them.
            auto share = [&](int64_t cents) { return r == 1 ? cents : cents / (2 + r % 7); };
            money(r == 0 ? 0 : share(current));
            for (size_t m = 0; m < 12; ++m) {
                if (r == 0)
                    money(archived[m] ? 100 : 0);
                else
                    money(archived[m] ? share(month[m]) : 0);
            }
            row();
        }
    }
    void qbImport() {
        columns({"Date", "Exported", "Sales", "Sales Tax1", "Cash"});
        for (int d = 0; d < p_.s.periodDays; ++d) {
            text(day(d));
            // The days of the months closed are exported.
            textOrNull(d < x_.monthStartDay ? "E" : "");
            money(x_.daySales[size_t(d)]);
            money(x_.dayTax[size_t(d)]);
            money(x_.daySales[size_t(d)] + x_.dayTax[size_t(d)]);
            row();
        }
    }

    const Plan& p_;
    const Totals& x_;
    Writer& w_;
    const Progress& done_;
    std::string_view database_;
    std::string name_;
};

// The transaction-number file: the next number follows the store's last transaction.
void WriteNumbers(const std::string& dataFolder, const Plan& p) {
    // Equals the printed number of the last transaction, since transaction t is numbered t + 1.
    // After 123456 transactions the block is 123 and the sequence 456; after exactly a million
    // both are 0.
    const int64_t last = p.s.transactions % kNumbersBeforeRepeat;
    std::string image(NdataCell::Size, '\0');
    // Positions count from 1, hence the subtraction. The value takes two bytes, low byte first:
    // 456 is 1 * 256 + 200, so 200 is stored and then 1.
    auto put = [&](int position, int v) {
        image[size_t(position - 1)] = char(v & 0xFF);
        image[size_t(position)] = char((v >> 8) & 0xFF);
    };
    put(NdataCell::Sequence, int(last % 1000));
    put(NdataCell::Block, int(last / 1000));
    put(NdataCell::JournalBlocks, 3);
    put(NdataCell::RegisterOpen, 0);
    const Civil c = CivilFromDays(p.first + p.s.periodDays - 1);
    char date[16];
    std::snprintf(date, sizeof date, "%02d-%02d-%04d", c.m, c.d, c.y);
    // Ten characters replace ten bytes, so the image keeps its size and the cells after the date
    // stay where they are. The order is month, day, year, unlike the dates in the tables.
    image.replace(NdataCell::Date - 1, 10, date, 10);
    put(NdataCell::Marker, NdataCell::MarkerValue);
    const std::string path = dataFolder + "/" + std::string(fn::Numbers);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(image.data(), std::streamsize(image.size()));
    // Closed before the test, because buffered bytes are written out then and a full disk may show
    // only at that point.
    out.close();
    if (!out) Fail(std::string(fn::Numbers), "cannot be written in " + dataFolder);
    // As the store's other files: its owner and group read and write it, nobody else.
    namespace fs = std::filesystem;
    std::error_code ec;
    using P = fs::perms;
    const P mode = P::owner_read | P::owner_write | P::group_read | P::group_write;
    fs::permissions(path, mode, ec);
    if (ec) Fail(std::string(fn::Numbers), ec.message());
}

void LayWith(Writer& w, const Size& size, const Progress& done) {
    const Plan p(size);
    const auto t0 = std::chrono::steady_clock::now();
    // The totals must be complete before the first table, because product and customer rows carry
    // their period figures and are written ahead of the transactions. This costs one extra walk,
    // reported as a step of its own with no rows.
    const Totals x = Add(p);
    if (done) {
        TableTime t;
        t.table = "(the period figures added up)";
        t.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        done(t);
    }
    Layer(p, x, w, done).all();
}

// The rows each filled table holds.
struct Expected {
    std::string_view database;
    const char* table;
    int64_t rows;
};

std::vector<Expected> ExpectedRows(const Plan& p) {
    // Which lines hit a serial-numbered product depends on Mix, so they cannot be counted by a
    // formula and the whole plan is walked. A call to ExpectedRows therefore takes time in step
    // with the number of transactions.
    int64_t serials = 0;
    ForEachSale(p, [&](const Sale& s) {
        for (int j = 0; j < p.s.linesPerTransaction; ++j) serials += p.isSerial(p.lineProduct(s.t, j));
    });
    // The same limit as in Layer::layaways. The row formulas in this list repeat what the fill
    // methods do, so a change to one of those methods needs a change here, or Check reports the
    // table.
    const int64_t layaways = std::min<int64_t>(p.s.layaways, p.window);
    const int64_t lines = p.s.linesPerTransaction;
    return {
        {fn::Employee, "employee", 1 + kCashiers},
        {fn::Drawers, "Drawers", kStations},
        {fn::Vendor, "vendor", p.vendors},
        {fn::Products, "product1", p.s.products},
        {fn::Products, "product2", p.s.products},
        {fn::Kits, "Kits", p.kits},
        {fn::Customer, "customer", p.s.customers},
        {fn::Customer, "receive", int64_t(p.s.customers) * p.s.arRowsPerCustomer},
        {fn::TransactionLog, "Transaction Log", p.s.transactions},
        {fn::History, "History", int64_t(p.s.transactions) * lines},
        {fn::SerialNo, "serialno", serials},
        {fn::Receipt, "Receipt", p.receipts()},
        {fn::Customer, "layaway", layaways * lines},
        {fn::Customer, "Rent", p.rentalProducts},
        {fn::PO, "PO", int64_t(p.s.purchaseOrders) * p.poLines()},
        {fn::Sales, "sales", store::kSalesRows},
        {fn::QBImport, "QBImport", p.s.periodDays},
    };
}

}  // namespace

Size Full() {
    Size s;
    s.products = 1000000;
    s.customers = 500000;
    s.arRowsPerCustomer = 4;
    s.transactions = 2000000;
    s.linesPerTransaction = 3;
    s.purchaseOrders = 50000;
    s.layaways = 50000;
    s.rentals = 50000;
    s.periodDays = 365;
    s.busyDayTransactions = 20000;
    return s;
}

Size Scaled(double factor) {
    const Size f = Full();
    // Rounds to the nearest whole number and keeps a minimum, so a tiny factor still gives a
    // usable store. A factor of 0.001 makes 1000 products, 500 customers and 2000 transactions.
    // The period, the lines per sale and the A/R rows per customer are not scaled.
    auto times = [&](int n, int least = 1) { return std::max(least, int(std::llround(n * factor))); };
    Size s = f;
    // Eight is enough for all three runs of products: one kit, up to two rentals and at least five
    // in stock.
    s.products = times(f.products, 8);
    s.customers = times(f.customers);
    s.transactions = times(f.transactions, 2);
    s.purchaseOrders = times(f.purchaseOrders);
    s.layaways = times(f.layaways);
    s.rentals = times(f.rentals);
    // At most half of the transactions, so that ordinary sales remain for the other days.
    s.busyDayTransactions = std::min(times(f.busyDayTransactions), s.transactions / 2);
    return s;
}

Known KnownOf(const Size& size) {
    const Plan p(size);
    Known k;
    // The middle of the stock run, which is neither a kit nor a rental and so has a vendor and a
    // cost. In the full size this is 1000 + 474500 = 475500.
    const int mid = p.stockFirst + p.stockCount / 2;
    k.product = p.product(mid);
    k.firstProduct = p.product(0);
    k.lastProduct = p.product(size.products - 1);
    k.sku = p.sku(mid);
    k.description = p.description(mid);
    k.department = std::to_string(p.departmentOf(mid));
    k.vendor = p.vendor(p.vendorOf(mid));
    k.kit = p.product(0);
    // The search starts at the stock, since kits do not qualify. If it reaches the end there is no
    // such product, and the name stays empty; a caller has to test for that in a small store.
    int serial = p.stockFirst;
    while (serial < size.products && !p.isSerial(serial)) ++serial;
    k.serialProduct = serial < size.products ? p.product(serial) : std::string();
    const int c = size.customers / 2;
    k.customer = p.customer(c);
    k.customerLastName = p.lastName(c);
    k.lastCustomer = p.customer(size.customers - 1);
    k.customerBalanceCents = p.balanceCents(c);
    k.busyDay = Iso(p.first + p.busyDay);
    k.busyStation = p.station(0);
    k.busyDayTransactions = size.busyDayTransactions;
    k.firstTransaction = p.number(0);
    k.lastTransaction = p.number(int64_t(size.transactions) - 1);
    k.busyFirstTransaction = p.number(p.busyStart());
    // Half of the layaways actually written, so the index is one that has rows. Its number and
    // customer come from the plan's own functions, which Layer::layaways also uses.
    const int lay = int(std::min<int64_t>(size.layaways, p.window)) / 2;
    k.layaway = p.number(p.layawayTransaction(lay));
    k.layawayCustomer = p.customer(p.customerOf(p.layawayTransaction(lay)));
    const int rent = p.rentalProducts / 2;
    k.rental = p.product(size.products - p.rentalProducts + rent);
    k.rentalCustomer = p.customer(p.customerOf(p.rentalTransaction(rent)));
    k.purchaseOrder = p.po(size.purchaseOrders / 2);
    k.purchaseOrderLines = p.poLines();
    k.cashier = p.cashier(0);
    k.manager = "MGR";
    for (int n = 0; n < kStations; ++n) k.stations.push_back(p.station(n));
    return k;
}

void LayFiles(const std::string& dataFolder, const Size& size, const Progress& done) {
    store::SetUpSuite();
    // Makes the empty store with its tables, which the writer then opens and fills. It has to come
    // after SetUpSuite and before the writer, which does not create a file.
    store::make_data_folder(dataFolder);
    {
        // The inner block closes the database before the number file is written, so that file
        // appears only after the tables are complete. An exception on the way leaves no new number
        // file.
        SqliteWriter w(dataFolder + "/" + std::string(fn::Store));
        LayWith(w, size, done);
    }
    WriteNumbers(dataFolder, Plan(size));
}

void LayOnServer(const std::string& dataFolder, const std::string& conninfo, const Size& size,
                 const Progress& done) {
    store::SetUpSuite();
    store::make_server_data_folder(dataFolder, conninfo);
    {
        PgWriter w(conninfo);
        LayWith(w, size, done);
    }
    // The transaction numbers stay in a file in the data folder even when the tables are on a
    // server.
    WriteNumbers(dataFolder, Plan(size));
}

int64_t RowsOf(const Size& size, const std::string& table) {
    // Builds the whole expected list for one answer, which includes a walk over the transactions,
    // so a caller should keep the result. Names are compared without case, and a table that is not
    // laid gives -1, which differs from an empty one.
    for (const Expected& e : ExpectedRows(Plan(size))) {
        const std::string_view name = e.table;
        if (name.size() == table.size() &&
            std::equal(name.begin(), name.end(), table.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            }))
            return e.rows;
    }
    return -1;
}

std::vector<std::string> Check(const std::string& dataFolder, const Size& size) {
    store::SetUpSuite();
    const Plan p(size);
    const Known k = KnownOf(size);
    // Collects one message per failed test instead of stopping at the first, so a single call
    // shows the extent of the trouble. An empty list means that the tests passed.
    std::vector<std::string> wrong;
    const std::string folder = dataFolder + "/";
    db::Workspace ws = db::DBEngine::Workspaces(0);
    // Returns the first field of the first row, or an empty Variant when there is no row. The
    // recordset is closed before the value is returned, so the value is taken out first.
    auto one = [&](db::Database& d, const std::string& sql, const std::vector<db::Variant>& values) {
        db::Recordset rs = d.OpenRecordset(sql, values, db::dbOpenSnapshot);
        const db::Variant v = rs.Eof() ? db::Variant() : rs.Fields(0).Value();
        rs.Close();
        return v;
    };
    try {
        for (const Expected& e : ExpectedRows(p)) {
            db::Database d = ws.OpenDatabase(folder + std::string(e.database));
            // The table opens as the programs open it, then its rows are counted.
            db::Recordset t = d.OpenRecordset(e.table, db::dbOpenTable);
            t.Close();
            const int64_t n = one(d, "SELECT COUNT(*) AS n FROM " + db::SqlName(e.table), {}).toLong();
            if (n != e.rows)
                wrong.push_back(std::string(e.table) + " holds " + std::to_string(n) + " rows, not " +
                                std::to_string(e.rows));
            d.Close();
        }
        db::Database products = ws.OpenDatabase(folder + std::string(fn::Products));
        // The product is looked up by code and then by SKU, each time comparing the other field.
        // That tests the two indexes, which were dropped and rebuilt during laying, as well as the
        // row itself. NoMatch is asked first because the fields mean nothing without a found row.
        db::Recordset rs = products.OpenRecordset("product1", db::dbOpenTable);
        rs.setIndex("Product Code");
        rs.Seek("=", {k.product});
        if (rs.NoMatch() || rs("SKU").toText() != k.sku || rs("Vendor Code").toText() != k.vendor)
            wrong.push_back("product " + k.product + " is not found by its code with SKU " + k.sku);
        rs.setIndex("SKU");
        rs.Seek("=", {k.sku});
        if (rs.NoMatch() || rs("Product Code").toText() != k.product)
            wrong.push_back("SKU " + k.sku + " does not find product " + k.product);
        rs.Close();
        products.Close();

        db::Database customers = ws.OpenDatabase(folder + std::string(fn::Customer));
        const db::Variant balance =
            one(customers, "SELECT SUM([Charge]) - SUM([Payment]) AS b FROM [receive] WHERE [Customer Code] = ?",
                {k.customer});
        // A sum over no rows is null, so this is tested before the amount is read. The amounts are
        // compared as exact money, without a tolerance.
        if (balance.IsNull() || balance.toMoney() != Money::fromCents(k.customerBalanceCents))
            wrong.push_back("the A/R rows of " + k.customer + " do not come to " +
                            std::to_string(k.customerBalanceCents) + " cents");
        if (one(customers, "SELECT COUNT(*) AS n FROM [layaway] WHERE [Transaction] = ? AND [Customer Code] = ?",
                {k.layaway, k.layawayCustomer})
                .toLong() != size.linesPerTransaction)
            wrong.push_back("layaway " + k.layaway + " of " + k.layawayCustomer + " lacks its lines");
        if (one(customers, "SELECT COUNT(*) AS n FROM [Rent] WHERE [Product Code] = ? AND [Customer Code] = ?",
                {k.rental, k.rentalCustomer})
                .toLong() != 1)
            wrong.push_back("rental " + k.rental + " is not out with " + k.rentalCustomer);
        customers.Close();

        db::Database log = ws.OpenDatabase(folder + std::string(fn::TransactionLog));
        // Taking the value without a test is possible because KnownOf made this text with Iso, in
        // the form that is parsed here.
        const rt::Date busy = *rt::FromIso(k.busyDay);
        const int64_t atStation =
            one(log, "SELECT COUNT(*) AS n FROM [Transaction Log] WHERE [Transaction Date] = ? AND [Computer Name] = ?",
                {busy, k.busyStation})
                .toLong();
        // An exact match is expected, because ordinary sales of that day go to the other stations.
        // One too many would mean that a sale was laid at the wrong station.
        if (atStation != k.busyDayTransactions)
            wrong.push_back(k.busyDay + " holds " + std::to_string(atStation) + " transactions at " + k.busyStation +
                            ", not " + std::to_string(k.busyDayTransactions));
        log.Close();

        db::Database orders = ws.OpenDatabase(folder + std::string(fn::PO));
        if (one(orders, "SELECT COUNT(*) AS n FROM [PO] WHERE [PO Number] = ?", {k.purchaseOrder}).toLong() !=
            k.purchaseOrderLines)
            wrong.push_back("purchase order " + k.purchaseOrder + " lacks its lines");
        orders.Close();
    } catch (const rt::RuntimeError& e) {
        // Errors of the database layer become one more message, added to those found before, and
        // the remaining tests are skipped. Exceptions of other types still reach the caller.
        wrong.push_back("the store could not be read: " + e.description() + " (Error " + std::to_string(e.number()) +
                        ")");
    }
    return wrong;
}

}  // namespace largestore
