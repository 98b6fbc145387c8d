// The five screen reports of the sales report window, read back as (text, colour) lines without a
// window: the common frame, the fields, the money and count formats, the tax report's flags and the
// journal entry's conditional lines.
#include "office/close/salesreports.h"

#include "platform/runtime/errors.h"
#include "tests/office/close/reports_fixture.h"

namespace {

using ui::ColouredLine;

// `text` padded with blanks up to (not including) character column `column`.
std::string Pad(std::string text, int column) {
    // Columns count from 1, so the text is filled to column - 1 characters and whatever is
    // appended next starts at `column`: Pad("", 3) gives two blanks. A text already that long is
    // returned whole, never cut, and then pushes what follows to the right.
    if (static_cast<int>(text.size()) < column - 1) text.resize(static_cast<size_t>(column - 1), ' ');
    return text;
}

// A value line: the label from `labelColumn`, the three fields (already right-aligned texts) at columns.
std::string Row(const std::string& label, const char* day, const char* month, const char* year, int labelColumn = 3,
                int c1 = 34, int c2 = 49, int c3 = 65) {
    // Built from the inside out, each Pad measuring the whole line so far. With the default
    // columns the ten-character fields cover 34 to 43, 49 to 58 and 65 to 74, so a label starting
    // at column 3 has 31 characters before it meets the first field.
    return Pad(Pad(Pad(Pad("", labelColumn) + label, c1) + day, c2) + month, c3) + year;
}

// The words start at columns 40, 53 and 69, over the right-hand part of the three fields.
const std::string kHeading = Pad(Pad(Pad("", 40) + "DAY", 53) + "MONTH", 69) + "YEAR";
// Ten characters, the full width of a field; a shorter text would shift the fields after it in a
// line built by hand.
const char* const kZero = "     $0.00";

// A test writes its amounts with cur(), then calls load(), then draw(). The drawing works on the
// totals and flags held in st, so an amount or tax flag changed after load() does not show until
// load() runs again.
class SalesReportsTest : public ReportsTest {
protected:
    // Each call fills a new view, so lines of an earlier drawing cannot mix with those of the
    // next.
    office::ReportView draw(int16_t kind) {
        office::ReportView v;
        office::DrawReport(st, kind, v);
        return v;
    }
    void load(const std::string& column = "Current") {
        st.FormArgs.SalesColumn = column;
        // A failed ASSERT leaves only this helper: the tax flags are then not read, and the
        // calling test still goes on to draw.
        ASSERT_TRUE(office::LoadShownColumn(st));
        office::gettaxflags(st);
    }
};

TEST_F(SalesReportsTest, TheSalesReportDrawsTheFrameItsLinesAndTheirColours) {
    // The sales amounts go to different periods, so a figure drawn in the wrong column or added
    // into the wrong total shows up.
    cur(54, 1250);    // product sales, day
    cur(80, 200);     // service sales, month
    cur(112, 10000);  // special charges, year
    cur(51, 100);     // tax 1 collected, day
    load();
    const office::ReportView v = draw(office::ReportKind::Sales);
    EXPECT_EQ(v.title, "Sales Report - Current Month");
    EXPECT_TRUE(v.note);
    const long W = ui::kReportWhite, B = ui::kReportBlue;
    // Comparing the whole list fixes the order, the blank lines and the colours too. The day
    // column adds up as 12.50 sales + 1.00 tax = 13.50, while month and year have no tax and
    // repeat their sales totals.
    EXPECT_EQ(v.lines.Lines(),
              (std::vector<ColouredLine>{
                  {" ", W},
                  {" ", W},
                  {kHeading, ui::kReportRed},
                  {" ", ui::kReportRed},
                  {Row("Total Product Sales:", "    $12.50", kZero, kZero), W},
                  {Row("Total Service Sales:", kZero, "     $2.00", kZero), W},
                  {Row("Total Rentals:", kZero, kZero, kZero), W},
                  {Row("Total Special Charges:", kZero, kZero, "   $100.00"), W},
                  {Row("Total Sales:", "    $12.50", "     $2.00", "   $100.00"), B},
                  {" ", W},
                  {Row("Total Sales Tax 1 Collected:", "     $1.00", kZero, kZero), W},
                  {Row("Total Sales Tax 2 Collected:", kZero, kZero, kZero), W},
                  {Row("Total Sales Tax 3 Collected:", kZero, kZero, kZero), W},
                  {Row("Total Sales Taxes Collected:", "     $1.00", kZero, kZero), B},
                  {" ", W},
                  {Row("Total Sales & Sales Tax:", "    $13.50", "     $2.00", "   $100.00"), B},
                  {" ", W},
              }));
    // The work slots hold what was drawn last.
    EXPECT_EQ(st.SalesColumnTotals[120], Money::fromCents(1350));
    // Slot 120 matches the day figure of the last total, 13.50, and slot 125 its year figure,
    // 100.00.
    EXPECT_EQ(st.SalesColumnTotals[125], Money::fromCents(10000));
}

TEST_F(SalesReportsTest, AmountsFollowTheMoneyFormatAndKeepEveryDigit) {
    struct Case {
        const char* format;
        int64_t cents;
        std::string line;
    } cases[] = {
        {"$########0.00", 1250, Row("Total Product Sales:", "    $12.50", kZero, kZero)},
        {"########0.00", 1250, Row("Total Product Sales:", "     12.50", "      0.00", "      0.00")},
        // Wider than the field: it grows to the left, every digit kept.
        {"$########0.00", 1234567890, Pad("  Total Product Sales:", 32) + "$12345678.90" + "     " + kZero + "      " +
                                          kZero},
        {"########0.00", 123456789012, Pad("  Total Product Sales:", 31) + "1234567890.12" + "     " + "      0.00" +
                                          "      " + "      0.00"},
    };
    // The right edge of the field stays at column 43 in each case: $12345678.90 has 12 characters
    // and starts at column 32, 1234567890.12 has 13 and starts at 31. The month and year fields do
    // not move.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        st.Station.MoneyFormat = c.format;
        cur(54, c.cents);
        load();
        // Index 4 is the first value line, after two blank lines, the heading and the blank line
        // under it.
        EXPECT_EQ(draw(office::ReportKind::Sales).lines.Lines()[4].text, c.line);
    }
}

