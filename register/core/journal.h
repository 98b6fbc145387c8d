// The past-transaction journal: per block of 1000 numbers, TF<block>.TVY holds the transactions as
// plain lines (appended) and TF<block>.NDX 1000 four-byte records that point at them (record n for
// sequence n, record 1000 for sequence 0; 0 none, -1 voided).
#pragma once

#include <cstdint>
#include <string>

#include "register/core/state.h"

// Mode 0 reads transaction Numbering.PastBlock/PastSequence into the transaction state (the
// food-stamp amounts only when `forVoid`); any other mode appends the transaction on screen under
// Numbering.Sequence (of Numbering.PastBlock's block when it was recalled). Outcome in
// DialogExchange.DialogResult: left as set on success, -1 not found or failed, -2 voided. A write that
// fails warns the cashier.
void TFILE(RegisterState& st, int16_t mode, bool forVoid = false);

// The index record of a sequence: the sequence itself, 1000 for sequence 0.
int JournalSlot(int sequence);

// The lines of one journal record for the transaction in memory (CR LF after each), as written.
std::string JournalRecordText(const RegisterState& st);

// Marks a journalled number voided in its block's index (the void posting's mark). An index held by
// another station follows the file form of the lock-retry rule ("  (TFILE)"). False when the mark was
// not written (Cancel in that box, a missing index, a disk error): the caller tells the cashier that the
// number is not marked voided, since it could otherwise be voided or returned again.
[[nodiscard]] bool MarkJournalVoided(RegisterState& st, int block, int sequence);
