// Consignment settlements: the fees as a table of terms, the preview's body and total lines, the print,
// the reference number, Next and Previous, and a consignor that is not in the table.
#include "office/documents/consign.h"
#include "office/documents/consignment.h"
#include "tests/office/documents/fixture.h"

namespace {

// Checks a consignor's settlement at two levels: the fee arithmetic alone, over a table of terms,
// and the whole document, from database rows to the preview, the window's boxes and the recorded
// print pages. The tests insert consignors and products, call Open with a code, then click with 0
// to print, 1 for the next consignor or 2 for the previous. Open has to come first, since the
// clicks act on the place it found. Boxes are queued ahead of the call that shows them.
struct FeeCase {
    const char* name;
    double percent, percentIfBreak;
    const char *percentBreak, *flat, *flatIfBreak, *flatBreak;
    const char* total;
    const char* percentFee;
    double rateApplied;
    const char* flatFee;
};

// The two fees treat a missing break amount differently. A percent break rate without an amount
// applies at once, 50.00 at 10 % being 5.00, while a flat fee without one never changes, so
// 1000.00 still costs 5.00. Where there is an amount, a total equal to it has reached the break.
TEST(ConsignFees, FeesFollowTheTermsAndTheirBreaks) {
    const FeeCase cases[] = {
        {"15 is 15 %", 15, 0, "0", "0", "0", "0", "100.00", "15.00", 0.15, "0.00"},
        {"0.15 is 15 %", 0.15, 0, "0", "0", "0", "0", "100.00", "15.00", 0.15, "0.00"},
        {"1 is 1 %", 1, 0, "0", "0", "0", "0", "100.00", "1.00", 0.01, "0.00"},
        {"below the break", 20, 15, "500", "0", "0", "0", "499.99", "100.00", 0.20, "0.00"},
        {"at the break", 20, 15, "500", "0", "0", "0", "500.00", "75.00", 0.15, "0.00"},
        {"a break rate without amount", 20, 10, "0", "0", "0", "0", "50.00", "5.00", 0.10, "0.00"},
        {"no rate", 0, 0, "0", "0", "0", "0", "50.00", "0.00", 0, "0.00"},
        {"a flat fee without break amount", 0, 0, "0", "5", "2", "0", "1000.00", "0.00", 0, "5.00"},
        {"a flat fee below its break", 0, 0, "0", "5", "2", "100", "99.99", "0.00", 0, "5.00"},
        {"a flat fee at its break", 0, 0, "0", "5", "2", "100", "100.00", "0.00", 0, "2.00"},
        {"18.5175 rounds up", 15, 0, "0", "0", "0", "0", "123.45", "18.52", 0.15, "0.00"},
    };
    for (const FeeCase& c : cases) {
        office::ConsignTermsRecord t;
        // Rates may be entered as percents or fractions: 15 and 0.15 both become 0.15. 1 is read
        // as a percent and becomes 0.01, not the whole amount.
        t.Percent = office::ConsignRate(c.percent);
        t.PercentIfBreak = office::ConsignRate(c.percentIfBreak);
        t.PercentBreakAmount = M(c.percentBreak);
        t.FlatFee = M(c.flat);
        t.FlatFeeIfBreak = M(c.flatIfBreak);
        t.FlatFeeBreakAmount = M(c.flatBreak);
        // Has to run before the next check, because it leaves the rate it used in t.Percent: at a
        // total of 500.00 the 0.20 there turns into the break's 0.15. Fees are rounded to the
        // cent, so 499.99 at 20 % is 99.998 and gives 100.00.
        EXPECT_EQ(office::percentfee(t, M(c.total)), M(c.percentFee)) << c.name;
        EXPECT_DOUBLE_EQ(t.Percent, c.rateApplied) << c.name;
        EXPECT_EQ(office::flatfee(t, M(c.total)), M(c.flatFee)) << c.name;
    }
}

class ConsignmentTest : public DocumentsTest {
protected:
    FakeDocumentScreen screen;
    // Declared after screen, which it is built with; members are constructed in the order they are
    // declared.
    office::ConsignmentDocument doc{st, screen, printer};

