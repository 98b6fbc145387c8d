#include "office/documents/arreports.h"

#include <algorithm>
#include <cmath>

#include "common/dbretry.h"
#include "common/fieldhelpers.h"
#include "office/documents/docframe.h"
#include "office/core/settings.h"
#include "platform/db/dao.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/format.h"
#include "platform/runtime/strings.h"
#include "platform/ui/cursor.h"
#include "platform/ui/prompts.h"

namespace office {

namespace {

constexpr const char* kCommissionHead =
    "EMPLOYEE ID      NAME/SSN                   PERCENT        AMOUNT    COMMISSION";

// Last name, then ", " and the first name when there is one.
std::string ReportName(const std::string& last, const std::string& first) {
    return rt::Trim(first).empty() ? last : last + ", " + first;
}

// A right-aligned field whose text is cut to the width first (the percents).
std::string CutRightField(const std::string& text, size_t width) { return RightField(text.substr(0, width), width); }

}  // namespace

void SetReportFont(prn::Printer& printer, int style) {
    struct Style {
        const char* face;
        double size;
    };
    static constexpr Style kStyles[] = {{"Arial", 10},           {"Arial", 11},       {"Courier New", 12},
                                        {"Arial", 16},           {"Times New Roman", 10}, {"Courier New", 10},
                                        {"Arial", 14}};
    prn::Font font;
    if (style >= 0 && style < static_cast<int>(std::size(kStyles))) {
        font.name = kStyles[style].face;
        font.size = kStyles[style].size;
    }
    printer.SetFont(font);
}

Money CommissionOf(Money amount, double storedRate) {
    // A rate of 1 or more is a percentage, as the consignment terms read theirs; below 1 a fraction.
    const double rate = storedRate >= 1 ? storedRate / 100.0 : storedRate;
    return amount.times(rate).roundedToCents();
}

PageShowReport::PageShowReport(OfficeState& st, ReportScreen& screen, prn::Printer& printer, int16_t mode)
    : ReportMode(mode), st_(st), screen_(screen), printer_(printer) {}

std::string PageShowReport::moneytext(Money amount) const { return MoneyText(st_, amount); }

void PageShowReport::Form_Load() {
    PrintMode = 0;
    if (ReportMode == ReportKind::Summary) {
        screen_.SetTitles("Accounts Receivable Summary Report", "A/R Summary Report");
        menusort_Click(0);
        return;
    }
    screen_.SetTitles("Pay Period Commission Report", "Pay Period Commission Report");
    screen_.HideSortMenu();
    SumCommissions();
}

void PageShowReport::menusort_Click(int index) {
    if (index < 0 || index > 2) return;
    screen_.CheckSort(-1);
    PrintMode = 0;
    SortOrder = index;
    screen_.CheckSort(index);
    ui::Hourglass busy;
    SumAR();
}

void PageShowReport::menufile_Click(int index) {
    if (index == 2) {
        screen_.CloseWindow();
        return;
    }
    if (index != 0) return;
    ui::Hourglass busy;
    PrintMode = 1;
    prn::AbortOnFailure abort(printer_);
    try {
        printtop();
        setprintfont(5);
        if (ReportMode == ReportKind::Summary)
            SumARInner();
        else
            SumCommissionsInner();
    } catch (const rt::RuntimeError& e) {
        printer_.KillDoc();
        ui::SetMousePointer(ui::vbDefault);
        ShowPrintingError(st_, e.number(), e.description());
    }
    // A report that stopped before its end leaves no job open for the next print.
    if (printer_.DocumentOpen()) printer_.KillDoc();
    PrintMode = 0;
}

void PageShowReport::printtop() {
    const std::string today = rt::Format(rt::Today(), "Long Date");
    if (ReportMode == ReportKind::Summary) {
        setprintfont(3);
        printer_.Print(" ");
        PrintAt(printer_, 8, "A/R SUMMARY REPORT - " + today);
        printer_.Print();
        printer_.Print(" ");
        printcolumnheads();
        printer_.Print(" ");
        return;
    }
    setprintfont(6);
    printer_.Print(" ");
    PrintAt(printer_, 8, "Pay Period Commission Report - " + today);
    printer_.Print();
    printer_.Print(" ");
    printcolumnheads();
}

void PageShowReport::printcolumnheads() {
    setprintfont(5);
    if (ReportMode == ReportKind::Summary)
        PrintHeadLine(printer_, {{4, "Name"}, {35, "Company"}, {68, "Customer Code"}, {89, "Balance"}});
    else
        PrintHeadLine(printer_,
                      {{2, "Employee ID"}, {17, "Name/SSN"}, {58, "Percent"}, {78, "Amount"}, {87, "Commission"}});
}

struct PageShowReport::Balances {
    // The balance (charges less payments) of each account that does not balance, by its code in capitals
    // (the rows are found by code ignoring case), in the order of the codes: only what a line needs.
    struct Owed {
        std::string code;
        Money balance;
        bool operator<(const Owed& o) const { return code < o.code; }
    };
    std::vector<Owed> owed;
    const Money* find(const std::string& code) const {
        const Owed key{rt::UCase(code), Money()};
        const auto it = std::lower_bound(owed.begin(), owed.end(), key);
        return it != owed.end() && it->code == key.code ? &it->balance : nullptr;
    }
};

namespace {

const char* SummaryQuery(int sortOrder) {
    switch (sortOrder) {
        case 1:
            return "SELECT [Customer Code], [Last Name], [First Name], [Company] FROM [customer] ORDER BY [Company]";
        case 2:
            return "SELECT [Customer Code], [Last Name], [First Name], [Company] FROM [customer] ORDER BY "
                   "[Customer Code]";
        default:
            return "SELECT [Customer Code], [Last Name], [First Name], [Company] FROM [customer] ORDER BY "
                   "[Last Name]";
    }
}

}  // namespace

// Hands each line of the summary, in its order, to `take` as the customers are read forward (none of them
// kept), adding its balance to `total`; stops where `take` says so.
void PageShowReport::ForEachLine(const OfficeState& st, int sortOrder, const Balances& balances, Money& total,
                                 const std::function<bool(const SummaryLine&)>& take) {
    struct Stop {};
    db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(st.Station.DataPath + "customer.mdb");
    SummaryLine line;
    try {
        d.ForEachRow(SummaryQuery(sortOrder), {}, [&](const db::QueryRow& r) {
            const std::string code = r[0].textOr("");
            const Money* balance = balances.find(code);
            if (!balance) return;
            line.code = code;
            line.name = ReportName(suite::NullToText(r[1]), suite::NullToText(r[2]));
            line.company = suite::NullToText(r[3]);
            line.balance = *balance;
            total += *balance;
            if (!take(line)) throw Stop{};
        });
    } catch (const Stop&) {
    }
    d.Close();
}

// The summary's preview: a line per account, then the rule and the total under the balances.
class PageShowReport::SummaryPreview : public prn::LineReport {
public:
    SummaryPreview(const OfficeState& st, int sortOrder, std::shared_ptr<const Balances> balances)
        : st_(st), sortOrder_(sortOrder), balances_(std::move(balances)) {}

