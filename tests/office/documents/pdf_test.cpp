// The documents on a machine without a printer: the printer error says where to choose a PDF file, and
// after "Print to File (PDF)" in Print Setup a statement and a purchase order land whole in that file
// (a run of statements in numbered files beside it); a job that fails leaves no file.
#include <filesystem>
#include <string>
#include <vector>

#include "common/printchoice.h"
#include "common/printsetup.h"
#include "office/documents/purchaseorder.h"
#include "office/documents/statement.h"
#include "platform/print/printers.h"
#include "platform/print/qtbackend.h"
#include "tests/office/documents/fixture.h"
#include "tests/support/pdf_reading.h"

namespace {

// Drives the real documents against a printer that writes real files, so the checks read back the
// PDF text instead of recorded print jobs. Customers, headings, stored choices and the folder come
// from DocumentsTest; a test fills them, picks a file through choosePdf, and prints with
// Command1_Click(0) or, for a run, Command2_Click(0).
class PdfDocuments : public DocumentsTest {
protected:
    FakeDocumentScreen screen;
    prn::Printer desk{prn::QueueBackend, {}};  // what the office makes where CUPS has no printer

    // The base SetUp runs first because the choice is taken up from st. At this point nothing has
    // been chosen, so desk still has no printer and a print ends in error 482 until choosePdf has
    // run.
    void SetUp() override {
        DocumentsTest::SetUp();
        suite::TakeUpPrinterChoice(st, desk, suite::kOfficePrintSetup);
    }

