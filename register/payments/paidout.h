// A cash paid out: a row in table PaidOut of paidout.mdb, the sales totals' cash paid out (rows 64, 89
// and 114) and this station's drawer row (slot 12), all in one database transaction, so that a failure
// anywhere leaves all three as they were.
#pragma once

#include <string>

#include "common/workdoubt.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/money.h"
#include "register/core/dbretry.h"
#include "register/core/state.h"

// The explanation as table PaidOut keeps it: its first 40 characters.
std::string PaidOutExplanation(const std::string& explanation);

// Adds the PaidOut row (the date and time `entered`, Cashier.EmployeeId, the explanation, `amount`) on
// paidout.mdb of the data folder. Runs inside the caller's transaction: its boxes go to `notes`. A failure
// sets DialogExchange.PostFailed to 1.
void openpaidout(RegisterState& st, const Money& amount, const std::string& explanation, const rt::Date& entered,
                 suite::PostingNotes& notes);

// A paid out as its doubt names it: that one entry (the moment it was `entered` and a token of its own),
// never another of the same amount and text entered later, the same day or another; told to the person
// as "the paid out of 5.00 (Coffee) entered on 12-17-2026 at 09:15:03".
suite::Work PaidOutWork(const Money& amount, const std::string& explanation, const rt::Date& entered);

// Records a paid out: the PaidOut row, recordpaidout and the drawer row's slot 12 in one transaction of
// the default workspace, then the audit event "Cash Paid Out.". A failure rolls back before its boxes
// show; a lock box's Retry runs the whole transaction again. True when recorded.
bool RecordPaidOut(RegisterState& st, const Money& amount, const std::string& explanation);
