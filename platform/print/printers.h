// The installed printers: each CUPS queue with its device name (the queue's name) and its port (the
// queue's device URI), and the default one.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace prn {

struct PrinterInfo {
    std::string deviceName;
    std::string port;
    std::string driverName;
    bool isDefault = false;
    bool operator==(const PrinterInfo&) const = default;
};

// The printers CUPS knows, in its order; empty when there are none or no CUPS server answers.
std::vector<PrinterInfo> InstalledPrinters();

// The default printer of a list: the one marked default, else the first; nothing for an empty list.
std::optional<PrinterInfo> DefaultPrinter(const std::vector<PrinterInfo>& printers);

}  // namespace prn
