// The employee look-ups of sign-on and of the commission ID, without a window: the sign-on and ID
// windows (signon.h) call them, and so may any procedure.
#pragma once

#include "register/core/state.h"

// The employee ID that a look-up leaves when it finds no employee.
inline constexpr const char* kNoMatch = "No Match";

// Looks Cashier.EmployeeId up in DbHandles.Employee (open, by OPENFILE 8): fills the password hash,
// receipt name and level, or shows "Employee ID not found for:" and sets the ID to "No Match". Closes
// the table either way.
void getcashier(RegisterState& st);
// The same look-up for TransHeader.CommissionId; changes nothing when found.
void checkemployeeid(RegisterState& st);
