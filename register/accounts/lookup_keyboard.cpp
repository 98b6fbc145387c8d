// The keyboard build's form of the look-up list `LookUp`: the touch build's class without its two scroll
// buttons, 6615 by 6105 twips. Its activation puts the controls in their places: the list on the left from
// 216 twips down, the five detail boxes on the right 696 twips apart with their labels above them, the
// note and the buttons under them. Everything else (the query, the captions, the positioning, an empty
// list's "No matching data found!") is the activation both builds share (lookup.cpp).
#include "platform/ui/geometry.h"
#include "register/accounts/lookup.h"

void LookUp::keyboardPlaces() {
    constexpr int kBoxesLeft = 3480;
    constexpr int kBoxWidth = 3000;
    ui::Move(*DBList1, 120, 216, 3240, 4560);
    for (size_t i = 0; i < Label1.size(); ++i) {
        const int step = 696 * static_cast<int>(i);
        ui::Move(*Label1[i], kBoxesLeft, 216 + step, kBoxWidth, 216);
        ui::Move(*Text1[i], kBoxesLeft, 432 + step, kBoxWidth, 315);
    }
    ui::Move(*command3, kBoxesLeft, 3960, kBoxWidth, 420);
    ui::Move(*Text6, 120, 4920, 6375, 480);
    ui::Move(*command1, 1800, 5460, 1320, 480);
    ui::Move(*command2, 3360, 5460, 1320, 480);
}
