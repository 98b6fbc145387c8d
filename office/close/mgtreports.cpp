/*
 * Adds up product records into department and overall sums and turns those sums into screen text
 * or printer steps. Tally streams the rows through ReadProduct and FiguresOf into MgtTallies, then
 * derives the total of departments 1 to 99. The Show functions format that result as summary and
 * detail lines, and the Print functions feed it to a PrintedReport, which adds the headings and
 * the page break. Only Tally reads the database; the others need its finished sums and leave them
 * unchanged.
 */
#include "office/close/mgtreports.h"

#include "common/dbretry.h"
#include "common/enums.h"
#include "common/fieldhelpers.h"
#include "common/filenames.h"
#include "common/transaction.h"
#include "office/core/settings.h"
#include "platform/db/dao.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/format.h"
#include "platform/runtime/strings.h"

namespace office {

namespace {

using Step = suite::msr::Step;

// Indexed by period, in the same order as the Sales, Cost, sales and qty arrays.
const char* const kPeriods[] = {"Day", "Month", "Year"};

// The fields of product1 the reports read, in the order ReadProduct takes them. The sums do not depend
// on the order of the records, so the rows are read as the store gives them, one at a time.
const char* const kTallySql =
    "SELECT [Type Code], [Department], [Average Cost], [Current Cost], [Standard Price], [Inventory Qty], "
    "[Day Sales], [Month Sales], [Year Sales], [Day Qty], [Month Qty], [Year Qty] FROM [product1]";

// What Tally reads of one product1 record.
struct ProductFigures {
    int64_t typeCode = 0;
    int department = 0;  // 1 to 99, 0 for any other
    Money averageCost, currentCost, standardPrice, inventoryQty;
    std::array<Money, 3> sales{}, qty{};
};

ProductFigures ReadProduct(const db::QueryRow& r) {
    // An empty figure counts as 0 (read in place: no copy of the value for each figure of each record).
    const auto money = [&](int field) { return r[field].IsNull() ? Money() : r[field].toMoney(); };
    ProductFigures p;
    // An empty type code becomes 0, the one type the inventory mode counts.
    p.typeCode = r[0].IsNull() ? 0 : r[0].toInt64();
    // Tally drops these two types, so the other fields are not converted and the result carries
    // nothing but the type code.
    if (p.typeCode == 3 || p.typeCode == 4) return p;
    // A text department is read where it stands, without a copy of it for each record.
    const std::string* text = r[1].bytesIn();
    // A null pointer here means the value is not text that can be read in place; it is then
    // converted to text first.
    p.department = text ? DepartmentOf(*text) : DepartmentOf(suite::NullToText(r[1]));
    p.averageCost = money(2);
    p.currentCost = money(3);
    p.standardPrice = money(4);
    p.inventoryQty = money(5);
    p.sales = {money(6), money(7), money(8)};
    p.qty = {money(9), money(10), money(11)};
    return p;
}

// Cost uses the average cost unless the setting turns that off or the average is zero or below;
// then the current cost takes its place. With average 0, current 2.50 and a month quantity of 4,
// Cost[1] is 10.00; with average 3.00 it is 12.00, or 10.00 again when noAverageCost is set.
MgtFigures FiguresOf(const ProductFigures& p, bool noAverageCost) {
    const Money unitCost = noAverageCost || p.averageCost <= Money() ? p.currentCost : p.averageCost;
    MgtFigures f;
    for (size_t i = 0; i < 3; ++i) {
        f.Sales[i] = p.sales[i];
        f.Cost[i] = unitCost * p.qty[i];
    }
    // A quantity of zero or below leaves the three inventory figures at zero, so negative stock
    // does not lower a department's value. The sales and cost figures above are kept either way.
    if (p.inventoryQty > Money()) {
        f.InvQty = p.inventoryQty;
        f.InvCost = p.inventoryQty * unitCost;
        f.InvRetail = p.standardPrice * p.inventoryQty;
    }
    return f;
}

std::string Fmt(Money v, const std::string& mask) { return rt::Format(v, mask); }

// The label of department `n`: the word, then the number as Str writes it (with its blank).
std::string DeptLabel(const std::string& word, int n) { return word + rt::Str(n); }

// A detail line of the box: a blank, the 30-character label, then three fields of 10 after 5 blanks each;
// a wider value takes blanks before it (one always stays).
std::string DetailLine(const std::string& label, const std::array<std::string, 3>& values) {
    std::string line = " " + label;
    // This cuts as well as pads: a label over 30 characters loses its end, so the first value
    // starts from the same column on each line.
    line.resize(31, ' ');
    for (const std::string& v : values) {
        const int width = ui::TextColumns(v);
        // A value 7 columns wide gets 8 blanks and one of 12 gets 3, both filling 15 columns. Up
        // to 14 columns this holds; a value of 15 still gets 1 blank, takes 16 columns and shifts
        // the rest of the line by one.
        const int blanks = width <= 10 ? 5 + 10 - width : std::max(1, 5 - (width - 10));
        line += std::string(static_cast<size_t>(blanks), ' ') + v;
    }
    return line + "\r\n";
}

void SummaryLine(ui::TextLines& lines, const std::string& label, const std::array<std::string, 3>& values) {
    lines.PrintAt(3, label);
    lines.PrintField(35, 10, values[0]);
    lines.PrintField(50, 10, values[1]);
    lines.PrintField(65, 10, values[2]);
    lines.EndLine();
}

void Heads(ui::TextLines& lines, const std::array<std::pair<int, const char*>, 3>& heads) {
    // Set ahead of all text, since the summary lines that follow choose no colour of their own.
    lines.SetForeColor(ui::kReportWhite);
    lines.PrintLine(" ");
    lines.PrintLine(" ");
    for (const auto& [column, text] : heads) lines.PrintAt(column, text);
    lines.EndLine();
    lines.PrintLine(" ");
}

// Profit is not kept in the tallies. It is subtracted here from the amounts before formatting, and
// is negative when cost exceeds sales.
std::array<std::string, 3> SalesValues(const MgtFigures& f, size_t p, const std::string& money) {
    return {Fmt(f.Sales[p], money), Fmt(f.Cost[p], money), Fmt(f.Sales[p] - f.Cost[p], money)};
}

std::array<std::string, 3> InventoryValues(const MgtFigures& f, const OfficeState& st) {
    return {Fmt(f.InvQty, st.Station.QuantityFormat), Fmt(f.InvCost, st.Station.MoneyFormat),
            Fmt(f.InvRetail, st.Station.MoneyFormat)};
}

// One printed document: the heading block, detail lines counted for the single page break, the total.
class PrintedReport {
public:
    // The date is read once into the title, so the heading of a second page repeats it even if the
    // day changes meanwhile.
    PrintedReport(std::string title, std::array<std::string, 3> heads)
        : title_(std::move(title) + suite::msr::LongDate(rt::Now())), heads_(std::move(heads)) {
        heading();
    }
    void detail(const std::string& label, const std::array<std::string, 3>& values) {
        steps_.push_back({Step::Op::Line, suite::msr::ValueParts(label, 4, values), false, 0});
        count();
    }
    std::vector<Step> finish(const std::string& label, const std::array<std::string, 3>& values) {
        blank();
        detail(label, values);
        steps_.push_back({Step::Op::EndDoc, {}, false, 0});
        // The steps are moved out, so this must be the last call on the object.
        return std::move(steps_);
    }

private:
    // Blank lines bypass detail() and so do not count towards the page break.
    void blank() { steps_.push_back({Step::Op::Line, {{1, " "}}, false, 0}); }
    void heading() {
        steps_.push_back({Step::Op::Font, {}, false, 0});
        steps_.push_back({Step::Op::Bold, {}, true, 0});
        blank();
        steps_.push_back({Step::Op::Line, {{1, title_}}, false, 0});
        blank();
        // The column heads go through detail() and are therefore counted as a line.
        detail("", heads_);
        steps_.push_back({Step::Op::Bold, {}, false, 0});
        blank();
    }
    void count() {
        if (++lines_ > 50 && !broken_) {
            // Must be set before heading() is called: heading() calls detail(), which comes back
            // here with lines_ still above 50, and without the flag the calls would never end.
            broken_ = true;
            steps_.push_back({Step::Op::NewPage, {}, false, 0});
            heading();
        }
    }

