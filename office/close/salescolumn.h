// The columns of the sales-totals table (Sales.mdb, table "sales", key "Record" 0 to 117; the money
// columns "Current" and "January" to "December"). Row 0 is the archive marker: a month column whose row 0
// is not zero has been archived. Each procedure works on OfficeDb.Table as OpenAll(OpenMode::Sales) left
// it (deny-read, index "Record").
#pragma once

#include <cstdint>
#include <string>

#include "common/dbretry.h"
#include "office/core/state.h"

namespace office {

// The last row of the table.
inline constexpr int kLastSalesRow = 117;

// The month columns by index 0 to 11: "January" to "December".
const char* MonthColumnName(int index);

// Fills SalesColumnTotals 0 to 117 from the column FormArgs.SalesColumn names, entry n from the row whose
// Record is n (a Null, and a row that is missing, count 0), then closes OfficeDb.Table. Traps nothing:
// an empty table fails at its first move (3021) and leaves the totals as they were.
void LoadSalesColumn(OfficeState& st);

// The box of a Record number the table lacks ("Error in Database").
std::string SalesFormatAlteredText();

// Zeroes rows of Current: mode 0 the day rows (1 to 12, 40 to 64, 115), mode 1 the day and month rows and
// row 0 (0 to 24, 40 to 89, 115, 116), any other mode every row 0 to 117, mode 2 also the twelve month
// columns; modes other than 0 and 1 close OfficeDb.Table at the end. A missing row gets its "Error in
// Database" box (kept in `notes` when given) and the loop goes on. Any other error goes to the caller.
void ZeroSalesCurrent(OfficeState& st, int16_t mode, suite::PostingNotes* notes = nullptr);

// Row 0 of column `month` as it stands (a Null as 0), read without keeping the table from others; the
// month close asks its questions on it before it holds anything. Errors go to the caller.
Money ArchiveMarker(OfficeState& st, const std::string& month);

// The two questions of a month archived before (beep, OK and Cancel, Cancel the default). True when both
// were answered OK.
bool ConfirmReplaceArchive(const OfficeState& st, const std::string& month);

// The archive itself, inside the month close's transaction, its questions asked before: with
// FormArgs.SalesColumn empty it only zeroes the day and month rows (ZeroSalesCurrent(1)); otherwise row 0
// of Current becomes 1, the day rows are zeroed, rows 0 to 117 of Current are copied into the month
// column, and ZeroSalesCurrent(1) follows. Closes OfficeDb.Table. False after any error: the error's box
// is kept in `notes` and the caller rolls back.
bool ArchiveMonth(OfficeState& st, suite::PostingNotes& notes);

}  // namespace office
