// The manual connection window's rules (selvodmp, "Selvo 2000 &Manual"): whether codes typed or scanned
// in the editors are looked up in the products, whether prices carry a dollar sign, what the looked-up
// text holds, and whether a scanned code is added at once. The window holds the boxes; these rules take
// and give their states.
#pragma once

#include "labels/state.h"

namespace labels {

struct ManualConnectionBoxes {
    int connect = 0;      // Check1
    int dollarSign = 0;   // Check2
    int autoEnter = 0;    // Check4
    int content = 0;      // the first selected content option, 0 to 2
};

// What the boxes show when the window is activated. A content mode the window has no option for (3,
// neither description nor price, which automatic printing may leave) shows the first option.
ManualConnectionBoxes ManualConnectionShown(const LabelState& st);

// Whether the dollar-sign box may be used: with the connection checked, and not on an 80-up page (whose
// editor keeps its own dollar sign).
bool ManualDollarSignEnabled(const LabelState& st, int connect);
inline constexpr const char* kDollarSignOnConfigureMenu = "Set Dollar Sign on Configure Menu";

// OK (ok true) or Cancel. A connect box checked while the products are not connected connects them, for
// either button; when they cannot be opened (OpenProducts has said so) the connect box is unchecked and
// false comes back: the window stays open. OK then takes the four boxes into the settings; both buttons
// set the price format from the dollar sign. True: the window closes.
bool ManualConnectionClose(LabelState& st, ManualConnectionBoxes& boxes, bool ok);

}  // namespace labels
