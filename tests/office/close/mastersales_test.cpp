// The master sales report as the back office prints it: both pages as column text from the recording
// printer, the title by column, "OFF" blocks for a tax not in use, the lines left out when zero, wide
// amounts keeping every digit, and a printer that fails part way.
#include "office/close/mastersales.h"

#include <variant>

#include "office/close/salesreports.h"
#include "platform/runtime/dates.h"
#include "tests/office/close/reports_fixture.h"

namespace {

// Each test fills totals by row number, prints through the recording printer and compares the
// pages as text. The amounts set here land in the DAY column; MONTH and YEAR stay zero.
class MasterSalesTest : public ReportsTest {
protected:
    // The fixed clock gives the title its "Monday, December 14, 2026" when the column is
    // "Current". All three taxes are switched on, so a test that needs one out of use turns it off
    // itself.
    void SetUp() override {
        ReportsTest::SetUp();
        rt::SetClock(rt::MakeDate(2026, 12, 14, 10, 30));
        st.FormArgs.SalesColumn = "Current";
        st.TaxTable.On1 = 1;
        st.TaxTable.On2 = 1;
        st.TaxTable.On3 = 1;
    }
    // The clock is reset so that the fixed date doesn't reach later tests.
    void TearDown() override {
        rt::ResetClock();
        ReportsTest::TearDown();
    }
    // Amounts are given in cents, so 1250 prints as $12.50. Rows used below are 54 for product
    // sales, 52 for tax 2 collected, 41 for tax 2's taxable sales and 9 for the second user
    // tender. The row is used as an index as it stands, so it must lie within the totals.
    void set(int row, int64_t cents) { st.SalesColumnTotals[static_cast<size_t>(row)] = Money::fromCents(cents); }
    // The pages of the one delivered job as column text, a column a character of the receipt font.
    std::vector<std::string> pages() {
        const auto delivered = rec->Delivered();
        // ASSERT macros need a function returning void, so this one records the failure and
        // returns an empty list. The callers' ASSERT on two pages then stops the test before p[0]
        // is touched.
        EXPECT_EQ(delivered.size(), 1u);
        if (delivered.empty()) return {};
        // The receipt font must be set before measuring, because the width of "X" and the text
        // height taken next become the grid that turns positions into columns and lines.
        printer.SetFontName(st.FontSettings.FontName);
        printer.SetFontSize(st.FontSettings.FontSize);
        const prn::ColumnGrid grid{printer.TextWidth("X"), printer.TextHeight()};
        std::vector<std::string> out;
        for (const prn::RecordedPage& p : delivered[0]->pages) out.push_back(prn::RenderColumns(p, grid));
        return out;
    }
    // Prints on the printer the test shares and returns the pages. It expects exactly one
    // delivered job, so a test that prints more than once has to clear rec->jobs and call MasterSR
    // itself.
    std::vector<std::string> print() {
        office::MasterSR(st, printer, 2);
        return pages();
    }
};

// Product sales 12.50 and tax 2 of 0.75 collected on 10.00 taxable, the day only; every tax on.
const char* const kPage1 =
    "\n"
    "MASTER SALES REPORT - Monday, December 14, 2026\n"
    "\n"
    "                                             DAY          MONTH           YEAR\n"
    "\n"
    "SALES REPORT\n"
    "   Total Product Sales:                   $12.50          $0.00          $0.00\n"
    "   Total Service Sales:                    $0.00          $0.00          $0.00\n"
    "   Total Rentals:                          $0.00          $0.00          $0.00\n"
    "   Total Special Charges:                  $0.00          $0.00          $0.00\n"
    "     Total Sales:                         $12.50          $0.00          $0.00\n"
    "\n"
    "   Sales Tax 1 Collected:                  $0.00          $0.00          $0.00\n"
    "   Sales Tax 2 Collected:                  $0.75          $0.00          $0.00\n"
    "   Sales Tax 3 Collected:                  $0.00          $0.00          $0.00\n"
    "     Total Taxes Collected:                $0.75          $0.00          $0.00\n"
    "\n"
    "   Total Sales & Sales Tax:               $13.25          $0.00          $0.00\n"
    "\n"
    "TAX REPORT\n"
    "   Tax 1 Taxable Sales:                    $0.00          $0.00          $0.00\n"
    "   Tax 1 Tax Exempt Sales:                 $0.00          $0.00          $0.00\n"
    "   Tax 1 Fd Stmp Tax Exempt:               $0.00          $0.00          $0.00\n"
    "   Tax 1 Nontaxable Sales:                $12.50          $0.00          $0.00\n"
    "\n"
    "     Total Sales:                         $12.50          $0.00          $0.00\n"
    "\n"
    "   Tax 2 Taxable Sales:                   $10.00          $0.00          $0.00\n"
    "   Tax 2 Tax Exempt Sales:                 $0.00          $0.00          $0.00\n"
    "   Tax 2 Fd Stmp Tax Exempt:               $0.00          $0.00          $0.00\n"
    "   Tax 2 Nontaxable Sales:                 $2.50          $0.00          $0.00\n"
    "\n"
    "     Total Sales:                         $12.50          $0.00          $0.00\n"
    "\n"
    "   Tax 3 Taxable Sales:                    $0.00          $0.00          $0.00\n"
    "   Tax 3 Tax Exempt Sales:                 $0.00          $0.00          $0.00\n"
    "   Tax 3 Fd Stmp Tax Exempt:               $0.00          $0.00          $0.00\n"
    "   Tax 3 Nontaxable Sales:                $12.50          $0.00          $0.00\n"
    "\n"
    "     Total Sales:                         $12.50          $0.00          $0.00\n"
    "\n"
    "MISCELLANEOUS INFORMATION\n"
    "   Transactions:                               0              0              0\n"
    "   Voided Transactions:                        0              0              0\n"
    "   Return Transactions:                        0              0              0\n"
    "   Returns (taxes excluded):               $0.00          $0.00          $0.00\n"
    "   Gift Certificates Issued:               $0.00          $0.00          $0.00\n"
    "   Gift Certificates Redeemed:             $0.00          $0.00          $0.00\n"
    "   Transaction Discounts:                  $0.00          $0.00          $0.00\n"
    "   Payments to Accounts:                   $0.00          $0.00          $0.00\n"
    "   Cash Paid Out:                          $0.00          $0.00          $0.00\n"
    "\n"
    "* All sales totals have been adjusted to account for sales returns.\n";
// Two blank lines come before this page's title and one before page 1's, which is why later tests
// look for the title at index 2 here and at index 1 there. Of the three tax lines in the journal
// entry only tax 2's is present, since only its amount isn't zero.
const char* const kPage2 =
    "\n"
    "\n"
    "MASTER SALES REPORT - Monday, December 14, 2026\n"
    "\n"
    "                                             DAY          MONTH           YEAR\n"
    "\n"
    "TOTALS BY TENDER ACCOUNT\n"
    "\n"
    "   Cash:                                   $0.00          $0.00          $0.00\n"
    "   Check:                                  $0.00          $0.00          $0.00\n"
    "   VISA:                                   $0.00          $0.00          $0.00\n"
    "   Mastercard:                             $0.00          $0.00          $0.00\n"
    "   American Express:                       $0.00          $0.00          $0.00\n"
    "   Discover/NOVUS:                         $0.00          $0.00          $0.00\n"
    "   In-House Credit:                        $0.00          $0.00          $0.00\n"
    "   User defined:                           $0.00          $0.00          $0.00\n"
    "   User defined:                           $0.00          $0.00          $0.00\n"
    "   User defined:                           $0.00          $0.00          $0.00\n"
    "   Gift Certificates (Redeemed):           $0.00          $0.00          $0.00\n"
    "   Food Stamps:                            $0.00          $0.00          $0.00\n"
    "\n"
    "\n"
    "\n"
    "SUGGESTED GENERAL JOURNAL ENTRY\n"
    "\n"
    "     Cash (Including Checks)               $0.00          $0.00          $0.00\n"
    "     Charge Card Receivables               $0.00          $0.00          $0.00\n"
    "     Accounts Receivable                   $0.00          $0.00          $0.00\n"
    "     Gift Certificates (Redeemed)          $0.00          $0.00          $0.00\n"
    "        Sales (Product)                   $12.50          $0.00          $0.00\n"
    "        Sales (Service)                    $0.00          $0.00          $0.00\n"
    "        Sales (Rentals)                    $0.00          $0.00          $0.00\n"
    "        Sales (Special Charges)            $0.00          $0.00          $0.00\n"
    "        Tax 2 Payabled                     $0.75          $0.00          $0.00\n"
    "        Gift Certificates (Issued)         $0.00          $0.00          $0.00\n"
    "        Accounts Receivable                $0.00          $0.00          $0.00\n"
    "\n"
    "\n"
    "\n"
    "                         Page 2 of 2 - End of Report\n";

// Three totals feed all the figures. Sales of 12.50 plus tax of 0.75 give 13.25, and 12.50 less
// the 10.00 taxable leaves 2.50 nontaxable for tax 2. Taxes 1 and 3 have no taxable sales, so
// their whole 12.50 is nontaxable.
TEST_F(MasterSalesTest, BothPagesPrintAsTheLineTableGivesThem) {
    set(54, 1250);
    set(52, 75);
    set(41, 1000);
    const auto p = print();
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0], kPage1);
    EXPECT_EQ(p[1], kPage2);
    // Column text carries no font, so name and weight are checked on the recorded item itself.
    // std::get throws if the page's first item is not text.
    const auto* job = rec->Delivered()[0];
    ASSERT_FALSE(job->pages[0].items.empty());
    const auto& first = std::get<prn::RecordedText>(job->pages[0].items[0]);
    EXPECT_EQ(first.font.name, "Courier New");
    EXPECT_TRUE(first.font.bold);
}

