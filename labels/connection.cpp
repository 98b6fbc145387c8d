/*
 * Carries the manual connection choices between the settings record and the window's box states,
 * turning stored values the boxes cannot show into ones they can, and opens the products when the
 * connection is first asked for.
 */
#include "labels/connection.h"

#include "labels/labeldb.h"
#include "labels/settings.h"

namespace labels {

ManualConnectionBoxes ManualConnectionShown(const LabelState& st) {
    const LabelSettingsRecord& s = st.LabelSettings;
    ManualConnectionBoxes b;
    b.connect = s.ProductDbConnected != 0 ? 1 : 0;
    b.dollarSign = s.DollarSign != 0 ? 1 : 0;
    b.autoEnter = s.AutoEnter != 0 ? 1 : 0;
    b.content = s.ContentMode >= 0 && s.ContentMode <= 2 ? s.ContentMode : 0;
    return b;
}

bool ManualDollarSignEnabled(const LabelState& st, int connect) { return connect != 0 && st.PrintMedia != 4; }

bool ManualConnectionClose(LabelState& st, ManualConnectionBoxes& boxes, bool ok) {
    LabelSettingsRecord& s = st.LabelSettings;
    if (boxes.connect != 0 && s.ProductDbConnected == 0) {
        // The flag goes up before OpenProducts and is read again after it, as a flag back at 0 is
        // how this function learns of a failed opening. The early return leaves the other three
        // settings and PriceFormat as they were.
        s.ProductDbConnected = 1;
        st.SettingsChangedByUser = true;
        OpenProducts(st);
        if (s.ProductDbConnected == 0) {
            boxes.connect = 0;
            return false;
        }
    }
    if (ok) {
        s.ProductDbConnected = static_cast<int16_t>(boxes.connect);
        s.DollarSign = static_cast<int16_t>(boxes.dollarSign);
        s.AutoEnter = static_cast<int16_t>(boxes.autoEnter);
        s.ContentMode = static_cast<int16_t>(boxes.content);
        st.SettingsChangedByUser = true;
    }
    st.PriceFormat = PriceFormatFor(st);
    return true;
}

}  // namespace labels
