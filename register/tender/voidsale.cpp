#include "register/tender/voidsale.h"

#include <cstdint>
#include <cstring>
#include <optional>

#include "common/filenames.h"
#include "platform/db/dao.h"
#include "platform/db/db_errors.h"
#include "platform/files/handle.h"
#include "platform/runtime/errors.h"
#include "platform/ui/prompts.h"
#include "register/core/audit.h"
#include "register/core/journal.h"
#include "register/core/newtrans.h"
#include "register/core/numbering.h"
#include "register/tender/recordsale.h"

namespace {

// The journal index record of the voided number as it stands, to put back when the commit fails.
std::optional<int32_t> IndexRecord(const RegisterState& st, int block, int sequence) {
    try {
        files::FileHandle f = files::FileHandle::Open(st.Station.DataPath + suite::JournalIndex(block),
                                                      files::Access::Read, files::Share::Default,
                                                      files::Create::MustExist);
        char bytes[4] = {};
        if (f.readAt(static_cast<int64_t>(JournalSlot(sequence) - 1) * 4, bytes, 4) != 4) return int32_t{0};
        int32_t value = 0;
        std::memcpy(&value, bytes, 4);  // little-endian on disk, as on the machines it runs on
        return value;
    } catch (const rt::RuntimeError&) {
        return std::nullopt;
    }
}

void PutIndexRecordBack(const RegisterState& st, int block, int sequence, int32_t value) {
    try {
        files::FileHandle f = files::FileHandle::Open(st.Station.DataPath + suite::JournalIndex(block),
                                                      files::Access::Write, files::Share::Default,
                                                      files::Create::MustExist);
        char bytes[4];
        std::memcpy(bytes, &value, 4);
        f.writeAt(static_cast<int64_t>(JournalSlot(sequence) - 1) * 4, std::string_view(bytes, 4));
        f.close();
    } catch (const rt::RuntimeError&) {
    }
}

}  // namespace

bool VoidTransaction(RegisterState& st, SalesScreen& screen) {
    const int16_t mode = st.TransHeader.VoidMode;
    const int block = st.Numbering.PastBlock, sequence = st.Numbering.PastSequence;
    bool adjust = true;
    if (mode == 3)
        adjust = ui::MsgBox("Should current drawer totals be adjusted to reflect VOIDED transaction?",
                            ui::vbYesNo + ui::vbQuestion, "Transaction Voided") == ui::vbYes;

    for (;;) {
        PostingRun run;
        run.adjustDrawer = adjust;
        st.DialogExchange.PostFailed = 0;
        if (!BeginRecording(st)) return false;
        std::optional<int32_t> before;
        bool marked = false;
        try {
            controlreturning(st, run);
            if (st.DialogExchange.PostFailed != 1) {
                before = IndexRecord(st, block, sequence);
                if (!before || !MarkJournalVoided(st, block, sequence)) {
                    st.DialogExchange.PostFailed = 1;
                    run.notes.Keep({"Transaction " + TransNumber(block, sequence) +
                                        " could not be marked voided in the journal index; nothing was voided.",
                                    ui::vbOKOnly + ui::vbCritical, RegisterTitle(st), false, false});
                } else {
                    marked = true;
                    db::DBEngine::Workspaces(0).CommitTrans();
                }
            }
        } catch (const rt::RuntimeError& e) {
            // An error no step traps: shown with its text once the void is rolled back.
            st.DialogExchange.PostFailed = 1;
            const bool lock = db::IsLockError(e.number());
            run.notes.Keep({lock ? e.description() + "  (CommitTrans)" : e.description(),
                            lock ? ui::vbRetryCancel + ui::vbCritical : ui::vbOKOnly + ui::vbCritical,
                            RegisterTitle(st), false, lock});
            if (marked && before) PutIndexRecordBack(st, block, sequence, *before);
        }
        if (st.DialogExchange.PostFailed != 1) {
            AuditLog(st, adjust ? AuditEvent::VoidAdjusted : AuditEvent::VoidNotAdjusted);
            ui::MsgBox("Transaction " + TransNumber(block, sequence) + " Voided", ui::vbOKOnly + ui::vbInformation,
                       RegisterTitle(st));
            if (mode != 2) NewTransaction(st, screen, 0);
            return true;
        }
        RollbackRecording(st);
        if (!run.notes.ShowAll()) {
            st.DialogExchange.PostFailed = 1;
            return false;
        }
    }
}
