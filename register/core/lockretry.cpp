/*
 * Passes the station's retry allowance to the suite's file-lock retry as its two count limits: an
 * allowance of 500 gives 1501 for files, 500 for tables.
 */
#include "register/core/lockretry.h"

#include "platform/runtime/waits.h"

suite::RetryLimits RegisterRetryLimits(const RegisterState& st) {
    const int64_t allowance = st.StationSettings.RetryCount;
    return {allowance + 1001, allowance, rt::kRegisterWaitMin, rt::kRegisterWaitMax};
}

suite::RetryOutcome RetryFileStatement(RegisterState& st, const std::string& tag,
                                       const std::function<void()>& statement) {
    return suite::RetryFileStatement(st, RegisterRetryLimits(st), tag, statement);
}
