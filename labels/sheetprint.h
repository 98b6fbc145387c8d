// Printing one sheet of 30 or 80 bar-code labels on the program's printer, for both routes: the editors'
// Print Labels (the editor's page) and automatic printing (the prepared slots). Each sheet is one
// document of one page: the bars drawn by the bar-code control at the sheet's positions in twips, the
// top line above them, the readable text (and on 80-up sheets the price) below them, every position
// shifted by the printer offsets.
//
//   labels::Barcod control;                      // the hidden control; its number 11 set by activation
//   SheetResult r = labels::PrintSheet(st, printer, control, page.Labels, Sheet::Up80,
//                                      PrintRoute::Editor, page.PriceMask);
//
// A sheet whose codes are all empty shows "There are no labels identified to print." and prints nothing.
// A printer that fails aborts the job (never left open to be glued onto the next sheet), then:
//   - the editor route shows the error titled "Print Error" (exclamation, OK) and gives Failed; the
//     labels stay as they are;
//   - the automatic route asks Retry or Cancel under the same title: Retry prints the whole sheet again
//     as a new job, Cancel gives Failed.
// The error's text is the run time's message, " in Print80labels. (ERROR: " (" in Print30labels. (ERROR: "),
// the number with its leading blank and ")".
#pragma once

#include <string>
#include <vector>

#include "labels/barcode.h"
#include "labels/labelpage.h"
#include "labels/state.h"
#include "platform/print/printer.h"

namespace labels {

enum class PrintRoute { Editor, Automatic };
enum class SheetResult { Printed, Blank, Failed };

inline constexpr const char* kBlankPageText = "There are no labels identified to print.";
inline constexpr const char* kBlankPageTitle = "Blank Label Page";
inline constexpr const char* kPrintErrorTitle = "Print Error";

// Prints `labels` (30 or 80 of them) as one sheet. The automatic route, and the editor route on 30-up
// sheets, cut a top line longer than 47 characters to its first 47 in `labels`. The printer's font size
// is the same after the sheet as before it (set back as a whole number of points).
SheetResult PrintSheet(LabelState& st, prn::Printer& printer, Barcod& control, std::vector<PageLabel>& labels,
                       Sheet sheet, PrintRoute route, const std::string& priceFormat);

// The print error's text for a sheet: description, " in Print80labels. (ERROR: ", " 482", ")".
std::string PrintErrorText(Sheet sheet, const std::string& description, int number);

}  // namespace labels
