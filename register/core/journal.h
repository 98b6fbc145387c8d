// The past-transaction journal: per block of 1000 numbers, TF<block>.TVY holds the transactions as
// plain lines (appended) and TF<block>.NDX 1000 four-byte records that point at them (record n for
// sequence n, record 1000 for sequence 0; 0 none, -1 voided).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "register/core/state.h"

// Mode 0 reads transaction Numbering.PastBlock/PastSequence into the transaction state (the
// food-stamp amounts only when `forVoid`); any other mode appends the transaction on screen under
// Numbering.Sequence (of Numbering.PastBlock's block when it was recalled), or completes the entry laid
// for it (st.LaidJournal, see LayJournal). Outcome in DialogExchange.DialogResult: left as set on
// success, -1 not found or failed, -2 voided. A write that fails warns the cashier.
void TFILE(RegisterState& st, int16_t mode, bool forVoid = false);

// The index record of a sequence: the sequence itself, 1000 for sequence 0.
int JournalSlot(int sequence);

// The lines of one journal record for the transaction in memory (CR LF after each), as written.
std::string JournalRecordText(const RegisterState& st);

// ---- journal entries laid ahead of their recording ---------------------------------------------------
// A recorded or stored transaction, and the mark of a void, are journalled in two steps around the
// database transaction that records them, so that after a stop at any moment the journal and the store
// agree: the index points only at transactions the store holds, and at every one of them; -1 stands only
// where the store holds the void.
//
//   st.LaidJournal = LayJournal(st, JournalEntryRecord::Recorded, "004012");  // before BeginTrans
//   ... BeginTrans, posting, CommitTrans ...
//   TFILE(st, 1);          // after the commit: the index points at the record laid (CompleteJournal)
//   ... or, after a rollback: DropJournal(st, st.LaidJournal);
//
// Laying appends the record to its block's journal file without pointing the index at it (a journal
// may hold unreferenced records) and notes the entry in this station's notes in the data folder
// (JNOTE-<station>.TVY). ReconcileJournal, run at start-up and before each journal read, completes every
// noted entry whose transaction the store holds (a transaction-log row with the entry's number from this
// station, of the day it was laid or later; the open-transaction row of a stored one) and forgets the
// others. An index record that changed since the entry was laid (a later void, a later journalling of
// the number) is left as it is.

// The transaction on screen (kind Recorded or Stored), under `number`: the transaction-log number of a
// sale or return, or the open transaction's number. A failure leaves its reason in Failure and lays
// nothing; the sale may still be recorded, and TFILE 1 then tells the cashier that it is not journalled.
JournalEntryRecord LayJournal(RegisterState& st, int16_t kind, const std::string& number);
// The void mark of transaction block/sequence under its log number ("004012 (Void)"): the index is
// opened (a station holding it is waited for under the file form of the lock-retry rule, "  (TFILE)")
// and its record read. Failure set when the index cannot be reached: nothing is to be voided then.
JournalEntryRecord LayVoidMark(RegisterState& st, int block, int sequence, const std::string& number);
// After the commit: points the index at the entry (or marks the void). False when the index could not
// be written, with `failure` naming the index and why; the note stays, and the next start-up completes it.
[[nodiscard]] bool CompleteJournal(RegisterState& st, const JournalEntryRecord& entry, std::string& failure);
// After a rollback: the entry is forgotten, and its record cut off again while it is still the last in
// its journal file (otherwise it stays there unreferenced). An entry that could not be laid is told. An
// entry the index was pointed at inside the transaction (Claimed) has the index pointed back while it still
// points at it; an index that cannot be set back is told.
void DropJournal(RegisterState& st, const JournalEntryRecord& entry);
// Completes or forgets this station's noted entries (see above). Quiet but for the lock-retry box of a
// held index; an entry that cannot be settled now stays noted.
void ReconcileJournal(RegisterState& st);

// Marks a journalled number voided in its block's index (the void posting's mark). An index held by
// another station follows the file form of the lock-retry rule ("  (TFILE)"). False when the mark was
// not written (Cancel in that box, a missing index, a disk error), with `failure` naming the index and why:
// the caller tells the cashier that the number is not marked voided, since it could otherwise be voided or
// returned again.
[[nodiscard]] bool MarkJournalVoided(RegisterState& st, int block, int sequence, std::string& failure);

// ---- the place a recalled open transaction was read from ---------------------------------------------
// Every storing of an open transaction appends a record of its own and points the index at it: while the
// index record still holds the place the transaction was read from (TransHeader.RecalledPlace), nobody
// stored it since. Inside the database transaction that stores, records or deletes an open transaction,
// once its open-transaction row was written (the store's write lock, or the row's, is held from then to
// the commit), the record is read again; a storing points it at its own laid entry in the same hold of the
// index, so that another station's write of the same transaction, checking under the same lock after this
// commit, finds it changed. No box is shown here (the store is held): a held index is waited for quietly,
// and one that stays held, or cannot be read, is Unknown with `failure` naming it and why.
enum class RecalledPlace { Same, Changed, Unknown };
// `claim`: the stored entry laid for this storing (none for a recording or a deletion, nor for an entry that
// could not be laid); it is marked Claimed once the index points at it.
RecalledPlace CheckRecalledPlace(RegisterState& st, int block, int sequence, int32_t seen, JournalEntryRecord* claim,
                                 std::string& failure);
// The index record of block/sequence now, outside any transaction (a held index follows the file form of the
// lock-retry rule, "  (TFILE)"): 0 when the block has none (nor its folder). Nullopt, with `failure`, when it cannot be read.
std::optional<int32_t> JournalPlace(RegisterState& st, int block, int sequence, std::string& failure);
