// The A/R summary in its three orders and the pay-period commission report, previewed and printed.
#include "office/documents/arreports.h"
#include "tests/office/documents/fixture.h"

namespace {

// Runs PageShowReport for the accounts summary and for the commission report, checking the preview
// text as well as the printed pages. Form_Load tallies the data and sends the preview to this fake
// screen, which keeps the last text, titles and flags it was given. menusort_Click builds the
// summary again in another order, and menufile_Click(0) prints to the recording. Rows must be
// stored before Form_Load, and the report must be loaded before it is sorted or printed.
class FakeReportScreen : public office::ReportScreen {
public:
    std::string preview, caption, label;
    int checked = 0;
    bool sortHidden = false, closed = false;
    // Runs the tally at once and shows the report only if the tally returns true, so the preview
    // is ready as soon as Form_Load returns. The callback handed to the tally returns false each
    // time.
    void Prepare(std::function<bool(const std::function<bool()>&)> tally, std::function<void()> show) override {
        if (tally([] { return false; })) show();
    }
    void SetPreview(const std::string& text) override { preview = text; }
    void SetTitles(const std::string& c, const std::string& l) override { caption = c, label = l; }
    void CheckSort(int index) override { checked = index; }
    void HideSortMenu() override { sortHidden = true; }
    void CloseWindow() override { closed = true; }
};

class PageShowTest : public DocumentsTest {
protected:
    FakeReportScreen screen;

