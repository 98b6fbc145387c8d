// The station's devices that the register window holds for the whole run: the cash drawer's serial
// port (MSComm1), the pole display's serial port (MSComm2), the printer object, and the refresh of the
// customer display on a second monitor when that display is loaded.
#pragma once

#include <functional>
#include <memory>

#include "platform/devices/serial.h"
#include "platform/print/printer.h"

struct StationDevices {
    explicit StationDevices(const dev::DeviceMap& map = {}) : MSComm1(map), MSComm2(map) {}

    dev::SerialPort MSComm1;  // cash drawer
    dev::SerialPort MSComm2;  // pole display
    // The printer object; nullptr until the register's start-up gives it one.
    std::unique_ptr<prn::Printer> Printer;
    // Refreshes the second-monitor customer display (MultiMonitorDisplay): set by that window (Multimon)
    // while it is loaded, empty otherwise.
    std::function<void()> MultiMonitorDisplay;
};
