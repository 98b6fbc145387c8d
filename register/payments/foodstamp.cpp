// Placeholder until the food-stamp windows are built: the tender window links against these.
#include "register/payments/foodstamp.h"

#include <stdexcept>

void ShowFoodstamp(RegisterState&, QWidget*) { throw std::logic_error("The food-stamp window is not built yet."); }
void ShowFSReturn(RegisterState&, QWidget*) { throw std::logic_error("The food-stamp return window is not built yet."); }
