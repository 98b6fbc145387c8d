// Between two transactions the register returns to a clean state: no lines, no totals, no tender amounts
// or comments, and after a finished, voided or aborted transaction no customer, no transaction options and
// no discounts either.
#pragma once

#include <cstdint>

#include "register/core/salesscreen.h"
#include "register/core/state.h"

// Mode 0: the full reset (customer, options, discounts, the per-transaction settings unless cell 142 keeps
// them, the manager override). Any other mode: the lines and totals only. Both reset the window's lines,
// totals and information boxes and put the pole display back to its idle message.
void NewTransaction(RegisterState& st, SalesScreen& screen, int16_t mode);
