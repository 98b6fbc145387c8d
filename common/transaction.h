// The one way a run writes the store: one database transaction, all or nothing, and no box while the
// store is held. Every program's runs that begin a transaction go through RunTransaction.
//
//   suite::TransactionForm form;
//   form.title = BoxTitle(st);
//   form.beginTag = form.stepTag = form.commitTag = "  (drawersave)";
//   suite::PostingNotes notes;
//   const suite::TransactionOutcome outcome = suite::RunTransaction(form, notes,
//       [&] { return OpenWhatTheRunNeeds(); },             // before BeginTrans, on every attempt
//       [&] { return PostTheSteps(notes); },               // inside: false rolls back
//       [&] { LetGoOfTheTables(); UndoWhatMemoryHolds(); }); // after a rollback
//   if (outcome == suite::TransactionOutcome::Succeeded) ... committed ...
//
// Each attempt, in order: the notes emptied, DBEngine::Idle(dbRefreshCache), `prepare` (nothing is held
// yet: a box may wait here; false ends the run), BeginTrans (the layer waits its bound for the store),
// `post`, CommitTrans (a read-only form rolls back instead: the transaction only made its reads one).
// A step that fails keeps its boxes in the notes (DbStepRule with the notes) and makes `post` return
// false. An error that no step trapped (thrown by BeginTrans, by a step or by the commit) becomes one
// box of the form's, kept with the others. On any failure: Rollback (its own failure ignored), then
// `release`, then the kept boxes in their order; a lock box answered Retry runs the attempt again from
// the notes emptied, never what the caller did before the call (devices, printing, files). An exception
// that is no runtime error (a stop of the program) is rolled back and released, then goes on its way.
//
// After a success the notes hold what steps kept without failing (a warning): the caller shows them.
//
// A commit whose fate the store's server did not tell (3720) ends the run NotKnown, its box shown, and
// never runs it again, whatever the other boxes were answered. Work that a person would enter again keeps
// that commit with it (common/workdoubt.h), so that the next run of the same work asks the server about
// it before anything runs:
//
//   suite::WorkInDoubt& doubt = st.Doubts["paid out"];
//   outcome = suite::RunTransaction(form, notes, doubt, {fingerprint, "the paid out of 12.00 (Coffee)"},
//                                   prepare, post, release);
//   // SavedBefore: the earlier run was saved (nothing ran now; SavedBeforeIsThis tells whether it was this)
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "common/boxstyles.h"
#include "common/dbretry.h"
#include "common/workdoubt.h"
#include "platform/db/write_seam.h"

namespace db {
class Database;
class Recordset;
}  // namespace db

namespace suite {

// How an error that no step trapped reads, when it is no lock.
enum class OtherErrorBox {
    None,        // no box: the run fails after its rollback with nothing more to say
    Text,        // the error's text alone
    TextAndTag,  // the error's text and the stage's tag
    LeadIn,      // the error's text, a line feed, the lead-in and the number (DbErrorText)
};

struct TransactionForm {
    std::string title;      // the title of every box
    // A lock box reads the error's text followed by the tag of the stage where it came.
    std::string beginTag;   // BeginTrans
    std::string stepTag;    // a step that no rule of its own met
    std::string commitTag;  // CommitTrans
    // Any failing BeginTrans gets the lock box, Retry included: nothing is held yet.
    bool anyBeginErrorOffersRetry = false;
    // Any other error: its box (never with Retry).
    OtherErrorBox other = OtherErrorBox::None;
    int otherFlags = box::kNotice;
    bool otherBeep = false;
    std::string leadIn;  // OtherErrorBox::LeadIn
    // Reads only: the transaction is rolled back at the end instead of committed.
    bool readOnly = false;

    // One tag at every stage, and the box of any other error.
    static TransactionForm Tagged(std::string title, std::string tag, OtherErrorBox other, int otherFlags);
};

enum class TransactionOutcome {
    Succeeded,   // committed (or, read-only, every read done)
    StepFailed,  // `prepare` or `post` said no: rolled back, the boxes shown, not retried
    Untrapped,   // an error no step trapped: rolled back, the boxes shown, not retried
    // The commit's connection to the store's server broke and whether the store saved the changes is not
    // known (3720): its box shown, never retried. With a doubt given, the commit is kept in it; and a run
    // whose earlier commit the server still cannot tell about ends so as well, nothing run.
    NotKnown,
    // With a doubt given: the earlier run's commit was saved after all. Nothing ran now.
    SavedBefore,
};


// What a run does at each place of an attempt (above).
class TransactionSteps {
public:
    virtual bool prepare() = 0;
    virtual bool post() = 0;
    virtual void release() = 0;

protected:
    ~TransactionSteps() = default;
};

// With `doubt`: an open one is asked about first (SettleDoubt: its box in the form's title), and a commit
// whose fate is not known is kept in it with `work`. `site`: the caller's place, told to the store's commit
// watcher (db/write_seam.h) as it commits.
TransactionOutcome RunTransaction(const TransactionForm& form, PostingNotes& notes, TransactionSteps& steps,
                                  WorkInDoubt* doubt = nullptr, const Work& work = {},
                                  const db::seam::Site& site = db::seam::Site::current());

namespace detail {
template <class Prepare, class Post, class Release>
struct CalledSteps final : TransactionSteps {
    Prepare& p;
    Post& s;
    Release& r;
    CalledSteps(Prepare& p_, Post& s_, Release& r_) : p(p_), s(s_), r(r_) {}
    bool prepare() override { return p(); }
    bool post() override { return s(); }
    void release() override { r(); }
};
}  // namespace detail

// The same with the three places given as callables.
template <class Prepare, class Post, class Release>
TransactionOutcome RunTransaction(const TransactionForm& form, PostingNotes& notes, Prepare&& prepare, Post&& post,
                                  Release&& release, const db::seam::Site& site = db::seam::Site::current()) {
    detail::CalledSteps<Prepare, Post, Release> steps(prepare, post, release);
    return RunTransaction(form, notes, static_cast<TransactionSteps&>(steps), nullptr, {}, site);
}
template <class Prepare, class Post, class Release>
TransactionOutcome RunTransaction(const TransactionForm& form, PostingNotes& notes, WorkInDoubt& doubt,
                                  const Work& work, Prepare&& prepare, Post&& post, Release&& release,
                                  const db::seam::Site& site = db::seam::Site::current()) {
    detail::CalledSteps<Prepare, Post, Release> steps(prepare, post, release);
    return RunTransaction(form, notes, static_cast<TransactionSteps&>(steps), &doubt, work, site);
}

// The box a form gives an error that no step trapped at a stage (its tag), as RunTransaction keeps it;
// none for an error that is no lock under OtherErrorBox::None.
std::optional<PostingNotes::Box> UntrappedErrorBox(const TransactionForm& form, const std::string& tag, bool begin,
                                    const std::string& description, int number);

// Lets go of a table or query, dropping a row begun and not saved; failures are ignored.
void CloseQuietly(db::Recordset& table);
// The same for a table and its database; both handles are left empty.
void CloseQuietly(db::Recordset& table, db::Database& database);

}  // namespace suite
