// The sales report window's procedures (`ReportForm`): loading the shown column of the sales table, the
// tax flags, and the five screen reports drawn from SalesColumnTotals into lines of fixed-pitch text
// (ui::TextLines) that the window shows. No widget here: tests read the lines back.
//
//   office::ReportView v;
//   if (office::LoadReportWindow(st)) office::DrawReport(st, office::ReportKind::Tax, v);
//
// Every report: Label1's title ends with the period name; two lines holding one blank; the red heading
// "DAY", "MONTH", "YEAR" at columns 40, 53, 69; a line holding one blank; then its lines, labels at column
// 3 and amounts right-aligned in 10-character fields from columns 34, 49 and 65. An amount wider than its
// field keeps every digit and grows to the left; a label that reaches a field's column puts the amounts
// on the next line, at their columns.
#pragma once

#include <cstdint>
#include <string>

#include "office/core/state.h"
#include "platform/ui/textlines.h"

namespace office {

// The requests of FormArgs.ModeWord2 and the values of ReportForm.ReportType.
namespace ReportKind {
inline constexpr int16_t Sales = 0;
inline constexpr int16_t Tax = 1;
inline constexpr int16_t Tenders = 2;
inline constexpr int16_t Misc = 3;
inline constexpr int16_t Journal = 4;
inline constexpr int16_t SalesAndMaster = 5;  // the sales report, then the master sales report printed
}  // namespace ReportKind

// FormArgs.ModeWord's mark that the window is to close at its first activation.
inline constexpr int16_t kCloseAtActivation = 12;

// What the window shows of a report: Label1's text, whether Label2's note shows, the drawing.
struct ReportView {
    std::string title;
    bool note = false;
    ui::TextLines lines;
};

// "Current Month" for the column "Current", else the column's own name.
std::string PeriodName(const std::string& column);

// The window's load: the column "Current" loaded and the tax flags read. The sales table is let go
// before tax.tvy is checked (its boxes never wait while the table is kept from the registers). False
// (FormArgs.ModeWord = 12) when the table could not be opened or the column not loaded: the window
// closes at its activation, after the failure's box.
bool LoadReportWindow(OfficeState& st);

// The column FormArgs.SalesColumn loaded into SalesColumnTotals 0 to 117: the sales table opened
// (OpenAll mode 0), read, and let go. A failed read lets the table go first and then shows its box.
// False (FormArgs.ModeWord = 12 after a failed open) when nothing was loaded.
bool LoadShownColumn(OfficeState& st);

// Month menu item `index` (0 "Current", 1 to 12 "January" to "December"): FormArgs.SalesColumn set and
// the column loaded. False when it could not be loaded (the window keeps what it shows).
bool ChooseMonth(OfficeState& st, int index);

// TaxTable.On1 to On3 from items 16 to 18 of tax.tvy; a file that cannot be read through gives every
// tax off.
void gettaxflags(OfficeState& st);

// The reports, each into a cleared view.
void salesreport(OfficeState& st, ReportView& v);
void taxrpt(OfficeState& st, ReportView& v);
void tenderaccounts(OfficeState& st, ReportView& v);
void miscinfo(OfficeState& st, ReportView& v);
void journalentry(OfficeState& st, ReportView& v);
// The report of `kind` (5: the sales report).
void DrawReport(OfficeState& st, int16_t kind, ReportView& v);

// The text of a failed print's box, titled "Printing Error": "Error ", the number, ".  ", the text.
std::string PrintingErrorText(int number, const std::string& description);
inline constexpr const char* kPrintingErrorTitle = "Printing Error";

}  // namespace office