    // The rate and amount go to product sales only; service and rental are stored as zero. An
    // employee's commission therefore comes from the sales line alone.
    void employee(const std::string& id, const std::string& last, double rate, const char* products,
                  const std::string& first = "", const std::string& ssn = "") const {
        exec("employee.mdb",
             "INSERT INTO [employee] ([Employee ID], [Last Name], [First Name], [SSN], [Product Com Percent], "
             "[Service Com Percent], [Rental Com Percent], [Period Com Products], [Period Com Services], "
             "[Period Com Rents]) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
             {id, last, first, ssn, rate, 0.0, 0.0, M(products), M("0"), M("0")});
    }
    // `n` customers C0001 ... each owing 1.00, written in one transaction.
    void owingCustomers(int n) const {
        // Opens and closes its own handle around the shared helper, so the report finds the rows
        // already committed.
        db::Database d = database("customer.mdb");
        OwingCustomers(d, n);
        d.Close();
    }
};

TEST_F(PageShowTest, TheSummaryListsUnbalancedAccountsOnlyAndANegativeOneLowersTheTotal) {
    // Four accounts cover the cases: B1 owes 100.00 - 30.00 = 70.00, S1 is in credit at 10.00 -
    // 25.50 = -15.50, Z1 comes out even and N1 has no rows at all.
    customer("B1", "Baker", "Tom", "Baker's Hardware");
    customer("S1", "Smith", "Jane");
    customer("Z1", "Zero", "", "Even Co");
    customer("N1", "Nobody", "");
    row("B1", rt::MakeDate(2026, 1, 1), "100.00", "30.00");
    row("S1", rt::MakeDate(2026, 1, 1), "10.00", "0");
    row("S1", rt::MakeDate(2026, 1, 2), "0", "25.50");
    row("Z1", rt::MakeDate(2026, 1, 1), "40.00", "0");
    row("Z1", rt::MakeDate(2026, 1, 2), "0", "40.00");
    // Cents that do not add up exactly in binary still balance.
    customer("F1", "Fraction", "", "Cents Co");
    // In binary floating point 0.10 + 0.20 - 0.30 leaves a tiny remainder, which would list F1 as
    // unbalanced with 0.00. Exact money arithmetic gives zero and keeps it out.
    row("F1", rt::MakeDate(2026, 1, 1), "0.10", "0");
    row("F1", rt::MakeDate(2026, 1, 2), "0.20", "0");
    row("F1", rt::MakeDate(2026, 1, 3), "0", "0.30");
    office::PageShowReport report(st, screen, printer, office::ReportKind::Summary);
    report.Form_Load();
    EXPECT_EQ(screen.caption, "Accounts Receivable Summary Report");
    EXPECT_EQ(screen.label, "A/R Summary Report");
    EXPECT_EQ(screen.checked, 0);
    // Only B1 and S1 appear, in name order, and the total is 70.00 - 15.50 = 54.50. Name and
    // company take 28 characters each with a blank before and after, so the ten-wide amount, the
    // dashes and the total start after 59 characters.
    EXPECT_EQ(screen.preview,
              " Baker, Tom                   Baker's Hardware                  70.00\r\n"
              " Smith, Jane                                                   -15.50\r\n" +
                  std::string(59, ' ') + "----------\r\n" + std::string(59, ' ') + "     54.50\r\n");
}

TEST_F(PageShowTest, SortingByCustomerCodeShowsTheCodeAndMovesTheDashesAndTotalToFiftyToFiftyNine) {
    // The apostrophe and the bar in the code check that such characters pass through the queries
    // and the sorting unchanged.
    customer("O'B|1", "Obrien", "", "Irish Pub");
    customer("A1", "Zed", "Al", "Zed Co");
    row("O'B|1", rt::MakeDate(2026, 1, 1), "5.00", "0");
    row("A1", rt::MakeDate(2026, 1, 1), "7.00", "0");
    office::PageShowReport report(st, screen, printer, office::ReportKind::Summary);
    report.Form_Load();
    // Index 2 sorts by customer code: A1 comes before O'B|1, although by name Obrien would come
    // before Zed.
    report.menusort_Click(2);
    EXPECT_EQ(screen.checked, 2);
    // The code column is 18 wide where the company was 28, so the amounts start ten characters
    // earlier: 1 + 28 + 1 + 18 + 1 = 49 characters stand before the dashes.
    EXPECT_EQ(screen.preview,
              " " + office::LeftField("Zed, Al", 28) + " " + office::LeftField("A1", 18) + "       7.00\r\n" +
                  " " + office::LeftField("Obrien", 28) + " " + office::LeftField("O'B|1", 18) + "       5.00\r\n" +
                  std::string(49, ' ') + "----------\r\n" + std::string(49, ' ') + "     12.00\r\n");
    // Printing still carries all four columns.
    report.menufile_Click(0);
    ASSERT_EQ(recording->Delivered().size(), 1u);
    const prn::RecordedPage& page = recording->jobs[0].pages[0];
    // The company is missing from this preview but must still be on paper, beside the code.
    EXPECT_NE(Find(page, office::LeftField("Zed Co", 28)), nullptr);
    EXPECT_NE(Find(page, office::LeftField("A1", 18)), nullptr);
    // The weekday and date in the title come from the fixed clock.
    EXPECT_EQ(Find(page, "A/R SUMMARY REPORT - Monday, December 14, 2026")->font.size, 16);
}

TEST_F(PageShowTest, TheSixtiethCustomerStartsPageTwoAndTheHundredAndTwentyThirdPageThree) {
    // 123 customers split into 59 on the first page, 63 on the second (C0060 to C0122) and one on
    // the third.
    owingCustomers(123);
    office::PageShowReport report(st, screen, printer, office::ReportKind::Summary);
    report.Form_Load();
    report.menusort_Click(2);
    report.menufile_Click(0);
    ASSERT_EQ(recording->Delivered().size(), 1u);
    const prn::RecordedJob& job = recording->jobs[0];
    // The name column holds the same code, but in a field of another width. Padding to 18 makes
    // the search hit the customer code column only.
    auto pageOf = [&](const char* code) { return PageOf(job, office::LeftField(code, 18)); };
    EXPECT_EQ(pageOf("C0059"), 0);
    EXPECT_EQ(pageOf("C0060"), 1);
    EXPECT_EQ(pageOf("C0122"), 1);
    EXPECT_EQ(pageOf("C0123"), 2);
    // A following page begins with a blank line, the four heads and another blank line.
    const std::vector<std::string> texts = Texts(job.pages[1]);
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 6),
              (std::vector<std::string>{" ", "Name", "Company", "Customer Code", "Balance", " "}));
    // 123 accounts of 1.00 each; the total stands on the last page, right-aligned in ten
    // characters.
    EXPECT_EQ(PageOf(job, "    123.00"), 2);
}

TEST_F(PageShowTest, AnEmptyReceiveTableSaysEmptyDatabase) {
    // A customer alone is not enough: with no receive rows the report shows the message, and the
    // preview holds a short notice in place of a list.
    customer("A", "Smith", "Jane");
    prompts.ExpectBox("No A/R Transactions, select OK then Exit.").title("Empty Database").icon(ui::Icon::Critical);
    office::PageShowReport report(st, screen, printer, office::ReportKind::Summary);
    report.Form_Load();
    EXPECT_EQ(screen.preview, "No A/R Transactions");
}

