/*
 * Turns an array of sales figures into the master sales report, first as a list of steps, then as
 * printer calls or as text for a file. Compose runs a Composer, which appends lines, font and bold
 * changes, page breaks and the document's end in report order, so the layout is settled before
 * anything is printed. Columns count from 1 and widths are those of the ANSI text, both when
 * placing and in FileText, so the padding agrees. The 40-column modes end after the miscellaneous
 * figures; the others go on to tenders and a suggested journal entry.
 */
#include "common/mastersr.h"

#include <algorithm>

#include "platform/print/printer.h"
#include "platform/runtime/ansi.h"
#include "platform/runtime/format.h"

namespace suite::msr {

namespace {

// Rows of the sales table: a figure k of a block has its day value in 40 + k, month 65 + k, year 90 + k;
// a tender slot s in 1 + s, 13 + s and 25 + s.
constexpr int kItems[3] = {40, 65, 90};
// Twelve slots a period, 0 to 11, so the day's take 1 to 12 and the month's begin at 13. Slot 10
// holds redeemed gift certificates and slot 11 food stamps.
constexpr int kTenders[3] = {1, 13, 25};

namespace Item {
// Names ending in 1 are the first of three neighbours, one a tax: Exempt1 + 2 is tax 3's figure,
// with its day value at 40 + 5 = 45. The highest, CashPaidOut, reads up to index 90 + 24 = 114,
// which the figures must reach.
constexpr int Taxable1 = 0, Exempt1 = 3, FoodStampExempt1 = 6, TransactionDiscounts = 9, TransactionCount = 10,
              TaxCollected1 = 11, ProductSales = 14, ServiceSales = 15, Rentals = 16, GiftCertsSold = 17,
              AccountPayments = 18, Returns = 19, ReturnCount = 20, VoidCount = 21, SpecialCharges = 22,
              CashPaidOut = 24;
}

// Cells start 15 columns apart on the wide forms (39, 54, 69), so figures that fit leave five
// blank columns between them: 39 to 48, then 54 to 63.
constexpr int kCellWidth = 10;
const char* const kCountFormat = "########0";

// Day, month and year values of one line.
using Three = std::array<Money, 3>;

// Builds the steps of one report in one mode. The helpers append to steps_ in call order, and Run
// moves that list out at its end, so an object serves for a single Run.
class Composer {
public:
    Composer(const Figures& f, const Options& o, int16_t mode) : f_(f), o_(o), mode_(mode) {}

    std::vector<Step> Run();

private:
    bool file() const { return mode_ == Mode::File; }
    // Rests on the order of the mode values: the 40-column modes must be numbered below Printer80
    // and the full two-part forms from it upwards. A mode added on the wrong side would gain or
    // lose the tender and journal part.
    bool wide() const { return mode_ >= Mode::Printer80; }
    bool office() const { return mode_ == Mode::Office80; }
    bool printer80() const { return mode_ == Mode::Printer80 || office(); }

