// The suite's rule for data-folder files that another station holds (error 70): the failing statement
// is repeated after a short random wait while the conflict count stays below the caller's limit; then a
// box with the error's text and the procedure's tag offers Retry (a new series of quiet retries) and
// Cancel. A file open fails at once while another holds the file, so the quiet retries are the whole
// wait; the database's lock numbers, which the database layer gives only after its own wait, follow the
// database form (dbretry.h) instead. Each program gives its own counts and waits (the register: its
// station's allowance, waits of 1,001 to 21,000 steps; the back office: 1,000 to 20,999) and its boxes
// carry the program's title.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "common/suitestate.h"

namespace suite {

// The counts and waits of the lock-retry rules.
struct RetryLimits {
    int64_t fileConflicts = 0;  // quiet retries of a held file before its box
    int64_t tableConflicts = 0; // quiet retries of a table held deny-read before its box
    int64_t minWait = 0;        // each quiet wait, in steps (microseconds)
    int64_t maxWait = 0;
};

enum class RetryOutcome { Done, Cancelled };

// Runs `statement` under the rule. Errors other than 70 pass through to the caller.
RetryOutcome RetryFileStatement(SuiteState& st, const RetryLimits& limits, const std::string& tag,
                                const std::function<void()>& statement);

}  // namespace suite
