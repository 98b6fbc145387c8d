// The master sales report of a close of the registers, from the close's copy of the sales figures
// (closesales.h). Mode 3 appends it to DMSR.TXT in the data folder; modes 0 and 1 print it in 40
// columns (the day; the day and the month), mode 2 in 80 columns on two pages (common/mastersr.h).
#pragma once

#include <cstdint>

#include "common/mastersr.h"
#include "register/core/state.h"
#include "register/payments/closesales.h"

struct StationDevices;

// The report's settings from the station: money format, taxes in use, user tender names, printer driver,
// today's date.
suite::msr::Options MasterSalesOptions(const RegisterState& st);

// Writes the whole report in `mode`. DMSR.TXT held by another station is retried under the register's
// lock-retry rule, then "  (Sub: MasterSR-DMSR.TXT)" offers Retry and Cancel; Cancel ends the report
// and leaves DialogExchange.DialogResult alone. A printer's failure sets DialogResult to 1 (never clears
// it) without a message and aborts the printed job; the file's (mode 3) is SaveMasterSR's.
void MasterSR(RegisterState& st, StationDevices& devices, const CloseSalesArray& totals, int16_t mode);

// The report of a close appended to DMSR.TXT (mode 3), or why it is not there.
struct SavedReport {
    std::string path;     // the file, for the box
    bool saved = false;   // appended whole
    std::string failure;  // why it could not be appended ("Disk full"); "" when it was, or on Cancel
    std::string text;     // what was appended
    int64_t end = -1;     // the file's length after the append
};
// Appends the report to DMSR.TXT (the file held by another station as in MasterSR). An append that fails
// leaves the file as it was (the file layer cuts it back), and says why; nothing is shown.
SavedReport SaveMasterSR(RegisterState& st, const CloseSalesArray& totals);

// Takes the report of a close that was not done back out of DMSR.TXT, so that the close made again appends
// it once: only while it is still the file's last bytes (nothing appended since). Says so in a box, naming
// the file, when it stays.
void TakeBackMasterSR(RegisterState& st, const SavedReport& saved);
