// Voiding a recorded transaction, the recall menu's void commands: the whole void in one database
// transaction, all or nothing.
//
//   st.TransHeader.VoidMode = 1;            // 1 void last, 2 void and restore last, 3 void a past one
//   st.Numbering.PastBlock = ...; st.Numbering.PastSequence = ...;
//   ... the transaction read back from the journal, its totals recomputed ...
//   st.DialogExchange.PostFailed = 0;
//   VoidTransaction(st, screen);
//
// Mode 3 first asks whether the drawer totals follow the void. Then the journal index is reached and the
// mark noted (LayVoidMark: an index that cannot be reached refuses the void before anything is written),
// DBEngine::Idle(dbRefreshCache), BeginTrans, the store asked again whether the number was voided since
// it was taken over (checkvoided: one voided at another station is refused with its box, nothing posted),
// the return chain (controlreturning: lines, sales totals,
// log, customer, account, redemptions, drawer row read and written inside) and the commit. Only after
// the commit: the journal index mark (record 1000 for sequence 0), audit event 6 (drawer adjusted) or 13,
// the box "Transaction nnnnnn Voided" and NewTransaction 0 unless mode 2. On a failure: rollback, then
// the kept boxes; Retry runs the void again from Idle (without the drawer question); otherwise PostFailed
// stays 1 and nothing is written, the index included.
#pragma once

#include "register/core/salesscreen.h"
#include "register/core/state.h"

// True when the void was recorded.
bool VoidTransaction(RegisterState& st, SalesScreen& screen);

// An earlier void whose save was not known (st.VoidDoubt), asked about before a void of block/sequence is
// entered: before the transaction is read, since one whose void the server saved reads as voided already.
// Saved, it is marked in the journal index and the audit log, and ThisVoid says it was the void of
// block/sequence, which is then done (the caller tells the cashier); NotKnown when the server cannot say
// (its box shown); otherwise None, and the void goes on.
enum class VoidDoubtSettled { None, ThisVoid, NotKnown };
VoidDoubtSettled SettleVoidDoubt(RegisterState& st, int block, int sequence);
