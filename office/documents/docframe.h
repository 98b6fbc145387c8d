// The document frame: what the back office's document windows (statements, and later purchase orders and
// consignment settlements) share. A frame shows one subject's document at a time: the heading block of
// its `info` code, the top boxes, and the body as plain text lines; Print puts the same document on the
// printer at fixed places in twips, one print job per document.
//
//   class StatementDocument : public office::DocumentFrame { ... the statement's rows, lines, totals ... };
//   StatementDocument doc(st, screen, printer);
//   doc.NextCode = firstCode;
//   doc.showfirst();                  // the preview of NextCode; NextCode moves on to the following subject
//   doc.Command1_Click(1);            // Next: the following subject, or "Bottom of File"
//   doc.Command1_Click(0);            // Print: top block, column heads, body, totals, EndDoc
//
// The frame reads the subject's rows, its subject record and its heading block with bound values (a
// code holding "'" or "|" is found as it is) and then writes them out; the database is never held while
// a box waits. A record lock met while reading (3186, 3197, 3260: the layer has already waited its
// bound) gives the Retry/Cancel box at once with the error text and "  (SumAR)"; any other error beeps
// and shows the text, a line feed and "In Sub SumAR.  ERROR: " with its number. A printer that fails
// shows "Printing Error" and the job is aborted, never delivered half-printed.
//
// The window reaches the frame through its handlers and the frame reaches the window only through
// DocumentScreen, which tests fake.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "office/core/state.h"
#include "platform/db/dao.h"
#include "platform/print/printer.h"
#include "platform/runtime/money.h"

namespace office {

// What the frame asks of its window.
class DocumentScreen {
public:
    virtual ~DocumentScreen() = default;
    // The body preview's whole plain text (Courier New 8.5).
    virtual void SetPreview(const std::string& text) = 0;
    // The top boxes Text2(0) to Text2(16): heading lines 1 to 10, number, date, subject code, address.
    virtual std::string BoxText(int index) const = 0;
    virtual void SetBoxText(int index, const std::string& text) = 0;
    // Label6: the heading code in use.
    virtual void SetHeadingLabel(const std::string& code) = 0;
    // Command1(0) to Command1(2) (Print, Next, Previous) and Command1(3) (Exit).
    virtual void SetButtonsEnabled(bool printNextPrevious, bool exit) = 0;
    virtual void LetEventsRun() = 0;
    virtual void CloseWindow() = 0;
    // The copies frame of a batch run and its box.
    virtual void ShowCopiesFrame(bool shown) = 0;
    virtual std::string CopiesText() const = 0;
    virtual void SetCopiesText(const std::string& text) = 0;
};

// Index of the top boxes.
inline constexpr int kHeadingBox = 0;   // 0 to 9: heading lines 1 to 10
inline constexpr int kNumberBox = 10;
inline constexpr int kDateBox = 11;
inline constexpr int kSubjectBox = 12;
inline constexpr int kAddressBox = 13;  // 13 to 16: address lines 1 to 4

// The frame's print font styles 0 to 7 (any other number: the printer's default font).
void SetDocumentFont(prn::Printer& printer, int style);

// An amount in Station.MoneyFormat, right-aligned in 10 characters; a wider text keeps all its digits.
std::string MoneyText(const OfficeState& st, Money amount);
// A text cut to `width` characters and padded with blanks on the right (left-aligned) or left.
std::string LeftField(std::string_view text, size_t width);
std::string RightField(std::string_view text, size_t width);

// Prints `text` at print column `column` (1-based, the current font's average character width) on the
// current line, leaving the position after it.
void PrintAt(prn::Printer& printer, int column, std::string_view text);
// One line of column heads in the current font made bold and underlined, each head at its print column;
// bold and underline are off again after it.
struct ColumnHead {
    int column;
    const char* text;
};
void PrintHeadLine(prn::Printer& printer, std::initializer_list<ColumnHead> heads);
// Prints `text` at (x, y) in twips as a line of its own.
void PrintAtTwips(prn::Printer& printer, double x, double y, std::string_view text);

// Address lines closed up in one pass from the first to the last: an empty line takes the one below it
// (so of two neighbouring empty lines one gap stays).
void CloseUpOnePass(std::string* lines, size_t count);

// Station.QuantityFormat from settings cell 3 (the quantity decimals), as the office sets it at start-up.
void SetQuantityFormat(OfficeState& st);

// The heading block `code` of info.mdb's `info` table into the top boxes 0 to 9 (empty for none).
void LoadHeading(db::Database& info, const std::string& code, DocumentScreen& screen);

// The "Printing Error" box of a failed print: "Error ", the number, ".  " and the error's text.
void ShowPrintingError(const OfficeState& st, int number, const std::string& description);

// The print course of one document: the top block, the column heads, PrintMode 1 and style 5, the body,
// PrintMode 0 and EndDoc. A body that could not be read (false) ends the job unprinted; a printer that
// fails shows "Printing Error", aborts the job and runs `afterFailure`. True when the job was delivered.
bool PrintOneJob(const OfficeState& st, prn::Printer& printer, int16_t& printMode, const std::function<void()>& top,
                 const std::function<void()>& heads, const std::function<bool()>& body,
                 const std::function<void()>& afterFailure);

// Where a frame's documents come from.
struct DocumentSource {
    std::string database;      // the file in the data folder holding rows and subjects ("customer.mdb")
    std::string rowTable;      // the body rows ("receive")
    std::string subjectField;  // the subject code of a row and of a subject ("Customer Code")
    std::string rowOrder;      // the field ordering the rows within a subject ("Transaction Date")
    std::string subjectTable;  // the subjects ("customer")
    std::string nothingText;   // the preview of a subject without rows
    std::string emptyText;     // the box when the row table has no rows at all, and its title
    std::string emptyTitle;
};

class DocumentFrame {
public:
    DocumentFrame(OfficeState& st, DocumentScreen& screen, prn::Printer& printer);
    virtual ~DocumentFrame();
    DocumentFrame(const DocumentFrame&) = delete;
    DocumentFrame& operator=(const DocumentFrame&) = delete;

