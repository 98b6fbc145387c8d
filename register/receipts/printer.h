// The receipt printer below the receipt layouts: the font of a receipt, heading or printer command by
// printer model, raw bytes to the printer's queue, the paper cut, the reverse feed after a tractor-fed
// receipt, and the tape receipt's logo and heading lines. Each takes the station's devices (the printer
// object, where raw bytes go, the port map) as PoleDisplay does.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include "register/core/state.h"
#include "register/receipts/devices.h"

// The font kinds of PrinterFont.
namespace PrinterFontKind {
inline constexpr int16_t Receipt = 0;  // Fonts.tvy's font
inline constexpr int16_t Heading = 1;  // "Times New Roman" 12
inline constexpr int16_t Device = 2;   // the model's own font at 10
inline constexpr int16_t Command = 3;  // "control" 10
inline constexpr int16_t Fixed = 4;    // "Courier New" 10
}  // namespace PrinterFontKind

// The rows of the receipt setup's "Printer Driver:" list (settings cell 73).
namespace ReceiptPrinterDriver {
inline constexpr int EpsonTmT88 = 2;  // also the Star TSP rows, with cell 154 = 1
inline constexpr int StarSp212 = 4;
inline constexpr int EpsonTmu200 = 5;
}  // namespace ReceiptPrinterDriver

// Settings cell n, as the printing code reads it.
inline int Cell(const RegisterState& st, int n) { return st.Settings.cell(n); }

// Printer bytes written as the characters that RawPrint and the port writes take: Windows-1252, the
// bytes it leaves unassigned (81, 8D, 8F, 90, 9D) as their C1 code points.
std::string PrinterChars(std::initializer_list<int> codes);

// The receipt printer's commands by the driver row (cell 73 with cell 154): the Star printers' own with
// row 2 and cell 154 on, ESC/POS with rows 2 and 5, plain text with any other row and whenever the
// receipts are tractor-fed (cell 100 = 1).
prn::CommandSet ReceiptCommandSet(const RegisterState& st);

// The printer object of the station; error 482 when the register has none.
prn::Printer& StationPrinter(StationDevices& devices);

// Where the register chooses its receipt printer, or a PDF file in its place.
inline constexpr const char* kSelectPrinterPlace = "File > Select Printer";

// Makes `printer` the station's printer object; its no-printer error (482) says to choose "Print to File
// (PDF)" in File > Select Printer.
void GiveStationPrinter(StationDevices& devices, std::unique_ptr<prn::Printer> printer);

// True while the receipts go into a PDF file in place of the receipt printer. A file takes a receipt whole,
// as one document: the text-only drivers' document breaks (which serve a printer's spooler) print nothing
// and end nothing there; it has no paper to cut or feed back, and no drawer behind it.
bool PrintsIntoFile(const prn::Printer& printer);

// The name of the page printer (prn::IsPagePrinter) that the receipt printer's commands would reach, or ""
// when they reach none: through the printer object or a raw job (the current printer), or, with
// `throughPort`, through the receipt printer's port (StationSettings.PrinterPort) where it leads to a page
// printer's queue. A port the device map sends to a device or a raw queue of its own is the drawer's.
std::string PagePrinterReached(const RegisterState& st, const StationDevices& devices, bool throughPort);

// A printing step failed: DialogResult := 1 for the caller that asks about it, and the reason (the
// error's text) kept in DialogExchange.PrintError unless an earlier failure's is kept already. A caller
// clears PrintError when it sets DialogResult to 0 before printing.
void NotePrintFailure(RegisterState& st, const std::string& reason);

// The printer-error question (or message) `text` followed by the kept reason of the failure, on lines of
// its own, when one is known.
std::string WithPrintFailure(const RegisterState& st, const std::string& text);

// Sets the printer object's font for `kind`. Kind 0 on an "EPSON TM" printer with driver row 2 or 5,
// or on a "Star TSP" printer with driver row 2, becomes kind 2, and `kind` holds 2 afterwards.
// Errors pass to the caller.
void PrinterFont(RegisterState& st, StationDevices& devices, int16_t& kind);

// Sends `text` (one character a byte, 0 to 255, as Windows-1252 characters; the unassigned bytes as
// their C1 code points) unchanged as one raw job "RECEIPT" to the current printer's queue, or writes it
// to the device file of a printer on a port. A printer that cannot take it shows "Printer Error!";
// nothing else is reported.
void RawPrint(RegisterState& st, StationDevices& devices, const std::string& text);

// Writes `text` (characters as RawPrint takes them) to the receipt printer's port
// (StationSettings.PrinterPort) as a file. Errors pass to the caller.
//
// While the station's printer holds a print (prn::OneJob) and is a receipt printer, RawPrint's bytes and a
// port write that leads where its jobs go join that print's one job in place of leaving on their own.
void WritePrinterPort(RegisterState& st, StationDevices& devices, const std::string& text);

// Cuts the paper by settings cell 61 (nothing into a PDF file or on a page printer). A failure shows
// "Paper Cutting Error"; a job it was printing is aborted.
void CutPaper(RegisterState& st, StationDevices& devices);

// After a tractor-fed receipt, feeds the paper back by settings cell 78 (nothing into a PDF file or on a
// page printer). A failure shows "Printer Error"; a job it was printing is aborted.
void ReversePaper(RegisterState& st, StationDevices& devices);

// Prints the tape receipt's logo (only when its picture is loaded) and the heading lines 1 to 4
// centred, then sets the font of the receipt body. Errors pass to the caller.
void PrintLogo(RegisterState& st, StationDevices& devices);

// Loads the two receipt logos under Station.RootPath + "\images\": the laser logo when cell 126 is on
// and the tape logo when cell 152 is on. A picture that is missing or cannot be read clears its cell in
// memory. Runs once a run: later calls do nothing.
void LoadReceiptLogos(RegisterState& st);
