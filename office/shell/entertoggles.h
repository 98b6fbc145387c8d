// The setup windows' check boxes: Enter toggles a box (and the key goes no further), as a click would.
#pragma once

#include <QCheckBox>

#include "platform/ui/form.h"

namespace office {

inline void EnterToggles(QCheckBox* box) {
    ui::On(box).KeyPress = [box](int& KeyAscii) {
        if (KeyAscii != 13) return;
        KeyAscii = 0;
        box->toggle();
    };
}

}  // namespace office
