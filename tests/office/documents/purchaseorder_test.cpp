// The purchase-order document: the order's lines by template, hidden costs, the vendor's address, the
// paging, the hand-back to the purchase-order menu, and the window's close box.
#include "office/documents/poprint.h"
#include "office/documents/purchaseorder.h"
#include "platform/ui/captions.h"
#include "tests/office/documents/fixture.h"

namespace {

// Runs the order document against a fake screen and the recording printer of DocumentsTest, so
// both the preview text and the position of each printed piece can be checked. The arguments in
// st.FormArgs must be in place before Open, and FormArgs.ModeWord is also where the answer to the
// menu comes back.
class PurchaseOrderTest : public DocumentsTest {
protected:
    FakeDocumentScreen screen;

    // The defaults are order 100 with costs shown and items by product code; Pick1 "1" hides the
    // costs and Pick2 "1" switches to the SKU. ModeWord 2 stands for the dialog's choice, which
    // differs from the 3 handed back by an exit without printing.
    void SetUp() override {
        DocumentsTest::SetUp();
        st.FormArgs.PONumber = "100";
        st.FormArgs.Pick1 = "0";
        st.FormArgs.Pick2 = "0";
        st.FormArgs.ModeWord = 2;
        heading("MAIN", {"Selvo Sample Store", "100 Main Street", "", ""});
    }
    // Adds one order line. The default vendor code has to match a vendor() row, otherwise loading
    // and printing report a missing vendor.
    void line(const std::string& number, const std::string& product, const char* quantity, const char* cost,
              const std::string& sku = "", const std::string& description = "Widget", const std::string& unit = "EA",
              const std::string& vendor = "ACME") const {
        exec("po.mdb",
             "INSERT INTO [PO] ([PO Number], [Vendor Code], [Product Code], [SKU], [Open Indexed], "
             "[Description One], [Sales Unit], [Quantity Ordered], [Cost Per Item]) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
             {number, vendor, product, sku, "", description, unit, M(quantity), M(cost)});
    }
    // The heading code MAIN matches the heading made in SetUp. Contact and first address line can
    // be passed empty to see the address close up.
    void vendor(const std::string& code, const std::string& contact = "Order Desk",
                const std::string& address1 = "9 Industrial Park") const {
        exec("vendor.mdb",
             "INSERT INTO [vendor] ([Vendor Code], [Heading Code], [Company Name], [Contact], [Address 1], "
             "[Address 2], [City], [State], [Postal Code]) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
             {code, "MAIN", "Acme Supply Co.", contact, address1, "Suite 4", "Peoria", "IL", "61602"});
    }
};

// The single pass moves the later lines up once for an empty place and does not look at that place
// again. With contact and first address line both empty, the second empty line moves into the
// contact's place and stays there, so "Suite 4" ends up third and not second. Name and city are
// also trimmed.
TEST(VendorAddress, EmptyLinesCloseUpInOnePass) {
    using A = std::array<std::string, 5>;
    EXPECT_EQ(office::VendorAddress("Acme", "", "9 Park", "Suite 4", "Peoria", "IL", "61602"),
              (A{"Acme", "9 Park", "Suite 4", "Peoria, IL  61602", ""}));
    EXPECT_EQ(office::VendorAddress("Acme", "", "", "Suite 4", "Peoria", "IL", "61602"),
              (A{"Acme", "", "Suite 4", "Peoria, IL  61602", ""}));
    EXPECT_EQ(office::VendorAddress(" Acme ", "Desk", "9 Park", "", " Peoria ", "IL", "61602"),
              (A{"Acme", "Desk", "9 Park", "Peoria, IL  61602", ""}));
}

// Of five lines two remain: P1 and P3 fall out for quantities 0 and -1, and P5 belongs to order
// 101. Pick2 "1" shows the SKU as the item and sorts by it, so A1 comes before Z9 although it was
// added later. The total is 3.33 + 2.50 = 5.83.
TEST_F(PurchaseOrderTest, OnlyLinesAboveZeroShowInTheTemplatesOrderWithTheTotal) {
    vendor("ACME");
    line("100", "P2", "2", "1.25", "Z9");
    line("100", "P1", "0", "9.99", "B5");
    line("100", "P3", "-1", "9.99", "C5");
    line("100", "P4", "1", "3.333", "A1");
    line("101", "P5", "7", "1.00", "A0");
    st.FormArgs.Pick2 = "1";
    office::PurchaseOrderDocument doc(st, screen, printer);
    doc.Open();
    EXPECT_EQ(screen.preview,
              // Item in 20, description in 25, 2 blanks, unit in 2, a blank, quantity, cost and total in 10.
              "A1                  Widget                     EA      1.00       3.33      3.33\r\n"
              "Z9                  Widget                     EA      2.00       1.25      2.50\r\n" +
                  std::string(70, ' ') + "----------\r\n" + std::string(63, ' ') + "TOTAL:       5.83\r\n");
    EXPECT_EQ(screen.boxes[office::kNumberBox], "100");
    EXPECT_EQ(screen.boxes[office::kDateBox], "December 14, 2026");
    EXPECT_EQ(screen.boxes[office::kSubjectBox], "ACME");
    EXPECT_EQ(screen.boxes[office::kHeadingBox], "Selvo Sample Store");
    EXPECT_EQ(screen.headingLabel, "MAIN");
    // The five address lines fill boxes 13 to 17, with the contact in 14 and the street in 15.
    EXPECT_EQ(screen.boxes[13], "Acme Supply Co.");
    EXPECT_EQ(screen.boxes[16], "Suite 4");
    EXPECT_EQ(screen.boxes[17], "Peoria, IL  61602");
    EXPECT_TRUE(screen.printNextPrevious);
}

TEST_F(PurchaseOrderTest, AnOrderOfNoPositiveLineLeavesOnlyExitAndHandsBackThree) {
    vendor("ACME");
    line("100", "P1", "0", "1.00");
    prompts.ExpectBox("No Items for this Purchase Order Number, select OK then Exit.")
        .title("Empty Database")
        .icon(ui::Icon::Critical);
    office::PurchaseOrderDocument doc(st, screen, printer);
    doc.Open();
    // Loading an order with nothing to show clears the mode to 0; the 3 is set later, by the exit
    // button.
    EXPECT_EQ(st.FormArgs.ModeWord, 0);
    EXPECT_FALSE(screen.printNextPrevious);
    EXPECT_TRUE(screen.exitEnabled);
    doc.Command1_Click(3);
    EXPECT_EQ(st.FormArgs.ModeWord, 3);
    EXPECT_TRUE(screen.closed);
}

TEST_F(PurchaseOrderTest, HiddenCostsEndTheLinesAfterTheQuantityAndDropTheTotal) {
    vendor("ACME");
    line("100", "P1", "2", "1.25");
    st.FormArgs.Pick1 = "1";
    office::PurchaseOrderDocument doc(st, screen, printer);
    doc.Open();
    // The line stops at 60 characters: 20 for the item, 25 for the description, 2 blanks, 2 for
    // the unit, a blank, and 10 for the quantity, whose last character is a blank.
    EXPECT_EQ(screen.preview, "P1                  Widget                     EA      2.00 \r\n");
    doc.Command1_Click(0);
    ASSERT_EQ(recording->jobs.size(), 1u);
    const auto texts = Texts(recording->jobs[0].pages[0]);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Quantity"), texts.end());
    for (const char* absent : {"Cost", "Total", "TOTAL:", "----------"})
        EXPECT_EQ(std::find(texts.begin(), texts.end(), absent), texts.end()) << absent;
}

TEST_F(PurchaseOrderTest, QuantitiesFollowTheQuantityDecimalsAndAUnitKeepsTwoCharacters) {
    vendor("ACME");
    line("100", "P1", "2.5", "1.00", "", "Widget", "CASE");
    // This cell holds the number of decimals for quantities, so 2.5 appears as 2.500. It must be
    // set before Open, which builds the preview.
    st.Settings.Cells.at(3) = 3;
    office::PurchaseOrderDocument doc(st, screen, printer);
    doc.Open();
    // Position 45 is the end of item and description (20 + 25). The 15 characters after it are 2
    // blanks, the unit cut from CASE to CA, a blank, and the quantity in 10.
    EXPECT_EQ(screen.preview.substr(45, 15), "  CA     2.500 ");
}

TEST_F(PurchaseOrderTest, ThePrintedOrderPlacesTheTopBlockAndOpensPageTwoAtLine43) {
    vendor("ACME", "");
    for (int i = 0; i < 43; ++i) {
        char code[8];
        std::snprintf(code, sizeof code, "P%02d", i + 1);
        line("100", code, "1", "1.00");
    }
    // These offsets shift the address block alone: the expected 1400 and 3430 are 1300 and 3480
    // moved by 100 and -50. The title is expected at its own fixed place.
    st.SptOnlyData.POAddressLeft = 100;
    st.SptOnlyData.POAddressTop = -50;
    office::PurchaseOrderDocument doc(st, screen, printer);
    doc.Open();
    doc.Command1_Click(0);
    ASSERT_EQ(recording->Delivered().size(), 1u);
    const prn::RecordedJob& job = recording->jobs[0];
    ASSERT_EQ(job.pages.size(), 2u);
    const prn::RecordedText* title = Find(job.pages[0], "PURCHASE ORDER");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->x, 5600);
    EXPECT_EQ(title->y, 100);
    const prn::RecordedText* shipTo = Find(job.pages[0], "SHIP TO:");
    ASSERT_TRUE(shipTo);
    EXPECT_TRUE(shipTo->font.underline);
    const prn::RecordedText* number = Find(job.pages[0], "100");
    ASSERT_TRUE(number);
    EXPECT_EQ(number->x, 7350);
    // No contact: the address closes up, five lines 200 twips apart with the offsets.
    const char* address[] = {"Acme Supply Co.", "9 Industrial Park", "Suite 4", "Peoria, IL  61602"};
    for (int i = 0; i < 4; ++i) {
        const prn::RecordedText* t = Find(job.pages[0], address[i]);
        ASSERT_TRUE(t) << address[i];
        EXPECT_EQ(t->x, 1400);
        EXPECT_EQ(t->y, 3430 + 200 * i);
    }
    // Pages count from 0. The item is printed padded to 20 characters, so the text searched for
    // carries the 17 blanks after P42.
    EXPECT_EQ(PageOf(job, "P42                 "), 0);
    EXPECT_EQ(PageOf(job, "P43                 "), 1);
    EXPECT_EQ(PageOf(job, "TOTAL:"), 1);
    EXPECT_TRUE(Find(job.pages[1], "Item No."));
}

