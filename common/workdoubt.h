// Work whose commit the store's server did not tell about (error 3720: the connection broke as the changes
// were saved, and the server could not be asked in time), kept with the work it belongs to until the
// server says what became of exactly that commit. Before the same work runs again it is asked about
// (suite::SettleDoubt, or RunTransaction with the doubt): saved, the work is done and never runs twice;
// not saved, it runs; while the server cannot say, nothing runs. Either way the person is told what
// became of the earlier work (SettledText).
//
// A doubt outlives the program: KeptDoubt takes it from the station's file (fn::Doubts) at first use,
// and every change of it is written there at once (KeepDoubt), so that a program started again asks the
// server about it (SettleKept at its start-up, and before the same work runs). Settled, its mark goes
// from the server (db::ForgetCommit) once the file no longer keeps it; age never settles a doubt. A doubt
// whose store has moved since (the store back in a file, or another store under the server file) can no
// longer be asked about: the person is told which work it is and ends it after looking.
//
//   suite::WorkInDoubt& doubt = suite::KeptDoubt(st, "paid out");
//   outcome = suite::RunTransaction(form, notes, doubt, {fingerprint, "the paid out of 12.00"}, prepare, post, release);
//   if (outcome == suite::TransactionOutcome::SavedBefore && !suite::SavedBeforeIsThis(doubt, fingerprint, title)) ...
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/commit_doubt.h"
#include "platform/runtime/dates.h"

