// The tractor-fed receipt: the composer's 80-column layout (kFiledTractor, kPrintedTractor) on continuous
// forms. The lines are counted against the form chosen in cell 79: the heading's lines directly, every
// body line (from the first item line on) by the line step, which writes two blank lines over the
// perforation when cell 98 asks for them; after the footer a closing blank line and the fill to the
// form's end (on continuous paper cell 77's advance lines). The filed text and the printed receipt hold
// the same form lines; printing adds its job ends and copies.
//
//   File55(st, devices);   // composed, to be filed with the transaction (FileComposedReceipt)
//   Print55(st, devices);  // ReceiptCopies copies; DialogResult 0, or 1 after a failure
#pragma once

#include "register/core/state.h"
#include "register/receipts/devices.h"

// The line counter of the tractor forms for one receipt (or one printed copy).
class TractorForm {
public:
    // The paper kind (cell 79: 0 letter, 1 half sheet, 2 special, 3 continuous) and whether two blank
    // lines are written over each perforation (cell 98).
    TractorForm(int paper, bool skipPerforation) : paper_(paper), skip_(skipPerforation) {}

    // A heading line: counted directly, with no test (the opening line takes the counter to 0).
    void HeadingLine() { ++counter_; }
    // The line step after a body line: true when the two perforation lines follow now.
    bool Step();
    // The number of fill lines at the end of the receipt: the form's length less the counter (none
    // when equal), or `advance` on continuous paper.
    int FillLines(int advance) const;
    // The last line step passed a perforation (with the skip on): the receipt ends there.
    bool AtPerforation() const { return skip_ && counter_ == 0; }
    int counter() const { return counter_; }

private:
    int formLength() const;
    int paper_;
    bool skip_;
    int counter_ = -1;
};

// Composes the tractor-fed receipt into the last-receipt file (its form lines included) and leaves it to
// be filed with the transaction (FileComposedReceipt); DialogResult := 0 after. Consumes
// OpenTransactionReceipt (ReceiptKind 5); on continuous paper turns cell 98 off in memory. A file in use is
// retried, then asked about ("  (Sub: File55)"); any other failure is shown (" in file55. (ERROR: ") and
// ends it unfiled.
void File55(RegisterState& st, StationDevices& devices);

// Prints the tractor-fed receipt on the station's receipt printer, ReceiptCopies times (at least once;
// with cell 89 on the cashier may stop at "Print Another Receipt?"). Each copy is filled to its form's
// end; the printer's job ends after every 11th line step or fill line and at the end of each copy; on
// form paper cell 77's advance lines follow the last copy as a job of their own. Sets ReceiptKind (1 or
// 4) and, on continuous paper, cell 98 to 0 in memory; leaves DialogResult 0, or 1 after a failure,
// which it does not show: the job under way is aborted and nothing more is printed. A statement file in
// use is retried, then asked about ("  (Sub: Print55)").
void Print55(RegisterState& st, StationDevices& devices);
