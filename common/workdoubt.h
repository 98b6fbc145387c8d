// Work whose commit the store's server did not tell about (error 3720: the connection broke as the changes
// were saved, and the server could not be asked in time), kept with the work it belongs to until the
// server says what became of exactly that commit. Before the same work runs again it is asked about
// (suite::SettleDoubt, or RunTransaction with the doubt): saved, the work is done and never runs twice;
// not saved, it runs; while the server cannot say, nothing runs.
//
//   suite::WorkInDoubt& doubt = st.Doubts["paid out"];
//   outcome = suite::RunTransaction(form, notes, doubt, {fingerprint, "the paid out of 12.00"}, prepare, post, release);
//   if (outcome == suite::TransactionOutcome::SavedBefore && !suite::SavedBeforeIsThis(doubt, fingerprint, title)) ...
#pragma once

#include <string>

#include "platform/db/commit_doubt.h"

namespace suite {

// The work a run does, as its doubt keeps it should its commit not be known (WorkInDoubt's what and told).
struct Work {
    std::string what, told;
};

struct WorkInDoubt {
    db::CommitDoubt commit;  // the commit the server did not tell about (empty: none)
    std::string what;        // the work as it was committed, in its caller's terms (to tell the same work again)
    std::string told;        // the work as the person knows it ("the paid out of 12.00 (Coffee)")
    bool open() const { return !commit.empty(); }
};

// Asks the server about the doubt's commit. Saved and NotSaved let go of the commit (`what` and `told`
// stay, for the caller); NotKnown keeps it and shows the box of 3720 (its text, and why the server cannot
// be asked now) in `title`, without Retry. A doubt that is not open is NotSaved.
db::CommitFate SettleDoubt(WorkInDoubt& doubt, const std::string& title);

// After a run found its earlier commit saved (SavedBefore): true when that was this same work (`what`),
// which is then done; otherwise a box in `title` says that the earlier one was saved and that this one
// was not recorded, and false.
bool SavedBeforeIsThis(const WorkInDoubt& doubt, const std::string& what, const std::string& title);

}  // namespace suite
