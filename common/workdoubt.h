// Work whose commit the store's server did not tell about (error 3720: the connection broke as the changes
// were saved, and the server could not be asked in time), kept with the work it belongs to until the
// server says what became of exactly that commit. Before the same work runs again it is asked about
// (suite::SettleDoubt, or RunTransaction with the doubt): saved, the work is done and never runs twice;
// not saved, it runs; while the server cannot say, nothing runs. Either way the person is told what
// became of the earlier work (SettledText).
//
// A doubt outlives the program: KeptDoubt takes it from the station's file (fn::Doubts) at first use,
// and every change of it is written there at once (KeepDoubt), so that a program started again asks the
// server about it before the same work runs.
//
//   suite::WorkInDoubt& doubt = suite::KeptDoubt(st, "paid out");
//   outcome = suite::RunTransaction(form, notes, doubt, {fingerprint, "the paid out of 12.00"}, prepare, post, release);
//   if (outcome == suite::TransactionOutcome::SavedBefore && !suite::SavedBeforeIsThis(doubt, fingerprint, title)) ...
#pragma once

#include <optional>
#include <string>

#include "platform/db/commit_doubt.h"

namespace suite {

struct SuiteState;

// The work a run does, as its doubt keeps it should its commit not be known (WorkInDoubt's what and told).
struct Work {
    std::string what, told;
};

struct WorkInDoubt {
    db::CommitDoubt commit;  // the commit the server did not tell about (empty: none)
    std::string what;        // the work as it was committed, in its caller's terms (to tell the same work again)
    std::string told;        // the work as the person knows it ("the paid out of 12.00 (Coffee)")
    // Where it is kept across a restart: the station's file and its key there (empty: in memory only).
    std::string keptIn, key;
    bool open() const { return !commit.empty(); }
};

// The station's doubt of the work `key` (st.Doubts). The first call of a program reads the doubts the
// station's file keeps; a program without its folder keeps them in memory only.
WorkInDoubt& KeptDoubt(SuiteState& st, const std::string& key);

// Writes the doubt as it stands to the station's file: kept while open, taken out once settled; the
// other doubts there stay. Nothing when the doubt has no file. The reason when it could not be written
// (the doubt stays in memory all the same).
std::optional<std::string> KeepDoubt(const WorkInDoubt& doubt);
// The text of the box of a doubt that could not be written, and the box in `title`.
std::string NotKeptText(const std::string& why);
void TellNotKept(const std::string& why, const std::string& title);

// Asks the server about the doubt's commit. Saved and NotSaved let go of the commit (`what` and `told`
// stay, for the caller, who tells the person: SettledText); NotKnown keeps it and shows the box of 3720
// (its text, and why the server cannot be asked now) in `title`, without Retry. A doubt that is not open
// is NotSaved. The station's file follows.
db::CommitFate SettleDoubt(WorkInDoubt& doubt, const std::string& title);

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

}  // namespace suite