    void SetUp() override {
        DocumentsTest::SetUp();
        // "MAIN" is the heading code that every consignor row below refers to, and its first line
        // is the title the print centres.
        heading("MAIN", {"Selvo Sample Store", "100 Main Street", "", ""});
    }
    // Both break rates and break amounts are zero, so the plain percent and flat fee apply. An
    // empty city blanks the state and postal code as well, giving a consignor without a city line.
    void consignor(const std::string& code, double percent, const char* flat = "0", const std::string& address1 = "",
                   const std::string& city = "Springfield") const {
        exec("consign.mdb",
             "INSERT INTO [consign] ([Consignor Code], [Heading Code], [Percent], [Percent If Break Reached], "
             "[Percent Break Amount], [Flat Fee], [Flat Fee If Break Reached], [Flat Fee Break Amount], "
             "[First Name], [Last Name], [Address 1], [Address 2], [City], [State], [Postal Code]) "
             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
             {code, "MAIN", percent, 0.0, M("0"), M(flat), M("0"), M("0"), "Jane", "Smith", address1, "", city,
              city.empty() ? "" : "IL", city.empty() ? "" : "62701"});
    }
    // A product belongs to a consignor through its department, which holds the consignor's code.
    // Sales come before quantity in the arguments.
    void product(const std::string& code, const std::string& department, const char* sales,
                 const char* quantity = "1") const {
        exec("products.mdb",
             "INSERT INTO [product1] ([Product Code], [Description One], [Department], [Consignment Sales], "
             "[Consignment Qty]) VALUES (?, ?, ?, ?, ?)",
             {code, "Vase", department, M(sales), M(quantity)});
    }
};

// Only V1 and V2 are listed, by code and not in the order added: V3 has a quantity but no sales,
// V4's sales are negative and V5 belongs to another code. 100.00 + 23.45 = 123.45, of which 15 %
// is 18.5175, rounded to 18.52, leaving 104.93.
TEST_F(ConsignmentTest, ThePreviewListsTheSoldProductsAndTheNetToTheConsignor) {
    consignor("SMITH", 15);
    product("V2", "SMITH", "100.00", "2");
    product("V1", "SMITH", "23.45");
    product("V3", "SMITH", "0", "4");
    product("V4", "SMITH", "-5.00");
    product("V5", "JONES", "50.00");
    doc.Open("SMITH");
    EXPECT_EQ(screen.preview,
              // 3 blanks, code in 16, 4 blanks, description in 25, 2 blanks, quantity in 12, 5 blanks, amount in 10.
              "   V1" + std::string(14 + 4, ' ') + "Vase" + std::string(21 + 2, ' ') + "       1.00 " + "     " +
                  "     23.45\r\n" + "   V2" + std::string(14 + 4, ' ') + "Vase" + std::string(21 + 2, ' ') +
                  "       2.00 " + "     " + "    100.00\r\n" + std::string(67, ' ') + "----------\r\n" + std::string(54, ' ') + "TOTAL SALES:     123.45\r\n" +
                  std::string(54, ' ') + "LESS 15.00%:      18.52\r\n" + std::string(57, ' ') +
                  "LESS FEE:       0.00\r\n" + std::string(67, ' ') + "----------\r\n" + std::string(47, ' ') +
                  "TOTAL TO CONSIGNOR:     104.93\r\n");
    // The code, a dash, then year, month and day in two digits each.
    EXPECT_EQ(screen.boxes[office::kNumberBox], "SMITH-261214");
    EXPECT_EQ(screen.boxes[office::kSubjectBox], "SMITH");
    EXPECT_EQ(screen.boxes[13], "Jane Smith");
    // Without both address lines one gap stays after the name.
    EXPECT_EQ(screen.boxes[14], "");
    EXPECT_EQ(screen.boxes[15], "Springfield, IL  62701");
    EXPECT_EQ(screen.boxes[16], "");
}

TEST_F(ConsignmentTest, FeesAboveTheSalesAskThePlaceToBePaidAndTheReferenceCarriesTheDate) {
    // Set before Open, which makes the reference number from the clock.
    rt::SetClock(rt::MakeDate(2002, 3, 15, 9, 0, 0));
    consignor("SMITH", 0, "10.01", "", "");
    product("V1", "SMITH", "10.00");
    doc.Open("SMITH");
    // 10.00 in sales less the 10.01 flat fee is -0.01: the label changes, and the amount keeps its
    // minus sign.
    EXPECT_NE(screen.preview.find(std::string(55, ' ') + "PLEASE PAY:      -0.01\r\n"), std::string::npos);
    // A zero rate is written with two digits before the point, unlike the 5.00 of a 5 % rate.
    EXPECT_NE(screen.preview.find("LESS 00.00%:"), std::string::npos);
    EXPECT_EQ(screen.boxes[office::kNumberBox], "SMITH-020315");
    EXPECT_EQ(screen.boxes[14], "");  // no city, state or postal code: not ","
}

TEST_F(ConsignmentTest, ACodeHoldingAnApostropheAndABarFindsItsProducts) {
    consignor("O'NEIL|CO", 10);
    product("V1", "O'NEIL|CO", "40.00");
    // Bait for a code cut off at its apostrophe, which would leave "O" and find this product
    // instead of V1.
    product("V2", "O", "40.00");
    doc.Open("O'NEIL|CO");
    EXPECT_EQ(screen.preview.substr(0, 5), "   V1");
    EXPECT_EQ(screen.preview.find("V2"), std::string::npos);
    EXPECT_NE(screen.preview.find("TOTAL SALES:      40.00"), std::string::npos);
}

TEST_F(ConsignmentTest, AnUnknownCodeShowsOnlyTheNotFoundTextUntilNext) {
    consignor("AAA", 10);
    consignor("BBB", 10);
    product("V1", "AAA", "10.00");
    // Sales exist under the unknown code, yet the preview must show the not-found text alone.
    product("V9", "ZZZ", "99.00");
    prompts
        .ExpectBox("Consignor ZZZ is not in the Consignment Database Table, you may select Next/Previous to locate a "
                   "consignor.")
        .title("Empty Database")
        .icon(ui::Icon::Critical);
    doc.Open("ZZZ");
    EXPECT_EQ(screen.preview, "Consigner Not in Consignment Database Table.");
    EXPECT_TRUE(screen.printNextPrevious);
    prompts.ExpectBox("Consignor ZZZ is not in the Consignment Database Table, you may select Next/Previous to locate "
                      "a consignor.");
    // Printing in this state repeats the box and starts no job.
    doc.Command1_Click(0);
    EXPECT_TRUE(recording->jobs.empty());
    // Next leads to BBB, the second row, so an unknown code leaves the place at the first row, as
    // if AAA were current.
    doc.Command1_Click(1);
    EXPECT_EQ(screen.boxes[office::kSubjectBox], "BBB");
    EXPECT_NE(screen.preview.find("No Sales for this Consignor\r\n"), std::string::npos);
    prompts.ExpectBox("Bottom of File").title("Bottom of File");
    doc.Command1_Click(1);
    // Bottom of File left the place on BBB, so one step back is AAA.
    doc.Command1_Click(2);
    EXPECT_EQ(screen.boxes[office::kSubjectBox], "AAA");
    prompts.ExpectBox("Top of File").title("Top of File");
    doc.Command1_Click(2);
}

TEST_F(ConsignmentTest, NextAndPreviousStepInTheTablesOrderOverRowsDeletedAndAddedMeanwhile) {
    // Added out of alphabetical order on purpose: the steps follow the table's order, CCC, AAA,
    // BBB, DDD, not the codes.
    for (const char* code : {"CCC", "AAA", "BBB", "DDD"}) consignor(code, 10);
    // Finds AAA whatever the case, while the box keeps the code as it was typed until a step
    // replaces it with the table's spelling.
    doc.Open("aaa");
    EXPECT_EQ(screen.boxes[office::kSubjectBox], "aaa");
    // Removes the very row Next would go to, so the step must look at the table as it is now and
    // land on DDD.
    exec("consign.mdb", "DELETE FROM [consign] WHERE [Consignor Code] = ?", {"BBB"});
    doc.Command1_Click(1);
    EXPECT_EQ(screen.boxes[office::kSubjectBox], "DDD");
    doc.Command1_Click(2);
    EXPECT_EQ(screen.boxes[office::kSubjectBox], "AAA");
    doc.Command1_Click(2);
    EXPECT_EQ(screen.boxes[office::kSubjectBox], "CCC");
    prompts.ExpectBox("Top of File").title("Top of File").icon(ui::Icon::Information);
    doc.Command1_Click(2);
    EXPECT_EQ(screen.boxes[office::kSubjectBox], "CCC");
    // Added at the end while the window stands on CCC; Next must still reach it, which a list of
    // codes kept since Open would not allow.
    consignor("EEE", 10);
    for (const char* code : {"AAA", "DDD", "EEE"}) {
        doc.Command1_Click(1);
        EXPECT_EQ(screen.boxes[office::kSubjectBox], code);
    }
    prompts.ExpectBox("Bottom of File").title("Bottom of File").icon(ui::Icon::Information);
    doc.Command1_Click(1);
    EXPECT_EQ(screen.boxes[office::kSubjectBox], "EEE");
}

TEST_F(ConsignmentTest, AnEmptyConsignorTableLeavesOnlyExit) {
    prompts.ExpectBox("No Consignors in the Consign Database Table, select OK then Exit.").title("Empty Database");
    doc.Open("SMITH");
    EXPECT_EQ(screen.preview, "No Consignors is Consign Database Table.");
    // With no rows there is nothing to step to or print, so these buttons go off, whereas an
    // unknown code in a filled table leaves them on.
    EXPECT_FALSE(screen.printNextPrevious);
    EXPECT_TRUE(screen.exitEnabled);
}

TEST_F(ConsignmentTest, ThePrintCentresTheTitleAndOpensPageTwoAtProduct43) {
    consignor("SMITH", 5, "0", "1 Elm Street");
    for (int i = 0; i < 43; ++i) {
        char code[8];
        // Two digits with a leading zero keep the codes' order the same as the numbers', so V43 is
        // the last one printed.
        std::snprintf(code, sizeof code, "V%02d", i + 1);
        product(code, "SMITH", "1.00");
    }
    // Neither offset is zero, and the positions checked below hold for these values.
    st.SptOnlyData.ConsignLeft = -100;
    st.SptOnlyData.ConsignTop = 200;
    doc.Open("SMITH");
    doc.Command1_Click(0);
    ASSERT_EQ(recording->Delivered().size(), 1u);
    const prn::RecordedJob& job = recording->jobs[0];
    ASSERT_EQ(job.pages.size(), 2u);
    const prn::RecordedText* title = Find(job.pages[0], "Selvo Sample Store");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->y, 100);
    // Text width depends on the current font, so the title's size and bold are set again before
    // measuring. Its left edge plus half its width is the centre, 7000, give or take one unit for
    // rounding.
    office::SetDocumentFont(printer, 6);
    printer.SetFontBold(true);
    EXPECT_NEAR(title->x + printer.TextWidth("Selvo Sample Store") / 2, 7000, 1);
    const prn::RecordedText* name = Find(job.pages[0], "Jane Smith");
    ASSERT_TRUE(name);
    EXPECT_EQ(name->x, 1200);
    EXPECT_EQ(name->y, 3680);
    // Searched with its padding to 16 characters, as the code is printed in a field of that width.
    // The first page takes 42 products; the 43rd moves to the second page, with the totals behind
    // it and the column headings repeated.
    EXPECT_EQ(PageOf(job, "V42             "), 0);
    EXPECT_EQ(PageOf(job, "V43             "), 1);
    EXPECT_EQ(PageOf(job, "TOTAL TO CONSIGNOR:"), 1);
    EXPECT_EQ(PageOf(job, "LESS 5.00%:"), 1);
    EXPECT_TRUE(Find(job.pages[1], "Item No."));
}

