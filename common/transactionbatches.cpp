#include "common/transactionbatches.h"

#include <chrono>
#include <random>
#include <thread>

#include "platform/db/dao.h"
#include "platform/db/db_errors.h"
#include "platform/runtime/pacer.h"

namespace suite {

namespace {
// The pause of `leaveATurn`, in microseconds: a real sleep even where tests count the lock retries' waits
// instead (the other station is a real process).
constexpr int kTurnMin = 8000;
constexpr int kTurnMax = 12000;

void LeaveATurn() {
    thread_local std::minstd_rand rng(std::random_device{}());
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(kTurnMin, kTurnMax)(rng)));
}
}  // namespace

BatchResult RunBatches(const BatchForm& form, BatchSteps& steps) {
    // A database let go before a box is taken back before the batch runs again; failing that is a box
    // with Retry of its own, as a lock at the begin is.
    TransactionForm transaction = form.transaction;
    if (!form.exclusive.empty()) transaction.anyBeginErrorOffersRetry = true;
    std::vector<db::Database> exclusive = form.exclusive;
    bool letGo = false;
    for (;;) {
        steps.mark();
        bool more = true;
        std::optional<rt::RuntimeError> failure;
        PostingNotes notes;
        const TransactionOutcome outcome = RunTransaction(
            transaction, notes,
            [&] {
                if (letGo) {
                    for (db::Database& d : exclusive) d.KeepOthersOut();
                    letGo = false;
                }
                return true;
            },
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
            [&] {
                steps.release();
                if (exclusive.empty()) return;
                letGo = true;
                for (db::Database& d : exclusive) {
                    try {
                        d.LetOthersIn();
                    } catch (const rt::RuntimeError&) {
                        // Closed under the run: nothing of it is held.
                    }
                }
            });
        if (outcome != TransactionOutcome::Succeeded) return {BatchOutcome::Failed, std::nullopt};
        if (failure) return {BatchOutcome::Failed, failure};
        if (!steps.between(more)) return {more ? BatchOutcome::Stopped : BatchOutcome::Finished, std::nullopt};
        if (!more) return {BatchOutcome::Finished, std::nullopt};
        if (form.leaveATurn) LeaveATurn();
    }
}

BatchForm CopyBatchForm(const std::string& title) {
    BatchForm form;
    form.transaction = TransactionForm::Tagged(title, "", OtherErrorBox::None, box::kNotice);
    form.keepRowsBeforeAFailure = true;
    form.leaveATurn = true;
    return form;
}

void DropEditQuietly(db::Recordset& rs) {
    try {
        if (rs.isOpen() && rs.EditMode() != db::dbEditNone) rs.CancelUpdate();
    } catch (const rt::RuntimeError&) {
    }
}

}  // namespace suite
