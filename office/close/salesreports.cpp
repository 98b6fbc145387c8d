/*
 * Turns one column of the sales-totals table into the lines of the five screen reports.
 * LoadShownColumn first copies the column into SalesColumnTotals and gives the table back; the
 * reports then work from that array alone, without touching the database. DrawReport picks the
 * report, which writes its title, note and coloured lines into a ReportView through a Drawing.
 * Sums are also left in work slots above the table's last row, and FormArgs.ModeWord tells the
 * window when a load failed.
 */
#include "office/close/salesreports.h"

#include <array>

#include "common/dbretry.h"
#include "common/filenames.h"
#include "common/settingsfiles.h"
#include "office/close/openall.h"
#include "office/close/salescolumn.h"
#include "office/core/helpers.h"
#include "platform/files/filetable.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/format.h"
#include "platform/ui/prompts.h"

namespace office {

namespace {

// Whole numbers with at least one digit, for the lines that count transactions instead of money.
const char* const kCountFormat = "########0";
// ChooseMonth puts these into FormArgs.SalesColumn, which LoadSalesColumn uses as a field name, so
// they must be spelled as the table's columns.
const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

// Rows of a period p (0 day, 1 month, 2 year): tender slot s at 1 + s + 12p, sales item k at 40 + 25p + k.
size_t TenderRow(int s, int p) { return static_cast<size_t>(1 + s + 12 * p); }
// Sales item 14 is at rows 54, 79 and 104 for day, month and year; tender slot 11 is at 12, 24 and
// 36. The last item, 24, ends at row 114.
size_t ItemRow(int k, int p) { return static_cast<size_t>(40 + 25 * p + k); }

// One report being drawn: the common frame, its value lines and their fields.
class Drawing {
public:
    // Amounts start in the station's money format; format() changes it for the lines printed after
    // the call.
    Drawing(OfficeState& st, ReportView& v) : st_(st), v_(v), format_(st.Station.MoneyFormat) {}

    // Comes first in a report, because it clears the lines of the view. It leaves white as the
    // current colour, with or without the headings.
    void frame(const std::string& title, bool note, bool heading = true) {
        v_.title = title + PeriodName(st_.FormArgs.SalesColumn);
        v_.note = note;
        v_.lines.Clear();
        v_.lines.SetForeColor(ui::kReportWhite);
        blank();
        blank();
        if (heading) this->heading();
    }
    void heading() {
        v_.lines.SetForeColor(ui::kReportRed);
        // Columns 40, 53 and 69 fall inside the ten-wide amount fields that line() starts at 34,
        // 49 and 65; move them together.
        v_.lines.PrintAt(40, "DAY");
        v_.lines.PrintAt(53, "MONTH");
        v_.lines.PrintAt(69, "YEAR");
        v_.lines.EndLine();
        blank();
        v_.lines.SetForeColor(ui::kReportWhite);
    }
    void blank() { v_.lines.PrintLine(" "); }
    void colour(long c) { v_.lines.SetForeColor(c); }
    void format(const std::string& mask) { format_ = mask; }

    // A line of three amounts: the label at `labelColumn`, the fields from `columns`.
    void line(const std::string& label, const std::array<Money, 3>& amounts, int labelColumn = 3,
              const std::array<int, 3>& columns = {34, 49, 65}) {
        v_.lines.PrintAt(labelColumn, label);
        for (size_t i = 0; i < 3; ++i) field(columns[i], rt::Format(amounts[i], format_));
        v_.lines.EndLine();
    }
    // Three slots of SalesColumnTotals.
    std::array<Money, 3> slots(size_t day, size_t month, size_t year) const {
        const auto& t = st_.SalesColumnTotals;
        return {t[day], t[month], t[year]};
    }
    std::array<Money, 3> item(int k) const { return slots(ItemRow(k, 0), ItemRow(k, 1), ItemRow(k, 2)); }
    std::array<Money, 3> tender(int s) const { return slots(TenderRow(s, 0), TenderRow(s, 1), TenderRow(s, 2)); }

private:
    void field(int column, const std::string& text) { v_.lines.PrintField(column, 10, text); }

