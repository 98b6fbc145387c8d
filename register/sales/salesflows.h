// The sales window's command keys as procedures on the state and the sales screen: the total key, delete
// row, the abort, the product chooser's flow, and the box for what a later version brings. The window's
// handlers keep their names and forward here; a test runs them on a fake screen.
//
//   TotalKey(st, screen);     // F8
//   DeleteRow(st, screen);    // F5: asks, then takes the highlighted line back
#pragma once

#include <string>

#include "register/core/salesscreen.h"
#include "register/core/state.h"

// Why the total key needs an identified customer ("" when none is identified for no reason, or one is):
// "(Layaway)" for a layaway transaction, "(Tax Exempt)" for an exemption (tax 3 counting from a whole
// unit, rounded half to even) unless settings cell 38 waives it, else the first line that is a layaway
// item, serial-numbered, a rental or a payment on account.
std::string CustomerReason(const RegisterState& st);

// The total key (F8): with no lines message 2; the identification warning for a line that needs it (on the
// pole too); the checks of a return's commission and of rentals, payments and gift certificates of zero;
// then, with the tender amounts and comments cleared, a customer asked for where the transaction needs one,
// or the next transaction number taken (unless the sale was recalled) and the screen's tender window
// opened, the touch keys greyed meanwhile.
void TotalKey(RegisterState& st, SalesScreen& screen);

// Ctrl/Alt + F5 or Delete: asked first; Yes re-reads the numbering file, clears the whole transaction
// (NewTransaction 0) and writes the abort to the audit log.
void AbortTransaction(RegisterState& st, SalesScreen& screen);

// F5 and Shift+Delete on the current line: with no lines the nothing-to-delete message; "Delete
// highlighted Item?" unless settings cell 8 waives it; Yes takes the line back. The only line starts the
// lines afresh (NewTransaction 1, the customer and options kept) and is written to the audit log; any
// other line goes and the lines after it move up, the totals computed again.
void DeleteRow(RegisterState& st, SalesScreen& screen);

// The current line's slot emptied and the lines after it moved up one (one line fewer); the line before
// it becomes the current one.
void CloseUpCurrentLine(RegisterState& st);

// Takes line `line` back as DeleteRow does, without asking (a line that failed a check, a kit that would
// not fit). A line outside the transaction is left alone.
void RemoveLine(RegisterState& st, SalesScreen& screen, int line);

// Up and Down on the lines: the line before or after becomes the current one and is scrolled into view;
// with Shift the current line goes along (it changes places with its neighbour, MoveLine).
void LineUp(RegisterState& st, SalesScreen& screen, int shift);
void LineDown(RegisterState& st, SalesScreen& screen, int shift);
// The current line changes places with the line after it (direction 0) or before it (1), and the
// neighbour's row is drawn again.
void MoveLine(RegisterState& st, SalesScreen& screen, int direction);

// F9 and an empty Enter: the product chooser over the greyed keys, then each code chosen put into the
// entry box and entered, in order, before the next.
void ProductLookup(RegisterState& st, SalesScreen& screen);
// Enters the chooser's handed-back codes one after another as if typed: for slots 0 to 4 in order, each
// code that is not empty is put into the entry box and entered, pending events run after each. Returns
// how many were entered.
int EnterHandedBackCodes(RegisterState& st, SalesScreen& screen);
