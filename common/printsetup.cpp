/*
 * Opens the print dialog on the printer object's current state and writes the choice back to that
 * object, so later jobs follow it.
 */
#include "common/printsetup.h"

#include "platform/print/printers.h"

namespace suite {

ui::PrinterChoice PrintSetup(prn::Printer& printer, ui::PrinterChoice current) {
    current.outputFile = printer.Current().outputFile;
    current.printerName = current.outputFile.empty() ? printer.DeviceName() : std::string();
    const ui::PrinterChoice chosen = ui::Prompts().ShowPrinter(current);
    if (!chosen.outputFile.empty()) {
        printer.SetCurrent(prn::PdfFilePrinter(chosen.outputFile));
        return chosen;
    }
    // A name that matches no listed printer leaves the current one, yet the choice is still
    // returned.
    for (const prn::PrinterInfo& p : printer.Printers()) {
        if (p.deviceName == chosen.printerName) {
            printer.SetCurrent(p);
            break;
        }
    }
    return chosen;
}

}  // namespace suite
