// The close of the registers' copy of the sales figures and the day record for the accounting export.
//
// Before the close prints or clears anything it takes one copy of the sales table's Current values:
//
//   CloseSalesArray totals{};
//   st.DialogExchange.PostFailed = 0;
//   OpenCloseSales(st);                         // deny-read, as the tender's opening, with its own texts
//   if (st.DialogExchange.PostFailed == 0) GetCloseSales(st, totals);
//
// The master sales report and the export record read the copy, never the table.
#pragma once

#include <array>

#include "common/dbretry.h"
#include "platform/runtime/money.h"
#include "register/core/state.h"

// Elements 0 to 117 hold sales rows 0 to 117; 118 to 125 are the master sales report's working cells.
using CloseSalesArray = std::array<Money, 126>;

// Opens Sales.mdb in the data folder into DbHandles.SalesDb and its table "sales" deny-read on the
// index "Record" into DbHandles.Sales. A table another station holds (3262) is retried quietly below
// StationSettings.RetryCount, then its text alone offers Retry and Cancel (Cancel: PostFailed 1); any
// other error: the error's text, CR, "Error: ", its number and " Error Occurred in Sub OPENSALES.", OK
// only, and PostFailed 1. Leaves PostFailed as it was on success. With `notes` (inside a transaction)
// the boxes are kept there instead of shown.
void OpenCloseSales(RegisterState& st, suite::PostingNotes* notes = nullptr);

// Fills elements 0 to 117 from the table that OpenCloseSales opened, element n from the row whose
// Record is n (a Null as 0; a missing row leaves its element as it was), then closes the table and
// database. An error closes them quietly; the elements not yet read keep their values.
void GetCloseSales(RegisterState& st, CloseSalesArray& totals);

// Appends the day's row to table QBImport (QBImport.mdb): the date (mm-dd-yyyy), Exported "", income
// and tax columns with their signs turned, tender columns as they are, Accounts Receivable row 7 less
// row 58, Gift Certificates row 11 less row 57. A failure sets PostFailed to 1, its box (the opening's, or
// the row's: a lock retried then asked about, any other error's text and "In Sub PutQBImport.") kept in
// `notes` (shown at once without), and closes the table and database. Meant for the close's transaction.
void PutQBImport(RegisterState& st, const CloseSalesArray& totals, suite::PostingNotes* notes = nullptr);

// The fields of QBImport after Date and Exported, with the value each takes from the copy.
Money QBImportValue(const CloseSalesArray& totals, size_t field);
extern const std::array<const char*, 19> kQBImportFields;
