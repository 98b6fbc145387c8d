#include "common/transactionbatches.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <functional>
#include <random>
#include <sstream>
#include <thread>
#include <utility>

#include "platform/db/dao.h"
#include "common/boxstyles.h"
#include "platform/db/db_errors.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/format.h"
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

// The note of the run under way, taken out of the station's file however the run ends (a program that
// ends without it leaves it, for the next run to find).
struct NoteUnderWay {
    const WorkInDoubt* doubt = nullptr;
    RunNote note;
    // Takes the note out (and once more should the first try fail); why it could not be, naming the file.
    std::optional<std::string> end() {
        if (!doubt || note.key.empty()) return std::nullopt;
        std::optional<std::string> failed = EndRunNote(*doubt, note);
        if (failed) failed = EndRunNote(*doubt, note);
        doubt = nullptr;
        return failed;
    }
    ~NoteUnderWay() {
        try {
            (void)end();
        } catch (...) {
            // (Left, it is told at the next start as a run that stopped: what it says the store holds, it holds.)
        }
    }
};

// The note written, and once more should the first write fail (a write that fails once loses nothing of
// it); why it could not be, naming the file.
std::optional<std::string> KeptNote(const WorkInDoubt& doubt, RunNote& note, const std::string& replacing = {}) {
    if (!KeepRunNote(doubt, note, replacing)) return std::nullopt;
    return KeepRunNote(doubt, note, replacing);
}

// The box of a note that could not be written: the run stops there.
std::string NoteNotKeptText(const RunNote& note, const std::string& why, const std::string& advice) {
    return "The note of " + note.told + " under way could not be kept in the station's folder (" + why +
           "), and the run does not go on without it. " + StoppedRunText(note, false) + " " +
           (advice.empty() ? std::string() : std::string(1, char(std::toupper(static_cast<unsigned char>(advice[0])))) +
                                                 advice.substr(1));
}

// What the run does about a run of its kind that stopped part way (RunBatches, above): true when it runs,
// `goingOn` set when it goes on from that run's place.
bool AfterAStop(const BatchForm& form, BatchSteps& steps, std::optional<RunNote>& goingOn,
                const std::function<void()>& letGo) {
    const WorkInDoubt& doubt = *form.doubt;
    const std::string& title = form.noteTitle.empty() ? form.transaction.title : form.noteTitle;
    std::string unread;
    const std::vector<RunNote> notes = StoppedRuns(doubt.keptIn, doubt.key + kRunNoteSeparator, &unread);
    if (!unread.empty()) {
        // It may keep a run that stopped: nothing runs until it reads whole.
        letGo();
        ui::MsgBox(UnreadText(unread), box::kNotice, title);
        return false;
    }
    for (const RunNote& stopped : notes) {
        const std::optional<bool> saved = stopped.pendingCount > 0 ? steps.holds(stopped.proof) : std::optional<bool>(false);
        const std::string told = StoppedRunText(stopped, saved);
        const bool known = saved.has_value();
        RunNote after = stopped;  // what the store holds of it
        if (stopped.pendingCount > 0 && saved == true) {
            ++after.batches;
            after.records += after.pendingCount;
            after.lastBatch = after.pendingRecords;
            after.place = after.pendingPlace;
        }
        after.pendingCount = 0;
        after.pendingRecords.clear();
        after.pendingPlace.clear();
        after.proof.clear();
        const std::string& said = form.stopAdvice.empty() ? form.doubtAdvice : form.stopAdvice;
        const std::string advice =
            said.empty() ? std::string()
                         : " " + std::string(1, char(std::toupper(static_cast<unsigned char>(said[0])))) + said.substr(1);
        bool runs = false;
        letGo();  // no box waits for a person while the run keeps the store from the other stations
        if (known && after.batches == 0) {
            ui::MsgBox(told + " This run does it all.", box::kNotice, title);
            runs = true;
        } else if (known && !after.place.empty() && goingOn == std::nullopt) {
            // Its place: the same rows go on after it; others (another file, or the same changed since) are
            // run whole only when the person says so. No changes nothing: the note stays, asked again.
            const std::string them = after.records == 1 ? "it" : "them";
            if (steps.canGoOnFrom(after.place)) {
                if (ui::MsgBox(told + "\r\rGo on with the rest of it now?  Yes goes on after " + them +
                                   "; No runs nothing now.",
                               ui::vbYesNo + ui::vbQuestion, title) != ui::vbYes)
                    return false;
                goingOn = after;
                continue;  // its note goes as this run's takes its place
            }
            if (ui::MsgBox(told + "\r\rThe file given now is not the one it ran, as it was then.  Run this one whole "
                                  "now?  Yes runs it whole; No runs nothing now." + advice,
                           ui::vbYesNo + ui::vbQuestion + ui::vbDefaultButton2, title) != ui::vbYes)
                return false;
            runs = true;
        } else if (steps.runsAgainWhole()) {
            ui::MsgBox(told + " This run goes over all of it again: what was done is found done, and nothing is "
                              "done twice.",
                       box::kNotice, title);
            runs = true;
        } else if (goingOn) {
            // A second run of the kind that stopped, beside the one to go on from: neither is gone on with.
            ui::MsgBox(told + " " + doubt.keptIn + " keeps it beside the run of " + goingOn->began +
                           " that this one was to go on from. Nothing was run now, so that nothing of either is done "
                           "twice." + advice,
                       box::kNotice, title);
            goingOn.reset();
        } else {
            ui::MsgBox(told + " Nothing was run now, so that nothing of it is done twice." + advice, box::kNotice,
                       title);
        }
        if (const std::optional<std::string> failed = EndRunNote(doubt, stopped)) {
            ui::MsgBox(NotKeptText(*failed), box::kNotice, title);
            return false;
        }
        if (!runs) return false;
    }
    return true;
}

}  // namespace

