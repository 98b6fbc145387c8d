// The label program's settings and shared values: kdata.tvy (LabelSettings), company.inf, the default
// bar code and the texts the program's boxes use. kdata.tvy lies in the station's own folder
// (Station.AppPath + "\POSDATA\kdata.tvy"): one line of the fourteen values in item order, separated by
// commas, plain digits with a minus sign when negative, ended by CR LF.
//
// The file is read once at start-up and written at most once, by the Exit of a work window:
//   InLabelSettings(st);                      // defaults for what a missing or short file does not give
//   ...
//   SaveSettingsAtExit(st);                   // OutLabelSettings, unless a damaged file is kept as it is
#pragma once

#include <string>

#include "labels/state.h"

namespace labels {

inline constexpr const char* kMessageTitle = "Code Name: Vixel";
inline constexpr const char* kBackdropCaption = "Code Name:  Vixel";
inline constexpr const char* kBarCodeName = "Code 3 of 9";
inline constexpr int16_t kCode39 = 3;
inline constexpr int32_t kDefaultEntryBoxColour = 16711680;  // RGB(0,0,255)
inline constexpr int32_t kDefaultBarCodeBoxColour = 65535;   // RGB(255,255,0)

// BarCodeType 3 and BarCodeName "Code 3 of 9".
void DefaultBarCode(LabelState& st);

// Reads kdata.tvy into LabelSettings: items 1 to 5 start as 1, 0, 3, 0, 0, the file's values follow in
// item order, items 9 and 10 take blue and yellow when they hold 0, and items 2 and 3 end as 0 and 3.
// A missing or empty file gives the defaults silently. A file that cannot be read whole is reported
// (its path and the problem); what was read stays in use, and SettingsFileDamaged keeps it from being
// written back unless the user changes a setting.
void InLabelSettings(LabelState& st);

// Replaces kdata.tvy whole with the fourteen values. A failure is not reported (the file keeps what it
// had). Gives whether the file was written.
bool OutLabelSettings(const LabelState& st);

// The settings' write at the Exit of a work window: OutLabelSettings, except for a damaged file that
// the user has not changed a setting since (then the file stays byte for byte as it was).
void SaveSettingsAtExit(LabelState& st);

// Reads company.inf from the process's current folder: every line followed by a carriage return.
// HasCompanyInfo becomes 1 when a line holds text. With `mode` 1 a text that is not empty is shown
// ("Company Information", information icon). A missing or unreadable file gives 0 and shows nothing.
void InCompanyInfo(LabelState& st, int mode);

// "$########0.00" when LabelSettings.DollarSign is not 0, else "########0.00".
std::string PriceFormatFor(const LabelState& st);

}  // namespace labels
