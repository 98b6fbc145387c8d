// The document frame on the statement: paging of the printed body, the top block's places and fonts,
// the heading block, the money text, the copies box and a printer that fails.
#include "office/documents/statement.h"
#include "tests/office/documents/fixture.h"

namespace {

// Prints customer statements through the shared document frame and checks the recorded pages, the
// fake window's state and the prompts. A test writes a customer and its rows, opens the document
// for one customer or for a range, then presses a button. For a single customer Command1_Click(0)
// prints at once. For a range the copies frame comes up first, and Command2_Click prints or
// cancels from there. Data must be in the store before printing, and an expected prompt must be
// announced before the click that raises it.
class FrameTest : public DocumentsTest {
protected:
    FakeDocumentScreen screen;
    // Built from the screen above and the fixture's printer, so both must be constructed before it
    // and outlive it.
    office::StatementDocument doc{st, screen, printer};

    // Customer C1 with `n` rows, transaction numbers T0001 ... in date order.
    void rowsOfC1(int n) {
        customer("C1", "Smith", "Jane");
        db::Database d = database("customer.mdb");
        db::Workspace ws = db::DBEngine::Workspaces(0);
        ws.BeginTrans();  // one sync for all the rows
        for (int i = 1; i <= n; ++i) {
            char t[8];
            std::snprintf(t, sizeof t, "T%04d", i);
            // Row i is dated i days after January 1, 2026: T0001 falls on January 2 and T0106 on
            // April 17. Distinct rising dates make the printed order the same as the number order.
            d.Execute("INSERT INTO [receive] ([Customer Code], [Transaction Date], [Charge], [Payment], [Transaction]) "
                      "VALUES (?, ?, ?, ?, ?)",
                      {"C1", rt::DateAdd("d", i, rt::MakeDate(2026, 1, 1)), M("1.00"), M("0"), t}, db::dbFailOnError);
        }
        ws.CommitTrans();
        d.Close();
    }
    // Opens the statement for C1 alone and prints it once. The reference points into the
    // recording's job list, so it must not be used after that list is cleared or grows.
    const prn::RecordedJob& printOne() {
        doc.Open({false, "C1", ""});
        doc.Command1_Click(0);
        EXPECT_EQ(recording->Delivered().size(), 1u);
        return recording->jobs.back();
    }
};

TEST_F(FrameTest, TheBodyPagesAtFortyTwoThenSixtyThreeBelowABlankLineAndTheHeads) {
    // 106 rows are 42 for the first page, 63 for the second (T0043 to T0105) and one more to force
    // a third.
    rowsOfC1(106);
    const prn::RecordedJob& job = printOne();
    ASSERT_EQ(job.pages.size(), 3u);
    // The trailing blanks belong to the printed field; PageOf compares whole texts, so "T0042"
    // alone would not be found.
    EXPECT_EQ(PageOf(job, "T0042    "), 0);
    EXPECT_EQ(PageOf(job, "T0043    "), 1);
    EXPECT_EQ(PageOf(job, "T0105    "), 1);
    EXPECT_EQ(PageOf(job, "T0106    "), 2);
    EXPECT_EQ(PageOf(job, "STATEMENT"), 0);
    // Each following page opens with a blank line, six heads and another blank line, which are
    // texts 0 to 7. The first row starts at text 8, and its invoice number is text 9.
    for (size_t p : {1u, 2u}) {
        const std::vector<std::string> texts = Texts(job.pages[p]);
        ASSERT_GE(texts.size(), 9u);
        const std::vector<std::string> top(texts.begin(), texts.begin() + 8);
        EXPECT_EQ(top, (std::vector<std::string>{" ", "Date", "Invoice No.", "Reference", "Payment", "Charge",
                                                 "Balance", " "}));
        EXPECT_EQ(texts[9], p == 1 ? "T0043    " : "T0106    ");
    }
    EXPECT_EQ(PageOf(job, "TOTAL DUE:"), 2);
}

TEST_F(FrameTest, ExactlyFortyTwoLinesPutTheTotalsOnPageTwo) {
    // The rows fill page one to its last line, so the totals must move on to a second page, which
    // still gets its heads although no row follows them.
    rowsOfC1(42);
    const prn::RecordedJob& job = printOne();
    ASSERT_EQ(job.pages.size(), 2u);
    EXPECT_EQ(PageOf(job, "T0042    "), 0);
    EXPECT_EQ(PageOf(job, "TOTAL DUE:"), 1);
    // Text 0 is the blank line above the heads, hence index 1.
    EXPECT_EQ(Texts(job.pages[1])[1], "Date");
}

TEST_F(FrameTest, TheTopBlockPrintsAtItsPlacesInItsFonts) {
    rowsOfC1(1);
    heading("MAIN", {"Selvo Sample Store", "100 Main Street", "Line eight", "Line ten"});
    // The two offsets differ in size and sign, so swapping them or dropping one would move the
    // address lines away from 1400 across and 3430 down.
    st.SptOnlyData.ARWindowLeft = 100;
    st.SptOnlyData.ARWindowTop = -50;
    const prn::RecordedPage& page = printOne().pages.at(0);

    struct Case {
        const char* text;
        double x, y;
        const char* face;
        double size;
        bool bold;
    } cases[] = {
        {"STATEMENT", 6480, 100, "Times New Roman", 24, true},
        {"Statement Number:", 7000, 900, "Times New Roman", 11, true},
        {"Statement Date:", 7000, 1500, "Times New Roman", 11, true},
        {"Customer Number:", 7000, 2100, "Times New Roman", 11, true},
        {"C1-261214", 7200, 1180, "Arial", 10, false},
        {"December 14, 2026", 7200, 1780, "Arial", 10, false},
        {"C1", 7200, 2380, "Arial", 10, false},
        {"Selvo Sample Store", 1300, 900, "Arial", 11, true},
        {"100 Main Street", 1300, 1140, "Arial", 10, false},
        {"Line eight", 1300, 910 + 230 * 7, "Arial", 10, false},
        {"Line ten", 1300, 910 + 230 * 9, "Arial", 10, false},
        {"ATTN: Jane Smith", 1400, 3430, "Times New Roman", 10, false},
        {"12 Elm Street", 1400, 3430 + 230, "Times New Roman", 10, false},
        {"Springfield, IL  62701", 1400, 3430 + 460, "Times New Roman", 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const prn::RecordedText* t = Find(page, c.text);
        // ASSERT leaves the test here, so the checks below never dereference a null pointer.
        ASSERT_NE(t, nullptr);
        EXPECT_DOUBLE_EQ(t->x, c.x);
        EXPECT_DOUBLE_EQ(t->y, c.y);
        EXPECT_EQ(t->font.name, c.face);
        EXPECT_DOUBLE_EQ(t->font.size, c.size);
        EXPECT_EQ(t->font.bold, c.bold);
    }
    // The body starts at 4900 with the heads, bold and underlined.
    const prn::RecordedText* head = Find(page, "Date");
    // Find needs an exact match, so "Date" picks the column head and not "Statement Date:".
    ASSERT_NE(head, nullptr);
    EXPECT_DOUBLE_EQ(head->y, 4900);
    EXPECT_TRUE(head->font.bold && head->font.underline);
    EXPECT_EQ(head->font.name, "Arial");
    const prn::RecordedText* line = Find(page, "T0001    ");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->font.name, "Courier New");
    EXPECT_FALSE(line->font.bold);
}

TEST_F(FrameTest, AHeadingCodeMissingFromInfoPrintsAnEmptyHeading) {
    rowsOfC1(2);
    // C1 carries the default code MAIN, and only OTHER gets a block, so the lookup finds nothing.
    // The label still shows the customer's code, the boxes stay empty and the statement prints all
    // the same.
    heading("OTHER", {"Another Store", "1 Road", "", ""});
    const prn::RecordedJob& job = printOne();
    for (int i = 0; i < 10; ++i) EXPECT_EQ(screen.boxes[static_cast<size_t>(i)], "");
    EXPECT_EQ(screen.headingLabel, "MAIN");
    EXPECT_EQ(PageOf(job, "Another Store"), -1);
    EXPECT_NE(PageOf(job, "STATEMENT"), -1);
    EXPECT_NE(PageOf(job, "T0002    "), -1);
}

TEST_F(FrameTest, MoneyTextRightAlignsInTenAndKeepsEveryDigitOfAWiderAmount) {
    // "12.50" has five characters and gets five blanks in front to make ten. "1234567.89" is
    // exactly ten and gets none. "$1234567.89" and "-12345678.90" run to eleven and twelve and
    // come out whole instead of being cut to the width.
    struct Case {
        const char* format;
        const char* amount;
        const char* text;
    } cases[] = {
        {"########0.00", "12.5", "     12.50"},
        {"########0.00", "-3", "     -3.00"},
        {"$########0.00", "0", "     $0.00"},
        {"########0.00", "1234567.89", "1234567.89"},
        {"$########0.00", "1234567.89", "$1234567.89"},
        {"########0.00", "-12345678.9", "-12345678.90"},
    };
    for (const Case& c : cases) {
        // Changed between calls on the same station, so MoneyText must read the format each time
        // it runs.
        st.Station.MoneyFormat = c.format;
        EXPECT_EQ(office::MoneyText(st, M(c.amount)), c.text) << c.amount;
    }
}

TEST_F(FrameTest, CopiesOutsideOneToTenResetTheBoxAndKeepTheFrameOpen) {
    customer("C1", "Smith", "Jane");
    doc.Open({true, "C1", "C1"});
    EXPECT_TRUE(screen.copiesShown);
    EXPECT_FALSE(screen.printNextPrevious);
    EXPECT_FALSE(screen.exitEnabled);
    // Covers just below and just above the range, a negative number, letters and an empty box.
    // Every round ends with the frame open, ready for the next.
    for (const char* typed : {"0", "11", "abc", "", "-2"}) {
        SCOPED_TRACE(typed);
        screen.copies = typed;
        doc.Command2_Click(0);
        EXPECT_EQ(screen.copies, "1");
        EXPECT_TRUE(screen.copiesShown);
        EXPECT_FALSE(screen.closed);
    }
    EXPECT_TRUE(recording->jobs.empty());
}

TEST_F(FrameTest, ThreePointSixCopiesPrintFourJobs) {
    rowsOfC1(1);
    doc.Open({true, "C1", "C1"});
    // A fraction is rounded to the nearest whole number, so 3.6 gives 4 copies, and each copy is
    // delivered as a job of its own.
    screen.copies = "3.6";
    prompts.ExpectBox("Print Job Completed. Press OK, to Exit.").title("Statements Sent To Printer");
    doc.Command2_Click(0);
    EXPECT_EQ(recording->Delivered().size(), 4u);
    EXPECT_FALSE(screen.copiesShown);
    EXPECT_TRUE(screen.closed);
}

TEST_F(FrameTest, CancelInTheCopiesFrameClosesWithNothingOpened) {
    // Neither code exists in the store; cancelling must work without looking at any customer.
    doc.Open({true, "A", "B"});
    doc.Command2_Click(1);
    EXPECT_TRUE(screen.closed);
    // Closing after the cancel must not start a job either.
    doc.Close();
    EXPECT_TRUE(recording->jobs.empty());
}

TEST_F(FrameTest, APrinterFailingInTheTopBlockOrTheBodyShowsPrintingErrorAndAbortsTheJob) {
    rowsOfC1(50);
    doc.Open({false, "C1", ""});
    // The three points make the printer fail early, further on and well into the 50 rows. Clearing
    // the jobs first means jobs[0] is the job of this round.
    for (int failAt : {2, 40, 120}) {
        SCOPED_TRACE(failAt);
        recording->jobs.clear();
        recording->FailAt(failAt);
        prompts.ExpectBox().title("Printing Error").icon(ui::Icon::Exclamation);
        doc.Command1_Click(0);
        ASSERT_EQ(recording->jobs.size(), 1u);
        EXPECT_EQ(recording->jobs[0].state, prn::RecordedJob::State::Aborted);
        // A failed print must hand the window back in a usable state, with the buttons enabled
        // again and the print mode at 0.
        EXPECT_TRUE(screen.printNextPrevious);
        EXPECT_EQ(doc.PrintMode, 0);
    }
    // rfind with position 0 tests only the start of the text, so the wording after the error
    // number is left open.
    EXPECT_EQ(prompts.shown().at(0).text.rfind("Error 482.  ", 0), 0u) << prompts.shown().at(0).text;
    // The next print is a whole job of its own.
    recording->jobs.clear();
    doc.Command1_Click(0);
    ASSERT_EQ(recording->Delivered().size(), 1u);
    EXPECT_NE(PageOf(recording->jobs[0], "STATEMENT"), -1);
}

}  // namespace
