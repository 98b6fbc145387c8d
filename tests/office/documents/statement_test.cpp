// Account statements: browsing with Next and Previous, the statement's values and lines, and the range
// run with its copies.
#include "office/documents/statement.h"
#include "tests/office/documents/fixture.h"

namespace {

// Drives a statement document against a fake screen. A test lays customers and receivable rows,
// calls Open with a range flag and one or two codes, and then presses buttons: Command1_Click
// browses and prints single statements, Command2_Click starts the range run. The document writes
// what it shows into the screen's preview, boxes and flags, and its pages land in the recording
// printer. Message boxes are announced to prompts before the call that raises them.
class StatementTest : public DocumentsTest {
protected:
    FakeDocumentScreen screen;
    // Built after screen, since members are built in the order they are declared and doc is handed
    // the screen. Values a test later sets on screen, such as copies, reach doc through it.
    office::StatementDocument doc{st, screen, printer};

    // A, B (no rows), C and D with rows; B and D are customers, A and C are too.
    void fourCustomers() {
        // B is left without rows on purpose: it is the gap that browsing and range runs have to
        // cross. The three amounts, dates and references all differ, so one customer's row can't
        // pass for another's.
        for (const char* c : {"A", "B", "C", "D"}) customer(c, std::string("Last") + c, "First");
        row("A", rt::MakeDate(2026, 3, 1), "10.00", "0", "", "1001");
        row("C", rt::MakeDate(2026, 3, 2), "20.00", "0", "", "1002");
        row("D", rt::MakeDate(2026, 3, 3), "30.00", "0", "", "1003");
    }
};

TEST_F(StatementTest, ThePreviewShowsEachRowWithTheRunningBalanceThenTheTotalsAndTheNote) {
    customer("C1001", "Smith", "Jane");
    row("C1001", rt::MakeDate(2026, 11, 14), "150.00", "0", "Balance Forward", "");
    row("C1001", rt::MakeDate(2026, 12, 4), "0", "25.00", "Payment on account", "004711");
    doc.Open({false, "C1001", ""});
    // The balance runs from row to row: 0 + 150.00 gives 150.00, then 150.00 - 25.00 gives 125.00,
    // which is also the total. The credit is shown before the charge, though row() takes the
    // charge first. Rows, rule and total all end at character 79 (69 spaces and 10 dashes, for
    // example), so one changed width breaks the alignment.
    EXPECT_EQ(screen.preview,
              " 11/14/2026 "
              "         Balance Forward           "
              "      0.00     150.00     150.00\r\n"
              " 12/4/2026  004711   Payment on account        "
              "     25.00       0.00     125.00\r\n" +
                  std::string(69, ' ') + "----------\r\n" + std::string(62, ' ') + "TOTAL:     125.00\r\n\r\n\r\n"
                  "NOTE: Individual transactions may be edited, added,\r\n"
                  "or delected in the A/R Transations database table.\r\n"
                  "Go to File, Open Database Table, A/R Transactions.\r\n");
    EXPECT_EQ(screen.boxes[office::kSubjectBox], "C1001");
    // The number is the code, a dash and the statement's day as yymmdd: December 14, 2026 gives
    // 261214.
    EXPECT_EQ(screen.boxes[office::kNumberBox], "C1001-261214");
    EXPECT_EQ(screen.boxes[office::kDateBox], "December 14, 2026");
    EXPECT_TRUE(screen.printNextPrevious);
    // "EOF" in NextCode means that no customer with rows follows. Next stays enabled even so,
    // because the end of the file is told by a box when it is pressed.
    EXPECT_EQ(doc.NextCode, "EOF");
}

TEST_F(StatementTest, ACustomerWithoutRowsShowsNothingAndNextShowsTheFirstCustomerWithRows) {
    fourCustomers();
    doc.Open({false, "B", ""});
    EXPECT_EQ(screen.preview, "No A/R Transactions");
    EXPECT_EQ(doc.NotFound, 1);
    EXPECT_TRUE(screen.printNextPrevious);
    // From a customer without rows Next starts at the front, so it shows A and not C, the one that
    // follows B in code order.
    doc.Command1_Click(1);
    EXPECT_EQ(screen.boxes[office::kSubjectBox], "A");
    EXPECT_EQ(doc.NextCode, "C");
}

TEST_F(StatementTest, NextPastTheLastSaysBottomOfFileEachTimeAndPreviousBeforeTheFirstTopOfFile) {
    fourCustomers();
    doc.Open({false, "C", ""});
    doc.Command1_Click(1);
    EXPECT_EQ(doc.ShownCode, "D");
    const std::string shown = screen.preview;
    // Two rounds show that a refused step changes nothing: the box comes again and the preview
    // stays D's.
    for (int i = 0; i < 2; ++i) {
        prompts.ExpectBox("Bottom of File").title("Bottom of File").icon(ui::Icon::Information);
        doc.Command1_Click(1);
        EXPECT_EQ(screen.preview, shown);
    }
    // The refused steps did not move the place either. Previous goes from D to C, and then over B,
    // which has no rows, to A.
    doc.Command1_Click(2);
    EXPECT_EQ(doc.ShownCode, "C");
    doc.Command1_Click(2);
    EXPECT_EQ(doc.ShownCode, "A");
    prompts.ExpectBox("Top of File").title("Top of File").icon(ui::Icon::Information);
    doc.Command1_Click(2);
    EXPECT_EQ(doc.ShownCode, "A");
}

TEST_F(StatementTest, AnEmptyReceiveTableSaysEmptyDatabaseAndLeavesOnlyExit) {
    customer("A", "Smith", "Jane");
    prompts.ExpectBox("No A/R Transactions, select OK then Exit.").title("Empty Database").icon(ui::Icon::Critical);
    doc.Open({false, "A", ""});
    EXPECT_EQ(screen.preview, "No A/R Transactions");
    // A customer without rows among others that have some keeps these buttons. Here there is
    // nothing to print or to move to, so they go off and only the way out stays.
    EXPECT_FALSE(screen.printNextPrevious);
    EXPECT_TRUE(screen.exitEnabled);
}

TEST_F(StatementTest, CodesWithAnApostropheOrABarAreFoundAndShownAsTheyAre) {
    // An apostrophe ends a text in SQL, so a code pasted into a query as it stands would not be
    // found. The same document is opened again for each code, while the customers of earlier
    // rounds stay in the table.
    for (const char* code : {"O'BRIEN", "A|B", "LONGCUSTOMERCODE17"}) {
        SCOPED_TRACE(code);
        customer(code, "Name", "First");
        row(code, rt::MakeDate(2026, 5, 1), "5.00", "0");
        doc.Open({false, code, ""});
        EXPECT_EQ(screen.boxes[office::kSubjectBox], code);
        EXPECT_NE(screen.preview.find("5.00"), std::string::npos);
    }
    // The last code has 18 characters. The number keeps its first 12, LONGCUSTOMER, while the
    // subject box shows the code whole.
    EXPECT_EQ(screen.boxes[office::kNumberBox], "LONGCUSTOMER-261214");
}

TEST_F(StatementTest, TheAddressClosesUpInOnePass) {
    // The four lines are the name after "ATTN: ", the company, the street, and the city with state
    // and zip. Missing parts take their separators with them: no zip gives "Town, IL", and no
    // city, state or zip gives an empty line without a comma. An empty line is closed by moving
    // the later ones up, and the result still has four lines, so the free one ends at the bottom.
    struct Case {
        const char* first;
        const char* last;
        const char* company;
        const char* address;
        const char* city;
        const char* state;
        const char* zip;
        std::vector<std::string> lines;
    } cases[] = {
        {"Jane", "Smith", "Acme", "1 Road", "Town", "IL", "60000",
         {"ATTN: Jane Smith", "Acme", "1 Road", "Town, IL  60000"}},
        {"", "", "Acme", "1 Road", "Town", "IL", "60000", {"Acme", "1 Road", "Town, IL  60000", ""}},
        {"Jane", "Smith", "Acme", "1 Road", "", "", "", {"ATTN: Jane Smith", "Acme", "1 Road", ""}},
        {"Jane", "", "", "1 Road", "Town", "IL", "", {"ATTN: Jane", "1 Road", "Town, IL", ""}},
        // Two empty lines at the top: one pass leaves one at the top.
        {"", "", "", "1 Road", "Town", "IL", "60000", {"", "1 Road", "Town, IL  60000", ""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(office::StatementAddress(c.first, c.last, c.company, c.address, c.city, c.state, c.zip), c.lines)
            << c.first << "/" << c.company;
    }
}

TEST_F(StatementTest, ARowWithoutItsCustomerShowsAnEmptyAddressAndHeading) {
    heading("MAIN", {"Store", "Street", "", ""});
    customer("A", "Smith", "Jane");
    row("A", rt::MakeDate(2026, 5, 1), "5.00", "0");
    // A receivable row whose code has no customer record is still a stop for Next.
    row("GHOST", rt::MakeDate(2026, 5, 1), "7.00", "0");
    doc.Open({false, "A", ""});
    EXPECT_EQ(screen.boxes[0], "Store");
    doc.Command1_Click(1);
    EXPECT_EQ(doc.ShownCode, "GHOST");
    // Box 0 held "Store" a moment ago. If these boxes were not emptied, GHOST's statement would
    // carry the heading and address of the customer shown before it.
    for (int i : {0, 1, 13, 14, 15, 16}) EXPECT_EQ(screen.boxes[static_cast<size_t>(i)], "") << i;
    EXPECT_EQ(screen.headingLabel, "");
}

TEST_F(StatementTest, ACreditGivesANegativeTotalDue) {
    customer("A", "Smith", "Jane");
    row("A", rt::MakeDate(2026, 5, 1), "10.00", "0");
    // The credit is larger than the charge: 10.00 - 35.50 = -25.50. The minus sign has to survive
    // in the preview and on the page.
    row("A", rt::MakeDate(2026, 5, 2), "0", "35.50");
    doc.Open({false, "A", ""});
    EXPECT_NE(screen.preview.find("TOTAL:     -25.50\r\n"), std::string::npos);
    doc.Command1_Click(0);
    ASSERT_EQ(recording->Delivered().size(), 1u);
    const prn::RecordedPage& page = recording->jobs[0].pages[0];
    EXPECT_NE(Find(page, "TOTAL DUE:"), nullptr);
    // The last "-25.50" is the total, in bold; the one before it the balance of the last row.
    const prn::RecordedText* total = nullptr;
    // There is no break at a match, so total ends on the last text that fits.
    for (const prn::RecordedItem& item : page.items)
        if (const auto* t = std::get_if<prn::RecordedText>(&item); t && t->text == "    -25.50") total = t;
    ASSERT_NE(total, nullptr);
    EXPECT_TRUE(total->font.bold);
    EXPECT_FALSE(Find(page, "    -25.50")->font.bold);
}

TEST_F(StatementTest, EachFieldOfARowPrintsAtItsColumn) {
    customer("A", "Smith", "Jane");
    row("A", rt::MakeDate(2026, 5, 1), "10.00", "2.50", "Invoice 7", "T0042");
    doc.Open({false, "A", ""});
    doc.Command1_Click(0);
    ASSERT_EQ(recording->Delivered().size(), 1u);
    // Each field is padded to a fixed width before it is placed: 10 characters for the date and
    // the amounts, 9 for the reference, 25 for the description ("Invoice 7" and 16 spaces). The
    // credit stands left of the charge, and the balance is 10.00 - 2.50 = 7.50.
    ExpectColumns(recording->jobs[0].pages.at(0), {{"  5/1/2026", 1},
                                                   {"T0042    ", 15},
                                                   {"Invoice 7" + std::string(16, ' '), 26},
                                                   {"      2.50", 61},
                                                   {"     10.00", 74},
                                                   {"      7.50", 87}});
}

TEST_F(StatementTest, WhatTheUserTypedIntoTheTopBoxesIsPrinted) {
    customer("A", "Smith", "Jane");
    row("A", rt::MakeDate(2026, 5, 1), "10.00", "0");
    doc.Open({false, "A", ""});
    // Changed after Open, so the text can reach the page only if printing takes the boxes as they
    // stand and not the values read from the database.
    screen.boxes[office::kAddressBox] = "  ATTN: Accounts Payable ";
    doc.Command1_Click(0);
    EXPECT_NE(Find(recording->jobs.at(0).pages.at(0), "ATTN: Accounts Payable"), nullptr);
}

TEST_F(StatementTest, ARangeSkipsItsFirstCustomerWithoutRowsAndPrintsEachStatementItsCopiesBeforeTheNext) {
    fourCustomers();
    doc.Open({true, "B", "D"});
    screen.copies = "3";
    prompts.ExpectBox("Print Job Completed. Press OK, to Exit.").title("Statements Sent To Printer");
    doc.Command2_Click(0);
    const std::vector<const prn::RecordedJob*> jobs = recording->Delivered();
    // C and D have rows, and each is printed 3 times, which makes 6 jobs. B, the first code of the
    // range, adds none.
    ASSERT_EQ(jobs.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        const char* code = i < 3 ? "C" : "D";
        EXPECT_NE(Find(jobs[i]->pages[0], code), nullptr) << i;
        // Browsing goes from B to A, the first customer with rows. A range must not do that: A
        // lies before its start.
        EXPECT_EQ(Find(jobs[i]->pages[0], "A"), nullptr) << i;
    }
    EXPECT_TRUE(screen.closed);
}

TEST_F(StatementTest, ARangeWithoutRowsSaysSoAndCloses) {
    fourCustomers();
    // "BZ" sorts after B and before C, so the range holds B alone, which has no rows.
    doc.Open({true, "B", "BZ"});
    prompts.ExpectBox("No A/R Transactions for Selected Customers. Press OK, to Exit.").title("No Transactions");
    doc.Command2_Click(0);
    EXPECT_TRUE(recording->jobs.empty());
    EXPECT_TRUE(screen.closed);
}

TEST_F(StatementTest, ARangeWhosePrinterFailsStopsWithoutSayingItCompleted) {
    fourCustomers();
    doc.Open({true, "A", "D"});
    screen.copies = "2";
    recording->FailAt(30);
    prompts.ExpectBox().title("Printing Error");
    doc.Command2_Click(0);
    ASSERT_FALSE(recording->jobs.empty());
    EXPECT_EQ(recording->jobs.back().state, prn::RecordedJob::State::Aborted);
    // A whole run would deliver 6 jobs: A, C and D, two copies each. Fewer shows that the run
    // stopped at the failure and did not go on with the next copy or customer.
    EXPECT_LT(recording->Delivered().size(), 6u);
    EXPECT_TRUE(screen.closed);
}

TEST_F(StatementTest, AnErrorWhileReadingIsShownNamingSumARAndTheButtonsComeBack) {
    fourCustomers();
    doc.Open({false, "A", ""});
    // A code that breaks nothing but a database that is gone: the reading fails and names SumAR.
    doc.Close();
    prompts.ExpectBox().title(office::kMessageTitle);
    doc.Command1_Click(1);
    // The size is checked first because the next line reads element 0. One failure must raise one
    // box, not a second one on the way out.
    ASSERT_EQ(prompts.shown().size(), 1u);
    EXPECT_NE(prompts.shown()[0].text.find("In Sub SumAR.  ERROR: "), std::string::npos) << prompts.shown()[0].text;
    // A failed read must not leave the window stuck with its buttons off: the user can still try
    // again or leave.
    EXPECT_TRUE(screen.printNextPrevious);
    EXPECT_TRUE(screen.exitEnabled);
}

}  // namespace
