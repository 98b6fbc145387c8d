#include "common/transactionbatches.h"

#include <chrono>
#include <random>
#include <thread>
#include <utility>

#include "platform/db/dao.h"
#include "platform/db/db_errors.h"
#include "platform/runtime/pacer.h"
#include "platform/ui/prompts.h"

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
    if (form.doubt && !SettleBeforeBatches(*form.doubt, transaction.title, form.doubtAdvice)) {
        BatchResult told{BatchOutcome::Failed, std::nullopt};
        told.earlierTold = true;
        return told;
    }
    // A batch kept in doubt keeps with it what the person does once told (SettleKept at a start-up).
    if (form.doubt) form.doubt->advice = form.doubtAdvice;
    int64_t done = 0;  // the rows of the batches committed
    for (;;) {
        steps.mark();
        bool more = true;
        std::optional<rt::RuntimeError> failure;
        int failedAt = 0;  // the failing row's place in its batch
        int upTo = 0;      // a batch run again only up to the row before a failing one
        PostingNotes notes;
        Work work;  // the batch as its doubt keeps it, once its rows are stepped
        int64_t stepped = 0;
        auto prepare = [&] {
            if (letGo) {
                for (db::Database& d : exclusive) d.KeepOthersOut();
                letGo = false;
            }
            return true;
        };
        // A failure finding a row (a file that cannot be read on, cut short under the run) is the failure of
        // the row it was to find, as one of its step is.
        auto failingRow = [&](const rt::RuntimeError& e, int row) {
            if (!form.keepRowsBeforeAFailure || db::IsLockError(e.number())) throw;
            failure = e;
            failedAt = row;
            return false;  // the batch rolled back whole: nothing of the failing row stays
        };
        auto post = [&] {
            failure.reset();
            try {
                more = steps.first();
            } catch (const rt::RuntimeError& e) {
                return failingRow(e, 1);
            }
            stepped = 0;
            rt::Pacer pacer(form.interval);
            for (int rows = 1; more; ++rows) {
                if (upTo > 0 && rows > upTo) break;
                try {
                    steps.step();
                } catch (const rt::RuntimeError& e) {
                    return failingRow(e, rows);
                }
                stepped = rows;
                try {
                    more = steps.next();
                } catch (const rt::RuntimeError& e) {
                    return failingRow(e, rows + 1);
                }
                if (upTo == 0 && (pacer.Due() || (form.maxRows > 0 && rows >= form.maxRows))) break;
            }
            if (form.doubt) {
                std::string records = steps.batchRecords();
                if (records.empty())
                    records = "the records " + std::to_string(done + 1) + " to " + std::to_string(done + stepped);
                work = {form.doubtTold, "the batch of " + form.doubtTold + " with " + records};
            }
            return true;
        };
        auto release = [&] {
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
        };
        detail::CalledSteps<decltype(prepare), decltype(post), decltype(release)> called(prepare, post, release);
        auto attempt = [&] { return RunTransaction(transaction, notes, static_cast<TransactionSteps&>(called), form.doubt,
                                                    std::as_const(work)); };
        TransactionOutcome outcome = attempt();
        // keepRowsBeforeAFailure: the rows of the batch before the failing one are written again from the
        // batch's first row, in a transaction of their own, and committed. The next batch begins with the
        // failing row, which fails there as the first of its batch (its error, and what the steps keep of
        // it, go back to the run) or, a failure that does not come again, is written and the run goes on.
        while (failure && outcome == TransactionOutcome::StepFailed) {
            if (failedAt <= 1) return {BatchOutcome::Failed, failure};
            upTo = failedAt - 1;
            outcome = attempt();
        }
        if (outcome == TransactionOutcome::NotKnown) {
            steps.undo();
            BatchResult notKnown{BatchOutcome::Failed, std::nullopt};
            notKnown.notKnown = true;
            return notKnown;
        }
        if (outcome != TransactionOutcome::Succeeded) {
            steps.undo();
            return {BatchOutcome::Failed, std::nullopt};
        }
        done += stepped;
        if (!steps.between(more)) return {more ? BatchOutcome::Stopped : BatchOutcome::Finished, std::nullopt};
        if (!more) return {BatchOutcome::Finished, std::nullopt};
        if (form.leaveATurn) LeaveATurn();
    }
}

BatchForm CopyBatchForm(const std::string& title) {
    BatchForm form;
    // An error of a batch's commit (a full disk) is no record's: its own box tells it.
    form.transaction = TransactionForm::Tagged(title, "", OtherErrorBox::Text, ui::vbOKOnly + ui::vbExclamation);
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