// The lines of a page as text, one entry a line, trailing blanks dropped.
std::vector<std::string> Lines(const std::string& page) {
    std::vector<std::string> out;
    size_t at = 0;
    // Each pass cuts the text between two newlines, so a blank line becomes an empty entry and
    // keeps the indexes in step with the page. Text after the last newline is not returned: "a\nb"
    // gives only "a".
    for (size_t nl; (nl = page.find('\n', at)) != std::string::npos; at = nl + 1) out.push_back(page.substr(at, nl - at));
    return out;
}
// The whole line must be equal, blanks included, so a figure moved by one column counts as
// missing.
bool HasLine(const std::string& page, const std::string& line) {
    for (const std::string& l : Lines(page))
        if (l == line) return true;
    return false;
}
// Finds the text anywhere in the page, even inside a longer line, which suits checks that a label
// is absent.
bool Mentions(const std::string& page, const std::string& text) { return page.find(text) != std::string::npos; }

// A month's name takes the place of the date in the title, on both pages, so the fixed clock has
// no part in it.
TEST_F(MasterSalesTest, AMonthColumnEndsTheTitleWithItsName) {
    st.FormArgs.SalesColumn = "March";
    const auto p = print();
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(Lines(p[0])[1], "MASTER SALES REPORT - March");
    EXPECT_EQ(Lines(p[1])[2], "MASTER SALES REPORT - March");
}