    // Print Setup left on "Print to File (PDF)" with `name` in the test's folder.
    std::string choosePdf(const std::string& name) {
        // The answer is queued before PrintSetup is called, since that call is what asks for it.
        // The printer name stays empty and the path goes in the last field; the same path comes
        // back as desk.Port().
        const std::string pdf = (tmp.path() / name).string();
        prompts.ExpectPrinter().answer(ui::PrinterChoice{"", 1, 1, pdf});
        suite::PrintSetup(desk);
        return pdf;
    }
    // C1001 is charged 150.00 and pays 25.00, so the statement must work out a balance of 125.00,
    // a figure that stands in no row. C1002 has a company name, and its statements are recognised
    // by "Jones Hardware".
    void twoCustomers() {
        customer("C1001", "Smith", "Jane");
        row("C1001", rt::MakeDate(2026, 11, 14), "150.00", "0", "Balance Forward", "");
        row("C1001", rt::MakeDate(2026, 12, 4), "0", "25.00", "Payment on account", "004711");
        customer("C1002", "Jones", "Bob", "Jones Hardware");
        row("C1002", rt::MakeDate(2026, 12, 1), "80.00", "0", "Invoice", "1002");
        heading("MAIN", {"Selvo Sample Store", "100 Main Street", "", ""});
    }
};

TEST_F(PdfDocuments, WithoutAPrinterTheErrorSaysWhereToChooseAFileAndTheStatementThenPrintsIntoIt) {
    twoCustomers();
    office::StatementDocument doc(st, screen, desk);
    doc.Open({false, "C1001", ""});
    prompts.ExpectBox("Error 482.  Printer error: no printer is installed. To print into a PDF file instead, choose "
                      "\"Print to File (PDF)\" in File > Print Setup.")
        .title("Printing Error")
        .icon(ui::Icon::Exclamation);
    doc.Command1_Click(0);

    // The document was opened before this choice and is not opened again: it prints through desk,
    // so the next click already goes to the file.
    const std::string pdf = choosePdf("statement C1001.pdf");
    EXPECT_EQ(desk.DeviceName(), "Print to File (PDF)");
    EXPECT_EQ(desk.Port(), pdf);
    doc.Command1_Click(0);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    // A finished job must leave nothing under the name with ".part" added, just the file itself.
    EXPECT_FALSE(std::filesystem::exists(pdf + ".part"));
    const std::string text = testsupport::PdfText(pdf);
    // 125.00 is 150.00 less the 25.00 payment, and C1001-261214 is the customer code followed by
    // December 14, 2026 as year, month and day.
    for (const char* words : {"Selvo Sample Store", "100 Main Street", "Jane Smith", "12 Elm Street", "Springfield",
                              "C1001-261214", "December 14, 2026", "Balance Forward", "Payment on account", "004711",
                              "150.00", "125.00"})
        EXPECT_NE(text.find(words), std::string::npos) << words << " in:\n" << text;
    // The extracted text carries one form feed for each page, so counting them counts the pages.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 1) << "one page";

    // The office ends and starts again: the file is still its printer, and the same print lands beside the
    // first file, which stays as it was.
    const std::string first = testsupport::ReadBytes(pdf);
    // The choice travels through st: kept from desk, then taken up by a new printer that starts
    // with none. Both calls must use the same setup key, or the second would not find what the
    // first stored.
    ASSERT_TRUE(suite::KeepPrinterChoice(st, desk, suite::kOfficePrintSetup));
    prn::Printer again{prn::QueueBackend, {}};
    suite::TakeUpPrinterChoice(st, again, suite::kOfficePrintSetup);
    EXPECT_EQ(again.DeviceName(), "Print to File (PDF)");
    EXPECT_EQ(again.Port(), pdf);
    office::StatementDocument later(st, screen, again);
    later.Open({false, "C1001", ""});
    // Taking up a kept choice is not the same as choosing anew. The name is already in use, so
    // this job goes to "-2", whereas a fresh pass through Print Setup lets the first job replace
    // the file.
    later.Command1_Click(0);
    EXPECT_EQ(testsupport::ReadBytes(pdf), first);
    EXPECT_NE(testsupport::PdfText((tmp.path() / "statement C1001-2.pdf").string()).find("Jane Smith"), std::string::npos);
}

TEST_F(PdfDocuments, ARunOfStatementsKeepsEveryJobInNumberedFilesAndANewChoiceStartsAtItsName) {
    twoCustomers();
    const std::string pdf = choosePdf("statements.pdf");
    // Planted before the run so that the numbering meets a taken name in the middle: it has to
    // step from 2 to 4 and leave these bytes alone.
    testsupport::WriteBytes(tmp.path() / "statements-3.pdf", "an earlier run's");
    office::StatementDocument doc(st, screen, desk);
    doc.Open({true, "C1001", "C1002"});
    // Copies are separate jobs here: two customers at two copies make four jobs, hence four files.
    screen.copies = "2";
    prompts.ExpectBox("Print Job Completed. Press OK, to Exit.").title("Statements Sent To Printer");
    doc.Command2_Click(0);
    struct Job {
        const char* file;
        const char* customer;
    };
    // The order shows both copies of one customer leaving before the next customer starts. The
    // four jobs take the plain name, then 2, 4 and 5, as 3 is occupied.
    for (const Job& j : {Job{"statements.pdf", "Jane Smith"}, Job{"statements-2.pdf", "Jane Smith"},
                         Job{"statements-4.pdf", "Jones Hardware"}, Job{"statements-5.pdf", "Jones Hardware"}}) {
        const std::string file = (tmp.path() / j.file).string();
        ASSERT_TRUE(std::filesystem::exists(file)) << j.file;
        EXPECT_NE(testsupport::PdfText(file).find(j.customer), std::string::npos) << j.file;
    }
    EXPECT_EQ(testsupport::ReadBytes(tmp.path() / "statements-3.pdf"), "an earlier run's");
    EXPECT_FALSE(std::filesystem::exists(tmp.path() / "statements-6.pdf"));

    // The same file chosen again: its first job replaces it.
    EXPECT_EQ(choosePdf("statements.pdf"), pdf);
    // This file last held Jane Smith's statement, so finding Jones Hardware in it proves the
    // replacement. Had the numbering simply gone on, the job would have landed in
    // statements-6.pdf.
    office::StatementDocument one(st, screen, desk);
    one.Open({false, "C1002", ""});
    one.Command1_Click(0);
    EXPECT_NE(testsupport::PdfText(pdf).find("Jones Hardware"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(tmp.path() / "statements-6.pdf"));
}

TEST_F(PdfDocuments, APurchaseOrderPrintsItsTwoPagesIntoTheChosenFile) {
    exec("vendor.mdb",
         "INSERT INTO [vendor] ([Vendor Code], [Heading Code], [Company Name], [Contact], [Address 1], [Address 2], "
         "[City], [State], [Postal Code]) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
         {"ACME", "MAIN", "Acme Supply Co.", "Order Desk", "9 Industrial Park", "Suite 4", "Peoria", "IL", "61602"});
    heading("MAIN", {"Selvo Sample Store", "100 Main Street", "", ""});
    // One line more than the first page holds. Each comes to 2 x 1.25 = 2.50, and 43 of them give
    // the 107.50 looked for below. The two-digit codes keep text order and number order alike, so
    // P43 is last either way.
    for (int i = 0; i < 43; ++i) {
        char code[8];
        std::snprintf(code, sizeof code, "P%02d", i + 1);
        exec("po.mdb",
             "INSERT INTO [PO] ([PO Number], [Vendor Code], [Product Code], [SKU], [Open Indexed], [Description One], "
             "[Sales Unit], [Quantity Ordered], [Cost Per Item]) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
             {"100", "ACME", code, "", "", "Widget", "EA", M("2"), M("1.25")});
    }
    st.FormArgs.PONumber = "100";
    st.FormArgs.Pick1 = "0";
    st.FormArgs.Pick2 = "0";
    st.FormArgs.ModeWord = 2;
    const std::string pdf = choosePdf("PO 100.pdf");
    office::PurchaseOrderDocument doc(st, screen, desk);
    doc.Open();
    doc.Command1_Click(0);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    const std::string text = testsupport::PdfText(pdf);
    for (const char* words : {"Acme Supply Co.", "Order Desk", "9 Industrial Park", "Suite 4", "Peoria, IL",
                              "PURCHASE ORDER", "SHIP TO:", "P01", "P42", "P43", "Item No.", "TOTAL:", "107.50"})
        EXPECT_NE(text.find(words), std::string::npos) << words << " in:\n" << text;
    // Two pages, the 43rd line and the total on the second.
    ASSERT_EQ(std::count(text.begin(), text.end(), '\f'), 2) << text;
    const std::string second = text.substr(text.find('\f'));
    EXPECT_NE(second.find("P43"), std::string::npos);
    EXPECT_EQ(second.find("P42"), std::string::npos);
    EXPECT_NE(second.find("TOTAL:"), std::string::npos);
}

TEST_F(PdfDocuments, AJobThatFailsHalfWayLeavesNoFileAndTheEarlierOneAlone) {
    twoCustomers();
    const std::string pdf = choosePdf("statement.pdf");
    office::StatementDocument doc(st, screen, desk);
    doc.Open({false, "C1001", ""});
    doc.Command1_Click(0);
    const std::string good = testsupport::ReadBytes(pdf);
    // The heading and the column heads are drawn, then the rows cannot be read: the job is thrown away.
    doc.Close();
    // Queued without a text, so the test ties itself to the title and not to the wording of the
    // read failure.
    prompts.ExpectBox().title(office::kMessageTitle);
    doc.Command1_Click(0);
    EXPECT_FALSE(desk.DocumentOpen());
    EXPECT_EQ(testsupport::ReadBytes(pdf), good);
    std::vector<std::string> files;
    // Looks for leftovers of any kind: a numbered "statement-2.pdf" or a "statement.pdf.part"
    // would both pass this filter and spoil the comparison. Comparing the file's bytes alone would
    // not notice them.
    for (const auto& e : std::filesystem::directory_iterator(tmp.path()))
        if (e.path().extension() != "" && e.path().filename().string().rfind("statement", 0) == 0)
            files.push_back(e.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"statement.pdf"});
}

}  // namespace
