// The tape receipt: its lines composed once from the transaction in memory (the heading, the lines, the
// totals, the tenders, the notes and the footers) and handed, one at a time, to a sink: the last-receipt
// file for File40 (which then files it in the receipt store).
//
// Items stand at columns counted from 1; an item whose column the line has passed starts a new line at
// that column. Amounts stand in fields of 9 or 10 characters, filled from the right. An amount wider than
// its field keeps every digit: it extends left over blanks only; where the line already holds text there,
// it follows that text directly and extends right, and an item whose column it passes follows it directly
// on the same line.
#pragma once

#include <functional>
#include <string>

#include "register/core/state.h"
#include "register/receipts/devices.h"

// Where the composed lines go, one finished line at a time (without its line end).
class ReceiptSink {
public:
    virtual ~ReceiptSink() = default;
    virtual void Line(const std::string& text) = 0;
    // Runs one file statement of the composition (the statement file's) under the procedure's rule for
    // a file in use.
    virtual void Statement(const std::function<void()>& statement) = 0;
};

// Composes the tape receipt of the transaction in memory into `sink`: sets ReceiptKind (and consumes
// OpenTransactionReceipt), upper-cases the names of the taxes in use, and creates the statement file
// when it is missing. Errors pass to the caller.
void ComposeTapeReceipt(RegisterState& st, ReceiptSink& sink);

// Composes the tape receipt into the last-receipt file and files it (putreceipt40); DialogResult := 0
// after the filing. A file in use is retried, then asked about ("  (Sub: File40)"); any other failure
// is shown (" in file40. (ERROR: ") and ends the composition unfiled, DialogResult unchanged.
void File40(RegisterState& st, StationDevices& devices);