    void Run(const prn::TakeLine& take) override {
        Money total;
        bool stopped = false;
        std::string text;
        ForEachLine(st_, sortOrder_, *balances_, total, [&](const SummaryLine& l) {
            text = " " + LeftField(l.name, 28) + " " +
                   (sortOrder_ == 2 ? LeftField(l.code, 18) : LeftField(l.company, 28)) + " " +
                   MoneyText(st_, l.balance);
            stopped = !take(text);
            return !stopped;
        });
        if (stopped) return;
        const std::string indent(sortOrder_ == 2 ? 49 : 59, ' ');
        if (take(indent + "----------")) take(indent + MoneyText(st_, total));
    }

private:
    const OfficeState& st_;
    int sortOrder_;
    std::shared_ptr<const Balances> balances_;
};

std::shared_ptr<const PageShowReport::Balances> PageShowReport::ReadSummary(bool& receiveEmpty,
                                                                          const std::function<bool()>& stop) {
    if (stop()) return nullptr;
    suite::DbStepRule rule(st_, OfficeRetryLimits(st_), "  (SumAR)", "In Sub SumAR.  ERROR: ");
    auto balances = std::make_shared<Balances>();
    struct Stopped {};
    bool stopped = false;
    const bool read = rule.Step([&] {
        receiveEmpty = false;
        *balances = Balances();
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(st_.Station.DataPath + "customer.mdb");
        // Every customer's balance in one pass over the rows, grouped by code ignoring case as the rows are
        // found by code. The amounts are summed in whole ten-thousandths, which a double holds exactly, so
        // the sums are the money type's to the last digit.
        auto tenThousandths = [](const db::Variant& v) {
            return Money::fromRaw(static_cast<int64_t>(std::llround(v.doubleOr(0))));
        };
        std::vector<Balances::Owed>& owed = balances->owed;
        // A slice of accounts at a time, `stop` asked between them.
        int sliced = 0;
        try {
            d.ForEachRow(
                "SELECT [Customer Code], Sum(Round([Payment] * 10000)), Sum(Round([Charge] * 10000)) FROM [receive] "
                "GROUP BY [Customer Code]",
                {}, [&](const db::QueryRow& r) {
                    if (++sliced == kSummarySlice) {
                        sliced = 0;
                        if (stop()) throw Stopped{};
                    }
                    owed.push_back({rt::UCase(r[0].textOr("")), tenThousandths(r[2]) - tenThousandths(r[1])});
                });
        } catch (const Stopped&) {
            stopped = true;
            d.Close();
            return;
        }
        receiveEmpty = owed.empty();
        d.Close();
        // Codes that differ in case only are one account; a balanced account is not listed.
        std::stable_sort(owed.begin(), owed.end());
        size_t kept = 0;
        for (size_t i = 0; i < owed.size();) {
            Balances::Owed account = std::move(owed[i]);
            for (++i; i < owed.size() && owed[i].code == account.code; ++i) account.balance += owed[i].balance;
            if (account.balance != Money()) owed[kept++] = std::move(account);
        }
        owed.resize(kept);
        owed.shrink_to_fit();
    });
    if (!read || stopped) return nullptr;
    return balances;
}

void PageShowReport::SumAR() { Guarded(&PageShowReport::SumARInner); }

void PageShowReport::Guarded(void (PageShowReport::*report)()) {
    try {
        (this->*report)();
    } catch (const rt::RuntimeError& e) {
        printer_.KillDoc();
        ui::SetMousePointer(ui::vbDefault);
        ShowPrintingError(st_, e.number(), e.description());
    }
}

bool PageShowReport::ShowPreviewPage(int page) {
    if (!pages_) return false;
    suite::DbStepRule rule(st_, OfficeRetryLimits(st_), "  (SumAR)", "In Sub SumAR.  ERROR: ");
    bool shown = false;
    if (!rule.Step([&] { shown = pages_->Show(page); }) || !shown) return false;
    screen_.SetPreviewPage(pages_->Text(), pages_->Shown(), pages_->HasNext());
    return true;
}

void PageShowReport::SumARInner() {
    if (PrintMode == 0) {
        pages_.reset();
        prepared_.reset();
        screen_.SetPreview("");
        // The first page waits for every account's balance: read once the window is drawn.
        screen_.Prepare(
            [this](const std::function<bool()>& stop) {
                prepared_ = ReadSummary(preparedEmpty_, stop);
                return prepared_ != nullptr;
            },
            [this] { Guarded(&PageShowReport::ShowSummary); });
        return;
    }
    bool receiveEmpty = false;
    const std::shared_ptr<const Balances> balances = ReadSummary(receiveEmpty, [] { return false; });
    if (!balances) return;
    if (receiveEmpty) {
        screen_.SetPreview("No A/R Transactions");
        ui::SetMousePointer(ui::vbDefault);
        ui::MsgBox("No A/R Transactions, select OK then Exit.", ui::vbOKOnly + ui::vbCritical, "Empty Database");
        return;
    }
    // Printed as the lines are read: the printer takes each as it comes.
    Money total;
    int lineCount = 0;
    int pageLimit = kSummaryFirstPage;
    ForEachLine(st_, SortOrder, *balances, total, [&](const SummaryLine& l) {
        PrintAt(printer_, 4, LeftField(l.name, 28));
        PrintAt(printer_, 35, LeftField(l.company, 28));
        PrintAt(printer_, 68, LeftField(l.code, 18));
        PrintAt(printer_, 86, moneytext(l.balance));
        printer_.Print();
        if (++lineCount >= pageLimit) {
            printer_.NewPage();
            lineCount = 0;
            pageLimit = kSummaryLaterPage;
            printer_.Print(" ");
            printcolumnheads();
            printer_.Print(" ");
        }
        return true;
    });
    PrintAt(printer_, 86, "----------");
    printer_.Print();
    PrintAt(printer_, 86, moneytext(total));
    printer_.Print();
    printer_.EndDoc();
}

void PageShowReport::ShowSummary() {
    const std::shared_ptr<const Balances> balances = std::move(prepared_);
    if (!balances) return;
    if (preparedEmpty_) {
        screen_.SetPreview("No A/R Transactions");
        ui::SetMousePointer(ui::vbDefault);
        ui::MsgBox("No A/R Transactions, select OK then Exit.", ui::vbOKOnly + ui::vbCritical, "Empty Database");
        return;
    }
    auto preview = std::make_shared<SummaryPreview>(st_, SortOrder, balances);
    if (const int lines = screen_.PreviewPageLines(); lines > 0) {
        // A page at a time: the report's lines are made as each page is shown.
        pages_.emplace(preview, lines);
        ShowPreviewPage(1);
        return;
    }
    suite::DbStepRule rule(st_, OfficeRetryLimits(st_), "  (SumAR)", "In Sub SumAR.  ERROR: ");
    std::string text;
    if (rule.Step([&] { text = prn::WholeText(*preview); })) screen_.SetPreview(text);
}

void PageShowReport::SumCommissions() { Guarded(&PageShowReport::SumCommissionsInner); }

namespace {

// One employee's block of the commission report, as read from its row.
struct CommissionBlock {
    std::string id, nameSsn;
    double rates[3] = {0, 0, 0};
    Money amounts[3];
    Money commissions[3];
    Money total;
};

// Hands each employee's block, in last-name order, to `take` as the rows are read forward (none kept);
// false from `take` stops. False when the table could not be read to its end (the report stops quietly
// there: what was read is reported).
bool ForEachCommission(const OfficeState& st, const std::function<bool(const CommissionBlock&)>& take) {
    struct Stop {};
    static const char* const kRates[] = {"Product Com Percent", "Service Com Percent", "Rental Com Percent"};
    static const char* const kAmounts[] = {"Period Com Products", "Period Com Services", "Period Com Rents"};
    try {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(st.Station.DataPath + "employee.mdb");
        CommissionBlock e;
        try {
            d.ForEachRow("SELECT * FROM [employee] ORDER BY [Last Name]", {}, [&](const db::QueryRow& r) {
                e.id = suite::NullToText(r("Employee ID"));
                e.nameSsn = ReportName(suite::NullToText(r("Last Name")), suite::NullToText(r("First Name"))) +
                            "  " + suite::NullToText(r("SSN"));
                e.total = Money();
                for (int k = 0; k < 3; ++k) {
                    e.rates[k] = r(kRates[k]).doubleOr(0);
                    e.amounts[k] = r(kAmounts[k]).moneyOr(Money());
                    e.commissions[k] = CommissionOf(e.amounts[k], e.rates[k]);
                    e.total += e.commissions[k];
                }
                if (!take(e)) throw Stop{};
            });
        } catch (const Stop&) {
        }
        d.Close();
    } catch (const rt::RuntimeError&) {
        return false;
    }
    return true;
}

const char* const kCommissionLabels[] = {"Sales Commissions   ", "Service Commissions ", "Rental Commissions  "};

}  // namespace

// The commission report's preview: the heads, a block per employee, then the grand total (left out when
// the table could not be read to its end).
class PageShowReport::CommissionPreview : public prn::LineReport {
public:
    explicit CommissionPreview(const OfficeState& st) : st_(st) {}

