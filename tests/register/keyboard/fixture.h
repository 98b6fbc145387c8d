// The keyboard register on a temporary copy of the sample store: the sales tests' store (program folder
// with its "posdata" folder, fixed clock, 1024 x 768 pixels, scripted prompts and modal windows, recording
// printer) with the state set to the keyboard build.
#pragma once

#include "tests/register/sales/fixture.h"

struct KeyboardStore : SalesStore {
    KeyboardStore() { SetRegisterBuild(st, RegisterBuild::Keyboard); }
};
