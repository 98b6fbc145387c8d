#include "platform/print/printers.h"

#include <cups/cups.h>

namespace prn {

std::vector<PrinterInfo> InstalledPrinters() {
    std::vector<PrinterInfo> list;
    cups_dest_t* dests = nullptr;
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

std::optional<PrinterInfo> DefaultPrinter(const std::vector<PrinterInfo>& printers) {
    for (const auto& p : printers)
        if (p.isDefault) return p;
    if (!printers.empty()) return printers.front();
    return std::nullopt;
}

}  // namespace prn
