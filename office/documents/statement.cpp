/*
 * Supplies the account statement's parts to the DocumentFrame base: where the rows come from, how
 * each is read, previewed and printed, and what stands at the top. ReadRow collects the rows with
 * their running balance in rows_, and the line and total methods read from there by index. FillTop
 * writes the screen's boxes and PrintTopBlock prints from them, so a statement must be filled
 * before it is printed. Open either shows the first customer or waits for the number of copies,
 * after which printbatch works through the range.
 */
#include "office/documents/statement.h"

#include "common/dbretry.h"
#include "common/fieldhelpers.h"
#include "office/core/settings.h"
#include "platform/runtime/format.h"
#include "platform/runtime/strings.h"
#include "platform/ui/cursor.h"
#include "platform/ui/prompts.h"

namespace office {

namespace {

// A text field of a row, Null read as "".
std::string StatementText(const db::Recordset& rs, const char* field) { return suite::NullToText(rs(field)); }

}  // namespace

// A code shorter than 12 characters is used whole. Codes that agree in their first 12 characters
// get the same number on the same day, so the number is no unique key.
std::string StatementNumber(const std::string& code, rt::Date day) {
    return code.substr(0, 12) + "-" + rt::Format(day, "yymmdd");
}

// Gives four entries in every case, empty ones included, and FillTop relies on that when it
// indexes them.
std::vector<std::string> StatementAddress(const std::string& firstName, const std::string& lastName,
                                          const std::string& company, const std::string& address,
                                          const std::string& city, const std::string& state,
                                          const std::string& postalCode) {
    std::vector<std::string> lines = {
        "ATTN: " + rt::Trim(firstName) + " " + rt::Trim(lastName),
        company,
        address,
        rt::Trim(city) + ", " + rt::Trim(state) + "  " + rt::Trim(postalCode),
    };
    for (std::string& line : lines) line = rt::Trim(line);
    // Without any name the first line trims down to "ATTN:", and without city, state and postal
    // code the last one to ",". Both are emptied before the closing up, which would otherwise take
    // them for real lines. A single filled part, such as the state alone, keeps the line.
    if (lines[0] == "ATTN:") lines[0].clear();
    if (lines[3] == ",") lines[3].clear();
    CloseUpOnePass(lines.data(), lines.size());
    return lines;
}

StatementDocument::StatementDocument(OfficeState& st, DocumentScreen& screen, prn::Printer& printer)
    : DocumentFrame(st, screen, printer) {}

const DocumentSource& StatementDocument::Source() const {
    static const DocumentSource kSource{
        "customer.mdb", "receive", "Customer Code", "Transaction Date", "customer", "No A/R Transactions",
        "No A/R Transactions, select OK then Exit.", "Empty Database",
    };
    return kSource;
}

std::string StatementDocument::Caption(const StatementArgs& args) {
    return args.range ? "A/R Statements " + args.first + " to " + args.last : "A/R Statements";
}

void StatementDocument::Open(const StatementArgs& args) {
    // Kept for printbatch, which runs later and takes the limits of the range from here.
    args_ = args;
    screen_.SetBoxText(kDateBox, rt::Format(rt::Today(), "mmmm dd, yyyy"));
    CopyCount = 0;
    // The starting point for both modes; it must be set before showfirst or the batch loop reads a
    // customer.
    NextCode = args.first;
    if (!args.range) {
        PrintMode = 0;
        showfirst();
        return;
    }
    // Range mode reads nothing yet: it offers the copies frame and switches the buttons off, so
    // browsing cannot start meanwhile.
    ui::SetMousePointer(ui::vbDefault);
    screen_.ShowCopiesFrame(true);
    screen_.SetButtonsEnabled(false, false);
}

void StatementDocument::ReadRow(const db::Recordset& rs) {
    Row row;
    const db::Variant date = rs("Transaction Date");
    row.date = date.IsNull() ? std::string() : date.toText();
    row.transaction = StatementText(rs, "Transaction");
    row.reference = StatementText(rs, "Reference");
    row.payment = rs("Payment").moneyOr(Money());
    row.charge = rs("Charge").moneyOr(Money());
    // The balance builds on the row before, so it is right only if rows arrive in date order and
    // rows_ was cleared for the customer. A charge of 100 and then a payment of 30 give 100 and
    // 70. Null amounts count as zero.
    row.balance = (rows_.empty() ? Money() : rows_.back().balance) + row.charge - row.payment;
    rows_.push_back(std::move(row));
}

std::string StatementDocument::PreviewLine(size_t i) const {
    const Row& r = rows_[i];
    return " " + LeftField(r.date, 10) + " " + LeftField(r.transaction, 9) + LeftField(r.reference, 25) + " " +
           moneytext(r.payment) + " " + moneytext(r.charge) + " " + moneytext(r.balance) + "\r\n";
}

void StatementDocument::PrintLine(size_t i) {
    const Row& r = rows_[i];
    // The date text is cut to ten characters before it is right-aligned, so a longer text keeps
    // its beginning.
    PrintAt(printer_, 1, RightField(r.date.substr(0, 10), 10));
    PrintAt(printer_, 15, LeftField(r.transaction, 9));
    PrintAt(printer_, 26, LeftField(r.reference, 25));
    PrintAt(printer_, 61, moneytext(r.payment));
    PrintAt(printer_, 74, moneytext(r.charge));
    PrintAt(printer_, 87, moneytext(r.balance));
    printer_.Print();
}

std::string StatementDocument::PreviewTotals() const {
    // The last running balance already is the total, so nothing is summed again; a customer
    // without rows gets zero.
    const Money total = rows_.empty() ? Money() : rows_.back().balance;
    // 62 blanks and the seven characters of "TOTAL: " make 69, the same indent as the dashes, so
    // the amount stands under them.
    return std::string(69, ' ') + "----------\r\n" + std::string(62, ' ') + "TOTAL: " + moneytext(total) +
           "\r\n\r\n\r\n"
           "NOTE: Individual transactions may be edited, added,\r\n"
           "or delected in the A/R Transations database table.\r\n"
           "Go to File, Open Database Table, A/R Transactions.\r\n";
}

void StatementDocument::PrintTotals() {
    const Money total = rows_.empty() ? Money() : rows_.back().balance;
    printer_.SetFontBold(true);
    PrintAt(printer_, 87, "----------");
    printer_.Print();
    PrintAt(printer_, 75, "TOTAL DUE:");
    PrintAt(printer_, 87, moneytext(total));
    printer_.Print();
}

std::string StatementDocument::HeadingOf(const db::Recordset& subject) const {
    return suite::NullToText(subject("Heading Code"));
}

void StatementDocument::FillTop(const db::Recordset* subject, const std::string& code) {
    screen_.SetBoxText(kSubjectBox, code);
    screen_.SetBoxText(kNumberBox, StatementNumber(code, rt::Today()));
    // Without a customer record every field reads as "", which gives four empty address lines.
    // They are still written to the boxes, so the address of the customer shown before does not
    // remain; code and number are filled in either way.
    auto text = [&](const char* field) { return subject ? StatementText(*subject, field) : std::string(); };
    const std::vector<std::string> lines = StatementAddress(text("First Name"), text("Last Name"), text("Company"),
                                                            text("Address"), text("City"), text("State"),
                                                            text("Postal Code"));
    for (int i = 0; i < 4; ++i) screen_.SetBoxText(kAddressBox + i, lines[static_cast<size_t>(i)]);
}

void StatementDocument::PrintTopBlock() {
    auto box = [&](int i) { return rt::Trim(screen_.BoxText(i)); };
    setprintfont(6);
    printer_.SetFontBold(true);
    PrintAtTwips(printer_, 6480, 100, "STATEMENT");
    setprintfont(4);
    printer_.SetFontBold(true);
    PrintAtTwips(printer_, 7000, 900, "Statement Number:");
    PrintAtTwips(printer_, 7000, 1500, "Statement Date:");
    PrintAtTwips(printer_, 7000, 2100, "Customer Number:");
    setprintfont(0);
    PrintAtTwips(printer_, 7200, 1180, box(kNumberBox));
    PrintAtTwips(printer_, 7200, 1780, box(kDateBox));
    PrintAtTwips(printer_, 7200, 2380, box(kSubjectBox));
    setprintfont(1);
    PrintAtTwips(printer_, 1300, 900, box(kHeadingBox));
    setprintfont(0);
    for (int i = 1; i <= 9; ++i) PrintAtTwips(printer_, 1300, 910 + 230 * i, box(kHeadingBox + i));
    setprintfont(7);
    // The A/R address window's offsets move the address into a window envelope's window.
    const double left = st_.SptOnlyData.ARWindowLeft;
    const double top = st_.SptOnlyData.ARWindowTop;
    for (int i = 0; i < 4; ++i) PrintAtTwips(printer_, 1300 + left, 3480 + 230 * i + top, box(kAddressBox + i));
}

void StatementDocument::PrintHeadsLine() {
    setprintfont(0);
    PrintHeadLine(printer_, {{7, "Date"}, {17, "Invoice No."}, {34, "Reference"}, {80, "Payment"}, {98, "Charge"},
                             {113, "Balance"}});
}

void StatementDocument::printbatch() {
    // Set before the document is opened, so that the limits are in place for the reads that
    // follow.
    Range = std::make_pair(args_.first, args_.last);
    ui::SetMousePointer(ui::vbHourglass);
    if (!opendocument()) {
        screen_.CloseWindow();
        return;
    }
    std::optional<std::string> first;
    {
        suite::DbStepRule rule(st_, OfficeRetryLimits(st_), "  (SumAR)", "In Sub SumAR.  ERROR: ");
        // Only the presence of a code matters here, to tell an empty range from one with work to
        // do. The loop below starts from NextCode, not from this value.
        if (!rule.Step([&] { first = FirstCode(); })) {
            ui::SetMousePointer(ui::vbDefault);
            screen_.CloseWindow();
            return;
        }
    }
    if (!first) {
        ui::SetMousePointer(ui::vbDefault);
        ui::MsgBox("No A/R Transactions for Selected Customers. Press OK, to Exit.",
                   ui::vbOKOnly + ui::vbInformation, "No Transactions");
        screen_.CloseWindow();
        return;
    }
    bool completed = true;
    bool missedBefore = false;
    do {
        // Set again for each customer because the copies printed in the round before lie in
        // between; each statement is first built as a preview, which fills the boxes the print
        // uses.
        PrintMode = 0;
        // A statement that could not be read ends the run rather than trying the same customer forever.
        if (!SumAR()) {
            completed = false;
            break;
        }
        screen_.LetEventsRun();
        if (NotFound == 1) {
            // The flag is cleared by hand, so that the next round does not take an old miss for a
            // new one.
            NotFound = 0;
            // Twice in a row: the rows went away meanwhile, and NextCode would come round again.
            if (missedBefore) break;
            missedBefore = true;
            // In a do-while loop this jumps to the condition at the bottom, so a miss on the last
            // customer still ends the run when NextCode is "EOF".
            continue;
        }
        missedBefore = false;
        // With a CopyCount of 2 each statement is printed twice in a row before the next customer;
        // with 0 it is read but not printed. A failed copy clears completed, which stops the
        // remaining copies, ends the outer loop and holds back the closing message.
        for (int copy = 0; copy < CopyCount && completed; ++copy) completed = PrintDocument();
    } while (completed && NextCode != "EOF");
    ui::SetMousePointer(ui::vbDefault);
    if (completed)
        ui::MsgBox("Print Job Completed. Press OK, to Exit.", ui::vbOKOnly + ui::vbInformation,
                   "Statements Sent To Printer");
    screen_.CloseWindow();
}

}  // namespace office
