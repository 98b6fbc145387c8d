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
//
// The [printers] section names receipt printers beside the CUPS queues, one a line:
//
//   [printers]
//   ; device name = port, device file [, option ...]   a printer on a port, no CUPS queue
//   EPSON TM-T88V = LPT1:, /dev/usb/lp0, 130=cut
//   ; device name = cups:queue [, option ...]          a CUPS queue under a name of the store's choosing
//   EPSON TM front = cups:Receipt, receipt, 130=drawer, feed at end
//
// The device name is free text (no '=' or ','); the port is kept as written, since the register's
// settings name it so ("LPT1:"). Options: "receipt" (a queue with a driver is driven as a receipt
// printer all the same; a printer on a port and a raw queue always are), "130=" cut, drawer, reverse
// or none (what the character 130 does; none sends it unchanged), "tilde=" drawer or none (what "~1"
// and "~2" do; none prints them), "feed at end" (a line feed after every document on an Epson or Star
// printer).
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

// What a receipt printer does with the characters that the desktop's driver translated.
enum class Translation { None, Cut, Drawer, ReverseFeed };

struct ReceiptOptions {
    Translation char130 = Translation::None;  // the character 130
    Translation tilde = Translation::None;    // "~1" and "~2": None or Drawer
    bool feedAtEnd = false;
    bool operator==(const ReceiptOptions&) const = default;
};

// A [printers] line.
struct PrinterEntry {
    std::string deviceName;
    std::string port;        // a printer on a port: the port as the settings spell it
    std::string deviceFile;  // a printer on a port: its device file
    std::string queue;       // a CUPS queue named here: the queue
    bool receipt = false;    // the queue is driven as a receipt printer
    ReceiptOptions options;
    bool operator==(const PrinterEntry&) const = default;
};

class DeviceMap {
public:
    DeviceMap() = default;

    // The map of a station folder (the local POSDATA folder): its platform.ini, found without regard
    // to case. A missing file gives an empty map (every port at its default).
    static DeviceMap ForStationFolder(const std::string& stationFolder);
    // The map of a program folder: its POSDATA folder's platform.ini, both found without regard to case.
    static DeviceMap ForProgramFolder(const std::string& programFolder);
    // The map in one file; a missing file gives an empty map. The file is read as files::ReadWholeFile
    // reads it (a plain file only, never waiting on a FIFO, bounded): one that cannot be read gives an
    // empty map whose unreadable() says why.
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

    // The [printers] lines in the file's order.
    const std::vector<PrinterEntry>& Printers() const { return printers_; }
    void AddPrinter(PrinterEntry entry) { printers_.push_back(std::move(entry)); }

    // Lines of the file that could not be read, as "line N: text", for the caller to report.
    const std::vector<std::string>& problems() const { return problems_; }
    // The file was there but could not be read (a FIFO, a folder, a file grown huge ...): why, with the
    // error's number; empty when it was read or was not there.
    const std::string& unreadable() const { return unreadable_; }

    static std::string NormalisePort(std::string_view port);

private:
    std::map<std::string, std::string> entries_;
    std::vector<PrinterEntry> printers_;
    std::vector<std::string> problems_;
    std::string unreadable_;
};

// Finds `name` in `folder` without regard to case (an exact match wins); "" when there is none.
std::string FindInFolder(const std::string& folder, std::string_view name);

}  // namespace dev