TEST_F(PageShowTest, CommissionsAreTheRateAsAPercentOrAFractionToCents) {
    struct Case {
        double rate;
        const char* amount;
        const char* commission;
    } cases[] = {
        {12.5, "100.00", "12.50"}, {0.125, "100.00", "12.50"}, {1, "100.00", "1.00"},
        {2, "33.33", "0.67"},      {0, "100.00", "0.00"},      {0.5, "-10.01", "-5.01"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(office::CommissionOf(M(c.amount), c.rate), M(c.commission)) << c.rate << " of " << c.amount;
}

TEST_F(PageShowTest, TheCommissionReportListsEveryEmployeeInItsBlockWithTheGrandTotal) {
    // E1 earns 12.5 percent of 100.00, which is 12.50. E2 has no rate and no sales, yet must still
    // be listed with a full block of zeros.
    employee("E1", "Adams", 12.5, "100.00", "Ann", "123-45-6789");
    employee("E2", "Brown", 0, "0");
    office::PageShowReport report(st, screen, printer, office::ReportKind::Commissions);
    report.Form_Load();
    EXPECT_TRUE(screen.sortHidden);
    EXPECT_EQ(screen.caption, "Pay Period Commission Report");
    const std::string head = "EMPLOYEE ID      NAME/SSN                   PERCENT        AMOUNT    COMMISSION";
    EXPECT_EQ(head.size(), 79u);
    const std::string pad(23, ' ');
    // The amounts, the dashes and the grand total all end at column 79, the width of the head
    // line. An employee without an SSN keeps the two blanks that follow the name, as in E2's line.
    EXPECT_EQ(screen.preview,
              head + "\r\n\r\n" +
                  " E1          Adams, Ann  123-45-6789\r\n" +
                  pad + "Sales Commissions       12.5        100.00         12.50\r\n" +
                  pad + "Service Commissions     0.00          0.00          0.00\r\n" +
                  pad + "Rental Commissions      0.00          0.00          0.00\r\n" +
                  pad + "Pay Period Total    " + std::string(26, ' ') + "     12.50\r\n\r\n" +
                  " E2          Brown  \r\n" +
                  pad + "Sales Commissions       0.00          0.00          0.00\r\n" +
                  pad + "Service Commissions     0.00          0.00          0.00\r\n" +
                  pad + "Rental Commissions      0.00          0.00          0.00\r\n" +
                  pad + "Pay Period Total    " + std::string(26, ' ') + "      0.00\r\n\r\n" +
                  std::string(69, ' ') + "----------\r\n" + std::string(46, ' ') + "TOTAL COMMISSIONS DUE:      12.50\r\n");
}

TEST_F(PageShowTest, ACommissionReportLongerThanAPageIsPreviewedAPageAtATime) {
    employee("E1", "Adams", 12.5, "100.00");
    // 0.1 is below 1 and so counts as a fraction: a tenth of 50.00 is 5.00.
    employee("E2", "Brown", 0.1, "50.00");
    struct PagedScreen : FakeReportScreen {
        int page = 0;
        bool next = false;
        // Nine lines hold the head, a blank line, E1's block with its closing blank line and just
        // the name line of E2. The page break thus falls inside a block.
        int PreviewPageLines() const override { return 9; }
        void SetPreviewPage(const std::string& text, int p, bool n) override { preview = text, page = p, next = n; }
    } paged;
    office::PageShowReport report(st, paged, printer, office::ReportKind::Commissions);
    report.Form_Load();
    const std::string pad(23, ' ');
    // Preview pages count from 1, and the next flag tells the window that another page follows.
    EXPECT_EQ(paged.page, 1);
    EXPECT_TRUE(paged.next);
    EXPECT_EQ(paged.preview,
              "EMPLOYEE ID      NAME/SSN                   PERCENT        AMOUNT    COMMISSION\r\n\r\n"
              " E1          Adams  \r\n" +
                  pad + "Sales Commissions       12.5        100.00         12.50\r\n" +
                  pad + "Service Commissions     0.00          0.00          0.00\r\n" +
                  pad + "Rental Commissions      0.00          0.00          0.00\r\n" +
                  pad + "Pay Period Total    " + std::string(26, ' ') + "     12.50\r\n\r\n" +
                  " E2          Brown  \r\n");
    // The last page: the second block's end and the grand total, 12.50 and 5.00 to the cent.
    EXPECT_TRUE(report.ShowPreviewPage(2));
    // The second page carries on with E2's sales line; the heads are not repeated in the preview.
    EXPECT_FALSE(paged.next);
    EXPECT_EQ(paged.preview,
              pad + "Sales Commissions       0.10         50.00          5.00\r\n" +
                  pad + "Service Commissions     0.00          0.00          0.00\r\n" +
                  pad + "Rental Commissions      0.00          0.00          0.00\r\n" +
                  pad + "Pay Period Total    " + std::string(26, ' ') + "      5.00\r\n\r\n" +
                  std::string(69, ' ') + "----------\r\n" + std::string(46, ' ') + "TOTAL COMMISSIONS DUE:      17.50\r\n");
    // Asking for a page past the end returns false.
    EXPECT_FALSE(report.ShowPreviewPage(3));
}

TEST_F(PageShowTest, TheEleventhEmployeeStartsPageTwoBelowThreeBlankLinesTheHeadsAndABlankLine) {
    // Ten blocks fill the first page, so an eleventh employee is the smallest number that needs a
    // second. The padded ids keep E02 ahead of E10 when sorted as text.
    for (int i = 1; i <= 11; ++i) {
        char id[8];
        std::snprintf(id, sizeof id, "E%02d", i);
        // A rate of 10 is a percent, so each employee earns 1.00 and the grand total is 11.00.
        employee(id, std::string("Last") + id, 10, "10.00");
    }
    office::PageShowReport report(st, screen, printer, office::ReportKind::Commissions);
    report.Form_Load();
    report.menufile_Click(0);
    ASSERT_EQ(recording->Delivered().size(), 1u);
    const prn::RecordedJob& job = recording->jobs[0];
    auto pageOf = [&](const char* id) { return PageOf(job, office::LeftField(id, 11)); };
    EXPECT_EQ(pageOf("E10"), 0);
    EXPECT_EQ(pageOf("E11"), 1);
    const std::vector<std::string> texts = Texts(job.pages[1]);
    // Three blank lines, five heads and one blank line take texts 0 to 8, which leaves the first
    // employee's id, padded to 11, at text 9.
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 10),
              (std::vector<std::string>{" ", " ", " ", "Employee ID", "Name/SSN", "Percent", "Amount", "Commission",
                                        " ", office::LeftField("E11", 11)}));
    const prn::RecordedText* total = Find(job.pages[1], "TOTAL COMMISSIONS DUE:");
    ASSERT_NE(total, nullptr);
    EXPECT_TRUE(total->font.bold);
    EXPECT_NE(Find(job.pages[1], "     11.00"), nullptr);
}

