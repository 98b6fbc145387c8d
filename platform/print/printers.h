// The installed printers: each CUPS queue with its device name (the queue's name) and its port (the
// queue's device URI), and the default one; then the printers on ports that the station's device map
// names (its [printers] section), which a CUPS queue cannot be. A PDF file chosen in Print Setup is a
// printer of its own, outside the list.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/devices/devicemap.h"

namespace prn {

struct PrinterInfo {
    std::string deviceName;
    std::string port;
    std::string driverName;
    bool isDefault = false;
    // Where the jobs go: a CUPS queue (empty: the queue named deviceName) or, for a printer on a port,
    // its device file.
    std::string queue{};
    std::string deviceFile{};
    // Driven by the receipt printer driver although its queue has a driver of its own.
    bool receipt = false;
    dev::ReceiptOptions options{};
    // A PDF file that the jobs are written into in place of a queue ("Print to File (PDF)"), and whether
    // the first job may replace a file of that name (the user was asked when choosing it).
    std::string outputFile{};
    bool replaceOutputFile = true;
    bool operator==(const PrinterInfo&) const = default;

    const std::string& QueueName() const { return queue.empty() ? deviceName : queue; }
};

// The printers CUPS knows, in its order; empty when there are none or no CUPS server answers.
std::vector<PrinterInfo> InstalledPrinters();
// The same with the device map's [printers] lines: a queue the map names takes the map's device name
// and options in its place; the printers on ports follow the queues. A queue that is not installed
// is not listed.
std::vector<PrinterInfo> InstalledPrinters(const dev::DeviceMap& map);
std::vector<PrinterInfo> WithMappedPrinters(std::vector<PrinterInfo> queues, const dev::DeviceMap& map);

// What Print Setup names the choice of a PDF file.
inline constexpr const char* kPdfFileDevice = "Print to File (PDF)";
// The printer that writes its jobs into the PDF file `path`: its device name is kPdfFileDevice and its
// port the file. `replace`: the first job replaces a file of that name (chosen in a dialog that asked);
// otherwise every job takes the first free name of it and its numbered names (qtbackend.h).
PrinterInfo PdfFilePrinter(const std::string& path, bool replace = true);

// A printer chosen by name (kept in settings) that is no longer installed: its jobs go to the queue of that
// name, where the print system says it is gone ("the printer Laser is not installed"), never to another
// printer.
PrinterInfo GonePrinter(const std::string& name, const std::string& port = "");

// True for a CUPS queue without a driver (a raw queue): its jobs reach the printer as sent.
bool IsRawQueue(const PrinterInfo& info);
// True for a printer that the receipt printer driver drives: a printer on a port, a raw queue, or a
// queue the device map marks as a receipt printer.
bool UsesReceiptDriver(const PrinterInfo& info);

// True for a page printer: an installed queue with a driver of its own that the receipt printer driver
// does not drive (a laser printer). It takes pages only: a receipt printer's commands (a drawer kick, a
// paper cut) sent to it raw would come out as pages or garbage, so none are. A printer chosen and deleted
// since (GonePrinter, no driver known) is not one: its jobs fail naming it.
bool IsPagePrinter(const PrinterInfo& info);

// The default printer of a list: the one marked default; nothing when none is (CUPS marks none by itself),
// never another printer in its place: a job goes only to a printer someone chose.
std::optional<PrinterInfo> DefaultPrinter(const std::vector<PrinterInfo>& printers);

}  // namespace prn
