#include "common/stationname.h"

#include "platform/devices/station.h"

void GetStationName(StationRecord& station) {
    station.ComputerName = dev::GetStationName();
    station.StationName = station.ComputerName;
}
