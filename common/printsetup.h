// Print Setup on a program's printer object: the print dialog opens on the current printer (or the PDF
// file being printed into), and the printer or the PDF file chosen there becomes the current one, for
// every job printed after it.
//
//   try {
//       suite::PrintSetup(printer);
//   } catch (const rt::RuntimeError&) {
//       // Cancelled, or the printer could not be reached: the current printer stays.
//   }
#pragma once

#include "platform/print/printer.h"
#include "platform/ui/prompts.h"

namespace suite {

// Shows Print Setup (ui::Prompts().ShowPrinter) on `current`, its printer name and output file taken
// from the printer object, and makes the choice current: "Print to File (PDF)" the file
// (prn::PdfFilePrinter), else the installed printer of that name. Gives the choice (copies and
// orientation are the caller's to use). Cancel throws 32755 as ShowPrinter does; a printer whose back
// end cannot be made throws its error, and the current printer stays.
ui::PrinterChoice PrintSetup(prn::Printer& printer, ui::PrinterChoice current = {});

}  // namespace suite
