/*
 * Builds printer records from CUPS destinations and the station's device map, then sorts them by
 * how they are driven. The CUPS list passes through WithMappedPrinters, which overwrites matching
 * queues and appends printers on ports. The predicates read only a record's own fields and build
 * on each other: IsPagePrinter asks UsesReceiptDriver, which asks IsRawQueue.
 */
#include "platform/print/printers.h"

#include <cups/cups.h>

namespace prn {

std::vector<PrinterInfo> InstalledPrinters() {
    std::vector<PrinterInfo> list;
    cups_dest_t* dests = nullptr;
    // CUPS allocates the array, and option values point into it, so the loop copies them into
    // strings before cupsFreeDests.
    int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    for (int i = 0; i < n; ++i) {
        const cups_dest_t& d = dests[i];
        if (d.instance) continue;  // instances share their queue's device
        PrinterInfo p;
        p.deviceName = d.name ? d.name : "";
        const char* uri = cupsGetOption("device-uri", d.num_options, d.options);
        p.port = uri ? uri : "";
        const char* model = cupsGetOption("printer-make-and-model", d.num_options, d.options);
        p.driverName = model ? model : "";
        p.isDefault = d.is_default != 0;
        list.push_back(std::move(p));
    }
    cupsFreeDests(n, dests);
    return list;
}

std::vector<PrinterInfo> InstalledPrinters(const dev::DeviceMap& map) { return WithMappedPrinters(InstalledPrinters(), map); }

std::vector<PrinterInfo> WithMappedPrinters(std::vector<PrinterInfo> queues, const dev::DeviceMap& map) {
    for (const dev::PrinterEntry& e : map.Printers()) {
        if (e.queue.empty()) continue;
        for (PrinterInfo& q : queues) {
            if (q.QueueName() != e.queue) continue;
            // Keeps the CUPS name before deviceName changes: queue "lp1" renamed "Kitchen" still
            // answers "lp1" from QueueName(), so jobs reach it and a later entry for "lp1" matches
            // again and wins.
            q.queue = e.queue;
            q.deviceName = e.deviceName;
            q.receipt = e.receipt;
            q.options = e.options;
        }
    }
    // A second pass, so that port printers are never matched as queues; their isDefault stays
    // false.
    for (const dev::PrinterEntry& e : map.Printers()) {
        if (e.deviceFile.empty()) continue;
        PrinterInfo p;
        p.deviceName = e.deviceName;
        p.port = e.port;
        p.deviceFile = e.deviceFile;
        p.options = e.options;
        queues.push_back(std::move(p));
    }
    return queues;
}

PrinterInfo PdfFilePrinter(const std::string& path, bool replace) {
    PrinterInfo p;
    p.deviceName = kPdfFileDevice;
    p.port = path;
    p.driverName = "PDF";
    p.outputFile = path;
    p.replaceOutputFile = replace;
    return p;
}

PrinterInfo GonePrinter(const std::string& name, const std::string& port) {
    PrinterInfo p;
    p.deviceName = name;
    p.port = port;
    // With driverName left empty, this record is neither a raw queue nor a page printer.
    p.queue = name;
    return p;
}

bool IsRawQueue(const PrinterInfo& info) {
    // CUPS names the model of a queue without a driver so.
    return info.deviceFile.empty() && info.outputFile.empty() && info.driverName == "Local Raw Printer";
}

bool UsesReceiptDriver(const PrinterInfo& info) {
    // An output file outranks even the receipt flag.
    if (!info.outputFile.empty()) return false;
    return !info.deviceFile.empty() || info.receipt || IsRawQueue(info);
}

bool IsPagePrinter(const PrinterInfo& info) {
    return info.outputFile.empty() && !info.driverName.empty() && !UsesReceiptDriver(info);
}

std::optional<PrinterInfo> DefaultPrinter(const std::vector<PrinterInfo>& printers) {
    for (const auto& p : printers)
        if (p.isDefault) return p;
    return std::nullopt;
}

}  // namespace prn
