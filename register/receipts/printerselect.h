// Choosing the receipt printer among the installed ones.
#pragma once

#include <string>

#include "platform/print/printer.h"
#include "register/core/state.h"

// Makes the installed printer whose device name and port are StationSettings.PrinterDevice and
// StationSettings.PrinterPort the printer object's current printer; the device "Print to File (PDF)"
// makes the file named by the port the printer (prn::PdfFilePrinter, no file ever replaced). When none matches, the current
// printer stays, without a message, unless it is a PDF file: the default printer (or none) is current again. An error while the list is searched shows "Printer Changed",
// adopts the current printer's name and port into StationSettings (memory only) and searches once more.
// The printer object is handed the receipt printer's commands (ReceiptCommandSet) first.
void SelectPrinter(RegisterState& st, prn::Printer& printer);

// The station's receipt printer as the windows name it: StationSettings.PrinterDevice alone when it ends
// in "ected" ("Printer Not Selected"), otherwise the device, " on " and StationSettings.PrinterPort (of a
// PDF file its name without its folder); "Printer Not Selected" when no device is named.
std::string CurrentPrinterText(const RegisterState& st);
