// The tape receipt: its lines composed once from the transaction in memory (the heading, the lines, the
// totals, the tenders, the notes and the footers) and handed, one at a time, to a sink: the last-receipt
// file for File40 (which then files it in the receipt store), or the receipt printer for Print40. The
// tractor-fed receipt (tractor.h) and the laser receipt (laser.h) are the same composer in its two
// 80-column layouts; each layout is a table of its columns, widths and wording (receiptlayout.h).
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

#include "platform/files/filetable.h"
#include "register/core/state.h"
#include "register/receipts/devices.h"
#include "register/receipts/receiptlayout.h"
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
    // the footer (not their closing blank lines). On the tractor-fed receipt: a line of the body (from
    // the first item line to the footer), which takes the form's line step; the heading's lines are
    // counted on the form directly.
    bool counted = false;
    // The laser page's marks (Print80 reads them; the file ignores them).
    bool pageCheck = false;   // a page check follows the line
    bool columnHead = false;  // the line belongs to the column-head block, which each new page repeats
    bool rule = false;        // a rule of that block: drawn as a line when cell 102 is on
    bool itemsDone = false;   // the first line after the items (a new page then gets no column heads)

    // The items padded with blanks to their columns, as the last-receipt file holds the line.
    std::string Text() const;
};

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

// The statement text that the receipts of one transaction end with (the station's file of the letter its
// layout's cell names), read once before anything of the transaction is printed, charged or recorded,
// and held (RegisterState::SaleStatement) until this object goes, for every copy printed and the receipt
// filed. A statement file that is not a plain text file of a statement's length (a FIFO, a device, a
// file grown huge, bytes no text holds) is no statement: Read tells so in a box that names the file and
// returns false, and the transaction is not recorded or stored (its cashier mends the file, or chooses
// another statement or none under Modify Receipt).
class SaleStatement {
public:
    explicit SaleStatement(RegisterState& st) : st_(st) {}
    ~SaleStatement() { st_.SaleStatement = {}; }
    SaleStatement(const SaleStatement&) = delete;
    SaleStatement& operator=(const SaleStatement&) = delete;

    // The statement of the receipt layout `type` (0 tape, 1 tractor-fed, 2 page; any other: none), for a
    // transaction being recorded, or stored (`work`): its box says which was not done.
    enum class Work { Recording, Storing };
    bool Read(int type, Work work = Work::Recording);

private:
    RegisterState& st_;
};

// The longest statement file read: far above any statement a receipt ends with.
inline constexpr int64_t kStatementFileLimit = 64 * 1024;

// A recording time in the medium time format ("10:30 AM"); a text that is no time stays as it is.
std::string ReceiptMediumTime(const std::string& recordTime);

// Prints one composed line: its items at their columns of the printer's current font, the line ended.
void PrintReceiptLine(prn::Printer& printer, const ReceiptLine& line);

// A composition or printing ended by Cancel in the box of a file in use.
struct CompositionCancelled {};

// The way out of a print procedure that failed or was cancelled: a printer failure has aborted its job
// already; any other ending throws the half-printed document away too, so that it is never glued onto
// the next job. DialogResult := 1 and the failure's `reason` kept (NotePrintFailure), no box.
void AbandonPrint(RegisterState& st, StationDevices& devices, const std::string& reason = {});

// The last-receipt file as the sink of a layout's File procedure (File40, File55): every statement under
// the rule for a file in use, asked about as "  (Sub: File40)" (the group's number); Cancel there throws
// CompositionCancelled.
class ReceiptFileSink : public ReceiptSink {
public:
    ReceiptFileSink(RegisterState& st, ReceiptGroup group) : st_(st), group_(group) {}
    void Line(const ReceiptLine& line) override;
    void Statement(const std::function<void()>& statement) override;
    void ColumnHeadsDone() override {}  // a file has no documents to break

    // The frame of the File procedure: the receipt font (mode 0, when the station has a printer), `compose`
    // writing into this sink, the receipt taken as the last-receipt file would hold it and read back (the
    // group's text) and left to be filed (RegisterState::ReceiptToFile) inside the transaction's recording or
    // storing (FileComposedReceipt); DialogResult := 0. The last-receipt file itself is written only once the
    // transaction is recorded or stored (KeepLastReceipt), whole. A failure other
    // than a file in use (the statement file's, which it names) is shown ("The receipt was not filed: …")
    // and ends the composition unfiled, DialogResult unchanged. The laser text (File80) chooses no font:
    // `receiptFont` false.
    void FileReceipt(StationDevices& devices, const std::function<void()>& compose, bool receiptFont = true);

protected:
    RegisterState& st_;

private:
    ReceiptGroup group_;
    std::vector<std::string> lines_;  // the composed lines
};

// Composes the tape receipt for the last-receipt file and leaves it to be filed with the transaction
// (ReceiptFileSink::FileReceipt); DialogResult := 0 after. A file in use is retried, then asked about ("  (Sub: File40)"); any other failure
// is shown ("The receipt was not filed: …") and ends the composition unfiled, DialogResult unchanged.
void File40(RegisterState& st, StationDevices& devices);

// Prints the tape receipt on the station's receipt printer, ReceiptCopies times (at least once; the
// cashier may stop at "Print Another Receipt?" between copies when cell 63 is on): per copy the heading
// font, a blank line (not with driver row 2), PrintLogo, a blank line, the lines in the printed layout,
// cell 60's advance lines, the document's end and CutPaper. Drivers 0 and 3 end the document after every
// 11th (51st) counted line, and driver 3 after the column heads too. Sets ReceiptKind (1 or 4) and
// leaves DialogResult 0, or 1 after a failure, which it does not show: the job being printed is aborted
// and nothing more is printed. A statement file in use is retried, then asked about ("  (Sub: Print40)").
void Print40(RegisterState& st, StationDevices& devices);
