// The register's rule for data-folder files that another station holds (error 70): the failing
// statement is repeated after a short random wait while the conflict count stays below the station's
// retry allowance + 1001; then a box with the error's text and the procedure's tag offers Retry (a new
// series of quiet retries) and Cancel. A file open fails at once while another holds the file, so the
// quiet retries are the whole wait; the database's lock numbers, which the database layer gives only
// after its own wait, follow the database form (dbretry.h) instead.
#pragma once

#include <functional>
#include <string>

#include "register/core/state.h"

// Title of the register's message boxes.
std::string RegisterTitle(const RegisterState& st);

enum class RetryOutcome { Done, Cancelled };

// Runs `statement` under the rule. Errors other than 70 pass through to the caller.
RetryOutcome RetryFileStatement(RegisterState& st, const std::string& tag,
                                const std::function<void()>& statement);
