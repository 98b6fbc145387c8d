// The back office's master sales report (`ReportForm.MasterSR`): the two-page, 80-column summary of the
// column in SalesColumnTotals, composed by suite::msr::Compose in its office form (common/mastersr.h)
// and printed on the office's current printer in the receipt font (FontSettings).
//
// A print that fails (no printer, a printer fault) is aborted, never left open to be glued onto the next
// document, and shows the "Printing Error" box; SalesColumnTotals is left as it was.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "common/mastersr.h"
#include "office/core/state.h"
#include "platform/print/printer.h"

namespace office {

// The composition's options from the office's state: money format, tax flags, user tender names, the
// month column's name for the title (none for "Current": today's long date).
suite::msr::Options OfficeMasterOptions(const OfficeState& st);

// Mode 2 (the only one callers use) prints the report; other modes do nothing.
void MasterSR(OfficeState& st, prn::Printer& printer, int16_t mode);

// Plays composed steps on the printer: texts at their character columns, bold, the receipt font
// (FontSettings.FontName and FontSize) for any font step, new page, end of document. Errors pass to the
// caller with the open document aborted.
void PlaySteps(const OfficeState& st, prn::Printer& printer, const std::vector<suite::msr::Step>& steps);

// Runs one print with the hourglass pointer: a failure aborts the open document and shows the
// "Printing Error" box (exclamation icon). False after a failure.
bool PrintTrapped(prn::Printer& printer, const std::function<void()>& print);

}  // namespace office
