// What Enter does with the text of the sales window's entry box, as a procedure on the state and the
// sales screen: a command number ("XXYZ" and its key code), nothing (the product chooser), "=" a quantity,
// "$" a price, or a product code and the whole road of its new line. The window's Text1_Click forwards
// here with the box's text; a test runs it on a fake screen.
//
//   EnterText(st, screen, "1001");    // a line of product 1001
//   EnterText(st, screen, "=3");      // the current line's quantity 3
#pragma once

#include <string>

#include "register/core/salesscreen.h"
#include "register/core/state.h"

// Enter on `text` (the box keeps its first 16 characters). A failure is shown as its error box and the
// box is emptied; a procedure that stops the register ends it through the screen.
void EnterText(RegisterState& st, SalesScreen& screen, const std::string& text);

// The entry box has the focus back after a window that confirmed a change (DialogExchange.Confirmed -1):
// the current line drawn, the totals and boxes shown again, and the availability warning.
void EntryBoxRefresh(RegisterState& st, SalesScreen& screen);
