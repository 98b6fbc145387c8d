// The rights check of the guarded functions (AuthFunction; byte 0 of Settings.AuthLevels switches
// protection on). The caller gives the level of whoever asks: the register its cashier's, the back
// office its user's.
#pragma once

#include <cstdint>

#include "common/suitestate.h"

namespace suite {

// 0 allowed, 1 refused. Refused shows "Required Authorization Level = n" unless `quiet` is non-zero. A
// function number outside the levels (0 to 100) is refused quietly.
int16_t CheckAuthorization(const SuiteState& st, int16_t level, int16_t function, int16_t quiet);

}  // namespace suite
