// The register's counts and waits for the suite's lock-retry rules (common/lockretry.h, dbretry.h): a
// held file is retried quietly while the count stays below the station's retry allowance + 1001, a
// table held deny-read below the allowance itself, each after a wait of 1,001 to 21,000 steps.
#pragma once

#include <functional>
#include <string>

#include "common/lockretry.h"
#include "register/core/state.h"

// The register's limits, from the station's retry allowance.
suite::RetryLimits RegisterRetryLimits(const RegisterState& st);

// The file form of the rule with the register's limits.
suite::RetryOutcome RetryFileStatement(RegisterState& st, const std::string& tag,
                                       const std::function<void()>& statement);
