#include "register/tender/voidsale.h"

#include "common/filenames.h"
#include "common/transaction.h"
#include "platform/db/dao.h"
#include "platform/ui/prompts.h"
#include "register/core/audit.h"
#include "register/core/journal.h"
#include "register/core/newtrans.h"
#include "register/core/numbering.h"
#include "register/tender/recordsale.h"
#include "register/tender/translog.h"

namespace {

// The journal index marks a void the store holds; should it fail, the next start-up marks it (the entry
// stays noted).
void MarkVoided(RegisterState& st, const JournalEntryRecord& mark) {
    std::string failure;
    if (!CompleteJournal(st, mark, failure))
        ui::MsgBox("Transaction " + TransNumber(mark.Block, mark.Sequence) +
                       " has been voided, but the journal index could not be marked yet:\n" + failure +
                       "\n\nThe register marks it when it next starts.",
                   ui::vbOKOnly + ui::vbExclamation, RegisterTitle(st));
}

}  // namespace

VoidDoubtSettled SettleVoidDoubt(RegisterState& st, int block, int sequence) {
    // One the server saved is marked in the journal and written in the audit log now, and never posted again.
    if (!st.VoidDoubt.open()) return VoidDoubtSettled::None;
    switch (suite::SettleDoubt(st.VoidDoubt.Work, RegisterTitle(st))) {
    case db::CommitFate::NotKnown: return VoidDoubtSettled::NotKnown;
    case db::CommitFate::Moved:
        // Its store moved: nothing is voided now; a doubt the cashier ended lets its journal mark go.
        if (!st.VoidDoubt.open()) {
            DropJournal(st, st.VoidDoubt.Mark);
            st.VoidDoubt = VoidDoubtRecord{};
        }
        return VoidDoubtSettled::NotKnown;
    case db::CommitFate::NotSaved:
        DropJournal(st, st.VoidDoubt.Mark);
        st.VoidDoubt = VoidDoubtRecord{};
        return VoidDoubtSettled::None;
    case db::CommitFate::Saved: break;
    }
    const VoidDoubtRecord done = std::move(st.VoidDoubt);
    st.VoidDoubt = VoidDoubtRecord{};
    MarkVoided(st, done.Mark);
    AuditLog(st, done.AuditEvent);
    return done.Mark.Block == block && done.Mark.Sequence == sequence ? VoidDoubtSettled::ThisVoid
                                                                        : VoidDoubtSettled::None;
}

bool VoidTransaction(RegisterState& st, SalesScreen& screen) {
    const int16_t mode = st.TransHeader.VoidMode;
    const int block = st.Numbering.PastBlock, sequence = st.Numbering.PastSequence;
    // An earlier void whose save was not known is asked about first.
    switch (SettleVoidDoubt(st, block, sequence)) {
    case VoidDoubtSettled::NotKnown: st.DialogExchange.PostFailed = 1; return false;
    case VoidDoubtSettled::ThisVoid:
        ui::MsgBox("Transaction " + TransNumber(block, sequence) + " Voided", ui::vbOKOnly + ui::vbInformation,
                   RegisterTitle(st));
        if (mode != 2) NewTransaction(st, screen, 0);
        return true;
    case VoidDoubtSettled::None: break;
    }
    bool adjust = true;
    if (mode == 3)
        adjust = ui::MsgBox("Should current drawer totals be adjusted to reflect VOIDED transaction?",
                            ui::vbYesNo + ui::vbQuestion, "Transaction Voided") == ui::vbYes;

    // The index must be reachable before anything is voided: its mark follows the commit, and a void the
    // index does not show could be voided again. Its box may wait here, while the store is free.
    const JournalEntryRecord mark =
        LayVoidMark(st, block, sequence, TransactionLogNumber(st, TransLogKind::Transaction));
    if (!mark.Failure.empty()) {
        st.DialogExchange.PostFailed = 1;
        ui::MsgBox("Transaction " + TransNumber(block, sequence) +
                       " could not be marked voided in the journal index; nothing was voided.\n\n" + mark.Failure,
                   ui::vbOKOnly + ui::vbCritical, RegisterTitle(st));
        return false;
    }
    // An error no step traps: shown with its text once the void is rolled back.
    PostingRun run;
    const suite::TransactionOutcome outcome = suite::RunTransaction(
        RecordingForm(st, suite::box::kFailure, false), run.notes, st.VoidDoubt.Work,
        suite::Work{TransNumber(block, sequence), "the void of transaction " + TransNumber(block, sequence)},
        [&] {
            run.auditEvents.clear();
            run.adjustDrawer = adjust;
            return PrepareRecording(st);
        },
        [&] {
            // Not voided at another station since it was taken over: asked again of the store as it stands.
            if (!checkvoided(st, TransNumber(block, sequence), true, run.notes)) return false;
            // Nor returned: a return paid it back once, and the void would put its goods and money back again.
            if (!checkreturned(st, TransNumber(block, sequence), run.notes)) return false;
            controlreturning(st, run);
            return st.DialogExchange.PostFailed != 1;
        },
        [&] { RollbackRecording(st); });
    const int16_t event = adjust ? AuditEvent::VoidAdjusted : AuditEvent::VoidNotAdjusted;
    if (outcome != suite::TransactionOutcome::Succeeded) {
        st.DialogExchange.PostFailed = 1;
        // Whether the store holds the void is not known: its mark stays noted (start-up marks it should the
        // store hold it), and the next void asks the server first.
        if (outcome == suite::TransactionOutcome::NotKnown) {
            st.VoidDoubt.Mark = mark;
            st.VoidDoubt.AuditEvent = event;
        } else {
            DropJournal(st, mark);
        }
        return false;
    }
    // The store holds the void: now the index says so.
    MarkVoided(st, mark);
    AuditLog(st, event);
    ui::MsgBox("Transaction " + TransNumber(block, sequence) + " Voided", ui::vbOKOnly + ui::vbInformation,
               RegisterTitle(st));
    if (mode != 2) NewTransaction(st, screen, 0);
    return true;
}