TEST_F(PurchaseOrderTest, EachFieldOfALinePrintsAtItsColumn) {
    vendor("ACME");
    line("100", "P1", "2", "1.25", "", "Widget", "CS");
    office::PurchaseOrderDocument doc(st, screen, printer);
    doc.Open();
    doc.Command1_Click(0);
    ASSERT_EQ(recording->Delivered().size(), 1u);
    // Paper spreads the columns wider than the preview does: cost and total start at 68 and 87,
    // where the preview, also counted from 1, has them at 61 and 71. Changing one layout therefore
    // does not change the other. Numbers keep their 10-character width, padded on the left.
    ExpectColumns(recording->jobs[0].pages.at(0), {{"P1" + std::string(18, ' '), 1},
                                                   {"Widget" + std::string(19, ' '), 21},
                                                   {"CS", 47},
                                                   {"     2.00 ", 52},
                                                   {"      1.25", 68},
                                                   {"      2.50", 87}});
}

TEST_F(PurchaseOrderTest, TheHandBackIsThreeWithoutAPrintAndTheDialogsChoiceAfterOne) {
    vendor("ACME");
    line("100", "P1", "1", "1.00");
    {
        office::PurchaseOrderDocument doc(st, screen, printer);
        doc.Open();
        doc.Command1_Click(3);
        EXPECT_EQ(st.FormArgs.ModeWord, 3);
    }
    // The exit above has overwritten the mode with 3, so it is set again. The value 1, unlike the
    // 2 from SetUp, shows that the choice found at loading is what comes back after a print.
    st.FormArgs.ModeWord = 1;
    office::PurchaseOrderDocument doc(st, screen, printer);
    doc.Open();
    doc.Command1_Click(0);
    doc.Command1_Click(3);
    EXPECT_EQ(st.FormArgs.ModeWord, 1);
}

