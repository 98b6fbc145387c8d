// Posting a whole transaction: every line into the product statistics, stock and line records, the
// transaction into the sales totals, the transaction log, the customer's totals and account, the
// certificates and this station's drawer totals, in a fixed order that stops at the first failure
// (DialogExchange.PostFailed 1).
//
// The OK button of the tender window posts a sale or a sales return with one call, all or nothing:
//
//   st.DialogExchange.PostFailed = 0;
//   PostingRun run;
//   run.giftCertNumbers = certificatesTendered;   // one per TenderState.GiftCertCount, in order
//   if (PostRecording(st, run)) { ... the transaction is recorded: commonexit ... }
//   else { ... "Transaction was NOT RECORDED!" ... }
//
// PostRecording lays the transaction's journal record (st.LaidJournal, register/core/journal.h; the
// caller's TFILE 1 completes it after the commit), then runs DBEngine::Idle(dbRefreshCache), BeginTrans,
// the checks made again (a return of a past sale not voided since, the credit limit; a rental item in
// when its line was entered and not rented out elsewhere since, as each rental line is posted), recordsale or
// controlreturning, for a recalled open transaction putWO CloseRecorded, the receipt composed for it
// (FileComposedReceipt: its row in the receipt store) and CommitTrans. No box waits while the store is held:
// a failing step keeps its boxes in run.notes, and
// PostRecording shows them after the rollback; a lock box answered Retry runs the database part again
// from Idle. The audit events (10 sale recorded, 11 sales return) are written only after the commit.
// When the commit's connection to the store's server broke and the server could not say whether it saved
// the transaction (3720), st.RecordingDoubt keeps that commit (PostStored's as well), the transaction as it
// was saved and its journal entry, still noted: before the transaction is recorded or stored again the
// tender window asks the server about that commit (SettleRecordingDoubt), and one it saved goes on as it was
// saved, never recorded twice.
//
// The pieces, for a caller that composes its own transaction: recordsale and controlreturning post the
// chain inside it (steps after the chain that leave the database, the journal mark and the void's box,
// belong to the caller: see voidsale.h); postlines and postreturnlines are their line loops;
// putdrawertotals adds or subtracts the tenders in this station's drawer row.
#pragma once

#include <exception>
#include <string>
#include <vector>

#include "common/transaction.h"
#include "register/core/dbretry.h"
#include "register/core/state.h"

struct PostingRun {
    suite::PostingNotes notes;                 // boxes of the failing step, shown after the rollback
    std::vector<int16_t> auditEvents;          // to be written after the commit, in order
    std::vector<std::string> giftCertNumbers;  // the certificates tendered in a sale, in the order taken
    bool adjustDrawer = true;                  // a void of a past transaction: the cashier's answer
    // Memory that ran out after the commit (the audit lines): the work is saved and goes on as saved, and
    // this is raised once it has (the door's box).
    std::exception_ptr afterSaved;
};

// Posts the current transaction as a sale.
void recordsale(RegisterState& st, PostingRun& run);
// Posts the current transaction as a sales return (TransHeader.SalesReturn set, VoidMode 0) or as a void
// (VoidMode 1 to 3), up to and including the drawer totals (a void of a past transaction changes them
// only when run.adjustDrawer).
void controlreturning(RegisterState& st, PostingRun& run);
// The line loops. TransHeader.CurrentLine is left one past the last line, or at the failing line; every
// line's code and quantity are as before on every way out, a thrown error included.
void postlines(RegisterState& st, PostingRun& run);
void postreturnlines(RegisterState& st, PostingRun& run);
// Loads this station's drawer row, adds (sale) or subtracts (return, void) the tenders and writes it.
void putdrawertotals(RegisterState& st, PostingRun& run);

// The transaction runner's form for the register's recordings (the sale, the void, the stored
// transaction): a failing BeginTrans, whatever its error, shows its text and "  (BeginTrans)" with Retry
// and Cancel; a lock no step trapped its text and "  (CommitTrans)"; any other error its text alone, in a
// box of `otherFlags` (after a beep when `otherBeep`).
suite::TransactionForm RecordingForm(const RegisterState& st, int otherFlags, bool otherBeep);
// What a recording does before its BeginTrans, on every attempt: PostFailed 0 and the products database
// open (it stays open across the transaction, as the register keeps it). False, with PostFailed 1, when
// it cannot be opened (its box has been shown).
bool PrepareRecording(RegisterState& st);
// What a recording leaves after a failure: the rows begun and not saved dropped, the transaction (when
// one is still open) rolled back, failures ignored.
void RollbackRecording(RegisterState& st);

// What the take-over and the tender's checks decided, made again inside the transaction on the store as it
// stands (another station may have written between the look and OK). False, with its box kept in
// `notes` and PostFailed 1, when the answer changed:
// - checkvoided: the past transaction `number`, taken over for a void (`forVoid`) or a return, was voided
//   at another station since ("Transaction 004012 was voided at another station.  ...");
// - checkreturned: the past transaction `number`, taken over for a void, was returned (whole or in part) by
//   a return taken over from it, here or at another station: its goods and money went back once, and the
//   void is refused ("Transaction 000001 was returned as 000002 and cannot be voided.", ReturnedText);
// - checkcredit: the in-house credit tendered in a sale takes the identified customer's account past its
//   credit limit (settings cell 32 at 1) as the account and the limit stand now; the customer's balance
//   and limit in memory are brought up to date either way.
bool checkvoided(RegisterState& st, const std::string& number, bool forVoid, suite::PostingNotes& notes);
bool checkreturned(RegisterState& st, const std::string& number, suite::PostingNotes& notes);
bool checkcredit(RegisterState& st, suite::PostingNotes& notes);
// The box refusing the void of `number`, returned as `returns` (ReturnsLogged).
std::string ReturnedText(const std::string& number, const std::vector<std::string>& returns);

// Posts the sale or sales return held in `st` in one database transaction (see above). True when it
// was committed; false after a failure that was not retried (PostFailed 1, nothing written).
bool PostRecording(RegisterState& st, PostingRun& run);

// The tender window's Store: the open-transaction row (putWO Store) and the receipt composed for it
// (FileComposedReceipt) in a transaction of their own, its
// boxes after the rollback (a lock's text alone, Retry and Cancel; any other error's text, OK). True when
// committed; false with PostFailed 1 and nothing stored, or with st.RecordingDoubt open when whether it was
// stored is not known (the caller's journal entry, st.LaidJournal, is then kept there).
bool PostStored(RegisterState& st);

// What became of the transaction's earlier recording or storing whose save was not known, asked of the
// server before it is recorded or stored again. None: there was none, or it was not saved (its journal
// entry dropped): record or store it. NotKnown: the server still cannot say (its box shown, PostFailed 1):
// nothing is to be done with it now. Recorded, Stored: it was saved; the transaction is as it was saved (its
// lines, tenders and customer put back, its journal entry in st.LaidJournal for TFILE 1, its audit events
// written, and a box when it had been changed since): it goes on as recorded or stored, nothing saved again.
enum class RecordingDoubtOutcome { None, NotKnown, Recorded, Stored };
RecordingDoubtOutcome SettleRecordingDoubt(RegisterState& st);
// A recording or storing in doubt is kept in the station's file as well, under its transaction's number
// ("recording 004012"): the register's start-up asks about it and tells the cashier what became of it.
inline const std::string kRecordingWork = "recording ";
suite::DoubtKind RecordingInDoubt();
