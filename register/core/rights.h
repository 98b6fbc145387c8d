// The register's use of the rights rule (common/rights.h): the level is the cashier's, or the override
// level a manager gave, whichever is higher; the register reads the levels of functions 0 to 50.
#pragma once

#include <cstdint>

#include "common/rights.h"
#include "register/core/state.h"

// 0 allowed, 1 refused. Refused shows "Required Authorization Level = n" unless `quiet` is non-zero. A
// function number outside 0 to 50 is refused quietly. `site`: the place that asks (common/rights.h).
int16_t CheckAuthorization(RegisterState& st, int16_t function, int16_t quiet,
                           const suite::rights::Site& site = suite::rights::Site::current());
