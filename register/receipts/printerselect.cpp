#include "register/receipts/printerselect.h"

#include <filesystem>

#include "platform/print/printers.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"
#include "platform/ui/prompts.h"
#include "register/receipts/printer.h"

namespace {

// True when a printer of the list matched and became the current one.
bool Search(RegisterState& st, prn::Printer& printer) {
    if (st.StationSettings.PrinterDevice == prn::kPdfFileDevice && !st.StationSettings.PrinterPort.empty()) {
        // A PDF file kept in the settings replaces nothing, not even at its first receipt.
        printer.SetCurrent(prn::PdfFilePrinter(st.StationSettings.PrinterPort, false));
        return true;
    }
    for (const prn::PrinterInfo& p : printer.Printers()) {
        if (p.deviceName == st.StationSettings.PrinterDevice && p.port == st.StationSettings.PrinterPort) {
            printer.SetCurrent(p);
            return true;
        }
    }
    // A printer chosen and deleted since stays the choice: its jobs fail naming it, never going to the
    // default printer (a receipt printer, perhaps, taking a page's PDF as text).
    const std::string& device = st.StationSettings.PrinterDevice;
    if (!device.empty() && rt::Right(device, 5) != "ected" && device != prn::kPdfFileDevice) {
        printer.SetCurrent(prn::GonePrinter(device, st.StationSettings.PrinterPort));
        return true;
    }
    // A PDF file is current only while the settings name it: another choice that names no installed
    // printer ("Printer Not Selected") goes back to the printer the register starts with.
    if (!printer.Current().outputFile.empty()) printer.UseDefault();
    return false;
}

}  // namespace

void SelectPrinter(RegisterState& st, prn::Printer& printer) {
    printer.SetCommands(ReceiptCommandSet(st));
    // The second search runs on the current printer's own name and port; should it fail as well, the
    // current printer simply stays (a search that keeps failing must not ask for ever).
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            Search(st, printer);
            return;
        } catch (const std::exception&) {
            if (attempt > 0) return;
            ui::MsgBox("Printer Driver: " + st.StationSettings.PrinterDevice + " on  " + st.StationSettings.PrinterPort +
                           " NOT FOUND!",
                       ui::vbCritical, "Printer Changed");
            st.StationSettings.PrinterDevice = printer.DeviceName();
            st.StationSettings.PrinterPort = printer.Port();
        }
    }
}

std::string CurrentPrinterText(const RegisterState& st) {
    const std::string& device = st.StationSettings.PrinterDevice;
    // A station that never had a printer has none selected.
    if (device.empty()) return "Printer Not Selected";
    if (rt::Right(device, 5) == "ected") return device;
    // A PDF file by its name: its folder is in the printer list.
    if (device == prn::kPdfFileDevice)
        return device + " on " + std::filesystem::path(st.StationSettings.PrinterPort).filename().string();
    return device + " on " + st.StationSettings.PrinterPort;
}