    void Run(const prn::TakeLine& take) override {
        if (!take(kCommissionHead) || !take("")) return;
        Money grand;
        bool stopped = false;
        const bool whole = ForEachCommission(st_, [&](const CommissionBlock& e) {
            grand += e.total;
            stopped = !block(take, e);
            return !stopped;
        });
        if (stopped || !whole) return;
        if (take(std::string(69, ' ') + "----------"))
            take(std::string(46, ' ') + "TOTAL COMMISSIONS DUE: " + MoneyText(st_, grand));
    }

private:
    bool block(const prn::TakeLine& take, const CommissionBlock& e) const {
        if (!take(" " + LeftField(e.id, 11) + " " + e.nameSsn)) return false;
        for (int k = 0; k < 3; ++k)
            if (!take(std::string(23, ' ') + kCommissionLabels[k] + std::string(4, ' ') +
                      CutRightField(rt::Format(e.rates[k], "0.00"), 4) + std::string(4, ' ') +
                      MoneyText(st_, e.amounts[k]) + std::string(4, ' ') + MoneyText(st_, e.commissions[k])))
                return false;
        return take(std::string(23, ' ') + "Pay Period Total    " + std::string(26, ' ') + MoneyText(st_, e.total)) &&
               take("");
    }

    const OfficeState& st_;
};

void PageShowReport::SumCommissionsInner() {
    // An employee table without a row says so (one that cannot be read is reported as far as it goes).
    bool any = true;
    try {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(st_.Station.DataPath + "employee.mdb");
        db::Recordset rs = d.OpenRecordset("SELECT TOP 1 [Employee ID] FROM [employee]", db::dbOpenSnapshot);
        any = !rs.Eof();
        rs.Close();
        d.Close();
    } catch (const rt::RuntimeError&) {
    }
    if (!any) {
        if (PrintMode == 1) printer_.Print(" ");
        screen_.SetPreview("No Employees");
        ui::SetMousePointer(ui::vbDefault);
        ui::MsgBox("No Employees, select OK then Exit.", ui::vbOKOnly + ui::vbCritical, "Empty Database");
        return;
    }
    if (PrintMode == 0) {
        pages_.reset();
        auto preview = std::make_shared<CommissionPreview>(st_);
        if (const int lines = screen_.PreviewPageLines(); lines > 0) {
            // A page at a time: the blocks are made as each page is shown.
            pages_.emplace(preview, lines);
            ShowPreviewPage(1);
            return;
        }
        screen_.SetPreview(prn::WholeText(*preview));
        return;
    }
    // Printed as the rows are read: the printer takes each block as it comes.
    printer_.Print(" ");
    Money grand;
    int onPage = 0;
    const bool whole = ForEachCommission(st_, [&](const CommissionBlock& e) {
        grand += e.total;
        PrintAt(printer_, 1, LeftField(e.id, 11));
        PrintAt(printer_, 15, e.nameSsn);
        printer_.Print();
        for (int k = 0; k < 3; ++k) {
            PrintAt(printer_, 23, kCommissionLabels[k]);
            PrintAt(printer_, 61, CutRightField(rt::Format(e.rates[k], "0.00"), 4));
            PrintAt(printer_, 74, moneytext(e.amounts[k]));
            PrintAt(printer_, 87, moneytext(e.commissions[k]));
            printer_.Print();
        }
        PrintAt(printer_, 23, "Pay Period Total    ");
        PrintAt(printer_, 87, moneytext(e.total));
        printer_.Print();
        printer_.Print(" ");
        if (++onPage == kEmployeesPerPage) {
            printer_.NewPage();
            onPage = 0;
            for (int i = 0; i < 3; ++i) printer_.Print(" ");
            printcolumnheads();
            printer_.Print(" ");
            setprintfont(5);
        }
        return true;
    });
    if (!whole) return;
    printer_.SetFontBold(true);
    PrintAt(printer_, 87, "----------");
    printer_.Print();
    PrintAt(printer_, 62, "TOTAL COMMISSIONS DUE:");
    PrintAt(printer_, 87, moneytext(grand));
    printer_.Print();
    printer_.EndDoc();
}

}  // namespace office
