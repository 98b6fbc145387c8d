// The pole display: a two-line customer display on the pole port (MSComm2), in the command set of one
// of four display models (settings cell 23: 0 none, 1 Ultimate, 2 Aedex, 3 CD-5220, 4 CD-5111). The
// keyboard register shows the same message afterwards in two large lines on its sales window, while its
// on-screen customer display is on (StationSettings.CustomerDisplayScreen 1).
//
//   PoleDisplay(st, devices, PoleKind::TotalDue, total);            // touch register
//   PoleDisplay(st, devices, window, PoleKind::TotalDue, total);    // keyboard register: then the window
#pragma once

#include <cstdint>
#include <optional>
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
// to MSComm2. A port failure ends the call quietly; writes already made stay on the display. False when
// it ended so.
bool PoleDisplay(RegisterState& st, StationDevices& devices, int16_t kind, Money amount);

// The two lines of the keyboard register's on-screen customer display for one call: their alignments
// (always set) and their captions (unset: the caption stays as it is).
enum class PoleAlign { Left, Right, Centre };
struct PoleScreenLines {
    PoleAlign UpperAlign = PoleAlign::Left;
    PoleAlign LowerAlign = PoleAlign::Right;
    std::optional<std::string> Upper;
    std::optional<std::string> Lower;
};
// What a call of `kind` shows on screen: the current line's first 25 characters of description and the
// amount; "TOTAL" or "CHANGE", ten blanks and the amount; the idle message trimmed and centred; blanks.
// The amount is in Station.MoneyFormat, not padded, its sign kept.
PoleScreenLines OnScreenPoleLines(const RegisterState& st, int16_t kind, Money amount);

// The window that holds the on-screen customer display.
class OnScreenPole {
public:
    virtual ~OnScreenPole() = default;
    virtual void ShowPoleLines(const PoleScreenLines& lines) = 0;
};

// The keyboard register's PoleDisplay: the second monitor and the pole as above, then, while the
// on-screen display is on, its two lines, whatever the pole model. A fault on the second monitor or the
// port ends the call before the screen is written.
void PoleDisplay(RegisterState& st, StationDevices& devices, OnScreenPole& screen, int16_t kind, Money amount);

// The pole port's settings text for settings cell 25; "" for a value that leaves the port's settings.
std::string PoleSettingsText(int cell);
// The drawer port's settings text for settings cell 40; "" for a value that leaves them.
std::string DrawerSettingsText(int cell);
