#include "common/transaction.h"

#include <exception>
#include <optional>
#include <utility>

#include "platform/db/dao.h"
#include "platform/db/db_errors.h"
#include "platform/ui/prompts.h"
#include "platform/runtime/errors.h"

namespace suite {

namespace {

void RollbackQuietly(db::Workspace& ws) {
    try {
        if (ws.InTransaction()) ws.Rollback();
    } catch (const rt::RuntimeError&) {
    }
}

enum class Stage { Begin, Steps, Commit };

// The commit noted ahead in `note` was answered, saved: the note goes from the station's file. Should the
// file keep it all the same (it cannot be written now), its mark stays on the server, so that the next
// start, which asks about it, is told it was saved.
void Answered(db::Workspace& ws, WorkInDoubt& note) {
    const db::CommitDoubt saved = std::exchange(note.commit, {});
    if (KeepDoubt(note)) ws.KeepCommitMark(saved);
}

}  // namespace

TransactionForm TransactionForm::Tagged(std::string title, std::string tag, OtherErrorBox other, int otherFlags) {
    TransactionForm form;
    form.title = std::move(title);
    form.beginTag = form.stepTag = form.commitTag = std::move(tag);
    form.other = other;
    form.otherFlags = otherFlags;
    return form;
}

std::optional<PostingNotes::Box> UntrappedErrorBox(const TransactionForm& form, const std::string& tag, bool begin,
                                                   const std::string& description, int number) {
    // A lost connection offers Retry like a lock, in the form's words when it has its own.
    if (db::IsLockError(number) || (begin && form.anyBeginErrorOffersRetry) ||
        (db::IsConnectionLost(number) && form.other == OtherErrorBox::None))
        return PostingNotes::Box{description + tag, box::kLock, form.title, false, true};
    switch (form.other) {
    case OtherErrorBox::None:
        return std::nullopt;
    case OtherErrorBox::Text:
        return ErrorBox(description, form.otherFlags, form.title, form.otherBeep, number);
    case OtherErrorBox::TextAndTag:
        return ErrorBox(description + tag, form.otherFlags, form.title, form.otherBeep, number);
    case OtherErrorBox::LeadIn:
        return ErrorBox(DbErrorText(description, form.leadIn, number, true), form.otherFlags, form.title,
                        form.otherBeep, number);
    }
    return std::nullopt;
}

TransactionOutcome RunTransaction(const TransactionForm& form, PostingNotes& notes, TransactionSteps& steps,
                                  WorkInDoubt* doubt, const Work& work, const db::seam::Site& site) {
    db::Workspace ws = db::DBEngine::Workspaces(0);
    if (doubt && doubt->open()) {
        notes = {};
        switch (SettleDoubt(*doubt, form.title)) {
        case db::CommitFate::Saved: return TransactionOutcome::SavedBefore;
        case db::CommitFate::NotKnown: return TransactionOutcome::NotKnown;
        // Its store moved: nothing runs now, its box said so; ended, what is entered again runs.
        case db::CommitFate::Moved: return doubt->open() ? TransactionOutcome::NotKnown : TransactionOutcome::StepFailed;
        case db::CommitFate::NotSaved:
            // Told before anything is held; then this work runs. Other work (another entry, however like
            // the earlier one) is said to be made now, so that the person never enters it once more.
            ui::MsgBox(SettledText(*doubt, db::CommitFate::NotSaved) +
                           (doubt->what == work.what
                                ? " It is made now."
                                : " What was entered now is made now; enter the earlier one again if it is still to "
                                  "be made."),
                       box::kNotice, form.title);
            break;
        }
    }
    for (;;) {
        notes = {};
        TransactionOutcome outcome = TransactionOutcome::StepFailed;
        Stage stage = Stage::Begin;
        std::optional<WorkInDoubt> ahead;  // this commit, noted ahead of it
        try {
            db::DBEngine::Idle(db::dbRefreshCache);
            if (steps.prepare()) {
                ws.BeginTrans();
                stage = Stage::Steps;
                if (steps.post()) {
                    stage = Stage::Commit;
                    if (form.readOnly) {
                        db::seam::Committing(site, false);
                        ws.Rollback();
                    } else {
                        // The commit is noted in the station's file ahead of it: should the program end before
                        // its answer comes (killed, the power gone, a register ended while it waits for a
                        // server away), the next start asks about it. A note that cannot be written is kept in
                        // memory only, and told should the answer not come (below).
                        if (doubt)
                            if (std::optional<db::CommitDoubt> pending = ws.CommitInDoubt())
                                if ((ahead = NoteAhead(*doubt, *pending, work))) KeepDoubt(*ahead);
                        ws.CommitTrans(site);
                        // Saved: memory run out while its note ahead is answered never reports it as not
                        // saved; the note left is answered "saved" at the next start.
                        if (ahead) {
                            try {
                                Answered(ws, *ahead);
                            } catch (const std::bad_alloc&) {
                            }
                        }
                    }
                    return TransactionOutcome::Succeeded;
                }
            }
        } catch (const rt::RuntimeError& e) {
            outcome = stage == Stage::Commit && e.number() == db::err::kSaveNotKnown ? TransactionOutcome::NotKnown
                                                                                      : TransactionOutcome::Untrapped;
            // Any other failure of the commit says the server did not save it: its note ahead goes. Not
            // known, the doubt takes the note's place (below).
            if (ahead && outcome != TransactionOutcome::NotKnown) {
                ahead->commit = {};
                KeepDoubt(*ahead);
            }
            const std::string& tag =
                stage == Stage::Begin ? form.beginTag : stage == Stage::Steps ? form.stepTag : form.commitTag;
            if (auto kept = UntrappedErrorBox(form, tag, stage == Stage::Begin, e.description(), e.number()))
                notes.Keep(std::move(*kept));
            else if (outcome == TransactionOutcome::NotKnown)
                notes.Keep(ErrorBox(e.description(), box::kNotice, form.title, false, e.number()));  // always told
            if (outcome == TransactionOutcome::NotKnown && doubt) {
                const auto* notKnown = dynamic_cast<const db::CommitNotKnown*>(&e);
                doubt->commit = notKnown ? notKnown->doubt() : db::CommitDoubt{};
                doubt->what = work.what;
                doubt->told = work.told;
            }
        } catch (...) {
            // Not the run's to report (a stop of the program): the store is let go first.
            RollbackQuietly(ws);
            steps.release();
            throw;
        }
        // The store is let go before any box is shown. A commit whose fate is not known never runs again
        // here, whatever a box was answered.
        RollbackQuietly(ws);
        steps.release();
        if (outcome == TransactionOutcome::NotKnown && doubt) {
            if (auto failed = KeepDoubt(*doubt, ahead ? ahead->key : std::string())) notes.Keep(PostingNotes::Box{NotKeptText(*failed), box::kNotice, form.title, false, false});
        }
        const bool retry = notes.ShowAll();
        if (outcome == TransactionOutcome::NotKnown || !retry) return outcome;
    }
}

void CloseQuietly(db::Recordset& table) {
    try {
        if (table.isOpen()) {
            if (table.EditMode() != db::dbEditNone) table.CancelUpdate();
            table.Close();
        }
    } catch (const std::exception&) {
    }
}

void CloseQuietly(db::Recordset& table, db::Database& database) {
    CloseQuietly(table);
    try {
        database.Close();
    } catch (const std::exception&) {
    }
    table = db::Recordset();
    database = db::Database();
}

}  // namespace suite
