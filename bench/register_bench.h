// What the register's benchmarks share: a store of 200,000 products in a temporary folder (every fifth
// with quantity breaks and customer prices), the register's state on it, and a sales screen that keeps
// the totals and fails the run on any other call.
#pragma once

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_store.h"
#include "platform/runtime/dates.h"
#include "register/core/lookup.h"
#include "register/core/pricing.h"
#include "register/core/salesscreen.h"
#include "register/core/state.h"

namespace benchregister {

using benchstore::Prepare;
using benchstore::ProductCode;

// The sales screen of a run: the totals are kept; a call to anything else ends the run (a benchmark that
// lets its procedure draw more overrides what it allows).
class TotalsScreen : public SalesScreen {
public:
    std::string shown;
    void ShowTotals(const TotalTexts& t) override { shown = t.Total; }
    [[noreturn]] static void unexpected(const char* what) {
        std::fprintf(stderr, "the benchmark's procedure asked the window for %s\n", what);
        std::abort();
    }
    void FocusEntryBox() override { unexpected("FocusEntryBox"); }
    void ClearEntryBox() override { unexpected("ClearEntryBox"); }
    void EnterLine() override { unexpected("EnterLine"); }
    void CommandKey(int) override { unexpected("CommandKey"); }
    void ClearLines(int) override { unexpected("ClearLines"); }
    void HideProductInformation() override { unexpected("HideProductInformation"); }
    void SetMousePointer(int) override { unexpected("SetMousePointer"); }
    void greykeys(int) override { unexpected("greykeys"); }
    void OpenCloseRegisters() override { unexpected("OpenCloseRegisters"); }
    void updateproductbox() override { unexpected("updateproductbox"); }
    void updatetransbox() override { unexpected("updatetransbox"); }
    void showit() override { unexpected("showit"); }
    void ShowLine() override { unexpected("ShowLine"); }
    void EnsureGridRow(int) override { unexpected("EnsureGridRow"); }
    void removeLine(int) override { unexpected("removeLine"); }
    void ShowOnPole(int, Money) override { unexpected("ShowOnPole"); }
    void ShowIdRequired(bool) override { unexpected("ShowIdRequired"); }
    void AskQuantity() override { unexpected("AskQuantity"); }
    void AskSerial() override { unexpected("AskSerial"); }
    void OpenTender() override { unexpected("OpenTender"); }
    void OpenCustomerSelection() override { unexpected("OpenCustomerSelection"); }
    void OpenLookUp() override { unexpected("OpenLookUp"); }
    void SetEntryText(const std::string&) override { unexpected("SetEntryText"); }
    void DoEvents() override { unexpected("DoEvents"); }
    bool ProductInformationFirst() override { unexpected("ProductInformationFirst"); }
    void ShowProductInformation(const std::string&) override { unexpected("ShowProductInformation"); }
    bool MakeProductOnTheFly() override { unexpected("MakeProductOnTheFly"); }
    void ChooseProducts() override { unexpected("ChooseProducts"); }
    void RemoveOnlyGridRow() override { unexpected("RemoveOnlyGridRow"); }
    void RemoveGridRow(int) override { unexpected("RemoveGridRow"); }
    void RedrawLinesFrom(int) override { unexpected("RedrawLinesFrom"); }
    void RestoreRowHeights(int) override { unexpected("RestoreRowHeights"); }
    void DrawRow(int) override { unexpected("DrawRow"); }
    void ScrollUpTo(int) override { unexpected("ScrollUpTo"); }
    void ScrollDownTo(int) override { unexpected("ScrollDownTo"); }
    void RestoreWindow() override { unexpected("RestoreWindow"); }
    void ColourWindow() override { unexpected("ColourWindow"); }
    int ScreenHeight() override { unexpected("ScreenHeight"); }
    void LayOutWindow() override { unexpected("LayOutWindow"); }
    void sizeadjust() override { unexpected("sizeadjust"); }
    void SetRowMoneyFormat(const std::string&) override { unexpected("SetRowMoneyFormat"); }
    void LoadQuantityKeypad() override { unexpected("LoadQuantityKeypad"); }
    void LoadCustomerSelection() override { unexpected("LoadCustomerSelection"); }
    void ShowWindow() override { unexpected("ShowWindow"); }
    void CloseSplash() override { unexpected("CloseSplash"); }
    bool SignOn() override { unexpected("SignOn"); }
    void Unload() override { unexpected("Unload"); }
    void StopRegister() override { unexpected("StopRegister"); }
    void RestoreMouseToolbar() override { unexpected("RestoreMouseToolbar"); }
    void CheckCustomerDisplay(bool) override { unexpected("CheckCustomerDisplay"); }
};

inline constexpr int kProducts = 200000;

// 200,000 products, every fifth with quantity breaks and customer prices.
inline void AddProducts(sqlite3* h) {
    sqlite3_stmt* p1 = Prepare(h,
                               "INSERT INTO product1 (\"Product Code\", \"SKU\", \"Description One\", "
                               "\"Description Two\", \"Sales Unit\", \"Standard Price\", \"Current Cost\", "
                               "\"Standard Sales Qty\", \"Inventory Qty\", \"Tax Code\", \"Type Code\") "
                               "VALUES (?, ?, 'Product description', 'More', 'EA', ?, ?, 1, 10, ?, 0)");
    sqlite3_stmt* p2 = Prepare(h,
                               "INSERT INTO product2 (\"Product Code\", \"Qty A\", \"Qty A Price\", \"Qty B\", "
                               "\"Qty B Price\", \"Customer B Price\") VALUES (?, 5, ?, 10, ?, -0.15)");
    for (int i = 0; i < kProducts; ++i) {
        const std::string c = ProductCode(i);
        const std::string sku = "S" + c;
        const double price = 1 + (i % 5000) / 100.0;
        sqlite3_bind_text(p1, 1, c.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(p1, 2, sku.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(p1, 3, price);
        sqlite3_bind_double(p1, 4, price / 2);
        sqlite3_bind_int(p1, 5, 1 + i % 7);
        sqlite3_step(p1);
        sqlite3_reset(p1);
        if (i % 5 == 0) {
            sqlite3_bind_text(p2, 1, c.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(p2, 2, price * 0.95);
            sqlite3_bind_double(p2, 3, price * 0.9);
            sqlite3_step(p2);
            sqlite3_reset(p2);
        }
    }
    sqlite3_finalize(p1);
    sqlite3_finalize(p2);
}

// The register's state on the store, with three taxes, a transaction discount and an identified customer
// of price code "B" (so that pricing reads the price levels too).
inline void PrepareState(RegisterState& st, const benchstore::DataFolderStore& s) {
    st.Station.AppPath = s.dir + "/app";
    st.Station.DataPath = s.data + "/";
    st.Station.MoneyFormat = "#,##0.00";
    st.Station.QuantityFormat = "0.##";
    st.TaxTable.Rate1 = 6.35f;
    st.TaxTable.Rate2 = 1.5f;
    st.TaxTable.Rate3 = 0.25f;
    st.TaxTable.Method3 = 2;
    st.TransHeader.TransPercentDiscount = 5;
    st.CurrentCustomer.Identified = -1;
    st.CurrentCustomer.PriceCode = "B";
}

// A product line rung up: the code looked up into the next line (getproduct), its texts and tax code, and
// the line priced (Determineprice).
inline void RingLine(RegisterState& st, const std::string& code) {
    const int line = ++st.TransHeader.LineCount;
    st.TransHeader.CurrentLine = static_cast<int16_t>(line);
    st.SaleLine.clearSlot(line);
    std::string c = code;
    getproduct(st, c, 0);
    const auto l = static_cast<size_t>(line);
    st.SaleLine.ProductCode[l] = st.CurrentProduct.ProductCode;
    st.SaleLine.DescriptionOne[l] = st.CurrentProduct.DescriptionOne;
    st.SaleLine.SalesUnit[l] = st.CurrentProduct.SalesUnit;
    Determineprice(st);
    st.SaleLine.TaxCode[l] = st.CurrentProduct.TaxCode;
}

// A year of sales in the transaction log, the last day's at one station with their lines:
//   `transactions` rows in "Transaction Log", numbered 000001 on, over the year before the day (the same
//   number each day); the last `dayTransactions` of them on the day itself at `station`, 09:00:00 on, by
//   cashier CASH, every fourth to a customer (C0000000 to C0000999);
//   their lines, `linesEach` a transaction, line n of product (n * 7919) % products: a History row for those
//   of a customer, and on the product its day figures ("Day Sales" 12.50 and "Day Qty" 1 more a line), as
//   the recording adds them.
// The products must be there (benchstore::ProductCode 0 to products - 1).
struct DayOfSales {
    int transactions = 0, dayTransactions = 0, linesEach = 5, products = 0;
    std::string station;
    bool figuresOnly = false;  // only the day figures of the day's lines added again (a new day)
    int year = 2026, month = 12, dayOfMonth = 14;
};

inline void AddDayOfSales(sqlite3* h, const DayOfSales& d) {
    sqlite3_stmt* log = Prepare(h,
                                "INSERT INTO \"Transaction Log\" (\"Transaction Number\", \"Transaction Date\", "
                                "\"Transaction Time\", \"Transaction Total\", \"Sales Total\", \"Product Sales\", "
                                "\"Total Tax Collected\", \"Tax 1 Collected\", \"Customer Code\", \"Cashier ID\", "
                                "\"Computer Name\") VALUES (?, ?, ?, ?, ?, ?, 0, 0, ?, 'CASH', ?)");
    sqlite3_stmt* line = Prepare(h,
                                 "INSERT INTO \"History\" (\"Customer Code\", \"Last Name\", \"First Name\", "
                                 "\"Product Code\", \"Description\", \"Quantity\", \"Amount\", \"Transaction Date\", "
                                 "\"Transaction\") VALUES (?, 'Customer', 'Pat', ?, 'Product', 1, 12.5, ?, ?)");
    sqlite3_stmt* sold = Prepare(h,
                                 "UPDATE product1 SET \"Day Sales\" = \"Day Sales\" + 12.5, "
                                 "\"Day Qty\" = \"Day Qty\" + 1 WHERE \"Product Code\" = ?");
    auto run = [](sqlite3_stmt* s) {
        if (sqlite3_step(s) != SQLITE_DONE) {
            std::fprintf(stderr, "AddDayOfSales: %s\n", sqlite3_sql(s));
            std::exit(1);
        }
        sqlite3_reset(s);
    };
    const rt::Date last = rt::MakeDate(d.year, d.month, d.dayOfMonth, 0, 0, 0);
    const int before = d.transactions - d.dayTransactions;
    const int perDay = std::max(1, before / 365);
    int lineNumber = 0;
    for (int n = 0; n < d.transactions; ++n) {
        const bool today = n >= before;
        const int k = today ? n - before : n;
        const rt::Date date = today ? last : rt::Date{last.serial - (365 - k / perDay % 365)};
        char number[16], time[16];
        std::snprintf(number, sizeof number, "%06d", n + 1);
        const int second = today ? 9 * 3600 + k : 9 * 3600 + (k % perDay) * 30;
        std::snprintf(time, sizeof time, "%02d:%02d:%02d", second / 3600 % 24, second / 60 % 60, second % 60);
        const std::string iso = rt::ToIso(date);
        const std::string customer = n % 4 == 0 ? benchstore::Numbered("C", static_cast<unsigned>(n / 4 % 1000)) : "";
        const double total = 12.5 * d.linesEach;
        if (d.figuresOnly && !today) continue;
        if (!d.figuresOnly) {
            sqlite3_bind_text(log, 1, number, -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(log, 2, iso.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(log, 3, time, -1, SQLITE_TRANSIENT);
            for (int c = 4; c <= 6; ++c) sqlite3_bind_double(log, c, total);
            sqlite3_bind_text(log, 7, customer.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(log, 8, today ? d.station.c_str() : "TILL0000001", -1, SQLITE_TRANSIENT);
            run(log);
        }
        if (!today) continue;
        for (int l = 0; l < d.linesEach; ++l, ++lineNumber) {
            const std::string code =
                ProductCode(static_cast<int>((static_cast<int64_t>(lineNumber) * 7919) % std::max(1, d.products)));
            if (!customer.empty() && !d.figuresOnly) {
                sqlite3_bind_text(line, 1, customer.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(line, 2, code.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(line, 3, iso.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(line, 4, number, -1, SQLITE_TRANSIENT);
                run(line);
            }
            sqlite3_bind_text(sold, 1, code.c_str(), -1, SQLITE_TRANSIENT);
            run(sold);
        }
    }
    sqlite3_finalize(log);
    sqlite3_finalize(line);
    sqlite3_finalize(sold);
}

// The day figures of products, as a day's lines add them up.
struct ProductDayFigure {
    std::string code;
    double sales = 0, qty = 0;
};

// The day figures of the products sold at `station` on `isoDay` (its transactions in the log, their lines in
// History), as the recording added them that day: for a store laid by bench/largestore.h, whose products
// hold no day figures of their own.
inline std::vector<ProductDayFigure> DayFiguresOf(sqlite3* h, const std::string& isoDay, const std::string& station) {
    sqlite3_stmt* q = Prepare(h,
                              "SELECT \"Product Code\", SUM(\"Amount\"), SUM(\"Quantity\") FROM \"History\" "
                              "WHERE \"Transaction Date\" = ?1 AND \"Transaction\" IN (SELECT \"Transaction Number\" "
                              "FROM \"Transaction Log\" WHERE \"Transaction Date\" = ?1 AND \"Computer Name\" = ?2) "
                              "GROUP BY \"Product Code\"");
    sqlite3_bind_text(q, 1, isoDay.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(q, 2, station.c_str(), -1, SQLITE_TRANSIENT);
    std::vector<ProductDayFigure> figures;
    while (sqlite3_step(q) == SQLITE_ROW)
        figures.push_back({reinterpret_cast<const char*>(sqlite3_column_text(q, 0)), sqlite3_column_double(q, 1),
                           sqlite3_column_double(q, 2)});
    sqlite3_finalize(q);
    return figures;
}

// Puts the day figures on their products.
inline void PutDayFigures(sqlite3* h, const std::vector<ProductDayFigure>& figures) {
    sqlite3_stmt* u = Prepare(h, "UPDATE product1 SET \"Day Sales\" = ?, \"Day Qty\" = ? WHERE \"Product Code\" = ?");
    for (const ProductDayFigure& f : figures) {
        sqlite3_bind_double(u, 1, f.sales);
        sqlite3_bind_double(u, 2, f.qty);
        sqlite3_bind_text(u, 3, f.code.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(u);
        sqlite3_reset(u);
    }
    sqlite3_finalize(u);
}

}  // namespace benchregister