namespace detail {

FileHash HashedTo(const files::FileHandle& file, FileHash hash, int64_t upTo) {
    if (upTo < hash.bytes) hash = {};
    char buffer[65536];
    while (hash.bytes < upTo) {
        const size_t want = size_t(std::min<int64_t>(upTo - hash.bytes, int64_t(sizeof buffer)));
        const size_t got = file.readAt(hash.bytes, buffer, want);
        if (got == 0) break;
        for (size_t i = 0; i < got; ++i) {
            hash.value ^= static_cast<unsigned char>(buffer[i]);
            hash.value *= 0x100000001b3ULL;
        }
        hash.bytes += int64_t(got);
    }
    return hash;
}

std::string PlaceText(const files::FileTable::ReadPoint& point, int64_t size, uint64_t hash) {
    return std::to_string(point.position) + " " + (point.pendingComma ? "1" : "0") + " " + std::to_string(size) + " " +
           std::to_string(hash);
}

std::optional<FilePlace> PlaceOf(const std::string& text) {
    std::istringstream in(text);
    FilePlace p;
    int comma = 0;
    if (!(in >> p.point.position >> comma >> p.size >> p.hash) || p.point.position < 1) return std::nullopt;
    p.point.pendingComma = comma != 0;
    return p;
}

}  // namespace detail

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
    // A run of this kind that stopped part way, then the run's own beginning and its note.
    std::optional<RunNote> goingOn;
    const std::string& noteTitle = form.noteTitle.empty() ? transaction.title : form.noteTitle;
    // A box before the first batch lets the databases held exclusively go first; the batch takes them back.
    auto letGoForABox = [&] {
        if (letGo) return;
        letGo = !exclusive.empty();
        for (db::Database& d : exclusive) {
            try {
                d.LetOthersIn();
            } catch (const rt::RuntimeError&) {
                // Closed under the run: nothing of it is held.
            }
        }
    };
    if (form.doubt && !AfterAStop(form, steps, goingOn, letGoForABox)) {
        BatchResult told{BatchOutcome::Failed, std::nullopt};
        told.earlierTold = true;
        return told;
    }
    if (goingOn) steps.goOnFrom(goingOn->place);
    NoteUnderWay underWay;
    if (form.doubt) {
        RunNote& note = underWay.note;
        if (goingOn) {
            note = *goingOn;
        } else {
            const rt::Date now = rt::Now();
            note.began = rt::Format(now, "mm-dd-yyyy") + " at " + rt::Format(now, "hh:nn:ss");
        }
        note.told = form.doubtTold;
        note.advice = form.doubtAdvice;
        underWay.doubt = form.doubt;
        if (const std::optional<std::string> failed = KeptNote(*form.doubt, note, goingOn ? goingOn->key : std::string())) {
            underWay.doubt = nullptr;  // not there: nothing to take out
            letGoForABox();
            ui::MsgBox(NoteNotKeptText(note, *failed, "Nothing was run now."), ui::vbOKOnly + ui::vbExclamation,
                       noteTitle);
            return {BatchOutcome::Failed, std::nullopt};
        }
    }
    // The run's beginning (a log begun, or taken on from the run it goes on from) only once its note is
    // kept: a run refused for want of its note leaves nothing of itself. A beginning that fails leaves the
    // run gone on from as it was, one that stopped part way.
    try {
        steps.begin(goingOn ? &*goingOn : nullptr);
    } catch (...) {
        if (underWay.doubt && underWay.note.batches > 0) {
            // Kept as it stands, ended or still under way: told at the next start either way; a note that
            // stays "under way" is told so here, before the beginning's own failure.
            std::optional<std::string> failed = KeepEndedRunNote(*form.doubt, underWay.note);
            if (failed) failed = KeepEndedRunNote(*form.doubt, underWay.note);
            underWay.doubt = nullptr;
            if (failed) {
                letGoForABox();
                ui::MsgBox("The note of " + underWay.note.told + " could not be marked in the station's folder as "
                           "one that stopped (" + *failed + "). The program tells of it at its next start as a run "
                           "that stopped part way all the same.",
                           ui::vbOKOnly + ui::vbExclamation, noteTitle);
            }
        }
        throw;
    }
    // The run ends: its note goes (and once more should the first try fail); one left is told, so that
    // the next start's word of a run stopped part way is not taken for the truth.
    auto ended = [&](BatchResult result) {
        // Ended part way after batches the store holds (a batch failed, a lock box was cancelled, the
        // person stopped it): the note is kept as one of a run that stopped, so that the next run of the
        // kind, here or in another program, tells what the store holds and does none of it twice. A batch
        // whose save is not known stays in it, to be looked for.
        RunNote& note = underWay.note;
        if (underWay.doubt && result.outcome != BatchOutcome::Finished && note.batches > 0) {
            if (!result.notKnown) {
                note.pendingCount = 0;
                note.pendingRecords.clear();
                note.pendingPlace.clear();
                note.proof.clear();
            }
            std::optional<std::string> failed = KeepEndedRunNote(*form.doubt, note);
            if (failed) failed = KeepEndedRunNote(*form.doubt, note);
            if (!failed) {
                // (Its failure, or the Stop, was told; the next run tells what the store holds before it
                // writes anything.)
                underWay.doubt = nullptr;
                return result;
            }
        }
        if (const std::optional<std::string> failed = underWay.end()) {
            letGoForABox();
            ui::MsgBox("The note of " + underWay.note.told + " under way could not be taken out of the station's "
                       "folder (" + *failed + "). The run ended all the same: what the program says of it at its "
                       "next start as stopped part way holds only for its batches it names.",
                       ui::vbOKOnly + ui::vbExclamation, noteTitle);
        }
        return result;
    };
    int64_t done = goingOn ? goingOn->records : 0;  // the rows of the batches committed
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
                // The batch noted ahead of its commit, with what tells later whether the store holds it.
                RunNote& note = underWay.note;
                note.pendingCount = stepped;
                note.pendingRecords = records;
                note.pendingPlace = steps.place();
                note.proof = steps.proof();
                // Not written, the batch is not committed: a program ended after its commit would leave the
                // note before it, and the next run would go on from there and do this batch again. It is
                // rolled back, told after the store is let go, and the run ends there.
                if (underWay.doubt)
                    if (const std::optional<std::string> failed = KeptNote(*form.doubt, note)) {
                        notes.Keep(PostingNotes::Box{NoteNotKeptText(note, *failed, "Run again only what is still to be done."),
                                                     ui::vbOKOnly + ui::vbExclamation, noteTitle, false, false});
                        return false;
                    }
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
            if (failedAt <= 1) return ended(BatchResult{BatchOutcome::Failed, failure});
            upTo = failedAt - 1;
            outcome = attempt();
        }
        if (outcome == TransactionOutcome::NotKnown) {
            steps.undo();
            BatchResult notKnown{BatchOutcome::Failed, std::nullopt};
            notKnown.notKnown = true;
            return ended(notKnown);
        }
        if (outcome != TransactionOutcome::Succeeded) {
            steps.undo();
            return ended(BatchResult{BatchOutcome::Failed, std::nullopt});
        }
        done += stepped;
        if (underWay.doubt) {
            RunNote& note = underWay.note;
            ++note.batches;
            note.records += note.pendingCount;
            note.lastBatch = note.pendingRecords;
            note.place = note.pendingPlace;
            note.pendingCount = 0;
            note.pendingRecords.clear();
            note.pendingPlace.clear();
            note.proof.clear();
            // (The last batch done, the note goes at once, below.)
            if (const std::optional<std::string> failed = more ? KeptNote(*form.doubt, note) : std::nullopt) {
                letGoForABox();
                ui::MsgBox(NoteNotKeptText(note, *failed, "Run again only what is still to be done."),
                           ui::vbOKOnly + ui::vbExclamation, noteTitle);
                return ended(BatchResult{BatchOutcome::Failed, std::nullopt});
            }
        }
        if (!steps.between(more)) return ended(BatchResult{more ? BatchOutcome::Stopped : BatchOutcome::Finished, std::nullopt});
        if (!more) return ended(BatchResult{BatchOutcome::Finished, std::nullopt});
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
