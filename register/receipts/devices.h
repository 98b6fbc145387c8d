// The station's devices that the register window holds for the whole run: the cash drawer's serial
// port (MSComm1), the pole display's serial port (MSComm2), the printer object, and the refresh of the
// customer display on a second monitor when that display is loaded.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "platform/devices/devicemap.h"
#include "platform/devices/serial.h"
#include "platform/print/printer.h"
#include "platform/print/raw.h"

// Bytes for a serial device (the drawer's and the pole's commands), as they are.
inline std::string Bytes(std::initializer_list<int> codes) {
    std::string s;
    for (int c : codes) s.push_back(static_cast<char>(c));
    return s;
}

struct StationDevices {
    explicit StationDevices(const dev::DeviceMap& map = {})
        : Map(map), MSComm1(map), MSComm2(map), RawSink(std::make_unique<prn::SystemRawSink>()) {}

    // Where the station's ports lead (POSDATA/platform.ini).
    dev::DeviceMap Map;
    dev::SerialPort MSComm1;  // cash drawer
    dev::SerialPort MSComm2;  // pole display
    // The printer object; nullptr until the register's start-up gives it one.
    std::unique_ptr<prn::Printer> Printer;
    // Where raw jobs and port-file bytes go: the system's queues and device files unless the
    // register's environment gives another (tests: prn::RecordingRawSink).
    std::unique_ptr<prn::RawSink> RawSink;
    // Refreshes the second-monitor customer display (MultiMonitorDisplay): set by that window (Multimon)
    // while it is loaded, empty otherwise.
    std::function<void()> MultiMonitorDisplay;
};
