// Printing a kept text again on the receipt printer: the last receipt (the last-receipt file, in the
// layout of a receipt printer type) and the last charge slip (the slip file that the card window wrote).
//
//   int16_t layout = LastReceiptLayout(st);
//   PrintTempReceipt(st, devices, layout);   // File "&Print Last Receipt", recall choice 3, the receipt window
//   PrintSlip(st, devices);                  // File "Print &Last Charge Slip"
#pragma once

#include <cstdint>
#include <string>

#include "register/core/state.h"
#include "register/receipts/devices.h"

// The receipt printer types (settings cell 100, and a receipt's own layout).
namespace ReceiptPrinterType {
inline constexpr int16_t Tape = 0;
inline constexpr int16_t Tractor = 1;
inline constexpr int16_t Page = 2;
}  // namespace ReceiptPrinterType

// The layout in which the last-receipt file was written (RegisterState::LastReceiptLayout); before one was
// written this run, the layout kept beside the file (Temprcpt.lay, one digit: a receipt printed before the
// register last started keeps its layout), else the station's receipt printer type (cell 100).
int16_t LastReceiptLayout(const RegisterState& st);
// Notes that the last-receipt file is being written in `layout`: for this run and beside the file. A layout
// that cannot be kept is removed, so that a later run falls back on cell 100 rather than an older layout,
// and a box says so, naming the file.
void KeepLastReceiptLayout(RegisterState& st, int16_t layout);

// Prints the last-receipt file (Temprcpt.tvy) in `layout` (ReceiptPrinterType):
//   0 tape: the file's first line dropped, its next four the heading (a missing one repeats the last line
//     read) under PrintLogo, the rest line by line (drivers 0 and 3 end the document every 20 or 50
//     lines, except into a PDF file, which takes it whole), cell 60's advance lines, the document's end
//     and CutPaper;
//   1 tractor-fed: the lines, the document ended every 20 lines (not into a PDF file), cell 77's advance
//     lines and, with cell 78 above 1, the box "Remove receipt then press ENTER to reverse paper." and
//     ReversePaper;
//   2 page: the file's first four lines the heading (PrintHeading), the rest with a new page whenever
//     less than two line heights are left, each later page under its heading and a " Page:" line;
//   any other value prints nothing.
// The heading lines of Settings.Captions (1 to 4) are the register's own again on every way out, and the
// pointer the register's. A failure ends the printing and throws the document being printed away; then a
// box says "The last receipt was not printed." and why (a missing file: "No receipt has been kept on this
// station yet.").
void PrintTempReceipt(RegisterState& st, StationDevices& devices, int16_t& layout);
// The same without the box, for a caller that first takes its "Printing...." notice away: why the receipt
// was not printed, "" when it was (then ShowNotPrinted(st, kLastReceipt, reason)).
std::string PrintTempReceiptQuietly(RegisterState& st, StationDevices& devices, int16_t& layout);

// Prints the last charge slip (Tempslip.tvy) as the file holds it, an empty line as one blank: on the
// printer of ChargeSettings.SlipPrinter and SlipPort (the first installed one matching both; none, or
// "Default to Receipt Printer", leaves it on the receipt printer), drivers 0 and 3 ending the document
// every 20 or 50 lines, then cell 60's advance lines, the document's end and CutPaper. A file that cannot
// be opened prints nothing; a read failure ends the lines there and the slip is finished as usual; a
// printing failure throws the slip's document away and prints and cuts nothing more. Every way out
// selects the receipt printer again (SelectPrinter) and puts the default pointer back; then a slip that was
// not printed is told: "The last charge slip was not printed." and why.
void PrintSlip(RegisterState& st, StationDevices& devices);
std::string PrintSlipQuietly(RegisterState& st, StationDevices& devices);

// What the two reprints name in their box.
inline constexpr const char* kLastReceipt = "The last receipt";
inline constexpr const char* kLastSlip = "The last charge slip";
// The box of a reprint that was not printed: `what` " was not printed." and the reason; nothing when the
// reason is "".
void ShowNotPrinted(const RegisterState& st, const std::string& what, const std::string& reason);
