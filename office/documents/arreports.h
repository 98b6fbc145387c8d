// The report window `PageShow`: the A/R summary (every customer whose `receive` rows do not balance, in
// three orders, with the total outstanding) and the pay-period commission report (a block per employee
// with the product, service and rental commissions and the total due), each previewed as plain text and
// printed on request. The reduced member of the document frame: its own font table, top blocks, heads
// and page capacities.
//
//   office::PageShowReport report(st, screen, printer, office::ReportKind::Summary);
//   report.Form_Load();           // the summary by last name
//   report.menusort_Click(2);     // by customer code
//   report.menufile_Click(0);     // printed
//
// Commissions: a stored rate of 1 or more is a percentage (12.5 pays 12.5 % of the sales), one below 1 a
// fraction (0.125 pays the same); each commission is the period amount times the rate, to cents.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "office/core/state.h"
#include "platform/print/printer.h"
#include "platform/print/textpages.h"
#include "platform/runtime/money.h"

namespace office {

namespace ReportKind {
inline constexpr int16_t Summary = 0;
inline constexpr int16_t Commissions = 1;
}  // namespace ReportKind

// What the report routines ask of the window.
class ReportScreen {
public:
    virtual ~ReportScreen() = default;
    virtual void SetPreview(const std::string& text) = 0;
    // A screen that shows a long report a page at a time gives the lines of its page here, and takes each
    // page through SetPreviewPage (its text, its number from 1, whether a page follows); the report's text
    // is then never made whole. 0: the screen takes the whole text through SetPreview.
    virtual int PreviewPageLines() const { return 0; }
    virtual void SetPreviewPage(const std::string& text, int page, bool hasNext) {
        (void)page, (void)hasNext;
        SetPreview(text);
    }
    // Runs `tally` (the read of every row its first page needs; it asks `stop` between slices, and true
    // ends it) and then, when it returned true and was not stopped, `show`. A window shows itself first and
    // runs the tally once it is drawn, with its events running between the slices (ui::Preparing): Esc or
    // Cancel closes it with nothing shown. A screen without a window runs both at once.
    virtual void Prepare(std::function<bool(const std::function<bool()>& stop)> tally, std::function<void()> show) = 0;
    // The window's caption and its title label (Label1).
    virtual void SetTitles(const std::string& caption, const std::string& label) = 0;
    // The check mark of the "&Sort" menu on item 0 to 2 (-1: none), and the menu hidden.
    virtual void CheckSort(int index) = 0;
    virtual void HideSortMenu() = 0;
    virtual void CloseWindow() = 0;
};

// The summary window's print font styles 0 to 6 (never bold; any other number: the default font).
void SetReportFont(prn::Printer& printer, int style);

// The commission on a pay period's amount at a stored rate, to cents.
Money CommissionOf(Money amount, double storedRate);

class PageShowReport {
public:
    PageShowReport(OfficeState& st, ReportScreen& screen, prn::Printer& printer, int16_t mode);

    int16_t ReportMode = 0;
    int16_t PrintMode = 0;
    int SortOrder = 0;  // the summary's: 0 last name, 1 company, 2 customer code

    void Form_Load();
    void menusort_Click(int index);
    void menufile_Click(int index);

    // The two reports, previewed (PrintMode 0) or printed (1); the printed one ends its job.
    void SumAR();
    void SumCommissions();
    // Shows page `page` of the preview on a screen that pages it (the Previous and Next page
    // buttons); a page past the last is not shown. False when nothing was shown.
    bool ShowPreviewPage(int page);
    int PreviewPage() const { return pages_ ? pages_->Shown() : 0; }

    static constexpr int kSummaryFirstPage = 59;
    // The accounts read between two asks of the preview's stop check.
    static constexpr int kSummarySlice = 2048;
    static constexpr int kSummaryLaterPage = 63;
    static constexpr int kEmployeesPerPage = 10;

private:
    void printtop();
    void printcolumnheads();
    void setprintfont(int style) { SetReportFont(printer_, style); }
    std::string moneytext(Money amount) const;
    // The balances of the accounts that do not balance, read once; the lines are made from them as the
    // customers are read, in the summary's order. Nothing when it ended after an error.
    struct Balances;
    struct SummaryLine {
        std::string name, company, code;
        Money balance;
    };
    static void ForEachLine(const OfficeState& st, int sortOrder, const Balances& balances, Money& total,
                            const std::function<bool(const SummaryLine&)>& take);
    class SummaryPreview;
    class CommissionPreview;
    // Nothing when it ended after an error or when `stop` said so.
    std::shared_ptr<const Balances> ReadSummary(bool& receiveEmpty, const std::function<bool()>& stop);
    void SumARInner();
    // The preview's first page from the balances read (prepared_).
    void ShowSummary();
    void SumCommissionsInner();
    // Runs a report; a printer that fails aborts the job and shows "Printing Error".
    void Guarded(void (PageShowReport::*report)());

    OfficeState& st_;
    ReportScreen& screen_;
    prn::Printer& printer_;
    // The preview of a screen that pages it: the shown page's lines only.
    std::optional<prn::TextPages> pages_;
    // The balances the preview's tally read, and whether the table was empty.
    std::shared_ptr<const Balances> prepared_;
    bool preparedEmpty_ = false;
};

}  // namespace office
