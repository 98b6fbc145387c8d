// The one way a long run writes many rows: in batches, each one transaction of RunTransaction that lasts
// as long as the pacer allows (50 ms), with the window's events, its Stop and the other stations' turn
// between two batches, never while the store is held.
//
//   class Rounding final : public suite::BatchSteps { ... };   // where the rows are, and the work on one
//   Rounding steps(...);
//   suite::BatchForm form;
//   form.transaction = suite::TransactionForm::Tagged(title, "  (Rounder)", suite::OtherErrorBox::LeadIn, flags);
//   const suite::BatchResult result = suite::RunBatches(form, steps);
//
// Each batch, in order: `mark` (nothing held: where the batch's first row lies), then one transaction of
// RunTransaction: `first` (back to the marked row, read afresh inside the transaction), then `step` on the
// current row and `next` until no row is left or the pacer is due, then the commit; then `between`
// (nothing held: counts, events, Stop, a pause for the other stations). A row's value that the step writes
// is read by `first`, `next` or `step` inside the batch's transaction, never before a pause: another
// station may sell between two batches.
//
// With `leaveATurn` (a run that would take the store again at once, as a Replace writing a table's copy
// does), `between` is followed by a real pause of 8 to 12 ms while rows are left: longer than the few
// milliseconds between a waiting station's tries for the store, so that other stations record between
// two batches.
//
// A run that ends on a batch that was not committed (its commit failed, its lock box was cancelled, or its
// fate is not known) gives the steps' counts back as they were before it (`undo`): a count told afterwards
// is of what the store holds.
//
// A lock (at the begin, in a step or at the commit) rolls the batch back and gives the form's lock box:
// Retry runs the batch again from its first row (`first` undoes the counts the batch made), Cancel ends
// the run. A database the run holds exclusively (`exclusive`) is let go before that box (shared, still
// open: no box waits for a person while the run keeps it from the other stations) and taken back before
// the batch runs again: each batch reads what it writes inside its own transaction, so what another
// program changed meanwhile is what the batch finds. Another program that has it open by then gives the
// box of the database "already in use", with Retry and Cancel, nothing held. The batches committed before
// stay either way. Any other error of a step: with `keepRowsBeforeAFailure`, the batch is rolled back
// (nothing of the failing row stays, however far its writes went), the rows before the failing one are
// written again from the batch's first row in a transaction of their own and committed, and the next batch
// begins with the failing row: failing again as the first row of its batch, its error is handed back for
// the run's own box (what the steps keep of the row under way is the failing row's), and a failure that
// does not come again is no failure. Otherwise the batch is rolled back and the form's box tells it.
//
// A run given its doubt (`doubt`, the station's KeptDoubt of that kind of run) keeps a batch whose commit
// the store's server did not tell about (3720) there, as `doubtTold` and the batch's records, and ends
// (notKnown). Before the next run of the same kind writes anything, the server is asked about that batch
// and the person told what became of it (SettleBeforeBatches, with `doubtAdvice`): that run then does
// nothing (earlierTold), so that a file run again never adds one batch twice unawares.
#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "common/transaction.h"
#include "platform/db/dao.h"
#include "platform/files/filetable.h"
#include "platform/runtime/errors.h"