    Three item(int k) const { return {f_[kItems[0] + k], f_[kItems[1] + k], f_[kItems[2] + k]}; }
    Three tender(int s) const { return {f_[kTenders[0] + s], f_[kTenders[1] + s], f_[kTenders[2] + s]}; }
    // Adds period by period, so a day amount never mixes with a month or year amount.
    static Three sum(std::initializer_list<Three> parts) {
        Three r{};
        for (const Three& p : parts)
            for (size_t i = 0; i < 3; ++i) r[i] += p[i];
        return r;
    }
    static Three less(const Three& a, const Three& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
    // True when one period alone has an amount: a line with nothing today but 25.00 this year is
    // still shown, with its zero day.
    static bool anyNonZero(const Three& t) { return t[0] != Money() || t[1] != Money() || t[2] != Money(); }

    void line(std::vector<Placed> parts) { steps_.push_back({Step::Op::Line, std::move(parts), false, 0}); }
    void blank() { line({}); }
    // Bold steps exist only for the two 80-column printer modes; elsewhere the call adds nothing,
    // so callers need not test the mode.
    void bold(bool on) {
        if (printer80()) steps_.push_back({Step::Op::Bold, {}, on, 0});
    }
    void font(int16_t kind) {
        if (!file()) steps_.push_back({Step::Op::Font, {}, false, kind});
    }
    void title(const std::string& text) {
        bold(true);
        line({{1, text}});
        bold(false);
    }

    // A value line of texts already formatted: caption at `captionColumn`, then the cells the mode shows.
    void cells(const std::string& caption, int captionColumn, const std::array<std::string, 3>& texts);
    // Without a format the amounts take the money mask of the options; counts are held as Money
    // too and pass kCountFormat to lose their decimals. A captionColumn of 0 leaves the column to
    // cells.
    void value(const std::string& caption, const Three& v, const char* format = nullptr, int captionColumn = 0) {
        const std::string mask = format ? format : o_.moneyFormat;
        cells(caption, captionColumn, {rt::Format(v[0], mask), rt::Format(v[1], mask), rt::Format(v[2], mask)});
    }
    void off(const std::string& caption) { cells(caption, 0, {"OFF", "OFF", "OFF"}); }

    void heading();
    void taxBlock(int tax, const Three& totalSales);

    // Held by reference: figures and options must outlive the Composer, as they do for the
    // temporary in Compose.
    const Figures& f_;
    const Options& o_;
    int16_t mode_;
    std::vector<Step> steps_;
};

// Places the cells after whatever the line holds already: right-aligned in its 10 columns, a wider text
// grows left over blanks only and otherwise follows the text before it directly.
void PlaceCell(std::vector<Placed>& parts, int& end, int column, const std::string& text) {
    const int width = static_cast<int>(rt::ToAnsi(text).size());
    // `end` is the last column taken, 0 on an empty line. At column 39 a text of 8 starts at 39 +
    // 10 - 8 = 41 and ends at 48; one of 12 starts at 37, unless a caption ending at column 40
    // pushes it to 41.
    const int start = std::max(column + kCellWidth - width, end + 1);
    parts.push_back({start, text});
    end = start + width - 1;
}

// Day40 shows the day beside the caption, DayMonth40 the day and month on the line below it, and
// the other modes all three periods. Only those other modes honour captionColumn; the 40-column
// ones put every caption at 2.
void Composer::cells(const std::string& caption, int captionColumn, const std::array<std::string, 3>& texts) {
    std::vector<Placed> parts;
    int end = 0;
    auto put = [&](const std::string& text, int column) {
        if (text.empty()) return;
        parts.push_back({column, text});
        end = column + static_cast<int>(rt::ToAnsi(text).size()) - 1;
    };
    switch (mode_) {
        case Mode::Day40:
            put(caption, 2);
            PlaceCell(parts, end, 29, texts[0]);
            break;
        case Mode::DayMonth40:
            put(caption, 2);
            // The caption goes out as its own line, and with an empty caption, as in the heading,
            // that line is blank. `end` starts again at 0 because the figures begin a new line.
            line(std::move(parts));
            parts.clear();
            end = 0;
            PlaceCell(parts, end, 16, texts[0]);
            PlaceCell(parts, end, 29, texts[1]);
            break;
        default: {
            const int column = captionColumn ? captionColumn : 4;
            // The office's form: a caption reaching the first cell puts the figures on a line of their own.
            if (office() && !caption.empty() && column + static_cast<int>(rt::ToAnsi(caption).size()) > 39) {
                // At column 4 a caption of 36 characters gives 40, over 39, and gets its own line;
                // one of 35 ends at column 38 and keeps its figures beside it.
                line({{column, caption}});
                parts = ValueParts("", 0, texts);
            } else {
                parts = ValueParts(caption, column, texts);
            }
            break;
        }
    }
    line(std::move(parts));
}

// Leaves bold on: the caller prints its section's first line in bold and then turns it off. Both
// parts of the report start with this, so a change here shows on each page.
void Composer::heading() {
    if (printer80()) font(0);
    else if (!file() && (o_.printerDriver == 2 || o_.printerDriver == 5)) font(2);
    const std::string date = office() && !o_.titlePeriod.empty() ? o_.titlePeriod
                             : wide()                           ? LongDate(o_.today)
                                                                : MediumDate(o_.today);
    bold(true);
    if (!file()) blank();
    line({{1, "MASTER SALES REPORT - " + date}});
    blank();
    cells("", 0, {"DAY", "MONTH", "YEAR"});
    blank();
}

// `tax` runs from 0 to 2. A tax switched off gives OFF lines for tax 1 in every mode and for all
// three in the office form; elsewhere tax 2 adds nothing and tax 3 a single blank line.
void Composer::taxBlock(int tax, const Three& totalSales) {
    const std::string n = std::to_string(tax + 1);
    if (!o_.taxOn[static_cast<size_t>(tax)]) {
        if (tax == 1 && !office()) return;
        if (tax == 2 && !office()) {
            blank();
            return;
        }
        for (const char* c : {" Taxable Sales:", " Tax Exempt Sales:", " Fd Stmp Tax Exempt:", " Nontaxable Sales:"})
            off("Tax " + n + c);
        blank();
        off("  Total Sales:");
        blank();
        return;
    }
    const Three taxable = item(Item::Taxable1 + tax);
    const Three exempt = item(Item::Exempt1 + tax);
    const Three stamps = item(Item::FoodStampExempt1 + tax);
    value("Tax " + n + " Taxable Sales:", taxable);
    value("Tax " + n + " Tax Exempt Sales:", exempt);
    value("Tax " + n + " Fd Stmp Tax Exempt:", stamps);
    // Nontaxable is what the other three leave of total sales: of 100.00 with 70.00 taxable, 10.00
    // exempt and 5.00 food stamp exempt, 15.00 remains.
    value("Tax " + n + " Nontaxable Sales:", less(totalSales, sum({taxable, exempt, stamps})));
    blank();
    value("  Total Sales:", totalSales);
    blank();
}

std::vector<Step> Composer::Run() {
    if (file())
        for (int i = 0; i < 5; ++i) blank();
    heading();
    if (mode_ == Mode::Printer80) font(0);
    else if (!file() && !office()) font(o_.printerDriver == 2 || o_.printerDriver == 5 ? 2 : 0);

    // Sales.
    const Three product = item(Item::ProductSales), service = item(Item::ServiceSales), rentals = item(Item::Rentals),
                special = item(Item::SpecialCharges);
    // This total also feeds each tax block, where the nontaxable amount is worked out from it, so
    // a kind of sale added here changes those lines too.
    const Three totalSales = sum({product, service, rentals, special});
    const Three tax1 = item(Item::TaxCollected1), tax2 = item(Item::TaxCollected1 + 1),
                tax3 = item(Item::TaxCollected1 + 2);
    const Three totalTaxes = sum({tax1, tax2, tax3});
    line({{1, "SALES REPORT"}});  // bold as the heading left it in mode 2
    bold(false);
    value("Total Product Sales:", product);
    value("Total Service Sales:", service);
    value("Total Rentals:", rentals);
    value("Total Special Charges:", special);
    value("  Total Sales:", totalSales);
    blank();
    value("Sales Tax 1 Collected:", tax1);
    value("Sales Tax 2 Collected:", tax2);
    value("Sales Tax 3 Collected:", tax3);
    value("  Total Taxes Collected:", totalTaxes);
    blank();
    value("Total Sales & Sales Tax:", sum({totalTaxes, totalSales}));
    blank();

    // Taxes.
    title("TAX REPORT");
    for (int tax = 0; tax < 3; ++tax) taxBlock(tax, totalSales);

    // Miscellaneous.
    title("MISCELLANEOUS INFORMATION");
    value("Transactions:", item(Item::TransactionCount), kCountFormat);
    value("Voided Transactions:", item(Item::VoidCount), kCountFormat);
    value("Return Transactions:", item(Item::ReturnCount), kCountFormat);
    value("Returns (taxes excluded):", item(Item::Returns));
    value("Gift Certificates Issued:", item(Item::GiftCertsSold));
    value("Gift Certificates Redeemed:", tender(10));
    value("Transaction Discounts:", item(Item::TransactionDiscounts));
    value("Payments to Accounts:", item(Item::AccountPayments));
    value("Cash Paid Out:", item(Item::CashPaidOut));
    blank();

    // The 40-column report ends here, with blank lines to feed the paper and its own EndDoc;
    // nothing below runs for it.
    if (!wide()) {
        line({{1, "* All sales totals have been adjusted"}});
        line({{1, "  to account for Sales Returns."}});
        for (int i = 0; i < 9; ++i) blank();
        steps_.push_back({Step::Op::EndDoc, {}, false, 0});
        return std::move(steps_);
    }
    line({{1, "* All sales totals have been adjusted to account for sales returns."}});
    // A file has no pages, so three blank lines stand in for the page break.
    if (file()) {
        for (int i = 0; i < 3; ++i) blank();
    } else {
        steps_.push_back({Step::Op::NewPage, {}, false, 0});
        blank();
    }

    // Tenders.
    heading();
    line({{1, "TOTALS BY TENDER ACCOUNT"}});
    bold(false);
    blank();
    // The order is that of the tender slots, since the loop below pairs caption s with slot s; the
    // user's three tenders fill slots 7 to 9. An empty name prints its figures without a caption.
    const std::array<std::string, 12> tenders = {"Cash:",
                                                 "Check:",
                                                 "VISA:",
                                                 "Mastercard:",
                                                 "American Express:",
                                                 "Discover/NOVUS:",
                                                 office() ? "In-House Credit:" : "In-House Credit (A/R):",
                                                 o_.userTenders[0],
                                                 o_.userTenders[1],
                                                 o_.userTenders[2],
                                                 "Gift Certificates (Redeemed):",
                                                 office() ? "Food Stamps:" : "Food Stamp:"};
    for (int s = 0; s < 12; ++s) value(tenders[static_cast<size_t>(s)], tender(s));
    for (int i = 0; i < 3; ++i) blank();

    // The suggested journal entry: debits from column 6, credits from 9.
    title("SUGGESTED GENERAL JOURNAL ENTRY");
    blank();
    auto debit = [&](const std::string& caption, const Three& v) { value(caption, v, nullptr, 6); };
    auto credit = [&](const std::string& caption, const Three& v) { value(caption, v, nullptr, 9); };
    // The debits take each of the twelve tender slots once: 0 and 1 as cash, 2 to 5 as cards, 6 as
    // accounts receivable, 7 to 9 together, then 10 and 11. A new slot would have to join one of
    // these lines.
    debit("Cash (Including Checks)", sum({tender(0), tender(1)}));
    debit("Charge Card Receivables", sum({tender(2), tender(3), tender(4), tender(5)}));
    debit("Accounts Receivable", tender(6));
    const Three userDefined = sum({tender(7), tender(8), tender(9)});
    if (anyNonZero(userDefined)) debit("User Defined Receivables", userDefined);
    debit("Gift Certificates (Redeemed)", tender(10));
    if (anyNonZero(tender(11))) debit("Food Stamps", tender(11));
    credit("Sales (Product)", product);
    credit("Sales (Service)", service);
    credit("Sales (Rentals)", rentals);
    credit("Sales (Special Charges)", special);
    if (anyNonZero(tax1)) credit("Tax 1 Payable", tax1);
    if (anyNonZero(tax2)) credit("Tax 2 Payabled", tax2);
    if (anyNonZero(tax3)) credit("Tax 3 Payable", tax3);
    credit("Gift Certificates (Issued)", item(Item::GiftCertsSold));
    credit("Accounts Receivable", item(Item::AccountPayments));
    for (int i = 0; i < 3; ++i) blank();

    bold(true);
    line({{26, "Page 2 of 2 - End of Report"}});
    bold(false);
    blank();
    if (!file()) steps_.push_back({Step::Op::EndDoc, {}, false, 0});
    return std::move(steps_);
}

}  // namespace

// `end` tells PlaceCell where the caption stops, so a long caption moves the first figure right
// instead of being overprinted, and each cell in turn passes its own end to the next.
std::vector<Placed> ValueParts(const std::string& caption, int captionColumn, const std::array<std::string, 3>& texts) {
    std::vector<Placed> parts;
    int end = 0;
    if (!caption.empty()) {
        parts.push_back({captionColumn, caption});
        end = captionColumn + static_cast<int>(rt::ToAnsi(caption).size()) - 1;
    }
    PlaceCell(parts, end, 39, texts[0]);
    PlaceCell(parts, end, 54, texts[1]);
    PlaceCell(parts, end, 69, texts[2]);
    return parts;
}

std::vector<Step> Compose(const Figures& figures, const Options& options, int16_t mode) {
    return Composer(figures, options, mode).Run();
}

// `font` is called for each Font step with its kind and must hold a function, since an empty
// std::function throws when called.
void Play(prn::Printer& printer, const std::vector<Step>& steps, const std::function<void(int16_t kind)>& font) {
    for (const Step& s : steps) {
        switch (s.op) {
            case Step::Op::Line:
                for (const Placed& p : s.parts) {
                    if (p.column > 1) printer.Tab(p.column);
                    printer.Print(p.text, prn::PrintEnd::Continue);
                }
                // Ends the line that the Continue prints kept open; for a step without parts it
                // prints the blank line.
                printer.Print();
                break;
            case Step::Op::Bold: printer.SetFontBold(s.on); break;
            case Step::Op::Font: font(s.fontKind); break;
            case Step::Op::NewPage: printer.NewPage(); break;
            case Step::Op::EndDoc: printer.EndDoc(); break;
        }
    }
}

// Gives ANSI text with CRLF line ends and leaves out every step that is not a line.
std::string FileText(const std::vector<Step>& steps) {
    std::string out;
    for (const Step& s : steps) {
        if (s.op != Step::Op::Line) continue;
        std::string line;
        for (const Placed& p : s.parts) {
            const std::string text = rt::ToAnsi(p.text);
            // Pads so the text starts at its column: a part at column 4 needs three characters
            // before it. A line already that long is not cut, and the text follows directly.
            if (static_cast<int>(line.size()) < p.column - 1) line.resize(static_cast<size_t>(p.column - 1), ' ');
            line += text;
        }
        // A blank line is written as one space, not as an empty line.
        out += (line.empty() ? std::string(" ") : line) + "\r\n";
    }
    return out;
}

std::string LongDate(const rt::Date& d) { return rt::Format(d, "Long Date"); }
std::string MediumDate(const rt::Date& d) { return rt::Format(d, "Medium Date"); }

}  // namespace suite::msr
