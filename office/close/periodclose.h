// office/close/: the month and year close, the clearing utilities and the sales and management reports.
//
// The month and the year close. Each refuses while the transaction-number file says a register is open
// (or cannot be read), asks its questions while it holds nothing, and then writes in one database
// transaction: the month close archives the sales totals into a month column (or only zeroes them) and
// zeroes the month totals of products, customers and employees; the year close zeroes the sales table's
// Current and month columns and the year totals. Either all of it is written or none: after any failure
// the transaction is rolled back, the boxes its steps kept are shown in their order, and "Clearing was
// NOT completed.  Repeat Procedure." follows, so a repeat starts from the same store. A box raised inside
// (a missing sales row, an empty table) waits until the commit or the rollback; a lock at BeginTrans, on
// a table or at the commit offers Retry, which runs the transaction again. The sales table that a posting
// register holds while the month close reads its archive marker offers Retry too (the read again).
#pragma once

#include <cstdint>

#include "common/workdoubt.h"
#include "office/core/screen.h"
#include "office/core/state.h"

namespace office {

// "Close &Month" > item `index`: 0 to 11 "Archive as &January" to "Archive as &December", 13 "&Close Month
// Without Archiving" (12, the separator, and any other index do nothing). The menu has checked the right.
void months_Click(OfficeState& st, OfficeScreen& screen, int16_t index);

// Utilities > "Close &Year", after its rights check, under utilarray_Click's error trap: a missing folder
// `archives`, a failed copy and Cancel in the save dialog (32755) reach the trap as errors. The archive is
// copied inside the close's transaction, before the zeroing, so it holds what the zeroing takes away.
void CloseYear(OfficeState& st, OfficeScreen& screen);

// A month or year close as a kind of work kept in doubt, for the office's start-up (suite::SettleKept): a
// year close the server saved that same day is finished (its master sales report and audit log cleared).
suite::DoubtKind PeriodCloseInDoubt(OfficeState& st);

// "Clearing was NOT completed.  Repeat Procedure."
inline constexpr const char* kNotCompletedText = "Clearing was NOT completed.  Repeat Procedure.";

}  // namespace office
