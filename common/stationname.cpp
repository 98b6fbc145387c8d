/*
 * Takes the machine's name once and stores it in both fields, so they agree.
 */
#include "common/stationname.h"

#include "platform/devices/station.h"

namespace suite {

void GetStationName(StationRecord& station) {
    station.ComputerName = dev::GetStationName();
    station.StationName = station.ComputerName;
}

}  // namespace suite
