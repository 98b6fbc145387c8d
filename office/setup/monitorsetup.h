// The second-monitor setup's procedures: Monitor.tvy of the station that the back office runs on, read
// into the window's values and written back from them (common/monitorfile.h holds the file's form, which
// the register's customer display reads too).
//
//   office::MonitorSetup m = office::InMonitorFile(st);   // the defaults when the file cannot be read
//   m.TitleBar = true;
//   office::OutMonitorFile(st, m);                         // false when it could not be written (reported)
#pragma once

#include <array>
#include <string>

#include "common/monitorfile.h"
#include "office/core/state.h"

namespace office {

// The window's values: the nine of the file, with the title-bar choice split off the seventh (which then
// holds the food-stamp option alone).
struct MonitorSetup {
    suite::MonitorFile Values;
    bool TitleBar = false;
};

// The window's message when the file cannot be read: 18 blanks before the welcome text.
std::string DefaultMonitorMessage();
// The slide-show intervals, indices 0 to 10.
const std::array<const char*, 11>& IntervalCaptions();

// Monitor.tvy in the station's own folder (AppPath + "\POSDATA\").
std::string MonitorFilePath(const OfficeState& st);
// multiops.InMonitorFile: the file's values, or every default when it is missing or cannot be read.
MonitorSetup InMonitorFile(const OfficeState& st);
// multiops.OutMonitorFile: the file replaced whole with the values (the seventh plus 10 for the title
// bar). A failure leaves the file as it was and is reported; false then.
bool OutMonitorFile(const OfficeState& st, const MonitorSetup& m);

// Stored colour values (red + 256 x green + 65536 x blue, or a system colour such as the button face
// 0x8000000F) as the file keeps them, a signed 32-bit number, and back.
long ColourValue(int32_t stored);
int32_t StoredColour(long value);

}  // namespace office
