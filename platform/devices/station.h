// The station's name: the machine's host name in capitals, at most 15 characters.
#pragma once

#include <string>
#include <string_view>

namespace dev {

// The name of this machine as the programs key their station rows by.
std::string GetStationName();

// The station name for a host name: the part before the first '.', in capitals, cut to 15 characters.
std::string StationNameFromHost(std::string_view host);

}  // namespace dev