    OfficeState& st_;
    ReportView& v_;
    std::string format_;
};

// Tests all three periods, so an account without sales today still gets its line when the month or
// the year has an amount.
bool AnyNonZero(const std::array<Money, 3>& a) { return a[0] != Money() || a[1] != Money() || a[2] != Money(); }

// Sets work slots 118 + first .. 120 + first to the three amounts and returns them.
std::array<Money, 3> Work(OfficeState& st, size_t first, const std::array<Money, 3>& a) {
    // `first` is the slot itself: Work(st, 123, sales) fills 123, 124 and 125. The calls here
    // start at 118, 120 or 123, above row 117, so the loaded figures stay as they are. Later calls
    // reuse the same slots, which is why the reports print the returned copy.
    for (size_t i = 0; i < 3; ++i) st.SalesColumnTotals[first + i] = a[i];
    return a;
}

}  // namespace

std::string PeriodName(const std::string& column) { return column == "Current" ? "Current Month" : column; }

std::string PrintingErrorText(int number, const std::string& description) {
    return "Error " + std::to_string(number) + ".  " + description;
}

bool LoadShownColumn(OfficeState& st) {
    // Cleared before OpenAll because a value other than 0 afterwards is how a failed opening shows
    // itself; an old value would look like a failure.
    st.FormArgs.ModeWord = 0;
    OfficeDbHeld held(st);
    OpenAll(st, OpenMode::Sales);
    if (st.FormArgs.ModeWord != 0) {
        // Whatever value reported the failure is replaced by the one Form_Activate tests for.
        st.FormArgs.ModeWord = kCloseAtActivation;
        return false;
    }
    try {
        LoadSalesColumn(st);
        CloseOfficeDb(st);
        return true;
    } catch (const rt::RuntimeError& e) {
        // The table goes back to the registers before the box waits.
        CloseOfficeDb(st);
        ui::MsgBox(suite::DbErrorText(e.description(), "In Sub LoadSalesColumn.  ERROR: ", e.number(), true),
                   ui::vbOKOnly + ui::vbInformation, suite::BoxTitle(st));
        // ModeWord stays 0 on this path, so a read error during a month change does not mark the
        // window for closing.
        return false;
    }
}

bool LoadReportWindow(OfficeState& st) {
    st.FormArgs.SalesColumn = "Current";
    if (!LoadShownColumn(st)) {
        // Needed for the read error, which LoadShownColumn reports only by returning false: a
        // window with no figures at all must close, whichever step failed.
        st.FormArgs.ModeWord = kCloseAtActivation;
        return false;
    }
    TestTaxFile(st);
    gettaxflags(st);
    return true;
}

bool ChooseMonth(OfficeState& st, int index) {
    // Index 1 gives kMonthNames[0], January, and 12 gives December; 0 and anything out of range
    // fall back to Current. The column is set before the load, so it stays changed even when the
    // load fails.
    st.FormArgs.SalesColumn = index <= 0 || index > 12 ? "Current" : kMonthNames[index - 1];
    return LoadShownColumn(st);
}

void gettaxflags(OfficeState& st) {
    // The file is read into a local record so that only the three on/off flags reach st.TaxTable;
    // its other fields are not changed by the reading.
    TaxTableRecord read = suite::DefaultTaxTable();
    int itemsRead = 0;
    files::FileTable t;
    try {
        t.Open(st.Station.DataPath + std::string(suite::fn::Tax), files::Mode::Input, 1);
        suite::ReadTaxItems(t, 1, read, itemsRead);
        t.Close(1);
    } catch (const rt::RuntimeError& e) {
        t.CloseAll();
        // A file that cannot be read gives all taxes off (TestTaxFile told it); memory run out is no
        // answer about the file and ends the work with its box.
        if (e.number() == rt::err::kOutOfMemory) throw;
    }
    // The flags count only when at least 18 items were read. A file that breaks off earlier, or
    // does not open (itemsRead still 0), turns all three off together, so no tax report rests on
    // half a table.
    if (itemsRead < 18) read.On1 = read.On2 = read.On3 = 0;
    st.TaxTable.On1 = read.On1;
    st.TaxTable.On2 = read.On2;
    st.TaxTable.On3 = read.On3;
}

void salesreport(OfficeState& st, ReportView& v) {
    Drawing d(st, v);
    d.frame("Sales Report - ", true);
    d.line("Total Product Sales:", d.item(14));
    d.line("Total Service Sales:", d.item(15));
    d.line("Total Rentals:", d.item(16));
    d.line("Total Special Charges:", d.item(22));
    std::array<Money, 3> sales{};
    // Adds the same four items the lines above show: products, services, rentals and special
    // charges, for each period p. taxrpt repeats this sum and must use the same items for its
    // Total Sales to agree.
    for (size_t p = 0; p < 3; ++p)
        for (int k : {14, 15, 16, 22}) sales[p] += st.SalesColumnTotals[ItemRow(k, static_cast<int>(p))];
    d.colour(ui::kReportBlue);
    d.line("Total Sales:", Work(st, 123, sales));
    d.colour(ui::kReportWhite);
    d.blank();
    d.line("Total Sales Tax 1 Collected:", d.item(11));
    d.line("Total Sales Tax 2 Collected:", d.item(12));
    d.line("Total Sales Tax 3 Collected:", d.item(13));
    std::array<Money, 3> taxes{};
    for (size_t p = 0; p < 3; ++p)
        for (int k : {11, 12, 13}) taxes[p] += st.SalesColumnTotals[ItemRow(k, static_cast<int>(p))];
    d.colour(ui::kReportBlue);
    d.line("Total Sales Taxes Collected:", Work(st, 120, taxes));
    d.colour(ui::kReportWhite);
    d.blank();
    d.colour(ui::kReportBlue);
    // Adds the local arrays, not the work slots, and then overwrites slots 120 to 122, which held
    // the taxes. With sales of 100.00 and taxes of 8.00 the day's slot 120 goes from 8.00 to
    // 108.00.
    d.line("Total Sales & Sales Tax:", Work(st, 120, {taxes[0] + sales[0], taxes[1] + sales[1], taxes[2] + sales[2]}));
    d.colour(ui::kReportWhite);
    d.blank();
}

void taxrpt(OfficeState& st, ReportView& v) {
    Drawing d(st, v);
    const bool on[3] = {st.TaxTable.On1 != 0, st.TaxTable.On2 != 0, st.TaxTable.On3 != 0};
    const bool any = on[0] || on[1] || on[2];
    // With every tax off there are no amounts to show, so the DAY, MONTH and YEAR headings are
    // left out too.
    d.frame("Tax Report - ", false, any);
    if (!any) {
        d.blank();
        d.blank();
        v.lines.PrintAt(28, "All Taxes are -OFF-");
        v.lines.EndLine();
        return;
    }
    for (int i = 0; i < 3; ++i) {
        if (!on[i]) continue;
        const std::string n = "Tax " + std::to_string(i + 1);
        // The items lie in groups of three, one per tax: tax 2 (i = 1) takes items 1, 4 and 7,
        // which for the day are rows 41, 44 and 47.
        const auto taxable = d.item(i), exempt = d.item(3 + i), stamps = d.item(6 + i);
        d.line(n + " Taxable Sales:", taxable);
        d.line(n + " Tax Exempt Sales:", exempt);
        d.line(n + " Fd Stmp Tax Exempt Sales:", stamps);
        std::array<Money, 3> base{}, sales{};
        for (size_t p = 0; p < 3; ++p) {
            base[p] = taxable[p] + exempt[p] + stamps[p];
            for (int k : {14, 15, 16, 22}) sales[p] += st.SalesColumnTotals[ItemRow(k, static_cast<int>(p))];
        }
        Work(st, 120, base);
        Work(st, 123, sales);
        // Nontaxable sales are not stored but are what remains of total sales. With sales of
        // 500.00, taxable 300.00, exempt 50.00 and food stamp exempt 20.00, the base is 370.00 and
        // the line shows 130.00. The result replaces the base in slots 120 to 122.
        d.line(n + " Nontaxable Sales:", Work(st, 120, {sales[0] - base[0], sales[1] - base[1], sales[2] - base[2]}));
        d.colour(ui::kReportBlue);
        d.line("Total Sales:", sales);
        d.colour(ui::kReportWhite);
        d.blank();
    }
}

void tenderaccounts(OfficeState& st, ReportView& v) {
    Drawing d(st, v);
    d.frame("Totals by Tender Accounts - ", false);
    // In the order of the tender slots: labels[s] names the amounts of d.tender(s), so an entry
    // moved here would put a name beside another tender's figures. Slots 7 to 9 take their names
    // from the station's own texts.
    const std::array<std::string, 12> labels = {"Cash:",
                                                "Check:",
                                                "VISA:",
                                                "Mastercard Account:",
                                                "American Express:",
                                                "Discover/NOVUS:",
                                                "In-House Credit:",
                                                st.MiscText.UserTender1,
                                                st.MiscText.UserTender2,
                                                st.MiscText.UserTender3,
                                                "Gift Certificates (Redeemed):",
                                                "Food Stamps:"};
    for (int s = 0; s < 12; ++s) {
        d.colour(s % 2 == 0 ? ui::kReportWhite : ui::kReportBlack);
        d.line(labels[static_cast<size_t>(s)], d.tender(s));
    }
}

void miscinfo(OfficeState& st, ReportView& v) {
    Drawing d(st, v);
    d.frame("Miscellaneous Sales Info - ", false);
    struct Line {
        const char* label;
        int item;    // a sales item, or -1
        int tender;  // a tender slot when item is -1
    };
    const Line lines[] = {
        {"Transactions:", 10, 0},
        {"Voided Transactions:", 21, 0},
        {"Return Transactions:", 20, 0},
        {"Returns (taxes excluded):", 19, 0},
        {"Gift Certificates Issued:", 17, 0},
        {"Gift Certificates Redeemed:", -1, 10},
        {"Transaction Discounts:", 9, 0},
        {"Register Payments to Accounts:", 18, 0},
        {"Cash Paid Out:", 24, 0},
    };
    d.format(kCountFormat);
    for (int i = 0; i < 9; ++i) {
        if (i == 3) d.format(st.Station.MoneyFormat);
        const Line& l = lines[i];
        d.colour(i % 2 == 0 ? ui::kReportBlack : ui::kReportWhite);
        d.line(l.label, l.item >= 0 ? d.item(l.item) : d.tender(l.tender));
    }
}

void journalentry(OfficeState& st, ReportView& v) {
    Drawing d(st, v);
    d.frame("Suggested General Journal Entry - ", false);
    // Debits have their label at column 3 and credits at 6, with the credit amounts two columns
    // further right, so the two sides can be told apart as in a written journal entry.
    auto debit = [&](const char* label, const std::array<Money, 3>& a) { d.line(label, a, 3, {32, 47, 63}); };
    auto credit = [&](const char* label, const std::array<Money, 3>& a) { d.line(label, a, 6, {34, 49, 65}); };
    auto tenders = [&](int from, int to) {
        std::array<Money, 3> sum{};
        for (int s = from; s <= to; ++s)
            for (int p = 0; p < 3; ++p) sum[static_cast<size_t>(p)] += st.SalesColumnTotals[TenderRow(s, p)];
        // Each group of tenders goes into slots 118 to 120 in turn, so after the report they hold
        // the user tenders' sum; the printed amounts come from the returned copies.
        return Work(st, 118, sum);
    };
    debit("Cash (Including Checks)", tenders(0, 1));
    debit("Charge Card Receivables", tenders(2, 5));
    debit("Accounts Receivable", d.tender(6));
    // The sum is made once, in the condition, and the line is left out when it is zero for day,
    // month and year alike.
    if (const auto user = tenders(7, 9); AnyNonZero(user)) debit("User Defined Receivables", user);
    debit("Gift Certificates (Redeemed)", d.tender(10));
    if (AnyNonZero(d.tender(11))) debit("Food Stamps", d.tender(11));
    credit("Sales (Product)", d.item(14));
    credit("Sales (Service)", d.item(15));
    credit("Sales (Rentals)", d.item(16));
    credit("Sales (Special Charges)", d.item(22));
    // The tax lines depend on the amounts and not on the tax flags, so a tax switched off since
    // still appears while its collected sum is in the totals.
    if (AnyNonZero(d.item(11))) credit("Tax 1 Payable", d.item(11));
    if (AnyNonZero(d.item(12))) credit("Tax 2 Payabled", d.item(12));
    if (AnyNonZero(d.item(13))) credit("Tax 3 Payable", d.item(13));
    credit("Gift Certificates (Issued)", d.item(17));
    credit("Accounts Receivable", d.item(18));
}

void DrawReport(OfficeState& st, int16_t kind, ReportView& v) {
    switch (kind) {
        case ReportKind::Tax: taxrpt(st, v); break;
        case ReportKind::Tenders: tenderaccounts(st, v); break;
        case ReportKind::Misc: miscinfo(st, v); break;
        case ReportKind::Journal: journalentry(st, v); break;
        // Takes the plain sales report, the kind that also prints the master report, and any
        // unknown number, so a view is filled whatever the kind.
        default: salesreport(st, v); break;
    }
}

}  // namespace office
