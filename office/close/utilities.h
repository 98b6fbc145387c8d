// The main window's "&Utilities" menu (the array `utilarray`, items 0 to 18 in menu order), after the
// menu's rights check: the year close, the zeroing of the life, pay-period and consignment totals, the
// clearing of past receipts and of the transaction log with their compaction, the product matching, the
// import notice and the accounting export file; item 13 opens the quick product window, item 7 the
// commission report, item 10 the consignment report of the code asked for (FormArgs.Pick2) and item 16
// the address labels. utilarray_Click gives false when the main window has no such window.
//
// The zeroings of the life, pay-period and consignment totals read the totals before their question and
// clear them each in a transaction of its own, where every row keeps what it gained since that read (a sale
// a register recorded while the question was open).
//
// Every item ends with the normal pointer and the "Clearing Data..." panel hidden. An error no step
// traps shows "error: ", its number, two blanks and its text (OK, no icon, no title); the cancel of a
// file dialog (32755) ends the item silently.
#pragma once

#include <cstdint>
#include <string>

#include "office/core/screen.h"
#include "office/core/state.h"

namespace office {

bool utilarray_Click(OfficeState& st, OfficeScreen& screen, int16_t index);

// The compaction after a clearing: the store's free pages given back while the registers go on
// recording (nothing is copied, no work file is written).
void CompactCleared(OfficeState& st, const std::string& database);

// The export's file name for a day: "qb" and the month, day and year in two digits each, ".iif".
std::string QBFileName(rt::Date day);

}  // namespace office