    // The frame's state.
    int16_t PrintMode = 0;   // 1 while Print runs
    std::string NextCode;    // the subject shown next; "EOF" after the last
    std::string ShownCode;   // the subject on screen
    std::string HeadingCode;
    int16_t CopyCount = 0;   // copies of a batch run, 0 while browsing
    int16_t NotFound = 0;    // 1: the last SumAR found no rows for its code and moved NextCode to the first
    // The documents' subjects, from `first` to `last` (codes compared ignoring case); none: every subject.
    std::optional<std::pair<std::string, std::string>> Range;

    void setprintfont(int style) { SetDocumentFont(printer_, style); }
    std::string moneytext(Money amount) const { return MoneyText(st_, amount); }

    // Opens the database of the rows and subjects and info.mdb; false when that failed (shown).
    bool opendocument();
    // The body of NextCode (preview) or ShownCode (print). False when it ended after an error.
    bool SumAR();
    void showfirst();
    void printtop();
    void printcolumnheads();
    void loadheading();

    // Print (0), Next (1), Previous (2), Exit (3).
    void Command1_Click(int index);
    // The copies frame's Print (0) and Cancel (1).
    void Command2_Click(int index);
    // Form_Unload: lets go of the databases.
    void Close();

    // The page capacities of the printed body.
    static constexpr int kFirstPageLines = 42;
    static constexpr int kLaterPageLines = 63;

protected:
    virtual const DocumentSource& Source() const = 0;
    // The rows of one subject are read; ReadRow takes each in order (its line and the running total).
    virtual void ClearRows() = 0;
    virtual void ReadRow(const db::Recordset& row) = 0;
    virtual size_t RowCount() const = 0;
    virtual std::string PreviewLine(size_t row) const = 0;  // ending in CR LF
    virtual void PrintLine(size_t row) = 0;                 // one printed line
    virtual std::string PreviewTotals() const = 0;
    virtual void PrintTotals() = 0;
    // The top boxes of the subject (nullptr: the rows' subject is not in the subject table).
    virtual void FillTop(const db::Recordset* subject, const std::string& code) = 0;
    // The heading code of a subject record.
    virtual std::string HeadingOf(const db::Recordset& subject) const = 0;
    // The top block of the first page and the body's column-head line (a blank line follows the heads).
    virtual void PrintTopBlock() = 0;
    virtual void PrintHeadsLine() = 0;
    // The batch run of the copies frame.
    virtual void printbatch() {}

    // The first subject code with rows (in Range), or nothing.
    std::optional<std::string> FirstCode();
    // The subject after / before `code` with rows, or nothing.
    std::optional<std::string> FollowingCode(const std::string& code, bool after);
    // The print course of one document: top block, heads, body, totals, EndDoc. False when the printer
    // failed (reported, the job aborted).
    bool PrintDocument();

    OfficeState& st_;
    DocumentScreen& screen_;
    prn::Printer& printer_;

private:
    // The SQL condition of Range with its values ("" with no range).
    std::string RangeCondition(std::vector<db::Variant>& values) const;
    // Reads what one SumAR shows or prints; false when it must leave (the box has been shown).
    struct Reading;
    bool Read(const std::string& code, Reading& out);
    void PrintBody();

    db::Database rowsDb_;
    db::Database infoDb_;
    int lineCount_ = 0;
    int pageLimit_ = kFirstPageLines;
};

}  // namespace office
