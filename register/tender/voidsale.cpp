#include "register/tender/voidsale.h"

#include "common/filenames.h"
#include "platform/ui/prompts.h"
#include "register/core/audit.h"
#include "register/core/journal.h"
#include "register/core/newtrans.h"
#include "register/core/numbering.h"
#include "register/tender/recordsale.h"
#include "register/tender/translog.h"

bool VoidTransaction(RegisterState& st, SalesScreen& screen) {
    const int16_t mode = st.TransHeader.VoidMode;
    const int block = st.Numbering.PastBlock, sequence = st.Numbering.PastSequence;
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
                       " could not be marked voided in the journal index; nothing was voided.",
                   ui::vbOKOnly + ui::vbCritical, RegisterTitle(st));
        return false;
    }
    // An error no step traps: shown with its text once the void is rolled back.
    PostingRun run;
    const suite::TransactionOutcome outcome = suite::RunTransaction(
        RecordingForm(st, suite::box::kFailure, false), run.notes,
        [&] {
            run.auditEvents.clear();
            run.adjustDrawer = adjust;
            return PrepareRecording(st);
        },
        [&] {
            controlreturning(st, run);
            return st.DialogExchange.PostFailed != 1;
        },
        [&] { RollbackRecording(st); });
    if (outcome != suite::TransactionOutcome::Succeeded) {
        st.DialogExchange.PostFailed = 1;
        DropJournal(st, mark);
        return false;
    }
    // The store holds the void: now the index says so. Should the mark fail, the next start-up makes it
    // (the entry stays noted).
    if (!CompleteJournal(st, mark))
        ui::MsgBox("Transaction " + TransNumber(block, sequence) +
                       " has been voided, but the journal index could not be marked yet; the register "
                       "marks it when it next starts.",
                   ui::vbOKOnly + ui::vbExclamation, RegisterTitle(st));
    AuditLog(st, adjust ? AuditEvent::VoidAdjusted : AuditEvent::VoidNotAdjusted);
    ui::MsgBox("Transaction " + TransNumber(block, sequence) + " Voided", ui::vbOKOnly + ui::vbInformation,
               RegisterTitle(st));
    if (mode != 2) NewTransaction(st, screen, 0);
    return true;
}