namespace suite {

class BatchSteps {
public:
    // Nothing held: the batch's first row is the current one; remember where it lies (a bookmark, a file
    // position, a count), and the counts the batch starts from.
    virtual void mark() = 0;
    // Inside the batch's transaction, on every attempt: back to the marked row and its counts, the row
    // read afresh. False when no row is left.
    virtual bool first() = 0;
    // Inside: the work on the current row.
    virtual void step() = 0;
    // Inside: on to the next row. False when no row is left.
    virtual bool next() = 0;
    // After a rollback or a failing step: an edit under way dropped. Quiet.
    virtual void release() = 0;
    // The run ends on a batch that was not committed (its commit failed, a lock box was cancelled, the
    // server did not tell its fate), nothing held: the counts back to those `mark` kept, so that what the
    // run tells counts only the batches the store holds.
    virtual void undo() = 0;
    // After a batch's commit, nothing held: counts shown, events run, the other stations' turn. `more`:
    // rows are left. False stops the run (the user's Stop).
    virtual bool between(bool more) = 0;
    // Inside, after the batch's last step: its records as a person finds them again ("the records Q1 to
    // Q2"), for a doubt; empty gives their places in the run ("the records 1 to 40").
    virtual std::string batchRecords() { return {}; }

protected:
    ~BatchSteps() = default;
};

struct BatchForm {
    TransactionForm transaction;
    // Any error of a step but a lock keeps the rows before it and ends the run (above).
    bool keepRowsBeforeAFailure = false;
    // The most rows of one batch (0: as many as the pacer allows).
    int maxRows = 0;
    // The longest a batch holds the store, in seconds; its pacer starts with the batch.
    double interval = 0.050;
    // A real pause after each batch while rows are left (above).
    bool leaveATurn = false;
    // The databases the run opened exclusively, let go before a batch's box (above).
    std::vector<db::Database> exclusive;
    // The run's doubt and how it is told (above); none: a batch in doubt is only told by its box.
    WorkInDoubt* doubt = nullptr;
    std::string doubtTold;    // "the Add Inventory run"
    std::string doubtAdvice;  // what to do before running again
};

enum class BatchOutcome {
    Finished,  // every row done
    Stopped,   // `between` said stop: the rows before stay
    Failed,    // a batch failed: the batches before stay (and with keepRowsBeforeAFailure its rows before)
};

struct BatchResult {
    BatchOutcome outcome = BatchOutcome::Finished;
    // The error of the failing row, kept for the run's own box (keepRowsBeforeAFailure, no lock).
    std::optional<rt::RuntimeError> failure;
    // Failed as a batch's save is not known (its box shown, the doubt kept).
    bool notKnown = false;
    // Failed before any batch: the earlier run's batch in doubt was asked about and told (or the server
    // still cannot say).
    bool earlierTold = false;
};

BatchResult RunBatches(const BatchForm& form, BatchSteps& steps);

// The form of a Replace import's batches into the copy of a db::TableReplacement, whose rows no other
// station reads: a lock gets the Retry/Cancel box titled `title`; any other error of a record ends the
// run and is handed back for the run's own box (the rows before it stay in the copy, which goes with the
// replacement); an error of a batch's commit (a full disk) ends the run with the error's box, titled
// `title`; a turn is left to the other stations after each batch.
BatchForm CopyBatchForm(const std::string& title);

// A release's usual work: the row begun or edited on `rs` and not saved, dropped; failures are ignored.
void DropEditQuietly(db::Recordset& rs);

// The records of an open delimited file as the rows of a batch run, and the counts `Counts` the run
// keeps: a batch run again (after Retry, or up to a failing record) reads again from its first record as
// the first try did (a comma that ended the record before still pending), its counts as they were.
// A record of no field would read nothing and never reach the end (the runs refuse it before).
template <class Counts>
class FileBatch : public BatchSteps {
public:
    void mark() override {
        point_ = files_.GetReadPoint(fileNo_);
        saved_ = counts_;
        again_ = false;
    }
    bool first() override {
        if (again_) {
            files_.SetReadPoint(fileNo_, point_);
            counts_ = saved_;
        }
        again_ = true;
        return more();
    }
    bool next() override { return more(); }
    void undo() override { counts_ = saved_; }

protected:
    FileBatch(files::FileTable& files, int fileNo, int16_t fieldCount, Counts& counts)
        : files_(files), fileNo_(fileNo), fieldCount_(fieldCount), counts_(counts) {}
    ~FileBatch() = default;

    files::FileTable& files_;
    const int fileNo_;
    const int16_t fieldCount_;

private:
    bool more() { return fieldCount_ > 0 && !files_.Eof(fileNo_); }

    Counts& counts_;
    Counts saved_{};
    files::FileTable::ReadPoint point_;
    bool again_ = false;
};

// The rows of a recordset from its current row on, as the rows of a batch run: a batch's first row found
// again by its bookmark inside the batch's transaction and read there as it stands (a row without a key
// of its own that another station changed since is the place to go on from, not a record whose values
// this run still holds), and the counts `Counts` the run keeps put back when the batch runs again after
// Retry.
struct NoCounts {};

template <class Counts = NoCounts>
class RecordsetBatch : public BatchSteps {
public:
    void mark() override {
        start_ = rows_.Bookmark();
        saved_ = counts_;
    }
    bool first() override {
        rows_.setBookmark(start_);
        counts_ = saved_;
        if (!rows_.Eof()) rows_.Move(0);
        return !rows_.Eof();
    }
    bool next() override {
        rows_.MoveNext();
        return !rows_.Eof();
    }
    void undo() override { counts_ = saved_; }

protected:
    RecordsetBatch(db::Recordset& rows, Counts& counts) : rows_(rows), counts_(counts) {}
    explicit RecordsetBatch(db::Recordset& rows)
        requires std::is_same_v<Counts, NoCounts>
        : rows_(rows), counts_(none_) {}
    ~RecordsetBatch() = default;

    db::Recordset& rows_;

private:
    NoCounts none_;
    Counts& counts_;
    Counts saved_{};
    std::string start_;
};

}  // namespace suite
