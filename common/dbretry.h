// The suite's rule for database rows and tables that another station holds. The database layer
// itself waits out the store's lock up to its bound before it gives 3186, 3197 or 3260, so those go
// straight to a box with the error's text and the procedure's tag, which offers Retry (the step again)
// and Cancel. A table held deny-read (3262) comes at once: it counts a conflict, and while the count
// stays below the caller's limit the step is repeated after a short random wait before the
// box shows (Retry sets the count back to 0). Any other error beeps and shows the error with the
// procedure's lead-in ("In Sub putWO.  ERROR: "), and the procedure takes its way out; a lost connection
// to the store (3043) shows that box with Retry and Cancel, and Retry runs the step again.
//
// Inside a database transaction no box may wait (the whole store is locked): a rule given a
// PostingNotes keeps its boxes there instead, and the caller shows them after its rollback.
//
//   DbStepRule rule(st, limits, "  (putWO)", "In Sub putWO.  ERROR: ", notes);
//   if (!rule.Step([&] { table.Seek("=", {key}); })) return wayOut();
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/lockretry.h"
#include "common/suitestate.h"

namespace suite {

// Boxes kept by steps that ran inside a database transaction, to be shown once it is rolled back.
struct PostingNotes {
    struct Box {
        std::string text;
        int flags = 0;
        std::string title;
        bool beep = false;
        bool offersRetry = false;  // a lock box: Retry runs the database work again from BeginTrans
    };
    std::vector<Box> boxes;

    bool empty() const { return boxes.empty(); }
    void Keep(Box box) { boxes.push_back(std::move(box)); }
    // Shows the kept boxes in their order and forgets them. True when a lock box was answered Retry.
    bool ShowAll();
};

class DbStepRule {
public:
    // Where a procedure's boxes differ from the rule's usual ones.
    struct Form {
        bool lockBeep = false;       // a beep before the lock box
        bool otherBeep = true;       // a beep before the other-error box
        bool tableLockOnly = false;  // only 3262 is a lock conflict; 3186, 3197 and 3260 are other errors
        bool countWaitedLocks = false;  // 3186, 3197 and 3260 also count and retry quietly below the limit
        int otherFlags = -1;         // buttons and icon of the other-error box; -1: OK with the information icon
        // The other-error box's text from the error's text and number; empty: the lead-in form (DbErrorText).
        std::function<std::string(const std::string& description, int number)> otherText;
    };

    // `tag` follows the error text in the lock box ("  (putWO)"); `leadIn` starts the line of the
    // other-error box ("In Sub putWO.  ERROR: "); `blankBeforeNumber` writes the error number as Str
    // does, with a blank before it. With `notes`, boxes are kept there instead of shown.
    DbStepRule(SuiteState& st, const RetryLimits& limits, std::string tag, std::string leadIn,
               PostingNotes* notes = nullptr, bool blankBeforeNumber = true);

    void setForm(Form form) { form_ = std::move(form); }

    // Runs one step under the rule. True when it ran; false when the procedure must take its way out
    // (Cancel after a lock, or another error; the box has been shown or kept).
    bool Step(const std::function<void()>& step);

    // The number of the error that made the last Step fail (0 when none did).
    int failedError() const { return failedError_; }

private:
    SuiteState& st_;
    RetryLimits limits_;
    std::string tag_;
    std::string leadIn_;
    PostingNotes* notes_;
    bool blankBeforeNumber_;
    Form form_;
    int count_ = 0;  // one count for the whole call, not reset by later successful steps
    int failedError_ = 0;
};

// The text of the other-error box: the error's text, a line feed, the lead-in, the number and ")".
std::string DbErrorText(const std::string& description, const std::string& leadIn, int number,
                        bool blankBeforeNumber);

// The box of an error that is no lock, as a procedure words it, for error `number`: a lost connection to
// the store (3043) offers Retry and Cancel in the same words (Retry runs the work again, from BeginTrans
// inside a transaction); any other error keeps the flags given.
PostingNotes::Box ErrorBox(std::string text, int flags, std::string title, bool beep, int number);

}  // namespace suite