    std::string title_;
    std::array<std::string, 3> heads_;
    std::vector<Step> steps_;
    int lines_ = 0;
    bool broken_ = false;
};

}  // namespace

MgtFigures& MgtFigures::operator+=(const MgtFigures& o) {
    for (size_t i = 0; i < 3; ++i) {
        Sales[i] += o.Sales[i];
        Cost[i] += o.Cost[i];
    }
    InvQty += o.InvQty;
    InvCost += o.InvCost;
    InvRetail += o.InvRetail;
    return *this;
}

// Examples: "7" and "07" give 7, "123" gives 12 from its first two characters, and "00" gives 0,
// which means no department. The result can index DeptTally directly, as it is within 0 to 99.
int DepartmentOf(const std::string& department) {
    // One or two digits (nearly every department) are their number; anything else is read as CInt would.
    const auto digit = [&](size_t i) { return department[i] >= '0' && department[i] <= '9'; };
    // The length is tested first because digit() indexes the text without a bounds check.
    if (department.size() == 1 && digit(0)) return department[0] - '0';
    if (department.size() >= 2 && digit(0) && digit(1)) {
        const int n = (department[0] - '0') * 10 + (department[1] - '0');
        return n >= 1 && n <= 99 ? n : 0;
    }
    const std::string two = department.substr(0, 2);
    if (!rt::IsNumeric(two)) return 0;
    const int n = rt::CInt(std::string_view(two));
    return n >= 1 && n <= 99 ? n : 0;
}

bool Tally(OfficeState& st, int16_t mode, MgtTallies& t, const std::function<bool()>& stop) {
    t = {};
    if (stop()) return false;
    suite::DbStepRule rule(st, OfficeRetryLimits(st), "  (Tally)", "In Sub Tally.  ERROR: ");
    db::Database d;
    db::Recordset none;  // the read keeps no recordset open
    // The shared exit for a failed open, a failed read and a stop: partial sums are wiped so that
    // no caller can show them, and the database is closed.
    const auto failed = [&] {
        t = {};
        suite::CloseQuietly(none, d);
        return false;
    };
    if (!rule.Step([&] {
            d = db::DBEngine::Workspaces(0).OpenDatabase(st.Station.DataPath + std::string(suite::fn::Products));
        }))
        return failed();
    const bool noAverageCost = st.Settings.cell(SysDefCell::NoAverageCost) != 0;
    const auto tallyOne = [&](const db::QueryRow& r) {
        const ProductFigures p = ReadProduct(r);
        const bool counted =
            p.typeCode != 3 && p.typeCode != 4 && (mode != MgtMode::InventoryValue || p.typeCode == 0);
        if (!counted) return;
        const MgtFigures f = FiguresOf(p, noAverageCost);
        // Slot 0 stays empty. A product without a valid department reaches AllTally alone, which
        // is why the two totals on the reports can differ.
        if (p.department) t.DeptTally[static_cast<size_t>(p.department)] += f;
        t.AllTally += f;
    };
    // The records as they stand; no lock is taken. A retried read adds up again from the first record.
    struct Stopped {};
    bool stopped = false;
    if (!rule.Step([&] {
            t = {};
            int sliced = 0;
            try {
                d.ForEachRow(kTallySql, {}, [&](const db::QueryRow& r) {
                    // The question comes as row 4096, 8192 and so on arrives, before that row is
                    // added. The row callback returns nothing, so an exception is what leaves the
                    // walk early.
                    if (++sliced == kTallySlice) {
                        sliced = 0;
                        if (stop()) throw Stopped{};
                    }
                    tallyOne(r);
                });
            } catch (const Stopped&) {
                // Caught inside the step, so the retry rule sees a normal end and shows no box;
                // the flag then sends the pass through failed() instead of on to success.
                stopped = true;
            }
        }) || stopped)
        return failed();
    // Worked out once after a full pass, so a retried read cannot count a department twice.
    for (int dept = 1; dept <= 99; ++dept) t.DeptTallySum += t.DeptTally[static_cast<size_t>(dept)];
    suite::CloseQuietly(none, d);
    return true;
}

MgtScreen ShowSales(const OfficeState& st, const MgtTallies& t) {
    MgtScreen s;
    s.title = "Sales, Cost, and Profit Report";
    const std::string& money = st.Station.MoneyFormat;
    Heads(s.summary, {{{39, "SALES"}, {55, "COST"}, {68, "PROFIT"}}});
    for (size_t p = 0; p < 3; ++p)
        SummaryLine(s.summary, std::string(kPeriods[p]) + " All Departments:", SalesValues(t.AllTally, p, money));
    s.summary.PrintLine(" ");
    for (size_t p = 0; p < 3; ++p)
        SummaryLine(s.summary, std::string(kPeriods[p]) + " Departments 1-99:", SalesValues(t.DeptTallySum, p, money));
    // Every department is listed on screen, even with all zeros: three period lines and a blank
    // one each, 396 lines in all.
    for (int dept = 1; dept <= 99; ++dept) {
        for (size_t p = 0; p < 3; ++p)
            s.detail += DetailLine(DeptLabel(std::string(kPeriods[p]) + " Department ", dept),
                                   SalesValues(t.DeptTally[static_cast<size_t>(dept)], p, money));
        s.detail += "\r\n";
    }
    return s;
}

MgtScreen ShowInventory(const OfficeState& st, const MgtTallies& t) {
    MgtScreen s;
    s.title = "Inventory Value Report";
    Heads(s.summary, {{{37, "QUANTITY"}, {55, "COST"}, {68, "RETAIL"}}});
    SummaryLine(s.summary, "All Departments:", InventoryValues(t.AllTally, st));
    SummaryLine(s.summary, "Departments 1-99:", InventoryValues(t.DeptTallySum, st));
    // The screen lists all 99 departments, while the printed report leaves out those without
    // stock.
    for (int dept = 1; dept <= 99; ++dept)
        s.detail += DetailLine(DeptLabel("Department ", dept), InventoryValues(t.DeptTally[static_cast<size_t>(dept)], st));
    return s;
}

std::vector<Step> PrintSales(const OfficeState& st, const MgtTallies& t, int period) {
    // A period outside the range is pulled to the nearest end: -1 prints the day, 5 the year. This
    // keeps the index within kPeriods and the figure arrays.
    const size_t p = static_cast<size_t>(std::clamp(period, 0, 2));
    const std::string word = kPeriods[p];
    PrintedReport r("SALES, COST, & PROFIT BY DEPARTMENT - ", {"SALES", "COST", "PROFIT"});
    for (int dept = 1; dept <= 99; ++dept) {
        const MgtFigures& f = t.DeptTally[static_cast<size_t>(dept)];
        // The year's sales decide for every period.
        if (f.Sales[2] == Money()) continue;
        r.detail(DeptLabel(word + " Department ", dept), SalesValues(f, p, st.Station.MoneyFormat));
    }
    // The total covers all 99 departments, including those skipped above. A department with day
    // sales of 20.00 and year sales of zero has no line but is still in the day's total.
    return r.finish(word + " Departments 1-99:", SalesValues(t.DeptTallySum, p, st.Station.MoneyFormat));
}

std::vector<Step> PrintInventory(const OfficeState& st, const MgtTallies& t) {
    PrintedReport r("INVENTORY VALUE BY DEPARTMENT - ", {"QUANTITY", "COST", "RETAIL"});
    for (int dept = 1; dept <= 99; ++dept) {
        const MgtFigures& f = t.DeptTally[static_cast<size_t>(dept)];
        // Only quantities above zero were ever added, so a department skipped here has zero cost
        // and retail as well, and the printed lines account for the whole total.
        if (f.InvQty > Money()) r.detail(DeptLabel("Department ", dept), InventoryValues(f, st));
    }
    return r.finish("Departments 1-99:", InventoryValues(t.DeptTallySum, st));
}

}  // namespace office
