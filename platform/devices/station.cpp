#include "platform/devices/station.h"

#include <cctype>
#include <climits>
#include <unistd.h>

namespace dev {

std::string StationNameFromHost(std::string_view host) {
    auto dot = host.find('.');
    if (dot != std::string_view::npos) host = host.substr(0, dot);
    std::string name(host.substr(0, 15));
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

std::string GetStationName() {
    char buf[256] = {};
    if (::gethostname(buf, sizeof buf - 1) != 0) return "";
    return StationNameFromHost(buf);
}

}  // namespace dev
