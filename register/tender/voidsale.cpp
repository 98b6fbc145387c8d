#include "register/tender/voidsale.h"

#include "common/filenames.h"
#include "platform/db/dao.h"
#include "platform/db/db_errors.h"
#include "platform/runtime/errors.h"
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
    for (;;) {
        PostingRun run;
        run.adjustDrawer = adjust;
        st.DialogExchange.PostFailed = 0;
        if (!BeginRecording(st)) {
            DropJournal(st, mark);
            return false;
        }
        try {
            controlreturning(st, run);
            if (st.DialogExchange.PostFailed != 1) db::DBEngine::Workspaces(0).CommitTrans();
        } catch (const rt::RuntimeError& e) {
            // An error no step traps: shown with its text once the void is rolled back.
            st.DialogExchange.PostFailed = 1;
            const bool lock = db::IsLockError(e.number());
            run.notes.Keep({lock ? e.description() + "  (CommitTrans)" : e.description(),
                            lock ? ui::vbRetryCancel + ui::vbCritical : ui::vbOKOnly + ui::vbCritical,
                            RegisterTitle(st), false, lock});
        }
        if (st.DialogExchange.PostFailed != 1) {
            // The store holds the void: now the index says so. Should the mark fail, the next start-up
            // makes it (the entry stays noted).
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
        RollbackRecording(st);
        if (!run.notes.ShowAll()) {
            st.DialogExchange.PostFailed = 1;
            DropJournal(st, mark);
            return false;
        }
    }
}