TEST_F(ConsignmentTest, EachFieldOfAProductPrintsAtItsColumn) {
    consignor("SMITH", 5);
    product("V1", "SMITH", "23.45", "3");
    doc.Open("SMITH");
    doc.Command1_Click(0);
    ASSERT_EQ(recording->Delivered().size(), 1u);
    // Each field is looked up with its padding, so a changed width shows as well as a moved
    // column: the code starts at 7, is 16 wide and has 4 blanks after it, which puts the
    // description at 27.
    ExpectColumns(recording->jobs[0].pages.at(0), {{"V1" + std::string(14, ' '), 7},
                                                   {"Vase" + std::string(21, ' '), 27},
                                                   {"       3.00 ", 66},
                                                   {"     23.45", 81}});
}

TEST_F(ConsignmentTest, AFailingPrinterIsReportedAndTheJobAborted) {
    consignor("SMITH", 5);
    product("V1", "SMITH", "1.00");
    doc.Open("SMITH");
    // The failure comes once the job has begun, so one job is recorded and it must end as aborted,
    // not delivered.
    recording->FailAt(4);
    prompts.ExpectBox().title("Printing Error");
    doc.Command1_Click(0);
    ASSERT_EQ(recording->jobs.size(), 1u);
    EXPECT_EQ(recording->jobs[0].state, prn::RecordedJob::State::Aborted);
    // The buttons stay on after the failure, so printing can be tried again.
    EXPECT_TRUE(screen.printNextPrevious);
}

TEST_F(ConsignmentTest, TheWindowShowsTheSettlement) {
    consignor("SMITH", 5);
    product("V1", "SMITH", "1.00");
    // The window is given only the code and makes the settlement itself; the fixture's doc and
    // screen take no part. Form_Load has to run before its fields are read.
    Consign w(st, printer, "SMITH");
    w.Form_Load();
    EXPECT_EQ(w.windowTitle().toStdString(), "Consignment Report");
    EXPECT_EQ(w.Text2[12]->text().toStdString(), "SMITH");
    EXPECT_EQ(w.Label4[0]->text().toStdString(), "Product Code");
    EXPECT_NE(w.RText1->toPlainText().toStdString().find("TOTAL TO CONSIGNOR:"), std::string::npos);
}

}  // namespace
