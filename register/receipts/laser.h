// The laser receipt and invoice on sheets: File80 files the text of the one receipt composer in its
// laser layout (kFiledLaser), Print80 prints its twin (kPrintedLaser) page by page under PrintHeading.
//
//   File80(st, devices);   // composed, to be filed with the transaction (FileComposedReceipt)
//   Print80(st, devices);  // DialogResult 0, or 1 after a failure (the copy's job aborted)
#pragma once

#include "register/core/state.h"
#include "register/receipts/devices.h"

// Composes the laser receipt or invoice (cell 125 on and no change due) into the last-receipt file and
// leaves it to be filed with the transaction (FileComposedReceipt); DialogResult := 0 after. Empty heading
// captions 1 to 4 become " " in memory. A file in use is retried, then asked about ("  (Sub: File80)"); any other failure is shown
// (" in file80. (ERROR: ") and ends the composition unfiled, DialogResult unchanged.
void File80(RegisterState& st, StationDevices& devices);

// The laser page heading, at the current print position: the logo (cell 126, the laser picture) at
// (0, 0), then the captions 1 to 4 (an empty one made " " in memory), in proportional fonts (cell 101: a
// blank line, caption 1 at 16 points bold, the others at 12, each centred on the printable width) or in
// the receipt font centred on 80 columns. Returns with the receipt font, not bold. A failing logo is
// passed over; a failing proportional heading clears cell 101 in memory and prints the standard heading;
// a failing standard heading is printed once more, then the error passes to the caller. A printer failure
// on a page after the first passes to the caller at once: it aborted the job with the pages before.
void PrintHeading(RegisterState& st, StationDevices& devices);

// Prints the laser receipt on the station's printer, one document per copy (cell 115; 0 and 1 print one;
// with cell 116 "Print Another Receipt?" between copies, No ending normally): PrintHeading, the lines of
// File80 after its heading, a new page whenever less than two line heights ("TH") of room are left after
// a line, each later page with the heading, three blank lines, the page line, the date line and the
// column heads (only a rule and a blank line once the items are done). Sets ReceiptKind (1 or 4) and
// leaves DialogResult 0 (not reset at the start), or 1 after a failure, which it does not show: the
// copy's job is aborted and nothing more is printed. A statement file in use is retried, then asked
// about ("  (Sub: Print80)").
void Print80(RegisterState& st, StationDevices& devices);
