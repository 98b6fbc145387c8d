// The station's name: the machine's host name in capitals, at most 15 characters.
#pragma once

#include <string>
#include <string_view>

namespace dev {

// The name of this machine as the programs key their station rows by.
std::string GetStationName();

// The station name for a host name: the part before the first '.', in capitals, cut to 15 characters.
std::string StationNameFromHost(std::string_view host);

// A second station run inside this process (a test's other register on the same store) goes by a name of
// its own while this lives: GetStationName gives `name`, and the name before it again after.
class ScopedStationName {
public:
    explicit ScopedStationName(std::string name);
    ~ScopedStationName();
    ScopedStationName(const ScopedStationName&) = delete;
    ScopedStationName& operator=(const ScopedStationName&) = delete;

private:
    std::string previous_;
    bool had_ = false;
};

}  // namespace dev