// No total is set, so every amount is zero. The journal's conditional lines must go, while the
// tender lines stay with $0.00 and the transaction counts print as a bare 0 without a dollar sign.
TEST_F(MasterSalesTest, AnAllZeroColumnLeavesOutTheConditionalLinesAndShowsPlainZeroCounts) {
    const auto p = print();
    ASSERT_EQ(p.size(), 2u);
    // The newline after "Food Stamps" keeps this entry from matching the tender line "Food
    // Stamps:", which has to remain and is expected just below.
    for (const char* gone : {"User Defined Receivables", "Food Stamps\n", "Tax 1 Payable", "Tax 2 Payabled",
                             "Tax 3 Payable"})
        EXPECT_FALSE(Mentions(p[1], gone)) << gone;
    EXPECT_TRUE(HasLine(p[1], "   Food Stamps:                            $0.00          $0.00          $0.00"));
    for (const char* count : {"   Transactions:                               0              0              0",
                              "   Voided Transactions:                        0              0              0",
                              "   Return Transactions:                        0              0              0"})
        EXPECT_TRUE(HasLine(p[0], count)) << count;
}

// Switching tax 2 off changes only its block of the tax report. The 0.75 already collected still
// counts in the tax lines, in the 13.25 total and in the journal entry on page 2.
TEST_F(MasterSalesTest, ATaxNotInUseShowsOffInItsBlockWhileItsCollectedAmountsStay) {
    st.TaxTable.On2 = 0;
    set(52, 75);   // tax 2 collected, day
    set(54, 1250);
    const auto p = print();
    ASSERT_EQ(p.size(), 2u);
    // Twelve blanks between the words make a step of 15 columns, the same as between the amounts,
    // so each OFF ends where its figure would.
    const std::string off = "OFF            OFF            OFF";
    for (const char* label : {"Tax 2 Taxable Sales:", "Tax 2 Tax Exempt Sales:", "Tax 2 Fd Stmp Tax Exempt:",
                              "Tax 2 Nontaxable Sales:"}) {
        std::string line = std::string("   ") + label;
        // Padding to 45 columns puts the first OFF in columns 46 to 48, under DAY. The longest
        // label takes 28 columns with its indent, so resize never cuts one.
        line.resize(45, ' ');
        EXPECT_TRUE(HasLine(p[0], line + off)) << label;
    }
    const std::vector<std::string> lines = Lines(p[0]);
    // Lines 22 and 29: "Total Sales:" after tax 1's block shows its amounts, after tax 2's "OFF".
    size_t totals = 0;
    // Four lines begin with this indented label: the sales report's own total, then one after each
    // tax block. The third therefore belongs to tax 2 and is the only one that may show OFF.
    // "Total Sales & Sales Tax:" has a smaller indent and is not counted.
    for (const std::string& l : lines)
        if (l.rfind("     Total Sales:", 0) == 0) {
            ++totals;
            EXPECT_EQ(l.find("OFF") != std::string::npos, totals == 3) << l;
        }
    // Without this count the loop would pass even if the lines were gone from the page.
    EXPECT_EQ(totals, 4u);
    EXPECT_TRUE(HasLine(p[0], "   Sales Tax 2 Collected:                  $0.75          $0.00          $0.00"));
    EXPECT_TRUE(HasLine(p[0], "     Total Taxes Collected:                $0.75          $0.00          $0.00"));
    EXPECT_TRUE(HasLine(p[0], "   Total Sales & Sales Tax:               $13.25          $0.00          $0.00"));
    EXPECT_TRUE(HasLine(p[1], "        Tax 2 Payabled                     $0.75          $0.00          $0.00"));
}

