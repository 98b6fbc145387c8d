// The station's device map: POSDATA/platform.ini names the device behind a port name where the
// default is not right ("COM1" -> /dev/ttyUSB0, "LPT1:" -> /dev/usb/lp0 or a CUPS queue). Nothing of
// the programs' own settings files is involved.
//
//   # comments start with '#' or ';'
//   [ports]
//   COM1=/dev/ttyUSB0
//   LPT1=/dev/usb/lp0
//   LPT2=cups:Receipt        (or a bare queue name: LPT2=Receipt)
//
// Port names are matched without regard to case and to a trailing ':' ("LPT1:" is "lpt1").
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dev {

// Where the bytes for a port go.
struct PortTarget {
    enum class Kind { Device, Queue };
    Kind kind = Kind::Device;
    std::string name;  // a device path for Device, a CUPS queue name for Queue
    bool operator==(const PortTarget&) const = default;
};

class DeviceMap {
public:
    DeviceMap() = default;

    // The map of a station folder (the local POSDATA folder): its platform.ini, found without regard
    // to case. A missing file gives an empty map (every port at its default).
    static DeviceMap ForStationFolder(const std::string& stationFolder);
    // The map of a program folder: its POSDATA folder's platform.ini, both found without regard to case.
    static DeviceMap ForProgramFolder(const std::string& programFolder);
    // The map in one file; a missing file gives an empty map.
    static DeviceMap LoadFile(const std::string& path);
    static DeviceMap Parse(std::string_view text);

    // Entries set in code (tests, setup windows).
    void Set(std::string_view port, std::string_view target);

    // The raw value the map gives for a port, if any.
    std::optional<std::string> Lookup(std::string_view port) const;

    // Where a port's bytes go: the map's entry, else the default device of a COMn or LPTn port
    // (/dev/ttyS{n-1}, /dev/lp{n-1}); nothing for any other unmapped name.
    std::optional<PortTarget> Resolve(std::string_view port) const;

    // The device of serial port number n: the map's "COMn" device, else /dev/ttyS{n-1}. A COMn entry
    // that names a queue is not a serial device and is ignored.
    std::string SerialDevice(int n) const;

    // Lines of the file that could not be read, as "line N: text", for the caller to report.
    const std::vector<std::string>& problems() const { return problems_; }

    static std::string NormalisePort(std::string_view port);

private:
    std::map<std::string, std::string> entries_;
    std::vector<std::string> problems_;
};

// Finds `name` in `folder` without regard to case (an exact match wins); "" when there is none.
std::string FindInFolder(const std::string& folder, std::string_view name);

}  // namespace dev
