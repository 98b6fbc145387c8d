// The station's computer name, the key of its rows in the drawer table and the transaction log.
#pragma once

#include "common/station.h"

namespace suite {

// Fills Station.ComputerName and Station.StationName with this machine's name (capitals, at most 15
// characters).
void GetStationName(StationRecord& station);

}  // namespace suite
