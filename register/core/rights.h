// The rights check of the guarded functions (AuthFunction 1 to 42; byte 0 of Settings.AuthLevels
// switches protection on).
#pragma once

#include <cstdint>

#include "register/core/state.h"

// 0 allowed, 1 refused. Refused shows "Required Authorization Level = n" unless `quiet` is non-zero. A
// function number outside 0 to 50 is refused quietly.
int16_t CheckAuthorization(RegisterState& st, int16_t function, int16_t quiet);
