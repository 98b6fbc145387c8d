/*
 * Bounds the function number, then leaves the decision to the suite's shared rule.
 */
#include "register/core/rights.h"

#include <algorithm>

#include "common/rights.h"

namespace {
constexpr int16_t kRegisterLastFunction = 50;
}

int16_t CheckAuthorization(RegisterState& st, int16_t function, int16_t quiet, const suite::rights::Site& site) {
    if (function < 0 || function > kRegisterLastFunction) return 1;
    // Level 10 with override 50 asks as 50; override 5 leaves 10.
    return suite::CheckAuthorization(st, std::max(st.Cashier.OverrideLevel, st.Cashier.Level), function, quiet,
                                     site);
}
