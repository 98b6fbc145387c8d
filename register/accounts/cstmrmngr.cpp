// Placeholder until the customer manager is built: the customer selection and look-up list link against it.
#include "register/accounts/cstmrmngr.h"

#include <stdexcept>

void ShowCstmrMngr(RegisterState&, QWidget*) { throw std::logic_error("The customer manager is not built yet."); }