TEST_F(PurchaseOrderTest, TheCloseBoxActsAsExit) {
    vendor("ACME");
    line("100", "P1", "1", "1.00");
    // The real window takes the place of the fake screen here, so this also checks that boxes and
    // labels are wired to the document. Nothing has been printed when it closes, hence the 3.
    POPrint w(st, printer);
    w.Form_Load();
    EXPECT_EQ(w.windowTitle().toStdString(), "Purchase Order");
    EXPECT_EQ(w.Label4.at(1)->text().toStdString(), "Item Description");
    EXPECT_EQ(ui::CutCaptions(w), std::vector<std::string>{});  // every heading and caption whole
    EXPECT_EQ(w.Text2[13]->text().toStdString(), "Acme Supply Co.");
    w.show();
    w.close();
    EXPECT_EQ(st.FormArgs.ModeWord, 3);
}

TEST_F(PurchaseOrderTest, AMissingVendorIsReportedAtLoadingAndAtEachPrint) {
    vendor("OTHER");
    line("100", "P1", "1", "1.00");
    // Three boxes are expected: one from Open and one from each of the two prints. The missing
    // vendor does not stop the work; the lines still show and both jobs are delivered.
    for (int i = 0; i < 3; ++i)
        prompts.ExpectBox("Vendor ACME is not in the Vendor Database Table.").title("Vendor Missing");
    office::PurchaseOrderDocument doc(st, screen, printer);
    doc.Open();
    EXPECT_EQ(screen.boxes[office::kSubjectBox], "");
    EXPECT_NE(screen.preview.find("P1"), std::string::npos);
    doc.Command1_Click(0);
    doc.Command1_Click(0);
    EXPECT_EQ(recording->Delivered().size(), 2u);
}

