/*
 * Derives the station's name from the host name unless a living ScopedStationName overrides it
 * through two globals.
 */
#include "platform/devices/station.h"

#include <cctype>
#include <climits>
#include <unistd.h>
#include <utility>

namespace dev {

namespace {
// The name a ScopedStationName gives, when one lives.
std::string g_name;
// Kept apart from the name so that an empty override still counts.
bool g_named = false;
}  // namespace

std::string StationNameFromHost(std::string_view host) {
    // "till-03.shop.lan" gives "TILL-03".
    auto dot = host.find('.');
    if (dot != std::string_view::npos) host = host.substr(0, dot);
    std::string name(host.substr(0, 15));
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

std::string GetStationName() {
    if (g_named) return g_name;
    // Zeroed, with its last byte withheld below, because gethostname may leave a truncated name
    // unterminated.
    char buf[256] = {};
    if (::gethostname(buf, sizeof buf - 1) != 0) return "";
    return StationNameFromHost(buf);
}

ScopedStationName::ScopedStationName(std::string name) : previous_(g_name), had_(g_named) {
    g_name = std::move(name);
    g_named = true;
}

ScopedStationName::~ScopedStationName() {
    // Restoring both values lets scopes nest, provided they end in reverse order.
    g_name = previous_;
    g_named = had_;
}

}  // namespace dev
