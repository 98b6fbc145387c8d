// The customer manager `cstmrMngr`: one customer's record on a touch keyboard, edited or created under
// CurrentCustomer.CustomerCode, ending by identifying the customer for the transaction (OK) or releasing
// it (Cancel).
#pragma once

#include "register/core/state.h"

class QWidget;

// Shows the customer manager modally on CurrentCustomer.CustomerCode (a new customer when no record has
// that code).
void ShowCstmrMngr(RegisterState& st, QWidget* parent = nullptr);
