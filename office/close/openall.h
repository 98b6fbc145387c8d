// The back office's shared database handles (OfficeState::OfficeDb) and their opener. Every period-close,
// clearing, export and sales-report procedure works on the table OpenAll has just opened, and closes what
// it used before it returns; nothing else keeps the handles.
//
//   st.FormArgs.ModeWord = 0;
//   office::OpenAll(st, office::OpenMode::Sales);        // Sales.mdb, table "sales" deny-read, index "Record"
//   if (st.FormArgs.ModeWord != 0) return;               // the failure has been shown (or kept)
//   office::LoadSalesColumn(st);                         // closes the table
//   office::CloseOfficeDb(st);
//
// Modes and what they open (shared, read-write, from Station.DataPath):
//   0 Sales.mdb "sales", a table no other station may read while it is open, index "Record"
//   1 products.mdb "product1", index "Product Code"      2 customer.mdb "customer", index "Customer Code"
//   3 employee.mdb "employee", index "Employee ID"
//   4 products.mdb "product1" as a read-only snapshot into Table, "product2" into Table2 (index "Product Code")
//   5 Receipt.mdb "receipt"   6 TACTION.mdb "Transaction Log"   7 QBImport.mdb "QBImport"
//   any other: nothing is opened, nothing changes.
//
// Failures. A table another station holds deny-read (3262) is tried again quietly after a random wait
// while the count of failures in the call stays below StationSettings.RetryCount; then the error's text
// alone offers Retry (the count back to 0, the step again) and Cancel (FormArgs.ModeWord = 1). Any other
// error shows its text, a carriage return, "Error: ", its number and "Error Occurred in Sub OpenAll.",
// OK only, no icon, and sets FormArgs.ModeWord to 1. Success leaves FormArgs.ModeWord as it was, so a
// caller that tests it sets it to 0 first. Handles opened before a failure stay open.
//
// Inside a database transaction the boxes are kept in `notes` instead of shown (no box waits while the
// store is held); the caller rolls back, then shows them, and Retry runs the transaction again.
#pragma once

#include <cstdint>

#include "common/dbretry.h"
#include "office/core/state.h"

namespace office {

namespace OpenMode {
inline constexpr int16_t Sales = 0;
inline constexpr int16_t Products = 1;
inline constexpr int16_t Customers = 2;
inline constexpr int16_t Employees = 3;
inline constexpr int16_t ProductMatch = 4;
inline constexpr int16_t Receipts = 5;
inline constexpr int16_t TransactionLog = 6;
inline constexpr int16_t QBImport = 7;
}  // namespace OpenMode

void OpenAll(OfficeState& st, int16_t mode, suite::PostingNotes* notes = nullptr);

// Closes the tables and the database of OfficeDb, a row begun and not saved dropped; failures are ignored
// and the handles are left empty.
void CloseOfficeDb(OfficeState& st);

// OfficeDb let go when the scope ends, however it ends: a failure no box tells (memory run out) that
// unwinds past the work never leaves the store's tables kept from the registers.
//   OfficeDbHeld held(st);
//   OpenAll(st, OpenMode::Sales);  ...  CloseOfficeDb(st);   // closing early does no harm
class OfficeDbHeld {
public:
    explicit OfficeDbHeld(OfficeState& st) : st_(st) {}
    ~OfficeDbHeld() { CloseOfficeDb(st_); }
    OfficeDbHeld(const OfficeDbHeld&) = delete;
    OfficeDbHeld& operator=(const OfficeDbHeld&) = delete;

private:
    OfficeState& st_;
};

// The box text of an error OpenAll does not retry.
std::string OpenAllErrorText(const std::string& description, int number);

}  // namespace office
