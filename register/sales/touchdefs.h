// The station's touch settings file touchdef.tvy (POSDATA under the program folder): eight items, one
// a line, in the order of TouchSettingsRecord (the four key colours, the display mode, the return to
// page 0, the display cycle and the resting mouse pointer).
#pragma once

#include <string>

#include "register/core/state.h"

// What the run knows about the file, kept by the register window between the read and the write.
struct TouchFileHealth {
    bool Read = false;         // gettouchdefs ran in this run: before it the settings are not the file's
    bool Damaged = false;      // the file existed with content and could not be read whole
    bool SavedThisRun = false; // the touch options window saved new settings in this run
};

// Reads touchdef.tvy into TouchSettings (KeyPage is not touched). A missing or empty file gives the
// defaults. A damaged one is reported; the items read before the damage stay, the rest take their
// defaults, and the file is left as it is.
void gettouchdefs(RegisterState& st, TouchFileHealth& health);

// Writes touchdef.tvy whole (through a temporary file). Nothing is written before the file was read in
// this run, when the letter-key and page-0 key colours are both 0, nor after a damaged read unless the
// touch options were saved since.
// A failure leaves the file as it was and is not reported.
void puttouchdefs(RegisterState& st, const TouchFileHealth& health);

// The bytes of the file for the settings.
std::string TouchDefsText(const TouchSettingsRecord& t);
