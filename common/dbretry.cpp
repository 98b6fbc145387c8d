/*
 * Runs a database step and, when it throws a run-time error, chooses between a quiet repeat after
 * a random wait, a message box, and giving up. Step sorts the error: lock conflicts feed a count
 * held against the caller's limit, while other errors go through ErrorBox, which settles the
 * buttons. When the rule has notes, a box is queued and Step returns false, so the caller has to
 * roll back, call ShowAll and start the whole work again if that returns true.
 */
#include "common/dbretry.h"

#include <QCoreApplication>

#include "common/boxstyles.h"
#include "platform/db/db_errors.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/waits.h"
#include "platform/ui/prompts.h"

namespace suite {

bool PostingNotes::ShowAll() {
    bool retry = false;
    std::vector<Box> shown;
    // Emptied before the first box opens, so a box kept while one is on screen waits for the next
    // call.
    shown.swap(boxes);
    for (const Box& b : shown) {
        if (b.beep) ui::Beep();
        const int answer = ui::MsgBox(b.text, b.flags, b.title);
        // One Retry is enough for true, and the remaining boxes are still shown.
        if (b.offersRetry && answer == ui::vbRetry) retry = true;
    }
    return retry;
}

std::string DbErrorText(const std::string& description, const std::string& leadIn, int number,
                        bool blankBeforeNumber) {
    // With the lead-in "In Sub putWO.  ERROR: " and number 3262 the second line reads "In Sub
    // putWO.  ERROR:  3262)": one blank from the lead-in, one from the flag.
    return description + "\n" + leadIn + (blankBeforeNumber ? " " : "") + std::to_string(number) + ")";
}

PostingNotes::Box ErrorBox(std::string text, int flags, std::string title, bool beep, int number) {
    const bool lost = db::IsConnectionLost(number);
    // Changes whose save is not known are never offered Retry, not even as a button that would do nothing.
    if (number == db::err::kSaveNotKnown) flags = (flags & ~0xF) | ui::vbOKOnly;
    // A lost connection overrides whatever flags were passed or adjusted above.
    return PostingNotes::Box{std::move(text), lost ? box::kLock : flags, std::move(title), beep, lost};
}

DbStepRule::DbStepRule(SuiteState& st, const RetryLimits& limits, std::string tag, std::string leadIn,
                       PostingNotes* notes, bool blankBeforeNumber)
    : st_(st), limits_(limits), tag_(std::move(tag)), leadIn_(std::move(leadIn)), notes_(notes),
      blankBeforeNumber_(blankBeforeNumber) {}

// Only rt::RuntimeError is handled; any other exception leaves through the loop. The step may run
// several times, so it must bear being repeated from its start.
bool DbStepRule::Step(const std::function<void()>& step) {
    failedError_ = 0;
    for (;;) {
        try {
            step();
            return true;
        } catch (const rt::RuntimeError& e) {
            const std::string title = BoxTitle(st_);
            const bool lock = form_.tableLockOnly ? e.number() == db::err::kTableLocked : db::IsLockError(e.number());
            if (!lock) {
                failedError_ = e.number();
                const std::string text = form_.otherText
                                             ? form_.otherText(e.description(), e.number())
                                             : DbErrorText(e.description(), leadIn_, e.number(), blankBeforeNumber_);
                const int flags = form_.otherFlags >= 0 ? form_.otherFlags : suite::box::kNotice;
                PostingNotes::Box box = ErrorBox(text, flags, title, form_.otherBeep, e.number());
                if (notes_) {
                    notes_->Keep(std::move(box));
                    return false;
                }
                if (box.beep) ui::Beep();
                // The box is tested first so that it is shown even when it offers no Retry.
                if (ui::MsgBox(box.text, box.flags, box.title) != ui::vbRetry || !box.offersRetry) return false;
                failedError_ = 0;
                count_ = 0;
                QCoreApplication::processEvents();
                continue;
            }
            // With a limit of 3, conflicts one and two wait and repeat, and the third brings the
            // box.
            ++count_;
            // 3186, 3197 and 3260 come only after the database layer waited its bound for the store:
            // quiet retries would multiply that wait, so they go straight to the box.
            if ((form_.countWaitedLocks || !db::IsWaitedLockError(e.number())) && count_ < limits_.tableConflicts) {
                rt::RandomWait(limits_.minWait, limits_.maxWait);
                continue;
            }
            PostingNotes::Box box{e.description() + tag_, suite::box::kLock, title, form_.lockBeep,
                                  true};
            if (notes_) {
                // Inside a transaction: the caller rolls back first, then asks.
                failedError_ = e.number();
                notes_->Keep(std::move(box));
                return false;
            }
            if (box.beep) ui::Beep();
            if (ui::MsgBox(box.text, box.flags, box.title) != ui::vbRetry) {
                failedError_ = e.number();
                return false;
            }
            count_ = 0;
            // Pending events are handled before the step repeats, so other handlers can run while
            // this call is still active.
            QCoreApplication::processEvents();
        }
    }
}

}  // namespace suite
