// The tape receipt: its lines composed once from the transaction in memory (the heading, the lines, the
// totals, the tenders, the notes and the footers) and handed, one at a time, to a sink: the last-receipt
// file for File40 (which then files it in the receipt store), or the receipt printer for Print40.
//
// Items stand at columns counted from 1; an item whose column the line has passed starts a new line at
// that column. Amounts stand in fields of 9 or 10 characters, filled from the right. An amount wider than
// its field keeps every digit: it extends left over blanks only; where the line already holds text there,
// it follows that text directly and extends right, and an item whose column it passes follows it directly
// on the same line.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "register/core/state.h"
#include "register/receipts/devices.h"
#include "register/receipts/receiptstore.h"

// One composed line: its items at the columns where they start (counted from 1), as a printer places
// them; an item that follows a widened amount directly is part of the item before it.
struct ReceiptLine {
    struct Item {
        int column = 1;
        std::string text;
    };
    std::vector<Item> items;
    // The line counts toward the document breaks of the text-only printer drivers: the lines of the
    // items, the tenders, the savings summary, the signature and rental blocks, the statement file and
    // the footer (not their closing blank lines).
    bool counted = false;

    // The laser page's marks (Print80 reads them; the file ignores them).
    bool pageCheck = false;   // a page check follows the line
    bool columnHead = false;  // the line belongs to the column-head block, which each new page repeats
    bool rule = false;        // a rule of that block: drawn as a line when cell 102 is on
    bool itemsDone = false;   // the first line after the items (a new page then gets no column heads)

    // The items padded with blanks to their columns, as the last-receipt file holds the line.
    std::string Text() const;
};

// The differences between the printed tape receipt (Print40) and its filed text (File40), as options of
// the one composer.
struct TapeLayout {
    // Section 1 written as text: a blank line, the captions 1 to 4 centred (an empty one as a blank
    // line), a blank line. Off: the printer's own heading (PrintLogo) stands in its place.
    bool textHeading = true;
    // The 46-column line (cell 150 with driver row 2 and cell 154) needs cell 151 on too.
    bool wideLineNeedsStandardHeading = true;
    // A pending OpenTransactionReceipt is consumed and the receipt is an open transaction's (kind 5).
    bool openTransactions = true;
    // With driver row 4 the blank line after the date and time line holds two blanks.
    bool starSp212DateBlank = false;
    const char* serialLabel = "Serial Number: ";  // at column 2
    const char* layawayNote = "** Item placed on layaway **";  // at column 4
    // The signature block has a blank line between its two rules.
    bool blankBetweenRules = true;
    // Captions 8 and 9 are centred on the line width 40 + w (else on 42).
    bool footerOnLineWidth = false;

    // The laser receipt and invoice (File80, Print80): 80 columns on sheets, the laser cells in place of
    // the tape's; the heading on 80 (an empty caption made " " in memory) and four blank lines, the
    // invoice marker and lines, the customer and transaction block in two columns, the column heads
    // between rules, the item lines on 80 and the totals at column 68; every blank line " ".
    bool laser = false;
};

inline constexpr TapeLayout kFiledTape{};
inline constexpr TapeLayout kPrintedTape{.textHeading = false,
                                         .wideLineNeedsStandardHeading = false,
                                         .openTransactions = false,
                                         .starSp212DateBlank = true,
                                         .serialLabel = "Serial No. ",
                                         .layawayNote = "**Item placed on layaway**",
                                         .blankBetweenRules = false,
                                         .footerOnLineWidth = true};
inline constexpr TapeLayout kFiledLaser{.laser = true};
// Print80's lines: PrintHeading prints the heading in their place; the lines from the first item line on
// carry their page checks.
inline constexpr TapeLayout kPrintedLaser{.textHeading = false, .openTransactions = false, .laser = true};

// Where the composed lines go, one finished line at a time.
class ReceiptSink {
public:
    virtual ~ReceiptSink() = default;
    virtual void Line(const ReceiptLine& line) = 0;
    // Runs one file statement of the composition (the statement file's) under the procedure's rule for
    // a file in use.
    virtual void Statement(const std::function<void()>& statement) = 0;
    // The column heads are done (where the format has none, the blank line after the date and time).
    virtual void ColumnHeadsDone() = 0;
};

// Composes the tape receipt of the transaction in memory into `sink` in `layout`: sets ReceiptKind (the
// filed layout consumes OpenTransactionReceipt), upper-cases the names of the taxes in use, and creates
// the statement file when it is missing. Errors pass to the caller.
void ComposeTapeReceipt(RegisterState& st, ReceiptSink& sink, const TapeLayout& layout = kFiledTape);

// Composes the tape receipt into the last-receipt file and files it (putreceipt40); DialogResult := 0
// after the filing. A file in use is retried, then asked about ("  (Sub: File40)"); any other failure
// is shown (" in file40. (ERROR: ") and ends the composition unfiled, DialogResult unchanged.
void File40(RegisterState& st, StationDevices& devices);

// Prints the tape receipt on the station's receipt printer, ReceiptCopies times (at least once; the
// cashier may stop at "Print Another Receipt?" between copies when cell 63 is on): per copy the heading
// font, a blank line (not with driver row 2), PrintLogo, a blank line, the lines in the printed layout,
// cell 60's advance lines, the document's end and CutPaper. Drivers 0 and 3 end the document after every
// 11th (51st) counted line, and driver 3 after the column heads too. Sets ReceiptKind (1 or 4) and
// leaves DialogResult 0, or 1 after a failure, which it does not show: the job being printed is aborted
// and nothing more is printed. A statement file in use is retried, then asked about ("  (Sub: Print40)").
void Print40(RegisterState& st, StationDevices& devices);


// Composes the receipt in `layout` into the last-receipt file and files it in `group` (putreceipt);
// DialogResult := 0 after the filing. A file in use is retried, then asked about ("  (Sub: " + `name`
// + ")"); any other failure is shown (" in " + lower-case `name` + ". (ERROR: ") and ends the
// composition unfiled, DialogResult unchanged.
void FileReceipt(RegisterState& st, const TapeLayout& layout, ReceiptGroup group, const std::string& name);

// Prints a line on the printer object: each item at its column of the current font.
void PrintReceiptLine(prn::Printer& p, const ReceiptLine& line);

// A recording time in the medium time format ("10:30 AM"); a text that is no time stays as it is.
std::string ReceiptMediumTime(const std::string& recordTime);
