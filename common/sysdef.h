// The settings cells: sysdef.tvy in the data folder (cells, required levels, the close-register
// choices) with the station's own cells from Localdef.tvy in its "\POSDATA" folder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/lockretry.h"
#include "common/suitestate.h"

namespace suite {

// The layout of sysdef.tvy and Localdef.tvy (1-based byte positions).
namespace SysDefFile {
inline constexpr int64_t Size = 30000;
inline constexpr int64_t LevelBase = 29500;        // level k at 29500 + k
inline constexpr int64_t ReportChoice = 29900;     // 16-bit
inline constexpr int64_t PrintDrawerTotals = 29902;
inline constexpr int64_t ClearDailySales = 29904;
inline constexpr int64_t MarkerPosition = 29999;   // 16-bit
inline constexpr int16_t Marker = 1212;

// A new file: 30,000 zero bytes with the marker.
std::string Blank();
// Whether bytes hold a settings file (long enough, with the marker).
bool HasMarker(std::string_view bytes);
// Whether bytes hold the marker at 1-based `position` (the marker's own two bytes read alone: 1).
bool HasMarker(std::string_view bytes, int64_t position);
}  // namespace SysDefFile

// Loads the cells. Mode 0 (start-up): cells 1 to 250 and levels 0 to 50 from the shared file, then the
// station overlay. Mode 1 (reload between transactions): cells 51 to 250, then the overlay; the levels
// and cells 1 to 50 stay. Other modes: cells 1 to 250 without the levels.
// A missing or empty file is created; a damaged one is reported and left untouched. Returns false only
// at start-up (mode 0) when the shared file could not be read (damaged, unreadable, or Cancel on a held
// file): the message has been shown and the program must end. A failed reload keeps the cells in memory.
bool GetSystemDefaults(SuiteState& st, const RetryLimits& limits, int16_t mode);

// Reads the station cells (23 to 29, 40 to 44, 51 to 250) from Localdef.tvy over Settings.Cells.
// A missing or empty file is created with every cell 0. A damaged or unreadable file is reported and
// left as it is: at start-up the station cells become 0; on a reload they keep the last good read.
// Without `stationTenders` cells 43 and 44 keep the shared file's values (the back office's overlay).
void InLocalDefaults(SuiteState& st, bool startUp, bool stationTenders = true);

}  // namespace suite
