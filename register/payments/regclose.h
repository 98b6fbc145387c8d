// The close of the registers: the end of the store's day, run on one station while others may sell.
//
// The close window (regclosewin.h) gathers the choices and calls CloseRegisters, which, in order, saves
// the choices in sysdef.tvy, reads the sales figures (closesales.h) and every drawer row in one read,
// appends the master sales report to DMSR.TXT and prints it when chosen, prints every station's drawer
// totals from that read when chosen, and then, in one database transaction: resets the drawer rows,
// writes the accounting export row (settings cell 48 = 1), takes the copied day figures off the sales
// rows, takes the products' day totals read with the copy off the products when chosen, and the employees'
// day commissions read with it off the employees. After the commit Ndata.tvy is marked closed, dated today.
//
// A report that could not be appended whole leaves DMSR.TXT as it was (never part of a report) and is asked
// about before anything is cleared ("The master sales report of this close was not saved in …"), as a printer
// that failed is.
//
// A close whose transaction fails takes its report back out of DMSR.TXT (while nothing was appended after it),
// so that the close made again adds it once.
//
// No box waits inside the transaction: the steps keep theirs and they are shown after the commit or the
// rollback, before "Register Closed - …" or "MUST RECLOSE …". A lock box answered Retry runs the
// transaction again. Sales other stations record after the copy stay on the day rows and drawer rows, and
// on their products' day totals and their employees' day commissions.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "common/dbretry.h"
#include "common/keptfigures.h"
#include "common/workdoubt.h"
#include "register/core/state.h"
#include "register/payments/closesales.h"
#include "register/payments/drawers.h"

struct StationDevices;

// The close's three choices, kept in sysdef.tvy.
struct CloseOptionsRecord {
    int16_t ReportChoice = 0;  // 0 no printed report, 1 40 columns, 2 80 columns
    int16_t PrintDrawers = 0;
    int16_t ClearProducts = 0;
};

// Mode 0 reads the choices, any other mode writes them. A missing or empty sysdef.tvy is created with
// its marker; a damaged one is reported, left byte for byte, and the choices become 0 (unsaved). A file
// held elsewhere follows the lock-retry rule ("  (RegClose: CloseSysDefs)"); Cancel sets the three choices
// to 0. Any other error is told in a box naming the file: a write that fails keeps the choices given (the
// close runs with them, the file keeps the ones saved before); one that fails sooner sets them to 0.
void CloseSysDefs(RegisterState& st, CloseOptionsRecord& options, int16_t mode);

// What the window shows and which of its choices are open to the cashier.
struct CloseChoices {
    CloseOptionsRecord options;
    bool report40Enabled = true;
    bool report80Enabled = true;
    bool drawersEnabled = true;
};

// The close as a kind of work kept in doubt, for the register's start-up (suite::SettleKept): one the server
// saved is marked closed in Ndata.tvy unless a sale came since.
suite::DoubtKind CloseInDoubt(RegisterState& st);

enum class CloseOutcome {
    NotAsked,          // the first box was not answered OK: nothing saved, the window stays
    NotClosed,         // the sales table could not be opened: "Registers Were NOT Closed.", the window goes
    // the master sales report could not be saved in DMSR.TXT, or a printing step failed, and the cashier said
    // No: the window stays
    PrinterDeclined,
    // committed: "Register Closed - Daily Sales Totals Cleared." (an earlier close in doubt that the server
    // saved: a box that says so, and nothing asked or cleared now), the window goes
    Closed,
    MustReclose,       // a step failed and everything was rolled back: the window goes
    Failed,            // a failure no step handles (a failed commit): rolled back, the window stays
    // the server did not tell whether the close's commit was saved (3720, and a box that says the close is
    // not known): the window goes; the next close asks the server about it first and never closes twice
    NotKnown,
    // another station closed the registers after this one read its figures (found inside the close's
    // transaction): a box says so, nothing was cleared here, the window goes
    ClosedElsewhere,
};

// Day figures of a table's rows as the close read them, by the rows' key as stored: only rows with a
// figure other than 0, the figures in the table's order (products: Day Sales, Day Qty; employees: Day Com
// Products, Day Com Services, Day Com Rents).
using DayFigureRows = FigureRows;

// The products' day totals (read when their clearing is chosen) and the employees' day commissions, read
// with the copy: what the close takes off them.
struct CloseDayFigures {
    DayFigureRows products;
    DayFigureRows employees;
};

// The copy of the sales figures (closesales.h), every station's drawer row and the day figures, read in one
// database transaction that writes nothing, so that a sale another station commits meanwhile is in all of
// them or in none. A failure shows its boxes after the transaction ended (a lock box's Retry reads again)
// and gives false with DialogExchange.PostFailed at 1.
bool ReadCloseFigures(RegisterState& st, const CloseOptionsRecord& options, CloseSalesArray& copy, DrawerRows& drawers,
                      CloseDayFigures& day);

// The OK of the close window: its steps in order, every box through the prompt service.
CloseOutcome CloseRegisters(RegisterState& st, StationDevices& devices, const CloseChoices& choices);

// The database steps inside the transaction (the drawer rows already reset): the export row, the day
// sales rows less the copy, the products' day totals less `day.products` when chosen, the employees' day
// commissions less `day.employees`: what other stations recorded since the read stays on each row. A
// failure sets DialogExchange.PostFailed; boxes go to `notes`.
void PostClose(RegisterState& st, const CloseSalesArray& copy, const CloseDayFigures& day,
               const CloseOptionsRecord& options, suite::PostingNotes& notes);

// The text of the "Error in Database" box of a sales table without one of its day rows.
extern const char* const kSalesRowsAlteredText;
