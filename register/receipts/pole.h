// The pole display: a two-line customer display on the pole port (MSComm2), in the command set of one
// of four display models (settings cell 23: 0 none, 1 Ultimate, 2 Aedex, 3 CD-5220, 4 CD-5111).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/runtime/money.h"
#include "register/core/state.h"
#include "register/receipts/devices.h"

// What the display shows (the first argument of PoleDisplay).
namespace PoleKind {
inline constexpr int16_t CurrentLine = 1;
inline constexpr int16_t TotalDue = 2;
inline constexpr int16_t Change = 3;
inline constexpr int16_t Idle = 7;
inline constexpr int16_t Clear = 8;
}  // namespace PoleKind

namespace PoleType {
inline constexpr int16_t None = 0;
inline constexpr int16_t Ultimate = 1;
inline constexpr int16_t Aedex = 2;
inline constexpr int16_t CD5220 = 3;
inline constexpr int16_t CD5111 = 4;
}  // namespace PoleType

// The writes of one call, in order, each one output to the port as it stands (bytes in Windows-1252).
// Empty when nothing is to be sent, also when an amount text is too wide for its field. For model 1 and
// the idle kind, MiscText.PoleLine2 is cut to 19 characters in the state.
std::vector<std::string> PoleWrites(RegisterState& st, int16_t kind, Money amount);

// Refreshes the customer display when it is on (Station.CustomerDisplayOn 1), then sends the writes
// to MSComm2. A port failure ends the call quietly; writes already made stay on the display.
void PoleDisplay(RegisterState& st, StationDevices& devices, int16_t kind, Money amount);

// The pole port's settings text for settings cell 25; "" for a value that leaves the port's settings.
std::string PoleSettingsText(int cell);
// The drawer port's settings text for settings cell 40; "" for a value that leaves them.
std::string DrawerSettingsText(int cell);