TEST_F(SalesReportsTest, ATenderNameOverThirtyOneCharactersPutsItsAmountsOnTheNextLine) {
    st.MiscText.UserTender1 = std::string(30, 'a') + ":";  // 31: ends at column 33
    st.MiscText.UserTender2 = std::string(31, 'b') + ":";  // 32: reaches column 34
    cur(9, 500);                                           // user tender 2, day
    load();
    const office::ReportView v = draw(office::ReportKind::Tenders);
    EXPECT_EQ(v.title, "Totals by Tender Accounts - Current Month");
    EXPECT_FALSE(v.note);
    const auto lines = v.lines.Lines();
    // Four frame lines, twelve tenders, and one line more for the name that did not fit.
    ASSERT_EQ(lines.size(), 4u + 12u + 1u);
    EXPECT_EQ(lines[4], (ColouredLine{Row("Cash:", kZero, kZero, kZero), ui::kReportWhite}));
    // The tenders alternate white and black, beginning with white.
    EXPECT_EQ(lines[7], (ColouredLine{Row("Mastercard Account:", kZero, kZero, kZero), ui::kReportBlack}));
    EXPECT_EQ(lines[11].text, Row(std::string(30, 'a') + ":", kZero, kZero, kZero));
    // The colour goes by tender, not by line: the long name and its amounts are both white, and
    // the next tender takes black. Alternating by line would turn the amounts black.
    EXPECT_EQ(lines[12], (ColouredLine{"  " + std::string(31, 'b') + ":", ui::kReportWhite}));
    // The label is empty, yet the amounts keep their usual columns.
    EXPECT_EQ(lines[13], (ColouredLine{Row("", "     $5.00", kZero, kZero, 1), ui::kReportWhite}));
    EXPECT_EQ(lines[14], (ColouredLine{Row("User defined:", kZero, kZero, kZero), ui::kReportBlack}));
    EXPECT_EQ(lines[16], (ColouredLine{Row("Food Stamps:", kZero, kZero, kZero), ui::kReportBlack}));
}

