#include "common/transactionbatches.h"

#include "platform/db/dao.h"
#include "platform/db/db_errors.h"
#include "platform/runtime/pacer.h"

namespace suite {

BatchResult RunBatches(const BatchForm& form, BatchSteps& steps) {
    for (;;) {
        steps.mark();
        bool more = true;
        std::optional<rt::RuntimeError> failure;
        PostingNotes notes;
        const TransactionOutcome outcome = RunTransaction(
            form.transaction, notes, [] { return true; },
            [&] {
                failure.reset();
                more = steps.first();
                rt::Pacer pacer(form.interval);
                for (int rows = 1; more; ++rows) {
                    try {
                        steps.step();
                    } catch (const rt::RuntimeError& e) {
                        if (!form.keepRowsBeforeAFailure || db::IsLockError(e.number())) throw;
                        steps.release();
                        failure = e;
                        return true;  // the rows before it are committed
                    }
                    more = steps.next();
                    if (pacer.Due() || (form.maxRows > 0 && rows >= form.maxRows)) break;
                }
                return true;
            },
            [&] { steps.release(); });
        if (outcome != TransactionOutcome::Succeeded) return {BatchOutcome::Failed, std::nullopt};
        if (failure) return {BatchOutcome::Failed, failure};
        if (!steps.between(more)) return {more ? BatchOutcome::Stopped : BatchOutcome::Finished, std::nullopt};
        if (!more) return {BatchOutcome::Finished, std::nullopt};
    }
}

void DropEditQuietly(db::Recordset& rs) {
    try {
        if (rs.isOpen() && rs.EditMode() != db::dbEditNone) rs.CancelUpdate();
    } catch (const rt::RuntimeError&) {
    }
}

}  // namespace suite
