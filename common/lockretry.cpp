/*
 * Wraps one file statement in quiet retries and, when these run out, the Retry/Cancel box; the
 * loop ends only by success, Cancel or an error other than permission denied, which is thrown on.
 */
#include "common/lockretry.h"

#include <QCoreApplication>

#include "platform/files/retry.h"
#include "platform/runtime/errors.h"
#include "platform/ui/prompts.h"

namespace suite {

RetryOutcome RetryFileStatement(SuiteState& st, const RetryLimits& limits, const std::string& tag,
                                const std::function<void()>& statement) {
    int64_t count = 0;
    for (;;) {
        try {
            files::RetryWhileInUse(count, limits.fileConflicts, statement, limits.minWait, limits.maxWait);
            return RetryOutcome::Done;
        } catch (const rt::RuntimeError& e) {
            if (e.number() != rt::err::kPermissionDenied) throw;
            const int answer = ui::MsgBox(e.description() + tag, ui::vbRetryCancel + ui::vbCritical,
                                          BoxTitle(st));
            if (answer != ui::vbRetry) return RetryOutcome::Cancelled;
            // Retry begins a new series from zero, and pending window events run before it starts
            // waiting again.
            count = 0;
            QCoreApplication::processEvents();
        }
    }
}

}  // namespace suite
