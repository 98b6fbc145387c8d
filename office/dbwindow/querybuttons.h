// The foot of the query windows (loadquery, SQLmaker): "&OK", "&Cancel" and a third command, handed to
// the window's Command1_Click, Command2_Click and Command3_Click.
#pragma once

#include "office/core/buttonrow.h"

namespace office {

template <class Window>
void QueryButtons(Window& w, const char* third, int top) {
    const auto row = ButtonRow<3>(&w, "Command", {"&OK", "&Cancel", third}, {120, top, 1200, 375, 1320},
                                  [&w](int i) {
                                      if (i == 0) w.Command1_Click();
                                      if (i == 1) w.Command2_Click();
                                      if (i == 2) w.Command3_Click();
                                  });
    w.Command1 = row[0];
    w.Command2 = row[1];
    w.Command3 = row[2];
}

}  // namespace office