// The amount prints without thousands separators and grows to the left: its 12 characters take
// columns 37 to 48, so the right edge and the next two columns stay where they were.
TEST_F(MasterSalesTest, AnAmountWiderThanItsFieldKeepsEveryDigit) {
    set(54, 1234567890);  // 12,345,678.90
    const auto p = print();
    ASSERT_EQ(p.size(), 2u);
    EXPECT_TRUE(HasLine(p[0], "   Total Product Sales:             $12345678.90          $0.00          $0.00")) << p[0];
}

TEST_F(MasterSalesTest, AUserTenderNameReachingPastColumn38PutsItsFiguresOnTheNextLine) {
    // With the indent of 3, 34 letters and the colon end at column 38 and the figures still follow
    // on the line. One letter more ends at column 39 and sends them to the next line.
    st.MiscText.UserTender1 = std::string(34, 'u') + ":";  // columns 4 to 38: stays on its line
    st.MiscText.UserTender2 = std::string(35, 'v') + ":";  // reaches column 39
    set(9, 500);                                           // user tender 2, day
    const auto p = print();
    ASSERT_EQ(p.size(), 2u);
    EXPECT_TRUE(HasLine(p[1], "   " + std::string(34, 'u') + ":     $0.00          $0.00          $0.00"));
    // The long name must stand alone on its line. Its figures follow in their usual columns, $5.00
    // ending at column 48, so the amounts still line up with the other tenders.
    EXPECT_TRUE(HasLine(p[1], "   " + std::string(35, 'v') + ":"));
    EXPECT_TRUE(HasLine(p[1], "                                           $5.00          $0.00          $0.00"));
}

// Three failure points are tried, from the first to one much later. Each must leave no delivered
// job and no open document, and the same printer object must then print a whole report.
TEST_F(MasterSalesTest, APrinterFailurePartWayShowsItsBoxAbortsTheJobAndTheNextPrintIsWhole) {
    for (int k : {1, 40, 200}) {
        SCOPED_TRACE(k);
        // Jobs of the round before are dropped, so the checks on delivered and aborted jobs see
        // this print only.
        rec->jobs.clear();
        rec->FailAt(k);
        // No text is given here, so only title, icon and buttons are matched. The message is
        // checked further down by its beginning, "Error 482.", VB's number for a printer error.
        prompts.ExpectBox().title("Printing Error").icon(ui::Icon::Exclamation).buttons(ui::vbOKOnly);
        office::MasterSR(st, printer, 2);
        prompts.verify();
        // back() on an empty list is undefined, so the test stops here if no box was shown. The
        // last box is the one of this round.
        ASSERT_FALSE(prompts.shown().empty());
        EXPECT_EQ(prompts.shown().back().text.rfind("Error 482.  ", 0), 0u) << prompts.shown().back().text;
        EXPECT_TRUE(rec->Delivered().empty());
        // Each job that was started must be marked as aborted. If the failure came before any job
        // was recorded, the loop has nothing to check.
        for (const auto& job : rec->jobs) EXPECT_EQ(job.state, prn::RecordedJob::State::Aborted);
        EXPECT_FALSE(printer.DocumentOpen());
        // The aborted job is cleared away so that the retry is counted alone. FailAt is not called
        // again, and the second print is expected to run through with both pages.
        rec->jobs.clear();
        office::MasterSR(st, printer, 2);
        ASSERT_EQ(rec->Delivered().size(), 1u);
        EXPECT_EQ(rec->Delivered()[0]->pages.size(), 2u);
    }
}

}  // namespace
