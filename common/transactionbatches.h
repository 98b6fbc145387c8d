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
// A run given its doubt keeps a note of itself under way in the station's file (RunNote): before its first
// batch, then ahead of each batch's commit (its records, the place after it and its proof) and after it
// (the batches and records the store holds, the place to go on from). It goes once the run ends whole. A
// run that ends part way after batches the store holds (a batch failed, a lock box cancelled, the person's
// Stop: each told by its own box) keeps it as the note of a run that stopped. A note left so, or by a program
// that ended between two batches, is found before the next run of that kind writes anything: the person is
// told what the store holds of that run (StoppedRunText; a batch being saved as it stopped is looked for by
// its proof). Steps that go on from a place ask whether to go on after what was done, or, given other rows
// (another file, or the same changed since), whether to run those whole: No runs nothing now and keeps the
// note. Steps that run again whole are told and run; others run nothing now, told, so that nothing is done
// twice (`stopAdvice`, or `doubtAdvice`, says what to do). The note goes once acted on. A note that cannot
// be written ends the run (before its first batch: nothing runs), told in a box naming the file.
//
// A run given its doubt (`doubt`, the station's KeptDoubt of that kind of run) keeps a batch whose commit
// the store's server did not tell about (3720) there, as `doubtTold` and the batch's records, and ends
// (notKnown). Before the next run of the same kind writes anything, the server is asked about that batch
// and the person told what became of it (SettleBeforeBatches, with `doubtAdvice`): that run then does
// nothing (earlierTold), so that a file run again never adds one batch twice unawares.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "common/transaction.h"
#include "common/workdoubt.h"
#include "platform/db/dao.h"
#include "platform/files/filetable.h"
#include "platform/files/handle.h"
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

    // A run that stopped part way (below). Inside, after the batch's last step: where the run stands, as a
    // run of the same rows goes on from there (goOnFrom); empty: these steps do not go on where another
    // run stopped.
    virtual std::string place() { return {}; }
    // Nothing held, before the first batch: whether these rows are those of the earlier run at `place`
    // (the same file, as it was), and, told so, the run put there.
    virtual bool canGoOnFrom(const std::string& /*place*/) { return false; }
    virtual void goOnFrom(const std::string& /*place*/) {}
    // Inside, after the batch's last step: what tells later, nothing held, whether the store holds this
    // batch (a row it wrote, with its value before and after), should the run stop as it commits; empty:
    // nothing does. `holds` tells it: true, false, or not known (another station changed that row since).
    virtual std::string proof() { return {}; }
    virtual std::optional<bool> holds(const std::string& /*proof*/) { return std::nullopt; }
    // Whether these rows run again whole after a run that stopped part way never does anything twice (the
    // rows done are found done: gone, rounded, their value set again to the same), so that the run, told,
    // runs again whole; false: a run that cannot go on from its place does nothing, told.
    virtual bool runsAgainWhole() const { return false; }
    // Nothing held, before the first batch and before the run's note is written: the run's own beginning
    // (its log), `goingOn` the note of the earlier run it goes on from (none: it begins).
    virtual void begin(const RunNote* /*goingOn*/) {}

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
    // The title of the boxes of a run that stopped part way (empty: the transaction's), and what the person
    // does when its next run does nothing (empty: doubtAdvice).
    std::string noteTitle;
    std::string stopAdvice;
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

namespace detail {
// A hash of a file's first bytes (FNV-1a, 64 bits), and how far it has read.
struct FileHash {
    uint64_t value = 0xcbf29ce484222325ULL;
    int64_t bytes = 0;
};
// `hash` taken on to the file's first `upTo` bytes (from the start again should it be past them).
FileHash HashedTo(const files::FileHandle& file, FileHash hash, int64_t upTo);
struct FilePlace {
    files::FileTable::ReadPoint point;
    int64_t size = 0;
    uint64_t hash = 0;
};
std::string PlaceText(const files::FileTable::ReadPoint& point, int64_t size, uint64_t hash);
std::optional<FilePlace> PlaceOf(const std::string& text);
}  // namespace detail

// The records of an open delimited file as the rows of a batch run, and the counts `Counts` the run
// keeps: a batch run again (after Retry, or up to a failing record) reads again from its first record as
// the first try did (a comma that ended the record before still pending), its counts as they were.
// A record of no field would read nothing and never reach the end (the runs refuse it before).
//
// Its place (BatchSteps::place) is the file's read point with its size and a hash of its bytes before the
// point: a run of the same file, as it was, goes on from there.
template <class Counts>
class FileBatch : public BatchSteps {
public:
    void mark() override {
        point_ = files_.GetReadPoint(fileNo_);
        saved_ = counts_;
        again_ = false;
        markedHash_ = hash_;
    }
    bool first() override {
        if (again_) {
            files_.SetReadPoint(fileNo_, point_);
            counts_ = saved_;
        }
        hash_ = markedHash_;
        again_ = true;
        return more();
    }
    bool next() override { return more(); }
    void undo() override { counts_ = saved_; }
    std::string place() override {
        const files::FileTable::ReadPoint at = files_.GetReadPoint(fileNo_);
        hash_ = detail::HashedTo(files_.Handle(fileNo_), hash_, at.position - 1);
        return detail::PlaceText(at, files_.Handle(fileNo_).size(), hash_.value);
    }
    bool canGoOnFrom(const std::string& place) override {
        const std::optional<detail::FilePlace> p = detail::PlaceOf(place);
        if (!p || p->size != files_.Handle(fileNo_).size()) return false;
        return detail::HashedTo(files_.Handle(fileNo_), {}, p->point.position - 1).value == p->hash;
    }
    void goOnFrom(const std::string& place) override {
        const std::optional<detail::FilePlace> p = detail::PlaceOf(place);
        if (!p) return;
        hash_ = detail::HashedTo(files_.Handle(fileNo_), {}, p->point.position - 1);
        files_.SetReadPoint(fileNo_, p->point);
    }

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
    detail::FileHash hash_, markedHash_;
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