TEST_F(SalesReportsTest, CountsShowNoDecimalsAndTheMoneyFormatReturnsAfterThem) {
    // Counts are kept in the same money column as amounts, so seven transactions are stored as
    // 7.00 and drawn as "7".
    cur(50, 700);    // transactions, day: 7
    cur(111, 300);   // voids, year: 3
    cur(59, 125);    // returns, day
    cur(11, 2000);   // gift certificates redeemed, day
    load();
    const office::ReportView v = draw(office::ReportKind::Misc);
    EXPECT_EQ(v.title, "Miscellaneous Sales Info - Current Month");
    const auto lines = v.lines.Lines();
    ASSERT_EQ(lines.size(), 4u + 9u);
    // Here the alternation begins with black, the opposite of the tender report.
    EXPECT_EQ(lines[4], (ColouredLine{Row("Transactions:", "         7", "         0", "         0"), ui::kReportBlack}));
    EXPECT_EQ(lines[5], (ColouredLine{Row("Voided Transactions:", "         0", "         0", "         3"),
                                      ui::kReportWhite}));
    // The first amount checked after the counts: a count format left in force would lose the $ and
    // the cents of 1.25.
    EXPECT_EQ(lines[7], (ColouredLine{Row("Returns (taxes excluded):", "     $1.25", kZero, kZero), ui::kReportWhite}));
    EXPECT_EQ(lines[9].text, Row("Gift Certificates Redeemed:", "    $20.00", kZero, kZero));
    EXPECT_EQ(lines[11].text, Row("Register Payments to Accounts:", kZero, kZero, kZero));
    EXPECT_EQ(lines[12], (ColouredLine{Row("Cash Paid Out:", kZero, kZero, kZero), ui::kReportBlack}));
}

TEST_F(SalesReportsTest, WithAllTaxesOffTheTaxReportSaysSoOnItsFifthLine) {
    // The flags go into the tax file, so they must be written before load() reads it.
    taxFlags(0, 0, 0);
    load();
    const office::ReportView v = draw(office::ReportKind::Tax);
    EXPECT_EQ(v.title, "Tax Report - Current Month");
    // The heading is missing as well: its place and the line under it are plain white blanks, and
    // the message starts at column 28.
    EXPECT_EQ(v.lines.Lines(), (std::vector<ColouredLine>{{" ", ui::kReportWhite},
                                                           {" ", ui::kReportWhite},
                                                           {" ", ui::kReportWhite},
                                                           {" ", ui::kReportWhite},
                                                           {Pad("", 28) + "All Taxes are -OFF-", ui::kReportWhite}}));
}

TEST_F(SalesReportsTest, OnlyATaxThatIsOnGetsItsBlockAndANegativeNontaxableFigureShowsAsComputed) {
    taxFlags(0, 1, 0);
    // Taxable sales are set above total sales on purpose, so that the remainder falls below zero.
    cur(41, 10000);  // tax 2 taxable, day: 100.00
    cur(54, 6000);   // product sales, day: 60.00
    load();
    const auto lines = draw(office::ReportKind::Tax).lines.Lines();
    // Four frame lines and the six lines of one block; taxes 1 and 3 add nothing, not even a blank
    // line.
    ASSERT_EQ(lines.size(), 4u + 6u);
    EXPECT_EQ(lines[2], (ColouredLine{kHeading, ui::kReportRed}));
    EXPECT_EQ(lines[4].text, Row("Tax 2 Taxable Sales:", "   $100.00", kZero, kZero));
    EXPECT_EQ(lines[5].text, Row("Tax 2 Tax Exempt Sales:", kZero, kZero, kZero));
    EXPECT_EQ(lines[6].text, Row("Tax 2 Fd Stmp Tax Exempt Sales:", kZero, kZero, kZero));
    // Total sales less taxable sales, with both exempt figures zero: 60.00 - 100.00 = -40.00. The
    // minus sign stands before the $ and the figure is not held at zero.
    EXPECT_EQ(lines[7].text, Row("Tax 2 Nontaxable Sales:", "   -$40.00", kZero, kZero));
    EXPECT_EQ(lines[8], (ColouredLine{Row("Total Sales:", "    $60.00", kZero, kZero), ui::kReportBlue}));
    EXPECT_EQ(lines[9], (ColouredLine{" ", ui::kReportWhite}));
}