TEST_F(PageShowTest, AnEmptyEmployeeTableSaysNoEmployees) {
    // The employee table is empty in the new store, so no setup is needed. The expected message
    // must be queued before Form_Load raises it.
    prompts.ExpectBox("No Employees, select OK then Exit.").title("Empty Database");
    office::PageShowReport report(st, screen, printer, office::ReportKind::Commissions);
    report.Form_Load();
    EXPECT_EQ(screen.preview, "No Employees");
}

TEST_F(PageShowTest, APrinterThatFailsShowsPrintingErrorAndLeavesNoJobOpen) {
    customer("A", "Smith", "Jane");
    row("A", rt::MakeDate(2026, 1, 1), "5.00", "0");
    office::PageShowReport report(st, screen, printer, office::ReportKind::Summary);
    report.Form_Load();
    // Kept for the last check: a failed print must leave the preview as it was.
    const std::string preview = screen.preview;
    // Two failure points in one short report. The jobs are cleared each round, so the single job
    // seen afterwards is the one that failed.
    for (int failAt : {2, 6}) {
        recording->jobs.clear();
        recording->FailAt(failAt);
        prompts.ExpectBox().title("Printing Error").icon(ui::Icon::Exclamation);
        report.menufile_Click(0);
        ASSERT_EQ(recording->jobs.size(), 1u);
        EXPECT_EQ(recording->jobs[0].state, prn::RecordedJob::State::Aborted);
        // An aborted job must also release the printer, or the next print would find a document
        // still open.
        EXPECT_FALSE(printer.DocumentOpen());
    }
    EXPECT_EQ(screen.preview, preview);
}

}  // namespace