namespace suite {

struct SuiteState;

// The work a run does, as its doubt keeps it should its commit not be known (WorkInDoubt's what and told).
struct Work {
    std::string what, told;
};

// One entry of work that adds to what is there (a paid out, a quantity adjusted, an order received): `work`
// made that entry's own (the moment it was `entered`, and a token of its own), so that another entry of
// the same amounts later, the same day or another, is never taken for it; its `told` names when it was
// entered (" entered on 12-16-2026 at 09:15:03").
Work OneEntry(Work work, const rt::Date& entered);

struct WorkInDoubt {
    db::CommitDoubt commit;  // the commit the server did not tell about (empty: none)
    std::string what;        // the work as it was committed, in its caller's terms (to tell the same work again)
    std::string told;        // the work as the person knows it ("the paid out of 12.00 (Coffee)")
    // What the person does once told, whatever the server said (a batch run's: "look at the log, then run
    // again what is still to be done."); empty: the usual words for one piece of work.
    std::string advice;
    // Where it is kept across a restart: the station's file and its key there (empty: in memory only).
    std::string keptIn, key;
    bool kept = false;  // the station's file holds it as it stands (KeepDoubt wrote it, or it was read there)
    // Why the station's file could not be read whole when the doubt was last looked up (UnreadText tells it;
    // empty: it was, or there is none). The file may keep this work in doubt: the doubt is open, and not
    // known (SettleDoubt), until the file reads whole again.
    std::string unread;
    bool open() const { return !commit.empty() || !unread.empty(); }
};

// The station's doubt of the work `key` (st.Doubts). Each call reads the doubts the station's file keeps
// now (another program on the station may have settled one, or kept one); a program without its folder
// keeps them in memory only. A file that cannot be read whole (it cannot be opened or read, it is empty,
// its last line is cut short, a line of it reads as no doubt) is never taken for one without doubts: every
// doubt looked up is then open with the reason (WorkInDoubt::unread), nothing is taken from the file or let
// go, and the file stays as it is.
WorkInDoubt& KeptDoubt(SuiteState& st, const std::string& key);

// Writes the doubt as it stands to the station's file: kept while open, taken out once settled; the
// other doubts there stay, but the one kept under `replacing` (a note ahead that the doubt takes the place
// of, in the same write). The file is replaced whole (written beside it, synced, renamed over it); one of
// no doubts holds a line end alone. Nothing when the doubt has no file. The reason, naming the file, when
// it could not be written (the doubt stays in memory all the same); a file that cannot be read whole is
// never written over.
std::optional<std::string> KeepDoubt(WorkInDoubt& doubt, const std::string& replacing = {});

// The note of a commit about to be made by this process for the work of `doubt` (its file and key), kept
// ahead of the commit (KeepDoubt) so that should the process end before the commit's answer comes, the next
// start asks about it (SettleKept, by the work's key as prefix); taken out once the answer comes. Its key
// names this process: while the process runs, no program reads the note as a doubt (the answer may still
// come to it), and another process's work of the same kind keeps notes of its own. None when the doubt
// has no file, or this process cannot be named (the kernel's process files not there).
std::optional<WorkInDoubt> NoteAhead(const WorkInDoubt& doubt, const db::CommitDoubt& commit, const Work& work);
// The text of the box of a doubt that could not be written, and the box in `title`.
std::string NotKeptText(const std::string& why);
void TellNotKept(const std::string& why, const std::string& title);

// Asks the server about the doubt's commit. A doubt whose station's file cannot be read whole is not
// asked about: its box (UnreadText) says so, and it is NotKnown. Saved and NotSaved let go of the commit (`what` and `told`
// stay, for the caller, who tells the person: SettledText); NotKnown keeps it and shows in `title`, without
// Retry, that whether the server saved that work is still not known, and why it cannot be asked now. Moved
// (its store is no longer there to ask) names the work and asks whether the person ends its doubt after
// looking (Yes: the doubt goes, not open any more; No: it stays); nothing runs now either way. A doubt that
// is not open is NotSaved. The station's file follows, and the server's mark of a settled doubt goes.
db::CommitFate SettleDoubt(WorkInDoubt& doubt, const std::string& title);

// The text of the box of a doubt still not known (`why`: the reason), and of one whose store moved.
std::string StillNotKnownText(const WorkInDoubt& doubt, const std::string& why);
// The text of the box of a station's file of doubts that cannot be read whole (`why`, naming the file).
std::string UnreadText(const std::string& why);
std::string MovedText(const WorkInDoubt& doubt, const std::string& why);

// A kind of work kept in doubt, as a program settles it on its own (SettleKept): its doubts' keys start
// with `prefix`; `settled`, when given, does what an earlier run the server saved (or did not save) still
// needs before the person is told (the numbering file of a close), and gives what the box adds to its
// text (empty: nothing).
struct DoubtKind {
    std::string prefix;
    std::function<std::string(const WorkInDoubt& doubt, db::CommitFate fate)> settled;
};

// Every open doubt the station keeps of the `kinds` (and that `which`, when given, takes) asked about and
// told in `title`, one box each: saved ("The server saved ..."), not saved ("... Enter it again if it is
// still to be made.", or the doubt's advice), or its box of SettleDoubt when the server cannot say or the
// store moved. A station's file that cannot be read whole gets its one box (UnreadText), and nothing is
// asked. A program's start-up asks so about its own kinds of work, not only when the same work comes
// again; a customer's look-up, about a change of code in doubt that names it.
void SettleKept(SuiteState& st, const std::string& title, const std::vector<DoubtKind>& kinds,
                const std::function<bool(const WorkInDoubt&)>& which = {});

// What the server said of the doubt's work (Saved or NotSaved), as the person reads it: "The server saved
// the paid out of 5.00 when the connection to it broke." / "The server did not save ...".
std::string SettledText(const WorkInDoubt& doubt, db::CommitFate fate);

// After a run found its earlier commit saved (SavedBefore), a box in `title` tells it: true when that was
// this same work (`what`), which is then done and not made again; otherwise the box adds that this one
// was not recorded, and false.
bool SavedBeforeIsThis(const WorkInDoubt& doubt, const std::string& what, const std::string& title);

// A run of many batches whose earlier run's last batch was in doubt: asks about it first and tells what
// became of it, adding `advice` (what to do before running again); true when nothing was in doubt and the
// run may go on. A run told of its earlier batch does not run now: the person looks first.
// `fate`, when given, gets what the server said.
bool SettleBeforeBatches(WorkInDoubt& doubt, const std::string& title, const std::string& advice,
                         db::CommitFate* fate = nullptr);

// A run of many batches under way (RunBatches given its doubt), noted in the station's file beside its
// doubt (the same file, its key the run's doubt key, kRunNoteSeparator and the process that runs it):
// written before the first batch commits, brought up to date around each batch's commit, and taken out
// once the run ends however it ends. A note left by a process that no longer runs is of a run that stopped
// part way (the program killed, the power gone between two batches): the next run of that kind, and the
// program's start-up (SettleKept), tell what the store holds of it.
struct RunNote {
    std::string key;     // its key in the station's file (empty: not kept there)
    std::string told;    // "the Add Inventory run"
    std::string advice;  // what the person does once told of a run that stopped
    std::string began;   // "12-18-2026 at 06:10:04"
    int64_t batches = 0, records = 0;  // the batches committed, and their records
    std::string lastBatch;             // the last of them as a person finds it ("the records 1041 to 1080")
    std::string place;                 // where a run of the same rows goes on from after them (empty: none)
    // The batch being committed as the note was written (pendingCount 0: none): its records, their count,
    // the place after it, and what tells whether the store holds it (BatchSteps::proof).
    int64_t pendingCount = 0;
    std::string pendingRecords, pendingPlace, proof;
};

constexpr char kRunNoteSeparator = '\x1e';

// Writes the note as it stands to the station's file of `doubt` (its key made at the first write); nothing
// when the doubt has no file, or this process cannot be named. The reason, naming the file, when it could
// not be written; a file that cannot be read whole is never written over. The note kept under `replacing`
// (an earlier run's that this one goes on from) goes in the same write.
std::optional<std::string> KeepRunNote(const WorkInDoubt& doubt, RunNote& note, const std::string& replacing = {});
// The note of a run that ended part way (failed, or stopped, after batches the store holds), kept for the
// next run of that kind, in this program or another, as one of a run that stopped (StoppedRuns), in the
// place of the note under way; the reason, naming the file, when it could not be written.
std::optional<std::string> KeepEndedRunNote(const WorkInDoubt& doubt, RunNote& note);
// Takes the note out of the station's file; the reason, naming the file, when it could not be.
std::optional<std::string> EndRunNote(const WorkInDoubt& doubt, const RunNote& note);
// The notes the station's file `path` keeps of runs whose keys start with `prefix` and whose processes no
// longer run: runs that stopped part way. None when the file cannot be read whole, and `unread`, when
// given, gets why (naming the file: UnreadText tells it).
std::vector<RunNote> StoppedRuns(const std::string& path, const std::string& prefix, std::string* unread = nullptr);
// What the store holds of a run that stopped: "The Add Inventory run of 12-18-2026 at 06:10:04 stopped
// part way, after 2 batches of 80 records in all (the last: the records 1041 to 1080); the store holds
// them." A batch being committed as it stopped is told as `pendingSaved` says: saved (counted in),
// not saved (nothing of it), or not known.
std::string StoppedRunText(const RunNote& note, std::optional<bool> pendingSaved);

}  // namespace suite
