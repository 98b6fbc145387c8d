// The store's running sales figures: table "sales" of Sales.mdb, one row a figure (Record 0 to 117) with
// its running value in "Current". Every recorded sale, sales return, void and cash paid out moves them:
//
//   putsales(st, notes);          // a sale, after its lines are posted
//   putreturnsales(st, notes);    // a sales return, or a void when TransHeader.VoidMode is not 0
//   recordpaidout(st, amount, notes);
//
// Each writer opens the table deny-read (no other station reads or changes the figures meanwhile), loads
// rows 1 to 117, changes them, stores them and closes the table and its database on every way out. A
// failure sets DialogExchange.PostFailed to 1. A writer runs inside the caller's database transaction (the
// recording's, the paid out's): its boxes are kept in the caller's `notes`, and the caller shows them after
// its rollback; Retry in a lock box runs the caller's transaction again, from a fresh read.
#pragma once

#include <array>
#include <bitset>
#include <string>

#include "platform/runtime/money.h"
#include "register/core/dbretry.h"
#include "register/core/state.h"
#include "store/catalogue.h"

// The rows of the table.
namespace SalesRow {
inline constexpr int DayTenders = 1;        // 1 + TenderSlot: today's tender totals
inline constexpr int MonthTenders = 13;     // 13 + TenderSlot
inline constexpr int YearTenders = 25;      // 25 + TenderSlot
inline constexpr int DayItems = 40;         // 40 + SalesItem
inline constexpr int MonthItems = 65;       // 65 + SalesItem
inline constexpr int YearItems = 90;        // 90 + SalesItem
inline constexpr int DayFoodStampQualified = 115;  // 116 this month, 117 this year
inline constexpr int Last = 117;
}  // namespace SalesRow

// The figures of a block of 25 rows (day, month, year).
namespace SalesItem {
inline constexpr int Taxable1 = 0, Taxable2 = 1, Taxable3 = 2;
inline constexpr int Exempt1 = 3, Exempt2 = 4, Exempt3 = 5;
inline constexpr int FoodStampExempt1 = 6, FoodStampExempt2 = 7, FoodStampExempt3 = 8;
inline constexpr int TransactionDiscounts = 9;
inline constexpr int TransactionCount = 10;
inline constexpr int TaxCollected1 = 11, TaxCollected2 = 12, TaxCollected3 = 13;
inline constexpr int ProductSales = 14;
inline constexpr int ServiceSales = 15;
inline constexpr int Rentals = 16;
inline constexpr int GiftCertsSold = 17;
inline constexpr int AccountPayments = 18;
inline constexpr int Returns = 19;
inline constexpr int ReturnCount = 20;
inline constexpr int VoidCount = 21;
inline constexpr int SpecialCharges = 22;
inline constexpr int CashPaidOut = 24;
}  // namespace SalesItem

// The figures while a writer works: element r is Current of row r (only 1 to 117 are loaded and stored).
using SalesTotalsArray = std::array<Money, store::kSalesRows>;

// Opens Sales.mdb from the data folder into DbHandles.SalesDb and its table deny-read into
// DbHandles.Sales on the index "Record". A table another station holds (3262) is retried quietly below
// StationSettings.RetryCount, then the error's text alone offers Retry and Cancel; any other error shows
// the error, "Error: " and its number, "Error Occurred in Sub OPENSALES.", OK only; the boxes are kept in
// `notes`. A failure closes what was opened and sets PostFailed.
void OpenSales(RegisterState& st, suite::PostingNotes& notes);
// The same open with another text for an error that is no lock; a failure sets `PostFailed` and lets go
// of the table.
void OpenSalesTable(RegisterState& st, suite::PostingNotes* notes,
                    std::string (*failureText)(const std::string& description, int number));
// Lets go of the sales table (dropping an unsaved row) and its database, whatever state they are in,
// ignoring every error (suite::CloseQuietly).
void CloseSales(RegisterState& st);

// The rows as a load found them: a row holding an amount equal to its new figure needs no write. A Null
// (loaded as 0) is not held, so it is always written.
struct StoredSales {
    SalesTotalsArray amount{};
    std::bitset<store::kSalesRows> held;
};

// Loads rows 1 to 117 (a Null as 0), noting in `stored` what each row held. A missing row: the structure
// message; table and database closed.
void getsales(RegisterState& st, SalesTotalsArray& totals, suite::PostingNotes& notes,
              StoredSales* stored = nullptr);
// Stores elements 1 to 117 into their rows; with `stored` (read in this transaction, so that no station
// changed them since), only the rows whose figure changed.
void savesales(RegisterState& st, const SalesTotalsArray& totals, suite::PostingNotes& notes,
               const StoredSales* stored = nullptr);

// The changes themselves, on the figures in memory, from the transaction's state (TenderState.Amount,
// ChangeDue, TransTotals, FoodStampTotals, TransHeader).
void AddSaleToSalesTotals(const RegisterState& st, SalesTotalsArray& t);
void SubtractReturnFromSalesTotals(const RegisterState& st, SalesTotalsArray& t);

// The writers: open, load, change, store, close.
void putsales(RegisterState& st, suite::PostingNotes& notes);
void putreturnsales(RegisterState& st, suite::PostingNotes& notes);
// A cash paid out: the day, month and year rows of SalesItem::CashPaidOut grow by `amount`.
void recordpaidout(RegisterState& st, const Money& amount, suite::PostingNotes& notes);

// The first line of the structure message of a table without one of rows 1 to 117.
inline constexpr const char* kSalesStructureMessage =
    "Structure of the SALES.MDB database has been altered, Sales cannot be properly recorded."
    "  You must either correct the existing database or load an empty SALES.MDB database.";