TEST_F(PurchaseOrderTest, AnOrderNumberHoldingAnApostropheOrABarShowsItsLines) {
    vendor("ACME");
    line("O'1|2", "P1", "1", "1.00");
    // Order O is what the number would become if it were cut at the apostrophe. Its line P2 must
    // stay out of the preview, which shows that the whole number is matched.
    line("O", "P2", "1", "1.00");
    st.FormArgs.PONumber = "O'1|2";
    office::PurchaseOrderDocument doc(st, screen, printer);
    doc.Open();
    EXPECT_EQ(screen.preview.substr(0, 2), "P1");
    EXPECT_EQ(screen.preview.find("P2"), std::string::npos);
}

TEST_F(PurchaseOrderTest, AFailingPrinterIsReportedAndTheJobAborted) {
    vendor("ACME");
    line("100", "P1", "1", "1.00");
    office::PurchaseOrderDocument doc(st, screen, printer);
    doc.Open();
    // Armed after Open, so that loading succeeds and the failure falls inside the job: one job is
    // recorded, but it ends aborted.
    recording->FailAt(3);
    prompts.ExpectBox().title("Printing Error");
    doc.Command1_Click(0);
    ASSERT_EQ(recording->jobs.size(), 1u);
    EXPECT_EQ(recording->jobs[0].state, prn::RecordedJob::State::Aborted);
    // The buttons stay available after the failure, so the order can be printed again without
    // reopening it.
    EXPECT_TRUE(screen.printNextPrevious);
    doc.Command1_Click(3);
    EXPECT_EQ(st.FormArgs.ModeWord, 2);  // pressed Print: the dialog's choice
}

}  // namespace
