// The transaction log (table "Transaction Log" of TACTION.mdb): one row per recorded sale, sales
// return and void with its totals, and one per number given out and not used (kind 1) or open
// transaction closed or deleted (kind 2). Rows are only appended.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "register/core/dbretry.h"
#include "register/core/numbering.h"
#include "register/core/state.h"

// Appends the row of a kind (TransLogKind; any other value is written as kind 0). On failure sets
// DialogExchange.PostFailed to 1. Inside the recording's database transaction pass `notes`: its boxes
// are kept there and shown by the caller after the rollback.
void puttransactionlog(RegisterState& st, int16_t kind, suite::PostingNotes* notes = nullptr);

// The "Transaction Number" text of the row puttransactionlog writes for a kind.
std::string TransactionLogNumber(const RegisterState& st, int16_t kind);

// Whether the log holds a void of the past transaction `number` (six digits), read as the store stands now:
// a row "<number> (Void)" dated on or after the newest row of the sale itself (a number given out again
// after the journal blocks came round is a sale of its own). Errors thrown.
bool VoidLogged(RegisterState& st, const std::string& number);

// The numbers of the sales returns taken over from the past transaction `number` (six digits), oldest number
// first, read as the store stands now: the marks "<number> (Returned as <return>)" their recordings left
// (TransLogKind::Returned), dated on or after the newest row of the sale itself. Errors thrown.
std::vector<std::string> ReturnsLogged(RegisterState& st, const std::string& number);

// The writer that BumpTNum's give-back takes: the row of an abandoned number, written outside any
// database transaction.
inline TransactionLogWriter TransactionLogRows() {
    return [](RegisterState& st, int16_t kind) { puttransactionlog(st, kind); };
}