TEST_F(SalesReportsTest, AnUnreadableTaxFileGivesAllTaxesOff) {
    // Set beforehand, so that flags merely left as they were after the failed read would not pass.
    st.TaxTable.On1 = 1;
    write(std::string(suite::fn::Tax), "1\r\n2\r\n");
    office::gettaxflags(st);
    EXPECT_EQ(st.TaxTable.On1 + st.TaxTable.On2 + st.TaxTable.On3, 0);
}

TEST_F(SalesReportsTest, TheJournalEntryLeavesOutItsZeroConditionalLinesAndPlacesDebitsTwoColumnsLeft) {
    taxFlags(1, 0, 0);
    load();
    office::ReportView v = draw(office::ReportKind::Journal);
    EXPECT_EQ(v.title, "Suggested General Journal Entry - Current Month");
    // Debit labels start at column 3 and their fields at 32, 47 and 63; credit labels start at 6
    // with fields at 34, 49 and 65.
    const auto debit = [](const std::string& label, const char* d, const char* m, const char* y) {
        return Row(label, d, m, y, 3, 32, 47, 63);
    };
    const auto credit = [](const std::string& label, const char* d, const char* m, const char* y) {
        return Row(label, d, m, y, 6, 34, 49, 65);
    };
    std::vector<std::string> texts;
    // The text is pushed after the check, so texts.size() is the index of the line being checked.
    for (const ColouredLine& l : v.lines.Lines()) {
        // The heading and the blank line under it in red, all else white.
        EXPECT_EQ(l.colour, texts.size() == 2 || texts.size() == 3 ? ui::kReportRed : ui::kReportWhite) << l.text;
        texts.push_back(l.text);
    }
    // Tax 1 is on but collected nothing, so it has no line either: being switched on does not
    // bring a tax line in. Accounts Receivable stands on both sides and stays at zero.
    EXPECT_EQ(texts, (std::vector<std::string>{
                         " ", " ", kHeading, " ",
                         debit("Cash (Including Checks)", kZero, kZero, kZero),
                         debit("Charge Card Receivables", kZero, kZero, kZero),
                         debit("Accounts Receivable", kZero, kZero, kZero),
                         debit("Gift Certificates (Redeemed)", kZero, kZero, kZero),
                         credit("Sales (Product)", kZero, kZero, kZero),
                         credit("Sales (Service)", kZero, kZero, kZero),
                         credit("Sales (Rentals)", kZero, kZero, kZero),
                         credit("Sales (Special Charges)", kZero, kZero, kZero),
                         credit("Gift Certificates (Issued)", kZero, kZero, kZero),
                         credit("Accounts Receivable", kZero, kZero, kZero),
                     }));

    // One year amount each brings the lines back; a tax switched off that collected keeps its line. The four
    // charge cards add up into one line.
    cur(32, 100);   // user tender 1, year
    cur(36, 250);   // food stamps, year
    cur(102, 75);   // tax 2 collected, year (tax 2 off)
    cur(1, 1000);   // cash, day
    cur(2, 500);    // check, day
    // The cards get 1, 2, 4 and 8 dollars, so a card left out or counted twice changes the 15.00
    // expected below.
    cur(15, 100);   // visa, month
    cur(16, 200);   // mastercard, month
    cur(17, 400);   // amex, month
    cur(18, 800);   // novus, month
    load();
    v = draw(office::ReportKind::Journal);
    const auto lines = v.lines.Lines();
    // Four frame lines, six debits at indexes 4 to 9 and seven credits at 10 to 16. User defined,
    // food stamps and tax 2 are the three lines that came back.
    ASSERT_EQ(lines.size(), 4u + 6u + 7u);
    // Cash and checks share a line: 10.00 + 5.00 = 15.00.
    EXPECT_EQ(lines[4].text, debit("Cash (Including Checks)", "    $15.00", kZero, kZero));
    EXPECT_EQ(lines[5].text, debit("Charge Card Receivables", kZero, "    $15.00", kZero));
    EXPECT_EQ(lines[7].text, debit("User Defined Receivables", kZero, kZero, "     $1.00"));
    EXPECT_EQ(lines[9].text, debit("Food Stamps", kZero, kZero, "     $2.50"));
    EXPECT_EQ(lines[14].text, credit("Tax 2 Payabled", kZero, kZero, "     $0.75"));
    EXPECT_EQ(lines[15].text, credit("Gift Certificates (Issued)", kZero, kZero, kZero));
}

}  // namespace
