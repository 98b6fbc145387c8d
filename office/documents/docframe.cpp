/*
 * Shows one subject's document as preview text or sends its rows to the printer, while a subclass
 * supplies the tables, lines and totals. SumAR is the shared path: Read loads the subject's rows
 * into the subclass, then PrintMode chooses between building the preview and running PrintBody and
 * PrintTotals. A preview copies NextCode to ShownCode and moves NextCode on, whereas printing
 * repeats ShownCode. The databases must be open before any read, so showfirst calls opendocument
 * ahead of SumAR. PrintOneJob sets PrintMode to 1 around the body and back to 0 afterwards.
 */
#include "office/documents/docframe.h"

#include <cmath>

#include "common/dbretry.h"
#include "common/transaction.h"
#include "office/core/settings.h"
#include "platform/db/sql_text.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/format.h"
#include "platform/runtime/strings.h"
#include "platform/ui/cursor.h"
#include "platform/ui/prompts.h"

namespace office {

void SetDocumentFont(prn::Printer& printer, int style) {
    struct Style {
        const char* face;
        double size;
        bool bold;
    };
    // The position in this table is the style number, so entries must keep their order. The body
    // prints in style 5, Courier New 10, whose equal character widths keep blank-padded fields in
    // line.
    static constexpr Style kStyles[] = {
        {"Arial", 10, false},          {"Arial", 11, true},          {"Courier New", 12, false},
        {"Arial", 16, false},          {"Times New Roman", 11, true}, {"Courier New", 10, false},
        {"Times New Roman", 24, false}, {"Times New Roman", 10, false},
    };
    prn::Font font;  // a new font: never bold, underlined or italic unless the style says so
    if (style >= 0 && style < static_cast<int>(std::size(kStyles))) {
        font.name = kStyles[style].face;
        font.size = kStyles[style].size;
        font.bold = kStyles[style].bold;
    }
    printer.SetFont(font);
}

std::string MoneyText(const OfficeState& st, Money amount) {
    return RightField(rt::Format(amount, st.Station.MoneyFormat), 10);
}

// Unlike RightField this cuts: "ABCDE" in width 3 becomes "ABC", while "AB" in width 4 gets two
// blanks after it.
std::string LeftField(std::string_view text, size_t width) {
    std::string out(text.substr(0, width));
    out.resize(width, ' ');
    return out;
}

std::string RightField(std::string_view text, size_t width) {
    // An amount wider than its field keeps every digit and grows to the left.
    if (text.size() >= width) return std::string(text);
    // "12.50" in width 10 gets five blanks in front, so amounts end at the same column.
    return std::string(width - text.size(), ' ') + std::string(text);
}

// The line stays open after the text, so several calls can fill one line; the caller ends it with
// a plain Print, as PrintHeadLine does.
void PrintAt(prn::Printer& printer, int column, std::string_view text) {
    printer.Tab(column);
    printer.Print(text, prn::PrintEnd::Continue);
}

void PrintHeadLine(prn::Printer& printer, std::initializer_list<ColumnHead> heads) {
    printer.SetFontBold(true);
    printer.SetFontUnderline(true);
    for (const ColumnHead& h : heads) PrintAt(printer, h.column, h.text);
    printer.Print();
    printer.SetFontUnderline(false);
    printer.SetFontBold(false);
}

void PrintAtTwips(prn::Printer& printer, double x, double y, std::string_view text) {
    printer.SetCurrentX(x);
    printer.SetCurrentY(y);
    printer.Print(text);
}

void ShowPrintingError(const OfficeState& st, int number, const std::string& description) {
    (void)st;
    ui::MsgBox("Error " + std::to_string(number) + ".  " + description, ui::vbOKOnly + ui::vbExclamation,
               "Printing Error");
}

// What one SumAR read.
struct DocumentFrame::Reading {
    bool tableEmpty = false;
    bool found = false;
    std::string firstCode;   // !found: the first subject with rows
    std::string following;   // found, preview: the next subject ("EOF" for none)
};

DocumentFrame::DocumentFrame(OfficeState& st, DocumentScreen& screen, prn::Printer& printer)
    : st_(st), screen_(screen), printer_(printer) {}

DocumentFrame::~DocumentFrame() = default;

// Closes what is open first, so it can be called again. If info.mdb fails after the first database
// opened, that one stays open until the next Close.
bool DocumentFrame::opendocument() {
    db::Workspace ws = db::DBEngine::Workspaces(0);
    try {
        Close();
        rowsDb_ = ws.OpenDatabase(st_.Station.DataPath + Source().database);
        infoDb_ = ws.OpenDatabase(st_.Station.DataPath + "info.mdb");
        return true;
    } catch (const rt::RuntimeError& e) {
        ui::SetMousePointer(ui::vbDefault);
        ui::MsgBox(e.description(), ui::vbOKOnly + ui::vbCritical, suite::BoxTitle(st_));
        return false;
    }
}

std::optional<std::string> DocumentFrame::FirstCode() {
    // Table and field names cannot be bound as parameters, so they go through SqlName into the
    // text, while the range limits, both inclusive, are bound.
    const DocumentSource& s = Source();
    db::Recordset rs =
        Range ? rowsDb_.OpenRecordset("SELECT TOP 1 " + db::SqlName(s.subjectField) + " FROM " + db::SqlName(s.rowTable) + " WHERE " + db::SqlName(s.subjectField) +
                                          " >= ? AND " + db::SqlName(s.subjectField) + " <= ? ORDER BY " + db::SqlName(s.subjectField),
                                      {Range->first, Range->second}, db::dbOpenSnapshot)
              : rowsDb_.OpenRecordset("SELECT TOP 1 " + db::SqlName(s.subjectField) + " FROM " + db::SqlName(s.rowTable) + " ORDER BY " + db::SqlName(s.subjectField),
                                      db::dbOpenSnapshot);
    if (rs.Eof()) return std::nullopt;
    // A null code comes back as an empty string, which keeps nullopt for the one case of no row at
    // all.
    return rs.Fields(0).Value().IsNull() ? std::string() : rs.Fields(0).Value().toText();
}

// The strict comparison skips all rows of the current subject, so one row is enough to find its
// neighbour. With row codes A, A, B, C, after A gives B and before C gives B. The descending order
// of the backward query puts the nearest smaller code first.
std::optional<std::string> DocumentFrame::FollowingCode(const std::string& code, bool after) {
    const DocumentSource& s = Source();
    db::Recordset rs;
    if (after) {
        rs = Range ? rowsDb_.OpenRecordset("SELECT TOP 1 " + db::SqlName(s.subjectField) + " FROM " + db::SqlName(s.rowTable) + " WHERE " + db::SqlName(s.subjectField) + " > ? AND " + db::SqlName(s.subjectField) +
                                               " >= ? AND " + db::SqlName(s.subjectField) + " <= ? ORDER BY " + db::SqlName(s.subjectField),
                                           {code, Range->first, Range->second}, db::dbOpenSnapshot)
                   : rowsDb_.OpenRecordset("SELECT TOP 1 " + db::SqlName(s.subjectField) + " FROM " + db::SqlName(s.rowTable) + " WHERE " + db::SqlName(s.subjectField) + " > ? ORDER BY " + db::SqlName(s.subjectField),
                                           {code}, db::dbOpenSnapshot);
    } else {
        rs = Range ? rowsDb_.OpenRecordset("SELECT TOP 1 " + db::SqlName(s.subjectField) + " FROM " + db::SqlName(s.rowTable) + " WHERE " + db::SqlName(s.subjectField) + " < ? AND " + db::SqlName(s.subjectField) +
                                               " >= ? AND " + db::SqlName(s.subjectField) + " <= ? ORDER BY " + db::SqlName(s.subjectField) + " DESC",
                                           {code, Range->first, Range->second}, db::dbOpenSnapshot)
                   : rowsDb_.OpenRecordset("SELECT TOP 1 " + db::SqlName(s.subjectField) + " FROM " + db::SqlName(s.rowTable) + " WHERE " + db::SqlName(s.subjectField) + " < ? ORDER BY " + db::SqlName(s.subjectField) +
                                               " DESC",
                                           {code}, db::dbOpenSnapshot);
    }
    if (rs.Eof()) return std::nullopt;
    return rs.Fields(0).Value().IsNull() ? std::string() : rs.Fields(0).Value().toText();
}

bool DocumentFrame::Read(const std::string& code, Reading& out) {
    suite::DbStepRule rule(st_, OfficeRetryLimits(st_), "  (SumAR)", "In Sub SumAR.  ERROR: ");
    const DocumentSource& s = Source();
    return rule.Step([&] {
        // The step can run again after a Retry, so it starts from an empty result and empty rows;
        // otherwise rows read before the error would be counted twice.
        out = Reading();
        ClearRows();
        const std::optional<std::string> first = FirstCode();
        if (!first) {
            // No rows at all (in a range: none in it).
            if (!Range) {
                out.tableEmpty = true;
                return;
            }
        }
            // The range is tested along with the code, so a code outside Range finds no rows even
            // if the table has some, and is handled as not found.
            db::Recordset rows =
            Range ? rowsDb_.OpenRecordset("SELECT * FROM " + db::SqlName(s.rowTable) + " WHERE " + db::SqlName(s.subjectField) + " = ? AND " + db::SqlName(s.subjectField) +
                                              " >= ? AND " + db::SqlName(s.subjectField) + " <= ? ORDER BY " + db::SqlName(s.rowOrder),
                                          {code, Range->first, Range->second}, db::dbOpenSnapshot)
                  : rowsDb_.OpenRecordset("SELECT * FROM " + db::SqlName(s.rowTable) + " WHERE " + db::SqlName(s.subjectField) +
                                              " = ? ORDER BY " + db::SqlName(s.rowOrder),
                                          {code}, db::dbOpenSnapshot);
        for (; !rows.Eof(); rows.MoveNext()) ReadRow(rows);
        rows.Close();
        // The subclass's count decides, not the recordset. "EOF" is reported when the range holds
        // no subject, which makes Next answer "Bottom of File".
        if (RowCount() == 0) {
            out.firstCode = first.value_or("EOF");
            return;
        }
        out.found = true;
        // Printing needs just the rows. The top boxes, the heading and the following code stay as
        // the preview left them.
        if (PrintMode != 0) return;
        // The top boxes of the subject; a subject the subject table lacks gets an empty address and heading.
        db::Recordset subject = rowsDb_.OpenRecordset(
            "SELECT * FROM " + db::SqlName(s.subjectTable) + " WHERE " + db::SqlName(s.subjectField) + " = ?", {code}, db::dbOpenSnapshot);
        const bool known = !subject.Eof();
        // Set before loadheading, which reads HeadingCode. For a subject missing from the subject
        // table the empty code makes it blank the heading boxes.
        HeadingCode = known ? HeadingOf(subject) : std::string();
        loadheading();
        screen_.SetHeadingLabel(HeadingCode);
        FillTop(known ? &subject : nullptr, code);
        subject.Close();
        out.following = FollowingCode(code, true).value_or("EOF");
    });
}

void DocumentFrame::loadheading() { LoadHeading(infoDb_, HeadingCode, screen_); }

void LoadHeading(db::Database& info, const std::string& code, DocumentScreen& screen) {
    // Blanked before the lookup, so an empty or unknown code does not leave the previous subject's
    // heading on screen.
    for (int i = 0; i < 10; ++i) screen.SetBoxText(kHeadingBox + i, "");
    if (code.empty()) return;
    db::Recordset rs = info.OpenRecordset("SELECT * FROM [info] WHERE [Heading Code] = ?", {code}, db::dbOpenSnapshot);
    if (rs.Eof()) return;
    static const char* const kLines[] = {"Line 1", "Line 2", "Line 3", "Line 4", "Line 5",
                                         "Line 6", "Line 7", "Line8",  "Line 9", "Line 10"};
    for (int i = 0; i < 10; ++i) {
        const db::Variant v = rs(kLines[i]);
        screen.SetBoxText(kHeadingBox + i, v.IsNull() ? std::string() : rt::Trim(v.toText()));
    }
}

void CloseUpOnePass(std::string* lines, size_t count) {
    // Written as i + 1 < count so that a count of 0 does not wrap around. The lines "A", "", "C",
    // "D" become "A", "C", "D", "", but "A", "", "", "D" becomes "A", "", "D", "", because the
    // pass does not go back.
    for (size_t i = 0; i + 1 < count; ++i) {
        if (lines[i].empty()) {
            lines[i] = lines[i + 1];
            lines[i + 1].clear();
        }
    }
}

void SetQuantityFormat(OfficeState& st) {
    switch (st.Settings.cell(3)) {
        case 1: st.Station.QuantityFormat = "########0 "; break;
        case 2: st.Station.QuantityFormat = "########0.0 "; break;
        case 3: st.Station.QuantityFormat = "########0.000 "; break;
        // Any other cell value, 0 included, means two decimals. All four formats end in a blank,
        // which separates the quantity from what follows it.
        default: st.Station.QuantityFormat = "########0.00 "; break;
    }
}

// Returns false only when reading failed. An empty table or a code without rows counts as a
// completed run and returns true, so callers must look at NotFound or the screen to tell them
// apart.
bool DocumentFrame::SumAR() {
    const DocumentSource& s = Source();
    screen_.LetEventsRun();
    screen_.SetButtonsEnabled(false, false);
    if (PrintMode == 0) screen_.SetPreview("");
    ui::SetMousePointer(ui::vbHourglass);
    // Reset on each run, since PrintBody raises the limit to the later-page value and a second
    // print would otherwise start with it.
    pageLimit_ = kFirstPageLines;
    lineCount_ = 0;
    // With subjects A and B, previewing A sets ShownCode to A and NextCode to B. Print then uses A
    // again, and Next shows B and leaves NextCode at "EOF".
    if (PrintMode == 0) ShownCode = NextCode;
    const std::string code = ShownCode;

    Reading r;
    if (!Read(code, r)) {
        // Left after an error: the preview keeps what it had.
        screen_.LetEventsRun();
        screen_.SetButtonsEnabled(true, true);
        ui::SetMousePointer(ui::vbDefault);
        return false;
    }
    if (r.tableEmpty) {
        screen_.SetPreview(s.nothingText);
        // With nothing to step through or print, Exit alone stays enabled.
        screen_.SetButtonsEnabled(false, true);
        ui::SetMousePointer(ui::vbDefault);
        ui::MsgBox(s.emptyText, ui::vbOKOnly + ui::vbCritical, s.emptyTitle);
        return true;
    }
    NotFound = 0;
    if (!r.found) {
        screen_.SetPreview(s.nothingText);
        // Next then leads to the first subject that has rows, instead of stopping at a code that
        // was not found.
        NextCode = r.firstCode;
        NotFound = 1;
    } else if (PrintMode == 0) {
        std::string text;
        for (size_t i = 0; i < RowCount(); ++i) text += PreviewLine(i);
        // The following code was already fetched by Read, so no database access is needed while
        // the text is put together.
        NextCode = r.following;
        text += PreviewTotals();
        screen_.SetPreview(text);
    } else {
        PrintBody();
        PrintTotals();
    }
    // In a batch run the hourglass and the disabled buttons stay as they are between copies; the
    // batch code has to restore them.
    if (CopyCount != 0) return true;
    ui::SetMousePointer(ui::vbDefault);
    // Pending events run while the buttons are still disabled, so that a click made during the
    // read does not start another one.
    screen_.LetEventsRun();
    screen_.SetButtonsEnabled(true, true);
    return true;
}

void DocumentFrame::PrintBody() {
    for (size_t i = 0; i < RowCount(); ++i) {
        PrintLine(i);
        // Counted after printing, so the first break comes after row 42 and the next after row 105
        // (42 + 63). A document of exactly 42 rows also moves to a second page with heads before
        // PrintTotals runs.
        if (++lineCount_ >= pageLimit_) {
            printer_.NewPage();
            lineCount_ = 0;
            pageLimit_ = kLaterPageLines;
            printer_.Print(" ");
            printcolumnheads();
            // The heads come from the subclass and may leave another font set, so the body style
            // is selected again.
            setprintfont(5);
        }
    }
}

void DocumentFrame::showfirst() {
    PrintMode = 0;
    ui::SetMousePointer(ui::vbHourglass);
    // A failed open has already shown its message, so this just leaves Exit usable and does not
    // read.
    if (!opendocument()) {
        screen_.SetButtonsEnabled(false, true);
        return;
    }
    SumAR();
    ui::SetMousePointer(ui::vbDefault);
}

void DocumentFrame::printtop() {
    PrintTopBlock();
    printer_.SetCurrentX(0);
    // Puts the column heads at a fixed height, 4900 twips or about 3.4 inches down, wherever the
    // top block ended.
    printer_.SetCurrentY(4900);
}

void DocumentFrame::printcolumnheads() {
    PrintHeadsLine();
    printer_.Print(" ");
}

bool DocumentFrame::PrintDocument() {
    // PrintMode is passed by reference because SumAR reads it: the change to 1 inside PrintOneJob
    // is what turns the same call from preview to printing.
    return PrintOneJob(st_, printer_, PrintMode, [this] { printtop(); }, [this] { printcolumnheads(); },
                       [this] { return SumAR(); }, [this] {
                           if (CopyCount == 0) screen_.SetButtonsEnabled(true, true);
                       });
}

bool PrintOneJob(const OfficeState& st, prn::Printer& printer, int16_t& printMode, const std::function<void()>& top,
                 const std::function<void()>& heads, const std::function<bool()>& body,
                 const std::function<void()>& afterFailure) {
    prn::AbortOnFailure abort(printer);
    try {
        top();
        heads();
        // Set after the top block and heads, so those run with the mode the caller had, and
        // directly before the body that depends on it.
        printMode = 1;
        SetDocumentFont(printer, 5);
        const bool whole = body();
        printMode = 0;
        if (!whole) {
            // The body could not be read: nothing half-made goes to the printer.
            printer.KillDoc();
            // Skips afterFailure: in the frame, SumAR has already shown the error and enabled the
            // buttons before returning false.
            return false;
        }
        printer.EndDoc();
        return true;
    } catch (const rt::RuntimeError& e) {
        // Must be reset here too, because the failure may come from inside the body; a mode left
        // at 1 would send the next SumAR to the printer instead of the preview.
        printMode = 0;
        // The job is dropped before the message box opens, so it is not left pending while the box
        // waits.
        printer.KillDoc();
        ui::SetMousePointer(ui::vbDefault);
        ShowPrintingError(st, e.number(), e.description());
        afterFailure();
        return false;
    }
}

void DocumentFrame::Command1_Click(int index) {
    switch (index) {
        case 0:
            PrintDocument();
            return;
        case 1:
            // NextCode already holds the following subject from the last preview, so Next needs no
            // search of its own.
            if (NextCode != "EOF") {
                PrintMode = 0;
                SumAR();
                return;
            }
            ui::MsgBox("Bottom of File", ui::vbOKOnly + ui::vbInformation, "Bottom of File");
            return;
        case 2: {
            std::optional<std::string> before;
            suite::DbStepRule rule(st_, OfficeRetryLimits(st_), "  (SumAR)", "In Sub SumAR.  ERROR: ");
            // Searches from ShownCode, because NextCode is already one ahead. With B of A, B, C on
            // screen, NextCode is C and the search gives A; SumAR then shows A and sets NextCode
            // back to B. When the step fails, the document on screen stays unchanged.
            if (!rule.Step([&] { before = FollowingCode(ShownCode, false); })) return;
            if (!before) {
                ui::MsgBox("Top of File", ui::vbOKOnly + ui::vbInformation, "Top of File");
                return;
            }
            NextCode = *before;
            ui::SetMousePointer(ui::vbHourglass);
            PrintMode = 0;
            SumAR();
            return;
        }
        case 3:
            screen_.CloseWindow();
            return;
        default:
            return;
    }
}

void DocumentFrame::Command2_Click(int index) {
    if (index == 1) {
        screen_.CloseWindow();
        return;
    }
    if (index != 0) return;
    const std::string typed = rt::Trim(screen_.CopiesText());
    double copies = 0;
    // Empty or non-numeric text leaves 0, which the range check rejects. Under the default
    // rounding mode halves go to the even number, so 2.5 gives 2 copies, 10.5 passes as 10, and
    // 0.5 becomes 0 and is refused.
    if (!typed.empty() && rt::IsNumeric(typed)) copies = std::nearbyint(rt::Val(typed));
    if (copies < 1 || copies > 10) {
        screen_.SetCopiesText("1");
        CopyCount = 1;
        return;
    }
    // Set before printbatch, since a non-zero count tells SumAR and PrintDocument to leave the
    // buttons alone between copies.
    CopyCount = static_cast<int16_t>(copies);
    screen_.ShowCopiesFrame(false);
    ui::SetMousePointer(ui::vbHourglass);
    printbatch();
}

void DocumentFrame::Close() {
    ui::SetMousePointer(ui::vbDefault);
    // Each database has its own try block, so an error closing the first does not keep the second
    // open. The isOpen tests allow repeated calls, which opendocument relies on.
    try {
        if (rowsDb_.isOpen()) rowsDb_.Close();
    } catch (const rt::RuntimeError&) {
    }
    try {
        if (infoDb_.isOpen()) infoDb_.Close();
    } catch (const rt::RuntimeError&) {
    }
}

}  // namespace office
